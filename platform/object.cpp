/*
 * Keeps the scene tree consistent while objects move, hide, reorder and gain behaviours. World
 * transforms are not cached: each query walks the parent_ chain. Visibility is cached in
 * activeInHierarchy_ and pushed down the tree whenever a flag or a parent changes. Each listed
 * object is owned by one slot, in its parent's children_ or the scene's roots_, and moving it
 * transfers that slot. Structural edits check for teardown first, then report to the scene.
 */
#include "platform/object.h"

#include <algorithm>
#include <stdexcept>

#include "platform/log.h"
#include "platform/scene.h"

Object::Object(Scene& scene, std::string objectName) : name(std::move(objectName)), scene_(&scene) {}

Object::~Object() {
  // Children and behaviours go first, while this object is still whole.
  children_.clear();
  behaviours_.clear();
}

void Object::SetLayer(int layer) {
  if (layer < 0 || layer > 31) throw std::out_of_range("layer must lie in 0..31");
  layer_ = layer;
}

void Object::Rotate(Vec3 e) {
  // Small-angle-free approximation is not needed: the game turns objects about z, or
  // about one axis at a time, so adding Euler angles is exact for its uses.
  localRotation_ = localRotation_ + e;
}

Mat4 Object::LocalToWorld() const {
  Mat4 m = LocalMatrix();
  // Each ancestor multiplies on the left, so the object's own transform acts first and the root's
  // last.
  for (const Object* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
  return m;
}

// Only the ancestors' matrices matter here, since an object's own rotation and scale do not move
// its origin.
Vec3 Object::Position() const { return parent_ ? parent_->LocalToWorld().MultiplyPoint(localPosition_) : localPosition_; }

void Object::SetPosition(Vec3 world) {
  // If the parent's matrix has a zero determinant, Inverse returns the identity and the world
  // position is stored as the local one.
  localPosition_ = parent_ ? parent_->LocalToWorld().Inverse().MultiplyPoint(world) : world;
}

float Object::WorldRotationZ() const {
  float z = localRotation_.z;
  for (const Object* p = parent_; p; p = p->parent_) z += p->localRotation_.z;
  return z;
}

void Object::SetWorldRotationZ(float degrees) {
  float parentZ = parent_ ? parent_->WorldRotationZ() : 0.0f;
  // With parents adding up to 30 degrees, asking for 90 stores 60 locally; x and y rotations stay
  // as they are.
  localRotation_.z = degrees - parentZ;
}

Vec3 Object::LossyScale() const {
  Vec3 s = localScale_;
  for (const Object* p = parent_; p; p = p->parent_) s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
  return s;
}

// Under a hidden parent this changes only the object's own flag; the effect shows once the parent
// is shown.
void Object::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy();
}

void Object::RefreshActiveInHierarchy() {
  const bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  // The children depend on this object only through the cached flag, so if it has not changed the
  // whole subtree is already right.
  if (now == activeInHierarchy_) return;
  // Set before the scene is told and before the children refresh, because they read this flag
  // through parent_.
  activeInHierarchy_ = now;
  scene_->NoteStructureChange(*this);
  if (now)
    scene_->ObjectShown(*this);
  else
    scene_->ObjectHidden(*this);
  if (children_.empty()) return;
  // The children as they are now: a callback below may reorder them, and a walk by index
  // would then pass one child twice and another never. A child that a callback moves away
  // meanwhile follows its new parent, so refreshing it is harmless; one moved in was
  // refreshed by the move.
  std::vector<Object*> children = Children();
  for (Object* child : children) child->RefreshActiveInHierarchy();
}

std::vector<Object*> Object::Children() const {
  std::vector<Object*> out;
  out.reserve(children_.size());
  for (auto& c : children_) out.push_back(c.get());
  return out;
}

int Object::SiblingIndex() const {
  const auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return static_cast<int>(i);
  // Reached when the object is in neither list, for instance after DetachFromParent.
  return -1;
}

void Object::SetAsFirstSibling() {
  RefuseInTeardown("reorder");
  scene_->NoteStructureChange(*this);
  auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& p) { return p.get() == this; });
  // The others keep their order: moving c in a, b, c, d gives c, a, b, d.
  std::rotate(siblings.begin(), it, it + 1);
}

void Object::SetAsLastSibling() {
  RefuseInTeardown("reorder");
  scene_->NoteStructureChange(*this);
  auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& p) { return p.get() == this; });
  // Moving b in a, b, c, d gives a, c, d, b.
  std::rotate(it, it + 1, siblings.end());
}

// The object must be in its sibling list, as the search result is used unchecked. The returned
// pointer is then its sole owner, so dropping it destroys the object.
std::unique_ptr<Object> Object::DetachFromParent() {
  auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& p) { return p.get() == this; });
  // Ownership is taken out before the erase, which would otherwise delete this object.
  std::unique_ptr<Object> self = std::move(*it);
  siblings.erase(it);
  parent_ = nullptr;
  return self;
}

uint64_t Object::TreeVersion() const {
  const Object* root = this;
  while (root->parent_) root = root->parent_;
  return root->treeVersion_;
}

bool Object::IsDying() const {
  for (const Object* o = this; o; o = o->parent_)
    if (o->destroyRequested_) return true;
  return scene_->unloading_;
}

// Unlike IsDying, this reads the object's own flag and does not look at its parents.
bool Object::InTeardown() const { return tearingDown_ || scene_->unloading_; }

// The text in what completes the message, as in "cannot move an object under 'name'". Callers run
// this before changing anything, so a throw leaves the tree as it was.
void Object::RefuseInTeardown(const char* what) const {
  if (!InTeardown()) return;
  throw std::logic_error(std::string("cannot ") + what + " '" + Log::Shorten(name) + "': it is being destroyed" +
                         (scene_->unloading_ ? " (the scene is unloading)" : ""));
}

void Object::SetParent(Object* newParent) {
  // Setting the same parent again keeps the sibling position; a real move appends the object as
  // the last sibling.
  if (newParent == parent_) return;
  RefuseInTeardown("move");
  if (newParent) newParent->RefuseInTeardown("move an object under");
  // A cycle would make objects own each other and the walks up parent_ endless.
  if (newParent && (newParent == this || newParent->IsDescendantOf(this)))
    throw std::invalid_argument("an object cannot become a child of itself or its descendants");
  scene_->NoteStructureChange(*this);  // the tree it leaves
  std::unique_ptr<Object> self = DetachFromParent();
  parent_ = newParent;
  if (newParent)
    newParent->children_.push_back(std::move(self));
  else
    scene_->roots_.push_back(std::move(self));
  scene_->NoteStructureChange(*this);  // and the one it joins
  // Runs after the new link is in place, since the result depends on the new parent's flag.
  RefreshActiveInHierarchy();
}

bool Object::IsDescendantOf(const Object* other) const {
  for (const Object* p = parent_; p; p = p->parent_)
    if (p == other) return true;
  return false;
}

// The behaviour must not be null. Its object_ is set and its ownership stored before Register sees
// it; the raw pointer stays valid because only the unique_ptr moves.
Behaviour* Object::Attach(std::unique_ptr<Behaviour> behaviour) {
  RefuseInTeardown("add a behaviour to");
  Behaviour* raw = behaviour.get();
  raw->object_ = this;
  behaviours_.push_back(std::move(behaviour));
  scene_->Register(*raw);
  return raw;
}
