// Touch scripts: the text format, its error lines, and playing events on the game clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/touch_script.h"
#include "platform/touch_tracker.h"

namespace {

// Feeds text through TouchScript and compares the parsed events, the exact error messages and the
// touches that come out frame by frame. This helper turns a parse error into a string, and an
// empty result means the text was accepted, so a bad line that slips through fails the comparison
// in the table of bad lines. Other tests load real files to check the size cap and unreadable
// paths. The last one drives FeedUntil and NextFrame in turn, as a game loop would.
std::string ErrorOf(const std::string& text) {
  try {
    TouchScript::Parse(text, "taps.txt");
  } catch (const TouchScriptError& error) {
    return error.what();
  }
  return "";
}

TEST(TouchScriptTest, ReadsEventsSkippingBlankLinesAndComments) {
  // The lines differ in ways that must not matter: a CRLF ending, mixed-case phases, a trailing
  // comment, leading spaces, a trailing tab, an exponent (4e2 is 400) and no final newline.
  TouchScript script = TouchScript::Parse(
      "# a tap and a drag\n"
      "\n"
      "0.0  0 began 100 200 1.0\r\n"
      "0.05 0 Moved 110.5 190 2.5   # pressing harder\n"
      "0.1  0 ENDED 120 180 0\n"
      "  0.1 7 began -3 4e2 1\t\n"
      "0.2 7 canceled 0 0 1",
      "taps.txt");
  const auto& events = script.events();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].phase, TouchPhase::Began);
  EXPECT_EQ(events[0].line, 3);
  EXPECT_EQ(events[1].phase, TouchPhase::Moved);
  EXPECT_DOUBLE_EQ(events[1].timeSeconds, 0.05);
  EXPECT_EQ(events[1].positionPx, (Vec2{110.5f, 190}));
  EXPECT_FLOAT_EQ(events[1].pressure, 2.5f);
  EXPECT_EQ(events[2].phase, TouchPhase::Ended);
  EXPECT_EQ(events[3].fingerId, 7);
  EXPECT_EQ(events[3].positionPx, (Vec2{-3, 400}));
  EXPECT_EQ(events[4].phase, TouchPhase::Canceled);
  EXPECT_EQ(events[4].line, 7);
}

struct BadLine {
  std::string text;
  std::string error;
};

class TouchScriptErrorTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(TouchScriptErrorTest, NamesFileLineAndProblem) { EXPECT_EQ(ErrorOf(GetParam().text), GetParam().error); }

// The whole message is compared, so any change of wording must be repeated here. Words such as nan
// and inf count as not a number even though common number parsers accept them. Times may repeat
// but not go back, which is why two events at time 0 get as far as the finger check. That check
// follows each finger through the script: after 'ended', finger 3 is up again and a second 'ended'
// is refused.
INSTANTIATE_TEST_SUITE_P(
    Lines, TouchScriptErrorTest,
    ::testing::Values(
        BadLine{"0 0 began 1 2", "taps.txt:1: expected 6 fields (time finger_id phase x_px y_px pressure), found 5"},
        BadLine{"# header\n0 0 began 1 2 1 9", "taps.txt:2: expected 6 fields (time finger_id phase x_px y_px pressure), found 7"},
        BadLine{"soon 0 began 1 2 1", "taps.txt:1: time 'soon' is not a number"},
        BadLine{"-1 0 began 1 2 1", "taps.txt:1: time -1 is negative"},
        BadLine{"nan 0 began 1 2 1", "taps.txt:1: time 'nan' is not a number"},
        BadLine{"1 0 began 1 2 1\n0.5 0 ended 1 2 1", "taps.txt:2: time 0.5 is earlier than the line before (1)"},
        BadLine{"0 1.5 began 1 2 1", "taps.txt:1: finger id '1.5' is not an integer"},
        BadLine{"0 0 tap 1 2 1", "taps.txt:1: phase 'tap' is not one of began, moved, ended, canceled"},
        BadLine{"0 0 began 1px 2 1", "taps.txt:1: x '1px' is not a number"},
        BadLine{"0 0 began 1 inf 1", "taps.txt:1: y 'inf' is not a number"},
        BadLine{"0 0 began 1 2 -0.5", "taps.txt:1: pressure -0.5 is negative"},
        BadLine{"0 0 began 1 2 1\n0 0 began 1 2 1", "taps.txt:2: finger 0 is already down (it began on line 1)"},
        BadLine{"0 3 moved 1 2 1", "taps.txt:1: finger 3 is not down (a finger's first event is 'began')"},
        BadLine{"0 3 began 1 2 1\n0 3 ended 1 2 1\n\n0 3 ended 1 2 1",
                "taps.txt:4: finger 3 is not down (a finger's first event is 'began')"}));

