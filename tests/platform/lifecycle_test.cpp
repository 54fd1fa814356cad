// The frame order and the behaviour lifecycle, proved by recording calls.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/collider2d.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/physics2d.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace {

// The log that the recording classes and coroutine locals below append to. It outlives each
// engine, so teardown at the end of one test can still write to it; a test that compares it clears
// it first.
std::vector<std::string> calls;

// Logs each lifecycle call as "tag.Call". The hooks run after the entry is written, so whatever a
// hook triggers is logged behind the call that caused it.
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

// Gives each test its own engine with an empty scene already loaded. With no scene running yet,
// LoadScene acts at once, so scene() can be used straight away.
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
  // Every pending Start runs before the first Update of the frame; a and b are not handled as
  // Start, Update pairs.
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update", "a.Update", "b.Update"}));
}

TEST_F(LifecycleTest, BehaviourAddedDuringFrameStartsInTheNextFrame) {
  Object& o = scene().CreateObject("o");
  auto* a = o.AddBehaviour<Recorder>("a");
  a->onUpdate = [&](Recorder&) {
    // True in the first frame only, so a single late object is made, in the middle of the Update
    // walk.
    if (Time::FrameCount() == 1) scene().CreateObject("late").AddBehaviour<Recorder>("late");
  };
  Frame();
  calls.clear();
  Frame();
  // The late Start comes ahead of a.Update even though a is older, because starting is a separate
  // step before updating.
  EXPECT_EQ(calls, (std::vector<std::string>{"late.Start", "a.Update", "late.Update"}));
}

TEST_F(LifecycleTest, HiddenObjectDefersAwakeUntilShownAndSkipsStartAndUpdate) {
  Object& o = scene().CreateObject("o");
  o.SetActive(false);
  o.AddBehaviour<Recorder>("a");
  Frame();
  EXPECT_TRUE(calls.empty());
  o.SetActive(true);
  // Both calls come from SetActive itself, without waiting for a frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  calls.clear();
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Start", "a.Update"}));
}

// The Start calls of the calls recorded since the last clear, in order.
std::vector<std::string> Starts() {
  std::vector<std::string> starts;
  // Keeps only entries ending in ".Start" and cuts those six characters off, leaving the tag.
  for (const std::string& call : calls)
    if (call.ends_with(".Start")) starts.push_back(call.substr(0, call.size() - 6));
  // Emptied here so that the next call reports only the frames run after this one.
  calls.clear();
  return starts;
}

// A behaviour that could not start when it was due (its object hidden, itself disabled)
// starts in the first frame it can, in creation order among all that start then: ahead
// of behaviours created after it, even when those were waiting in the same frame.
TEST_F(LifecycleTest, LateStartsRunInCreationOrderAheadOfNewerBehaviours) {
  Object& hidden = scene().CreateObject("hidden");
  hidden.SetActive(false);
  hidden.AddBehaviour<Recorder>("hidden");
  scene().CreateObject("disabled").AddBehaviour<Recorder>("disabled")->SetEnabled(false);
  Object& stays = scene().CreateObject("stays");
  stays.SetActive(false);
  stays.AddBehaviour<Recorder>("stays");
  scene().CreateObject("first").AddBehaviour<Recorder>("first");
  Frame();
  EXPECT_EQ(Starts(), std::vector<std::string>{"first"});

  scene().CreateObject("newer").AddBehaviour<Recorder>("newer");
  // FindAll lists in creation order and includes hidden objects by default, so the order is
  // hidden, disabled, stays, first, newer, and index 1 is "disabled".
  scene().FindAll<Recorder>()[1]->SetEnabled(true);
  hidden.SetActive(true);
  Frame();
  // All three start in the same frame. The order follows creation, not the order in which they
  // were enabled or shown, which was disabled before hidden.
  EXPECT_EQ(Starts(), (std::vector<std::string>{"hidden", "disabled", "newer"}));

  // Shown by a Start that also creates a behaviour: both start in the next frame, the
  // older one first.
  auto* opener = scene().CreateObject("opener").AddBehaviour<Recorder>("opener");
  // Runs while the frame is working through its starts, so both behaviours it makes ready have to
  // wait for the next frame.
  opener->onStart = [&](Recorder&) {
    scene().CreateObject("made in Start").AddBehaviour<Recorder>("made in Start");
    stays.SetActive(true);
  };
  Frame();
  EXPECT_EQ(Starts(), std::vector<std::string>{"opener"});
  Frame();
  EXPECT_EQ(Starts(), (std::vector<std::string>{"stays", "made in Start"}));
}

