/*
 * Turns authored JSON into templates from which scene objects are built. Parsing does the checking
 * and the sprite loading up front and collects the results in plain settings structs;
 * ParseTemplate then captures them in the template's build function, which later adds the
 * behaviours to an object and instantiates the children. A mistake in the content therefore stops
 * the load and does not wait for the first object to be built. The functions here keep no shared
 * state; a nested template is handled by recursion.
 */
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
#include "scenes/content_limits.h"

namespace {

using namespace content_limits;

constexpr int32_t kMaxSortingOrder = 32767;
// Also the upper limit of rateOverTime, so a change here moves both.
constexpr int32_t kMaxBurstCount = 1000;
constexpr float kMaxSeconds = 60;
constexpr int32_t kMaxParticles = 10000;

// The authored settings of a ParticleSystem.
struct ParticleSettings {
  // DefaultParticleSettings() fills these fields by position, so their order matters. A new
  // setting also needs its key and reader in ParseParticleSettings() and its copy in
  // AddParticles().
  SpriteRef sprite;
  Color startColor;
  int burstCount;
  float rateOverTime;
  bool looping;
  float duration;
  int maxParticles;
  float shapeRadius;
  bool scaleWithObject;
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
ParticleSettings DefaultParticleSettings() {
  // A throwaway emitter is asked for its values, so the defaults are written down in one place
  // only.
  const ParticleSystem d;
  // The order must follow the struct exactly: two neighbouring floats swapped here, such as the
  // two start speeds, would still compile. The null sprite is replaced by the required image.
  return {nullptr,         d.startColor,    d.burstCount,      d.rateOverTime,  d.looping,
          d.duration,      d.maxParticles,  d.shapeRadius,     d.scaleWithObject, d.lifetimeSeconds,
          d.startSpeedMin, d.startSpeedMax, d.startSize,       d.endSizeFactor, d.gravity,
          d.fadeOut,       d.sortingOrder,  d.playOnAwake};
}

int32_t SortingOrder(const JsonValue& value) { return value.Int(-kMaxSortingOrder, kMaxSortingOrder); }

void ParseParticleSpeeds(const JsonObject& o, ParticleSettings& settings) {
  if (auto v = o.Optional("startSpeedMin")) settings.startSpeedMin = v->Float(-kMaxSpeed, kMaxSpeed);
  if (auto v = o.Optional("startSpeedMax")) settings.startSpeedMax = v->Float(-kMaxSpeed, kMaxSpeed);
  // Tested once both are settled, since either may be a default. A file that gives only a
  // startSpeedMin above the default maximum fails here too, and the message then says that nothing
  // was found at startSpeedMax.
  if (settings.startSpeedMax < settings.startSpeedMin)
    o.Required("startSpeedMax").Fail("a number of at least startSpeedMin");
}

ParticleSettings ParseParticleSettings(const JsonValue& value) {
  // The list must name each key read below, or Object() would refuse it as unknown before it is
  // read.
  const JsonObject o = value.Object({"image", "startColor", "burstCount", "rateOverTime", "looping", "duration",
                                     "maxParticles", "shapeRadius", "scaleWithObject", "lifetimeSeconds",
                                     "startSpeedMin", "startSpeedMax", "startSize", "endSizeFactor", "gravity",
                                     "fadeOut", "sortingOrder", "playOnAwake"});
  ParticleSettings settings = DefaultParticleSettings();
  // The image is the one key a file must give; the others fall back to the emitter's defaults.
  settings.sprite = LoadContentSprite(o.Required("image"));
  if (auto v = o.Optional("startColor")) settings.startColor = v->ColorValue();
  if (auto v = o.Optional("burstCount")) settings.burstCount = v->Int(0, kMaxBurstCount);
  if (auto v = o.Optional("rateOverTime")) settings.rateOverTime = v->Float(0, kMaxBurstCount);
  if (auto v = o.Optional("looping")) settings.looping = v->Bool();
  if (auto v = o.Optional("duration")) settings.duration = v->Float(0, kMaxSeconds);
  if (auto v = o.Optional("maxParticles")) settings.maxParticles = v->Int(0, kMaxParticles);
  if (auto v = o.Optional("shapeRadius")) settings.shapeRadius = v->Float(0, kMaxSize);
  if (auto v = o.Optional("scaleWithObject")) settings.scaleWithObject = v->Bool();
  if (auto v = o.Optional("lifetimeSeconds")) settings.lifetimeSeconds = v->Float(0, kMaxSeconds);
  ParseParticleSpeeds(o, settings);
  if (auto v = o.Optional("startSize")) settings.startSize = v->Float(0, kMaxSize);
  if (auto v = o.Optional("endSizeFactor")) settings.endSizeFactor = v->Float(0, kMaxScale);
  if (auto v = o.Optional("gravity")) settings.gravity = v->Vec2Value(kMaxSpeed);
  if (auto v = o.Optional("fadeOut")) settings.fadeOut = v->Bool();
  if (auto v = o.Optional("sortingOrder")) settings.sortingOrder = SortingOrder(*v);
  if (auto v = o.Optional("playOnAwake")) settings.playOnAwake = v->Bool();
  return settings;
}

void AddParticles(Object& root, const ParticleSettings& settings) {
  auto* particles = root.AddBehaviour<ParticleSystem>();
  particles->sprite = settings.sprite;
  particles->startColor = settings.startColor;
  particles->burstCount = settings.burstCount;
  particles->rateOverTime = settings.rateOverTime;
  particles->looping = settings.looping;
  particles->duration = settings.duration;
  particles->maxParticles = settings.maxParticles;
  particles->shapeRadius = settings.shapeRadius;
  particles->scaleWithObject = settings.scaleWithObject;
  particles->lifetimeSeconds = settings.lifetimeSeconds;
  particles->startSpeedMin = settings.startSpeedMin;
  particles->startSpeedMax = settings.startSpeedMax;
  particles->startSize = settings.startSize;
  particles->endSizeFactor = settings.endSizeFactor;
  particles->gravity = settings.gravity;
  particles->fadeOut = settings.fadeOut;
  particles->sortingOrder = settings.sortingOrder;
  particles->playOnAwake = settings.playOnAwake;
}

// A single number is a uniform scale.
Vec3 ParseScale(const JsonValue& value) {
  // The number 2 gives a factor of 2 on each axis.
  if (value.IsNumber()) return Vec3::One() * value.Float(-kMaxScale, kMaxScale);
  // Without this test a string, for example, would get the message of Vec3Value(), which does not
  // say that a single number is allowed as well.
  if (!value.IsArray()) value.Fail("a number or 3 numbers [x, y, z]");
  return value.Vec3Value(kMaxScale);
}

void ParseTransform(const JsonObject& o, Template& t) {
  // A key that is left out keeps the value the new Template started with.
  if (auto v = o.Optional("name")) t.name = v->String();
  if (auto v = o.Optional("position")) t.position = v->Vec3Value(kMaxPosition);
  // Unlike position and scale, rotation has no limit beyond the range of a float.
  if (auto v = o.Optional("rotation")) t.rotation = v->Vec3Value();
  if (auto v = o.Optional("scale")) t.scale = ParseScale(*v);
  if (auto v = o.Optional("layer")) t.layer = ParseLayer(*v);
  if (auto v = o.Optional("active")) t.active = v->Bool();
}

}  // namespace

SpriteSettings SpriteSettings::Parse(const JsonValue& value) {
  const JsonObject o = value.Object({"image", "color", "sortingOrder", "flipX", "flipY"});
  SpriteSettings settings;
  settings.sprite = LoadContentSprite(o.Required("image"));
  if (auto v = o.Optional("color")) settings.color = v->ColorValue();
  if (auto v = o.Optional("sortingOrder")) settings.sortingOrder = SortingOrder(*v);
  if (auto v = o.Optional("flipX")) settings.flipX = v->Bool();
  if (auto v = o.Optional("flipY")) settings.flipY = v->Bool();
  return settings;
}

// Leaves the settings unchanged, so one parsed set can serve many objects. The renderer is
// returned so that the caller can go on adjusting it.
SpriteRenderer* SpriteSettings::AddTo(Object& object) const {
  auto* renderer = object.AddBehaviour<SpriteRenderer>();
  renderer->sprite = sprite;
  renderer->color = color;
  renderer->sortingOrder = sortingOrder;
  renderer->flipX = flipX;
  renderer->flipY = flipY;
  return renderer;
}

SpriteRef LoadContentSprite(const JsonValue& value) {
  // Kept outside the try block: ContentError is a runtime_error, so a bad path would otherwise be
  // caught below and reported as a sprite that does not load.
  const std::string path = value.ContentPath();
  try {
    return Sprites::Load(path);
  } catch (const std::runtime_error& error) {
    // FailBecause() never returns, so this branch needs no return value.
    value.FailBecause("a sprite file that loads", error.what());
  }
}

// Only a null written in the file means no sprite. A missing value is not null to IsNull(), so it
// goes on to LoadContentSprite() and fails there.
SpriteRef LoadOptionalSprite(const JsonValue& value) { return value.IsNull() ? nullptr : LoadContentSprite(value); }

int ParseLayer(const JsonValue& value) { return value.Int(0, 31); }

// shape may be null. Otherwise it receives a tree that records, for this template and each nested
// one, whether it has a sprite and particles.
TemplateRef ParseTemplate(const JsonValue& value, TemplateShape* shape) {
  const JsonObject o =
      value.Object({"name", "position", "rotation", "scale", "layer", "active", "sprite", "particles", "children"});
  auto t = std::make_shared<Template>();
  ParseTransform(o, *t);
  std::optional<SpriteSettings> sprite;
  if (auto v = o.Optional("sprite")) sprite = SpriteSettings::Parse(*v);
  std::optional<ParticleSettings> particles;
  if (auto v = o.Optional("particles")) particles = ParseParticleSettings(*v);
  std::vector<TemplateRef> children;
  TemplateShape own{sprite.has_value(), particles.has_value(), {}};
  // Each child gets a new entry in own.children, in file order. The entry's address is used only
  // during that one call, so it does not matter that a later emplace_back may move the entries.
  if (auto v = o.Optional("children"))
    for (const JsonValue& child : v->Array()) children.push_back(ParseTemplate(child, &own.children.emplace_back()));
  // Written last, so the caller's shape stays as it was when a child fails to parse.
  if (shape) *shape = std::move(own);
  // The captures are copies because build runs after this function has returned and its locals are
  // gone.
  t->build = [sprite, particles, children](Object& root) {
    if (sprite) sprite->AddTo(root);
    if (particles) AddParticles(root, *particles);
    // Children follow the object's own behaviours, in file order.
    for (const TemplateRef& child : children) root.scene().Instantiate(*child, &root);
  };
  return t;
}

TemplateRef ParseOptionalTemplate(const JsonValue& value, TemplateShape* shape) {
  if (value.IsNull()) {
    // Clears whatever the caller's shape held before, so it describes a template with no sprite,
    // particles or children.
    if (shape) *shape = {};
    return nullptr;
  }
  // A missing value is not null, so it ends here and fails with "expected an object, found
  // nothing".
  return ParseTemplate(value, shape);
}
