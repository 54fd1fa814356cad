/*
 * Shows the moments of a run one banner at a time. Show queues a moment and starts it at once if
 * none is up; Begin applies its look and resets the clock; Update advances the clock, animates the
 * banner and begins the next waiting moment when the time is up. waiting_ holds only moments still
 * to come, never the one on show.
 */
#include "play_ui/moment_banner.h"

#include <cmath>

#include "gameplay/game_view.h"
#include "platform/object.h"
#include "platform/time.h"
#include "platform/ui/group_alpha.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_image.h"
#include "util/sound.h"

std::string MomentBanner::TextFor(const Look& look, int32_t wave) {
  std::string text = look.text;
  const std::string key = "{wave}";
  // Replaces the first "{wave}" only; a text without it is shown as it stands.
  if (size_t at = text.find(key); at != std::string::npos) text.replace(at, key.size(), std::to_string(wave));
  return text;
}

void MomentBanner::Show(Game::Moment moment, int32_t wave) {
  if (waiting_.size() >= kMaxWaiting) waiting_.pop_front();
  waiting_.push_back({moment, wave});
  if (!showing_) {
    const Waiting next = waiting_.front();
    waiting_.pop_front();
    Begin(next.moment, next.wave);
  }
}

void MomentBanner::Begin(Game::Moment moment, int32_t wave) {
  // The moment's value is the index, so looks needs an entry for each moment.
  const Look& look = looks[static_cast<size_t>(moment)];
  if (label) label->text = TextFor(look, wave);
  if (pill) pill->color = look.color;
  if (auto* rect = banner ? banner->GetBehaviour<RectTransform>() : nullptr) rect->anchoredPosition.y = look.y;
  showing_ = true;
  elapsed_ = 0;
  if (Sound* sound = Sound::Instance(); sound && !look.sound.empty()) sound->PlayAtPitch(look.sound, 1);
}

void MomentBanner::Update() {
  if (!banner) return;
  const bool stopped = Time::TimeScale() <= 0 || (view && view->SceneLeaving());
  banner->SetActive(showing_ && !stopped);
  if (!showing_) return;
  elapsed_ += Time::DeltaTime();
  const float total = kPopInSeconds + kHoldSeconds + kFadeSeconds;
  if (elapsed_ >= total) {
    showing_ = false;
    banner->SetActive(false);
    if (!waiting_.empty()) {
      const Waiting next = waiting_.front();
      waiting_.pop_front();
      Begin(next.moment, next.wave);
    }
    return;
  }
  // Pops in past full size and settles, then fades out.
  const float in = Clamp01(elapsed_ / kPopInSeconds);
  const float overshoot = 1 + 0.12f * std::sin(3.14159265f * in);
  // Half way through the pop-in the scale is 0.8 * 1.12 = 0.896; from in = 1 on it is exactly 1.
  banner->SetLocalScale(Vec3::One() * (in < 1 ? Lerp(0.6f, 1.0f, in) * overshoot : 1.0f));
  // Negative before 0.96 s, which the clamp turns into full opacity; at 1.13 s it is 0.5.
  const float fade = Clamp01((elapsed_ - kPopInSeconds - kHoldSeconds) / kFadeSeconds);
  if (auto* group = banner->GetBehaviour<GroupAlpha>()) group->alpha = 1 - fade;
}
