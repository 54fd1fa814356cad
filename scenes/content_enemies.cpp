// enemies.json: the enemy kinds in merge order and the explosion they show when popped.
//
//   {"explosion": <template object>,
//    "kinds": [{"name", "layer", "difficulty", "score", "startSize", "thresholdSize",
//               "maxRandomVelocity", "maxRandomAngularVelocity", "deathDuration",
//               "bossThresholdClicks", "sprite": {...}, "collider": {...},
//               "rigidbody": {...}}, ...]}
//
// Each kind becomes a template whose root carries, in this order, a SpriteRenderer, a
// CircleCollider2D, a Rigidbody2D and an Enemy; the root has the kind's layer and its
// startSize as scale (the spawner reads the template's scale).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gameplay/enemy.h"
#include "platform/collider2d.h"
#include "platform/object.h"
#include "platform/physics2d.h"
#include "platform/rigidbody2d.h"
#include "scenes/content.h"
#include "scenes/content_limits.h"
#include "scenes/content_templates.h"

namespace {

using namespace content_limits;

// Upper bounds for fields that only enemy kinds have; the size, speed, mass and drag bounds used
// below come from content_limits.
constexpr int32_t kMaxDifficulty = 99;
constexpr int32_t kMaxScore = 1000000;
constexpr int32_t kMaxBossClicks = 10000;
constexpr float kMaxSeconds = 60;

// Collider and body settings a kind leaves out keep the component's own defaults.
struct ColliderSettings {
  // Optional, so that a given false or zero can be told apart from a key that was left out.
  std::optional<float> radius;
  std::optional<Vec2> offset;
  std::optional<bool> isTrigger;
  std::optional<PhysicsMaterial2D> material;
};

struct BodySettings {
  std::optional<BodyType> bodyType;
  std::optional<float> mass;
  std::optional<float> drag;
  std::optional<float> angularDrag;
  std::optional<float> gravityScale;
  std::optional<bool> freezeRotation;
};

// The Enemy fields a kind sets; the rest are run-time state. Optional ones left out keep
// Enemy's defaults.
struct EnemySettings {
  // The plain fields here belong to required keys, so ParseEnemyFields overwrites their zeros
  // before a kind is used.
  float thresholdSize = 0;
  int32_t difficulty = 0;
  int32_t score = 0;
  float startSize = 0;
  std::optional<int32_t> bossThresholdClicks;
  std::optional<float> maxRandomVelocity;
  std::optional<float> maxRandomAngularVelocity;
  std::optional<float> deathDuration;
};

// Everything read from one kind. MakeKindTemplate copies it into the template's build function,
// which outlives the parsing, so a field added here has to own its data.
struct KindSettings {
  std::string name;
  int layer = 0;
  SpriteSettings sprite;
  ColliderSettings collider;
  BodySettings body;
  EnemySettings enemy;
};

// A material replaces the collider's material as a whole: if only bounciness is given, friction
// comes from a fresh PhysicsMaterial2D and not from what the collider had.
PhysicsMaterial2D ParseMaterial(const JsonValue& value) {
  const JsonObject o = value.Object({"bounciness", "friction"});
  PhysicsMaterial2D material;
  if (auto v = o.Optional("bounciness")) material.bounciness = v->Float(0, 1);
  if (auto v = o.Optional("friction")) material.friction = v->Float(0, kMaxDrag);
  return material;
}

ColliderSettings ParseCollider(const JsonValue& value) {
  const JsonObject o = value.Object({"radius", "offset", "isTrigger", "material"});
  ColliderSettings settings;
  if (auto v = o.Optional("radius")) settings.radius = v->FloatAbove(0, kMaxSize);
  if (auto v = o.Optional("offset")) settings.offset = v->Vec2Value(kMaxSize);
  if (auto v = o.Optional("isTrigger")) settings.isTrigger = v->Bool();
  if (auto v = o.Optional("material")) settings.material = ParseMaterial(*v);
  return settings;
}

BodyType ParseBodyType(const JsonValue& value) {
  constexpr std::string_view kExpected = "one of \"dynamic\", \"kinematic\", \"static\"";
  // Tested before String is called, so that a number or an object is answered with the same list
  // of choices as an unknown word. The comparison below is exact, so "Dynamic" is refused.
  if (!value.IsString()) value.Fail(kExpected);
  const std::string name = value.String();
  if (name == "dynamic") return BodyType::Dynamic;
  if (name == "kinematic") return BodyType::Kinematic;
  if (name == "static") return BodyType::Static;
  // Fail throws, so no body type has to be returned here.
  value.Fail(kExpected);
}

BodySettings ParseBody(const JsonValue& value) {
  const JsonObject o = value.Object({"bodyType", "mass", "drag", "angularDrag", "gravityScale", "freezeRotation"});
  BodySettings settings;
  if (auto v = o.Optional("bodyType")) settings.bodyType = ParseBodyType(*v);
  if (auto v = o.Optional("mass")) settings.mass = v->FloatAbove(0, kMaxMass);
  if (auto v = o.Optional("drag")) settings.drag = v->Float(0, kMaxDrag);
  if (auto v = o.Optional("angularDrag")) settings.angularDrag = v->Float(0, kMaxDrag);
  // Signed, unlike the two drags: a negative scale makes the body rise.
  if (auto v = o.Optional("gravityScale")) settings.gravityScale = v->Float(-kMaxDrag, kMaxDrag);
  if (auto v = o.Optional("freezeRotation")) settings.freezeRotation = v->Bool();
  return settings;
}

// Takes the kind's whole object, because these keys sit beside "name" and "layer" and not in an
// object of their own.
EnemySettings ParseEnemyFields(const JsonObject& o) {
  EnemySettings settings;
  settings.difficulty = o.Required("difficulty").Int(1, kMaxDifficulty);
  settings.score = o.Required("score").Int(0, kMaxScore);
  settings.startSize = o.Required("startSize").FloatAbove(0, kMaxSize);
  // Kept as a JsonValue so that the comparison with startSize can report its failure at
  // thresholdSize. Equal sizes pass the range check but are refused, as the threshold has to be
  // strictly greater; startSize must therefore be read first.
  const JsonValue threshold = o.Required("thresholdSize");
  settings.thresholdSize = threshold.Float(0, kMaxSize);
  // A hold grows the enemy from startSize; it pops once past the threshold.
  if (settings.thresholdSize <= settings.startSize) threshold.Fail("a number above startSize");
  if (auto v = o.Optional("maxRandomVelocity")) settings.maxRandomVelocity = v->Float(0, kMaxSpeed);
  if (auto v = o.Optional("maxRandomAngularVelocity")) settings.maxRandomAngularVelocity = v->Float(0, kMaxSpeed);
  if (auto v = o.Optional("deathDuration")) settings.deathDuration = v->Float(0, kMaxSeconds);
  if (auto v = o.Optional("bossThresholdClicks")) settings.bossThresholdClicks = v->Int(1, kMaxBossClicks);
  return settings;
}

// The merge test finds like by layer, so two kinds on one layer would merge as one kind.
int ParseKindLayer(const JsonValue& value, const std::vector<int>& usedLayers) {
  // usedLayers has one entry per earlier kind in file order, so its index is also the kind's
  // number in the message: with {8, 9} in use, a third kind on 9 is told that kind 1 is on it.
  const int layer = ParseLayer(value);
  for (size_t i = 0; i < usedLayers.size(); ++i)
    if (usedLayers[i] == layer) value.Fail("a layer no other kind uses (kind " + std::to_string(i) + " is on it)");
  return layer;
}

KindSettings ParseKind(const JsonValue& value, const std::vector<int>& usedLayers) {
  const JsonObject o = value.Object({"name", "layer", "difficulty", "score", "startSize", "thresholdSize",
                                     "maxRandomVelocity", "maxRandomAngularVelocity", "deathDuration",
                                     "bossThresholdClicks", "sprite", "collider", "rigidbody"});
  KindSettings kind;
  kind.name = o.Required("name").String();
  kind.layer = ParseKindLayer(o.Required("layer"), usedLayers);
  kind.enemy = ParseEnemyFields(o);
  kind.sprite = SpriteSettings::Parse(o.Required("sprite"));
  // A kind without these objects still gets both components; its empty settings just leave them at
  // their defaults.
  if (auto v = o.Optional("collider")) kind.collider = ParseCollider(*v);
  if (auto v = o.Optional("rigidbody")) kind.body = ParseBody(*v);
  return kind;
}

void AddCollider(Object& root, const ColliderSettings& settings) {
  auto* collider = root.AddBehaviour<CircleCollider2D>();
  if (settings.radius) collider->radius = *settings.radius;
  if (settings.offset) collider->offset = *settings.offset;
  if (settings.isTrigger) collider->isTrigger = *settings.isTrigger;
  if (settings.material) collider->material = *settings.material;
}

void AddBody(Object& root, const BodySettings& settings) {
  auto* body = root.AddBehaviour<Rigidbody2D>();
  if (settings.bodyType) body->bodyType = *settings.bodyType;
  if (settings.mass) body->mass = *settings.mass;
  if (settings.drag) body->drag = *settings.drag;
  if (settings.angularDrag) body->angularDrag = *settings.angularDrag;
  if (settings.gravityScale) body->gravityScale = *settings.gravityScale;
  if (settings.freezeRotation) body->freezeRotation = *settings.freezeRotation;
}

// Sets the required fields without a test and the optional ones only when given, so a new optional
// field needs its own check here or it would overwrite Enemy's default.
void AddEnemy(Object& root, const EnemySettings& settings, const TemplateRef& explosion) {
  auto* enemy = root.AddBehaviour<Enemy>();
  enemy->thresholdSize = settings.thresholdSize;
  enemy->difficulty = settings.difficulty;
  enemy->score = settings.score;
  enemy->startSize = settings.startSize;
  if (settings.bossThresholdClicks) enemy->bossThresholdClicks = *settings.bossThresholdClicks;
  if (settings.maxRandomVelocity) enemy->maxRandomVelocity = *settings.maxRandomVelocity;
  if (settings.maxRandomAngularVelocity) enemy->maxRandomAngularVelocity = *settings.maxRandomAngularVelocity;
  if (settings.deathDuration) enemy->deathDuration = *settings.deathDuration;
  // All kinds refer to the one explosion template parsed from the file.
  enemy->enemyExplosionPrefab = explosion;
}

TemplateRef MakeKindTemplate(const KindSettings& kind, const TemplateRef& explosion) {
  auto t = std::make_shared<Template>();
  t->name = kind.name;
  t->layer = kind.layer;
  // AddEnemy writes the same startSize into the Enemy, so the object's scale and the size its
  // growth starts from agree: a startSize of 0.5 gives a scale of 0.5 on each axis.
  t->scale = Vec3::One() * kind.enemy.startSize;
  // Captures copies, because the function is kept in the template and can run after the caller's
  // KindSettings is gone; a capture by reference would dangle.
  t->build = [kind, explosion](Object& root) {
    kind.sprite.AddTo(root);
    AddCollider(root, kind.collider);
    AddBody(root, kind.body);
    AddEnemy(root, kind.enemy, explosion);
  };
  return t;
}

}  // namespace

