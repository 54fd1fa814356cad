#include "menu/menu_tutorial.h"

#include "platform/object.h"
#include "platform/time.h"
#include "util/functions.h"
#include "util/trace.h"

void MenuTutorial::Start() {
  ShowMenu();
  // Saved with the first page, so a player who leaves half way does not see it again.
  SetMenuTutorialDone(true);
}

void MenuTutorial::Update() {
  if (object().activeSelf()) timer_ += Time::DeltaTime();
}

void MenuTutorial::ShowMenu() {
  timer_ = 0;
  // The tutorial's object first: the page's tween runs on this behaviour. The page is shown
  // at once and grows in from nothing over a quarter of a second.
  object().SetActive(true);
  if (current_ < static_cast<int>(menus.size()) && menus[static_cast<size_t>(current_)])
    Functions::ScaleObject(this, menus[static_cast<size_t>(current_)], Vec3::Zero(), Vec3::One(), kPageGrowSpeed, true,
                           0, nullptr);
  if (Trace::On()) Trace::Event("menu_tutorial").Int("page", current_);
}

void MenuTutorial::Next() {
  if (timer_ < kMinimumShownSeconds) return;
  object().SetActive(false);
  if (current_ < static_cast<int>(menus.size()) && menus[static_cast<size_t>(current_)])
    menus[static_cast<size_t>(current_)]->SetActive(false);
  ++current_;
  if (current_ < static_cast<int>(menus.size()))
    ShowMenu();
  else
    SetEnabled(false);
}
