#include "play_ui/game_ui.h"

#include "menu/toggle_button.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/label.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "play_ui/scene_animation.h"
#include "gameplay/game.h"
#include "util/trace.h"

std::string GameUI::MoneyText(int32_t amount) { return std::to_string(amount) + "<sprite=0>"; }

void GameUI::SetTimeScale(float scale) {
  Time::SetTimeScale(scale);
  if (Trace::On()) Trace::Event("time_scale").Float("value", scale);
}

void GameUI::Start() {
  Audio::SetListenerVolume(1);
  // A toggle saved off replays its action here, so the sound toggle takes the volume back
  // to 0.
  for (ToggleButton* toggle : scene().FindAll<ToggleButton>(true)) toggle->Init();
}

void GameUI::Update() {
  if (cashText) cashText->text = MoneyText(Game::cash());
}

void GameUI::PauseGame() { SetTimeScale(0); }
void GameUI::ResumeGame() { SetTimeScale(1); }

void GameUI::ToggleSound() { Audio::SetListenerVolume(Audio::ListenerVolume() == 1.0f ? 0.0f : 1.0f); }

void GameUI::SetWaveBars(float timer, float completion) {
  waveTimerValue_ = timer;
  waveCompletionValue_ = completion;
}

void GameUI::ShowWaveBars(bool shown) {
  if (waveTimerSlider) waveTimerSlider->SetActive(shown);
  if (waveCompletionSlider) waveCompletionSlider->SetActive(shown);
}

void GameUI::FadeWaveBanner(float a, float b, float spd) { StartRoutine(Fade(a, b, spd)); }

Routine GameUI::Fade(float a, float b, float spd) {
  float t = 0;
  co_await NextFrame{};
  for (;;) {
    waveBannerAlpha_ = Lerp(a, b, t);
    t += spd * Time::DeltaTime();
    if (t >= 1) break;
    co_await NextFrame{};
  }
  waveBannerAlpha_ = b;
}

void GameUI::VisualFeedback(int32_t cash, Vec3 pos) {
  if (Camera* camera = Camera::Main()) {
    const Vec3 screen = camera->WorldToScreenPoint(pos);
    indicatorPosition_ = {screen.x / canvasScale, screen.y / canvasScale};
  }
  if (indicatorText) indicatorText->text = "+" + MoneyText(cash);
  if (visualFeedback_) StopRoutine(visualFeedback_);
  visualFeedback_ = StartRoutine(PopUp());
}

Routine GameUI::PopUp() {
  indicatorAlpha_ = 1;
  if (indicator) indicator->SetActive(true);
  const float startY = indicatorPosition_.y;
  float t = 0;
  co_await NextFrame{};
  for (;;) {
    indicatorPosition_.y = startY + kPopUpRise * Clamp01(t);
    indicatorAlpha_ = 1 - Clamp01(t);
    t += Time::DeltaTime();
    if (t >= 1) break;
    co_await NextFrame{};
  }
  if (indicator) indicator->SetActive(false);
  visualFeedback_ = {};
}
