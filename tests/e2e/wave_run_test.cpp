// Whole runs of the real binary on the play scene, read through their trace: a script taps
// the field and clears the first waves, then stops and the game is lost; controls pressed
// by name; and the trace leaves the run as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/binary_runner.h"

namespace {

using namespace e2e;
using nlohmann::json;

// Plays the binary in a small window from touch scripts and checks the trace, screenshots and
// error text it produces. Scripts come from a generated grid of taps or from presses on named
// controls; the run's JSON trace is then read back and filtered by event name to follow waves,
// cash, clicks, time scale and scene loads. A fixed time step and seed make runs repeatable, which
// the exact wave results and the comparison of two screenshots rely on. The last tests check that
// bad scripts and arguments stop the binary with the right code and message.
constexpr int kWidth = 270, kHeight = 480;
// Run lengths below are counted in frames of this size: 2400 is about 39.8 s of game, 700 about
// 11.6 s and 240 just under 4 s.
constexpr float kFrameSeconds = 0.0166f;

class WaveRunTest : public BinaryTest {
 protected:
  // Short hard presses, one every 0.05 s, sweeping a grid over the lower three quarters of
  // the field (clear of the HUD) until stopSeconds: each pops whatever is under it at once.
  static std::string TapScript(float stopSeconds) {
    std::string script;
    // 54 cells at one tap per 0.05 s, so a full sweep takes 2.7 s and then starts over.
    const int cols = 6, rows = 9;
    int i = 0;
    for (float t = 0.5f; t < stopSeconds; t += 0.05f, ++i) {
      // The column changes with every tap and x is the middle of its cell: 22.5 for column 0,
      // 247.5 for column 5.
      const float x = (static_cast<float>(i % cols) + 0.5f) * kWidth / cols;
      // The row moves on after six taps. Rows are 38.4 apart, so y goes from 19.2 to 326.4 out of
      // 480; tap 7 lands in column 1, row 1, at 67.5, 57.6.
      const float y = (static_cast<float>((i / cols) % rows) + 0.5f) * kHeight * 0.72f / rows;
      char line[128];
      // All taps use finger 0, so each must end before the next begins: it lifts after 0.04 s and
      // the next press comes at 0.05 s.
      std::snprintf(line, sizeof line, "%.3f 0 began %.1f %.1f 7\n%.3f 0 ended %.1f %.1f 7\n", t, x, y, t + 0.04f, x, y);
      script += line;
    }
    return script;
  }