TEST_F(LifecycleTest, ParentHiddenHidesChildrenInHierarchy) {
  Object& parent = scene().CreateObject("p");
  Object& child = scene().CreateObject("c", &parent);
  child.AddBehaviour<Recorder>("c");
  Frame();
  calls.clear();
  parent.SetActive(false);
  // Hiding the parent leaves the child's own flag alone; only the combined state down the
  // hierarchy changes.
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.ActiveInHierarchy());
  Frame();
  // OnDisable reaches the child once, at SetActive, and the frame after it adds no Update.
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
  // The frame spent disabled leaves no entry, and Start does not run a second time after enabling.
  EXPECT_EQ(calls, (std::vector<std::string>{"a.OnDisable", "a.OnEnable", "a.Update"}));
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrameAndEmptiesWeakReferences) {
  Object& victim = scene().CreateObject("victim");
  victim.AddBehaviour<Recorder>("v");
  Object& child = scene().CreateObject("child", &victim);
  // Weak references turn false once their object is gone, so they can be tested after the frame,
  // when the plain references dangle.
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
  // Only the killer is left as a root; the victim took its child with it.
  EXPECT_EQ(scene().Roots().size(), 1u);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "v.OnDestroy"), calls.end());
}

TEST_F(LifecycleTest, DelayedDestructionFollowsGameTime) {
  Object& o = scene().CreateObject("o");
  Weak<Object> weak(&o);
  scene().Destroy(o, 0.5f);
  // Four frames make 0.4 s, short of the 0.5 s delay; the fifth reaches it and the object goes at
  // the end of that frame.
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
  // Fills in the new root. It may add behaviours and children, and everything it makes belongs to
  // the copy.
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
  // The search covers the root itself as well as its children, hence two. The argument asks for
  // hidden ones too.
  EXPECT_EQ(copy.GetBehavioursInChildren<Recorder>(true).size(), 2u);
}

TEST_F(LifecycleTest, FindAllIncludesHiddenOnlyWhenAsked) {
  scene().CreateObject("a").AddBehaviour<Recorder>("a");
  Object& hidden = scene().CreateObject("b");
  hidden.AddBehaviour<Recorder>("b");
  hidden.SetActive(false);
  EXPECT_EQ(scene().FindAll<Recorder>(true).size(), 2u);
  EXPECT_EQ(scene().FindAll<Recorder>(false).size(), 1u);
  // The search starts at the hidden object, so its own behaviour is left out as well.
  EXPECT_EQ(hidden.GetBehavioursInChildren<Recorder>(false).size(), 0u);
}

TEST_F(LifecycleTest, SceneLoadTakesEffectAtTheEndOfTheFrameAndKeepsTimeScale) {
  engine.AddScene(1, "Other", [](Scene& s) { s.CreateObject("other"); });
  scene().CreateObject("o").AddBehaviour<Recorder>("a");
  Time::SetTimeScale(0.5f);
  // A scene is already running, so this only records the request; the old scene stays in place
  // until the frame ends.
  engine.LoadScene(1);
  EXPECT_EQ(scene().buildIndex(), 0);
  Frame();
  EXPECT_EQ(scene().buildIndex(), 1);
  EXPECT_EQ(Time::TimeScale(), 0.5f);
  // The old scene is torn down after its last Start and Update, so OnDestroy is the final entry.
  EXPECT_EQ(calls.back(), "a.OnDestroy");
}

