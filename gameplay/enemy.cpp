#include "gameplay/enemy.h"

#include "platform/collider2d.h"
#include "platform/object.h"
#include "platform/particle_system.h"
#include "platform/random.h"
#include "platform/rigidbody2d.h"
#include "platform/scene.h"
#include "platform/sprite_renderer.h"
#include "platform/time.h"
#include "gameplay/effect.h"
#include "util/functions.h"
#include "util/sound.h"
#include "util/trace.h"

namespace {
constexpr float kAppearSpeed = 5;            // the scale-in lasts 0.2 s
constexpr float kExplosionLifetimeSeconds = 2;
// A boss's explosion: three bursts in place of one, faster and bigger particles.
constexpr int kBossBursts = 3;
constexpr float kBossSpeedFactor = 1.5f;
constexpr float kBossSizeFactor = 1.4f;

// Makes a fresh explosion a boss's: its particle systems burst again, bigger and faster.
// Particles draw from their own generator, so this leaves the game's random draws alone.
void MakeBossExplosion(Object& explosion) {
  for (ParticleSystem* particles : explosion.GetBehavioursInChildren<ParticleSystem>(false)) {
    particles->startSpeedMin *= kBossSpeedFactor;
    particles->startSpeedMax *= kBossSpeedFactor;
    particles->startSize *= kBossSizeFactor;
    for (int burst = 1; burst < kBossBursts; ++burst) particles->Play();
  }
}
}  // namespace

void Enemy::Awake() {
  // Nothing meets a new enemy, finger or body, until it has appeared.
  col = Weak<Collider2D>(object().GetBehaviour<Collider2D>());
  if (col) col->SetEnabled(false);
  object().SetLocalScale(Vec3::Zero());
}

void Enemy::Start() {
  rb_ = object().GetBehaviour<Rigidbody2D>();
  // Each axis is -1 or 0 times the speed: enemies start moving left, down, both, or not.
  const float vx = maxRandomVelocity * static_cast<float>(Random::Int(-1, 1));
  const float vy = maxRandomVelocity * static_cast<float>(Random::Int(-1, 1));
  const float spin = maxRandomAngularVelocity * static_cast<float>(Random::Int(-1, 1));
  if (rb_) {
    rb_->SetVelocity({vx, vy});
    rb_->SetAngularVelocity(spin);
  }
  sr = object().GetBehaviour<SpriteRenderer>();
  if (Effect* e = object().GetBehaviour<Effect>()) {
    effect_ = Weak<Effect>(e);
    e->enemy = this;
  }
  Functions::ScaleObject(this, &object(), Vec3::Zero(), Vec3::One() * startSize, kAppearSpeed, true, 0,
                         [this] { Appeared(); });
}

void Enemy::Appeared() {
  if (col) col->SetEnabled(true);
  if (onInit) {
    auto init = onInit;  // the callback may replace onInit while it runs
    init();
  }
  if (Effect* e = effect()) e->OnActive();
}

float Enemy::GrownFraction() const {
  const float x = object().localScale().x;
  const float span = thresholdSize - startSize;
  if (span <= 0) return x >= thresholdSize ? 1.0f : 0.0f;
  return Clamp01((x - startSize) / span);
}

void Enemy::BeingHeld() {
  beingHeld = true;
  if (Effect* e = effect()) e->BeingHeld(GrownFraction());
}

void Enemy::ClickBoss() {
  // The step is taken before this tap counts: the first tap leaves the boss at its size.
  const float t = bossThresholdClicks > 0 ? static_cast<float>(bossClickedNum) / static_cast<float>(bossThresholdClicks) : 1.0f;
  object().SetLocalScale(Vec3::One() * Lerp(startSize, thresholdSize, t));
  ++bossClickedNum;
  BeingHeld();
}

void Enemy::OnTouchEnded() {
  beingHeld = false;
  if (dead || isBoss) return;
  if (Effect* e = effect()) e->OnTouchEnded();
  object().SetLocalScale(Vec3::One() * startSize);
}

void Enemy::Die(bool withParticles) {
  if (!withParticles && !dead && Trace::On()) Trace::Event("remove").Int("id", id);
  beingHeld = false;
  if (Effect* e = effect()) e->OnDeath(withParticles);
  dead = true;
  if (col) col->SetEnabled(false);
  if (!rb_) rb_ = object().GetBehaviour<Rigidbody2D>();
  if (rb_) rb_->SetVelocity({0, 0});
  StartRoutine(DeathAnimation(deathDuration));
  if (!withParticles) return;
  if (Sound* sound = Sound::Instance()) sound->Play(isBoss ? kBossPopSound : popSound);
  if (enemyExplosionPrefab) {
    Object& explosion = scene().Instantiate(*enemyExplosionPrefab, nullptr);
    explosion.SetPosition(object().Position());
    explosion.SetLocalRotation(Vec3::Zero());
    if (isBoss) MakeBossExplosion(explosion);
    scene().Destroy(explosion, kExplosionLifetimeSeconds);
  }
}

Routine Enemy::DeathAnimation(float duration) {
  if (!sr) sr = object().GetBehaviour<SpriteRenderer>();
  const Vec3 start = object().localScale();
  float t = 0;
  while (duration > 0 && t <= duration) {
    co_await NextFrame{};
    const float k = Clamp01(t / duration);
    if (sr) sr->color = Functions::ChangeAlpha(sr->color, 1 - t / duration);
    const float x = LerpUnclamped(start.x, 0, k), y = LerpUnclamped(start.y, 0, k);
    object().SetLocalScale({x, y, x});
    t += Time::DeltaTime();
  }
  if (sr) sr->color = Functions::ChangeAlpha(sr->color, 0);
  object().SetLocalScale(Vec3::Zero());
  scene().Destroy(object());
}
