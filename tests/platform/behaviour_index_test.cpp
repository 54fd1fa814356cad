// The scene's queries by type (FindAll, FindFirst, GetBehaviour and the rest) answer from
// lists kept per type and from casts worked out once per class. Whatever is created,
// destroyed, hidden or queried in whatever order, they must answer exactly as a plain
// dynamic_cast over every behaviour in creation order would.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/behaviour_cast.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/weak.h"

namespace {

// A small class tree: interfaces beside Behaviour (cross casts), a base before Behaviour
// (the Behaviour part at an offset), and classes that derive from others.
struct Tagged {
  virtual ~Tagged() = default;
  // A value that a pointer with the wrong offset would be unlikely to read back, so the cast test
  // can check the address by its contents.
  int tag = 7;
};
struct Held {
  virtual ~Held() = default;
};
class Base : public Behaviour {};
class Derived : public Base {};
class Labelled : public Tagged, public Behaviour {};
class Both : public Derived, public Held {};
class Lone : public Behaviour {};

// Works out the expected answer by walking the handles in the order they were added. The order of
// the result is therefore creation order, which holds only while callers append to the list and
// never reorder it.
template <class T>
std::vector<T*> Reference(const std::vector<Weak<Behaviour>>& created, bool includeHidden, Dying dying) {
  std::vector<T*> found;
  for (const Weak<Behaviour>& weak : created) {
    Behaviour* b = weak.Get();
    // Handles of destroyed behaviours stay in the list and read as null, so they are skipped here
    // rather than erased.
    if (!b) continue;
    T* t = dynamic_cast<T*>(b);
    // Hidden is judged through the whole hierarchy, so a behaviour under an inactive parent is
    // left out even when its own object is active.
    if (!t || (!includeHidden && !b->object().ActiveInHierarchy()) || (dying == Dying::Skip && b->IsDying())) continue;
    found.push_back(t);
  }
  return found;
}

// Compares the scene's answers with the plain search. It keeps only references, so one made before
// a scene change must not be used after it.
class QueryCheck {
 public:
  QueryCheck(Scene& scene, const std::vector<Weak<Behaviour>>& created) : scene_(scene), created_(created) {}

  template <class T>
  void All(const std::string& step) {
    for (bool hidden : {true, false})
      for (Dying dying : {Dying::Skip, Dying::Include}) {
        const std::vector<T*> expected = Reference<T>(created_, hidden, dying);
        // The vectors compare pointer by pointer, so a wrong order fails as well as a missing or
        // extra entry. A failed ASSERT leaves only this method, and the caller goes on to its next
        // check.
        ASSERT_EQ(scene_.FindAll<T>(hidden, dying), expected) << step << ", " << typeid(T).name();
        ASSERT_EQ(scene_.FindFirst<T>(hidden, dying), expected.empty() ? nullptr : expected.front()) << step;
      }
  }

  template <class T>
  void OnObject(Object& o, const std::string& step) {
    std::vector<T*> own, under;
    // Dying behaviours are left out, but activity is not looked at: an object asked directly
    // answers even while it is hidden.
    for (const auto& b : o.Behaviours())
      if (auto* t = dynamic_cast<T*>(b.get()); t && !b->IsDying()) own.push_back(t);
    ASSERT_EQ(o.GetBehaviours<T>(), own) << step;
    ASSERT_EQ(o.GetBehaviour<T>(), own.empty() ? nullptr : own.front()) << step;
  }