TEST(TimeTest, FrameTimeIsCappedAndScaled) {
  Engine engine;
  engine.AddScene(0, "t", [](Scene&) {});
  engine.LoadScene(0);
  engine.RunFrame(2.0f);
  // A frame said to last 2 s counts as a third of a second at most, so a long stall cannot make
  // the game jump.
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 1.0f / 3.0f);
  Time::SetTimeScale(0);
  engine.RunFrame(0.1f);
  // A time scale of 0 stops game time, while the unscaled time still follows the real frame.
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
  // A local point is scaled, then rotated, then moved: (1, 0) becomes (2, 0), turns by 90 degrees
  // into (0, 2), and lands at (1, 4) after adding (1, 2).
  Vec3 p = child.Position();
  EXPECT_NEAR(p.x, 1, 1e-5);
  EXPECT_NEAR(p.y, 4, 1e-5);
  EXPECT_EQ(child.LossyScale(), (Vec3{2, 2, 1}));
  EXPECT_FLOAT_EQ(child.WorldRotationZ(), 90);
  // The same steps backwards: (3, 2) less the parent's (1, 2) is (2, 0), turned back it is (0,
  // -2), and halved it is (0, -1).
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

// --- Teardown that user code cannot break ---

// A behaviour whose callbacks the test fills in.
class Hooked : public Behaviour {
 public:
  explicit Hooked(std::string name = "h") : tag(std::move(name)) {}
  std::string tag;
  // Run inside the matching lifecycle call, so a test can throw, destroy or create things at
  // exactly that moment.
  std::function<void(Hooked&)> onStart, onUpdate, onDisable, onDestroy;
  // Raised before onUpdate runs, so the hook sees the number of the current update, starting at 1.
  int updates = 0;
  void StopUpdating() { SkipUpdates(); }

 protected:
  void Start() override {
    if (onStart) onStart(*this);
  }
  void Update() override {
    ++updates;
    if (onUpdate) onUpdate(*this);
  }
  void OnDisable() override {
    if (onDisable) onDisable(*this);
  }
  void OnDestroy() override {
    // Logged before the hook, so a hook that throws still leaves proof that OnDestroy was reached.
    calls.push_back(tag + ".OnDestroy");
    if (onDestroy) onDestroy(*this);
  }
};

// Never finishes by itself, so it only goes away when something stops it.
Routine Forever() {
  for (;;) co_await NextFrame{};
}

struct FrameLog {
  ~FrameLog() { calls.push_back("routine frame freed"); }
};

// The local lives in the coroutine's frame. Destroying the suspended frame runs its destructor,
// which shows in the log when the frame was freed.
Routine ForeverWithLocal() {
  FrameLog local;
  for (;;) co_await NextFrame{};
}

enum class Ending { DestroyObject, DestroyBehaviour, UnloadScene };
enum class Phase { OnDisable, OnDestroy };
// Each of these would tie something new to a tree that is going away, or pull something out of it.
enum class Attempt { StartRoutineOnSelf, AddBehaviourToOwnObject, CreateChildOfOwnObject, CreateRoot, MoveOwnChildOut };

struct TeardownCase {
  const char* name;
  Ending ending;
  Phase phase;
  Attempt attempt;
  // True when the attempt must surface from RunFrame as a logic_error.
  bool refused;
  size_t survivors;  // Hooked behaviours left in the scene afterwards
};

