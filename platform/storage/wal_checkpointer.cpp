#include "platform/storage/wal_checkpointer.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <utility>

#include "platform/storage/sqlite_store_file.h"

WalCheckpointer::WalCheckpointer(sqlite3* ownConnection, const std::string& logPath, int checkpointAfter, int fullAt)
    : connection(ownConnection),
      // Read-only is enough to sync it. SQLite takes no locks on the log file itself, so
      // this descriptor cannot release one when it closes.
      logFd(::open(logPath.c_str(), O_RDONLY | O_CLOEXEC)),
      checkpointAfterPages(checkpointAfter),
      fullAtPages(fullAt),
      thread([this] { Run(); }) {
  // The restart's own commit reports the log's new length: no write of the game's can
  // commit while the gate is held, so until the next one this is the length.
  sqlite3_wal_hook(
      connection,
      [](void* self, sqlite3*, const char*, int walPages) {
        static_cast<WalCheckpointer*>(self)->walPages_.store(walPages, std::memory_order_relaxed);
        return SQLITE_OK;
      },
      this);
}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard lock(mutex);
    stopping = true;
  }
  wake.notify_one();
  thread.join();
  if (logFd >= 0) ::close(logFd);
  sqlite3_close(connection);
}

void WalCheckpointer::OnCommit(int walPages) {
  walPages_.store(walPages, std::memory_order_relaxed);
  if (walPages < checkpointAfterPages) return;
  std::lock_guard lock(mutex);
  // During a checkpoint a commit reports the length from before its restart.
  if (requested || running) return;
  requested = true;
  wake.notify_one();
}

std::unique_lock<std::mutex> WalCheckpointer::TryWriteGate() {
  if (gateWanted.load(std::memory_order_relaxed) || LogIsFull()) return {};
  return std::unique_lock(writeGate, std::try_to_lock);
}

void WalCheckpointer::WaitForRestart(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex);
  const uint64_t seen = restarts;
  writerWaiting.store(true, std::memory_order_relaxed);
  requested = true;
  wake.notify_one();
  restarted.wait_for(lock, limit, [&] { return restarts != seen || stopping; });
  writerWaiting.store(false, std::memory_order_relaxed);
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
    running = true;
    lock.unlock();
    CheckpointOnce();
    lock.lock();
    running = false;
  }
}

// Writes the log's pages to disk without changing what SQLite knows of it, so writes go
// on into the log meanwhile. Each pass writes what came in during the one before.
void WalCheckpointer::SyncLogWhileWritesGoOn() {
  if (logFd < 0) return;
  for (int pass = 0; pass < kSyncPasses && !writerWaiting.load(std::memory_order_relaxed) && !LogIsFull(); ++pass) {
    const int before = walPages_.load(std::memory_order_relaxed);
    if (::fdatasync(logFd) != 0) return;
    if (walPages_.load(std::memory_order_relaxed) - before <= kUnsyncedPagesForTheGate) return;
  }
}

void WalCheckpointer::CheckpointOnce() {
  SyncLogWhileWritesGoOn();
  int rc = SQLITE_OK;
  {
    // Announced first: the writer takes the gate between any two of its writes, and
    // would keep it from a plain wait for as long as the writes come without a gap.
    gateWanted.store(true, std::memory_order_relaxed);
    std::lock_guard gate(writeGate);
    gateWanted.store(false, std::memory_order_relaxed);
    rc = CheckpointAndRestartLog(connection);
  }
  std::lock_guard lock(mutex);
  ++restarts;  // or tried to: a writer waiting for it writes now either way
  restarted.notify_all();
  if (rc != SQLITE_OK && error.empty()) error = sqlite3_errmsg(connection);
}
