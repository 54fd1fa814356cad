#include "platform/saved_values.h"

#include "platform/log.h"
#include "platform/memory_saved_values.h"

namespace {

std::unique_ptr<SavedValues>& CurrentStore() {
  // The log is touched before this slot is built, so its sink is destroyed after the slot:
  // a file store still current at exit closes, and may log, while the log works.
  static std::unique_ptr<SavedValues> store = [] {
    Log::SetSink(Log::SetSink({}));
    return std::unique_ptr<SavedValues>(std::make_unique<MemorySavedValues>());
  }();
  return store;
}

}  // namespace

SavedValues& SavedValues::Current() { return *CurrentStore(); }

std::unique_ptr<SavedValues> SavedValues::Install(std::unique_ptr<SavedValues> store) {
  if (!store) {
    store = std::make_unique<MemorySavedValues>();
  }
  CurrentStore().swap(store);
  return store;
}