// Called from inside OnDisable or OnDestroy. The objects it creates carry a Hooked behaviour, so
// any that slip through show up in the survivor count.
void TryDuringTeardown(Hooked& self, Attempt attempt) {
  Scene& scene = self.scene();
  switch (attempt) {
    case Attempt::StartRoutineOnSelf:
      self.StartRoutine(Forever());
      break;
    case Attempt::AddBehaviourToOwnObject:
      self.object().AddBehaviour<Hooked>("added");
      break;
    case Attempt::CreateChildOfOwnObject:
      scene.CreateObject("late child", &self.object()).AddBehaviour<Hooked>("late");
      break;
    case Attempt::CreateRoot:
      scene.CreateObject("late root").AddBehaviour<Hooked>("late");
      break;
    case Attempt::MoveOwnChildOut:
      self.object().GetChild(0)->SetParent(nullptr);
      break;
  }
}

TEST(TeardownTest, WorkOnADyingTreeIsRefusedAndTheTreeStillGoesWhole) {
  // Survivors follow from the ending. Destroying the object or unloading takes both behaviours,
  // giving 0. Destroying only "self" leaves the child's, giving 1, or 2 when adding another to the
  // live object is allowed. A root made by an ordinary OnDestroy leaves 1.
  const TeardownCase cases[] = {
      {"routine in OnDisable of a destroyed object", Ending::DestroyObject, Phase::OnDisable, Attempt::StartRoutineOnSelf, true, 0},
      {"routine in OnDestroy of a destroyed object", Ending::DestroyObject, Phase::OnDestroy, Attempt::StartRoutineOnSelf, true, 0},
      {"routine in OnDestroy of a destroyed behaviour", Ending::DestroyBehaviour, Phase::OnDestroy, Attempt::StartRoutineOnSelf, true, 1},
      {"routine in OnDisable during unload", Ending::UnloadScene, Phase::OnDisable, Attempt::StartRoutineOnSelf, true, 0},
      {"behaviour added to its own dying object", Ending::DestroyObject, Phase::OnDestroy, Attempt::AddBehaviourToOwnObject, true, 0},
      {"child with a behaviour under its dying object", Ending::DestroyObject, Phase::OnDestroy, Attempt::CreateChildOfOwnObject, true, 0},
      {"child moved out of the dying tree", Ending::DestroyObject, Phase::OnDestroy, Attempt::MoveOwnChildOut, true, 0},
      {"root created while the scene unloads", Ending::UnloadScene, Phase::OnDestroy, Attempt::CreateRoot, true, 0},
      {"behaviour added during unload", Ending::UnloadScene, Phase::OnDestroy, Attempt::AddBehaviourToOwnObject, true, 0},
      {"root created by an ordinary OnDestroy", Ending::DestroyObject, Phase::OnDestroy, Attempt::CreateRoot, false, 1},
      {"behaviour added to a live object by a dying behaviour", Ending::DestroyBehaviour, Phase::OnDestroy, Attempt::AddBehaviourToOwnObject, false, 2},
  };
  for (const TeardownCase& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    Engine engine;
    engine.AddScene(0, "First", [](Scene&) {});
    engine.AddScene(1, "Next", [](Scene& s) { s.CreateObject("next"); });
    engine.LoadScene(0);
    Object& victim = engine.scene().CreateObject("victim");
    Object& child = engine.scene().CreateObject("child", &victim);
    child.AddBehaviour<Hooked>("child");
    auto* self = victim.AddBehaviour<Hooked>("self");
    // Already running before the teardown, so the later count of 0 covers this routine as well as
    // the one a callback may try to start.
    self->StartRoutine(Forever());
    std::function<void(Hooked&)> attempt = [&c](Hooked& h) { TryDuringTeardown(h, c.attempt); };
    (c.phase == Phase::OnDisable ? self->onDisable : self->onDestroy) = attempt;
    Weak<Object> weakVictim(&victim), weakChild(&child);
    // Lets everything start and run once, so the teardown hits a live tree and not one still
    // waiting for its Start.
    engine.RunFrame(0.1f);

    switch (c.ending) {
      case Ending::DestroyObject: engine.scene().Destroy(victim); break;
      case Ending::DestroyBehaviour: engine.scene().Destroy(*self); break;
      case Ending::UnloadScene: engine.LoadScene(1); break;
    }
    // The callback throws in the middle of the teardown, yet the error leaves RunFrame only after
    // the work checked below is done.
    if (c.refused)
      EXPECT_THROW(engine.RunFrame(0.1f), std::logic_error);
    else
      EXPECT_NO_THROW(engine.RunFrame(0.1f));

    // Whatever the callback tried, the teardown ran to its end.
    if (c.ending != Ending::DestroyBehaviour) {
      EXPECT_FALSE(weakVictim);
      EXPECT_FALSE(weakChild);
      EXPECT_NE(std::find(calls.begin(), calls.end(), "child.OnDestroy"), calls.end());
    }
    EXPECT_NE(std::find(calls.begin(), calls.end(), "self.OnDestroy"), calls.end());
    EXPECT_EQ(engine.scene().RoutineCount(), 0u) << "no routine outlives its owner";
    // Dying behaviours are counted too, so one left half torn down would be noticed. After an
    // unload this looks at the next scene, which has none.
    EXPECT_EQ(engine.scene().FindAll<Hooked>(true, Dying::Include).size(), c.survivors);
    // Later frames would trip over anything the teardown left in the engine's lists, and the error
    // must not be reported again.
    for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(engine.RunFrame(0.1f));
  }
}