 private:
  Scene& scene_;
  const std::vector<Weak<Behaviour>>& created_;
};

// The fixed seed makes a failing step come back on the next run with the same standard library.
// Every step makes one random change and then compares all the queries.
TEST(BehaviourIndexTest, QueriesByTypeMatchAPlainSearchThroughRandomCreationAndDestruction) {
  Engine engine;
  engine.AddScene(0, "t", [](Scene&) {});
  engine.AddScene(1, "next", [](Scene&) {});
  engine.LoadScene(0);
  std::mt19937 random(18);
  std::vector<Weak<Behaviour>> created;
  std::vector<Weak<Object>> objects;
  // Gives 0 to n - 1. n must not be 0, as n - 1 would wrap round to the largest size_t, so callers
  // check for empty lists first.
  auto pick = [&random](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  auto add = [&](Object& o) {
    Behaviour* b = nullptr;
    switch (pick(5)) {
      case 0: b = o.AddBehaviour<Base>(); break;
      case 1: b = o.AddBehaviour<Derived>(); break;
      case 2: b = o.AddBehaviour<Labelled>(); break;
      case 3: b = o.AddBehaviour<Both>(); break;
      default: b = o.AddBehaviour<Lone>(); break;
    }
    created.emplace_back(b);
  };
  // Drops dead handles before picking, so the result is null only when no object is left. The
  // object may still be dying.
  auto live = [&objects, &pick]() -> Object* {
    std::erase_if(objects, [](const Weak<Object>& o) { return !o; });
    return objects.empty() ? nullptr : objects[pick(objects.size())].Get();
  };

  for (int step = 0; step < 600; ++step) {
    Scene& scene = engine.scene();
    const std::string name = "step " + std::to_string(step);
    Object* some = live();
    switch (pick(8)) {
      case 0:
      case 1: {
        Object& o = scene.CreateObject("o", some && pick(2) ? some : nullptr);
        objects.emplace_back(&o);
        // One to three behaviours, so an object can hold several that match the same type.
        for (size_t n = pick(3) + 1; n > 0; --n) add(o);
        break;
      }
      case 2:
        if (some && !some->IsDying()) add(*some);
        break;
      case 3:
        if (some) scene.Destroy(*some);
        break;
      case 4:
        if (some && !some->Behaviours().empty())
          scene.Destroy(*some->Behaviours()[pick(some->Behaviours().size())]);
        break;
      case 5:
        if (some) some->SetActive(!some->activeSelf());
        break;
      case 6:
        // Frames run only on some steps, so queries are also checked between a Destroy and the
        // next frame.
        engine.RunFrame(0.1f);
        break;
      default:
        // Possible from step 301 on, at 1 in 8 times 1 in 20, or 1 in 160 per step: about two
        // reloads in a run.
        if (step > 300 && pick(20) == 0) {
          engine.LoadScene(pick(2) ? 1 : 0);
          engine.RunFrame(0.1f);
          // Both scenes are built empty, so the records start again from nothing to match the new
          // one.
          created.clear();
          objects.clear();
        }
        break;
    }
    QueryCheck check(engine.scene(), created);  // the scene may have been replaced above
    check.All<Base>(name);
    check.All<Derived>(name);
    check.All<Tagged>(name);
    check.All<Held>(name);
    check.All<Both>(name);
    check.All<Labelled>(name);
    check.All<Behaviour>(name);
    // Picks afresh, so this may be an object made in this very step.
    if (Object* o = live()) {
      check.OnObject<Base>(*o, name);
      check.OnObject<Tagged>(*o, name);
      check.OnObject<Held>(*o, name);
    }
  }
}

TEST(BehaviourCastTest, GivesTheSameObjectAsDynamicCastAcrossOffsetsAndCrossCasts) {
  Engine engine;
  engine.AddScene(0, "t", [](Scene&) {});
  engine.LoadScene(0);
  Object& o = engine.scene().CreateObject("o");
  Behaviour* labelled = o.AddBehaviour<Labelled>();
  Behaviour* both = o.AddBehaviour<Both>();
  Behaviour* lone = o.AddBehaviour<Lone>();
  for (int pass = 0; pass < 2; ++pass) {  // the first works the answers out, the second looks them up
    SCOPED_TRACE(pass == 0 ? "first cast of each class" : "cached");
    EXPECT_EQ(BehaviourCast<Labelled>(labelled), dynamic_cast<Labelled*>(labelled));
    EXPECT_EQ(BehaviourCast<Tagged>(labelled), dynamic_cast<Tagged*>(labelled));
    EXPECT_EQ(BehaviourCast<Tagged>(labelled)->tag, 7);
    EXPECT_EQ(BehaviourCast<Held>(both), dynamic_cast<Held*>(both));
    EXPECT_EQ(BehaviourCast<Base>(both), dynamic_cast<Base*>(both));
    EXPECT_EQ(BehaviourCast<const Derived>(static_cast<const Behaviour*>(both)), dynamic_cast<const Derived*>(both));
    EXPECT_EQ(BehaviourCast<Base>(lone), nullptr);
    // Labelled has an interface beside Behaviour, but not this one, so a cross cast must also be
    // able to fail.
    EXPECT_EQ(BehaviourCast<Held>(labelled), nullptr);
    EXPECT_EQ(BehaviourCast<Tagged>(static_cast<Behaviour*>(nullptr)), nullptr);
  }
}

}  // namespace