  RunResult RunGame(int frames, const fs::path& script, const std::string& screenshot, const std::string& trace) {
    // Opens scene 1 directly, so no menu presses are needed, and script times count from the start
    // of the run.
    std::vector<std::string> args = {"--frames", std::to_string(frames), "--fixed-dt", std::to_string(kFrameSeconds),
                                     "--seed", "4", "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                     "--scene", "1", "--script", script.string(), "--screenshot", screenshot};
    // An empty trace path leaves the option out altogether, which gives an untraced run.
    if (!trace.empty()) args.insert(args.end(), {"--trace", trace});
    return Run(args);
  }

  static std::vector<json> ReadTrace(const fs::path& path) {
    std::vector<json> events;
    for (const std::string& line : Lines(ReadFile(path))) {
      json event = json::parse(line);  // every line is one whole JSON object
      // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
      // returns a value.
      EXPECT_TRUE(event.contains("frame") && event.contains("t") && event.contains("event")) << line;
      events.push_back(std::move(event));
    }
    return events;
  }
  // Keeps trace order, so front, back and an index into the result mean the first, last and nth
  // such event.
  static std::vector<json> Named(const std::vector<json>& events, const std::string& name) {
    std::vector<json> found;
    for (const json& e : events)
      if (e["event"] == name) found.push_back(e);
    return found;
  }
};

TEST_F(WaveRunTest, TapsClearTheFirstWavesAndAPlayerWhoStopsLoses) {
  // The taps stop at 24 s of a run of about 39.8 s, which leaves nearly 16 s for a wave to run
  // out.
  const fs::path script = Write("taps.txt", TapScript(24));
  const fs::path trace = dir / "run.trace";
  RunResult run = RunGame(2400, script, (dir / "end.png").string(), trace.string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<json> events = ReadTrace(trace);
  ASSERT_FALSE(events.empty());
  // The upgrade values handed to the run come first, then the play scene loads.
  const auto firstScene = std::find_if(events.begin(), events.end(), [](const json& e) { return e["event"] != "upgradeValue"; });
  ASSERT_NE(firstScene, events.end());
  EXPECT_EQ((*firstScene)["event"], "scene");
  EXPECT_EQ((*firstScene)["index"], 1);

  const auto starts = Named(events, "wave_start"), ends = Named(events, "wave_end"), losses = Named(events, "lose");
  // Two cleared waves and the lost one make at least three ends; the indexes below depend on this.
  ASSERT_GE(ends.size(), 3u);
  EXPECT_EQ(starts.front()["wave"], 1);
  EXPECT_EQ(starts.front()["quota"], 10);
  EXPECT_TRUE(ends[0]["cleared"]) << "wave 1";
  EXPECT_TRUE(ends[1]["cleared"]) << "wave 2";
  ASSERT_EQ(losses.size(), 1u) << "the taps stop at 24 s and a wave runs out";
  const int lostWave = losses[0]["wave"];
  // The lost wave is also the last one started, so nothing new begins after the loss.
  EXPECT_EQ(lostWave, starts.back()["wave"]);
  EXPECT_FALSE(ends.back()["cleared"]);
  EXPECT_EQ(losses[0]["best"], lostWave) << "a fresh save's best is the lost wave";

  // Every coin is accounted for: the pops' rewards and 2 x slot 5 per cleared wave (the
  // values of the save's upgrade levels, traced as the run starts).
  int waveCash = -1;
  // -1 stands for "not traced", which keeps a missing slot 5 apart from a real value of 0.
  for (const json& value : Named(events, "upgradeValue"))
    if (value["slot"] == 5) waveCash = static_cast<int>(value["value"].get<float>());
  ASSERT_GE(waveCash, 0) << "no value traced for slot 5";
  int paid = 0, cleared = 0;
  for (const json& pop : Named(events, "pop")) paid += pop["reward"].get<int>();
  for (const json& end : ends) cleared += end["cleared"].get<bool>() ? 1 : 0;
  EXPECT_GT(paid, 0);
  const auto cash = Named(events, "cash");
  ASSERT_FALSE(cash.empty());
  // The balance starts at 100. If slot 5 were 10, with 60 paid for pops and two waves cleared, it
  // would end at 100 + 60 + 2 * 10 * 2 = 200.
  EXPECT_EQ(cash.back()["value"].get<int>(), 100 + paid + 2 * waveCash * cleared);
  EXPECT_TRUE(fs::exists(dir / "end.png"));
}

TEST_F(WaveRunTest, WritingTheTraceChangesNothing) {
  const fs::path script = Write("taps.txt", TapScript(8));
  RunResult plain = RunGame(700, script, (dir / "plain.png").string(), "");
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  // Both runs must begin from a fresh save; otherwise the second would start with what the first
  // stored and could draw a different frame.
  fs::remove(dir / "save.db");
  RunResult traced = RunGame(700, script, (dir / "traced.png").string(), (dir / "run.trace").string());
  ASSERT_EQ(traced.exitCode, 0) << traced.err;
  // Shows that the second run really was traced, without which the comparison below would prove
  // nothing.
  EXPECT_GT(ReadTrace(dir / "run.trace").size(), 20u);
  EXPECT_EQ(ReadFile(dir / "plain.png"), ReadFile(dir / "traced.png")) << "the same frame, pixel for pixel";
}

TEST_F(WaveRunTest, ScriptsPressControlsByName) {
  // The script clock has to run on while the game is paused: ResumeButton is pressed at 1.1 s,
  // inside the pause opened at 1.0 s.
  const fs::path script = Write("controls.txt",
                                "1.0 0 began @PauseButton 1\n1.05 0 ended @PauseButton 1\n"
                                "1.1 0 began @ResumeButton 1\n1.15 0 ended @ResumeButton 1\n"
                                "2.0 0 began @PauseButton 1\n2.05 0 ended @PauseButton 1\n"
                                "2.1 0 began @PauseMenuButton 1\n2.15 0 ended @PauseMenuButton 1\n");
  const fs::path trace = dir / "run.trace";
  RunResult run = RunGame(240, script, (dir / "shot.png").string(), trace.string());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<json> events = ReadTrace(trace);
  std::vector<std::string> clicks;
  for (const json& click : Named(events, "click")) clicks.push_back(click["control"]);
  EXPECT_EQ(clicks, (std::vector<std::string>{"PauseButton", "ResumeButton", "PauseButton", "PauseMenuButton"}));
  std::vector<float> scales;
  for (const json& scale : Named(events, "time_scale")) scales.push_back(scale["value"]);
  // Pause, resume, pause, and back to 1 on leaving for the menu, so the menu does not inherit the
  // stopped time.
  EXPECT_EQ(scales, (std::vector<float>{0, 1, 0, 1}));
  const auto scenes = Named(events, "scene");
  ASSERT_EQ(scenes.size(), 2u) << "the menu button leaves for the menu through the cover";
  EXPECT_EQ(scenes[1]["index"], 0);
  const double left = Named(events, "click")[3]["t"];
  // Click 3 is PauseMenuButton. The menu loads half a second after it, give or take 0.05 s, or
  // about three frames.
  EXPECT_NEAR(scenes[1]["t"].get<double>() - left, 0.5, 0.05);
}

TEST_F(WaveRunTest, AnUnknownControlNameStopsTheRunAtItsLine) {
  const fs::path script = Write("bad.txt", "# presses\n0.5 0 began @NoSuchButton 1\n");
  RunResult run = RunGame(120, script, (dir / "shot.png").string(), "");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("bad.txt:2: no control named 'NoSuchButton' is shown"), std::string::npos) << run.err;
}

TEST_F(WaveRunTest, SceneOpensTheSceneOfThatIndexAndRefusesOthers) {
  const fs::path trace = dir / "run.trace";
  RunResult run = Run({"--frames", "3", "--scene", "0", "--trace", trace.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto scenes = Named(ReadTrace(trace), "scene");
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]["index"], 0);
  EXPECT_TRUE(Named(ReadTrace(trace), "wave_start").empty()) << "no wave loop in scene 0";

  // One refused command line, with the exit code and the piece of error text it must give.
  struct Bad {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  // Code 2 is for a value refused as written; code 1 is for a well-formed request that cannot be
  // met, such as scene 7 or a trace in a folder that does not exist.
  for (const Bad& bad : {Bad{{"--scene", "-1"}, 2, "--scene: '-1' is not a scene index of 0 or more"},
                         Bad{{"--scene", "one"}, 2, "--scene: 'one' is not a scene index of 0 or more"},
                         Bad{{"--frames", "3", "--scene", "7"}, 1, "--scene: there is no scene 7 (scenes 0 to 1)"},
                         Bad{{"--frames", "3", "--trace", (dir / "no" / "such" / "dir.trace").string()}, 1,
                             "cannot write the trace file " + (dir / "no" / "such" / "dir.trace").string()}}) {
    RunResult result = Run(bad.args);
    // These checks do not stop the loop, so one failing case still lets the others run.
    EXPECT_EQ(result.exitCode, bad.exitCode) << result.err;
    EXPECT_NE(result.err.find(bad.message), std::string::npos) << result.err;
  }
}

}  // namespace
