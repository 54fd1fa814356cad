#pragma once
// The parts the two shop panels share: the values of their own look that differ from the
// rest of the menu's (the denser type, the deeper track, the backdrop), the header with the
// title and the cash, and the scrolling list the rows go in. The palette, the type scale
// and the helpers are ui_style.h and ui_builder.h. Header-only and internal to the panel
// builders.

#include <string>

#include "platform/object.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "scenes/ui_builder.h"
#include "scenes/ui_style.h"

namespace shop_panel {

using namespace ui_style;

// The shops' small text (cell titles, price tags) is a step smaller than the menu's, and
// their titles a touch bluer than the menu's soft ink.
constexpr float kShopSmallSize = 40;
constexpr Color kShopSoftInk{0.72f, 0.77f, 0.93f, 1};
// The cash pill's track is deeper than the bottom bar's.
constexpr Color kShopTrack{0.05f, 0.07f, 0.16f, 0.8f};
// The panel's ground, the scene cover's colour all but opaque, and a card's gloss.
constexpr Color kBackdrop{kCover.r, kCover.g, kCover.b, 0.97f};
constexpr Color kCardGloss{1, 1, 1, 0.06f};

// The header of a panel: the title and the cash pill below it.
constexpr float kTitleTop = 40;
constexpr float kCashTop = 168;
// The list: 48 units from the sides, below the header; its rows scroll under the header's
// lower edge.
constexpr float kListSide = 48;
constexpr float kListTop = 296;
constexpr float kListBottom = 32;

// The panel's root over the builder's root, its backdrop (which keeps touches from what
// lies under it), the title and the cash label.
struct Header {
  RectTransform* root;
  Label* cash;
};
inline Header BuildHeader(UiBuilder& b, const std::string& name, const std::string& title) {
  RectTransform* root = b.Fill(nullptr, name);
  UiBuilder::Image(root, kBackdrop);
  b.Text(b.At(&root->object(), "Title", {0.5f, 1}, {880, 120}, {0, -kTitleTop}), title, kTitleSize, kInk);
  RectTransform* cashPill = b.At(&root->object(), "Cash", {0.5f, 1}, {432, 104}, {0, -kCashTop});
  b.Pill(cashPill, kShopTrack)->raycastTarget = false;
  Label* cash = b.Text(b.Fill(&cashPill->object(), "Text"), "", kTextSize, kGold);
  return {root, cash};
}

// The scrolling list below the header: a view named name that catches drags beginning
// between the rows, and its "Content", a column of rows spacing apart that grows to fit
// them.
struct List {
  ScrollView* scroll;
  RectTransform* content;
};
inline List BuildList(UiBuilder& b, Object& root, const std::string& name, float spacing) {
  RectTransform* view = b.Rect(&root, name);
  view->Stretch(kListSide, kListBottom, kListSide, kListTop);
  UiBuilder::Image(view, {0, 0, 0, 0});
  ScrollView* scroll = view->object().AddBehaviour<ScrollView>();
  RectTransform* list = b.Rect(&view->object(), "Content");
  list->anchorMin = {0, 1};
  list->anchorMax = {1, 1};
  list->pivot = {0.5f, 1};
  list->sizeDelta = {0, 0};
  auto* layout = list->object().AddBehaviour<VerticalLayoutGroup>();
  layout->spacing = spacing;
  layout->padding = {0, 0, 8, 8};
  layout->fitContent = true;
  scroll->content = list;
  // The rows fade out towards the list's lower edge instead of ending in a hard cut: four
  // strips of the backdrop, denser towards the edge, that take no touches.
  constexpr float kFadeStrip = 16;
  constexpr float kFadeAlpha[] = {0.85f, 0.6f, 0.35f, 0.12f};
  for (int i = 0; i < 4; ++i) {
    RectTransform* strip = b.Rect(&root, "ListFade" + std::to_string(i));
    strip->anchorMin = {0, 0};
    strip->anchorMax = {1, 0};
    strip->pivot = {0.5f, 0};
    strip->sizeDelta = {-2 * kListSide, kFadeStrip};
    strip->anchoredPosition = {0, kListBottom + kFadeStrip * static_cast<float>(i)};
    UiBuilder::Image(strip, {kBackdrop.r, kBackdrop.g, kBackdrop.b, kFadeAlpha[i]})->raycastTarget = false;
  }
  return {scroll, list};
}

}  // namespace shop_panel
