/*
 * Turns purchase decisions into single presses and drags, one per call, as a state machine driven
 * by the menu loop. Next checks the last press, asks the strategy for a target and returns a step
 * through Towards or GoHome; the caller performs it and reports it to Done, which arms the check
 * for the following Next. Settled and Wait share one frame counter, so a screen that stays
 * unusable ends in GiveUp, which puts the target on the skipped list. BeginVisit must run first on
 * each visit to clear that state.
 */
#include "app/shopper.h"

#include <algorithm>
#include <cmath>

#include "app/screen_controls.h"
#include "gameplay/game.h"
#include "menu/theme_ui.h"
#include "menu/upgrade_ui.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "play_ui/tutorial.h"
#include "themes/theme.h"
#include "util/saved_progress.h"

namespace {

using namespace screen_controls;

// A drag moves the list by at most this share of its view, so the item never flies past.
constexpr float kMaxDragShare = 0.6f;

// Both shops may have a list in the scene, so the search is limited to descendants of the given
// shop's root.
ScrollView* ListUnder(Scene& scene, const Object* root) {
  if (!root) return nullptr;
  for (ScrollView* list : scene.FindAll<ScrollView>(false))
    if (list->object().IsDescendantOf(root)) return list;
  return nullptr;
}

// Whether the list lies open in front of the player: some part of its view takes a touch.
bool ListOpen(Scene& scene, const ScrollView& list) {
  const auto* view = list.object().GetBehaviour<RectTransform>();
  // A share of 0.01 comes to 0.09 of a probe, so a single landing probe is enough.
  return view && view->laidOut() && ReachablePoint(scene, *view, 0.01f).has_value();
}

Vec2 Centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

}  // namespace

void Shopper::BeginVisit() {
  pending_.reset();
  failedPresses_ = 0;
  skipped_.clear();
  bought_.clear();
  candidate_.reset();
  stepsTowards_ = 0;
  homePresses_ = 0;
  leftAnyway_ = false;
  lastLook_.clear();
  waitedFrames_ = 0;
}

std::optional<ShopState> Shopper::ReadShop(Scene& scene) {
  const UpgradeUI* upgrades = scene.FindFirst<UpgradeUI>(true);
  const ThemeUI* themes = scene.FindFirst<ThemeUI>(true);
  if (!upgrades || !themes) return std::nullopt;
  ShopState shop;
  shop.cash = Game::cash();
  for (size_t i = 0; i < upgrades->upgrades.size(); ++i) {
    const UpgradeUI::UpgradeData& row = upgrades->upgrades[i];
    // The starting wave row is recognised by its position alone, so the table order must agree
    // with Game::kStartingWave.
    shop.upgrades.push_back({row.title, row.saveKeyName, row.GetUpgradePrice(), row.upgradeLevel(), row.IsMaxed(),
                             i == Game::kStartingWave, row.GetValue() + row.valueIncrement});
  }
  if (themes->themes) {
    for (size_t id = 0; id < themes->themes->list.size(); ++id)
      shop.themes.push_back({"theme " + std::to_string(id), themes->themes->list[id].price,
                             SavedProgress::ThemeOwned(static_cast<int>(id))});
  }
  return shop;
}

std::string Shopper::ItemControl(const ShopState& shop, const Purchase& purchase) {
  if (purchase.kind == Purchase::Kind::Theme) return "Theme" + std::to_string(purchase.index);
  return "Upgrade_" + shop.upgrades[static_cast<size_t>(purchase.index)].saveKey;
}

void Shopper::Verify(const ShopState& shop) {
  // Copied before the reset, which would otherwise destroy the purchase still needed below.
  const Pending p = *pending_;
  pending_.reset();
  const bool upgrade = p.purchase.kind == Purchase::Kind::Upgrade;
  const size_t i = static_cast<size_t>(p.purchase.index);
  // An upgrade must have risen by exactly one level since the press; a theme need only be owned
  // now.
  const bool done = upgrade ? shop.upgrades[i].level == p.levelBefore + 1 : shop.themes[i].owned;
  if (done) {
    // The amount paid is measured from the cash, not taken from the price: 500 before and 380
    // after records 120.
    bought_.push_back({p.purchase, p.cashBefore - shop.cash});
    failedPresses_ = 0;
    return;
  }
  // The first two failures return with nothing pending, so the same item can be chosen and pressed
  // again; the third puts it on the skipped list.
  if (++failedPresses_ < kPressesPerPurchase) return;
  Log::Warning("bot: pressing ", ItemControl(shop, p.purchase), " ", kPressesPerPurchase,
               " times bought nothing; it is left for this visit");
  skipped_.push_back(p.purchase);
  failedPresses_ = 0;
}

std::optional<MenuStep> Shopper::Next(Scene& scene, const RecentRuns& recent) {
  std::optional<ShopState> shop = ReadShop(scene);
  if (!shop) return std::nullopt;
  // The check comes before the next choice because it may extend skipped_, which the strategy
  // reads.
  if (pending_) {
    Verify(*shop);
    shop = ReadShop(scene);
  }
  // A new player's menu has no shops yet: the first run comes first.
  if (!Tutorial::TutorialWatched()) return MenuStep{MenuStep::Kind::Leave, "", {}, {}};
  const std::optional<Purchase> next = ShopStrategy::Next(*shop, recent, skipped_);
  if (!next) {
    candidate_.reset();
    return GoHome(scene);
  }
  // A new target starts with a full allowance of steps. With no candidate the count is zeroed too,
  // so the limit below is reached only with a candidate for GiveUp to skip.
  if (!candidate_ || !candidate_->purchase.SameItem(*next)) stepsTowards_ = 0;
  if (stepsTowards_ >= kStepsTowardsPurchase) {
    GiveUp(std::to_string(stepsTowards_) + " presses and drags did not bring " + ItemControl(*shop, *next) +
           " into reach");
    return std::nullopt;
  }
  const bool upgrade = next->kind == Purchase::Kind::Upgrade;
  candidateControl_ = ItemControl(*shop, *next);
  // Rebuilt on every call, so the cash and level that Verify compares against are those read just
  // before the press.
  candidate_ = Pending{*next, shop->cash, upgrade ? shop->upgrades[static_cast<size_t>(next->index)].level : 0};
  if (upgrade) return Towards(scene, candidateControl_, "UpgradesButton", scene.FindFirst<UpgradeUI>(true)->object());
  return Towards(scene, candidateControl_, "ThemesButton", scene.FindFirst<ThemeUI>(true)->object());
}

