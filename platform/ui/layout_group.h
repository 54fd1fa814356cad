#pragma once
// Containers that place their shown children (those with a RectTransform) in sibling order
// before the children are laid out, each time the canvas lays out:
//   VerticalLayoutGroup    one below the other from the top, each keeping its height
//   HorizontalLayoutGroup  side by side from the left, each keeping its width
//   GridLayoutGroup        cells of cellSize in rows from the top-left corner, `columns` to a
//                          row (0: as many as fit the width)
// With fitContent the container's own size along the list (height; width for the
// horizontal list) is set to hold every child, which is what a scroll view's content needs.

#include "platform/ui/graphic.h"

struct UiPadding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Behaviour, public UiLayoutController {
 public:
  LayoutGroup() { SkipUpdates(); }

  UiPadding padding;
  bool fitContent = false;

 protected:
  // The shown children that carry a RectTransform, in sibling order.
  static std::vector<RectTransform*> Children(RectTransform& self);
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool stretchWidth = true;  // children span the width inside the padding

  void Prepare(RectTransform& self) override;
  void ArrangeChildren(RectTransform& self) override;
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool stretchHeight = true;

  void Prepare(RectTransform& self) override;
  void ArrangeChildren(RectTransform& self) override;
};

class GridLayoutGroup : public LayoutGroup {
 public:
  Vec2 cellSize{100, 100};
  Vec2 spacing;
  int columns = 0;

  // Columns per row for a container of that width.
  int ColumnsFor(float width) const;
  void Prepare(RectTransform& self) override;
  void ArrangeChildren(RectTransform& self) override;
};
