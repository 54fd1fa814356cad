#include "play_ui/game_ui.h"

#include "gameplay/game.h"
#include "play_ui/scene_animation.h"
#include "menu/toggle_button.h"
#include "platform/audio.h"
#include "platform/button.h"
#include "platform/camera.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/group_alpha.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_image.h"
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
  if (pauseButton) pauseButton->interactable = !(sceneAnim && sceneAnim->Running());
  if (cashText) cashText->text = MoneyText(Game::cash());
  if (waveTimerSliderFill && waveTimerSlider)
    waveTimerSliderFill->color = waveTimerSliderGradient.Evaluate(waveTimerSlider->value);
}

void GameUI::PauseGame() { SetTimeScale(0); }
void GameUI::ResumeGame() { SetTimeScale(1); }

void GameUI::OpenPausePanel() {
  PauseGame();
  if (pausePanel) pausePanel->SetActive(true);
}

void GameUI::ClosePausePanel() {
  ResumeGame();
  if (pausePanel) pausePanel->SetActive(false);
}

void GameUI::ToggleSound() { Audio::SetListenerVolume(Audio::ListenerVolume() == 1.0f ? 0.0f : 1.0f); }

void GameUI::FadeImage(GroupAlpha* image, float a, float b, float spd) {
  if (image) StartRoutine(Fade(Weak<GroupAlpha>(image), a, b, spd));
}

Routine GameUI::Fade(Weak<GroupAlpha> image, float a, float b, float spd) {
  float t = 0;
  co_await NextFrame{};
  for (;;) {
    if (!image) co_return;
    image->alpha = Lerp(a, b, t);
    t += spd * Time::DeltaTime();
    if (t >= 1) break;
    co_await NextFrame{};
  }
  if (image) image->alpha = b;
}

void GameUI::VisualFeedback(int32_t cash, Vec3 pos) {
  if (!indicator) return;
  if (Camera* camera = Camera::Main()) {
    const Vec3 screen = camera->WorldToScreenPoint(pos);
    const float scale = canvas ? canvas->scaleFactor() : 1;
    indicator->anchoredPosition = {screen.x / scale, screen.y / scale};
  }
  if (Label* label = indicator->object().GetBehaviour<Label>()) label->text = "+" + MoneyText(cash);
  if (visualFeedback_) StopRoutine(visualFeedback_);
  visualFeedback_ = StartRoutine(PopUp());
}

Routine GameUI::PopUp() {
  Weak<RectTransform> rect(indicator);
  Weak<GroupAlpha> group(indicator->object().GetBehaviour<GroupAlpha>());
  if (group) group->alpha = 1;
  indicator->object().SetActive(true);
  const float startY = indicator->anchoredPosition.y;
  float t = 0;
  co_await NextFrame{};
  for (;;) {
    if (!rect) co_return;
    rect->anchoredPosition = {rect->anchoredPosition.x, startY + kPopUpRise * Clamp01(t)};
    if (group) group->alpha = 1 - Clamp01(t);
    t += Time::DeltaTime();
    if (t >= 1) break;
    co_await NextFrame{};
  }
  if (rect) rect->object().SetActive(false);
  visualFeedback_ = {};
}
