/*
 * Pushes values into the play scene's widgets: the cash, the timer bar's colour and the pause
 * button's state are refreshed in Update, while the titles, bars and panel texts change only when
 * a caller hands them over. Pausing is a time scale of 0 and nothing more, so Fade and PopUp,
 * which advance on Time::DeltaTime, stand still with the game, whereas the pause box grows on real
 * time. Both routines hold weak references across frames, since their targets can be destroyed
 * between two steps. VisualFeedback and PopUp share visualFeedback_, the handle that also answers
 * popUpRunning.
 */
#include "play_ui/game_ui.h"

#include "util/functions.h"

#include "gameplay/game.h"
#include "play_ui/scene_animation.h"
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
#include "util/toggle_button.h"
#include "util/trace.h"

namespace {
void SetText(Label* label, std::string text) {
  if (label) label->text = std::move(text);
}
}  // namespace

std::string GameUI::MoneyText(int32_t amount) { return std::to_string(amount) + "<sprite=0>"; }

void GameUI::SetTimeScale(float scale) {
  Time::SetTimeScale(scale);
  if (Trace::On()) Trace::Event("time_scale").Float("value", scale);
}

void GameUI::Start() {
  // Must come before the toggles' Init: set afterwards, it would undo a saved mute.
  Audio::SetListenerVolume(1);
  // A toggle saved off replays its action here, so the sound toggle takes the volume back
  // to 0.
  for (ToggleButton* toggle : scene().FindAll<ToggleButton>(true)) toggle->Init();
}

void GameUI::Update() {
  // Without a sceneAnim the cover counts as not running, so the button stays usable.
  if (pauseButton) pauseButton->interactable = !(sceneAnim && sceneAnim->Running());
  if (cashText) cashText->text = MoneyText(Game::cash());
  // Evaluated from the slider itself, so the colour follows whatever ShowWaveBars wrote last.
  if (waveTimerSliderFill && waveTimerSlider)
    waveTimerSliderFill->color = waveTimerSliderGradient.Evaluate(waveTimerSlider->value);
}

void GameUI::ShowWaveNumber(int32_t number) { SetText(waveNumber, "WAVE " + std::to_string(number)); }

void GameUI::ShowWaveBars(float timeLeft, float quotaMet) {
  if (waveTimerSlider) waveTimerSlider->value = timeLeft;
  if (waveCompletionSlider) waveCompletionSlider->value = quotaMet;
}

// An empty result means that there is no quota bar, which a caller can tell apart from a bar that
// stands at 0.
std::optional<float> GameUI::ShownQuotaBar() const {
  if (!waveCompletionSlider) return std::nullopt;
  return waveCompletionSlider->value;
}

void GameUI::HideWaveBars() {
  if (waveTimerSlider) waveTimerSlider->object().SetActive(false);
  if (waveCompletionSlider) waveCompletionSlider->object().SetActive(false);
  if (waveBanner) waveBanner->object().SetActive(false);
}

void GameUI::ShowBossBanner(bool shown) {
  if (bossWaveBanner) bossWaveBanner->SetActive(shown);
}

void GameUI::ShowGameOver(int32_t waveReached, int32_t best, int32_t earned) {
  // The game-over panel is the way on from here: a pause now would stop the game under it.
  if (pauseButton) pauseButton->object().SetActive(false);
  SetText(wave, "WAVE: " + std::to_string(waveReached));
  SetText(bestWave, "BEST: " + std::to_string(best));
  SetText(cashEarned, "+$" + std::to_string(earned));
}

void GameUI::LoadScene(int scene) {
  if (sceneAnim) sceneAnim->LoadScene(scene);
}

// Unlike Running, which Update tests, this is false while the cover shrinks away at the start of
// the scene.
bool GameUI::SceneLeaving() const { return sceneAnim && sceneAnim->leaving(); }

void GameUI::PauseGame() { SetTimeScale(0); }
void GameUI::ResumeGame() { SetTimeScale(1); }

void GameUI::OpenPausePanel() {
  PauseGame();
  if (pausePanel) pausePanel->SetActive(true);
  // It grows in like the game-over panel, on real time since game time stands still, from
  // most of its size, so that its controls take a finger from the first frame on.
  if (pauseBox)
    Functions::ScaleObjectRealTime(this, pauseBox, Vec3::One() * kPauseGrowFrom, Vec3::One(), kPauseGrowSpeed, true, 0,
                                   nullptr);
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
  // Share of the way covered, not seconds. With spd 2 and frames of 0.125 s it gains 0.25 a frame;
  // after the step at 0.75 it reaches 1, the loop ends and b is written in that same frame. spd
  // must be above 0, or t never gets to 1.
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
    // The camera gives screen pixels, but the anchored position is in canvas units: at a scale
    // factor of 2, pixel (600, 400) becomes (300, 200).
    indicator->anchoredPosition = {screen.x / scale, screen.y / scale};
  }
  // The indicator's label, and the labels of its children (a shadow or an outline drawn
  // with it), all show the amount.
  const std::string text = "+" + MoneyText(cash);
  if (Label* label = indicator->object().GetBehaviour<Label>()) label->text = text;
  for (int i = 0; i < indicator->object().ChildCount(); ++i)
    if (Label* label = indicator->object().GetChild(i)->GetBehaviour<Label>()) label->text = text;
  // A running pop-up has to stop first, or two routines would write the indicator's height and
  // alpha in turn.
  if (visualFeedback_) StopRoutine(visualFeedback_);
  visualFeedback_ = StartRoutine(PopUp());
}

Routine GameUI::PopUp() {
  Weak<RectTransform> rect(indicator);
  Weak<GroupAlpha> group(indicator->object().GetBehaviour<GroupAlpha>());
  // A pop-up that was cut short leaves the alpha part way down.
  if (group) group->alpha = 1;
  indicator->object().SetActive(true);
  // Read once, so each frame sets an absolute height instead of adding to the last: at t = 0.5 the
  // pop-up stands 75 units above startY.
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
  // Clears the handle, so popUpRunning turns false and the next VisualFeedback has no finished
  // routine to stop.
  visualFeedback_ = {};
}
