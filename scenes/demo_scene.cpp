/*
 * Builds a field without gravity where bodies drift, bounce between four walls and answer touches.
 * BuildDemoScene creates the camera first, because the ring the bodies start on is sized from it,
 * then hands the sprites and the sound from DemoContent::Load to the objects it adds. From then on
 * the behaviours run by themselves: the walls follow the window's shape, a new touch gives a
 * burst, a sound and perhaps a kick, and DemoBody::Update holds speeds within limits. A body's
 * kind ties together its sprite, size and burst colour.
 */
#include "scenes/demo_scene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/audio.h"
#include "platform/audio_source.h"
#include "platform/camera.h"
#include "platform/collider2d.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/particle_system.h"
#include "platform/physics2d.h"
#include "platform/random.h"
#include "platform/rigidbody2d.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/sprite_renderer.h"

namespace {
constexpr int kBodyCount = 12;
constexpr float kCameraSize = 5;
constexpr float kWallThickness = 1;    // world units, just outside the visible area
constexpr float kSpriteRadius = 0.484f;  // the enemy circle (r 124 of 256) on a one-unit sprite
constexpr float kRingRadius = 2.1f;    // where the bodies start, around the centre
constexpr int kSoundVoices = 4;        // quick taps overlap instead of cutting each other
constexpr float kKickSpeed = 3.0f;     // a touched body flies off the finger this fast

// Each kind's body colour, for its bursts.
constexpr Color kKindColours[DemoContent::kEnemyKinds] = {
    {0.27f, 0.81f, 0.62f, 1}, {0.29f, 0.65f, 0.94f, 1}, {0.55f, 0.41f, 0.92f, 1},
    {0.96f, 0.43f, 0.34f, 1}, {0.98f, 0.73f, 0.18f, 1}};

SpriteRef LoadSprite(const char* name) { return Sprites::Load(Application::ContentPath(std::string("sprites/") + name)); }

// Half the visible area in world units, from the main camera and the screen's shape.
Vec2 VisibleHalfSize(const Camera& camera) {
  // orthographicSize is half the height, and the aspect gives the width: size 5 in a window twice
  // as wide as high gives {10, 5}.
  return {camera.orthographicSize * camera.Aspect(), camera.orthographicSize};
}

// Four static box colliders just outside the edges of the visible area, moved whenever the
// window changes shape.
class DemoWalls : public Behaviour {
 public:
  // Place dereferences all four without a check, so AddWalls has to fill them before Start runs.
  std::array<BoxCollider2D*, 4> walls{};  // left, right, bottom, top: children of this object

 protected:
  void Start() override { Place(); }
  void Update() override {
    if (Screen::Width() != placedForWidth_ || Screen::Height() != placedForHeight_) Place();
  }

 private:
  void Place() {
    const Camera* camera = Camera::Main(scene());
    if (!camera) return;
    // Recorded only once a camera is found, so a call that returned early is tried again by a
    // later Update.
    placedForWidth_ = Screen::Width();
    placedForHeight_ = Screen::Height();
    Vec2 half = VisibleHalfSize(*camera);
    Vec3 centre = camera->object().Position();
    const float t = kWallThickness;
    // Centred half a thickness outside, so the inner face lies on the visible edge: with half.x 8
    // and the camera at 0, the left wall spans -9 to -8. The extra 2 * t in length makes the walls
    // overlap at the corners, leaving no gap to slip through.
    Set(*walls[0], {centre.x - half.x - t / 2, centre.y}, {t, 2 * half.y + 2 * t});
    Set(*walls[1], {centre.x + half.x + t / 2, centre.y}, {t, 2 * half.y + 2 * t});
    Set(*walls[2], {centre.x, centre.y - half.y - t / 2}, {2 * half.x + 2 * t, t});
    Set(*walls[3], {centre.x, centre.y + half.y + t / 2}, {2 * half.x + 2 * t, t});
  }
  static void Set(BoxCollider2D& wall, Vec2 position, Vec2 size) {
    wall.object().SetPosition({position.x, position.y, 0});
    wall.SetSize(size);
  }

  int placedForWidth_ = 0;
  int placedForHeight_ = 0;
};

// Where a finger lands: a burst in the touched body's colour (white on the empty field), a
// pop, and a kick that sends the body off the finger.
class DemoTouches : public Behaviour {
 public:
  SpriteRef particle;
  std::vector<AudioSource*> voices;  // on this object, each with the pop clip

 protected:
  void Update() override {
    // Only the Began phase counts, so a held or dragged finger acts once, while several fingers
    // landing in one frame each act.
    for (int i = 0; i < Input::TouchCount(); ++i)
      if (Input::GetTouch(i).phase == TouchPhase::Began) Touched(Input::GetTouch(i).position);
  }

