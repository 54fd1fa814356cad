#pragma once
// GameUI: the heads-up display of the play scene. It shows the cash (refreshed every
// frame), the wave title, the wave timer and quota bars, the wave banner between waves,
// the boss-wave banner, the game-over panel and the cash pop-up that rises from each pop.
// The wave loop writes the title, the bars, the banners and the panel's texts; the HUD
// computes none of those values. It also holds the pause, resume and sound switches that
// the scene's controls call, and the play scene's transition cover.

#include <cstdint>
#include <string>

#include "platform/behaviour.h"
#include "platform/math.h"

class Label;
class Object;
class SceneAnimation;

class GameUI : public Behaviour {
 public:
  static constexpr float kPopUpRise = 150;  // canvas units over the pop-up's second

  Label* waveNumber = nullptr;           // "WAVE n"
  Object* waveTimerSlider = nullptr;     // the timer bar
  Object* waveCompletionSlider = nullptr;  // the quota bar
  Object* waveBanner = nullptr;          // shown between waves, faded by its group alpha
  Label* cashText = nullptr;
  Object* bossWaveBanner = nullptr;
  Object* gameover = nullptr;            // the game-over panel
  Label* wave = nullptr;                 // "WAVE: n" on the panel
  Label* bestWave = nullptr;             // "BEST: n"
  Label* cashEarned = nullptr;           // "+$n"
  SceneAnimation* sceneAnim = nullptr;
  Object* indicator = nullptr;           // the cash pop-up; carries indicatorText
  Label* indicatorText = nullptr;
  // Screen pixels per canvas unit; the pop-up's place is in canvas units.
  float canvasScale = 1;

  void PauseGame();
  void ResumeGame();
  // Listener volume exactly 1 goes to 0; anything else to 1.
  void ToggleSound();
  // Runs the wave banner's group alpha from a to b over 1/spd seconds of game time,
  // starting on the next frame.
  void FadeWaveBanner(float a, float b, float spd);
  // The pop-up "+cash" and the cash icon at a world position, rising 150 canvas units while
  // it fades out over one second. A new pop-up cuts the running one short.
  void VisualFeedback(int32_t cash, Vec3 pos);

  // Written by the wave loop each frame; values in [0, 1].
  void SetWaveBars(float timer, float completion);
  void ShowWaveBars(bool shown);

  float waveTimerValue() const { return waveTimerValue_; }
  float waveCompletionValue() const { return waveCompletionValue_; }
  float waveBannerAlpha() const { return waveBannerAlpha_; }
  Vec2 indicatorPosition() const { return indicatorPosition_; }
  float indicatorAlpha() const { return indicatorAlpha_; }
  bool popUpRunning() const { return static_cast<bool>(visualFeedback_); }

  // "250<sprite=0>": an amount followed by the cash icon.
  static std::string MoneyText(int32_t amount);
  static void SetTimeScale(float scale);

 protected:
  void Start() override;
  void Update() override;

 private:
  Routine Fade(float a, float b, float spd);
  Routine PopUp();

  float waveTimerValue_ = 1;
  float waveCompletionValue_ = 0;
  float waveBannerAlpha_ = 1;
  Vec2 indicatorPosition_{0, 0};
  float indicatorAlpha_ = 0;
  RoutineHandle visualFeedback_;
};
