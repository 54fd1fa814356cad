// Touch-script lines that name a control instead of a position.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/touch_script.h"
#include "platform/touch_tracker.h"

namespace {

// Plays scripts whose lines give '@' and a control name where the two coordinates would be. Parse
// only stores the name; FeedUntil asks the resolver for a position when the line falls due and
// passes the touch to a TouchTracker, whose NextFrame returns the result. A control may therefore
// move between two lines, and an unknown name fails during playback, not parsing.
TEST(TouchScriptControlTest, ANamedLineTakesTheControlsCentreWhenItPlays) {
  TouchScript script = TouchScript::Parse("0.5 1 began @PauseButton 2\n0.6 1 moved 10 20 1\n0.7 1 ended @PauseButton 1\n", "s.txt");
  ASSERT_EQ(script.events().size(), 3u);
  EXPECT_EQ(script.events()[0].control, "PauseButton");
  EXPECT_EQ(script.events()[0].pressure, 2);
  EXPECT_TRUE(script.events()[1].control.empty());
  Vec2 centre{100, 200};
  int asked = 0;
  // Captures by reference, so changing centre below alters later answers.
  script.SetControlResolver([&](const std::string& name) -> std::optional<Vec2> {
    ++asked;
    if (name != "PauseButton") return std::nullopt;
    return centre;
  });
  TouchTracker tracker;
  script.FeedUntil(0.5, tracker);
  EXPECT_EQ(asked, 1) << "resolved when the line plays, not before";
  auto touches = tracker.NextFrame();
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(touches[0].position.x, 100);
  EXPECT_EQ(touches[0].position.y, 200);
  centre = {300, 40};  // the control moved
  // The 0.6 move and the 0.7 end reach the tracker in one frame and merge into a single ended
  // touch at the last position, x 300 instead of 10.
  script.FeedUntil(0.7, tracker);
  touches = tracker.NextFrame();
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(touches[0].phase, TouchPhase::Ended);
  EXPECT_EQ(touches[0].position.x, 300);
}

TEST(TouchScriptControlTest, AnUnknownNameStopsAtItsLine) {
  TouchScript script = TouchScript::Parse("# taps\n\n0.5 0 began @Nowhere 1\n", "taps.txt");
  script.SetControlResolver([](const std::string&) { return std::optional<Vec2>(); });
  TouchTracker tracker;
  // Stands outside the try block because nothing is due yet, so the bad name must not be looked
  // up.
  script.FeedUntil(0.4, tracker);
  try {
    script.FeedUntil(0.5, tracker);
    FAIL() << "played";
  } catch (const TouchScriptError& error) {
    EXPECT_STREQ(error.what(), "taps.txt:3: no control named 'Nowhere' is shown");
  }
}

TEST(TouchScriptControlTest, BadNamedLines) {
  struct Case {
    const char* text;
    const char* message;
  };
  // A name replaces both coordinates, so a named line has five fields and the second case is one
  // short. In the y column '@Pause' is read as a number and refused.
  for (Case c : {Case{"0 0 began @ 1", "s.txt:1: '@' needs a control name after it"},
                 Case{"0 0 began @Pause", "s.txt:1: expected 6 fields (time finger_id phase x_px y_px pressure), found 4"},
                 Case{"0 0 began 10 @Pause 1", "s.txt:1: y '@Pause' is not a number"}}) {
    SCOPED_TRACE(c.text);
    try {
      TouchScript::Parse(c.text, "s.txt");
      ADD_FAILURE() << "parsed";
    } catch (const TouchScriptError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace
