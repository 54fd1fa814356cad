#pragma once
// SavedValues kept in memory for the life of the object: the stand-in store before the
// application installs its file, the store tests install, and the fallback when no file
// can be written. Whoever installs it owns it through SavedValues::Install.

#include <map>
#include <string>

#include "platform/saved_values.h"

class MemorySavedValues final : public SavedValues {
 public:
  int32_t GetInt(std::string_view key, int32_t defaultValue) const override;
  // Always true: memory is all this store promises.
  bool SetInt(std::string_view key, int32_t value) override;
  bool DeleteAll() override;

 private:
  std::map<std::string, int32_t, std::less<>> values;
};
