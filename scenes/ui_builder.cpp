/*
 * Small building blocks for interface made in code: rects placed by anchors, images and labels put
 * on them, and buttons, switches and covers composed from both. Each helper creates its object
 * under the given parent, or under the builder's root when the parent is null, and returns the
 * part the caller is likely to adjust. Siblings draw in creation order, so the order of calls
 * decides what lies on top. Buttons pass through Traced, so that clicks show up in traces by name.
 */
#include "scenes/ui_builder.h"

#include <utility>

#include "util/toggle_button.h"
#include "platform/button.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen_bleed.h"
#include "play_ui/scene_animation.h"
#include "util/trace.h"

using namespace ui_style;

// Makes a fresh icon set holding just the coin; the other constructor lets several builders share
// one set.
UiBuilder::UiBuilder(Scene& scene, Object& root, const GameContent::HudSprites& sprites)
    : UiBuilder(scene, root, sprites, std::make_shared<const SpriteSet>(SpriteSet{sprites.coin})) {}

UiBuilder::UiBuilder(Scene& scene, Object& root, const GameContent::HudSprites& sprites,
                     std::shared_ptr<const SpriteSet> icons)
    : scene_(scene), root_(root), sprites_(sprites), icons_(std::move(icons)) {}

RectTransform* UiBuilder::Rect(Object* parent, const std::string& name) {
  return scene_.CreateObject(name, parent ? parent : &root_).AddBehaviour<RectTransform>();
}

RectTransform* UiBuilder::At(Object* parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 position) {
  RectTransform* rt = Rect(parent, name);
  rt->SetAnchorPoint(anchor, size, position);
  return rt;
}

RectTransform* UiBuilder::Fill(Object* parent, const std::string& name) {
  RectTransform* rt = Rect(parent, name);
  rt->Stretch();
  return rt;
}

RectTransform* UiBuilder::Span(Object* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax) {
  RectTransform* rt = Rect(parent, name);
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  // With no size of its own the rect matches its anchors exactly, so it follows the parent's size.
  rt->sizeDelta = {0, 0};
  return rt;
}

RectTransform* UiBuilder::Column(Object* parent, const std::string& name) {
  RectTransform* rt = Span(parent, name, {0.5f, 0}, {0.5f, 1});
  // Both anchors share x = 0.5, so the width here is absolute; vertically they span the parent, so
  // 0 means its full height.
  rt->sizeDelta = {Canvas::kColumnWidth, 0};
  return rt;
}

// The rect itself only fills its parent; the flags tell ScreenBleed at which sides the colour may
// run on beyond it.
RectTransform* UiBuilder::Bleed(Object* parent, const std::string& name, Color color, bool left, bool bottom,
                                bool right, bool top) {
  RectTransform* rt = Fill(parent, name);
  auto* bleed = rt->object().AddBehaviour<ScreenBleed>();
  bleed->left = left;
  bleed->bottom = bottom;
  bleed->right = right;
  bleed->top = top;
  Image(rt, color);
  return rt;
}

UiImage* UiBuilder::Image(RectTransform* rt, Color color, SpriteRef sprite, UiImage::Type type, UiBorder border) {
  UiImage* image = rt->object().AddBehaviour<UiImage>();
  image->color = color;
  image->sprite = std::move(sprite);
  image->type = type;
  image->border = border;
  return image;
}

UiImage* UiBuilder::Pill(RectTransform* rt, Color color) {
  // Sliced, so the rounded ends keep their shape at any width and only the middle stretches.
  return Image(rt, color, sprites_.pill, UiImage::Type::Sliced, kPillBorder);
}

UiImage* UiBuilder::PanelImage(RectTransform* rt, Color color) {
  return Image(rt, color, sprites_.panel, UiImage::Type::Sliced, kPanelBorder);
}

