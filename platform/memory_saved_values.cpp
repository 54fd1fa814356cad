/*
 * Looks values up by string_view in an ordered map, building a std::string only when a key is
 * first stored; a missing key yields the caller's default.
 */
#include "platform/memory_saved_values.h"

int32_t MemorySavedValues::GetInt(std::string_view key, int32_t defaultValue) const {
  auto found = values.find(key);
  return found == values.end() ? defaultValue : found->second;
}

bool MemorySavedValues::SetInt(std::string_view key, int32_t value) {
  auto found = values.find(key);
  if (found == values.end()) {
    values.emplace(std::string(key), value);
  } else {
    found->second = value;
  }
  return true;
}

bool MemorySavedValues::DeleteAll() {
  values.clear();
  return true;
}
