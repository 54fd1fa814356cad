#pragma once
// A template describes an object tree to copy into a scene: the root's name, transform,
// layer and shown flag, and a build step that adds its behaviours and children. Templates
// come from content files or from builder code; Scene::Instantiate makes a fresh copy.
// They are shared read-only data, held through TemplateRef.

#include <functional>
#include <memory>
#include <string>

#include "platform/math.h"

class Object;

struct Template {
  std::string name = "Object";
  Vec3 position{};             // local to the parent it is instantiated under
  Vec3 rotation{};             // Euler degrees
  Vec3 scale = Vec3::One();
  int layer = 0;
  bool active = true;
  // Adds behaviours and children to the fresh root. Behaviours get Awake only after the
  // whole tree is built, so they can find each other.
  std::function<void(Object& root)> build;
};

using TemplateRef = std::shared_ptr<const Template>;
