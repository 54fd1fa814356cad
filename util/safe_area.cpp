/*
 * Converts the safe area from pixels to anchor fractions and gives every listed panel the same
 * pair.
 */
#include "util/safe_area.h"

#include "platform/screen.h"
#include "platform/ui/rect_transform.h"

Rect SafeArea::GetSafeArea() { return Screen::SafeArea(); }

void SafeArea::Refresh() {
  const Rect r = GetSafeArea();
  if (r.x != lastSafeArea_.x || r.y != lastSafeArea_.y || r.width != lastSafeArea_.width ||
      r.height != lastSafeArea_.height)
    ApplySafeArea(r);
}

void SafeArea::ApplySafeArea(Rect r) {
  lastSafeArea_ = r;
  const float w = static_cast<float>(Screen::Width());
  const float h = static_cast<float>(Screen::Height());
  if (w <= 0 || h <= 0) return;  // no screen to measure against yet
  // On a 1000 x 2000 screen, an area at (0, 100) sized 1000 x 1800 gives anchors (0, 0.05) and (1,
  // 0.95).
  const Vec2 anchorMin{r.x / w, r.y / h};
  const Vec2 anchorMax{(r.x + r.width) / w, (r.y + r.height) / h};
  for (RectTransform* panel : panels) {
    if (!panel) continue;
    panel->anchorMin = anchorMin;
    panel->anchorMax = anchorMax;
  }
}
