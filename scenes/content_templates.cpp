#include "scenes/content_templates.h"

#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/object.h"
#include "platform/particle_system.h"
#include "platform/scene.h"
#include "platform/sprite_renderer.h"

namespace {

constexpr int32_t kMaxSortingOrder = 32767;
constexpr int32_t kMaxBurstCount = 1000;
constexpr float kMaxSeconds = 60;
constexpr float kMaxSpeed = 1000;  // units/s

// The authored settings of a ParticleSystem.
struct ParticleSpec {
  SpriteRef sprite;
  Color startColor;
  int burstCount;
  float lifetimeSeconds;
  float startSpeedMin;
  float startSpeedMax;
  float startSize;
  float endSizeFactor;
  Vec2 gravity;
  bool fadeOut;
  int sortingOrder;
  bool playOnAwake;
};

// The emitter's own defaults, for the keys a file leaves out.
ParticleSpec DefaultParticleSpec() {
  const ParticleSystem d;
  return {nullptr,        d.startColor,    d.burstCount, d.lifetimeSeconds, d.startSpeedMin, d.startSpeedMax,
          d.startSize,    d.endSizeFactor, d.gravity,    d.fadeOut,         d.sortingOrder,  d.playOnAwake};
}

int32_t SortingOrder(const JsonValue& value) { return value.Int(-kMaxSortingOrder, kMaxSortingOrder); }

void ParseParticleSpeeds(const JsonObject& o, ParticleSpec& spec) {
  if (auto v = o.Optional("startSpeedMin")) spec.startSpeedMin = v->Float(0, kMaxSpeed);
  if (auto v = o.Optional("startSpeedMax")) spec.startSpeedMax = v->Float(0, kMaxSpeed);
  if (spec.startSpeedMax < spec.startSpeedMin)
    o.Required("startSpeedMax").Fail("a number of at least startSpeedMin");
}

ParticleSpec ParseParticleSpec(const JsonValue& value) {
  const JsonObject o = value.Object({"image", "startColor", "burstCount", "lifetimeSeconds", "startSpeedMin",
                                     "startSpeedMax", "startSize", "endSizeFactor", "gravity", "fadeOut",
                                     "sortingOrder", "playOnAwake"});
  ParticleSpec spec = DefaultParticleSpec();
  spec.sprite = LoadContentSprite(o.Required("image"));
  if (auto v = o.Optional("startColor")) spec.startColor = v->ColorValue();
  if (auto v = o.Optional("burstCount")) spec.burstCount = v->Int(0, kMaxBurstCount);
  if (auto v = o.Optional("lifetimeSeconds")) spec.lifetimeSeconds = v->Float(0, kMaxSeconds);
  ParseParticleSpeeds(o, spec);
  if (auto v = o.Optional("startSize")) spec.startSize = v->Float(0, kMaxSpeed);
  if (auto v = o.Optional("endSizeFactor")) spec.endSizeFactor = v->Float(0, kMaxSpeed);
  if (auto v = o.Optional("gravity")) spec.gravity = v->Vec2Value();
  if (auto v = o.Optional("fadeOut")) spec.fadeOut = v->Bool();
  if (auto v = o.Optional("sortingOrder")) spec.sortingOrder = SortingOrder(*v);
  if (auto v = o.Optional("playOnAwake")) spec.playOnAwake = v->Bool();
  return spec;
}

void AddParticles(Object& root, const ParticleSpec& spec) {
  auto* particles = root.AddBehaviour<ParticleSystem>();
  particles->sprite = spec.sprite;
  particles->startColor = spec.startColor;
  particles->burstCount = spec.burstCount;
  particles->lifetimeSeconds = spec.lifetimeSeconds;
  particles->startSpeedMin = spec.startSpeedMin;
  particles->startSpeedMax = spec.startSpeedMax;
  particles->startSize = spec.startSize;
  particles->endSizeFactor = spec.endSizeFactor;
  particles->gravity = spec.gravity;
  particles->fadeOut = spec.fadeOut;
  particles->sortingOrder = spec.sortingOrder;
  particles->playOnAwake = spec.playOnAwake;
}

// A single number is a uniform scale.
Vec3 ParseScale(const JsonValue& value) {
  if (value.IsNumber()) return Vec3::One() * value.Float();
  if (!value.IsArray()) value.Fail("a number or 3 numbers [x, y, z]");
  return value.Vec3Value();
}

void ParseTransform(const JsonObject& o, Template& t) {
  if (auto v = o.Optional("name")) t.name = v->String();
  if (auto v = o.Optional("position")) t.position = v->Vec3Value();
  if (auto v = o.Optional("rotation")) t.rotation = v->Vec3Value();
  if (auto v = o.Optional("scale")) t.scale = ParseScale(*v);
  if (auto v = o.Optional("layer")) t.layer = ParseLayer(*v);
  if (auto v = o.Optional("active")) t.active = v->Bool();
}

}  // namespace

SpriteSpec SpriteSpec::Parse(const JsonValue& value) {
  const JsonObject o = value.Object({"image", "color", "sortingOrder", "flipX", "flipY"});
  SpriteSpec spec;
  spec.sprite = LoadContentSprite(o.Required("image"));
  if (auto v = o.Optional("color")) spec.color = v->ColorValue();
  if (auto v = o.Optional("sortingOrder")) spec.sortingOrder = SortingOrder(*v);
  if (auto v = o.Optional("flipX")) spec.flipX = v->Bool();
  if (auto v = o.Optional("flipY")) spec.flipY = v->Bool();
  return spec;
}

SpriteRenderer* SpriteSpec::AddTo(Object& object) const {
  auto* renderer = object.AddBehaviour<SpriteRenderer>();
  renderer->sprite = sprite;
  renderer->color = color;
  renderer->sortingOrder = sortingOrder;
  renderer->flipX = flipX;
  renderer->flipY = flipY;
  return renderer;
}

SpriteRef LoadContentSprite(const JsonValue& value) {
  const std::string path = value.ContentPath();
  try {
    return Sprites::Load(path);
  } catch (const std::runtime_error& error) {
    value.FailBecause("a sprite file that loads", error.what());
  }
}

SpriteRef LoadOptionalSprite(const JsonValue& value) { return value.IsNull() ? nullptr : LoadContentSprite(value); }

int ParseLayer(const JsonValue& value) { return value.Int(0, 31); }

TemplateRef ParseTemplate(const JsonValue& value) {
  const JsonObject o =
      value.Object({"name", "position", "rotation", "scale", "layer", "active", "sprite", "particles", "children"});
  auto t = std::make_shared<Template>();
  ParseTransform(o, *t);
  std::optional<SpriteSpec> sprite;
  if (auto v = o.Optional("sprite")) sprite = SpriteSpec::Parse(*v);
  std::optional<ParticleSpec> particles;
  if (auto v = o.Optional("particles")) particles = ParseParticleSpec(*v);
  std::vector<TemplateRef> children;
  if (auto v = o.Optional("children"))
    for (const JsonValue& child : v->Array()) children.push_back(ParseTemplate(child));
  t->build = [sprite, particles, children](Object& root) {
    if (sprite) sprite->AddTo(root);
    if (particles) AddParticles(root, *particles);
    for (const TemplateRef& child : children) root.scene().Instantiate(*child, &root);
  };
  return t;
}

TemplateRef ParseOptionalTemplate(const JsonValue& value) { return value.IsNull() ? nullptr : ParseTemplate(value); }
