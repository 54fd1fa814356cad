// The run trace writer: off by default, one JSON object a line, fields escaped.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <string>

#include "util/trace.h"

namespace {

// Writes trace events to a temporary file, or to a path that cannot take them, and checks the text
// or the error that results. The trace is global state: a test opens it, emits events as chained
// calls and closes it, and TearDown closes it again in case a test stopped halfway. A stream
// handed to OpenStream stays owned by the fixture, so it can still be read after Trace::Close.
class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override { file = std::tmpfile(); }
  void TearDown() override {
    // The trace is closed before the file, otherwise it would keep a stream that is no longer
    // valid.
    Trace::Close();
    std::fclose(file);
  }
  std::string Written() {
    // C requires a flush or a reposition between writing and reading the same stream; rewinding
    // also makes the read start at the first line.
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    return text;
  }
  std::FILE* file = nullptr;
};

TEST_F(TraceTest, OffWritesNothing) {
  EXPECT_FALSE(Trace::On());
  Trace::Event("pop").Int("id", 3);
  // Opening and closing without an event must leave the file empty, with no header or footer.
  Trace::OpenStream(file);
  EXPECT_TRUE(Trace::On());
  Trace::Close();
  Trace::Event("pop").Int("id", 4);
  EXPECT_EQ(Written(), "");
}

TEST_F(TraceTest, EachEventIsOneJsonLineWithFrameTimeAndItsFields) {
  Trace::OpenStream(file);
  Trace::Event("wave_start").Int("wave", 26).Float("spawn_delay", 0.3783f).Bool("boss", false);
  // Quote, backslash, newline and a control character each need an escape. A raw newline would
  // split the record and make the count below 4.
  Trace::Event("click").String("control", "Say \"hi\"\\\n\x01");
  // The big value does not fit in 32 bits, so a narrowed integer would show.
  Trace::Event("odd").Float("x", std::nan("")).Int("big", -9000000000LL);
  const std::string text = Written();
  ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
  size_t start = 0;
  std::vector<nlohmann::json> lines;
  // Parsing each line by itself proves that it is a complete JSON object; a malformed line throws
  // and fails the test.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(nlohmann::json::parse(text.substr(start, end - start)));
  EXPECT_EQ(lines[0]["event"], "wave_start");
  EXPECT_TRUE(lines[0].contains("frame"));
  EXPECT_TRUE(lines[0].contains("t"));
  EXPECT_EQ(lines[0]["wave"], 26);
  EXPECT_NEAR(lines[0]["spawn_delay"].get<double>(), 0.3783, 1e-5);
  EXPECT_EQ(lines[0]["boss"], false);
  EXPECT_EQ(lines[1]["control"], "Say \"hi\"\\\n\x01");
  EXPECT_TRUE(lines[2]["x"].is_null()) << "JSON has no NaN";
  EXPECT_EQ(lines[2]["big"], -9000000000LL);
}

TEST_F(TraceTest, AFileThatCannotBeWrittenSaysWhichAndWhy) {
  try {
    Trace::Open("/nonexistent-dir/run.trace");
    FAIL() << "opened";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("/nonexistent-dir/run.trace"), std::string::npos) << error.what();
  }
  EXPECT_FALSE(Trace::On());
}

// A full disk: the first line that does not go out stops the trace, either at the next
// event (which throws, so that the run ends with the error) or at Close (which returns it).
TEST_F(TraceTest, AWriteThatFailsIsAnErrorAtTheNextEventOrAtClose) {
  const std::string failure = "cannot write the trace file /dev/full: No space left on device";
  // On Linux this device accepts the open and fails each write for lack of space.
  Trace::Open("/dev/full");
  // The write fails here, yet the trace still counts as on; the error is kept until the next event
  // or Close.
  Trace::Event("scene").Int("index", 0);
  ASSERT_TRUE(Trace::On());
  try {
    Trace::Event("spawn").Int("id", 1);
    ADD_FAILURE() << "the event after a failed write went on";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(error.what(), failure);
  }
  EXPECT_FALSE(Trace::On());
  // The event above already threw the error, so Close returns an empty text instead of reporting
  // it twice.
  EXPECT_EQ(Trace::Close(), "") << "said once";

  Trace::Open("/dev/full");
  Trace::Event("scene").Int("index", 0);
  EXPECT_EQ(Trace::Close(), failure);

  Trace::OpenStream(file);
  Trace::Event("scene").Int("index", 0);
  EXPECT_EQ(Trace::Close(), "");
  // The match runs to the closing brace, so it also fixes the order: event name, then the event's
  // own fields, last on the line.
  EXPECT_NE(Written().find("\"event\":\"scene\",\"index\":0}\n"), std::string::npos) << Written();
}

}  // namespace