 private:
  void Touched(Vec2 screenPx) {
    const Camera* camera = Camera::Main(scene());
    if (!camera) return;
    // The depth is the camera's distance to the plane z = 0, where the bodies lie: a camera at z
    // -10 gives 10.
    Vec3 world = camera->ScreenToWorldPoint({screenPx.x, screenPx.y, -camera->object().Position().z});
    Color colour = Color::White();
    if (DemoBody* body = BodyAt(world.xy())) {
      colour = kKindColours[body->kind];
      Kick(*body, world.xy());
      Log::Info("demo: touch on body ", body->index, " (enemy_", body->kind + 1, ") at ", static_cast<int>(screenPx.x),
                ", ", static_cast<int>(screenPx.y), " px");
    }
    Burst({world.x, world.y, 0}, colour);
    PlayPop();
    Log::Info("demo: burst at ", static_cast<int>(screenPx.x), ", ", static_cast<int>(screenPx.y), " px");
  }

  static DemoBody* BodyAt(Vec2 world) {
    // A ray of length zero serves as a point test. Hits without a DemoBody, such as the walls, are
    // passed over; where bodies overlap, the first hit listed wins.
    for (const RaycastHit2D& hit : Physics2D::RaycastAll(world, {0, 0}, 0))
      if (DemoBody* body = hit.collider->object().GetBehaviour<DemoBody>()) return body;
    return nullptr;
  }

  static void Kick(DemoBody& body, Vec2 from) {
    Rigidbody2D* rb = body.object().GetBehaviour<Rigidbody2D>();
    if (!rb) return;
    Vec2 away = body.object().Position().xy() - from;
    float length = away.Length();
    // Replaces the old velocity instead of adding to it. An offset of (0.3, 0.4) has length 0.5,
    // so it is scaled by 6 to (1.8, 2.4), speed 3. A touch on the very centre has no direction to
    // normalise, so the body goes straight up.
    rb->SetVelocity(length > 1e-4f ? away * (kKickSpeed / length) : Vec2{0, kKickSpeed});
  }

  void Burst(Vec3 position, Color colour) {
    Object& burst = scene().CreateObject("Burst");
    burst.SetPosition(position);
    auto* particles = burst.AddBehaviour<ParticleSystem>();  // plays on Awake
    particles->sprite = particle;
    particles->startColor = colour;
    particles->burstCount = 18;
    particles->lifetimeSeconds = 0.7f;
    particles->startSpeedMin = 1.5f;
    particles->startSpeedMax = 4.0f;
    particles->startSize = 0.35f;
    particles->endSizeFactor = 0.1f;
    particles->sortingOrder = 100;
    // Every touch creates an object, so each is removed again: after 0.8 s, just past a particle's
    // lifetime.
    scene().Destroy(burst, particles->lifetimeSeconds + 0.1f);
  }

  void PlayPop() {
    // Without voices the modulo below would divide by zero.
    if (voices.empty()) return;
    // Voices take turns, so with four of them the fifth tap reuses the first.
    AudioSource* source = voices[nextVoice_++ % voices.size()];
    source->pitch = Random::Float(0.9f, 1.2f);
    source->Play();
  }

