#pragma once
// Game: the wave loop of the play scene, and the owner of the process-wide values that
// the menu hands to the play scene: chill mode, the upgrade values, and the saved cash
// and best wave.
//
// A game numbers its waves from the starting-wave upgrade. Each wave has a quota (wave / 2
// + 10), a time limit of 10 s and a spawn delay; every fifth wave is a boss wave of one to
// four bosses with the spawner off. A wave ends when its quota is met or its time runs
// out: met, the field is cleared, a bonus paid and the next wave follows after a pause;
// not met, the game is lost and the best wave kept. In chill mode the loop switches itself
// off and the spawner runs for the whole game.
//
// The wave loop is the model: it shows what it decides through the GameView and the
// TutorialView the scene gives it (the HUD and the tutorial panel implement them) and never
// reads state of its own back from a view, except the quota bar, which moves on from
// where it stands.

#include <cstdint>
#include <vector>

#include "gameplay/game_view.h"
#include "gameplay/tutorial_view.h"
#include "platform/behaviour.h"
#include "platform/event.h"
#include "util/saved_progress.h"

class Spawner;

class Game : public Behaviour {
 public:
  // Upgrade slots the play scene reads.
  enum UpgradeSlot { kGrowth = 0, kSpawnRate = 1, kSecondSpawnPercent = 2, kStartingWave = 3, kPopCash = 4, kWaveCash = 5 };

  // Endless play without waves, quotas or pay. Lasts for the whole process.
  static inline bool chillMode = false;
  // One value per upgrade record, in table order; empty until the menu fills it.
  static inline std::vector<float> upgradeValues;
  // The values of a run started without the menu's upgrade values: growth 1, spawn rate 1,
  // no second spawn, first wave 1, pop cash 1, wave cash 1.
  static std::vector<float> StartingUpgradeValues() { return {1, 1, 0, 1, 1, 1}; }

  // The value of an upgrade slot, or 0 while the array has no such slot.
  static float UpgradeValue(int slot) {
    return slot >= 0 && static_cast<size_t>(slot) < upgradeValues.size() ? upgradeValues[static_cast<size_t>(slot)] : 0.0f;
  }

  static int32_t cash() { return SavedProgress::Cash(); }
  static void SetCash(int32_t value);
  static int32_t bestWave() { return SavedProgress::BestWave(); }
  static void SetBestWave(int32_t value) { SavedProgress::SetBestWave(value); }

  int32_t enemiesPerWave = 5;        // quota of the current wave
  float waveIntermissionTime = 2;    // seconds of the pause between waves
  float waveDurationAmount = 10;     // wave length the spawn interval is based on
  // The moments of a run that the interface marks with a banner, a sound and so on.
  enum class Moment {
    WaveCleared,  // a wave's quota met in time; the wave's number
    NewBestWave,  // the first wave of this run past the best wave saved before it
    BossWave,     // a boss wave starts
    Lost,         // the run is lost (not raised in chill mode, which simply ends)
  };
  // Raised with the moment and the wave it belongs to; the trace does not record it.
  Event<Moment, int32_t> onMoment;

  Spawner* spawner = nullptr;
  GameView* gameUI = nullptr;        // the heads-up display
  TutorialView* tutorial = nullptr;  // the in-play tutorial

  // Adds amount to the wave's score, unless the pause between waves is running.
  void AddScore(int32_t amount);
  // Ends the game: the best wave is kept and the game-over panel grows in. In chill mode
  // it goes straight back to the menu scene.
  void Lose();

  int32_t score() const { return score_; }
  int32_t waveNumber() const { return waveNumber_; }
  float waveDuration() const { return waveDuration_; }
  float waveTimer() const { return waveTimer_; }
  bool lost() const { return lost_; }
  bool waveIntermission() const { return waveIntermission_; }
  int32_t startCash() const { return startCash_; }
  // The two wave bars, in [0, 1]: time left of the wave (filling up again during the
  // pause) and the share of the quota met, which follows the score at most 1 per second.
  float waveTimerValue() const { return waveTimerValue_; }
  float waveCompletionValue() const { return waveCompletionValue_; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override { WaveLoop(); }
  void OnDestroy() override;

 private:
  static constexpr int kFirstEnemyLayer = 7;
  static constexpr int kLastEnemyLayer = 11;
  static constexpr int kBossWaveEvery = 5;
  static constexpr float kTutorialFirstWaveSeconds = 20;

  void WaveLoop();
  void NextWave();
  void EndWave();

  int32_t score_ = 0;
  int32_t waveNumber_ = 0;
  float waveDuration_ = 5;
  float waveTimer_ = 0;
  bool lost_ = false;
  bool waveIntermission_ = false;
  int32_t startCash_ = 0;
  float waveTimerValue_ = 1;
  float firstWaveSeconds_ = 0;  // a longer limit for the first wave (a tutorial game's); 0: none
  float waveCompletionValue_ = 0;
  int32_t bestAtStart_ = 0;     // the best wave saved when this run began
  bool newBestRaised_ = false;  // NewBestWave comes once a run
};
