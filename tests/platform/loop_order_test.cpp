// The engine's walks over the tree (unloading the roots, showing and hiding children) and
// the scene load itself must hold whatever the callbacks they run do: a callback that
// reorders siblings, or a builder that throws, must not make one object's callbacks run
// twice and another's never, nor leave a half-made scene behind.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace {

// Counts its callbacks by tag and runs what the test gives it.
struct Tally {
  std::map<std::string, int> awake, enable, disable, destroy;
};

// Counts go up before the hook runs, so a callback whose hook throws still shows in the tally.
// Hooks left unset are skipped, since calling an empty std::function would itself throw.
class Counted : public Behaviour {
 public:
  // Holds the tally by reference, so it must outlive the behaviour. The tests declare Tally before
  // Engine for this reason: locals are destroyed in reverse order, and the engine goes first.
  Counted(Tally& tally, std::string tag) : tally_(tally), tag_(std::move(tag)) {}
  std::function<void(Counted&)> onAwake, onEnable, onDisable, onDestroy;

 protected:
  void Awake() override {
    ++tally_.awake[tag_];
    if (onAwake) onAwake(*this);
  }
  void OnEnable() override {
    ++tally_.enable[tag_];
    if (onEnable) onEnable(*this);
  }
  void OnDisable() override {
    ++tally_.disable[tag_];
    if (onDisable) onDisable(*this);
  }
  void OnDestroy() override {
    ++tally_.destroy[tag_];
    if (onDestroy) onDestroy(*this);
  }

 private:
  Tally& tally_;
  std::string tag_;
};

// Compared against a whole map, so a missing tag, a count of 2 or an unexpected tag each fail the
// check.
const std::map<std::string, int> kOnceEach{{"a", 1}, {"b", 1}, {"c", 1}};

// --- Sibling moves under the teardown lock ---

enum class Move { SelfFirst, SelfLast, OtherFirst, OtherLast };

// Works on a copy of the sibling list and picks as the other object the first sibling, or the last
// when self is first. For a in a, b, c that is c. The list must not be empty, so self still has to
// be listed among its siblings while its callback runs.
void Reorder(Object& self, Move move) {
  Object* parent = self.parent();
  std::vector<Object*> siblings = parent ? parent->Children() : self.scene().Roots();
  Object& other = *(siblings.front() == &self ? siblings.back() : siblings.front());
  switch (move) {
    // When a is already first this changes no position, yet the teardown test still expects it to
    // be refused: the lock concerns the call, not its effect.
    case Move::SelfFirst: self.SetAsFirstSibling(); break;
    case Move::SelfLast: self.SetAsLastSibling(); break;
    case Move::OtherFirst: other.SetAsFirstSibling(); break;
    case Move::OtherLast: other.SetAsLastSibling(); break;
  }
}

struct TeardownMoveCase {
  const char* name;
  bool unload;   // the scene unloads (roots a, b, c); otherwise one parent of a, b, c is destroyed
  Move move;     // what a's OnDestroy does
};

