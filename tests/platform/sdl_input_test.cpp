// The window's input: SDL's finger and mouse events become one touch stream in output
// pixels from the lower-left corner, one event per tap.
#include <gtest/gtest.h>

#include <vector>

#include <SDL.h>

#include "platform/sdl/sdl_device.h"
#include "platform/sdl/sdl_input.h"
#include "platform/touch_tracker.h"

namespace {

// Each test gets a fresh fixture whose first poll has a 540 x 960 window and an output of the same
// size, so mouse coordinates need no scaling unless a test polls with another viewport.
class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override { Poll({540, 960, 540, 960}); }
  void Poll(SdlInput::Viewport viewport) { input.BeginPoll(viewport); }
  // The frame's touches, then a new poll as the device starts one each frame.
  std::vector<Touch> Frame() {
    // The touches are taken before the new poll begins. Events sent between two calls of Frame
    // therefore belong to one poll, which the reuse of finger ids depends on.
    std::vector<Touch> touches = tracker.NextFrame();
    input.BeginPoll({540, 960, 540, 960});
    return touches;
  }

  SdlInput input;
  TouchTracker tracker;
  InputState state;
};

TEST_F(SdlInputTest, FingerPositionsAreOutputPixelsFromTheLowerLeft) {
  Poll({540, 960, 1080, 1920});  // a high-density screen: twice the pixels of the window
  // SDL gives finger positions as fractions from the upper-left corner: x is 0.25 * 1080 = 270, y
  // is 1920 - 0.25 * 1920 = 1440.
  input.FingerDown(tracker, 1, 77, 0.25f, 0.25f, 0.6f);
  std::vector<Touch> touches = tracker.NextFrame();
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(touches[0].position, (Vec2{270, 1440}));
  EXPECT_FLOAT_EQ(touches[0].pressure, 0.6f * SdlInput::kFullPressure);
  // SDL's own id, 77 here, is replaced by a small one counted from 0.
  EXPECT_EQ(touches[0].fingerId, 0);
}

TEST_F(SdlInputTest, MouseIsOneFingerWithFullPressureScaledToTheOutput) {
  Poll({540, 960, 1080, 1920});
  // The two flags after state are the left button and whether it went down; the last one marks
  // SDL's copy of a touch. Window point (100, 200) doubles to (200, 400), and y turns over to 1920
  // - 400 = 1520.
  input.MouseButton(tracker, state, true, true, 100, 200, false);
  EXPECT_EQ(state.pointerPosition, (Vec2{200, 1520}));
  std::vector<Touch> down = tracker.NextFrame();
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].fingerId, SdlInput::kMouseFingerId);
  EXPECT_EQ(down[0].phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(down[0].pressure, 1.0f);
  input.MouseMotion(tracker, state, 110, 200, false);
  EXPECT_EQ(tracker.NextFrame().at(0).phase, TouchPhase::Moved);
  input.MouseButton(tracker, state, true, false, 110, 200, false);
  EXPECT_EQ(tracker.NextFrame().at(0).phase, TouchPhase::Ended);
  // The end is reported in one frame, and the touch is gone from the next.
  EXPECT_TRUE(tracker.NextFrame().empty());
}

TEST_F(SdlInputTest, OneTapIsOneTouchEvenWhenSdlAlsoReportsItAsTheMouse) {
  input.FingerDown(tracker, 1, 5, 0.5f, 0.5f, 1.0f);
  input.MouseButton(tracker, state, true, true, 270, 480, true);  // SDL's copy of the touch
  input.MouseMotion(tracker, state, 280, 480, true);
  // Without the check of the copy flag this frame would hold two touches, the finger and the
  // mouse.
  EXPECT_EQ(Frame().size(), 1u);
  input.FingerUp(tracker, 1, 5, 0.5f, 0.5f);
  input.MouseButton(tracker, state, true, false, 270, 480, true);
  std::vector<Touch> up = Frame();
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].phase, TouchPhase::Ended);
  EXPECT_EQ(state.pointerPosition, (Vec2{}));  // the copies never moved the pointer either
}

TEST_F(SdlInputTest, HoverMovesThePointerButTouchesNothing) {
  // The bottom edge of the window, y = 960, is 0 when counted from below.
  input.MouseMotion(tracker, state, 10, 960, false);
  EXPECT_EQ(state.pointerPosition, (Vec2{10, 0}));
  input.MouseButton(tracker, state, false, true, 10, 960, false);  // right button
  EXPECT_TRUE(Frame().empty());
}

