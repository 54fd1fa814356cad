/*
 * Builds theme keys and passes typed reads and writes to the current store, with flags kept as
 * integers.
 */
#include "util/saved_progress.h"

#include "platform/saved_values.h"

std::string SavedKeys::ThemeOwned(int themeId) { return "t" + std::to_string(themeId); }

int32_t SavedProgress::ReadInt(std::string_view key, int32_t defaultValue) {
  return SavedValues::Current().GetInt(key, defaultValue);
}

void SavedProgress::WriteInt(std::string_view key, int32_t value) { SavedValues::Current().SetInt(key, value); }

bool SavedProgress::ReadFlag(std::string_view key, bool defaultValue) {
  // The default becomes 1 or 0 so one comparison also settles an absent key; a stored 2 reads
  // false.
  return SavedValues::Current().GetInt(key, defaultValue ? 1 : 0) == 1;
}

void SavedProgress::WriteFlag(std::string_view key, bool value) { WriteInt(key, value ? 1 : 0); }

void SavedProgress::DeleteAll() { SavedValues::Current().DeleteAll(); }
