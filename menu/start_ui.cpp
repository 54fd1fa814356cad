/*
 * Prepares the menu scene on each load and serves its controls. Awake settles the process-wide
 * play state and decides whether the promotional panel is due; Start applies the settings and
 * opens that panel; Update copies saved progress and the chill flag into the labels. SetChillMode
 * therefore only sets the flag, and the next Update shows it. Pop-ups share one overlay, which
 * ShowMenu raises and HideMenu takes down after its tween.
 */
#include "menu/start_ui.h"

#include "gameplay/game.h"
#include "menu/menu_tutorial.h"
#include "util/toggle_button.h"
#include "platform/application.h"
#include "platform/audio.h"
#include "platform/button.h"
#include "platform/object.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_image.h"
#include "play_ui/game_ui.h"
#include "play_ui/scene_animation.h"
#include "play_ui/tutorial.h"
#include "util/functions.h"
#include "util/trace.h"

std::string StartUI::VersionLine() { return "VERSION: " + Application::Version(); }

void StartUI::Awake() {
  // Replaces what an earlier SetPowerupValues left, so bought upgrades count again only after that
  // call is repeated.
  Game::upgradeValues = neutralUpgradeValues;
  const bool watched = Tutorial::TutorialWatched();
  if (watched && !MenuTutorial::MenuTutorialDone() && menuTut) menuTut->object().SetActive(true);
  if (!watched)
    for (Object* o : disabledObjectsBeforeTutorial)
      if (o) o->SetActive(false);
  const bool chillOffered = chillModeSwitch && chillModeSwitch->activeSelf();
  if (!chillOffered) Game::chillMode = false;
  // Drawn on every load, the first one included, so the odds of later loads stay 1 in 5.
  const bool draw = Random::Int(0, kAdOdds) == 0;
  // started still tells about earlier loads here, so it must be set below this line; set above it,
  // the first menu could show the panel too.
  adShown_ = draw && started && ad && chillOffered;
  started = true;
}

void StartUI::Start() {
  Application::SetTargetFrameRate(60);
  Audio::SetListenerVolume(1);
  if (versionText) versionText->text = VersionLine();
  // A toggle saved off replays its action here, after the volume is set, so the sound
  // toggle takes the volume back to 0.
  for (ToggleButton* toggle : scene().FindAll<ToggleButton>(true)) toggle->Init();
  if (!Tutorial::TutorialWatched()) Tutorial::doTutorial = true;
  if (adShown_) ShowMenu(ad);
  // Fills the labels at once, without waiting for the first regular Update.
  Update();
}

void StartUI::Update() {
  if (cashText) cashText->text = GameUI::MoneyText(SavedProgress::Cash());
  if (bestWaveText) bestWaveText->text = "BEST WAVE: " + std::to_string(SavedProgress::BestWave());
  if (chillModeText) {
    chillModeText->text = Game::chillMode ? "CHILL MODE: ON" : "CHILL MODE: OFF";
    chillModeText->color = Game::chillMode ? chillOnInk : chillOffInk;
  }
  if (chillModePill) chillModePill->color = Game::chillMode ? chillOnPill : chillOffPill;
}

void StartUI::DoTutorial() { Tutorial::doTutorial = true; }

void StartUI::InvokeButton(Button* button) {
  if (button) button->Invoke();
}

// The keys go before the reload because the new scene reads them as it starts. started stays true,
// so the reloaded menu does not count as the first of the process.
void StartUI::EraseAllProgress() {
  ResetGameData();
  if (Trace::On()) Trace::Event("erase_progress");
  if (sceneAnim) sceneAnim->LoadScene(scene().buildIndex());
}

void StartUI::SetChillMode(bool mode) { Game::chillMode = mode; }

// Only a volume of exactly 1 counts as on: 0.5 goes to 1, and the next call to 0.
void StartUI::ToggleSound() { Audio::SetListenerVolume(Audio::ListenerVolume() == 1.0f ? 0.0f : 1.0f); }

void StartUI::ShowMenu(Object* menu) {
  if (!menu) return;
  if (noTouchOverlay) noTouchOverlay->SetActive(true);
  Functions::ScaleObject(this, menu, Vec3::Zero(), Vec3::One(), kMenuTweenSpeed, true, 0, nullptr);
}

void StartUI::HideMenu(Object* menu) {
  if (!menu) return;
  Object* overlay = noTouchOverlay;
  // The overlay outlasts the tween, so touches stay off the menu while the pop-up shrinks.
  Functions::ScaleObject(this, menu, Vec3::One(), Vec3::Zero(), kMenuTweenSpeed, false, 0, [overlay] {
    if (overlay) overlay->SetActive(false);
  });
}

void StartUI::AskToQuit() {
  if (!Application::CanQuit() || !quitQuestion || quitQuestion->activeSelf()) return;
  // A raised overlay means another pop-up is open or still closing. Opening the question now would
  // share that overlay, and the other pop-up's HideMenu would take it away.
  if (noTouchOverlay && noTouchOverlay->activeSelf()) return;
  ShowMenu(quitQuestion);
}

void StartUI::OpenLink(int index) {
  if (index < 0 || index >= static_cast<int>(links.size())) return;
  Application::OpenURL(links[static_cast<size_t>(index)]);
}
