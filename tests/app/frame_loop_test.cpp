// The frame loop against a device that counts what it is asked to do: a window draws and
// shows every frame; a headless run draws only the frame its screenshot reads, and draws it
// before the screenshot is taken. What the device draws is the engine's draw list, prepared
// by the device and built at its output size with the engine's draw passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

// The frame loop belongs to the application, not to a library the tests link, so its one
// source is compiled in here.
#include "app/frame_loop.cpp"  // NOLINT(bugprone-suspicious-include)

namespace {

class CountingDevice final : public Device {
 public:
  void Open(const DeviceOptions&) override {}
  void Close() override {}
  bool PollInput(TouchTracker&, InputState&) override { return true; }
  bool IsPaused() const override { return false; }
  void WaitForEvent(double) override {}
  OutputSize OutputSizePx() const override { return {90, 160}; }
  void PrepareDrawList(DrawList& list) override {
    list.spriteIsOpaque = [](const Sprite&) { return false; };
    prepared = true;
  }
  void Draw(const DrawList& list) override {
    calls.push_back("draw " + std::to_string(Time::FrameCount()));
    EXPECT_TRUE(prepared) << "the list was prepared by this device before it was built";
    EXPECT_EQ(list.outputWidthPx, 90);
    EXPECT_EQ(list.outputHeightPx, 160);
    EXPECT_TRUE(list.spriteIsOpaque);
    drawnCommands = list.commands.size();
    prepared = false;
  }
  void SaveScreenshot(const std::string& path) override { calls.push_back("screenshot " + path); }
  void Present() override { calls.push_back("present"); }
  bool PresentPaces(int) const override { return false; }
  std::unique_ptr<AudioOutput> CreateAudioOutput() override { return nullptr; }
  double NowSeconds() const override { return now += 0.001; }
  void SleepSeconds(double) override {}

