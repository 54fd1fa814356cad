#pragma once
// Keeps the save file's write-ahead log short from a background thread with its own
// connection, so that no write of the game ever waits for a checkpoint. Owned by the
// SqliteSavedValues it serves, which tells it the log's length after each commit.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

class WalCheckpointer {
 public:
  // Takes ownership of ownConnection, a connection of its own to the store's file. Past
  // checkpointAfter pages in the log it runs a passive checkpoint, which never blocks the
  // writer; past restartAfter (writes so dense that passive checkpoints never catch up)
  // it copies all but the last few pages while the writer runs on, then holds the writer
  // off for one checkpoint that restarts the log.
  WalCheckpointer(sqlite3* ownConnection, int checkpointAfter, int restartAfter);
  // Runs the checkpoint asked for or under way, stops the thread, closes the connection.
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  // Called on the writer's thread after each commit with the log's length in pages.
  void OnCommit(int walPages);
  // The first checkpoint error since the last call, or empty. The thread never logs
  // itself: the log belongs to the game's thread.
  std::string TakeError();

 private:
  void Run();
  void CheckpointOnce();

  // Before a restart, passive passes run until at most this many pages are left to copy,
  // so the writer is held off only for those.
  static constexpr int kRestartBacklogPages = 32;
  static constexpr int kCatchUpPasses = 16;

  sqlite3* connection;
  std::atomic<int> walPages_{0};  // the log's length at the last commit
  const int checkpointAfterPages;
  const int restartAfterPages;
  std::mutex mutex;
  std::condition_variable wake;
  bool requested = false;
  bool stopping = false;
  std::string error;
  std::thread thread;  // last: starts once every field above is built
};
