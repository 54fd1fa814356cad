#pragma once
// A store kept in memory whose CanSave (and whether writes report success) the test decides:
// a save file that stops or starts taking writes, without touching the disk.

#include <map>
#include <string>
#include <string_view>

#include "platform/saved_values.h"

class SwitchableStore final : public SavedValues {
 public:
  int32_t GetInt(std::string_view key, int32_t defaultValue) const override {
    auto found = values.find(key);
    return found == values.end() ? defaultValue : found->second;
  }
  bool SetInt(std::string_view key, int32_t value) override {
    values[std::string(key)] = value;
    return canSave;
  }
  bool DeleteAll() override {
    values.clear();
    return canSave;
  }
  bool CanSave() const override { return canSave; }

  bool canSave = true;
  std::map<std::string, int32_t, std::less<>> values;
};
