// End-to-end runs of the real binary: the command line, touch scripts, screenshots of the
// demo scene and content errors. Every run saves into its own temporary folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/application.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/input_backend.h"
#include "platform/particle_system.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/sdl/screenshot.h"
#include "scenes/demo_scene.h"
#include "tests/e2e/binary_runner.h"

namespace {

using namespace e2e;

// Starts the real binary with chosen flags and judges it from outside, by its exit code, its two
// output streams and the screenshot it saves. For the demo scene, a second copy runs inside the
// test process with the same seeds, picture size and frame time, which tells the tests at which
// pixel a body must be before they look at the picture or aim a scripted touch. These runs pass no
// --size, so the size here has to be the one the binary takes by itself. The parametrised tests
// put one check to a table of bad flags or damaged content files.
constexpr int kWidth = 540, kHeight = 960;
// The runs pass the same number as text in --fixed-dt; with another step the replayed bodies would
// end up elsewhere than the binary's.
constexpr float kFixedDt = 0.0166f;
// The demo scene as the binary runs it with --seed 1 --fixed-dt 0.0166, stepped here in the
// test's own process, to learn where every body is after some frames.
class DemoReplay {
 public:
  // Content folder, random generators, screen size and input are shared by the whole process, so
  // each is set before the scene is built, and loading the scene comes last.
  DemoReplay() {
    Application::SetContentDirectory(POPWAVE_CONTENT_DIR);
    Random::Seed(1);
    ParticleSystem::SeedRandom(1);
    Screen::SetSize(kWidth, kHeight);
    InputBackend::State() = {};
    content = DemoContent::Load();
    // The builder keeps a pointer to this replay, so a replay must not be copied or moved once
    // made.
    engine.AddScene(1, "Demo", [this](Scene& scene) { BuildDemoScene(scene, content); });
    engine.LoadScene(1);
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine.RunFrame(kFixedDt);
  }

  struct Body {
    int kind;
    int xPx;
    int yFromTopPx;
  };
  std::vector<Body> Bodies() const {
    std::vector<Body> bodies;
    const Camera* camera = Camera::Main(engine.scene());
    for (const DemoBody* body : engine.scene().FindAll<DemoBody>()) {
      Vec3 screen = camera->WorldToScreenPoint(body->object().Position(), {kWidth, kHeight});
      // Screen y counts up from the bottom and image rows down from the top, so 0 becomes row 959.
      // The casts drop the fraction, giving the pixel the point lies in.
      bodies.push_back({body->kind, static_cast<int>(screen.x), kHeight - 1 - static_cast<int>(screen.y)});
    }
    return bodies;
  }

