#pragma once
// The parts the two shop panels share: the look (colours, sizes on the 8-unit grid of the
// 1080 x 1920 canvas, the pill and panel shapes) and a few helpers that put a rect, an
// image or a label on an object. Header-only and internal to the panel builders.

#include <memory>
#include <string>
#include <utility>

#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_image.h"
#include "scenes/content.h"

namespace shop_panel {

constexpr float kTitleSize = 88;
constexpr float kTextSize = 56;
constexpr float kSmallSize = 40;
constexpr UiBorder kPillBorder{64, 64, 64, 64};
constexpr UiBorder kPanelBorder{48, 48, 48, 48};

constexpr Color kBackdrop{0.07f, 0.08f, 0.17f, 0.97f};
constexpr Color kCard{0.16f, 0.2f, 0.36f, 1};
constexpr Color kCardGloss{1, 1, 1, 0.06f};
constexpr Color kTrack{0.05f, 0.07f, 0.16f, 0.8f};
constexpr Color kInk{0.96f, 0.97f, 1.0f, 1};
constexpr Color kSoftInk{0.72f, 0.77f, 0.93f, 1};
constexpr Color kButtonInk{0.1f, 0.12f, 0.24f, 1};
constexpr Color kGold{0.98f, 0.73f, 0.18f, 1};
constexpr Color kMint{0.27f, 0.81f, 0.62f, 1};
constexpr Color kSky{0.29f, 0.65f, 0.94f, 1};

// The header of a panel: the title and the cash pill below it.
constexpr float kTitleTop = 64;
constexpr float kCashTop = 192;
// The list: 48 units from the sides, below the header; its rows scroll under the header's
// lower edge.
constexpr float kListSide = 48;
constexpr float kListTop = 320;
constexpr float kListBottom = 32;

inline RectTransform* Element(Object& parent, const std::string& name) {
  return parent.scene().CreateObject(name, &parent).AddBehaviour<RectTransform>();
}
inline RectTransform* At(Object& parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 position = {}) {
  RectTransform* rt = Element(parent, name);
  rt->SetAnchorPoint(anchor, size, position);
  return rt;
}
inline RectTransform* Fill(Object& parent, const std::string& name) {
  RectTransform* rt = Element(parent, name);
  rt->Stretch();
  return rt;
}
inline UiImage* Image(RectTransform* rt, Color color, SpriteRef sprite = nullptr, UiImage::Type type = UiImage::Type::Simple,
                      UiBorder border = {}) {
  UiImage* image = rt->object().AddBehaviour<UiImage>();
  image->color = color;
  image->sprite = std::move(sprite);
  image->type = type;
  image->border = border;
  return image;
}
inline UiImage* Pill(RectTransform* rt, const GameContent::HudSprites& hud, Color color) {
  return Image(rt, color, hud.pill, UiImage::Type::Sliced, kPillBorder);
}
inline UiImage* Card(RectTransform* rt, const GameContent::HudSprites& hud, Color color) {
  return Image(rt, color, hud.panel, UiImage::Type::Sliced, kPanelBorder);
}
inline Label* Text(RectTransform* rt, const std::shared_ptr<const SpriteSet>& icons, const std::string& text, float size,
                   Color color, FontWeight weight = FontWeight::Bold) {
  Label* label = rt->object().AddBehaviour<Label>();
  label->text = text;
  label->fontSizeUnits = size;
  label->color = color;
  label->weight = weight;
  label->sprites = icons;
  return label;
}
// The cash icon as sprite 0 of the labels.
inline std::shared_ptr<const SpriteSet> Icons(const GameContent& content) {
  return std::make_shared<const SpriteSet>(SpriteSet{content.hud.coin});
}

// The panel's root over parent, its backdrop (which keeps touches from what lies under it),
// the title and the cash label.
struct Header {
  RectTransform* root;
  Label* cash;
};
inline Header BuildHeader(Object& parent, const GameContent& content, const std::shared_ptr<const SpriteSet>& icons,
                          const std::string& name, const std::string& title) {
  RectTransform* root = Fill(parent, name);
  Image(root, kBackdrop);
  Text(At(root->object(), "Title", {0.5f, 1}, {880, 120}, {0, -kTitleTop}), icons, title, kTitleSize, kInk);
  RectTransform* cashPill = At(root->object(), "Cash", {0.5f, 1}, {432, 104}, {0, -kCashTop});
  Pill(cashPill, content.hud, kTrack)->raycastTarget = false;
  Label* cash = Text(Fill(cashPill->object(), "Text"), icons, "", kTextSize, kGold);
  return {root, cash};
}

}  // namespace shop_panel