Label* UiBuilder::Text(RectTransform* rt, const std::string& text, float size, Color color, FontWeight weight,
                       TextAnchor alignment) {
  Label* label = rt->object().AddBehaviour<Label>();
  label->text = text;
  label->fontSizeUnits = size;
  label->color = color;
  label->weight = weight;
  label->alignment = alignment;
  // Every label gets the builder's icon set, so any text can show its icons inline.
  label->sprites = icons_;
  return label;
}

Button* UiBuilder::PillButton(Object* parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 position,
                              const std::string& text, Color color, float textSize, Label** labelOut) {
  RectTransform* rt = At(parent, name, anchor, size, position);
  Pill(rt, color);
  // The trace listener is added before the button is returned, so it is registered ahead of the
  // caller's own.
  Button* button = Traced(rt->object().AddBehaviour<Button>(), name);
  Label* label = Text(Fill(&rt->object(), "Text"), text, textSize, kButtonInk);
  // Pass labelOut only when the text will change later; null is fine.
  if (labelOut) *labelOut = label;
  return button;
}

Button* UiBuilder::Traced(Button* button, const std::string& name) {
  // The name is copied now, so renaming the object later doesn't change what is traced.
  button->onClick.AddListener([name] {
    if (Trace::On()) Trace::Event("click").String("control", name);
  });
  return button;
}

Button* UiBuilder::Traced(Button* button) {
  // The name is read at each click, for copies that are named after they are built. The bare
  // pointer holds because the listener belongs to a button on that same object.
  Object* object = &button->object();
  button->onClick.AddListener([object] {
    if (Trace::On()) Trace::Event("click").String("control", object->name);
  });
  return button;
}

RectTransform* UiBuilder::Overlay(const std::string& name) {
  RectTransform* rt = Fill(nullptr, name);
  // The image is left taking touches, so what lies under the dimmed layer can't be pressed.
  Image(rt, kDim);
  return rt;
}

ToggleButton* UiBuilder::SavedToggle(Object* parent, const std::string& name, const std::string& key,
                                     const std::string& onText, const std::string& offText, Vec2 size,
                                     Vec2 position, float textSize) {
  // Anchored to the parent's top centre, so position.y is normally negative.
  RectTransform* rt = At(parent, name, {0.5f, 1}, size, position);
  Pill(rt, kSky);
  Traced(rt->object().AddBehaviour<Button>(), name);
  auto* toggle = rt->object().AddBehaviour<ToggleButton>();
  // The key under which the switch's state is saved; switches with the same key share one setting.
  toggle->boolSaveStore = key;
  Text(Fill(&rt->object(), "On"), onText, textSize, kButtonInk);
  // Made after the On text, so when shown it covers that text with its own pill. Its pill takes no
  // touches, which leaves the press to the button beneath.
  RectTransform* off = Fill(&rt->object(), "Off");
  Pill(off, kOffPill)->raycastTarget = false;
  Text(Fill(&off->object(), "Text"), offText, textSize, kSoftInk);
  // Starts in the on look, with the off face hidden.
  off->object().SetActive(false);
  return toggle;
}

ToggleButton* UiBuilder::SoundToggle(Object* parent, Vec2 size, Vec2 position, float textSize) {
  // The pause panel's and the settings' switch are one setting.
  return SavedToggle(parent, "SoundToggle", "sound", "SOUND: ON", "SOUND: OFF", size, position, textSize);
}

SceneAnimation* UiBuilder::SceneCover() {
  // 20 times 280 units: a disc that covers a canvas of up to 4800 x 2400 (21:9 either way).
  RectTransform* cover = At(nullptr, "SceneCover", {0.5f, 0.5f}, {280, 280});
  // Touches pass through the cover, so it never blocks the scene by itself.
  Image(cover, kCover, sprites_.disc)->raycastTarget = false;
  // 280 * 20 = 5600 across, more than the 5367 diagonal of a 4800 x 2400 canvas, so the round edge
  // clears the corners too. A larger canvas needs a larger factor.
  cover->object().SetLocalScale(Vec3::One() * 20);
  return cover->object().AddBehaviour<SceneAnimation>();
}
