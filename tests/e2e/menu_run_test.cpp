// The real binary from the menu, pressing named controls the way a player would: a new
// player's menu, a run and the way back; a returning player's menu tutorial, a bought
// upgrade that the next run plays with, and a restart that keeps the purchase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/storage/sqlite_saved_values.h"
#include "tests/e2e/binary_runner.h"

namespace {

using namespace e2e;
using json = nlohmann::json;

// Drives the real binary from the menu with scripted or bot input and judges it by what it leaves
// behind: the exit code, printed text, a JSON trace and the values in save.db. A test first puts
// the save in the state it needs, then runs the binary for a fixed number of frames, and only then
// reads the trace and the save. Trace lines become JSON events in file order, which the checks
// filter by event name. Runs within one test share the same save, so a later run starts from what
// an earlier one stored.
constexpr float kFrameSeconds = 0.0166f;

class MenuRunTest : public BinaryTest {
 protected:
  // A tap on the named control at time t (seconds).
  static std::string Tap(float t, const std::string& control) {
    // Two script lines for finger 0 at pressure 1: a tap at 1 s on StartButton gives "1.000000 0
    // began @StartButton 1" and "1.050000 0 ended @StartButton 1".
    return std::to_string(t) + " 0 began @" + control + " 1\n" + std::to_string(t + 0.05f) + " 0 ended @" + control +
           " 1\n";
  }
  RunResult RunMenu(float seconds, const std::string& script, const fs::path& trace) {
    // The length is in game seconds and is cut to whole frames: 6 / 0.0166 gives 361. It has to
    // reach past the last tap of the script, with time for what that tap sets off.
    return Run({"--frames", std::to_string(static_cast<int>(seconds / kFrameSeconds)), "--fixed-dt",
                std::to_string(kFrameSeconds), "--seed", "3", "--size", "270x480", "--script",
                Write("menu.txt", script).string(), "--trace", trace.string()});
  }
  static std::vector<json> ReadTrace(const fs::path& path) {
    std::vector<json> events;
    // A line that is not valid JSON makes parse throw, which fails the test.
    for (const std::string& line : Lines(ReadFile(path))) events.push_back(json::parse(line));
    return events;
  }
  static std::vector<json> Named(const std::vector<json>& events, const std::string& name) {
    std::vector<json> found;
    // Matches are copied in trace order. Each event needs an "event" key, because operator[] on a
    // const json cannot add a missing one.
    for (const json& e : events)
      if (e["event"] == name) found.push_back(e);
    return found;
  }
  // Scene loads in order with repeats kept, so a scene that loads again shows up as {0, 0}.
  static std::vector<int> SceneIndexes(const std::vector<json>& events) {
    std::vector<int> indexes;
    for (const json& e : Named(events, "scene")) indexes.push_back(e["index"].get<int>());
    return indexes;
  }
  // Call this before starting the binary; the store is local, so the test no longer holds it when
  // the run begins.
  void Save(std::initializer_list<std::pair<const char*, int>> values) const {
    auto store = SqliteSavedValues::Open((dir / "save.db").string());
    for (auto [key, value] : values) store->SetInt(key, value);
  }
  // Opens the file anew on each call, so it reads what the finished run stored. Pass a default the
  // game would not store, or a missing key looks like a saved one.
  int Saved(const char* key, int defaultValue) const {
    return SqliteSavedValues::Open((dir / "save.db").string())->GetInt(key, defaultValue);
  }
};

TEST_F(MenuRunTest, ANewPlayerStartsFromTheMenuAndComesBackToIt) {
  const fs::path trace = dir / "run.trace";
  // The first run is the tutorial run: its first message comes a second into the run.
  const std::string script = Tap(1.0f, "StartButton") + Tap(3.4f, "TutorialNext") + Tap(4.0f, "PauseButton") +
                             Tap(4.5f, "PauseMenuButton");
  // The last tap is at 4.5 s, which leaves 1.5 s for the menu to load again.
  RunResult run = RunMenu(6.0f, script, trace);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto events = ReadTrace(trace);
  EXPECT_EQ(SceneIndexes(events), (std::vector<int>{0, 1, 0})) << "menu, run, menu";
  std::vector<std::string> clicks;
  for (const json& c : Named(events, "click")) clicks.push_back(c["control"]);
  EXPECT_EQ(clicks, (std::vector<std::string>{"StartButton", "TutorialNext", "PauseButton", "PauseMenuButton"}));
  EXPECT_FALSE(Named(events, "wave_start").empty()) << "the run played";
  EXPECT_TRUE(Named(events, "menu_tutorial").empty()) << "no menu tutorial before the in-play one";

  // A new player's menu shows no shops: their control is not there to press.
  RunResult shops = RunMenu(2.0f, Tap(1.0f, "UpgradesButton"), dir / "shops.trace");
  // Naming a control that is not on screen ends the run with an error, so here the failure is the
  // proof that the button is absent.
  EXPECT_NE(shops.exitCode, 0);
  EXPECT_NE(shops.err.find("no control named 'UpgradesButton' is shown"), std::string::npos) << shops.err;
}

TEST_F(MenuRunTest, AReturningPlayerReadsTheMenuTutorialBuysAnUpgradeAndPlaysWithIt) {
  // tutwatch alone makes the player a returning one; menutut is left unset so that the menu
  // tutorial still comes up.
  Save({{"tutwatch", 1}, {"cash", 1000}});
  const fs::path trace = dir / "run.trace";
  std::string script;
  // One tap per page, at 1.0, 1.8, 2.6 and 3.4 s, all before the shop is opened at 4.4 s.
  for (int page = 0; page < 4; ++page) script += Tap(1.0f + 0.8f * static_cast<float>(page), "MenuTutorialNext");
  script += Tap(4.4f, "UpgradesButton") + Tap(5.2f, "Upgrade_upGrowth") + Tap(5.8f, "HomeButton") +
            Tap(6.6f, "StartButton");
  RunResult run = RunMenu(8.0f, script, trace);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto events = ReadTrace(trace);
  std::vector<int> pages;
  for (const json& p : Named(events, "menu_tutorial")) pages.push_back(p["page"].get<int>());
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 3}));
  ASSERT_EQ(Named(events, "upgrade").size(), 1u);
  // Stays 0 if slot 0 is never traced, so a missing value fails the check below as well.
  float growth = 0;
  for (const json& v : Named(events, "upgradeValue"))
    if (v["slot"] == 0) growth = v["value"].get<float>();
  EXPECT_FLOAT_EQ(growth, 1.1f) << "the run plays with the growth bought";
  EXPECT_EQ(SceneIndexes(events), (std::vector<int>{0, 1}));
  EXPECT_EQ(Saved("upGrowth", 0), 1);
  // 1000 was saved at the start, so the visit costs 150 net.
  EXPECT_EQ(Saved("cash", 0), 850);
  EXPECT_EQ(Saved("menutut", 0), 1);

  // A restart keeps the purchase: a run opened straight in the play scene plays with it.
  const fs::path again = dir / "again.trace";
  // This is a new process, so the growth can only come from the save. Three frames are enough, as
  // the upgrade values are traced at the start of a run.
  RunResult restart = Run({"--scene", "1", "--frames", "3", "--trace", again.string()});
  ASSERT_EQ(restart.exitCode, 0) << restart.err;
  // Cleared so that the 1.1 found in the first run cannot pass for the second.
  growth = 0;
  // Named returns copies, so the loop does not depend on the temporary trace it was given.
  for (const json& v : Named(ReadTrace(again), "upgradeValue"))
    if (v["slot"] == 0) growth = v["value"].get<float>();
  EXPECT_FLOAT_EQ(growth, 1.1f);
}

