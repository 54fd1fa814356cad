#pragma once
// UpgradeUI: the upgrade shop, and the saved level of each upgrade.

#include <cstdint>
#include <string>

#include "platform/behaviour.h"
#include "util/saved_progress.h"

class UpgradeUI : public Behaviour {
 public:
  // One row of the upgrade table; its level lives in the store under saveKeyName.
  struct UpgradeData {
    std::string saveKeyName;
    int32_t upgradeLevel() const { return SavedProgress::ReadInt(saveKeyName, 0); }
    void SetUpgradeLevel(int32_t level) const { SavedProgress::WriteInt(saveKeyName, level); }
  };
};