// The refusal surfaces as a std::logic_error thrown inside a's OnDestroy. The teardown has to
// carry on past it to b and c, and let it out of RunFrame only after the work is done.
TEST(TeardownMoveTest, SiblingMovesAreRefusedAndEveryObjectIsTornDownOnce) {
  const TeardownMoveCase cases[] = {
      {"a root moves itself last while the scene unloads", true, Move::SelfLast},
      {"a root moves itself first while the scene unloads", true, Move::SelfFirst},
      {"a root moves another root first while the scene unloads", true, Move::OtherFirst},
      {"a root moves another root last while the scene unloads", true, Move::OtherLast},
      {"a child of a destroyed parent moves itself last", false, Move::SelfLast},
      {"a child of a destroyed parent moves a sibling first", false, Move::OtherFirst},
  };
  for (const TeardownMoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Tally tally;
    Engine engine;
    engine.AddScene(0, "Old", [](Scene&) {});
    engine.AddScene(1, "New", [](Scene&) {});
    engine.LoadScene(0);
    // A null parent makes a, b and c roots, which is what the unload cases need; otherwise they
    // hang under one object that is destroyed as a whole.
    Object* parent = c.unload ? nullptr : &engine.scene().CreateObject("parent");
    Counted* a = nullptr;
    for (const char* tag : {"a", "b", "c"}) {
      Counted* counted = engine.scene().CreateObject(tag, parent).AddBehaviour<Counted>(tally, tag);
      if (!a) a = counted;
    }
    bool refused = false;
    // Notes the refusal and rethrows, so the test can tell that the move itself was refused and
    // also that the exception travels out through the engine.
    a->onDestroy = [&c, &refused](Counted& self) {
      try {
        Reorder(self.object(), c.move);
      } catch (const std::logic_error&) {
        refused = true;
        throw;
      }
    };
    engine.RunFrame(0.1f);
    // Both requests are only queued here. The teardown happens in the next RunFrame, which is why
    // that call is the one expected to throw.
    if (c.unload)
      engine.LoadScene(1);
    else
      engine.scene().Destroy(*parent);
    EXPECT_THROW(engine.RunFrame(0.1f), std::logic_error);
    EXPECT_TRUE(refused);
    EXPECT_EQ(tally.destroy, kOnceEach);
    EXPECT_EQ(tally.disable, kOnceEach);
    EXPECT_EQ(engine.scene().FindAll<Counted>(true, Dying::Include).size(), 0u);
    // The exception must not cancel the switch: after an unload the new scene is current although
    // the old one's teardown threw.
    EXPECT_EQ(engine.scene().name(), c.unload ? "New" : "Old");
    // A second frame must find nothing left over, neither a half-destroyed object nor the same
    // exception again.
    EXPECT_NO_THROW(engine.RunFrame(0.1f));
  }
}

// The counterpart of the refusals above: the parent stays alive and only one child dies, so its
// OnDestroy may still move the surviving sibling.
TEST(TeardownMoveTest, ALiveParentsChildrenMayStillBeReorderedByADyingSibling) {
  Tally tally;
  Engine engine;
  engine.AddScene(0, "t", [](Scene&) {});
  engine.LoadScene(0);
  Object& parent = engine.scene().CreateObject("parent");
  Object& dying = engine.scene().CreateObject("dying", &parent);
  Object& kept = engine.scene().CreateObject("kept", &parent);
  dying.AddBehaviour<Counted>(tally, "dying")->onDestroy = [&kept](Counted&) { kept.SetAsFirstSibling(); };
  engine.RunFrame(0.1f);
  engine.scene().Destroy(dying);
  EXPECT_NO_THROW(engine.RunFrame(0.1f));
  EXPECT_EQ(parent.Children(), std::vector<Object*>{&kept});
  EXPECT_EQ(tally.destroy["dying"], 1);
}

// --- Showing and hiding a parent whose children reorder themselves ---

enum class When { Awake, OnEnable, OnDisable };

struct ShowMoveCase {
  const char* name;
  When when;   // which callback of a's behaviour reorders
  Move move;
};