TEST_F(SdlInputTest, LiftedFingerIdIsReusedOnlyAfterItsEndWasReported) {
  input.FingerDown(tracker, 1, 1001, 0.1f, 0.1f, 1);
  input.FingerDown(tracker, 1, 1002, 0.2f, 0.2f, 1);
  Frame();
  // The ids so far are 0 for 1001 and 1 for 1002. The lift and the new finger share a poll, so 0
  // still carries the end and 1003 gets 2.
  input.FingerUp(tracker, 1, 1001, 0.1f, 0.1f);
  input.FingerDown(tracker, 1, 1003, 0.3f, 0.3f, 1);  // same poll: must not take id 0
  std::vector<Touch> touches = Frame();
  // The frame holds the ended 0, the resting 1 and the new 2. Giving 0 away at once would put an
  // end and a beginning on one id.
  ASSERT_EQ(touches.size(), 3u);
  EXPECT_EQ(touches[0].fingerId, 0);
  EXPECT_EQ(touches[0].phase, TouchPhase::Ended);
  EXPECT_EQ(touches[2].fingerId, 2);
  EXPECT_EQ(touches[2].phase, TouchPhase::Began);
  // Frame has begun another poll, so 0 is free while 1 and 2 are still held. The newest touch
  // stands last in the list.
  input.FingerDown(tracker, 2, 1001, 0.4f, 0.4f, 1);  // another device, freed id 0 again
  EXPECT_EQ(Frame().back().fingerId, 0);
}

TEST_F(SdlInputTest, CancelAllEndsEveryFingerAndTheMouseAsCanceled) {
  input.FingerDown(tracker, 1, 9, 0.1f, 0.1f, 1);
  input.MouseButton(tracker, state, true, true, 5, 5, false);
  // Both beginnings are reported first, so the cancel acts on touches the game already knows.
  Frame();
  input.CancelAll(tracker);
  input.FingerMotion(tracker, 1, 9, 0.2f, 0.2f, 1);  // late events of the canceled touch
  input.MouseButton(tracker, state, true, false, 5, 5, false);
  std::vector<Touch> touches = Frame();
  // Exactly two: the late motion and the late button release neither revive a canceled touch nor
  // add an ended one.
  ASSERT_EQ(touches.size(), 2u);
  for (const Touch& t : touches) EXPECT_EQ(t.phase, TouchPhase::Canceled);
  EXPECT_TRUE(Frame().empty());
}

TEST_F(SdlInputTest, ReadingsGoOntoTheGamesPressureScale) {
  // A device that measures: its readings, 0 to 1 of its maximum, times 6.666; an average
  // touch (about 0.15) near 1.0.
  struct Step {
    float reading, expected;
  };
  // 0.15 * 6.666 is 0.9999. This first reading also shows that the device measures, so the 1.0 in
  // the steps below counts as a full press and not as a missing sensor.
  input.FingerDown(tracker, 1, 5, 0.5f, 0.5f, 0.15f);
  EXPECT_NEAR(Frame().at(0).pressure, 1.0f, 1e-3);
  // Readings outside 0 to 1 are clamped before scaling: 1.5 counts as 1 and gives 6.666, -1 counts
  // as 0.
  for (Step step : {Step{0.5f, 3.333f}, Step{1.0f, 6.666f}, Step{0.0f, 0.0f}, Step{1.5f, 6.666f}, Step{-1, 0}}) {
    // The position shifts with the reading, so each step is a real move as well as a new pressure.
    input.FingerMotion(tracker, 1, 5, 0.4f + step.reading / 10, 0.5f, step.reading);
    EXPECT_NEAR(Frame().at(0).pressure, step.expected, 1e-3) << "reading " << step.reading;
  }
}

