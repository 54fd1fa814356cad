// The frame order and the behaviour lifecycle, proved by recording calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace {

std::vector<std::string> calls;

class Recorder : public Behaviour {
 public:
  explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
  std::function<void(Recorder&)> onStart;
  std::function<void(Recorder&)> onUpdate;

 protected:
  void Awake() override { calls.push_back(tag_ + ".Awake"); }
  void OnEnable() override { calls.push_back(tag_ + ".OnEnable"); }
  void Start() override {
    calls.push_back(tag_ + ".Start");
    if (onStart) onStart(*this);
  }
  void Update() override {
    calls.push_back(tag_ + ".Update");
    if (onUpdate) onUpdate(*this);
  }
  void OnDisable() override { calls.push_back(tag_ + ".OnDisable"); }
  void OnDestroy() override { calls.push_back(tag_ + ".OnDestroy"); }

 private:
  std::string tag_;
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    engine.AddScene(0, "Test", [](Scene&) {});
    engine.LoadScene(0);
  }
  Scene& scene() { return engine.scene(); }
  void Frame(float dt = 0.1f) { engine.RunFrame(dt); }
  Engine engine;
};

TEST_F(LifecycleTest, AwakeAndOnEnableRunAtCreationStartBeforeFirstUpdateInCreationOrder) {
  Object& o = scene().CreateObject("o");
  o.AddBehaviour<Recorder>("a");
  o.AddBehaviour<Recorder>("b");
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
  calls.clear();
  Frame();
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update", "a.Update", "b.Update"}));
}

TEST_F(LifecycleTest, BehaviourAddedDuringFrameStartsInTheNextFrame) {
  Object& o = scene().CreateObject("o");
  auto* a = o.AddBehaviour<Recorder>("a");
  a->onUpdate = [&](Recorder&) {
    if (Time::FrameCount() == 1) scene().CreateObject("late").AddBehaviour<Recorder>("late");
  };
  Frame();
  calls.clear();
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"late.Start", "a.Update", "late.Update"}));
}

TEST_F(LifecycleTest, HiddenObjectDefersAwakeUntilShownAndSkipsStartAndUpdate) {
  Object& o = scene().CreateObject("o");
  o.SetActive(false);
  o.AddBehaviour<Recorder>("a");
  Frame();
  EXPECT_TRUE(calls.empty());
  o.SetActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  calls.clear();
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Start", "a.Update"}));
}

TEST_F(LifecycleTest, ParentHiddenHidesChildrenInHierarchy) {
  Object& parent = scene().CreateObject("p");
  Object& child = scene().CreateObject("c", &parent);
  child.AddBehaviour<Recorder>("c");
  Frame();
  calls.clear();
  parent.SetActive(false);
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.ActiveInHierarchy());
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"c.OnDisable"}));
}

TEST_F(LifecycleTest, DisabledBehaviourGetsNoUpdateAndReenablesWithOnEnable) {
  auto* a = scene().CreateObject("o").AddBehaviour<Recorder>("a");
  Frame();
  calls.clear();
  a->SetEnabled(false);
  Frame();
  a->SetEnabled(true);
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"a.OnDisable", "a.OnEnable", "a.Update"}));
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrameAndEmptiesWeakReferences) {
  Object& victim = scene().CreateObject("victim");
  victim.AddBehaviour<Recorder>("v");
  Object& child = scene().CreateObject("child", &victim);
  Weak<Object> weakVictim(&victim), weakChild(&child);
  auto* killer = scene().CreateObject("killer").AddBehaviour<Recorder>("k");
  killer->onUpdate = [&](Recorder&) {
    if (weakVictim) {
      scene().Destroy(*weakVictim);
      EXPECT_TRUE(weakVictim) << "still alive until the end of the frame";
    }
  };
  Frame();
  EXPECT_FALSE(weakVictim);
  EXPECT_FALSE(weakChild);
  EXPECT_EQ(scene().Roots().size(), 1u);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "v.OnDestroy"), calls.end());
}

TEST_F(LifecycleTest, DelayedDestructionFollowsGameTime) {
  Object& o = scene().CreateObject("o");
  Weak<Object> weak(&o);
  scene().Destroy(o, 0.5f);
  for (int i = 0; i < 4; ++i) Frame(0.1f);
  EXPECT_TRUE(weak);
  Frame(0.1f);
  EXPECT_FALSE(weak);
}

