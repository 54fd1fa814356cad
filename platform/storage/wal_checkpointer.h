#pragma once
// Keeps the save file's write-ahead log short from a background thread with its own
// connection, so that no write of the game ever waits for a checkpoint. Owned by the
// SqliteSavedValues it serves, which tells it the log's length after each commit.
//
// The writer never wakes the thread for a checkpoint: waking it from the commit that made
// a checkpoint due held that write up by 1.0-1.6 ms in measurements (the checkpoint starts
// while the write is still under way). Instead, the first commit after a quiet spell wakes
// the thread, which then looks at the log's length every kPoll until writes stop again.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

class WalCheckpointer {
 public:
  static constexpr std::chrono::milliseconds kPoll{10};
  // Polls without a commit before the thread sleeps until the next commit.
  static constexpr int kQuietPolls = 50;
  // Before a restart, passive passes run until at most this many pages are left to copy.
  static constexpr int kRestartBacklogPages = 32;
  static constexpr int kCatchUpPasses = 16;

  // Takes ownership of ownConnection, a connection of its own to the store's file. Past
  // checkpointAfter pages in the log it runs a passive checkpoint, which never blocks the
  // writer; past restartAfter (writes so dense that passive checkpoints never catch up)
  // it holds the writer off for one checkpoint that restarts the log, so the log stays
  // bounded.
  WalCheckpointer(sqlite3* ownConnection, int checkpointAfter, int restartAfter);
  // Runs the checkpoint due, stops the thread, closes the connection.
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  // Called on the writer's thread after each commit with the log's length in pages. Takes
  // no lock unless the thread is asleep.
  void OnCommit(int walPages);
  // The first checkpoint error since the last call, or empty. The thread never logs
  // itself: the log belongs to the game's thread.
  std::string TakeError();

 private:
  void Run();
  void CheckpointOnce();
  bool Due() const { return walPages_.load(std::memory_order_relaxed) >= checkpointAfterPages; }

  sqlite3* connection;
  const int checkpointAfterPages;
  const int restartAfterPages;
  std::atomic<int> walPages_{0};
  std::atomic<uint64_t> commits_{0};
  std::atomic<bool> awake_{false};
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  std::string error;
  std::thread thread;  // last: starts once every field above is built
};
