#include "app/career_shopping.h"

#include "menu/start_ui.h"
#include "platform/scene.h"
#include "platform/time.h"

std::optional<MenuStep> CareerShopping::Step(Scene& scene) {
  const StartUI* menu = scene.FindFirst<StartUI>(true);
  // This menu's visit has ended: start has been pressed and the run is on its way.
  if (!visiting_ && menu && menu == visitedMenu_.Get()) return MenuStep{MenuStep::Kind::Leave, "StartButton", {}, {}};
  if (!visiting_) {
    shopper_.BeginVisit();
    visiting_ = true;
  }
  return shopper_.Next(scene, record_.Recent());
}

void CareerShopping::Leaving(Scene& scene) {
  if (!visiting_) return;
  visiting_ = false;
  visitedMenu_ = Weak<StartUI>(scene.FindFirst<StartUI>(true));
  if (std::optional<ShopState> shop = Shopper::ReadShop(scene))
    record_.VisitEnded(shopper_.bought(), *shop, Time::UnscaledTime());
}
