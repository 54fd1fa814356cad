// The log: informational lines are held in a buffer and go out together, in order; warnings
// and errors go out at once after them; the buffer goes out when asked, when full, when it
// has waited its interval, and when the process exits.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"

namespace {

// A stream that counts the writes that reach it (each one a system call on a real file)
// and keeps what they wrote.
class CountingStream {
 public:
  CountingStream() {
    cookie_io_functions_t io{};
    io.write = [](void* self, const char* data, size_t size) -> ssize_t {
      auto* me = static_cast<CountingStream*>(self);
      ++me->writes;
      me->text.append(data, size);
      return static_cast<ssize_t>(size);
    };
    file = fopencookie(this, "w", io);
    std::setvbuf(file, nullptr, _IONBF, 0);  // every fwrite is one write, as on stderr
  }
  ~CountingStream() { std::fclose(file); }

  std::FILE* file;
  int writes = 0;
  std::string text;
};

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousSink = Log::SetSink({});
    previousStream = Log::SetStream(stream.file);
    Log::SetFlushInterval(1000);  // only what a test does sends the buffer out
  }
  void TearDown() override {
    Log::SetStream(previousStream);
    Log::SetFlushInterval(Log::kDefaultFlushIntervalSeconds);
    Log::SetSink(std::move(previousSink));
  }

  CountingStream stream;
  std::FILE* previousStream = nullptr;
  Log::Sink previousSink;
};

TEST_F(LogTest, LinesOfEveryFrameCostNoWriteUntilFlushedThenArriveInOrder) {
  std::string expected;
  for (int frame = 0; frame < 300; ++frame) {
    Log::Info(frame % 3 ? "True" : "False");
    expected += frame % 3 ? "True\n" : "False\n";
  }
  EXPECT_EQ(stream.writes, 0);
  Log::Flush();
  EXPECT_EQ(stream.writes, 1);
  EXPECT_EQ(stream.text, expected);
  Log::Flush();
  EXPECT_EQ(stream.writes, 1) << "nothing left to write";
}

TEST_F(LogTest, WarningsAndErrorsGoOutAtOnceAfterTheLinesBeforeThem) {
  Log::Info("a");
  Log::Warning("w");
  EXPECT_EQ(stream.text, "a\nwarning: w\n");
  Log::Info("b");
  Log::Error("e ", 42);
  EXPECT_EQ(stream.text, "a\nwarning: w\nb\nerror: e 42\n");
}

TEST_F(LogTest, AFullBufferGoesOutWithoutBeingAsked) {
  const std::string line(100, 'x');
  std::string expected;
  int lines = 0;
  while (stream.writes == 0 && lines < 1000) {
    Log::Info(line, lines);
    expected += line + std::to_string(lines++) + "\n";
  }
  EXPECT_EQ(stream.writes, 1);
  EXPECT_GE(stream.text.size(), Log::kBufferBytes);
  EXPECT_LT(stream.text.size(), Log::kBufferBytes + 200);
  EXPECT_EQ(stream.text, expected) << "everything up to the line that filled it, in order";
}

TEST_F(LogTest, ALineThatFindsTheBufferOlderThanTheIntervalSendsItOut) {
  Log::SetFlushInterval(0.05);
  Log::Info("first");
  EXPECT_EQ(stream.writes, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(80));
  Log::Info("second");
  EXPECT_EQ(stream.writes, 1);
  EXPECT_EQ(stream.text, "first\nsecond\n");
}

TEST_F(LogTest, ChangingTheSinkOrTheStreamSendsTheBufferOutFirst) {
  Log::Info("held");
  std::vector<std::string> captured;
  Log::Sink before = Log::SetSink([&](LogLevel, std::string_view line) { captured.emplace_back(line); });
  EXPECT_EQ(stream.text, "held\n");
  Log::Info("captured");
  EXPECT_EQ(captured, (std::vector<std::string>{"captured"}));
  Log::SetSink(std::move(before));
  Log::Info("to the other stream");
  CountingStream other;
  Log::SetStream(other.file);
  EXPECT_EQ(stream.text, "held\nto the other stream\n");
  Log::Info("there");
  Log::SetStream(stream.file);
  EXPECT_EQ(other.text, "there\n");
}

TEST_F(LogTest, LinesFromManyThreadsAllArriveWhole) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 500; ++i) Log::Info("thread ", t, " line ", i);
    });
  for (auto& thread : threads) thread.join();
  Log::Flush();
  std::vector<int> next(4, 0);
  size_t start = 0;
  int count = 0;
  while (start < stream.text.size()) {
    const size_t end = stream.text.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(stream.text.substr(start, end - start).c_str(), "thread %d line %d", &t, &i), 2);
    ASSERT_EQ(i, next[static_cast<size_t>(t)]++) << "each thread's lines in the order it wrote them";
    start = end + 1;
    ++count;
  }
  EXPECT_EQ(count, 2000);
}

TEST_F(LogTest, ALineWithLineBreaksInItIsOneLine) {
  Log::Warning("it fails SQLite's integrity check: *** in database main ***\nOn tree page 2 cell 0: bad\r\n\nPage 3: bad\n");
  EXPECT_EQ(stream.text,
            "warning: it fails SQLite's integrity check: *** in database main ***; On tree page 2 cell 0: bad; Page 3: bad\n");
}

TEST(LogShorten, AQuotedValueIsCutToItsStartAndAPathToItsEnd) {
  struct Case {
    std::string text, shortened, path;
  };
  const std::string eAcute = "\xC3\xA9";  // two bytes, one character
  const std::vector<Case> cases = {
      {"cash", "cash", "cash"},
      {std::string(48, 'k'), std::string(48, 'k'), std::string(48, 'k')},
      {std::string(200000, 'k'), std::string(45, 'k') + "...", "..." + std::string(253, 'k')},
      // Never half a character: the cut moves back to the boundary before it.
      {std::string(44, 'k') + eAcute + "tail-of-it", std::string(44, 'k') + "...", std::string(44, 'k') + eAcute + "tail-of-it"},
      // A line break in a value would break the one line: it shows as a space.
      {"two\nlines\tand a tab", "two lines and a tab", "two lines and a tab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    EXPECT_EQ(Log::Shorten(c.text), c.shortened);
    EXPECT_EQ(Log::ShortenPath(c.text), c.path);
  }
  const std::string deep = std::string(300, 'd') + "/sprites/enemy.svg";
  EXPECT_EQ(Log::ShortenPath(deep).size(), Log::kMaxPathChars);
  EXPECT_TRUE(Log::ShortenPath(deep).ends_with("/sprites/enemy.svg")) << "the file's name stays";
}

TEST(LogDeathTest, HeldLinesGoOutWhenTheProcessExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Log::SetFlushInterval(1000);
        Log::Info("True");
        Log::Info("False");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^True\nFalse\n$");
}

}  // namespace
