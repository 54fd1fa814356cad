// The career bot in the real binary: on a fixed save it buys what its strategy says
// through the shops' own controls (bar buttons, cells, tiles scrolled into view) and the
// save holds it; a new player's first run pays for every pop and ends with a purchase
// affordable; and the flags it needs are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/storage/sqlite_saved_values.h"
#include "tests/e2e/binary_runner.h"

namespace {

using namespace e2e;
using json = nlohmann::json;

// The shops' data, as the shops read it.
const json& Upgrades() {
  static const json rows = json::parse(ReadFile(fs::path(POPWAVE_CONTENT_DIR) / "upgrades.json"))["upgrades"];
  return rows;
}
const json& Themes() {
  static const json list = json::parse(ReadFile(fs::path(POPWAVE_CONTENT_DIR) / "themes.json"))["themes"];
  return list;
}
int LevelsOf(const json& row) {
  const double levels = (row["maxValue"].get<double>() - row["startingValue"].get<double>()) /
                        row["valueIncrement"].get<double>();
  return static_cast<int>(levels + 0.5);
}
int PriceAt(const json& row, int level) {
  return row["startPrice"].get<int>() + row.value("upgradePrice", 10) * level;
}

class CareerRunTest : public BinaryTest {
 protected:
  void Save(const std::vector<std::pair<std::string, int>>& values) const {
    auto store = SqliteSavedValues::Open((dir / "save.db").string());
    for (const auto& [key, value] : values) store->SetInt(key, value);
  }
  int Saved(const std::string& key, int defaultValue) const {
    return SqliteSavedValues::Open((dir / "save.db").string())->GetInt(key, defaultValue);
  }
  std::vector<json> ReadTrace(const fs::path& path) const {
    std::vector<json> events;
    for (const std::string& line : Lines(ReadFile(path))) events.push_back(json::parse(line));
    return events;
  }
};

// Everything bought but the last level of the last row and the last two themes, with the
// cash for exactly those: the strategy buys the level first (upgrades come first), then
// the cheaper theme and the dearer one, whose tiles lie below the list's first view.
TEST_F(CareerRunTest, OnAFixedSaveItBuysWhatTheStrategySaysThroughTheShopsControls) {
  std::vector<std::pair<std::string, int>> save{{"tutwatch", 1}, {"menutut", 1}};
  const json& rows = Upgrades();
  for (size_t i = 0; i + 1 < rows.size(); ++i) save.emplace_back(rows[i]["saveKeyName"], LevelsOf(rows[i]));
  const json& last = rows.back();
  const std::string lastKey = last["saveKeyName"];
  const int lastLevel = LevelsOf(last) - 1;
  save.emplace_back(lastKey, lastLevel);
  const int themeCount = static_cast<int>(Themes().size());
  ASSERT_GE(themeCount, 12) << "the last two tiles must lie below the first view of the list";
  for (int id = 0; id < themeCount - 2; ++id) save.emplace_back("t" + std::to_string(id), 1);
  const int levelPrice = PriceAt(last, lastLevel);
  const int cheaper = Themes()[static_cast<size_t>(themeCount - 2)]["price"];
  const int dearer = Themes()[static_cast<size_t>(themeCount - 1)]["price"];
  save.emplace_back("cash", levelPrice + cheaper + dearer);
  Save(save);

  const fs::path trace = dir / "career.trace", csv = dir / "career.csv";
  RunResult run = Run({"--bot", "--career", "1", "--seed", "1", "--size", "270x480", "--trace", trace.string(),
                       "--career-csv", csv.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  // Before the run: the presses that bought it, and nothing else pressed.
  const std::vector<json> events = ReadTrace(trace);
  std::vector<std::string> clicks;
  std::vector<json> purchases;
  bool played = false;
  for (const json& e : events) {
    if (e["event"] == "scene" && e["index"] == 1) played = true;
    if (e["event"] == "upgrade" || e["event"] == "themeBought") {
      EXPECT_FALSE(played) << "nothing is left to buy after the run: " << e;
      purchases.push_back(e);
    }
    if (!played && e["event"] == "click") clicks.push_back(e["control"]);
    EXPECT_NE(e["event"], "noCash") << e;
  }
  const std::string first = "Theme" + std::to_string(themeCount - 2), second = "Theme" + std::to_string(themeCount - 1);
  EXPECT_EQ(clicks, (std::vector<std::string>{"UpgradesButton", "Upgrade_" + lastKey, "ThemesButton", first, second,
                                              "HomeButton", "StartButton"}));
  ASSERT_EQ(purchases.size(), 3u);
  EXPECT_EQ(purchases[0]["key"], lastKey);
  EXPECT_EQ(purchases[0]["price"], levelPrice);
  EXPECT_EQ(purchases[1]["id"], themeCount - 2);
  EXPECT_EQ(purchases[1]["price"], cheaper);
  EXPECT_EQ(purchases[2]["id"], themeCount - 1);
  EXPECT_EQ(purchases[2]["cash"], 0) << "it spent exactly what the prices asked";

  // The save holds it.
  EXPECT_EQ(Saved(lastKey, 0), lastLevel + 1);
  EXPECT_EQ(Saved("t" + std::to_string(themeCount - 2), 0), 1);
  EXPECT_EQ(Saved("t" + std::to_string(themeCount - 1), 0), 1);
  EXPECT_EQ(Saved("st", -1), themeCount - 1) << "a bought theme is selected";
  int lastCash = -1;
  for (const json& e : events)
    if (e["event"] == "cash") lastCash = e["value"];
  EXPECT_EQ(Saved("cash", -1), lastCash) << "the run's earnings are kept";

  // Its report: the line of the visit before the run, the milestones all reached there.
  const std::vector<std::string> out = Lines(run.out);
  ASSERT_GE(out.size(), 2u) << run.out;
  const std::string expected = "before run 1: bought " + std::string(last["title"]) + " level " +
                               std::to_string(lastLevel + 1) + " (" + std::to_string(levelPrice) + "), theme " +
                               std::to_string(themeCount - 2) + " (" + std::to_string(cheaper) + "), theme " +
                               std::to_string(themeCount - 1) + " (" + std::to_string(dearer) + "); cash 0";
  EXPECT_EQ(out[0].rfind(expected, 0), 0u) << out[0];
  EXPECT_EQ(out[1].rfind("run 1: wave ", 0), 0u) << out[1];
  EXPECT_NE(run.out.find("| every upgrade maxed | 0 |"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("| every theme owned | 0 |"), std::string::npos) << run.out;
  const std::vector<std::string> table = Lines(ReadFile(csv));
  ASSERT_EQ(table.size(), 3u) << "the header, the visit before the run and the run";
  EXPECT_EQ(table[1].rfind("0,", 0), 0u) << table[1];
  EXPECT_EQ(table[2].rfind("1,", 0), 0u) << table[2];
}

// A new player's first run, played as a new player plays it: every pop pays something,
// and the run ends with the first purchase affordable.
TEST_F(CareerRunTest, ANewPlayersFirstRunPaysForEveryPopAndEndsWithAPurchaseAffordable) {
  const fs::path trace = dir / "career.trace";
  RunResult run = Run({"--bot", "--bot-skill", "casual", "--career", "1", "--seed", "7", "--size", "270x480",
                       "--trace", trace.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  int pops = 0;
  for (const json& e : ReadTrace(trace)) {
    if (e["event"] == "lose") break;
    if (e["event"] != "pop") continue;
    ++pops;
    EXPECT_GT(e["reward"].get<int>(), 0) << e;
  }
  EXPECT_GT(pops, 10) << "the run popped enemies";
  int cheapest = Upgrades()[0]["startPrice"];
  for (const json& row : Upgrades()) cheapest = std::min(cheapest, row["startPrice"].get<int>());
  int spent = 0, bought = 0;
  for (const json& row : Upgrades()) {
    const int level = Saved(row["saveKeyName"], 0);
    for (int l = 0; l < level; ++l) spent += PriceAt(row, l);
    bought += level;
  }
  for (size_t id = 0; id < Themes().size(); ++id)
    if (Saved("t" + std::to_string(id), 0) == 1) spent += Themes()[id].value("price", 0);
  EXPECT_GE(Saved("cash", 0) + spent, cheapest) << "what the run left covers a first purchase";
  // The shops open once the first run has reached the first boss wave; then it buys.
  if (Saved("tutwatch", 0) == 1) {
    EXPECT_GT(bought, 0) << run.out;
  }
  EXPECT_EQ(Lines(run.out)[0].rfind("run 1: wave ", 0), 0u) << run.out;
}

TEST_F(CareerRunTest, ItsFlagsAreChecked) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases{
      {{"--career", "3"}, "--career needs --bot"},
      {{"--bot", "--career", "0"}, "--career: '0' is not a number of runs from 1 to 100000"},
      {{"--bot", "--career", "2", "--runs", "2"}, "--career and --runs cannot be combined"},
      {{"--bot", "--career-csv", "x.csv"}, "--career-csv needs --career"},
      {{"--bot", "--bot-skill", "pro"}, "--bot-skill: 'pro' is not a skill: casual, steady or expert"},
      {{"--bot-skill", "casual"}, "--bot-skill needs --bot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    RunResult run = Run(c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  RunResult help = Run({"--help"});
  for (const char* flag : {"--bot-skill NAME", "--career N", "--career-csv FILE"})
    EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
  RunResult unwritable = Run({"--bot", "--career", "1", "--career-csv", (dir / "no" / "such" / "c.csv").string()});
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_NE(unwritable.err.find("cannot write the career's table"), std::string::npos) << unwritable.err;
}

}  // namespace
