#pragma once
// Keeps the save file's write-ahead log short from a background thread with its own
// connection, so that no write of the game ever waits for a checkpoint. Owned by the
// SqliteSavedValues it serves, which tells it the log's length after each commit.
//
// Each checkpoint ends by restarting the log from its start, which only works while no
// write comes in, and costs syncs of the log and the main file: a few milliseconds. For
// that long the checkpointer holds the write gate. The store's writer only ever tries
// the gate, and a write that finds it held goes to the held-writes file instead of
// waiting (see HeldWritesFile). Before taking the gate, the checkpointer syncs the bulk
// of the log while writes go on, so the syncs under the gate have little left to write.
//
// The log never grows past the length the store gave it: growing a file while a sync
// runs waits for the file system's journal. Once it is that long, writes are held back
// too, and when the held-writes file has no room left either (a disk far slower than
// the writes), a write waits for the log's restart: the one wait there is.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

class WalCheckpointer {
 public:
  // Takes ownership of ownConnection, a connection of its own to the store's file, whose
  // log is at logPath. Past checkpointAfter pages in the log it checkpoints and restarts
  // the log; at fullAt pages the log takes no more writes until then.
  WalCheckpointer(sqlite3* ownConnection, const std::string& logPath, int checkpointAfter, int fullAt);
  // Runs the checkpoint asked for or under way, stops the thread, closes the connection.
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  // Called on the writer's thread after each commit with the log's length in pages.
  void OnCommit(int walPages);
  // Held by the checkpointer while it restarts the log; a writer holding it may write to
  // the store without waiting for the checkpointer.
  std::mutex& WriteGate() { return writeGate; }
  // The gate if a write may go into the log now: the gate is free, the checkpointer is
  // not about to take it and the log is not full. Else a lock that owns nothing. Never
  // waits.
  std::unique_lock<std::mutex> TryWriteGate();
  // For a write that found no room to be held back: asks for a checkpoint now and waits
  // until the log has restarted, at most limit.
  void WaitForRestart(std::chrono::milliseconds limit);
  // The first checkpoint error since the last call, or empty. The thread never logs
  // itself: the log belongs to the game's thread.
  std::string TakeError();

 private:
  void Run();
  void CheckpointOnce();
  void SyncLogWhileWritesGoOn();
  bool LogIsFull() const { return walPages_.load(std::memory_order_relaxed) >= fullAtPages; }

  // The log is synced again while more than this many pages were written during the
  // last sync, up to kSyncPasses times.
  static constexpr int kUnsyncedPagesForTheGate = 128;
  static constexpr int kSyncPasses = 4;

  sqlite3* connection;
  int logFd = -1;  // the log, for syncing it without SQLite; -1 when it could not be opened
  std::atomic<int> walPages_{0};  // the log's length at the last commit
  const int checkpointAfterPages;
  const int fullAtPages;
  std::mutex writeGate;
  std::atomic<bool> gateWanted{false};
  std::atomic<bool> writerWaiting{false};
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable restarted;
  uint64_t restarts = 0;
  bool requested = false;
  bool running = false;  // a checkpoint is under way
  bool stopping = false;
  std::string error;
  std::thread thread;  // last: starts once every field above is built
};
