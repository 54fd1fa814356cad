#include "gameplay/game.h"

#include <optional>
#include <utility>

#include "gameplay/spawner.h"
#include "platform/math.h"
#include "platform/physics2d.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/time.h"
#include "util/functions.h"
#include "util/saturating.h"
#include "util/trace.h"

namespace {
float MoveTowards(float current, float target, float maxDelta) {
  if (target > current) return current + maxDelta >= target ? target : current + maxDelta;
  return current - maxDelta <= target ? target : current - maxDelta;
}
}  // namespace

void Game::SetCash(int32_t value) {
  SavedProgress::SetCash(value);
  if (Trace::On()) Trace::Event("cash").Int("value", value);
}

void Game::Awake() {
  // A run that starts without the menu's values plays with the starting ones; set at
  // creation, so the touch input and the spawner read them from their first frame.
  if (upgradeValues.empty()) upgradeValues = StartingUpgradeValues();
  Time::SetTargetFrameRate(60);
  // An earlier game may have switched some of these off, and the switches outlive scenes.
  for (int a = kFirstEnemyLayer; a <= kLastEnemyLayer; ++a)
    for (int b = a; b <= kLastEnemyLayer; ++b) Physics2D::IgnoreLayerCollision(a, b, false);
}

void Game::Start() {
  startCash_ = cash();
  bestAtStart_ = bestWave();
  Screen::SetKeepAwake(true);  // a run is playing, chill mode included
  if (TutorialView::doTutorial && !chillMode && tutorial) tutorial->StartTutorial();
  if (chillMode) {
    if (gameUI) gameUI->HideWaveBars();
    SetEnabled(false);
    return;
  }
  waveNumber_ = Saturating::Sub(Saturating::FromFloat(UpgradeValue(kStartingWave)), 1);
  if (spawner) spawner->SetEnabled(false);
  // The tutorial clears the flag only when it starts, after this: still set means this
  // game shows the tutorial, whose first wave is longer.
  if (TutorialView::doTutorial) firstWaveSeconds_ = kTutorialFirstWaveSeconds;
  NextWave();
}

void Game::WaveLoop() {
  if (lost_ || chillMode) return;
  const float dt = Time::DeltaTime();
  waveTimerValue_ = Clamp01(1 - waveTimer_ / waveDuration_);
  const float target = Clamp01(static_cast<float>(score_) / static_cast<float>(enemiesPerWave));
  // The bar is read back: it moves from where it stands.
  if (gameUI)
    if (std::optional<float> shown = gameUI->ShownQuotaBar()) waveCompletionValue_ = *shown;
  waveCompletionValue_ = MoveTowards(waveCompletionValue_, target, dt);
  if (gameUI) gameUI->ShowWaveBars(waveTimerValue_, waveCompletionValue_);
  if (waveIntermission_) {
    waveTimer_ -= dt;
    if (waveTimer_ <= 0) NextWave();
  } else {
    waveTimer_ += dt;
    if (waveTimer_ >= waveDuration_ || score_ >= enemiesPerWave) EndWave();
  }
}

void Game::NextWave() {
  waveIntermission_ = false;
  ++waveNumber_;
  if (gameUI) gameUI->ShowWaveNumber(waveNumber_);
  enemiesPerWave = waveNumber_ / 2 + 10;
  waveDurationAmount = 10;
  waveDuration_ = 10;
  const bool boss = waveNumber_ % kBossWaveEvery == 0;
  int32_t bossNumber = 0, health = 0;
  if (!boss) {
    if (spawner) {
      spawner->SetEnabled(true);
      spawner->enemySpawnDelay =
          waveDurationAmount / static_cast<float>(enemiesPerWave) * Lerp(0.5f, 0.87f, static_cast<float>(waveNumber_ / 25));
    }
  } else {
    bossNumber = Random::Int(1, 5);
    enemiesPerWave = bossNumber;
    health = static_cast<int32_t>(waveDuration_ * 4 * 0.875f / static_cast<float>(bossNumber));
    if (spawner) spawner->SpawnBossLevel(bossNumber, health);
    if (gameUI) gameUI->ShowBossBanner(true);
    onMoment.Invoke(Moment::BossWave, waveNumber_);
    if (!SavedProgress::TutorialWatched()) {
      if (tutorial) tutorial->ShowBossMessage();
      SavedProgress::SetTutorialWatched(true);
    }
  }
  score_ = 0;
  // A first run has no best to beat; every later run marks the wave that passes its record.
  if (!newBestRaised_ && bestAtStart_ > 0 && waveNumber_ > bestAtStart_) {
    newBestRaised_ = true;
    onMoment.Invoke(Moment::NewBestWave, waveNumber_);
  }
  if (gameUI) gameUI->FadeWaveBanner(1, 0, 2);
  // After the boss health, which counts on the usual 10 s; before the trace, which tells
  // the limit the wave really has.
  if (firstWaveSeconds_ > 0) waveDuration_ = std::exchange(firstWaveSeconds_, 0.0f);
  if (Trace::On())
    Trace::Event("wave_start")
        .Int("wave", waveNumber_)
        .Int("quota", enemiesPerWave)
        .Float("duration", waveDuration_)
        .Bool("boss", boss)
        .Int("bosses", bossNumber)
        .Int("health", health)
        .Float("spawn_delay", spawner && !boss ? spawner->enemySpawnDelay : 0.0f);
}

void Game::EndWave() {
  waveIntermission_ = true;
  waveDuration_ = waveIntermissionTime / (waveTimer_ / waveDuration_);
  waveTimer_ = waveIntermissionTime;
  if (spawner) spawner->SetEnabled(false);
  if (gameUI) gameUI->ShowBossBanner(false);
  const bool cleared = score_ >= enemiesPerWave;
  if (Trace::On()) Trace::Event("wave_end").Int("wave", waveNumber_).Int("score", score_).Bool("cleared", cleared);
  if (!cleared) {
    Lose();
    return;
  }
  if (spawner) spawner->KillAllEnemies();
  score_ = 0;
  onMoment.Invoke(Moment::WaveCleared, waveNumber_);
  if (gameUI) gameUI->FadeWaveBanner(0, 1, 2);
  SetCash(Saturating::Add(cash(), Saturating::Mul(2, Saturating::FromFloat(UpgradeValue(kWaveCash)))));
}

void Game::OnDestroy() {
  Screen::SetKeepAwake(false);  // the run is left, lost or not
}

void Game::AddScore(int32_t amount) {
  if (!waveIntermission_) score_ += amount;
}

void Game::Lose() {
  lost_ = true;
  Screen::SetKeepAwake(false);
  if (spawner) spawner->SetEnabled(false);
  if (chillMode) {
    if (Trace::On()) Trace::Event("lose").Int("wave", waveNumber_).Int("best", bestWave());
    if (gameUI) gameUI->LoadScene(0);
    return;
  }
  if (bestWave() < waveNumber_) SetBestWave(waveNumber_);
  const int32_t best = bestWave();
  if (Trace::On()) Trace::Event("lose").Int("wave", waveNumber_).Int("best", best);
  onMoment.Invoke(Moment::Lost, waveNumber_);
  if (!gameUI) return;
  gameUI->ShowGameOver(waveNumber_, best, Saturating::Sub(cash(), startCash_));
  if (Object* panel = gameUI->GameOverPanel())
    Functions::ScaleObject(this, panel, Vec3::Zero(), Vec3::One(), 2, true, 0, nullptr);
}