// Guards against walking the live child list by index. If a moves itself last at index 0, the list
// becomes b, c, a: index 1 is then c, b is skipped and a is visited twice. Moving c first gives c,
// a, b, so a comes up again and c is missed.
TEST(ShowMoveTest, EveryChildFollowsItsParentWhateverItsCallbacksReorder) {
  const ShowMoveCase cases[] = {
      {"a moves itself last as it wakes", When::Awake, Move::SelfLast},
      {"a moves itself last as it is enabled", When::OnEnable, Move::SelfLast},
      {"a moves the last child first as it is enabled", When::OnEnable, Move::OtherFirst},
      {"a moves itself first as it is enabled", When::OnEnable, Move::SelfFirst},
      {"a moves itself last as it is disabled", When::OnDisable, Move::SelfLast},
      {"a moves the last child first as it is disabled", When::OnDisable, Move::OtherFirst},
  };
  for (const ShowMoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Tally tally;
    Engine engine;
    engine.AddScene(0, "t", [](Scene&) {});
    engine.LoadScene(0);
    Object& parent = engine.scene().CreateObject("parent");
    // Hidden before the children exist, so their Awake and OnEnable wait for SetActive(true) and
    // run inside the walk under test.
    parent.SetActive(false);
    std::vector<Object*> children;
    for (const char* tag : {"a", "b", "c"}) {
      Object& child = engine.scene().CreateObject(tag, &parent);
      Counted* counted = child.AddBehaviour<Counted>(tally, tag);
      children.push_back(&child);
      // The first child, a, alone gets a hook; b and c just count.
      if (children.size() > 1) continue;
      // The conditional below yields one of three members of the same type as an assignable
      // lvalue, so the hook lands in the callback the case names.
      std::function<void(Counted&)> reorder = [&c](Counted& self) { Reorder(self.object(), c.move); };
      (c.when == When::Awake ? counted->onAwake : c.when == When::OnEnable ? counted->onEnable : counted->onDisable) =
          reorder;
    }
    parent.SetActive(true);
    for (Object* child : children) EXPECT_TRUE(child->ActiveInHierarchy()) << child->name << " shown";
    EXPECT_EQ(tally.awake, kOnceEach);
    EXPECT_EQ(tally.enable, kOnceEach);
    // Hides whatever order the showing left behind. In the OnDisable cases a reorders its siblings
    // during this walk instead.
    parent.SetActive(false);
    for (Object* child : children) EXPECT_FALSE(child->ActiveInHierarchy()) << child->name << " hidden";
    EXPECT_EQ(tally.disable, kOnceEach);
    engine.RunFrame(0.1f);
  }
}

// --- A scene builder that throws ---

TEST(SceneBuildTest, AFailedBuildLeavesACleanEmptySceneCurrentAndTheEngineRunsOn) {
  // The first load builds inside LoadScene, so the builder's exception comes straight out of that
  // call. With a scene already current the load is queued, and the exception comes out of the next
  // RunFrame.
  for (bool firstLoad : {true, false}) {
    SCOPED_TRACE(firstLoad ? "the first scene fails to build" : "a later scene fails to build");
    Tally tally;
    Engine engine;
    engine.AddScene(0, "Menu", [&tally](Scene& s) { s.CreateObject("menu").AddBehaviour<Counted>(tally, "menu"); });
    engine.AddScene(1, "Broken", [&tally](Scene& s) {
      Object& half = s.CreateObject("half");
      half.AddBehaviour<Counted>(tally, "half");
      // Leaves an inactive child under a live parent just before the throw, so the cleanup has to
      // handle both states.
      s.CreateObject("hidden", &half).SetActive(false);
      throw std::runtime_error("content missing");
    });
    std::vector<std::string> loaded, drawn;
    engine.SetSceneLoadedHook([&loaded](Scene& s) { loaded.push_back(s.name()); });
    engine.SetRenderHook([&drawn](Scene& s) { drawn.push_back(s.name()); });
    if (firstLoad) {
      EXPECT_THROW(engine.LoadScene(1), std::runtime_error);
    } else {
      engine.LoadScene(0);
      engine.RunFrame(0.1f);
      engine.LoadScene(1);
      EXPECT_THROW(engine.RunFrame(0.1f), std::runtime_error);
      EXPECT_EQ(tally.destroy["menu"], 1) << "the old scene went before the new one was built";
      EXPECT_EQ(drawn, (std::vector<std::string>{"Menu", "Broken"})) << "the frame still draws";
    }
    ASSERT_TRUE(engine.HasScene());
    Scene& scene = engine.scene();
    EXPECT_EQ(scene.name(), "Broken");
    EXPECT_EQ(scene.buildIndex(), 1);
    EXPECT_TRUE(scene.Roots().empty());
    EXPECT_EQ(scene.BehaviourCount(), 0u);
    EXPECT_EQ(tally.destroy["half"], 1) << "what the builder made is torn down";
    EXPECT_EQ(loaded, firstLoad ? std::vector<std::string>{} : std::vector<std::string>{"Menu"})
        << "no load is reported for a failed build";
    EXPECT_NO_THROW(engine.RunFrame(0.1f));
    // The failure must not block later loads: this one is queued, and the frame after it builds
    // Menu.
    engine.LoadScene(0);
    EXPECT_NO_THROW(engine.RunFrame(0.1f));
    EXPECT_EQ(engine.scene().name(), "Menu");
  }
}

}  // namespace
