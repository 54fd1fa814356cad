#pragma once
// Saved values in a browser page. The save file lives in the page's in-memory file system,
// in a folder that the page mounts over IndexedDB before the game starts
// (web/popwave-pre.js). A write lands in that file at once, as on a desktop; the frame loop
// then hands the files to IndexedDB after every frame that wrote something, so each write
// is on its way to storage before the next frame starts.
//
// What a closed tab can lose: the writes whose hand-over had not finished, i.e. those of
// the last frame or two before the tab closed (IndexedDB commits in milliseconds). The
// hand-over copies whole files in one IndexedDB transaction between frames, when no SQLite
// transaction is open, so what is kept is always a consistent store of an earlier frame.

#include <memory>

#include "platform/saved_values.h"

class BrowserStorage {
 public:
  // Wraps store so that its writes are noted for PersistWrites.
  static std::unique_ptr<SavedValues> NotingWrites(std::unique_ptr<SavedValues> store);
  // True when a store from NotingWrites was written since the last call; clears the note.
  static bool TakeWrites();
  // In a page: starts handing the save folder to IndexedDB when something was written
  // (a hand-over under way is followed by one more). Elsewhere it only clears the note.
  static void PersistWrites();
};