 private:
  // Declared before the engine, so it is destroyed after it and outlives the builder that refers
  // to it.
  DemoContent content;
  Engine engine;
};

// The channel (0 red, 1 green, 2 blue) that leads in the body colour of each enemy sprite.
int LeadingChannelOfKind(int kind) {
  // Indexed by kind, which must be 0 to 4; a further enemy kind needs its entry here first.
  static const int leading[] = {1, 2, 2, 0, 0};  // mint, sky, violet, coral, gold
  return leading[kind];
}

TEST_F(BinaryTest, VersionIsTheProjectVersion) {
  std::smatch match;
  // The match holds iterators into this string, so the text has to stay alive until the version is
  // read from it below.
  const std::string cmake = ReadFile(fs::path(POPWAVE_SOURCE_DIR) / "CMakeLists.txt");
  ASSERT_TRUE(std::regex_search(cmake, match, std::regex(R"(project\(popwave VERSION ([0-9.]+))")));
  RunResult run = Run({"--version"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "popwave " + match[1].str() + "\n");
}

TEST_F(BinaryTest, HelpListsTheFlags) {
  RunResult run = Run({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  for (const char* flag : {"--fullscreen", "--size", "--save", "--frames", "--fixed-dt", "--seed", "--script",
                           "--screenshot", "--headless", "--content"})
    EXPECT_NE(run.out.find(flag), std::string::npos) << flag;
}

struct BadFlags {
  std::vector<std::string> args;
  std::string message;
};

// BinaryTest is already a gtest fixture, so only the parameter half is added; TestWithParam would
// bring in a second Test base.
class BadFlagsTest : public BinaryTest, public ::testing::WithParamInterface<BadFlags> {};

TEST_P(BadFlagsTest, ExitWithTwoAMessageAndTheUsage) {
  RunResult run = Run(GetParam().args);
  EXPECT_EQ(run.exitCode, 2);
  std::vector<std::string> lines = Lines(run.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "popwave: " + GetParam().message);
  EXPECT_NE(run.err.find("usage: popwave"), std::string::npos);
  EXPECT_EQ(run.out, "");
}

// Both spellings occur, a value as the next argument and one after an equals sign. Some values
// cannot be read at all, like the size 540, and others can but are out of range, like 10x10.
INSTANTIATE_TEST_SUITE_P(
    Flags, BadFlagsTest,
    ::testing::Values(BadFlags{{"--bogus"}, "unknown option '--bogus'"},
                      BadFlags{{"level1"}, "unexpected argument 'level1'"},
                      BadFlags{{"--size", "540"}, "--size: '540' is not a size like 540x960"},
                      BadFlags{{"--size=10x10"}, "--size: '10x10' is not a size between 100x100 and 16384x16384"},
                      BadFlags{{"--safe-insets", "100,0,80"}, "--safe-insets: '100,0,80' is not four pixel counts like 102,0,68,0 (top,right,bottom,left)"},
                      BadFlags{{"--safe-insets", "100,-1,80,0"}, "--safe-insets: '100,-1,80,0' is not four pixel counts from 0 to 16384 like 102,0,68,0 (top,right,bottom,left)"},
                      BadFlags{{"--safe-insets", "1,2,3,4,5"}, "--safe-insets: '1,2,3,4,5' is not four pixel counts from 0 to 16384 like 102,0,68,0 (top,right,bottom,left)"},
                      BadFlags{{"--frames", "0"}, "--frames: '0' is not a frame count of 1 or more"},
                      BadFlags{{"--fixed-dt", "-0.1"}, "--fixed-dt: '-0.1' is not a frame time in seconds above 0 and at most 1"},
                      BadFlags{{"--seed", "-3"}, "--seed: '-3' is not a seed from 0 to 4294967295"},
                      BadFlags{{"--frames"}, "--frames needs a value"},
                      // The next option is no value: no file named "--fixed-dt" is made.
                      BadFlags{{"--save", "--fixed-dt", "0.1"}, "--save needs a value (found the option '--fixed-dt')"},
                      BadFlags{{"--script=--frames", "5"}, "--script needs a value (found the option '--frames')"}));

TEST_F(BinaryTest, AnOptionGivenAsAPathCreatesNoFile) {
  RunResult run = Run({"--save", "--fixed-dt", "0.1", "--frames", "1"});
  EXPECT_EQ(run.exitCode, 2);
  // A bare name would be created in the working directory, which the binary inherits from the test
  // process.
  EXPECT_FALSE(fs::exists("--fixed-dt"));
  EXPECT_FALSE(fs::exists(dir / "--fixed-dt"));
}

TEST_F(BinaryTest, AScriptThatIsADirectoryOrTooLargeStopsTheRunWithOne) {
  const fs::path folder = dir / "scripts";
  fs::create_directories(folder);
  struct Case {
    std::string script;
    std::string error;
  };
  // /dev/zero never ends, so the script reader has to stop at its limit while reading; one that
  // waited for the end of the file would not finish.
  const std::vector<Case> cases = {
      {folder.string(), "error: " + folder.string() + ": cannot read the touch script: it is a directory"},
      {"/dev/zero", "error: /dev/zero: the touch script is larger than the limit of 4 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    RunResult run = Run({"--frames", "5", "--script", c.script});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(Lines(run.err), std::vector<std::string>{c.error});
  }
}

TEST_F(BinaryTest, MalformedScriptLineStopsTheRunBeforeItStarts) {
  fs::path script = Write("taps.txt", "# two taps\n0.0 0 began 10 10 1\n0.1 0 lifted 10 10 1\n");
  RunResult run = Run({"--frames", "5", "--script", script.string()});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_EQ(Lines(run.err), std::vector<std::string>{"error: " + script.string() +
                                                      ":3: phase 'lifted' is not one of began, moved, ended, canceled"});
}

TEST_F(BinaryTest, ScreenshotShowsTheBackgroundAndEveryBodyWhereThePhysicsPutIt) {
  const fs::path png = dir / "shot.png";
  RunResult run = Run({"--demo", "--frames", "30", "--fixed-dt", "0.0166", "--seed", "1", "--screenshot", png.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  RgbaImage image = Screenshot::Read(png.string());
  ASSERT_EQ(image.widthPx, kWidth);
  ASSERT_EQ(image.heightPx, kHeight);

  // The corner is background.svg's navy (#0d1533, a little darker under the vignette),
  // not the camera's clear colour (15, 18, 31) and not black.
  auto corner = image.At(2, 2);
  EXPECT_NEAR(corner[0], 12, 6);
  EXPECT_NEAR(corner[1], 19, 6);
  // Blue is what tells the background from the clear colour: 48 give or take 6 stays well above
  // 31, while the clear colour's red 15 and green 18 would pass the two checks above.
  EXPECT_NEAR(corner[2], 48, 6);

  DemoReplay replay;
  replay.Frames(30);
  std::vector<DemoReplay::Body> bodies = replay.Bodies();
  ASSERT_EQ(bodies.size(), 12u);
  for (const DemoReplay::Body& body : bodies) {
    auto pixel = image.At(body.xPx, body.yFromTopPx);
    const int lead = LeadingChannelOfKind(body.kind);
    // 120 is far above the background's 48 or so of blue, so a body missing from its place fails
    // here even when blue leads.
    EXPECT_GE(pixel[lead], 120) << "kind " << body.kind << " at " << body.xPx << "," << body.yFromTopPx;
    for (int c = 0; c < 3; ++c) {
      if (c == lead) continue;
      EXPECT_GE(pixel[lead], pixel[c]) << "kind " << body.kind << " at " << body.xPx << "," << body.yFromTopPx;
    }
  }
}

// White text (the wave title) drawn in the rows from the top down to rows.
int WhitePixelsInTopRows(const RgbaImage& image, int rows) {
  int count = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < image.widthPx; ++x) {
      auto p = image.At(x, y);
      if (p[0] > 220 && p[1] > 220 && p[2] > 220) ++count;
    }
  return count;
}

TEST_F(BinaryTest, SafeInsetsLayTheHudOutBelowThePhonesNotch) {
  auto shot = [&](std::vector<std::string> extra) {
    const fs::path png = dir / "hud.png";
    std::vector<std::string> args{"--scene", "1", "--frames", "30", "--fixed-dt", "0.0166", "--seed", "1",
                                  "--screenshot", png.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    RunResult run = Run(args);
    // Fatal assertions need a function that returns void, and this lambda returns the image, so a
    // failed run is only recorded here.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return Screenshot::Read(png.string());
  };
  // Without insets the wave title sits in the top 200 rows; a 250-pixel notch pushes it and
  // the rest of the HUD below, while the field's background still reaches the top edge.
  EXPECT_GT(WhitePixelsInTopRows(shot({}), 200), 100);
  const RgbaImage notched = shot({"--safe-insets", "250,0,100,0"});
  EXPECT_EQ(WhitePixelsInTopRows(notched, 200), 0);
  auto top = notched.At(kWidth / 2, 2);
  EXPECT_GT(top[2], top[0]) << "the field's navy background under the notch";
}

TEST_F(BinaryTest, ScriptedTouchOnABodyMakesABurstAndOneOnEmptyFieldDoesNotHitABody) {
  // The touch is delivered in frame 17, the first to start at 0.25 s of game time or later;
  // one frame earlier the body is a physics step away from where it will be.
  DemoReplay replay;
  // Frame 16 starts after 15 steps, at 0.249 s, just short of the touch; frame 17 starts at 0.2656
  // s. Replaying 16 frames gives the positions that frame 17 finds.
  replay.Frames(16);
  DemoReplay::Body body = replay.Bodies().at(0);
  // Touch scripts count y up from the bottom, so the flip in Bodies is undone: row 959 goes back
  // to 0.
  const int yPx = kHeight - 1 - body.yFromTopPx;
  fs::path script = Write("taps.txt", "0.25 0 began " + std::to_string(body.xPx) + " " + std::to_string(yPx) +
                                          " 1\n0.30 0 ended " + std::to_string(body.xPx) + " " +
                                          std::to_string(yPx) + " 1\n"
                                          "0.40 1 began 3 3 1\n0.45 1 ended 3 3 1\n");
  // 40 frames cover 0.66 s of game time, enough for the last line of the script at 0.45 s.
  RunResult run = Run({"--demo", "--frames", "40", "--fixed-dt", "0.0166", "--seed", "1", "--script", script.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> hits, bursts;
  for (const std::string& line : Lines(run.err)) {
    if (line.starts_with("demo: touch on ")) hits.push_back(line);
    if (line.starts_with("demo: burst at ")) bursts.push_back(line);
  }
  ASSERT_EQ(hits.size(), 1u) << run.err;
  EXPECT_NE(hits[0].find("body 0 "), std::string::npos) << hits[0];
  // Both touches make a burst, on a body or not; the single hit above is what sets the two apart.
  ASSERT_EQ(bursts.size(), 2u) << run.err;
  EXPECT_EQ(bursts[1], "demo: burst at 3, 3 px");
}

struct BrokenContent {
  std::string file;  // inside the content folder
  bool remove;       // remove it, or else overwrite it with text
};

class BrokenContentTest : public BinaryTest, public ::testing::WithParamInterface<BrokenContent> {};

TEST_P(BrokenContentTest, StopsWithOneLineNamingTheFileBeforeAWindowOpens) {
  // The damage is done to a copy, so the content that other tests use stays whole.
  fs::path content = CopyOfContent();
  fs::path file = content / GetParam().file;
  if (GetParam().remove)
    fs::remove(file);
  else
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "this is not what the name says";
  RunResult run = Run({"--demo", "--frames", "1", "--content", content.string()});
  EXPECT_NE(run.exitCode, 0);
  std::vector<std::string> lines = Lines(run.err);
  ASSERT_EQ(lines.size(), 1u) << run.err;  // and so no window: it would have said "video: ..."
  EXPECT_EQ(lines[0].rfind("error: ", 0), 0u) << lines[0];
  // Only the file's own name is looked for, so the message may write the folders before it in any
  // form.
  EXPECT_NE(lines[0].find(fs::path(GetParam().file).filename().string()), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenContentTest,
                         ::testing::Values(BrokenContent{"sprites/enemy_3.svg", true},
                                           BrokenContent{"sprites/particle.svg", false},
                                           BrokenContent{"sounds/pop.wav", false}));

}  // namespace
