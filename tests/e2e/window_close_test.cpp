// Closing the window quits cleanly with everything saved, whatever the game is doing: the
// binary runs without a frame limit, and SIGTERM stands in for the window's close button
// (SDL turns it into the same quit event).
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/storage/sqlite_saved_values.h"
#include "tests/e2e/binary_runner.h"

namespace {

using namespace e2e;

class WindowCloseTest : public BinaryTest {};

TEST_F(WindowCloseTest, ClosingQuitsCleanlyWithTheSaveFoldedInWhateverTheGameIsDoing) {
  struct Case {
    const char* name;
    const char* scene;
    const char* script;
    const char* lastTimeScale;  // the time scale the trace ends on
  };
  const Case cases[] = {
      {"in the menu", "0", "", nullptr},
      {"in a run", "1", "", nullptr},
      {"in a paused run", "1", "1.0 0 began @PauseButton 1\n1.05 0 ended @PauseButton 1\n", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto store = SqliteSavedValues::Open((dir / "save.db").string());
      store->SetInt("tutwatch", 1);
      store->SetInt("cash", 1234);
    }
    const fs::path trace = dir / "close.trace";
    const pid_t pid = Start({"--headless", "--fixed-dt", "0.0166", "--seed", "1", "--scene", c.scene, "--script",
                             Write("close.txt", c.script).string(), "--trace", trace.string()});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::seconds(3));  // flat out: many seconds of game
    kill(pid, SIGTERM);
    const RunResult run = Finish(pid);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(fs::exists(dir / "save.db-wal")) << "the journal is folded into the save";
    EXPECT_FALSE(fs::exists(dir / "save.db-held"));
    EXPECT_EQ(SqliteSavedValues::Open((dir / "save.db").string())->GetInt("tutwatch", 0), 1);
    if (c.lastTimeScale) {
      const std::string text = ReadFile(trace);
      const size_t last = text.rfind("\"event\":\"time_scale\"");
      ASSERT_NE(last, std::string::npos);
      EXPECT_NE(text.find(std::string("\"value\":") + c.lastTimeScale, last), std::string::npos) << text.substr(last);
    }
  }
}

}  // namespace
