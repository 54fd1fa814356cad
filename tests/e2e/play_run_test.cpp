// The real binary on the play field: a script presses fingers across the field; enemies
// grow under them and pop, and the run ends cleanly.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/binary_runner.h"

namespace {

using namespace e2e;

constexpr int kWidth = 270, kHeight = 480;  // a small window keeps the software renderer quick
constexpr float kPressSeconds = 4.0f;
constexpr float kFrameSeconds = 0.0166f;

class PlayRunTest : public BinaryTest {};

TEST_F(PlayRunTest, FingersSweepingTheFieldGrowAndPopEnemies) {
  // Five long presses, each sliding slowly across the field at its own height. A finger
  // picks up the first enemy it slides onto and grows it until it pops; one that never
  // popped would keep growing for the rest of the press (up to 240 frames, a log line each).
  const float heights[] = {0.2f, 0.35f, 0.5f, 0.15f, 0.65f};
  const float pressures[] = {4.0f, 1.0f, 4.0f, 1.0f, 1.0f};
  std::string script = "# time finger phase x y pressure\n";
  auto add = [&script](float time, const char* phase, float x, float y, float pressure) {
    script += std::to_string(time) + " 0 " + phase + " " + std::to_string(x) + " " + std::to_string(y) + " " +
              std::to_string(pressure) + "\n";
  };
  float t = 1.5f;
  for (int i = 0; i < 5; ++i) {
    const float y = heights[i] * kHeight;
    add(t, "began", 0.05f * kWidth, y, pressures[i]);
    for (float m = 0.1f; m < kPressSeconds; m += 0.1f)
      add(t + m, "moved", (0.05f + 0.9f * m / kPressSeconds) * kWidth, y, pressures[i]);
    add(t + kPressSeconds, "ended", 0.95f * kWidth, y, 1.0f);
    t += kPressSeconds + 0.1f;
  }
  const int frames = static_cast<int>(t / kFrameSeconds) + 30;
  RunResult run = Run({"--scene", "1", "--frames", std::to_string(frames), "--fixed-dt", std::to_string(kFrameSeconds), "--seed", "5",
                       "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "--script",
                       Write("sweep.txt", script).string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto lines = Lines(run.err);
  const auto growth = std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l == "True" || l == "False"; });
  EXPECT_GT(growth, 0) << "no finger grew an enemy:\n" << run.err.substr(0, 2000);
  EXPECT_LE(growth, 5 * 45) << "an enemy grew through a whole press without popping";
  // Scripted touches report pressure: growth starts by pressure ("True") and, after 0.6 s of
  // a constant 1.0, goes on by hold time ("False").
  EXPECT_NE(std::find(lines.begin(), lines.end(), "True"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "False"), lines.end());
  for (const std::string& line : lines) EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
}

}  // namespace