TEST(TeardownTest, AThrowingOnDestroyDoesNotCutTheTeardownShort) {
  calls.clear();
  Engine engine;
  engine.AddScene(0, "t", [](Scene&) {});
  engine.LoadScene(0);
  Object& parent = engine.scene().CreateObject("parent");
  parent.AddBehaviour<Hooked>("parent");
  Object& child = engine.scene().CreateObject("child", &parent);
  child.AddBehaviour<Hooked>("child")->onDestroy = [](Hooked&) { throw std::runtime_error("child failed"); };
  child.AddBehaviour<Hooked>("sibling");
  Weak<Object> weakParent(&parent), weakChild(&child);
  engine.scene().Destroy(parent);
  EXPECT_THROW(engine.RunFrame(0.1f), std::runtime_error);
  EXPECT_FALSE(weakParent);
  EXPECT_FALSE(weakChild);
  // A child's behaviours go before its parent's. The throw from the first one stops neither its
  // sibling on the same object nor the parent.
  EXPECT_EQ(calls, (std::vector<std::string>{"child.OnDestroy", "sibling.OnDestroy", "parent.OnDestroy"}));
  EXPECT_EQ(engine.scene().BehaviourCount(), 0u);
  EXPECT_NO_THROW(engine.RunFrame(0.1f));
}

TEST(TeardownTest, AThrowingOnDestroyDoesNotStopTheFrameFromLoadingAndDrawing) {
  for (bool duringUnload : {false, true}) {
    SCOPED_TRACE(duringUnload ? "thrown while the old scene unloads" : "thrown by a destroyed object");
    Engine engine;
    engine.AddScene(0, "Old", [](Scene&) {});
    engine.AddScene(1, "New", [](Scene&) {});
    engine.LoadScene(0);
    std::vector<std::string> drawn;
    // Notes the scene's name each time a frame is drawn, which shows whether drawing took place
    // and which scene was current by then.
    engine.SetRenderHook([&drawn](Scene& s) { drawn.push_back(s.name()); });
    auto* failing = engine.scene().CreateObject("failing").AddBehaviour<Hooked>("failing");
    failing->onDestroy = [](Hooked&) { throw std::runtime_error("OnDestroy failed"); };
    engine.RunFrame(0.1f);
    // In the first round the object dies in the same frame that switches scenes; in the second it
    // is the unloading that destroys it.
    if (!duringUnload) engine.scene().Destroy(failing->object());
    engine.LoadScene(1);
    EXPECT_THROW(engine.RunFrame(0.1f), std::runtime_error);
    EXPECT_EQ(engine.scene().name(), "New");
    // "New" is drawn by the very frame that threw, so loading comes before drawing and neither is
    // skipped by the error.
    EXPECT_EQ(drawn, (std::vector<std::string>{"Old", "New"}));
  }
}