TEST_F(SdlInputTest, ADeviceThatHasOnlyReadOneReadsAsATouchWithoutPressure) {
  // Device 2 reports a constant 1.0 (no sensor); device 1 has shown real readings. The
  // constant device reads 1.0 on the game's scale until it shows a real reading.
  input.FingerDown(tracker, 1, 5, 0.2f, 0.5f, 0.3f);
  input.FingerDown(tracker, 2, 6, 0.8f, 0.5f, 1.0f);
  std::vector<Touch> touches = Frame();
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_NEAR(touches[0].pressure, 0.3f * 6.666f, 1e-3);
  EXPECT_FLOAT_EQ(touches[1].pressure, 1.0f);
  // The same reading on both devices must come out differently, so what has been learnt about a
  // sensor is kept per device.
  input.FingerMotion(tracker, 1, 5, 0.25f, 0.5f, 1.0f);
  input.FingerMotion(tracker, 2, 6, 0.85f, 0.5f, 1.0f);
  touches = Frame();
  EXPECT_NEAR(touches[0].pressure, 6.666f, 1e-3) << "a full press on the measuring device";
  EXPECT_FLOAT_EQ(touches[1].pressure, 1.0f);
  // The 0.9 proves that device 2 measures. The 1.0 after it falls in the same frame and is the
  // reading reported, now as 6.666.
  input.FingerMotion(tracker, 2, 6, 0.9f, 0.5f, 0.9f);
  input.FingerMotion(tracker, 2, 6, 0.95f, 0.5f, 1.0f);
  EXPECT_NEAR(Frame().at(1).pressure, 6.666f, 1e-3) << "once it has measured, 1.0 is its maximum";
}

TEST_F(SdlInputTest, OnlyPlatformsWhoseTouchscreensMeasureReportPressure) {
  struct Case {
    const char* driver;
    int touchDevices;
    bool reports;
  };
  // No touch device means no pressure whatever the driver, as the second android case shows; with
  // a device present, a null driver name counts as one that reports.
  for (Case c : {Case{"android", 1, true}, Case{"uikit", 2, true}, Case{"KMSDRM", 1, true}, Case{"x11", 1, false},
                 Case{"wayland", 1, false}, Case{"windows", 3, false}, Case{"android", 0, false},
                 Case{"dummy", 0, false}, Case{nullptr, 1, true}})
    EXPECT_EQ(SdlInput::ReportsPressure(c.driver, c.touchDevices), c.reports)
        << (c.driver ? c.driver : "no driver") << " with " << c.touchDevices << " touch devices";
}

TEST_F(SdlInputTest, TheMouseReadsAsATouchWithoutPressure) {
  input.MouseButton(tracker, state, true, true, 10, 10, false);
  EXPECT_FLOAT_EQ(Frame().at(0).pressure, SdlInput::kNoPressure);
  input.MouseMotion(tracker, state, 20, 10, false);
  EXPECT_FLOAT_EQ(Frame().at(0).pressure, 1.0f);
}

TEST_F(SdlInputTest, EscapeAndAndroidsBackKeyAreOneBackPressAndOtherKeysAreNotInput) {
  struct Case {
    SDL_Scancode key;
    bool repeat;
    bool handled, back;
  };
  // A held Escape repeats: the repeat is handled, so it goes no further, but it is not a second
  // back press.
  for (Case c : {Case{SDL_SCANCODE_ESCAPE, false, true, true}, Case{SDL_SCANCODE_AC_BACK, false, true, true},
                 Case{SDL_SCANCODE_ESCAPE, true, true, false}, Case{SDL_SCANCODE_F11, false, false, false},
                 Case{SDL_SCANCODE_BACKSPACE, false, false, false}}) {
    SCOPED_TRACE(SDL_GetScancodeName(c.key));
    // The state is shared by all the cases; without the reset the true from Escape would still
    // stand when the repeat is checked.
    state.backPressed = false;
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = c.key;
    event.key.repeat = c.repeat ? 1 : 0;
    EXPECT_EQ(input.Handle(event, tracker, state), c.handled);
    EXPECT_EQ(state.backPressed, c.back);
  }
}

// The device's poll: a back press belongs to the frame after the poll that saw it, and the
// window's close is the end of the run.
TEST(SdlDeviceTest, ABackPressLastsOnePollAndClosingTheWindowEndsTheRun) {
  SdlDevice device;
  DeviceOptions options;
  options.headless = true;
  device.Open(options);
  TouchTracker touches;
  InputState state;
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  // SDL_PushEvent returns 1 when the event was queued; 0 would mean a filter dropped it and a
  // negative value an error. It comes after Open, as the queue needs SDL's events running.
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  EXPECT_TRUE(device.PollInput(touches, state));
  EXPECT_TRUE(state.backPressed);
  // Nothing is queued for this poll, so the flag has to be cleared by the poll itself.
  EXPECT_TRUE(device.PollInput(touches, state));
  EXPECT_FALSE(state.backPressed) << "the next frame has no back press of its own";
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  // False from PollInput is what tells the caller to stop.
  EXPECT_FALSE(device.PollInput(touches, state));
  device.Close();
}

}  // namespace
