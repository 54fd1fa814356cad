// upgrades.json: the real table loads in slot order with an economy a new player can
// start on, and every mistake stops the load with one line naming the bad value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/memory_saved_values.h"
#include "platform/saved_values.h"
#include "scenes/content.h"
#include "scenes/content_reader.h"

namespace {

using UpgradeType = UpgradeUI::UpgradeType;

// Only the tests of the shipped table read from here. The others build their JSON in memory.
const std::string kContentDir = std::string(POPWAVE_SOURCE_DIR) + "/content";

// A valid row, which tests then change in one place. It climbs from 1 to 2 in steps of 0.25, so it
// has four levels. The key is a parameter because no two rows may share one.
nlohmann::json Row(const std::string& key) {
  return {{"title", "Row " + key}, {"type", "Multiplier"},  {"saveKeyName", key},      {"startPrice", 100},
          {"upgradePrice", 50},    {"startingValue", 1},    {"valueIncrement", 0.25}, {"maxValue", 2}};
}

// The smallest table the loader accepts: six rows, an even number, with the keys k0 to k5.
nlohmann::json SixRows() {
  nlohmann::json rows = nlohmann::json::array();
  for (int i = 0; i < 6; ++i) rows.push_back(Row("k" + std::to_string(i)));
  return {{"upgrades", rows}};
}

// Gives the loader's message, or an empty string when the table is accepted. Only ContentError is
// caught, so any other exception escapes and fails the test.
std::string ErrorOf(const nlohmann::json& json) {
  try {
    ParseUpgrades(json, "upgrades.json");
  } catch (const ContentError& error) {
    return error.what();
  }
  return "";
}

TEST(ContentUpgradesTest, TheRealTableHasTheSixSlotsInOrderAndAFairStart) {
  const auto rows = ParseUpgrades(ReadContentFile(kContentDir, "upgrades.json"), "upgrades.json");
  // Asserted because the code below reads rows by slot, and the types vector has just six entries.
  ASSERT_EQ(rows.size(), 6u);
  // The order matters because the game reads rows by position: slot 1 is the spawn rate, slot 3
  // the starting wave and slot 4 the cash per pop. Swapping two rows in the file would swap their
  // meaning.
  const std::vector<UpgradeType> types{UpgradeType::Multiplier, UpgradeType::Multiplier, UpgradeType::Percentage,
                                       UpgradeType::Value,      UpgradeType::Cash,       UpgradeType::Cash};
  int cheapest = rows[0].startPrice;
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].title);
    EXPECT_EQ(rows[i].type, types[i]);
    EXPECT_FALSE(rows[i].title.empty());
    cheapest = std::min(cheapest, rows[i].startPrice);
  }
  // A new player starts with 100 and earns about that much again in a first run: the
  // first purchase comes after it, not before.
  EXPECT_GT(cheapest, 100);
  // Together with the line above, the cheapest upgrade costs from 101 to 160: out of reach with
  // the opening 100, but affordable after roughly one run.
  EXPECT_LE(cheapest, 160);
  EXPECT_EQ(rows[3].startingValue, 1) << "the first wave of a run without that upgrade stays wave 1";
  // The spawn rate is used as a divisor, so it may not start at 0.
  EXPECT_GT(rows[1].startingValue, 0);
  // A pop pays 2 x (slot 4 + the kind's difficulty - 1), truncated: the smallest kind
  // (difficulty 1) of a player who bought nothing must pay something.
  EXPECT_GT(2 * static_cast<int>(rows[4].startingValue + 1 - 1), 0) << "a new player's commonest pop pays 0";
}

