/*
 * Places children by writing their anchors, pivots and offsets, leaving the rects themselves to
 * the layout that follows. Prepare runs before the container's rect is placed and, with
 * fitContent, sets its sizeDelta from the children; ArrangeChildren runs afterwards and positions
 * them. Both take the same filtered child list, so the fitted size and the arrangement agree.
 */
#include "platform/ui/layout_group.h"

#include <algorithm>
#include <cmath>

#include "platform/object.h"

std::vector<RectTransform*> LayoutGroup::Children(RectTransform& self) {
  std::vector<RectTransform*> found;
  Object& o = self.object();
  for (int i = 0; i < o.ChildCount(); ++i) {
    Object* child = o.GetChild(i);
    // Hidden or dying children take no room, so the ones after them close up.
    if (!child->activeSelf() || child->IsBeingDestroyed()) continue;
    if (auto* rt = child->GetBehaviour<RectTransform>()) found.push_back(rt);
  }
  return found;
}

void VerticalLayoutGroup::Prepare(RectTransform& self) {
  if (!fitContent) return;
  const auto children = Children(self);
  float h = padding.top + padding.bottom;
  for (RectTransform* c : children) h += c->sizeDelta.y;
  // Spacing goes between children only: three of height 100 with spacing 10 add up to 320. The
  // check keeps the unsigned size() - 1 from wrapping around when there are none.
  if (!children.empty()) h += spacing * static_cast<float>(children.size() - 1);
  self.sizeDelta.y = h;  // with anchors spanning no height, sizeDelta is the height
}

void VerticalLayoutGroup::ArrangeChildren(RectTransform& self) {
  float y = -padding.top;
  for (RectTransform* c : Children(self)) {
    if (stretchWidth) {
      c->anchorMin = {0, 1};
      c->anchorMax = {1, 1};
      c->pivot = {0.5f, 1};
      // The anchors span the whole width, so the size is a negative inset: left 10 and right 30
      // give -40, with the centre moved by -10.
      c->sizeDelta.x = -(padding.left + padding.right);
      c->anchoredPosition = {(padding.left - padding.right) / 2, y};
    } else {
      c->anchorMin = c->anchorMax = {0, 1};
      c->pivot = {0, 1};
      c->anchoredPosition = {padding.left, y};
    }
    // y grows upwards, so each child starts lower by the previous one's height and the gap.
    y -= c->sizeDelta.y + spacing;
  }
}

void HorizontalLayoutGroup::Prepare(RectTransform& self) {
  if (!fitContent) return;
  const auto children = Children(self);
  float w = padding.left + padding.right;
  for (RectTransform* c : children) w += c->sizeDelta.x;
  if (!children.empty()) w += spacing * static_cast<float>(children.size() - 1);
  self.sizeDelta.x = w;
}

void HorizontalLayoutGroup::ArrangeChildren(RectTransform& self) {
  float x = padding.left;
  for (RectTransform* c : Children(self)) {
    if (stretchHeight) {
      c->anchorMin = {0, 0};
      c->anchorMax = {0, 1};
      c->pivot = {0, 0.5f};
      c->sizeDelta.y = -(padding.top + padding.bottom);
      // Half the padding difference centres the child in what is left: bottom 10 and top 30 move
      // it down by 10.
      c->anchoredPosition = {x, (padding.bottom - padding.top) / 2};
    } else {
      c->anchorMin = c->anchorMax = {0, 1};
      c->pivot = {0, 1};
      c->anchoredPosition = {x, -padding.top};
    }
    x += c->sizeDelta.x + spacing;
  }
}

int GridLayoutGroup::ColumnsFor(float width) const {
  if (columns > 0) return columns;
  const float inner = width - padding.left - padding.right;
  // n cells have n - 1 gaps, so one gap is added to the width before dividing: 320 inside with
  // cells of 100 and gaps of 10 is 330 / 110 = 3. At least one column keeps the callers' divisions
  // by it valid.
  return std::max(1, static_cast<int>(std::floor((inner + spacing.x) / (cellSize.x + spacing.x))));
}

void GridLayoutGroup::Prepare(RectTransform& self) {
  if (!fitContent) return;
  const int n = static_cast<int>(Children(self).size());
  // The container's new rect is not placed yet, so this uses the width of the latest layout, or
  // sizeDelta before the first one.
  const int cols = ColumnsFor(self.laidOut() ? self.rect().width : self.sizeDelta.x);
  // Rounds up, so a part-filled row counts: 7 children in 3 columns need 3 rows.
  const int rows = (n + cols - 1) / cols;
  self.sizeDelta.y = padding.top + padding.bottom + static_cast<float>(rows) * cellSize.y +
                     static_cast<float>(std::max(0, rows - 1)) * spacing.y;
}

void GridLayoutGroup::ArrangeChildren(RectTransform& self) {
  const int cols = ColumnsFor(self.rect().width);
  int i = 0;
  for (RectTransform* c : Children(self)) {
    const int row = i / cols, col = i % cols;
    c->anchorMin = c->anchorMax = {0, 1};
    c->pivot = {0, 1};
    c->sizeDelta = cellSize;
    c->anchoredPosition = {padding.left + static_cast<float>(col) * (cellSize.x + spacing.x),
                           -(padding.top + static_cast<float>(row) * (cellSize.y + spacing.y))};
    ++i;
  }
}
