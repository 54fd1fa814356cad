#pragma once
// Shopper: the career bot's way through the menu's shops. On each visit of the menu it
// reads the shops as they stand (the cash, the upgrade rows and the theme list the shops
// themselves use), asks ShopStrategy for the next purchase, and leads the bot's finger to
// it: the bottom bar's button that slides in the shop, a drag of the list until the cell
// or tile is well in view, then a press on it. After each press it checks the save: the
// level one up (or the theme owned) and the price gone from the cash; a press that buys
// nothing is tried twice more, then given up for the visit with a line in the log. When
// nothing more is to be bought it goes back home, and the bot leaves through the start
// control. It touches only what a player could: shown, uncovered and not moving.
// CareerShopping owns one for a career.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/bot_career.h"
#include "app/shop_strategy.h"
#include "platform/math.h"

class Object;
class Scene;

struct Bought {
  Purchase purchase;
  int32_t paid = 0;  // what left the saved cash
};

class Shopper {
 public:
  static constexpr int kPressesPerPurchase = 3;
  // Presses and drags on the way to one purchase (opening its shop, scrolling its list)
  // before it is given up: what many of them do not bring into reach, more will not.
  static constexpr int kStepsTowardsPurchase = 12;
  // Presses of the home control before the visit leaves whatever the screen shows.
  static constexpr int kHomePresses = 3;
  // Frames to wait for a screen that will not settle before leaving anyway.
  static constexpr int kPatienceFrames = 600;

  // A new visit of the menu: nothing bought or given up yet.
  void BeginVisit();
  // The next step in this menu scene, or none while the screen is still moving.
  std::optional<MenuStep> Next(Scene& scene, const RecentRuns& recent);
  // The bot has pressed (or dragged) as step said.
  void Done(const MenuStep& step);
  // This visit's purchases, in the order made.
  const std::vector<Bought>& bought() const { return bought_; }

  // The shops as the menu scene shows them now, or none outside the menu.
  static std::optional<ShopState> ReadShop(Scene& scene);
  // The name of the control that buys purchase: "Upgrade_<save key>" or "Theme<id>".
  static std::string ItemControl(const ShopState& shop, const Purchase& purchase);

 private:
  struct Pending {
    Purchase purchase;
    int32_t cashBefore = 0;
    int32_t levelBefore = 0;
  };

  void Verify(const ShopState& shop);
  // The step towards pressing the item's control, in the shop that the bar's button opens.
  std::optional<MenuStep> Towards(Scene& scene, const std::string& item, const std::string& shopButton,
                                  const Object& shopRoot);
  std::optional<MenuStep> GoHome(Scene& scene);
  // step once what it looks at (look, at rect) has stood still since the last call.
  std::optional<MenuStep> Settled(const std::string& look, const Rect& rect, MenuStep step);
  // Nothing to do this frame; after kPatienceFrames of it, the purchase is given up.
  std::optional<MenuStep> Wait(const std::string& why);
  void GiveUp(const std::string& why);

  std::optional<Pending> candidate_;  // what pressing candidateControl_ is to buy
  std::string candidateControl_;
  std::optional<Pending> pending_;    // pressed, not yet checked
  int failedPresses_ = 0;
  std::vector<Purchase> skipped_;
  std::vector<Bought> bought_;
  int stepsTowards_ = 0;  // steps taken towards the candidate's control
  int homePresses_ = 0;
  bool leftAnyway_ = false;
  std::string lastLook_;
  Rect lastRect_;
  int waitedFrames_ = 0;
};