// Each level adds the row's increment until the value lands on its maximum, and a slot the
// game truncates to a whole number (the starting wave, the cash per pop and per wave)
// gains at every level: a level that changes nothing in play would be cash thrown away.
TEST(ContentUpgradesTest, EveryRealRowClimbsToItsMaximumAndEveryLevelCounts) {
  // The rows are const, so the levels set below are kept in the saved values and not in the row. A
  // store in memory keeps them away from real progress.
  auto previous = SavedValues::Install(std::make_unique<MemorySavedValues>());
  const auto rows = ParseUpgrades(ReadContentFile(kContentDir, "upgrades.json"), "upgrades.json");
  for (const UpgradeUI::UpgradeData& row : rows) {
    SCOPED_TRACE(row.title);
    // Rounded and not truncated, because a float division can land just under the whole number: (2
    // - 1) / 0.25 is 4, but a quotient of 3.9999 would be cut to 3 and lose the last level.
    const int levels = static_cast<int>(std::lround((row.maxValue - row.startingValue) / row.valueIncrement));
    ASSERT_GE(levels, 1);
    // The types whose value the game cuts to a whole number. Multiplier and Percentage rows may
    // grow by fractions.
    const bool whole = row.type == UpgradeType::Value || row.type == UpgradeType::Cash;
    for (int level = 0; level < levels; ++level) {
      SCOPED_TRACE(level);
      // Every level below the last must still be for sale, so neither the flag nor the price text
      // may say it is maxed.
      row.SetUpgradeLevel(level);
      EXPECT_FALSE(row.IsMaxed());
      EXPECT_NE(row.GetUpgradePriceString(), "Maxed");
      const float value = row.GetValue();
      row.SetUpgradeLevel(level + 1);
      if (whole) {
        // Compares the values as the game uses them. A step from 1 to 1.5 fails, since both become
        // 1, while a step from 1 to 2 passes.
        EXPECT_GT(static_cast<int>(row.GetValue()), static_cast<int>(value));
      }
    }
    row.SetUpgradeLevel(levels);
    EXPECT_TRUE(row.IsMaxed()) << "after " << levels << " levels";
    // An exact comparison, so the last level must give the maximum itself and not a sum that
    // drifted past it or stopped short.
    EXPECT_EQ(row.GetValue(), row.maxValue);
  }
  SavedValues::Install(std::move(previous));
}

TEST(ContentUpgradesTest, AWellFormedTableKeepsEveryField) {
  nlohmann::json json = SixRows();
  // Replaces the whole row and leaves out upgradePrice, so the default shows. A startingValue of 0
  // is allowed here because only slot 1, the spawn rate, must start above 0.
  json["upgrades"][2] = {{"title", "Extra"},     {"type", "Percentage"}, {"saveKeyName", "extra"}, {"startPrice", 50},
                         {"startingValue", 0}, {"valueIncrement", 5},   {"maxValue", 30}};
  const auto rows = ParseUpgrades(json, "upgrades.json");
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[2].title, "Extra");
  EXPECT_EQ(rows[2].type, UpgradeType::Percentage);
  EXPECT_EQ(rows[2].saveKeyName, "extra");
  EXPECT_EQ(rows[2].startPrice, 50);
  EXPECT_EQ(rows[2].upgradePrice, 10) << "left out: the default";
  EXPECT_EQ(rows[2].valueIncrement, 5);
  EXPECT_EQ(rows[2].maxValue, 30);
  // A neighbouring row keeps the price it was given, so the default is used only where the field
  // is absent.
  EXPECT_EQ(rows[0].upgradePrice, 50);
}

