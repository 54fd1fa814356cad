// What the career bot buys from a snapshot of the shops: upgrades first, cheapest first;
// a theme only as a treat no upgrade is waiting for, or once the upgrades are done; the
// starting wave kept behind the waves the player reaches.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The strategy belongs to the application, not to a library the tests link, so its one
// source is compiled in here.
#include "app/shop_strategy.cpp"  // NOLINT(bugprone-suspicious-include)

namespace {

// Six rows in the play scene's slot order, none bought yet; themes 0 and 1 free, then
// rising prices.
ShopState Shop(int32_t cash) {
  ShopState shop;
  shop.cash = cash;
  shop.upgrades = {{"Growth", "g", 150, 0, false, false, 1.1f}, {"Spawns", "s", 120, 0, false, false, 1.1f},
                   {"Extra", "e", 200, 0, false, false, 5},      {"Start", "w", 180, 0, false, true, 2},
                   {"Pop", "p", 120, 0, false, false, 2},        {"Wave", "v", 300, 0, false, false, 5}};
  shop.themes = {{"theme 0", 0, true}, {"theme 1", 0, true}, {"theme 2", 250, false}, {"theme 3", 400, false}};
  return shop;
}

void MaxAll(ShopState& shop) {
  for (ShopState::Upgrade& u : shop.upgrades) u.maxed = true;
}

struct Case {
  const char* what;
  std::function<void(ShopState&, RecentRuns&, std::vector<Purchase>&)> setUp;
  int32_t cash;
  bool buys;
  Purchase::Kind kind;
  int index;
  std::string label;
};

TEST(ShopStrategyTest, PicksWhatTheStrategySays) {
  const auto none = [](ShopState&, RecentRuns&, std::vector<Purchase>&) {};
  const std::vector<Case> cases{
      {"nothing is affordable", none, 100, false},
      {"the cheapest affordable level, the first on a tie", none, 1000, true, Purchase::Kind::Upgrade, 1,
       "Spawns level 1"},
      {"a maxed row is passed over",
       [](ShopState& s, RecentRuns&, std::vector<Purchase>&) { s.upgrades[1].maxed = true; }, 130, true,
       Purchase::Kind::Upgrade, 4, "Pop level 1"},
      {"the level is the one bought next",
       [](ShopState& s, RecentRuns&, std::vector<Purchase>&) {
         s.upgrades[1] = {"Spawns", "s", 520, 4, false, false, 1.5f};
         s.upgrades[4].maxed = true;
       },
       160, true, Purchase::Kind::Upgrade, 0, "Growth level 1"},
      {"an affordable upgrade before a cheaper theme",
       [](ShopState& s, RecentRuns& r, std::vector<Purchase>&) {
         s.themes[2].price = 50;
         r = {1000, 12};
       },
       130, true, Purchase::Kind::Upgrade, 1, "Spawns level 1"},
      {"a theme when no upgrade is affordable and it costs under three runs",
       [](ShopState& s, RecentRuns& r, std::vector<Purchase>&) {
         for (auto& u : s.upgrades) u.price = 5000;
         r = {140, 6};
       },
       400, true, Purchase::Kind::Theme, 2, "theme 2"},
      {"no theme that costs more than three runs' earnings",
       [](ShopState& s, RecentRuns& r, std::vector<Purchase>&) {
         for (auto& u : s.upgrades) u.price = 5000;
         r = {80, 6};
       },
       400, false},
      {"no theme before any run has earned",
       [](ShopState& s, RecentRuns&, std::vector<Purchase>&) {
         for (auto& u : s.upgrades) u.price = 5000;
       },
       400, false},
      {"once every upgrade is maxed, any affordable theme",
       [](ShopState& s, RecentRuns& r, std::vector<Purchase>&) {
         MaxAll(s);
         s.themes[2].owned = true;
         r = {10, 6};
       },
       400, true, Purchase::Kind::Theme, 3, "theme 3"},
      {"the cheapest theme, wherever it stands in the shop",
       [](ShopState& s, RecentRuns&, std::vector<Purchase>&) {
         MaxAll(s);
         s.themes[2].price = 900;
       },
       500, true, Purchase::Kind::Theme, 3, "theme 3"},
      {"the cheapest theme out of reach: nothing",
       [](ShopState& s, RecentRuns&, std::vector<Purchase>&) { MaxAll(s); }, 200, false},
      {"free themes are never bought",
       [](ShopState& s, RecentRuns&, std::vector<Purchase>&) {
         MaxAll(s);
         s.themes[0].owned = s.themes[1].owned = false;
         s.themes.resize(2);
       },
       1000, false},
      {"the starting wave waits until runs end three waves past it",
       [](ShopState& s, RecentRuns& r, std::vector<Purchase>&) {
         for (auto& u : s.upgrades) u.maxed = !u.startingWave;
         s.upgrades[3].nextValue = 5;
         s.themes.resize(2);
         r = {1000, 7.5};
       },
       1000, false},
      {"then it is bought",
       [](ShopState& s, RecentRuns& r, std::vector<Purchase>&) {
         for (auto& u : s.upgrades) u.maxed = !u.startingWave;
         s.upgrades[3].nextValue = 5;
         s.themes.resize(2);
         r = {1000, 8};
       },
       1000, true, Purchase::Kind::Upgrade, 3, "Start level 1"},
      {"a purchase given up for the visit is not tried again",
       [](ShopState&, RecentRuns&, std::vector<Purchase>& skipped) {
         skipped.push_back({Purchase::Kind::Upgrade, 1, 120, "Spawns level 1"});
       },
       130, true, Purchase::Kind::Upgrade, 4, "Pop level 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShopState shop = Shop(c.cash);
    RecentRuns recent;
    std::vector<Purchase> skipped;
    c.setUp(shop, recent, skipped);
    const std::optional<Purchase> next = ShopStrategy::Next(shop, recent, skipped);
    ASSERT_EQ(next.has_value(), c.buys) << (next ? next->label : "");
    if (!next) continue;
    EXPECT_EQ(next->kind, c.kind);
    EXPECT_EQ(next->index, c.index);
    EXPECT_EQ(next->label, c.label);
    EXPECT_LE(next->price, shop.cash);
  }
}

// Buying what it says and asking again spends the cash in the order the strategy gives:
// every cheap level first, and the theme only with what is left.
TEST(ShopStrategyTest, AVisitSpendsDownToWhatNothingCosts) {
  ShopState shop = Shop(850);
  const RecentRuns recent{400, 4};  // too early for a later start
  std::vector<std::string> bought;
  while (std::optional<Purchase> next = ShopStrategy::Next(shop, recent)) {
    bought.push_back(next->label);
    shop.cash -= next->price;
    if (next->kind == Purchase::Kind::Theme) {
      shop.themes[static_cast<size_t>(next->index)].owned = true;
      continue;
    }
    ShopState::Upgrade& u = shop.upgrades[static_cast<size_t>(next->index)];
    ++u.level;
    u.price += 400;  // each level dearer than the last
    u.nextValue += 1;
  }
  EXPECT_EQ(bought, (std::vector<std::string>{"Spawns level 1", "Pop level 1", "Growth level 1", "Extra level 1",
                                              "theme 2"}));
  EXPECT_EQ(shop.cash, 10);
}

}  // namespace