// Files that are no script: refused with the reason, without reading more than the cap.
TEST(TouchScriptTest, ADirectoryOrAFileOverTheSizeCapIsRefused) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "popwave_touch_script_test";
  std::filesystem::create_directories(dir);
  const std::string big = (dir / "big.txt").string();
  {
    // A valid script, one line too long for the cap.
    std::ofstream out(big, std::ios::binary);
    // A complete tap of 32 bytes. It can repeat at time 0 because the finger is lifted before the
    // next 'began', so size is the only reason to refuse the file.
    const std::string line = "0 0 began 1 2 1\n0 0 ended 1 2 1\n";
    // Runs while the count is at or below the cap, so the total ends above it. With 4 MiB, 131072
    // taps fill the cap exactly and one more is written.
    for (size_t written = 0; written <= TouchScript::kMaxScriptBytes; written += line.size()) out << line;
  }
  const std::string atCap = (dir / "at_cap.txt").string();
  // Exactly the cap, all spaces: it loads as one blank line, showing that the limit is inclusive.
  std::ofstream(atCap, std::ios::binary) << std::string(TouchScript::kMaxScriptBytes, ' ');
  struct Case {
    std::string path;
    std::string error;  // empty: loads
  };
  const std::string tooLarge = ": the touch script is larger than the limit of 4 MiB";
  // /dev/zero never reaches an end, so the loader has to stop by counting the bytes it reads.
  const std::vector<Case> cases = {
      {dir.string(), dir.string() + ": cannot read the touch script: it is a directory"},
      {big, big + tooLarge},
      {"/dev/zero", "/dev/zero" + tooLarge},
      {atCap, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Stays empty when Load returns normally, so the single comparison below covers both the
    // refused files and the one that loads.
    std::string error;
    try {
      TouchScript::Load(c.path);
    } catch (const TouchScriptError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error);
  }
  std::filesystem::remove_all(dir);
}

TEST(TouchScriptTest, MissingFileIsNamed) {
  try {
    TouchScript::Load("/nonexistent/taps.txt");
    FAIL() << "no error";
  } catch (const TouchScriptError& error) {
    // Only the start is compared, which leaves the rest of the message free to give any reason.
    EXPECT_EQ(std::string(error.what()).rfind("/nonexistent/taps.txt: cannot read the touch script", 0), 0u)
        << error.what();
  }
}

TEST(TouchScriptTest, FeedsEventsWhenTheGameClockReachesThem) {
  TouchScript script = TouchScript::Parse(
      "0.00 1 began 10 20 1\n"
      "0.03 1 moved 15 25 3\n"
      "0.03 2 began 50 60 1\n"
      "0.05 1 ended 16 26 1\n"
      "0.05 2 canceled 0 0 1\n",
      "s");
  TouchTracker tracker;
  // Feeds first and then takes the frame, so each call stands for one game frame. The calls change
  // the script and the tracker, so their order below matters and the times must rise.
  auto phasesAt = [&](double gameTime) {
    script.FeedUntil(gameTime, tracker);
    std::vector<std::pair<int, TouchPhase>> phases;
    for (const Touch& t : tracker.NextFrame()) phases.emplace_back(t.fingerId, t.phase);
    return phases;
  };
  using P = std::vector<std::pair<int, TouchPhase>>;
  EXPECT_EQ(phasesAt(0.0), (P{{1, TouchPhase::Began}}));
  // No event falls between 0.00 and 0.02, yet a finger that is still down is reported as
  // stationary.
  EXPECT_EQ(phasesAt(0.02), (P{{1, TouchPhase::Stationary}}));
  // Both events at 0.03 are delivered in this frame, although the clock has passed them.
  EXPECT_EQ(phasesAt(0.04), (P{{1, TouchPhase::Moved}, {2, TouchPhase::Began}}));
  EXPECT_FALSE(script.Finished());
  EXPECT_EQ(phasesAt(0.06), (P{{1, TouchPhase::Ended}, {2, TouchPhase::Canceled}}));
  EXPECT_TRUE(script.Finished());
  // Ended and canceled touches appear in one frame only and are gone from the next.
  EXPECT_TRUE(phasesAt(1.0).empty());
}

}  // namespace
