/*
 * Wraps a store so that SetInt, DeleteAll and Checkpoint raise one flag shared by all wrapped
 * stores, while reads pass straight through. PersistWrites takes the flag and, in a browser build,
 * starts a single sync however many writes came before.
 */
#include "platform/web/browser_storage.h"

#include <utility>

#include "platform/web/web_page.h"

namespace {
bool written = false;

// Forwards to the real store and notes every call that changes a file.
class WriteNotingSavedValues final : public SavedValues {
 public:
  explicit WriteNotingSavedValues(std::unique_ptr<SavedValues> store) : inner(std::move(store)) {}

  int32_t GetInt(std::string_view key, int32_t defaultValue) const override { return inner->GetInt(key, defaultValue); }
  bool SetInt(std::string_view key, int32_t value) override {
    const bool kept = inner->SetInt(key, value);
    // Set whatever the store returned, so a failed write is noted too.
    written = true;
    return kept;
  }
  bool DeleteAll() override {
    const bool kept = inner->DeleteAll();
    written = true;
    return kept;
  }
  bool CanSave() const override { return inner->CanSave(); }
  // Folding the journal into the main file changes both files.
  void Checkpoint() override {
    inner->Checkpoint();
    written = true;
  }

 private:
  std::unique_ptr<SavedValues> inner;
};
}  // namespace

std::unique_ptr<SavedValues> BrowserStorage::NotingWrites(std::unique_ptr<SavedValues> store) {
  // A null store stays null, so the wrapper can use inner unchecked.
  if (!store) return nullptr;
  return std::make_unique<WriteNotingSavedValues>(std::move(store));
}

bool BrowserStorage::TakeWrites() { return std::exchange(written, false); }

void BrowserStorage::PersistWrites() {
  if (!TakeWrites()) return;
#ifdef __EMSCRIPTEN__
  WebPage::SyncSaveFolder();
#endif
}
