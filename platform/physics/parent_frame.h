#pragma once
// World poses of bodies' objects without matrices, for the common case where every parent
// up to the root only translates (no rotation, unit scale): the enemies under their holder,
// the walls under theirs. Then an object's world position is its local position plus the
// parents' positions, added nearest parent first, which is bit for bit what Object's
// matrices compute for such a chain (their rotation parts are exactly the identity), and
// its world z rotation is its local one. Any other chain falls back to Object's own
// transform functions.
//
// The frame of the last parent seen is kept, since a body's siblings tend to follow each
// other in the world's lists. Call Forget() after moving an object that has children.

#include "platform/math.h"
#include "platform/object.h"

namespace physics {

class ParentFrame {
 public:
  Vec3 Position(const Object& object) {
    if (!object.parent()) return object.localPosition();
    if (!Translates(*object.parent())) return object.Position();
    return object.localPosition() + offset_;
  }

  float RotationZ(const Object& object) {
    if (!object.parent()) return object.localRotation().z;
    if (!Translates(*object.parent())) return object.WorldRotationZ();
    return object.localRotation().z;
  }

  // Places object at world x, y (its depth stays) turned to degrees about z; returns the
  // pose as it now reads back.
  void Place(Object& object, Vec2 world, float degrees, Vec2& readPosition, float& readDegrees) {
    Vec3 rotation = object.localRotation();
    if (!object.parent()) {
      object.SetLocalPosition({world.x, world.y, object.localPosition().z});
      rotation.z = degrees;
      object.SetLocalRotation(rotation);
      readPosition = world;
      readDegrees = degrees;
    } else if (Translates(*object.parent())) {
      const Vec3 local{world.x - offset_.x, world.y - offset_.y, object.localPosition().z};
      object.SetLocalPosition(local);
      rotation.z = degrees;
      object.SetLocalRotation(rotation);
      readPosition = (local + offset_).xy();
      readDegrees = degrees;
    } else {
      object.SetPosition({world.x, world.y, object.Position().z});
      object.SetWorldRotationZ(degrees);
      // Through a parent's matrix the value read back may differ in the last bit.
      readPosition = object.Position().xy();
      readDegrees = object.WorldRotationZ();
    }
    if (object.ChildCount() > 0) Forget();
  }

  void Forget() { parent_ = nullptr; }

 private:
  // Whether parent's world frame only translates; if so offset_ holds its world position.
  bool Translates(const Object& parent) {
    if (&parent == parent_) return translates_;
    parent_ = &parent;
    translates_ = true;
    offset_ = Vec3::Zero();
    bool first = true;
    for (const Object* p = &parent; p; p = p->parent()) {
      if (!(p->localRotation() == Vec3::Zero()) || !(p->localScale() == Vec3::One())) {
        translates_ = false;
        break;
      }
      offset_ = first ? p->localPosition() : offset_ + p->localPosition();
      first = false;
    }
    return translates_;
  }

  const Object* parent_ = nullptr;
  bool translates_ = false;
  Vec3 offset_;
};

}  // namespace physics
