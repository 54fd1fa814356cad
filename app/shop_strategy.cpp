/*
 * Picks one purchase from a snapshot in two passes. Next returns the cheapest eligible upgrade at
 * once, and scans the themes only when there is none. Nothing is kept between calls, so the caller
 * supplies a fresh snapshot and its own skipped list each time.
 */
#include "app/shop_strategy.h"

#include <algorithm>

namespace {

bool Skipped(const std::vector<Purchase>& skipped, Purchase::Kind kind, int index) {
  return std::any_of(skipped.begin(), skipped.end(),
                     [&](const Purchase& p) { return p.kind == kind && p.index == index; });
}

}  // namespace

bool ShopState::AllUpgradesMaxed() const {
  return std::all_of(upgrades.begin(), upgrades.end(), [](const Upgrade& u) { return u.maxed; });
}

bool ShopState::AllThemesOwned() const {
  // Free themes count as owned, in line with the filter in Next; an empty list also gives true.
  return std::all_of(themes.begin(), themes.end(), [](const Theme& t) { return t.owned || t.price <= 0; });
}

std::optional<Purchase> ShopStrategy::Next(const ShopState& shop, const RecentRuns& recent,
                                           const std::vector<Purchase>& skipped) {
  // 1. The cheapest affordable upgrade level.
  const ShopState::Upgrade* cheapest = nullptr;
  int cheapestIndex = 0;
  for (size_t i = 0; i < shop.upgrades.size(); ++i) {
    const ShopState::Upgrade& u = shop.upgrades[i];
    if (u.maxed || u.price > shop.cash || Skipped(skipped, Purchase::Kind::Upgrade, static_cast<int>(i))) continue;
    // With recent runs ending at wave 10, a next value of 7 passes and 8 is held back.
    if (u.startingWave && static_cast<int>(u.nextValue) > recent.wave - kStartingWaveMargin) continue;
    if (!cheapest || u.price < cheapest->price) {
      cheapest = &u;
      cheapestIndex = static_cast<int>(i);
    }
  }
  if (cheapest)
    return Purchase{Purchase::Kind::Upgrade, cheapestIndex, cheapest->price,
                    cheapest->title + " level " + std::to_string(cheapest->level + 1)};

  // 2. The cheapest theme not owned, as a treat or once the upgrades are done.
  const ShopState::Theme* theme = nullptr;
  int themeId = 0;
  for (size_t id = 0; id < shop.themes.size(); ++id) {
    const ShopState::Theme& t = shop.themes[id];
    if (t.owned || t.price <= 0 || Skipped(skipped, Purchase::Kind::Theme, static_cast<int>(id))) continue;
    if (!theme || t.price < theme->price) {
      theme = &t;
      themeId = static_cast<int>(id);
    }
  }
  if (!theme || theme->price > shop.cash) return std::nullopt;
  const bool treat = theme->price <= kThemeRunsOfEarnings * recent.cashPerRun;
  // At 100 cash per run a theme at 300 is a treat and one at 301 is not. An upgrade that is
  // skipped or too dear still counts as not maxed, so it holds back the dearer theme.
  if (!treat && !shop.AllUpgradesMaxed()) return std::nullopt;
  return Purchase{Purchase::Kind::Theme, themeId, theme->price, theme->name};
}
