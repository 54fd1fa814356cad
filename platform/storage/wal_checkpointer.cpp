#include "platform/storage/wal_checkpointer.h"

#include <sqlite3.h>

#include <utility>

WalCheckpointer::WalCheckpointer(sqlite3* ownConnection, int checkpointAfter, int restartAfter)
    : connection(ownConnection),
      checkpointAfterPages(checkpointAfter),
      restartAfterPages(restartAfter),
      thread([this] { Run(); }) {}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard lock(mutex);
    stopping = true;
  }
  wake.notify_one();
  thread.join();
  sqlite3_close(connection);
}

void WalCheckpointer::OnCommit(int walPages) {
  walPages_.store(walPages, std::memory_order_relaxed);
  if (walPages < checkpointAfterPages) return;
  std::lock_guard lock(mutex);
  if (requested) return;
  requested = true;
  wake.notify_one();
}

std::string WalCheckpointer::TakeError() {
  std::lock_guard lock(mutex);
  return std::exchange(error, {});
}

void WalCheckpointer::Run() {
  std::unique_lock lock(mutex);
  while (true) {
    wake.wait(lock, [this] { return requested || stopping; });
    if (!requested) return;  // stopping, with nothing left to do
    requested = false;
    lock.unlock();
    CheckpointOnce();
    lock.lock();
  }
}

void WalCheckpointer::CheckpointOnce() {
  int walPages = 0;
  int checkpointed = 0;
  int rc = sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_PASSIVE, &walPages, &checkpointed);
  if (rc == SQLITE_OK && walPages >= restartAfterPages) {
    // Writes so dense that the log never empties between two of them. Restarting it holds
    // the writer off until the pages not yet copied are in the main file, so first copy all
    // but the last few while the writer runs on.
    for (int pass = 0; pass < kCatchUpPasses && rc == SQLITE_OK &&
                       walPages_.load(std::memory_order_relaxed) - checkpointed > kRestartBacklogPages;
         ++pass) {
      rc = sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_PASSIVE, &walPages, &checkpointed);
    }
    if (rc == SQLITE_OK) rc = sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
  }
  // Busy means another checkpoint (or a writer, for a restart) got there first: the next
  // commit asks again.
  if (rc == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY) return;
  std::lock_guard lock(mutex);
  if (error.empty()) error = sqlite3_errmsg(connection);
}
