#include "util/save_notice.h"

#include <algorithm>

#include "platform/object.h"
#include "platform/saved_values.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui/group_alpha.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"

namespace {
// In reference canvas units, on the 8-unit grid: a pill at the top of the screen, where the
// menu shows only its decoration.
constexpr Vec2 kSize{800, 96};
constexpr Vec2 kBelowTheTop{0, -40};
constexpr float kTextSize = 40;
constexpr Color kBackingColor{0.80f, 0.34f, 0.32f, 0.92f};  // a soft coral: a warning, not an alarm
constexpr Color kTextColor{1.0f, 0.98f, 0.95f, 1.0f};
}  // namespace

void SaveNotice::Awake() {
  RectTransform* rect = object().GetBehaviour<RectTransform>();
  if (!rect) {
    rect = object().AddBehaviour<RectTransform>();
    rect->SetAnchorPoint({0.5f, 1}, kSize, kBelowTheTop);
  }
  group_ = object().GetBehaviour<GroupAlpha>();
  if (!group_) group_ = object().AddBehaviour<GroupAlpha>();
  group_->blocksTouches = false;
  label_ = object().GetBehaviourInChildren<Label>(true);
  if (!label_) Build();
  Object* holder = &label_->object();
  while (holder != &object() && holder->parent() != &object()) holder = holder->parent();
  content_ = holder == &object() ? nullptr : holder;
  if (label_->text.empty()) label_->text = text;
  Show(0);  // and Update fades it in when saving does not work
}

void SaveNotice::Build() {
  Object& pill = object().scene().CreateObject("SaveNoticeBacking", &object());
  pill.AddBehaviour<RectTransform>()->Stretch();
  auto* image = pill.AddBehaviour<UiImage>();
  image->sprite = backing;
  image->type = UiImage::Type::Sliced;
  image->border = backingBorder;
  image->color = kBackingColor;
  image->raycastTarget = false;
  Object& line = object().scene().CreateObject("SaveNoticeText", &pill);
  line.AddBehaviour<RectTransform>()->Stretch(32, 0, 32, 0);
  label_ = line.AddBehaviour<Label>();
  label_->fontSizeUnits = kTextSize;
  label_->color = kTextColor;
  label_->raycastTarget = false;
}

void SaveNotice::Update() {
  const float target = SavedValues::Current().CanSave() ? 0.0f : 1.0f;
  if (shown_ == target) return;
  const float step = fadeSeconds > 0 ? Time::UnscaledDeltaTime() / fadeSeconds : 1.0f;
  Show(target > shown_ ? std::min(target, shown_ + step) : std::max(target, shown_ - step));
}

void SaveNotice::Show(float amount) {
  shown_ = amount;
  // Smoothstep: it eases in and out instead of starting and stopping on a line.
  group_->alpha = amount * amount * (3 - 2 * amount);
  const bool visible = amount > 0;
  if (content_ && content_->activeSelf() != visible) content_->SetActive(visible);
}
