#pragma once
// UiBuilder: the helpers every scene builder puts its UI together with. It makes rects
// under a root object (or under a given parent), dresses them in the HUD's pill and panel
// sprites, writes labels that draw the cash icon as sprite 0, and makes the traced pill
// buttons, the sound switch, the dimming overlay and the scene cover that the HUD and the
// menu share. The look itself is ui_style.h; the builder holds no state but the scene, the
// root and the sprites.

#include <memory>
#include <string>

#include "platform/math.h"
#include "platform/sprite.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_image.h"
#include "scenes/content.h"
#include "scenes/ui_style.h"

class Button;
class Object;
class RectTransform;
class Scene;
class SceneAnimation;
class ToggleButton;

class UiBuilder {
 public:
  // Builds under root; the labels' icon set is made from sprites.coin.
  UiBuilder(Scene& scene, Object& root, const GameContent::HudSprites& sprites);
  // The same, with an icon set that other builders share.
  UiBuilder(Scene& scene, Object& root, const GameContent::HudSprites& sprites,
            std::shared_ptr<const SpriteSet> icons);

  // A bare rect under parent (under the root for nullptr).
  RectTransform* Rect(Object* parent, const std::string& name);
  // An element placed at an anchor point of parent (its pivot there too).
  RectTransform* At(Object* parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 position = {});
  // An element covering parent.
  RectTransform* Fill(Object* parent, const std::string& name);
  // Covers the anchors' span of parent (fractions of its width and height).
  RectTransform* Span(Object* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax);

  // The phone-shaped column of a view, centred in parent at its full height and
  // Canvas::kColumnWidth wide (the whole width of a phone in portrait).
  RectTransform* Column(Object* parent, const std::string& name = "Column");
  // A background under parent that reaches past it to the screen's edges on the sides
  // named, by the safe area's insets there (see ScreenBleed).
  RectTransform* Bleed(Object* parent, const std::string& name, Color color, bool left = true, bool bottom = true,
                       bool right = true, bool top = true);

  static UiImage* Image(RectTransform* rt, Color color, SpriteRef sprite = nullptr,
                        UiImage::Type type = UiImage::Type::Simple, UiBorder border = {});
  UiImage* Pill(RectTransform* rt, Color color);
  UiImage* PanelImage(RectTransform* rt, Color color);
  Label* Text(RectTransform* rt, const std::string& text, float size, Color color, FontWeight weight = FontWeight::Bold,
              TextAnchor alignment = TextAnchor::MiddleCenter);

  // A pill button with a label; every click is traced under the button's name.
  Button* PillButton(Object* parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 position,
                     const std::string& text, Color color, float textSize = ui_style::kTextSize,
                     Label** labelOut = nullptr);
  // Traces every click of button under name.
  static Button* Traced(Button* button, const std::string& name);
  // Traces every click of button under its object's name as it is at the click (for
  // template copies that are named after they are built).
  static Button* Traced(Button* button);

  // A full-screen layer under the root that dims what lies under it and keeps touches from it.
  RectTransform* Overlay(const std::string& name);
  // A saved switch named name hanging from parent's top centre, kept under the saved key:
  // children "On" and "Off" are its two looks, on first. On reads as a sky pill with dark
  // ink, off as a dim pill with soft ink, so the state shows at a glance. The caller
  // listens to its onToggle.
  ToggleButton* SavedToggle(Object* parent, const std::string& name, const std::string& key,
                            const std::string& onText, const std::string& offText, Vec2 size, Vec2 position,
                            float textSize = ui_style::kTextSize);
  // The sound switch ("SoundToggle", saved under "sound").
  ToggleButton* SoundToggle(Object* parent, Vec2 size, Vec2 position, float textSize = ui_style::kTextSize);
  // The scene cover under the root, last so it draws over everything: at rest it covers
  // the screen and it shrinks away when the scene starts.
  SceneAnimation* SceneCover();

  Scene& scene() { return scene_; }
  Object& root() { return root_; }
  const GameContent::HudSprites& sprites() const { return sprites_; }
  const std::shared_ptr<const SpriteSet>& icons() const { return icons_; }

 private:
  Scene& scene_;
  Object& root_;
  GameContent::HudSprites sprites_;
  std::shared_ptr<const SpriteSet> icons_;
};