TEST_F(LifecycleTest, InstantiateBuildsTheWholeTreeBeforeAwake) {
  Template t;
  t.name = "enemy";
  t.scale = {2, 2, 2};
  t.layer = 7;
  t.build = [](Object& root) {
    root.AddBehaviour<Recorder>("root");
    Object& c = root.scene().CreateObject("face", &root);
    c.AddBehaviour<Recorder>("face");
  };
  Object& parent = scene().CreateObject("holder");
  Object& copy = scene().Instantiate(t, &parent);
  EXPECT_EQ(calls, (std::vector<std::string>{"root.Awake", "root.OnEnable", "face.Awake", "face.OnEnable"}));
  EXPECT_EQ(copy.parent(), &parent);
  EXPECT_EQ(copy.layer(), 7);
  EXPECT_EQ(copy.localScale(), (Vec3{2, 2, 2}));
  EXPECT_EQ(copy.GetBehavioursInChildren<Recorder>(true).size(), 2u);
}

TEST_F(LifecycleTest, FindAllIncludesHiddenOnlyWhenAsked) {
  scene().CreateObject("a").AddBehaviour<Recorder>("a");
  Object& hidden = scene().CreateObject("b");
  hidden.AddBehaviour<Recorder>("b");
  hidden.SetActive(false);
  EXPECT_EQ(scene().FindAll<Recorder>(true).size(), 2u);
  EXPECT_EQ(scene().FindAll<Recorder>(false).size(), 1u);
  EXPECT_EQ(hidden.GetBehavioursInChildren<Recorder>(false).size(), 0u);
}

TEST_F(LifecycleTest, SceneLoadTakesEffectAtTheEndOfTheFrameAndKeepsTimeScale) {
  engine.AddScene(1, "Other", [](Scene& s) { s.CreateObject("other"); });
  scene().CreateObject("o").AddBehaviour<Recorder>("a");
  Time::SetTimeScale(0.5f);
  engine.LoadScene(1);
  EXPECT_EQ(scene().buildIndex(), 0);
  Frame();
  EXPECT_EQ(scene().buildIndex(), 1);
  EXPECT_EQ(Time::TimeScale(), 0.5f);
  EXPECT_EQ(calls.back(), "a.OnDestroy");
}

TEST(TimeTest, FrameTimeIsCappedAndScaled) {
  Engine engine;
  engine.AddScene(0, "t", [](Scene&) {});
  engine.LoadScene(0);
  engine.RunFrame(2.0f);
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.0f / 3.0f);
  Time::SetTimeScale(0);
  engine.RunFrame(0.1f);
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.0f);
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
}

TEST(TransformTest, WorldValuesFollowParents) {
  Engine engine;
  engine.AddScene(0, "t", [](Scene&) {});
  engine.LoadScene(0);
  Object& parent = engine.scene().CreateObject("p");
  parent.SetLocalPosition({1, 2, 0});
  parent.SetLocalRotation({0, 0, 90});
  parent.SetLocalScale({2, 2, 1});
  Object& child = engine.scene().CreateObject("c", &parent);
  child.SetLocalPosition({1, 0, 0});
  Vec3 p = child.Position();
  EXPECT_NEAR(p.x, 1, 1e-5);
  EXPECT_NEAR(p.y, 4, 1e-5);
  EXPECT_EQ(child.LossyScale(), (Vec3{2, 2, 1}));
  EXPECT_FLOAT_EQ(child.WorldRotationZ(), 90);
  child.SetPosition({3, 2, 0});
  EXPECT_NEAR(child.localPosition().x, 0, 1e-5);
  EXPECT_NEAR(child.localPosition().y, -1, 1e-5);
}

TEST(TransformTest, SiblingOrderMovesToFirstPlace) {
  Engine engine;
  engine.AddScene(0, "t", [](Scene&) {});
  engine.LoadScene(0);
  Object& p = engine.scene().CreateObject("p");
  Object& a = engine.scene().CreateObject("a", &p);
  Object& b = engine.scene().CreateObject("b", &p);
  b.SetAsFirstSibling();
  EXPECT_EQ(p.GetChild(0), &b);
  EXPECT_EQ(a.SiblingIndex(), 1);
}

}  // namespace
