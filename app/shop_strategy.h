#pragma once
// ShopStrategy: what the career bot buys between runs, decided from what the shops show:
// the cash, each upgrade's next price and whether it is maxed, each theme's price and
// whether it is owned. A pure rule over a snapshot, so that the same snapshot always gives
// the same purchase; the shopper (app/shopper.h) takes the snapshot and presses the
// controls.
//
// The strategy, one purchase at a time, looking afresh after each:
//   1. Upgrades first: of the upgrades not yet maxed whose next level the cash covers,
//      buy the cheapest (the first in table order on a tie). Cheap levels come round
//      often, so the player feels every run's cash turn into something. The starting
//      wave is the exception: it is raised only while the run would still start
//      kStartingWaveMargin waves before where the recent runs ended (a player skips the
//      waves they always clear, not the ones they lose at).
//   2. Then a theme, only when no upgrade is affordable: the cheapest theme not owned
//      (free themes come with the shop and are never bought), when the cash covers it
//      and it costs no more than kThemeRunsOfEarnings runs' earnings at the recent rate,
//      or once every upgrade is maxed, whatever it costs. A theme is a treat on the side
//      of the climb, not something to save up for while upgrades wait.
//   3. Otherwise nothing: the cash waits for the next run.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ShopState {
  struct Upgrade {
    std::string title;
    std::string saveKey;
    int32_t price = 0;  // of the next level
    int32_t level = 0;
    bool maxed = false;
    bool startingWave = false;  // the row that sets the first wave of a run
    float nextValue = 0;        // the value the next level gives
  };
  struct Theme {
    std::string name;
    int32_t price = 0;
    bool owned = false;
  };
  int32_t cash = 0;
  std::vector<Upgrade> upgrades;  // in table order
  std::vector<Theme> themes;      // in shop order, index = theme id

  bool AllUpgradesMaxed() const;
  bool AllThemesOwned() const;
};

struct Purchase {
  enum class Kind { Upgrade, Theme };
  Kind kind = Kind::Upgrade;
  int index = 0;       // upgrade row, or theme id
  int32_t price = 0;   // as the shop shows it
  std::string label;   // "Cash per pop level 3" (the level it buys) or "theme 2"

  bool SameItem(const Purchase& other) const { return kind == other.kind && index == other.index; }
};

// How the latest runs went: the means of their cash earned and of the wave they ended at
// (both 0 before any run).
struct RecentRuns {
  double cashPerRun = 0;
  double wave = 0;
};

class ShopStrategy {
 public:
  // A theme is bought when it costs no more than this many runs' earnings.
  static constexpr double kThemeRunsOfEarnings = 3;
  // A run starts at least this many waves before where the recent runs ended.
  static constexpr double kStartingWaveMargin = 3;

  // The next purchase, or none. skipped lists purchases that are not to be tried again.
  static std::optional<Purchase> Next(const ShopState& shop, const RecentRuns& recent,
                                      const std::vector<Purchase>& skipped = {});
};
