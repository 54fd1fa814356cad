#pragma once
// Game: the wave loop of the play scene, and the owner of the process-wide values that
// the menu hands to the play scene: chill mode, the upgrade values, and the saved cash
// and best wave.

#include <cstdint>
#include <vector>

#include "platform/behaviour.h"
#include "util/saved_progress.h"

class Game : public Behaviour {
 public:
  // Upgrade slots the play scene reads.
  enum UpgradeSlot { kGrowth = 0, kSpawnRate = 1, kSecondSpawnPercent = 2, kStartingWave = 3, kPopCash = 4, kWaveCash = 5 };

  // Endless play without waves, quotas or pay. Lasts for the whole process.
  static inline bool chillMode = false;
  // One value per upgrade record, in table order; empty until the menu fills it.
  static inline std::vector<float> upgradeValues;

  // The value of an upgrade slot, or 0 while the array has no such slot.
  static float UpgradeValue(int slot) {
    return slot >= 0 && static_cast<size_t>(slot) < upgradeValues.size() ? upgradeValues[static_cast<size_t>(slot)] : 0.0f;
  }

  static int32_t cash() { return SavedProgress::Cash(); }
  static void SetCash(int32_t value) { SavedProgress::SetCash(value); }
  static int32_t bestWave() { return SavedProgress::BestWave(); }
  static void SetBestWave(int32_t value) { SavedProgress::SetBestWave(value); }
};
