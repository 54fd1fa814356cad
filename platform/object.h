#pragma once
// A scene object: a node of the scene tree with a transform, a layer, a shown flag, its
// children (in sibling order) and its behaviours. Its scene or its parent owns it; it owns
// its children and behaviours. Destroy it through Scene::Destroy (deferred to the end of
// the frame) and reach it across frames through Weak<Object>.

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/behaviour.h"
#include "platform/behaviour_cast.h"
#include "platform/math.h"
#include "platform/weak.h"

class Scene;

// Whether a query finds dying objects and behaviours (engine.h, the teardown rule).
// Queries skip them unless asked: a dying enemy is found only by code that means to.
enum class Dying { Skip, Include };

class Object final : public Lifetime {
 public:
  Object(Scene& scene, std::string name);
  ~Object() override;

  std::string name;

  Scene& scene() const { return *scene_; }

  // Layer 0 to 31, for physics filtering and queries.
  int layer() const { return layer_; }
  void SetLayer(int layer);

  // --- Transform (positions in world units, rotations in Euler degrees z-x-y, scales) ---
  Vec3 localPosition() const { return localPosition_; }
  Vec3 localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  void SetLocalRotation(Vec3 eulerDegrees) { localRotation_ = eulerDegrees; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }
  // Turns the object by eulerDegrees about its own axes.
  void Rotate(Vec3 eulerDegrees);

  Mat4 LocalMatrix() const { return Mat4::TRS(localPosition_, localRotation_, localScale_); }
  Mat4 LocalToWorld() const;
  Vec3 Position() const;
  void SetPosition(Vec3 world);
  // World rotation about z in degrees (the parents' z rotations added up).
  float WorldRotationZ() const;
  void SetWorldRotationZ(float degrees);
  // World scale: the product of the local scales up the hierarchy.
  Vec3 LossyScale() const;

  // --- Showing and hiding ---
  bool activeSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // --- Hierarchy ---
  Object* parent() const { return parent_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Object* GetChild(int index) const { return children_.at(static_cast<size_t>(index)).get(); }
  std::vector<Object*> Children() const;
  int SiblingIndex() const;
  // Move this object to the front or the back of its siblings. Throw std::logic_error
  // while it is in its teardown (engine.h): the teardown walks its siblings.
  void SetAsFirstSibling();
  void SetAsLastSibling();
  // Moves this object under newParent (nullptr: a root of the scene). The local transform
  // is kept, so the world transform follows the new parent. Throws std::logic_error when
  // either is in its teardown (engine.h).
  void SetParent(Object* newParent);
  bool IsDescendantOf(const Object* other) const;
  // Changes whenever the shape of the tree this object belongs to (its root's subtree)
  // may have changed (Scene::NoteStructureChange): what a walk of that tree found stays
  // true while this holds. Values (positions, sizes, colours) do not change it.
  uint64_t TreeVersion() const;

  // --- Behaviours ---
  // AddBehaviour and Attach throw std::logic_error while this object is in its teardown.
  template <class T, class... Args>
  T* AddBehaviour(Args&&... args) {
    static_assert(std::is_base_of_v<Behaviour, T>);
    auto behaviour = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = behaviour.get();
    Attach(std::move(behaviour));
    return raw;
  }
  // Attaches an already constructed behaviour (used by the class-name registry).
  Behaviour* Attach(std::unique_ptr<Behaviour> behaviour);

  // This object's first or every behaviour of type T, in the order they were added.
  template <class T>
  T* GetBehaviour(Dying dying = Dying::Skip) const {
    if (dying == Dying::Skip && IsDying()) return nullptr;
    for (auto& b : behaviours_)
      if (auto* t = BehaviourCast<T>(b.get()); t && (dying == Dying::Include || !b->destroyRequested_)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetBehaviours(Dying dying = Dying::Skip) const {
    std::vector<T*> found;
    if (dying == Dying::Skip && IsDying()) return found;
    for (auto& b : behaviours_)
      if (auto* t = BehaviourCast<T>(b.get()); t && (dying == Dying::Include || !b->destroyRequested_)) found.push_back(t);
    return found;
  }
  // This object's and its descendants' behaviours of type T, depth first in sibling order.
  template <class T>
  std::vector<T*> GetBehavioursInChildren(bool includeHidden, Dying dying = Dying::Skip) const {
    std::vector<T*> found;
    if (dying == Dying::Skip && IsDying()) return found;
    CollectInChildren<T>(found, includeHidden, dying == Dying::Include);
    return found;
  }
  template <class T>
  T* GetBehaviourInChildren(bool includeHidden, Dying dying = Dying::Skip) const {
    auto all = GetBehavioursInChildren<T>(includeHidden, dying);
    return all.empty() ? nullptr : all.front();
  }
  const std::vector<std::unique_ptr<Behaviour>>& Behaviours() const { return behaviours_; }

  // Dying: this object or one of its parents is marked for destruction (Scene::Destroy),
  // or the scene is unloading. It lasts until the object is gone at the end of the frame.
  bool IsDying() const;
  bool IsBeingDestroyed() const { return IsDying(); }
  // Its teardown has begun: the OnDisable/OnDestroy of its subtree are running or have run,
  // or the scene is unloading. Nothing may be created, added or started on it now.
  bool InTeardown() const;

 private:
  friend class Scene;
  friend class Behaviour;
  friend class RoutineScheduler;  // keeps firstRoutine_

  template <class T>
  void CollectInChildren(std::vector<T*>& found, bool includeHidden, bool includeDying) const {
    if (!includeHidden && !activeInHierarchy_) return;
    if (!includeDying && destroyRequested_) return;  // the parents were checked on the way down
    for (auto& b : behaviours_)
      if (auto* t = BehaviourCast<T>(b.get()); t && (includeDying || !b->destroyRequested_)) found.push_back(t);
    for (auto& c : children_) c->CollectInChildren<T>(found, includeHidden, includeDying);
  }

  void RefreshActiveInHierarchy();
  void RefuseInTeardown(const char* what) const;
  std::unique_ptr<Object> DetachFromParent();

  Scene* scene_;
  Object* parent_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
  Vec3 localPosition_{};
  Vec3 localRotation_{};
  Vec3 localScale_ = Vec3::One();
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyRequested_ = false;
  bool tearingDown_ = false;
  int32_t firstRoutine_ = -1;
  uint64_t treeVersion_ = 0;   // on a root: the version of its subtree's shape  // the scheduler's list of the routines of this object's behaviours
};