void Shopper::Done(const MenuStep& step) {
  lastLook_.clear();  // the screen is about to change
  if (step.kind == MenuStep::Kind::Press && step.name == "HomeButton") ++homePresses_;
  if (!candidate_) return;
  // The kind must be tested as well as the name, because a drag towards the item carries the
  // item's name too; it counts as a step, not as a purchase attempt.
  if (step.kind == MenuStep::Kind::Press && step.name == candidateControl_)
    pending_ = candidate_;
  else
    ++stepsTowards_;
}

std::optional<MenuStep> Shopper::Towards(Scene& scene, const std::string& item, const std::string& shopButton,
                                         const Object& shopRoot) {
  // Tries the shortest way first: press the item if it can be touched, else scroll its open list,
  // else press the button that opens the shop.
  RectTransform* control = Find(scene, item);
  if (control) {
    if (std::optional<Vec2> point = ReachablePoint(scene, *control))
      return Settled(item, control->ScreenRect(), {MenuStep::Kind::Press, item, *point, {}});
  }
  const ScrollView* list = ListUnder(scene, &shopRoot);
  if (list && ListOpen(scene, *list)) {
    // The shop is open: bring the item into view (the shop makes its cells when it first opens).
    if (!control) return Wait(item + " is not in its shop");
    const Rect view = list->object().GetBehaviour<RectTransform>()->ScreenRect();
    const Vec2 from = Centre(view);
    const float reach = kMaxDragShare * view.height;
    // The finger moves by the offset that would centre the item, within the reach. In a view 500
    // high the reach is 300, so an item 500 past the centre gets a drag of -300 and the rest is
    // left to a later step.
    const float dy = std::clamp(from.y - Centre(control->ScreenRect()).y, -reach, reach);
    // A drag of less than a pixel would bring nothing nearer, so this waits for whatever covers
    // the item to go, until patience runs out.
    if (std::abs(dy) < 1) return Wait(item + " lies in the middle of its list but takes no touch");
    return Settled("drag to " + item, control->ScreenRect(), {MenuStep::Kind::Drag, item, from, {from.x, from.y + dy}});
  }
  // A point found by name means that Find returned a control in this same call, which is why its
  // result is dereferenced unchecked.
  if (std::optional<Vec2> point = ReachablePoint(scene, shopButton))
    return Settled(shopButton, Find(scene, shopButton)->ScreenRect(), {MenuStep::Kind::Press, shopButton, *point, {}});
  return Wait("there is no " + shopButton + " to press");
}

std::optional<MenuStep> Shopper::GoHome(Scene& scene) {
  // A reachable start control is taken as proof of being home, so it is tried before the home
  // button.
  if (std::optional<Vec2> point = ReachablePoint(scene, "StartButton"))
    return Settled("StartButton", Find(scene, "StartButton")->ScreenRect(), {MenuStep::Kind::Leave, "StartButton", *point, {}});
  std::optional<Vec2> home = ReachablePoint(scene, "HomeButton");
  if (home && homePresses_ < kHomePresses)
    return Settled("HomeButton", Find(scene, "HomeButton")->ScreenRect(), {MenuStep::Kind::Press, "HomeButton", *home, {}});
  // Frames are counted here directly, as GiveUp has no candidate to skip on the way home. A home
  // button that is reachable but has used up its presses skips this wait and leaves at once.
  if (!home && ++waitedFrames_ <= kPatienceFrames) return std::nullopt;
  if (!leftAnyway_) Log::Warning("bot: the start control cannot be reached; leaving the menu as it is");
  leftAnyway_ = true;
  return MenuStep{MenuStep::Kind::Leave, "StartButton", {}, {}};
}

std::optional<MenuStep> Shopper::Settled(const std::string& look, const Rect& rect, MenuStep step) {
  // A step needs two calls in a row with the same look and an identical rectangle. The first sight
  // of a target therefore costs one waiting frame, and any movement restarts the comparison.
  if (look != lastLook_ || rect != lastRect_) {
    lastLook_ = look;
    lastRect_ = rect;
    return Wait(look + " does not stand still");
  }
  // Only a step that goes ahead clears the count here; movement keeps adding to it, so endless
  // animation also runs out of patience.
  waitedFrames_ = 0;
  return step;
}

std::optional<MenuStep> Shopper::Wait(const std::string& why) {
  if (++waitedFrames_ > kPatienceFrames) GiveUp(why);
  return std::nullopt;
}

void Shopper::GiveUp(const std::string& why) {
  waitedFrames_ = 0;
  // Without a candidate there is nothing to skip, and only the frame count starts again.
  if (!candidate_) return;
  Log::Warning("bot: ", why, "; ", candidate_->purchase.label, " is left for this visit");
  skipped_.push_back(candidate_->purchase);
  candidate_.reset();
}
