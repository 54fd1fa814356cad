#include "gameplay/controls.h"

#include "gameplay/enemy.h"
#include "gameplay/game.h"
#include "platform/camera.h"
#include "platform/collider2d.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/physics2d.h"
#include "platform/sprite_renderer.h"
#include "platform/time.h"
#include "util/saturating.h"
#include "util/trace.h"

void Controls::Start() {
  if (!Input::TouchPressureSupported()) touchSupported_ = false;
}

void Controls::Update() { DetectTouches(); }

void Controls::DetectTouches() {
  for (int i = 0; i < Input::TouchCount(); ++i) {
    const Touch touch = Input::GetTouch(i);
    auto entry = selectedEnemies_.find(touch.fingerId);
    if (entry != selectedEnemies_.end())
      HandleHeldTouch(touch, entry->second);
    else
      SelectUnder(touch);
  }
}

void Controls::HandleHeldTouch(const Touch& touch, Weak<Enemy> held) {
  // An enemy whose object is gone counts as dead: the finger only waits to lift.
  Enemy* enemy = held.Get();
  if (enemy && !enemy->dead) {
    if (!enemy->isBoss) {
      GrowEnemy(*enemy, touch.pressure);
    } else if (!enemy->bossClicked) {
      enemy->bossClicked = true;
      enemy->ClickBoss();
      if (enemy->bossClickedNum >= enemy->bossThresholdClicks)
        KillEnemy(*enemy);
      else
        onBossTap.Invoke(*enemy);
    }
  }
  // A touch that the platform cancels (focus lost, a system gesture) lets go like a lifted
  // finger; kept, the next touch with that id would carry on with this enemy wherever it lands.
  if (touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled) return;
  if ((enemy = held.Get())) {
    enemy->heldDuration = 0;
    enemy->bossClicked = false;
    enemy->OnTouchEnded();
  }
  touchingEnemy = false;
  selectedEnemies_.erase(touch.fingerId);
}

void Controls::SelectUnder(const Touch& touch) {
  Camera* camera = Camera::Main();
  if (!camera) return;
  const Vec3 world = camera->ScreenToWorldPoint({touch.position.x, touch.position.y, 0});
  const auto hits = Physics2D::RaycastAll(world.xy(), {0, 0}, 1, enemyLayers);
  if (hits.empty()) return;
  // The first hit with the highest sorting order above 0 wins; otherwise the first hit.
  const RaycastHit2D* best = &hits.front();
  int bestOrder = 0;
  for (const RaycastHit2D& hit : hits) {
    auto* renderer = hit.collider->object().GetBehaviour<SpriteRenderer>();
    const int order = renderer ? renderer->sortingOrder : 0;
    if (order > bestOrder) {
      best = &hit;
      bestOrder = order;
    }
  }
  if (Enemy* enemy = best->collider->object().GetBehaviour<Enemy>()) {
    selectedEnemies_[touch.fingerId] = Weak<Enemy>(enemy);
    // Held from the moment a finger takes it, so a merge that comes due in this very frame
    // leaves it alone; growth (or a boss tap) starts with the touch's next frame.
    enemy->beingHeld = true;
  }
}

void Controls::GrowEnemy(Enemy& enemy, float touchPressure) {
  enemy.heldDuration += Time::DeltaTime();
  if (touchPressure == 1.0f) touchSupportedTimer_ += Time::DeltaTime();
  if (touchSupportedTimer_ > kConstantPressureSeconds) touchSupported_ = false;
  Log::Info(touchSupported_ ? "True" : "False");

  const float growth = Game::UpgradeValue(Game::kGrowth);
  const float t = touchSupported_ ? growth * touchPressure / maxInputPressure : enemy.heldDuration * growth / kHoldSecondsToFull;
  const float size = Lerp(enemy.startSize, maxEnemySize, t);
  enemy.object().SetLocalScale(Vec3::One() * size);
  enemy.BeingHeld();
  touchingEnemy = true;
  if (size > enemy.thresholdSize) {
    KillEnemy(enemy);
    touchSupportedTimer_ = 0;
  }
}

void Controls::KillEnemy(Enemy& enemy) {
  PayForPop(enemy);
  enemy.Die(true);
  onPopped.Invoke(enemy);
}

// Cash, wave points and the pop-up, while a wave loop runs (not in chill mode, where it
// switches itself off). After a loss pops still pay, but the wave loop takes no points.
void Controls::PayForPop(Enemy& enemy) {
  int32_t reward = 0;
  const bool paying = game && game->enabled();
  if (paying) {
    reward = Saturating::Mul(
        2, Saturating::FromFloat(Game::UpgradeValue(Game::kPopCash) + static_cast<float>(enemy.difficulty) - 1));
    if (!Game::chillMode) Game::SetCash(Saturating::Add(Game::cash(), reward));
  }
  if (Trace::On())
    Trace::Event("pop").Int("id", enemy.id).Int("kind", enemy.kind).Int("reward", reward).Bool("boss", enemy.isBoss);
  if (!paying) return;
  game->AddScore(enemy.score);
  onPop.Invoke(reward, enemy.object().Position());
}