TEST_F(MenuRunTest, ErasingAllProgressAsksFirstAndShowsTheMenuAfresh) {
  // With both tutorial flags set the taps reach the menu's own buttons straight away; the other
  // values are there to be erased.
  Save({{"tutwatch", 1}, {"menutut", 1}, {"cash", 1000}, {"upGrowth", 3}});
  const fs::path trace = dir / "run.trace";
  // The pop-up is opened twice, cancelled at 2.6 s and confirmed at 4.0 s, so the trace can tell
  // asking from erasing.
  const std::string script = Tap(1.0f, "ThemesButton") + Tap(2.0f, "EraseButton") + Tap(2.6f, "EraseCancelButton") +
                             Tap(3.4f, "EraseButton") + Tap(4.0f, "EraseConfirmButton");
  RunResult run = RunMenu(5.5f, script, trace);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto events = ReadTrace(trace);
  EXPECT_EQ(Named(events, "erase_progress").size(), 1u) << "the first pop-up was cancelled";
  EXPECT_EQ(SceneIndexes(events), (std::vector<int>{0, 0})) << "the menu loads again with the defaults";
  // Getting the default -1 back means the key is gone from the save, not merely set to 0.
  EXPECT_EQ(Saved("cash", -1), -1);
  EXPECT_EQ(Saved("upGrowth", -1), -1);
  EXPECT_EQ(Saved("tutwatch", -1), -1);
}