  std::vector<std::string> calls;
  bool prepared = false;
  size_t drawnCommands = 0;  // in the last list drawn
  mutable double now = 0;
};

struct LoopCase {
  const char* name;
  bool drawEveryFrame;
  std::string screenshot;
  size_t expectedCalls;
  std::vector<std::string> expectedTail;  // the last calls, in order
};

void PrintTo(const LoopCase& c, std::ostream* out) { *out << c.name; }

class FrameLoopDrawTest : public ::testing::TestWithParam<LoopCase> {};

TEST_P(FrameLoopDrawTest, DrawsTheFramesSomethingSees) {
  const LoopCase& c = GetParam();
  Engine engine;
  engine.AddScene(0, "Empty", [](Scene&) {});
  engine.LoadScene(0);
  engine.AddDrawPass([](Scene&, DrawList& list) { list.AddQuad(DrawQuad{}); });
  CountingDevice device;
  FrameLoopOptions options;
  options.frames = 5;
  options.fixedDeltaSeconds = 1 / 60.0f;
  options.paced = false;
  options.drawEveryFrame = c.drawEveryFrame;
  options.screenshotPath = c.screenshot;
  FrameLoop loop(engine, device, options);
  EXPECT_EQ(loop.Run(), 5);
  ASSERT_EQ(device.calls.size(), c.expectedCalls);
  for (size_t i = 0; i < c.expectedTail.size(); ++i)
    EXPECT_EQ(device.calls[device.calls.size() - c.expectedTail.size() + i], c.expectedTail[i]);
  EXPECT_EQ(loop.FramesDrawn(), c.drawEveryFrame ? 5 : (c.screenshot.empty() ? 0 : 1));
  if (loop.FramesDrawn() > 0) {
    EXPECT_EQ(device.drawnCommands, 1u) << "the engine's pass drew into the list";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Loops, FrameLoopDrawTest,
    ::testing::Values(LoopCase{"window", true, "", 10, {"draw 4", "present", "draw 5", "present"}},
                      LoopCase{"window with screenshot", true, "a.png", 11, {"draw 5", "screenshot a.png", "present"}},
                      LoopCase{"headless", false, "", 0, {}},
                      LoopCase{"headless with screenshot", false, "b.png", 3, {"draw 5", "screenshot b.png", "present"}}),
    [](const auto& testInfo) {
      std::string name = testInfo.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace

namespace {

// A window that is minimised for a few polls in the middle of the run.
class MinimisedDevice final : public Device {
 public:
  void Open(const DeviceOptions&) override {}
  void Close() override {}
  bool PollInput(TouchTracker&, InputState&) override {
    ++polls;
    return true;
  }
  bool IsPaused() const override { return polls >= 3 && polls <= 6; }
  void WaitForEvent(double) override {}
  OutputSize OutputSizePx() const override { return {90, 160}; }
  void PrepareDrawList(DrawList&) override {}
  void Draw(const DrawList&) override {}
  void SaveScreenshot(const std::string&) override {}
  void Present() override {}
  bool PresentPaces(int) const override { return false; }
  std::unique_ptr<AudioOutput> CreateAudioOutput() override { return nullptr; }
  double NowSeconds() const override { return now += 0.001; }
  void SleepSeconds(double) override {}

  int polls = 0;
  mutable double now = 0;
};

// The window's own pause runs no frames and leaves the game's time scale as the game set
// it: a pause control or a tutorial message open at the minimise is still in force after.
TEST(FrameLoopPauseTest, MinimisingKeepsTheGamesTimeScale) {
  for (float gameScale : {0.0f, 1.0f}) {
    SCOPED_TRACE(gameScale);
    Engine engine;
    engine.AddScene(0, "Empty", [](Scene&) {});
    engine.LoadScene(0);
    Time::SetTimeScale(gameScale);
    MinimisedDevice device;
    FrameLoopOptions options;
    options.frames = 6;
    options.fixedDeltaSeconds = 0.02f;
    options.paced = false;
    options.drawEveryFrame = false;
    const double gameTime = Time::GameTime(), realTime = Time::UnscaledTime();
    FrameLoop loop(engine, device, options);
    EXPECT_EQ(loop.Run(), 6);
    EXPECT_EQ(device.polls, 10) << "four polls while minimised ran no frame";
    EXPECT_EQ(Time::TimeScale(), gameScale);
    EXPECT_NEAR(Time::GameTime() - gameTime, 6 * 0.02 * gameScale, 1e-6);
    EXPECT_NEAR(Time::UnscaledTime() - realTime, 6 * 0.02, 1e-6);
    EXPECT_FALSE(Audio::IsPaused()) << "sound back on with the window";
  }
  Time::SetTimeScale(1);
}

// Buffered log lines reach the stream when the window is minimised, not only at exit: a
// paused game writes nothing that would push them out.
TEST(FrameLoopPauseTest, MinimisingFlushesTheBufferedLog) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  std::FILE* previous = Log::SetStream(stream);
  Engine engine;
  engine.AddScene(0, "Empty", [](Scene&) {});
  engine.LoadScene(0);
  Log::Info("before the minimise");
  const long before = std::ftell(stream);
  MinimisedDevice device;
  FrameLoopOptions options;
  options.frames = 3;  // the last frame runs before the minimise ends
  options.fixedDeltaSeconds = 0.02f;
  options.paced = false;
  options.drawEveryFrame = false;
  device.polls = 2;  // minimised from the next poll on
  FrameLoop(engine, device, options).Run();
  const long after = std::ftell(stream);
  Log::SetStream(previous);
  std::fclose(stream);
  EXPECT_EQ(before, 0) << "the line waited in the buffer";
  EXPECT_GT(after, 0) << "the minimise sent it out";
}

// The page holds the phone's screen awake exactly while this says so (and its tab shows).
TEST(FrameLoopAwakeTest, TheScreenStaysAwakeOnlyWhileARunAsksAndGameTimeRuns) {
  struct Case {
    const char* what;
    bool keepAwake;
    float timeScale;
    bool awake;
  };
  const Case cases[] = {
      {"a run playing", true, 1, true},
      {"a run in slow motion", true, 0.25f, true},
      {"a paused run", true, 0, false},
      {"the menu, time running", false, 1, false},
      {"a lost run behind a stopped clock", false, 0, false},
  };
  const float timeScale = Time::TimeScale();
  const bool keepAwake = Screen::KeepAwake();
  for (const Case& c : cases) {
    Screen::SetKeepAwake(c.keepAwake);
    Time::SetTimeScale(c.timeScale);
    EXPECT_EQ(FrameLoop::ScreenShouldStayAwake(), c.awake) << c.what;
  }
  Time::SetTimeScale(timeScale);
  Screen::SetKeepAwake(keepAwake);
}

}  // namespace