EnemyContent ParseEnemies(const nlohmann::json& json, const std::string& fileName, const std::string& contentDir) {
  const ContentSource source{fileName, contentDir};
  const JsonObject root = JsonValue(&json, &source, "").Object({"explosion", "kinds"});
  EnemyContent content;
  // Parsed ahead of the kinds, since each kind's template takes a reference to it.
  content.explosion = ParseTemplate(root.Required("explosion"));
  const JsonValue kinds = root.Required("kinds");
  const std::vector<JsonValue> entries = kinds.Array();
  // Reported on the array itself, as there is no entry to point at.
  if (entries.empty()) kinds.Fail("at least one enemy kind");
  std::vector<int> layers;
  for (const JsonValue& entry : entries) {
    const KindSettings kind = ParseKind(entry, layers);
    // Added only after the kind is parsed, so a kind is compared with those before it and not with
    // itself.
    layers.push_back(kind.layer);
    // enemyTypes and difficulties grow together: entry i of both belongs to kind i of the file.
    // The mask holds just this kind's layer, and as ParseKindLayer keeps the layers distinct, it
    // matches no other kind. Reordering the file's entries therefore changes which kind merges
    // into which.
    content.enemyTypes.push_back({MakeKindTemplate(kind, content.explosion), LayerMask::Of(kind.layer)});
    content.difficulties.push_back(kind.enemy.difficulty);
  }
  return content;
}