// A finger that lands on the pause button (a bot going for an enemy under it, here a
// script) opens the pause panel; the bot presses resume and plays on instead of waiting
// there for ever.
TEST_F(MenuRunTest, TheBotResumesAGameThatWasPaused) {
  // Neither tutorial should hold the bot up: a run must be on screen by 4.0 s, or the scripted
  // press would find no PauseButton and end the binary with an error.
  Save({{"tutwatch", 1}, {"menutut", 1}});
  const fs::path trace = dir / "run.trace";
  RunResult run = Run({"--bot", "--frames", std::to_string(static_cast<int>(8.0f / kFrameSeconds)), "--fixed-dt",
                       std::to_string(kFrameSeconds), "--seed", "3", "--size", "270x480", "--script",
                       Write("pause.txt", Tap(4.0f, "PauseButton")).string(), "--trace", trace.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> clicks;
  for (const json& e : Named(ReadTrace(trace), "click")) clicks.push_back(e["control"].get<std::string>());
  const auto pause = std::find(clicks.begin(), clicks.end(), "PauseButton");
  ASSERT_NE(pause, clicks.end()) << "the script paused the run";
  // The search starts at the pause click, so a resume counts only if it comes after it.
  EXPECT_NE(std::find(pause, clicks.end(), "ResumeButton"), clicks.end()) << "the bot resumed it";
  std::vector<float> scales;
  for (const json& e : Named(ReadTrace(trace), "time_scale")) scales.push_back(e["value"].get<float>());
  ASSERT_FALSE(scales.empty());
  // Only the last change matters here: a run still paused would end on 0.
  EXPECT_EQ(scales.back(), 1.0f) << "the run goes on at full speed";
}

TEST_F(MenuRunTest, TheBotPlaysRunsFromTheMenuAndPrintsTheirTable) {
  RunResult run = Run({"--bot", "--runs", "2", "--seed", "2", "--size", "270x480"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto lines = Lines(run.out);
  // By index: 0 and 1 are the runs, 2 and 3 the header, 4 and 5 the rows, 6 to 8 the figures.
  ASSERT_EQ(lines.size(), 2u + 2u + 2u + 3u) << run.out;  // two runs, the header, two rows, three figures
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(lines[static_cast<size_t>(i)]);
    int number = 0, wave = 0, cash = 0;
    float game = 0, wall = 0;
    // sscanf returns the number of values it filled, so 5 means the wording matched as far as the
    // last number.
    ASSERT_EQ(std::sscanf(lines[static_cast<size_t>(i)].c_str(), "run %d: wave %d, cash %d, game %f s, wall %f s", &number,
                          &wave, &cash, &game, &wall),
              5);
    EXPECT_EQ(number, i + 1);
    EXPECT_GE(wave, 2) << "a steady player clears the first wave";
    EXPECT_GE(cash, 0);
    EXPECT_GT(game, 10);
  }
  EXPECT_EQ(lines[2], "| run | wave | cash earned | game s | wall s |");
  // rfind with position 0 can match only at the start of the line, which makes this a prefix
  // check.
  EXPECT_EQ(lines[6].rfind("| mean |", 0), 0u);
  // The test stores nothing beforehand, so a value of 2 or more was written by the bot's runs.
  EXPECT_GE(Saved("bestWave", 0), 2) << "the runs played on the given save";

  RunResult bad = Run({"--runs", "2"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("--runs needs --bot"), std::string::npos) << bad.err;
}

}  // namespace
