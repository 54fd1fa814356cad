/*
 * Writes the common anchor set-ups and computes an element's rect from its parent's, each axis on
 * its own.
 */
#include "platform/ui/rect_transform.h"

void RectTransform::SetAnchorPoint(Vec2 anchorAndPivot, Vec2 size, Vec2 position) {
  anchorMin = anchorMax = pivot = anchorAndPivot;
  sizeDelta = size;
  anchoredPosition = position;
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  sizeDelta = {-(left + right), -(bottom + top)};
  // In a parent 100 wide, left 10 and right 30 give a sizeDelta of -40 and an offset of -10; Place
  // then makes the width 60, puts the pivot at 40 and the left edge at 10.
  anchoredPosition = {(left - right) / 2, (bottom - top) / 2};
}

Rect RectTransform::Place(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                          Vec2 sizeDelta) {
  const Vec2 lo{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
  const Vec2 hi{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
  const Vec2 size{hi.x - lo.x + sizeDelta.x, hi.y - lo.y + sizeDelta.y};
  // The pivot sits at the point of the anchors' box that the pivot names, moved by
  // anchoredPosition.
  const Vec2 pivotAt{lo.x + (hi.x - lo.x) * pivot.x + anchoredPosition.x, lo.y + (hi.y - lo.y) * pivot.y + anchoredPosition.y};
  return {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
}