TEST(TeardownTest, RoutinesStopAndTheirFramesGoBeforeOnDestroy) {
  calls.clear();
  Engine engine;
  engine.AddScene(0, "t", [](Scene&) {});
  engine.LoadScene(0);
  auto* victim = engine.scene().CreateObject("victim").AddBehaviour<Hooked>("victim");
  victim->StartRoutine(ForeverWithLocal());
  victim->onDestroy = [](Hooked& self) {
    // Counted from inside OnDestroy, to show that the routine has left the scene's list by then
    // and not just after the teardown.
    calls.push_back("routines left: " + std::to_string(self.scene().RoutineCount()));
  };
  engine.RunFrame(0.1f);
  engine.scene().Destroy(victim->object());
  engine.RunFrame(0.1f);
  EXPECT_EQ(calls, (std::vector<std::string>{"routine frame freed", "victim.OnDestroy", "routines left: 0"}));
}

TEST(TeardownTest, SkipUpdatesAfterConstructionTakesEffectAndLeavesNothingBehind) {
  Engine engine;
  engine.AddScene(0, "t", [](Scene&) {});
  engine.LoadScene(0);
  auto* inStart = engine.scene().CreateObject("a").AddBehaviour<Hooked>();
  inStart->onStart = [](Hooked& h) { h.StopUpdating(); };
  auto* inUpdate = engine.scene().CreateObject("b").AddBehaviour<Hooked>();
  inUpdate->onUpdate = [](Hooked& h) {
    if (h.updates == 2) h.StopUpdating();
  };
  for (int i = 0; i < 4; ++i) engine.RunFrame(0.1f);
  // Stopping in Start comes before the first update of the same frame, so there is none at all.
  EXPECT_EQ(inStart->updates, 0);
  // The hook stops at the second update, and the other two of the four frames add nothing.
  EXPECT_EQ(inUpdate->updates, 2);
  // Gone, they must be gone from the update walk too (a stale entry would be read after free).
  engine.scene().Destroy(inStart->object());
  engine.scene().Destroy(inUpdate->object());
  auto* later = engine.scene().CreateObject("c").AddBehaviour<Hooked>();
  for (int i = 0; i < 3; ++i) engine.RunFrame(0.1f);
  // The new behaviour gets one update in each of the three frames, so removing the two stopped
  // ones did not disturb the walk.
  EXPECT_EQ(later->updates, 3);
  EXPECT_EQ(engine.scene().BehaviourCount(), 1u);
}

