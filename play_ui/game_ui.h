#pragma once
// GameUI: the heads-up display of the play scene. It shows the cash (refreshed every
// frame), the wave title, the wave timer bar (coloured by its gradient) and quota bar, the
// wave banner between waves, the boss-wave banner, the game-over panel and the cash
// pop-up that rises from each pop. The wave loop tells it the title, the bars, the banners
// and the panel's texts through its GameView; the HUD computes none of those values. It
// also holds the pause, resume and sound switches that the scene's controls call, and the
// scene's cover.
//
// The pause control is offered only while it can be answered: not while the cover runs
// (the scene is starting or being left) and not once the run is lost (the game-over panel
// is the way on).

#include <cstdint>
#include <string>

#include "gameplay/game_view.h"
#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/ui/gradient.h"

class Button;
class Canvas;
class GroupAlpha;
class Label;
class Object;
class RectTransform;
class SceneAnimation;
class Slider;
class UiImage;

class GameUI : public Behaviour, public GameView {
 public:
  static constexpr float kPopUpRise = 150;  // canvas units over the pop-up's second
  // The pause box grows in from this share of its size over a fifth of a second.
  static constexpr float kPauseGrowFrom = 0.8f;
  static constexpr float kPauseGrowSpeed = 5;

  Label* waveNumber = nullptr;              // "WAVE n"
  Slider* waveTimerSlider = nullptr;        // time left of the wave
  UiImage* waveTimerSliderFill = nullptr;   // recoloured each frame by the gradient
  ColorGradient waveTimerSliderGradient;
  Slider* waveCompletionSlider = nullptr;   // share of the quota met
  GroupAlpha* waveBanner = nullptr;         // shown between waves
  Label* cashText = nullptr;
  Canvas* canvas = nullptr;                 // its scale places the pop-up
  Object* bossWaveBanner = nullptr;
  Object* gameover = nullptr;               // the game-over panel
  Label* wave = nullptr;                    // "WAVE: n" on the panel
  Label* bestWave = nullptr;                // "BEST: n"
  Label* cashEarned = nullptr;              // "+$n"
  SceneAnimation* sceneAnim = nullptr;
  Button* pauseButton = nullptr;            // hidden once the run is lost
  Object* pausePanel = nullptr;             // RESUME, sound, MENU: shown while paused
  Object* pauseBox = nullptr;               // the panel's box, which grows in when it opens
  // The cash pop-up, anchored at the canvas's lower-left corner; its object carries a
  // label and a group alpha. Hidden while no pop-up runs.
  RectTransform* indicator = nullptr;

  void PauseGame();
  void ResumeGame();
  // Pauses and shows the pause panel; resumes and hides it.
  void OpenPausePanel();
  void ClosePausePanel();
  // Listener volume exactly 1 goes to 0; anything else to 1.
  void ToggleSound();
  // Runs image's group alpha from a to b over 1/spd seconds of game time, starting on the
  // next frame. It never shows or hides the image.
  void FadeImage(GroupAlpha* image, float a, float b, float spd);
  // The pop-up "+cash" and the cash icon at a world position, rising 150 canvas units while
  // it fades out over one second. A new pop-up cuts the running one short.
  void VisualFeedback(int32_t cash, Vec3 pos);
  bool popUpRunning() const { return static_cast<bool>(visualFeedback_); }

  // What the wave loop shows (GameView).
  void ShowWaveNumber(int32_t number) override;
  void ShowWaveBars(float timeLeft, float quotaMet) override;
  std::optional<float> ShownQuotaBar() const override;
  void HideWaveBars() override;
  void FadeWaveBanner(float from, float to, float speed) override { FadeImage(waveBanner, from, to, speed); }
  void ShowBossBanner(bool shown) override;
  void ShowGameOver(int32_t waveReached, int32_t best, int32_t earned) override;
  Object* GameOverPanel() const override { return gameover; }
  void LoadScene(int scene) override;
  bool SceneLeaving() const override;

  // "250<sprite=0>": an amount followed by the cash icon.
  static std::string MoneyText(int32_t amount);
  // The one time scale that pause, resume and the tutorial write; the last writer wins.
  static void SetTimeScale(float scale);

 protected:
  void Start() override;
  void Update() override;

 private:
  Routine Fade(Weak<GroupAlpha> image, float a, float b, float spd);
  Routine PopUp();

  RoutineHandle visualFeedback_;
};
