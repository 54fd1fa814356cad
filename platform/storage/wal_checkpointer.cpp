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
  commits_.fetch_add(1);
  if (awake_.load() || awake_.exchange(true)) return;
  // The thread sleeps: waking it costs a few microseconds, and it only starts polling.
  std::lock_guard lock(mutex);
  wake.notify_one();
}

std::string WalCheckpointer::TakeError() {
  std::lock_guard lock(mutex);
  return std::exchange(error, {});
}

void WalCheckpointer::Run() {
  std::unique_lock lock(mutex);
  uint64_t seenCommits = 0;
  int quietPolls = 0;
  while (true) {
    if (awake_.load()) {
      wake.wait_for(lock, kPoll, [this] { return stopping; });
    } else {
      wake.wait(lock, [this] { return stopping || awake_.load(); });
    }
    if (stopping) break;
    uint64_t commits = commits_.load();
    quietPolls = commits == seenCommits ? quietPolls + 1 : 0;
    seenCommits = commits;
    if (Due()) {
      lock.unlock();
      CheckpointOnce();
      lock.lock();
    }
    if (quietPolls >= kQuietPolls) {
      awake_.store(false);
      // A commit between the count above and this store found the thread awake and did not
      // wake it: look once more.
      if (commits_.load() != seenCommits) awake_.store(true);
      quietPolls = 0;
    }
  }
  lock.unlock();
  if (Due()) CheckpointOnce();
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
  if (rc == SQLITE_OK) walPages_.store(0, std::memory_order_relaxed);
  // Busy means another checkpoint (or a writer, for a restart) got there first: the next
  // poll tries again.
  if (rc == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY) return;
  std::lock_guard lock(mutex);
  if (error.empty()) error = sqlite3_errmsg(connection);
}