  size_t nextVoice_ = 0;
};

void AddCamera(Scene& scene) {
  Object& cameraObject = scene.CreateObject("Main Camera");
  cameraObject.SetPosition({0, 0, -10});
  cameraObject.AddBehaviour<Camera>()->orthographicSize = kCameraSize;
}

void AddBackground(Scene& scene, const DemoContent& content) {
  Object& background = scene.CreateObject("Background");
  auto* image = background.AddBehaviour<Image>();
  image->sprite = content.background;
  auto* overlay = background.AddBehaviour<Image>();
  overlay->sprite = content.backgroundTile;
  overlay->tiled = true;
  overlay->sortingOrder = 1;
}

void AddWalls(Scene& scene) {
  Object& root = scene.CreateObject("Walls");
  auto* walls = root.AddBehaviour<DemoWalls>();
  // Same order as DemoWalls::walls, since Place decides by index which edge a wall gets.
  const char* names[] = {"Left", "Right", "Bottom", "Top"};
  for (size_t i = 0; i < walls->walls.size(); ++i) {
    Object& wall = scene.CreateObject(names[i], &root);
    walls->walls[i] = wall.AddBehaviour<BoxCollider2D>();
    walls->walls[i]->material = {1.0f, 0.0f};
  }
}

void AddBody(Scene& scene, const DemoContent& content, int index, float ringRadius) {
  // Kinds repeat in turn: with five kinds, bodies 0, 5 and 10 share kind 0. The modulo also keeps
  // kind a valid index into the sprites and kKindColours.
  const int kind = index % DemoContent::kEnemyKinds;
  Object& o = scene.CreateObject("Body " + std::to_string(index));
  // Twelve bodies stand 30 degrees apart; body 3 is at 90 degrees, straight above the centre.
  const float angle = static_cast<float>(index) * (360.0f / kBodyCount) * kDegreesToRadians;
  o.SetPosition({ringRadius * std::cos(angle), ringRadius * std::sin(angle), 0});
  const float scale = 0.55f + 0.1f * static_cast<float>(kind);  // heavier kinds are bigger
  o.SetLocalScale({scale, scale, 1});
  o.SetLocalRotation({0, 0, Random::Float(0, 360)});

  auto* sprite = o.AddBehaviour<SpriteRenderer>();
  sprite->sprite = content.enemies[static_cast<size_t>(kind)];
  sprite->color = {Random::Float(0.8f, 1), Random::Float(0.8f, 1), Random::Float(0.8f, 1), 1};
  // A different order for each body keeps overlapping sprites from competing for the front.
  sprite->sortingOrder = index;

  auto* collider = o.AddBehaviour<CircleCollider2D>();
  collider->radius = kSpriteRadius;
  collider->material = {1.0f, 0.0f};

  auto* rb = o.AddBehaviour<Rigidbody2D>();
  rb->gravityScale = 0;
  rb->angularDrag = 0;
  const float direction = Random::Float(0, 360) * kDegreesToRadians;
  const float speed = Random::Float(1.0f, 2.5f);
  rb->SetVelocity({speed * std::cos(direction), speed * std::sin(direction)});
  rb->SetAngularVelocity(Random::Float(-120, 120));

  // BodyAt recognises a touchable body by this behaviour, which also keeps its speed in range.
  auto* body = o.AddBehaviour<DemoBody>();
  body->index = index;
  body->kind = kind;
}

void AddTouches(Scene& scene, const DemoContent& content) {
  Object& o = scene.CreateObject("Touches");
  auto* touches = o.AddBehaviour<DemoTouches>();
  touches->particle = content.particle;
  for (int i = 0; i < kSoundVoices; ++i) {
    auto* voice = o.AddBehaviour<AudioSource>();
    voice->clip = content.pop;
    touches->voices.push_back(voice);
  }
}
}  // namespace

DemoContent DemoContent::Load() {
  DemoContent content;
  content.background = LoadSprite("background.svg");
  content.backgroundTile = LoadSprite("background_tile.svg");
  // The files count from 1 and the array from 0, so enemies[0] comes from enemy_1.svg.
  for (int i = 0; i < kEnemyKinds; ++i)
    content.enemies[static_cast<size_t>(i)] = LoadSprite(("enemy_" + std::to_string(i + 1) + ".svg").c_str());
  content.particle = LoadSprite("particle.svg");
  content.pop = Audio::LoadClip(Application::ContentPath("sounds/pop.wav"));
  return content;
}

void DemoBody::Update() {
  Rigidbody2D* rb = object().GetBehaviour<Rigidbody2D>();
  if (!rb) return;
  Vec2 v = rb->velocity();
  float speed = v.Length();
  // Too slow to have a usable direction, and dividing by such a speed would be unsound, so the
  // body is restarted to the right.
  if (speed < 1e-4f) {
    rb->SetVelocity({kMinSpeed, 0});
  } else if (speed < kMinSpeed || speed > kMaxSpeed) {
    // Scaling the whole vector changes the speed but keeps the direction: at twice kMaxSpeed, both
    // components are halved.
    rb->SetVelocity(v * (std::clamp(speed, kMinSpeed, kMaxSpeed) / speed));
  }
}

void BuildDemoScene(Scene& scene, const DemoContent& content) {
  Physics2D::Of(scene).gravity = {0, 0};
  AddCamera(scene);
  AddBackground(scene, content);
  AddWalls(scene);
  // The ring fits the visible area whatever the window's shape.
  const Camera* camera = Camera::Main(scene);
  Vec2 half = camera ? VisibleHalfSize(*camera) : Vec2{kCameraSize, kCameraSize};
  // The 0.6 margin exceeds the largest body's radius, 0.95 * 0.484 or about 0.46, so none starts
  // inside a wall. With half.x 2.5 the ring shrinks from 2.1 to 1.9; in a very narrow window it
  // stops at 0.5.
  const float ringRadius = std::max(0.5f, std::min({kRingRadius, half.x - 0.6f, half.y - 0.6f}));
  for (int i = 0; i < kBodyCount; ++i) AddBody(scene, content, i, ringRadius);
  AddTouches(scene, content);
}
