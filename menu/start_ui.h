#pragma once
// StartUI: the controller of the menu scene. Each time the menu loads it puts neutral
// upgrade values in place, decides what a first-time player sees (the shops stay hidden
// until the in-play tutorial has been watched; the menu tutorial comes on the first menu
// after it), now and then shows the promotional panel (never on the first menu of the
// process), and when it starts it caps the frame rate, sets the volume, writes the version
// line and wires every saved toggle of the scene. Its handlers are what the menu's
// controls are bound to.

#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "util/saved_progress.h"

class Button;
class Label;
class UiImage;
class MenuTutorial;
class Object;
class SceneAnimation;

class StartUI : public Behaviour {
 public:
  // Speed of the pop-up tweens: a pop-up opens or closes in a quarter of a second.
  static constexpr float kMenuTweenSpeed = 4;
  // The promotional panel shows on one menu load in this many (after the first).
  static constexpr int kAdOdds = 5;

  // True once the menu scene has been shown in this process.
  static inline bool started = false;

  Label* versionText = nullptr;
  Object* noTouchOverlay = nullptr;  // covers the screen and takes touches under a pop-up
  MenuTutorial* menuTut = nullptr;
  // One slot per row of the upgrade table, 1 for a multiplier row and 0 for the others;
  // empty until the table is known, and the play scene then plays on its own neutral values.
  std::vector<float> neutralUpgradeValues;
  Object* ad = nullptr;              // the promotional panel (for chill mode), hidden as built
  std::vector<Object*> disabledObjectsBeforeTutorial;
  // The chill-mode switch. A menu that does not show it runs with chill mode off and shows
  // no promotion for chill mode: the player could not switch it off again.
  Object* chillModeSwitch = nullptr;
  // What the menu keeps up to date every frame: the saved cash, the best wave, chill mode.
  Label* cashText = nullptr;
  Label* bestWaveText = nullptr;
  Label* chillModeText = nullptr;
  // The chill switch's pill and ink in each state, so that on and off differ by more than
  // the text.
  UiImage* chillModePill = nullptr;
  Color chillOnPill{0.27f, 0.81f, 0.62f, 1}, chillOffPill{0.24f, 0.27f, 0.42f, 1};
  Color chillOnInk{0.1f, 0.12f, 0.24f, 1}, chillOffInk{0.72f, 0.76f, 0.9f, 1};
  SceneAnimation* sceneAnim = nullptr;  // the cover every change of scene goes through
  Object* quitQuestion = nullptr;       // the pop-up that asks whether to quit
  std::vector<std::string> links;       // the four external links, https only

  // Whether this load showed the promotional panel.
  bool adShown() const { return adShown_; }

  // Handlers bound to the menu's controls.
  void DoTutorial();
  void InvokeButton(Button* button);
  // Deletes every saved key; process-wide values keep theirs.
  static void ResetGameData() { SavedProgress::DeleteAll(); }
  // Erases all progress and loads the menu again through the cover, so every label, shop
  // row, theme tag and toggle look shows the fresh defaults.
  void EraseAllProgress();
  void SetChillMode(bool mode);
  void ToggleSound();
  // Shows the overlay, then scales menu from 0 to 1 (shown at once).
  void ShowMenu(Object* menu);
  // Scales menu from 1 to 0, hides it, then hides the overlay.
  void HideMenu(Object* menu);
  // Opens link index of links in the browser (never through a shell).
  void OpenLink(int index);
  // Asks whether to quit, where the game can quit (not in a browser) and nothing else is
  // asked already.
  void AskToQuit();

  // "VERSION: " and the application's version.
  static std::string VersionLine();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  bool adShown_ = false;
};