TEST(TeardownTest, TheOldSceneStaysCurrentUntilItsLastOnDestroy) {
  calls.clear();
  Engine engine;
  engine.AddScene(0, "Old", [](Scene& s) {
    Object& body = s.CreateObject("body");
    // A circle around the origin, where the raycast below looks. It would be a hit if colliders of
    // an unloading scene still counted.
    body.AddBehaviour<CircleCollider2D>()->radius = 1;
    for (int i = 0; i < 3; ++i) s.CreateObject("o" + std::to_string(i)).AddBehaviour<Hooked>("o" + std::to_string(i));
  });
  engine.AddScene(1, "New", [](Scene&) {});
  engine.LoadScene(0);
  engine.RunFrame(0.1f);
  for (Hooked* h : engine.scene().FindAll<Hooked>()) {
    // Asks the engine for its current scene instead of using self's, because this test is about
    // what other code would see at that moment.
    h->onDestroy = [](Hooked& self) {
      Scene& current = Engine::Current().scene();
      calls.push_back(current.name() + (current.IsUnloading() ? " unloading" : " live") +
                      ", found " + std::to_string(current.FindAll<Hooked>().size()) + " of " +
                      std::to_string(current.FindAll<Hooked>(true, Dying::Include).size()) +
                      ", hits " + std::to_string(Physics2D::RaycastAll({0, 0}, {0, 0}, 0).size()) +
                      (self.IsDying() ? ", dying" : ""));
    };
  }
  engine.LoadScene(1);
  calls.clear();
  engine.RunFrame(0.1f);
  EXPECT_EQ(engine.scene().name(), "New");
  // Drops the entries that Hooked writes itself, leaving one line from each hook.
  std::erase_if(calls, [](const std::string& line) { return line.ends_with(".OnDestroy"); });
  // Each is reachable, as dying, until its own teardown is over.
  EXPECT_EQ(calls, (std::vector<std::string>{"Old unloading, found 0 of 3, hits 0, dying",
                                             "Old unloading, found 0 of 2, hits 0, dying",
                                             "Old unloading, found 0 of 1, hits 0, dying"}));
}

TEST_F(LifecycleTest, DyingCoversTheMarkedObjectsWholeSubtreeInEveryQuery) {
  Object& parent = scene().CreateObject("parent");
  Object& child = scene().CreateObject("child", &parent);
  auto* childBehaviour = child.AddBehaviour<Recorder>("c");
  child.AddBehaviour<CircleCollider2D>()->radius = 1;
  auto* bystander = scene().CreateObject("bystander").AddBehaviour<Recorder>("b");
  Frame();
  // A ray of zero length at the origin acts as a point test. It finds the child's circle now, so
  // the empty result later is due to the dying state.
  ASSERT_EQ(Physics2D::RaycastAll({0, 0}, {0, 0}, 0).size(), 1u);

  // Only marks the tree. No frame runs after this, so every check below sees the time between the
  // request and the actual teardown.
  scene().Destroy(parent);
  EXPECT_TRUE(parent.IsDying());
  EXPECT_TRUE(child.IsDying());
  EXPECT_TRUE(child.IsBeingDestroyed());
  EXPECT_TRUE(childBehaviour->IsDying());
  EXPECT_TRUE(childBehaviour->IsBeingDestroyed());
  EXPECT_FALSE(bystander->IsDying());
  // Queries leave dying behaviours out unless asked; with Dying::Include they come back in
  // creation order, as the next check shows.
  EXPECT_EQ(scene().FindAll<Recorder>(), (std::vector<Recorder*>{bystander}));
  EXPECT_EQ(scene().FindAll<Recorder>(true, Dying::Include), (std::vector<Recorder*>{childBehaviour, bystander}));
  EXPECT_EQ(scene().FindFirst<Recorder>(), bystander);
  EXPECT_EQ(child.GetBehaviour<Recorder>(), nullptr);
  // The behaviour is still attached and can be reached by code that asks for dying ones.
  EXPECT_EQ(child.GetBehaviour<Recorder>(Dying::Include), childBehaviour);
  EXPECT_TRUE(child.GetBehaviours<Recorder>().empty());
  EXPECT_TRUE(parent.GetBehavioursInChildren<Recorder>(true).empty());
  EXPECT_EQ(parent.GetBehavioursInChildren<Recorder>(true, Dying::Include).size(), 1u);
  EXPECT_TRUE(Physics2D::RaycastAll({0, 0}, {0, 0}, 0).empty());
  // Dying is not yet dead: the tree is whole until the end of the frame.
  EXPECT_TRUE(childBehaviour->IsAlive());
  // Before the teardown begins the refusal is just a false result; from OnDisable or OnDestroy the
  // same call throws a logic_error, as the teardown cases above expect.
  EXPECT_FALSE(childBehaviour->StartRoutine(Forever())) << "a routine on a dying object does not start";
}

}  // namespace
