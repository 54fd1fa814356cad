// upgrades.json: the upgrade shop's table, {"upgrades": [<row>, ...]}, in the slot order
// of Game::upgradeValues. A row:
//   {"title": "Faster growth", "type": "Multiplier", "saveKeyName": "upGrowth",
//    "startPrice": 120, "upgradePrice": 80, "startingValue": 1, "valueIncrement": 0.1,
//    "maxValue": 2}
// "upgradePrice" may be left out (10). Everything else is checked here, so that the shop
// and the play scene can trust the table.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"
#include "scenes/content.h"
#include "scenes/content_reader.h"
#include "util/saved_progress.h"

namespace {

using UpgradeData = UpgradeUI::UpgradeData;
using UpgradeType = UpgradeUI::UpgradeType;

// The play scene reads this many slots; slot 1 divides the spawn delay.
constexpr size_t kSlotsRead = 6;
constexpr size_t kSpawnRateSlot = 1;
constexpr int32_t kMaxPrice = std::numeric_limits<int32_t>::max();

UpgradeType ParseType(const JsonValue& value) {
  const std::string name = value.String();
  if (name == "Multiplier") return UpgradeType::Multiplier;
  if (name == "Percentage") return UpgradeType::Percentage;
  if (name == "Cash") return UpgradeType::Cash;
  if (name == "Value") return UpgradeType::Value;
  value.Fail("one of \"Multiplier\", \"Percentage\", \"Cash\", \"Value\"");
}

// A key the game saves something else under would mix a level with that value.
bool IsReservedKey(std::string_view key) {
  for (std::string_view reserved : {SavedKeys::kCash, SavedKeys::kBestWave, SavedKeys::kTutorialWatched,
                                    SavedKeys::kMenuTutorialDone, SavedKeys::kSelectedTheme})
    if (key == reserved) return true;
  if (key.size() > 1 && key[0] == 't') {
    for (char c : key.substr(1))
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;  // a theme's ownership flag
  }
  return false;
}

std::string ParseSaveKey(const JsonValue& value, const std::vector<UpgradeData>& earlier) {
  std::string key = value.String();
  if (key.empty()) value.Fail("a save key name");
  if (IsReservedKey(key)) value.FailBecause("a save key of its own", "\"" + Log::Shorten(key) + "\" is a key the game saves other progress under");
  for (const UpgradeData& other : earlier)
    if (other.saveKeyName == key) value.FailBecause("a save key of its own", "\"" + Log::Shorten(key) + "\" is used by an earlier row");
  return key;
}

UpgradeData ParseRow(const JsonValue& entry, size_t slot, const std::vector<UpgradeData>& earlier) {
  const JsonObject o = entry.Object(
      {"title", "type", "saveKeyName", "startPrice", "upgradePrice", "startingValue", "valueIncrement", "maxValue"});
  UpgradeData row;
  row.title = o.Required("title").String();
  if (row.title.empty()) o.Required("title").Fail("a title");
  row.type = ParseType(o.Required("type"));
  row.saveKeyName = ParseSaveKey(o.Required("saveKeyName"), earlier);
  row.startPrice = o.Required("startPrice").Int(0, kMaxPrice);
  if (auto v = o.Optional("upgradePrice")) row.upgradePrice = v->Int(0, kMaxPrice);

  const JsonValue start = o.Required("startingValue");
  row.startingValue = start.Float();
  // Without a positive step a row could be bought for ever without reaching its maximum.
  row.valueIncrement = o.Required("valueIncrement").FloatAbove(0);
  const JsonValue max = o.Required("maxValue");
  row.maxValue = max.Float();
  if (row.maxValue < row.startingValue) max.Fail("a maxValue not below startingValue");
  if (slot == kSpawnRateSlot && !(row.startingValue > 0))
    start.FailBecause("a startingValue above 0", "the spawn-rate slot divides the spawn delay by its value");

  // The price of the last level that can be bought must be an int32 like the saved cash.
  const double levels = std::ceil((static_cast<double>(row.maxValue) - row.startingValue) / row.valueIncrement);
  const double lastPrice = row.startPrice + static_cast<double>(row.upgradePrice) * std::max(0.0, levels - 1);
  if (lastPrice > kMaxPrice)
    entry.FailBecause("prices that fit a 32-bit integer up to the maximum", "the last level would cost " +
                                                                                std::to_string(static_cast<int64_t>(lastPrice)));
  return row;
}

}  // namespace

std::vector<UpgradeData> ParseUpgrades(const nlohmann::json& json, const std::string& fileName) {
  const ContentSource source{fileName, ""};
  const JsonObject root = JsonValue(&json, &source, "").Object({"upgrades"});
  const JsonValue list = root.Required("upgrades");
  const std::vector<JsonValue> entries = list.Array();
  if (entries.size() < kSlotsRead)
    list.FailBecause("at least six rows, one for each slot the play scene reads",
                     "found " + std::to_string(entries.size()));
  // The shop shows two cells to a row; an odd last row would have no place.
  if (entries.size() % 2 != 0)
    list.FailBecause("an even number of rows, two to a shop row", "found " + std::to_string(entries.size()));
  std::vector<UpgradeData> rows;
  for (size_t i = 0; i < entries.size(); ++i) rows.push_back(ParseRow(entries[i], i, rows));
  return rows;
}
