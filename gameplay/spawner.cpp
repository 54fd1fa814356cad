#include "gameplay/spawner.h"

#include <algorithm>
#include <memory>

#include "gameplay/enemy.h"
#include "gameplay/enemy_dresser.h"
#include "gameplay/game.h"
#include "platform/camera.h"
#include "platform/collider2d.h"
#include "platform/object.h"
#include "platform/physics2d.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/time.h"
#include "util/trace.h"

namespace {
constexpr float kPlacementMargin = 0.9f;   // enemies appear in the middle 90 % of the view
constexpr float kMergeReach = 0.5f * 1.05f;  // merge-test radius per unit of template scale
}  // namespace

// What one pending merge shares between the spawn routine and the new enemy's onInit.
// The routine may be stopped while the enemy still appears, so the callback checks that
// its routine is still there before it touches anything.
struct Spawner::MergeState {
  bool routineAlive = true;
  bool merged = false;
  Weak<Enemy> result;
};

void Spawner::Awake() {
  // Measured at creation, so a first wave that is a boss wave already places its bosses
  // across the field even before the spawner has started; measured again once the screen
  // has its real size.
  MeasureVisibleArea();
}

void Spawner::Start() { FollowScreen(); }

void Spawner::FollowScreen() {
  if (measured_ && measuredScreenVersion_ == Screen::SizeVersion()) return;
  const bool resized = measured_;
  MeasureVisibleArea();
  if (resized && measured_) KeepEnemiesInView();
}

void Spawner::MeasureVisibleArea() {
  Camera* camera = Camera::Main();
  if (!camera) return;
  halfScreenWidth_ = camera->Aspect() * camera->orthographicSize;
  halfScreenHeight_ = camera->orthographicSize;
  if (calculateMaxEntites)
    maxEnemyEntities = static_cast<int32_t>(halfScreenHeight_ * halfScreenWidth_ * 2 * 0.8f);
  measured_ = true;
  measuredScreenVersion_ = Screen::SizeVersion();
}

void Spawner::KeepEnemiesInView() const {
  // A view that shrank leaves enemies beyond its edges, out of the fingers' reach and
  // outside the walls; they are brought back to the placement area's edge.
  if (!enemyHolder) return;
  const float maxX = halfScreenWidth_ * kPlacementMargin, maxY = halfScreenHeight_ * kPlacementMargin;
  for (int i = 0; i < enemyHolder->ChildCount(); ++i) {
    Object& enemy = *enemyHolder->GetChild(i);
    const Vec3 at = enemy.Position();
    const Vec3 inside{std::clamp(at.x, -maxX, maxX), std::clamp(at.y, -maxY, maxY), at.z};
    if (inside.x != at.x || inside.y != at.y) enemy.SetPosition(inside);
  }
}

void Spawner::Update() {
  FollowScreen();
  timer_ += Time::DeltaTime();
  if (!(timer_ > enemySpawnDelay / Game::UpgradeValue(Game::kSpawnRate))) return;
  timer_ = 0;
  Spawn();
  if (Random::Value() <= Game::UpgradeValue(Game::kSecondSpawnPercent) / 100) Spawn();
}

Vec3 Spawner::RandomPlace() const {
  const float x = Random::Float(-halfScreenWidth_, halfScreenWidth_) * kPlacementMargin;
  const float y = Random::Float(-halfScreenHeight_, halfScreenHeight_) * kPlacementMargin;
  return {x, y, 0};
}

Enemy* Spawner::CreateEnemy(int kind, Vec3 position) {
  if (kind < 0 || kind >= static_cast<int>(enemyTypes.size()) || !enemyTypes[static_cast<size_t>(kind)].prefab) return nullptr;
  Object& copy = scene().Instantiate(*enemyTypes[static_cast<size_t>(kind)].prefab, enemyHolder);
  copy.SetPosition(position);
  Enemy* enemy = copy.GetBehaviour<Enemy>();
  if (enemy) enemy->kind = kind;
  if (enemy && Trace::On()) Trace::Event("spawn").Int("id", enemy->id).Int("kind", kind);
  return enemy;
}

Routine Spawner::SpawnEnemy() {
  FollowScreen();
  if (!enemyHolder || enemyHolder->ChildCount() >= maxEnemyEntities) co_return;
  Enemy* enemy = CreateEnemy(0, RandomPlace());
  if (!enemy) co_return;
  if (themes) themes->AddTheme(*enemy);

  const int kinds = static_cast<int>(enemyTypes.size());
  for (int i = 0; i < kinds - 1; ++i) {
    const EnemyType& type = enemyTypes[static_cast<size_t>(i)];
    const float radius = type.prefab->scale.x * kMergeReach;
    const RaycastHit2D hit = Physics2D::CircleCast(enemy->object().Position().xy(), radius, {0, 0}, 1, type.layer);
    if (!hit) co_return;
    Enemy* hitEnemy = hit.collider->object().GetBehaviour<Enemy>();
    if (!hitEnemy || hitEnemy->beingHeld) co_return;

    auto state = std::make_shared<MergeState>();
    struct Guard {
      std::shared_ptr<MergeState> state;
      ~Guard() { state->routineAlive = false; }
    } guard{state};
    Weak<Spawner> self(this);
    Weak<Enemy> newcomer(enemy), partner(hitEnemy);
    enemy->onInit = [state, self, newcomer, partner, next = i + 1] {
      if (!state->routineAlive || state->merged || !self || !newcomer) return;
      Spawner& spawner = *self;
      if (!spawner.enabled()) return;  // both stay; the routine waits until it is stopped
      // The pair is checked again now, 0.2 s after the cast: a finger may have taken the
      // partner since, or popped it (a popped enemy is paid for and must not live on as
      // half of a bigger one). Then nothing merges and the chain ends here.
      if (!partner || partner->dead || partner->beingHeld || newcomer->dead || newcomer->beingHeld) {
        state->merged = true;
        return;
      }
      const Vec3 a = newcomer->object().Position(), b = partner->object().Position();
      Enemy* merged = spawner.CreateEnemy(next, {(a.x + b.x) / 2, (a.y + b.y) / 2, 0});
      if (merged && spawner.themes) spawner.themes->AddTheme(*merged);
      if (merged && Trace::On())
        Trace::Event("merge").Int("a", newcomer->id).Int("b", partner->id).Int("id", merged->id).Int("kind", next);
      newcomer->Die(false);
      partner->Die(false);
      state->result = Weak<Enemy>(merged);
      state->merged = true;
    };
    while (!state->merged) co_await NextFrame{};
    enemy = state->result.Get();
    if (!enemy) co_return;
  }
}

void Spawner::SpawnBossLevel(int32_t bossNumber, int32_t health) {
  FollowScreen();
  const int kind = 5 - bossNumber;
  for (int32_t b = 0; b < bossNumber; ++b) {
    Enemy* boss = CreateEnemy(kind, RandomPlace());
    if (!boss) return;
    boss->isBoss = true;
    boss->score = 1;
    boss->bossThresholdClicks = health;
    if (themes) themes->AddTheme(*boss);
    onBoss.Invoke(*boss);
  }
}

void Spawner::KillAllEnemies() {
  StopAllRoutines();
  for (Enemy* enemy : object().GetBehavioursInChildren<Enemy>(false, Dying::Include)) enemy->Die(false);
}