TEST(ContentUpgradesTest, MistakesStopTheLoadWithOneLine) {
  struct Case {
    const char* what;
    // Receives a fresh valid table and puts one mistake into it.
    std::function<void(nlohmann::json&)> breakIt;
    std::string expected;  // the whole message starts with this
  };
  // Each mistake must get past the other rules to reach its own. Erasing index 4 twice removes the
  // last two rows, since row 5 moves into slot 4, and leaves an even count of 4, so the minimum is
  // what fails. An upgradePrice of 2000000000 fits 32 bits by itself (the limit is 2147483647), so
  // it is refused for the cost of later levels.
  const std::vector<Case> cases{
      {"odd row count", [](nlohmann::json& j) { j["upgrades"].push_back(Row("k6")); },
       "upgrades.json: /upgrades: expected an even number of rows, two to a shop row (found 7)"},
      {"too few rows", [](nlohmann::json& j) { j["upgrades"].erase(4); j["upgrades"].erase(4); },
       "upgrades.json: /upgrades: expected at least six rows, one for each slot the play scene reads (found 4)"},
      {"spawn rate from 0", [](nlohmann::json& j) { j["upgrades"][1]["startingValue"] = 0; },
       "upgrades.json: /upgrades/1/startingValue: expected a startingValue above 0 (the spawn-rate slot divides"},
      {"spawn rate below 0", [](nlohmann::json& j) { j["upgrades"][1]["startingValue"] = -1; },
       "upgrades.json: /upgrades/1/startingValue: expected a startingValue above 0"},
      {"unknown type", [](nlohmann::json& j) { j["upgrades"][0]["type"] = "Percent"; },
       "upgrades.json: /upgrades/0/type: expected one of \"Multiplier\", \"Percentage\", \"Cash\", \"Value\""},
      {"zero increment", [](nlohmann::json& j) { j["upgrades"][3]["valueIncrement"] = 0; },
       "upgrades.json: /upgrades/3/valueIncrement: expected a number above 0"},
      {"max below start", [](nlohmann::json& j) { j["upgrades"][2]["maxValue"] = 0.5; },
       "upgrades.json: /upgrades/2/maxValue: expected a maxValue not below startingValue"},
      {"negative price", [](nlohmann::json& j) { j["upgrades"][0]["startPrice"] = -5; },
       "upgrades.json: /upgrades/0/startPrice: expected an integer"},
      {"price as text", [](nlohmann::json& j) { j["upgrades"][0]["upgradePrice"] = "10"; },
       "upgrades.json: /upgrades/0/upgradePrice: expected an integer"},
      {"missing title", [](nlohmann::json& j) { j["upgrades"][5].erase("title"); },
       "upgrades.json: /upgrades/5/title: expected a string"},
      {"empty key", [](nlohmann::json& j) { j["upgrades"][4]["saveKeyName"] = ""; },
       "upgrades.json: /upgrades/4/saveKeyName: expected a save key name"},
      {"repeated key", [](nlohmann::json& j) { j["upgrades"][4]["saveKeyName"] = "k1"; },
       "upgrades.json: /upgrades/4/saveKeyName: expected a save key of its own (\"k1\" is used by an earlier row)"},
      {"the cash key", [](nlohmann::json& j) { j["upgrades"][0]["saveKeyName"] = "cash"; },
       "upgrades.json: /upgrades/0/saveKeyName: expected a save key of its own (\"cash\" is a key the game saves"},
      {"a theme flag", [](nlohmann::json& j) { j["upgrades"][0]["saveKeyName"] = "t12"; },
       "upgrades.json: /upgrades/0/saveKeyName: expected a save key of its own (\"t12\""},
      {"a typo", [](nlohmann::json& j) { j["upgrades"][0]["maxvalue"] = 3; },
       "upgrades.json: /upgrades/0"},
      {"prices past int32", [](nlohmann::json& j) { j["upgrades"][0]["upgradePrice"] = 2000000000; },
       "upgrades.json: /upgrades/0: expected prices that fit a 32-bit integer up to the maximum (the last level"},
      {"no list", [](nlohmann::json& j) { j = {{"rows", j["upgrades"]}}; }, "upgrades.json: /"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so one mistake can't carry over into the next.
    nlohmann::json json = SixRows();
    c.breakIt(json);
    const std::string error = ErrorOf(json);
    // Compares only the start of the message, so its tail may be reworded freely. If the table is
    // wrongly accepted, error is empty and the comparison fails as well.
    EXPECT_EQ(error.substr(0, c.expected.size()), c.expected) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

// The reserved form is a t followed by a number, such as the t12 refused above. A t followed by
// letters, or alone, is an ordinary key, so a check on the first letter only would be too strict.
TEST(ContentUpgradesTest, KeysThatOnlyLookLikeAThemeFlagAreAllowed) {
  nlohmann::json json = SixRows();
  json["upgrades"][0]["saveKeyName"] = "time";
  json["upgrades"][1]["saveKeyName"] = "t";
  EXPECT_EQ(ErrorOf(json), "");
}

}  // namespace
