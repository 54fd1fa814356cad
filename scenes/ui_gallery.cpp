/*
 * Builds a one-screen showcase of the UI widgets and keeps its moving parts current.
 * BuildUiGalleryScene makes the camera, the canvas and the controller, then hands a local Builder
 * to one function per section, and each section hangs its panel at a fixed height from the canvas
 * top. Sections with live parts store pointers to them in the controller or give their buttons a
 * listener that raises its click count. From then on the controller's Update reads the slider and
 * the count and writes the colour and texts. The gradient's keys must be set before the sections
 * are built, because the gradient bar samples them once.
 */
#include "scenes/ui_gallery.h"

#include <cmath>
#include <string>
#include <utility>

#include "platform/application.h"
#include "platform/button.h"
#include "platform/camera.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui/animation_curve.h"
#include "platform/ui/canvas.h"
#include "platform/ui/group_alpha.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_image.h"
#include "scenes/content.h"
#include "scenes/ui_builder.h"
#include "scenes/ui_style.h"

namespace {
using namespace ui_style;

// The gallery's own scale: a denser type and a rounder panel than the game's, so that every
// widget fits on one screen.
constexpr float kGalleryTitleSize = 72;
constexpr float kGalleryTextSize = 48;
constexpr float kGallerySmallSize = 36;
constexpr UiBorder kGalleryPanelBorder{56, 56, 56, 56};
constexpr Color kMuted{0.66f, 0.71f, 0.84f, 1};
constexpr Color kPanelDark{0.11f, 0.14f, 0.27f, 1};

// The name is relative to sprites/ui/ under the content folder and includes its extension.
SpriteRef LoadUiSprite(const char* name) { return Sprites::Load(Application::ContentPath(std::string("sprites/ui/") + name)); }

// The game's builder with the gallery's layout helpers: elements hang from the top centre
// and labels are medium weight unless told.
class Builder {
 public:
  // The HUD sprites are filled by position (coin, pill, panel, pause), so this list must follow
  // the order of that struct's fields. The last one is null because the gallery's content has no
  // sprite for it. The coin also becomes sprite 0 in the labels' icon set.
  Builder(Scene& scene, const UiGalleryContent& content, Object& root)
      : content_(content), ui_(scene, root, GameContent::HudSprites{content.coin, content.pill, content.panel, content.pause, nullptr}) {}

  // An element hanging from the top centre of parent, top edge `top` units down.
  RectTransform* Top(Object* parent, const std::string& name, float top, Vec2 size, float x = 0) {
    // Anchor and pivot both sit at the top centre and y grows upwards, so a distance down is
    // stored negated: top 40 becomes y -40. x moves the element's centre line away from the
    // parent's, so -120 is 120 units to the left.
    RectTransform* rt = Rect(parent, name);
    rt->anchorMin = rt->anchorMax = {0.5f, 1};
    rt->pivot = {0.5f, 1};
    rt->anchoredPosition = {x, -top};
    rt->sizeDelta = size;
    return rt;
  }
  RectTransform* Rect(Object* parent, const std::string& name) { return ui_.Rect(parent, name); }
  UiImage* Image(RectTransform* rt, Color color, SpriteRef sprite = nullptr, UiImage::Type type = UiImage::Type::Simple,
                 UiBorder border = {}) {
    return UiBuilder::Image(rt, color, std::move(sprite), type, border);
  }
  UiImage* Pill(RectTransform* rt, Color color) { return ui_.Pill(rt, color); }
  // Alignment comes before weight here, the reverse of UiBuilder::Text, so the call below swaps
  // the two.
  Label* Text(RectTransform* rt, const std::string& text, float size, Color color, TextAnchor alignment = TextAnchor::MiddleCenter,
              FontWeight weight = FontWeight::Medium) {
    return ui_.Text(rt, text, size, color, weight, alignment);
  }
  // A label filling rt.
  Label* TextIn(RectTransform* rt, const std::string& text, float size, Color color, TextAnchor alignment = TextAnchor::MiddleCenter,
                FontWeight weight = FontWeight::Medium) {
    RectTransform* inner = Rect(&rt->object(), "Text");
    inner->Stretch(24, 0, 24, 8);
    return Text(inner, text, size, color, alignment, weight);
  }
  // The pill image and the button go on rt's own object, while the label gets a child object.
  // BuildButtons relies on this when it fetches the UiImage from the same object to tint it.
  // Unlike UiBuilder::PillButton, this does not trace clicks, and the caller adds the listener.
  Button* PillButton(RectTransform* rt, const std::string& text, Color color) {
    Pill(rt, color);
    Button* button = rt->object().AddBehaviour<Button>();
    TextIn(rt, text, kGalleryTextSize, kButtonInk, TextAnchor::MiddleCenter, FontWeight::Bold);
    return button;
  }
  // A null parent puts the panel under the canvas root. The width of 1016 leaves 32 units on each
  // side of the 1080-wide reference. Tops are set by hand with a gap of 16: the first panel ends
  // at 176 + 232 = 408 and the next starts at 424, while the last ends at 1472 + 432 = 1904 of
  // 1920. A taller panel therefore means moving those below it.
  RectTransform* Panel(float top, float height, const std::string& name) {
    RectTransform* rt = Top(nullptr, name, top, {1016, height});
    Image(rt, kPanel, content_.panel, UiImage::Type::Sliced, kGalleryPanelBorder);
    return rt;
  }
  // A section heading at the panel's top-left corner.
  void Heading(RectTransform* panel, const std::string& text) {
    RectTransform* rt = Rect(&panel->object(), "Heading");
    // The anchors span the panel's whole top edge, so the size's width is relative to it: 1016 -
    // 64 = 952, an inset of 32 on each side. The heading ends 8 + 56 = 64 units down, which is why
    // the content of headed panels starts at 72 or lower.
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->anchoredPosition = {0, -8};
    rt->sizeDelta = {-64, 56};
    Text(rt, text, kGallerySmallSize, kMuted, TextAnchor::MiddleLeft);
  }

  const UiGalleryContent& content() const { return content_; }
  Scene& scene() { return ui_.scene(); }

 private:
  // Held by reference, so the content must outlive the builder; the sprites handed to ui_ are its
  // own copies.
  const UiGalleryContent& content_;
  UiBuilder ui_;
};

void BuildButtons(Builder& b, UiGalleryController& controller) {
  RectTransform* panel = b.Panel(176, 232, "Buttons");
  b.Heading(panel, "Buttons: normal, pressed, disabled");
  const char* names[] = {"Normal", "Pressed", "Disabled"};
  for (int i = 0; i < 3; ++i) {
    // Centres lie at -320, 0 and 320, so buttons 296 wide stand 24 apart.
    RectTransform* rt = b.Top(&panel->object(), names[i], 80, {296, 120}, static_cast<float>(i - 1) * 320);
    Button* button = b.PillButton(rt, names[i], kSky);
    // The listener keeps a reference to the controller, not to the builder, which is gone once the
    // scene is built.
    button->onClick.AddListener([&controller] { ++controller.clicks; });
    if (i == 1) {
      // Shown as a finger holding it would show it.
      button->transition = Button::Transition::None;
      // The tint is set by hand, with the button's own transition switched off first so that it
      // does not drive the look. Only the look is fixed: the click listener stays attached.
      rt->object().GetBehaviour<UiImage>()->SetTint(button->pressedColor);
    }
    if (i == 2) button->interactable = false;
  }
  // Hangs from the canvas rather than the panel, in the strip from 112 to 168 just above it. The
  // text stays empty until the controller's first Update.
  RectTransform* counter = b.Top(nullptr, "Clicks", 112, {1016, 56});
  controller.clicksLabel = b.Text(counter, "", kGallerySmallSize, kMuted, TextAnchor::MiddleRight);
}

void BuildLabels(Builder& b) {
  RectTransform* panel = b.Panel(424, 304, "Labels");
  b.Heading(panel, "Labels with the coin icon, wrapping");
  // Two rects 440 wide centred at -256 and 256 leave 72 units between them, and their outer edges
  // are 952 apart, the width of the paragraph below.
  RectTransform* cash = b.Top(&panel->object(), "Cash", 72, {440, 80}, -256);
  b.Text(cash, "250<sprite=0>", 64, kInk, TextAnchor::MiddleLeft, FontWeight::Bold);
  RectTransform* pop = b.Top(&panel->object(), "Pop", 72, {440, 80}, 256);
  b.Text(pop, "+2<sprite=0>", 64, kGold, TextAnchor::MiddleRight, FontWeight::Bold);
  RectTransform* para = b.Top(&panel->object(), "Paragraph", 160, {952, 128});
  Label* text = b.Text(para, "Text wraps inside its rect and draws icons like <sprite=0> at text height, crisp at any size.",
                       kGallerySmallSize, kInk, TextAnchor::UpperLeft);
  text->wrap = true;
}

void BuildSliderAndGradient(Builder& b, UiGalleryController& controller) {
  RectTransform* panel = b.Panel(744, 376, "Bars");
  b.Heading(panel, "Slider, gradient and curve");
  RectTransform* track = b.Top(&panel->object(), "Slider", 80, {680, 48}, -120);
  // The multiplier shrinks the sliced border to suit a low bar: 64 / 2.67 is about 24, half the
  // track's height of 48, which keeps the ends round. The fill, the curve's dots and the list rows
  // choose theirs the same way, for example 64 / 8 = 8 for a dot of 16.
  b.Pill(track, kPanelDark)->pixelsPerUnitMultiplier = 2.67f;
  Slider* slider = track->object().AddBehaviour<Slider>();
  RectTransform* area = b.Rect(&track->object(), "Fill Area");
  area->Stretch(4, 4, 4, 4);
  RectTransform* fill = b.Rect(&area->object(), "Fill");
  // With no size of its own, the fill gets its extent from its anchors within the inset area.
  fill->sizeDelta = {0, 0};
  UiImage* fillImage = b.Pill(fill, kMint);
  fillImage->pixelsPerUnitMultiplier = 3;
  slider->fillRect = fill;
  slider->value = 0.65f;
  RectTransform* value = b.Top(&panel->object(), "Value", 72, {240, 64}, 368);
  controller.slider = slider;
  controller.sliderFill = fillImage;
  controller.sliderLabel = b.Text(value, "", kGalleryTextSize, kInk, TextAnchor::MiddleRight, FontWeight::Bold);

  // The gradient as a bar of thin flat strips.
  RectTransform* bar = b.Top(&panel->object(), "Gradient", 160, {952, 48});
  auto* strips = bar->object().AddBehaviour<HorizontalLayoutGroup>();
  constexpr int kStrips = 68;
  strips->padding = {0, 0, 0, 0};
  for (int i = 0; i < kStrips; ++i) {
    RectTransform* strip = b.Rect(&bar->object(), "Strip");
    // 952 / 68 makes each strip exactly 14 units wide, so together they fill the bar. Each takes
    // the gradient's colour at its middle: the first at 0.5 / 68, the last at 67.5 / 68.
    strip->sizeDelta = {952.0f / kStrips, 0};
    b.Image(strip, controller.gradient.Evaluate((static_cast<float>(i) + 0.5f) / kStrips));
  }

  // An ease-in-out curve, drawn as dots from lower-left to upper-right.
  const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  RectTransform* plot = b.Top(&panel->object(), "Curve", 232, {952, 120});
  constexpr int kDots = 32;
  for (int i = 0; i < kDots; ++i) {
    // Dividing by kDots - 1 makes t run from exactly 0 to exactly 1, so the first and last dots
    // land on the curve's ends.
    const float t = static_cast<float>(i) / (kDots - 1);
    RectTransform* dot = b.Rect(&plot->object(), "Dot");
    // The anchor is a fraction of the plot's width and height, so the curve's value serves
    // directly as the height. The centred pivot puts the dot's middle on that point, and the end
    // dots reach 8 units past the plot.
    dot->SetAnchorPoint({t, ease.Evaluate(t)}, {16, 16});
    dot->pivot = {0.5f, 0.5f};
    b.Pill(dot, Lerp(kViolet, kSky, t))->pixelsPerUnitMultiplier = 8;
  }
}

void BuildIcons(Builder& b) {
  RectTransform* panel = b.Panel(1136, 168, "Icons");
  // Icons and backs are paired by index, and the loop's 7 and its centring offset of 3 depend on
  // their length, so a new icon changes all of them. These buttons have no listener and leave the
  // click count alone.
  const SpriteRef icons[] = {b.content().pause,    b.content().soundOn, b.content().soundOff, b.content().arrowLeft,
                             b.content().arrowRight, b.content().close,   b.content().coin};
  const Color backs[] = {kSky, kMint, kCoral, kViolet, kViolet, kCoral, kPanelDark};
  for (int i = 0; i < 7; ++i) {
    RectTransform* rt = b.Top(&panel->object(), "Icon", 24, {120, 120}, static_cast<float>(i - 3) * 136);
    b.Pill(rt, backs[i]);
    rt->object().AddBehaviour<Button>();
    RectTransform* glyph = b.Rect(&rt->object(), "Glyph");
    glyph->Stretch(16, 16, 16, 16);
    b.Image(glyph, Color::White(), icons[i])->preserveAspect = true;
  }
}

void BuildFadedGroup(Builder& b) {
  RectTransform* panel = b.Panel(1320, 136, "Faded");
  // The alpha sits on the panel's object and applies to the whole group, so the label and button
  // below it are built with their ordinary colours.
  panel->object().AddBehaviour<GroupAlpha>()->alpha = 0.4f;
  RectTransform* text = b.Top(&panel->object(), "Text", 24, {560, 88}, -200);
  b.Text(text, "A faded group, alpha 0.4", kGallerySmallSize, kInk, TextAnchor::MiddleLeft);
  RectTransform* button = b.Top(&panel->object(), "Button", 16, {296, 104}, 312);
  b.PillButton(button, "Faded", kGold);
}

void BuildScrollView(Builder& b, UiGalleryController& controller) {
  RectTransform* panel = b.Panel(1472, 432, "List");
  RectTransform* view = b.Rect(&panel->object(), "Viewport");
  view->Stretch(24, 24, 24, 24);
  b.Image(view, kPanelDark, b.content().panel, UiImage::Type::Sliced, kGalleryPanelBorder)->pixelsPerUnitMultiplier = 1.5f;
  ScrollView* scroll = view->object().AddBehaviour<ScrollView>();
  RectTransform* content = b.Rect(&view->object(), "Content");
  // Anchored to the viewport's top edge and pivoted there, the content grows downwards as rows are
  // added. Its height starts at 0 and is left to fitContent.
  content->anchorMin = {0, 1};
  content->anchorMax = {1, 1};
  content->pivot = {0.5f, 1};
  content->sizeDelta = {0, 0};
  auto* list = content->object().AddBehaviour<VerticalLayoutGroup>();
  list->padding = {16, 16, 16, 16};
  list->spacing = 8;
  list->fitContent = true;
  scroll->content = content;
  // The viewport is 432 - 48 = 384 high and shows the content from 56 to 440. Row 1 spans 16 to
  // 112, so its top is cut, and row 5 starts at 16 + 4 * 104 = 432, so only its first 8 units
  // show.
  content->anchoredPosition = {0, 56};  // scrolled a little: rows cut at both edges show the clip
  for (int i = 1; i <= 30; ++i) {
    RectTransform* row = b.Rect(&content->object(), "Row " + std::to_string(i));
    row->sizeDelta = {0, 96};
    b.Pill(row, i % 2 ? kPanel : Color{0.2f, 0.25f, 0.44f, 1})
        ->pixelsPerUnitMultiplier = 1.34f;
    Button* button = row->object().AddBehaviour<Button>();
    button->onClick.AddListener([&controller] { ++controller.clicks; });
    // Name and price cover the same span of the row and stay apart only by their left and right
    // alignment, so a much longer name would run into the price.
    RectTransform* name = b.Rect(&row->object(), "Name");
    name->Stretch(40, 0, 40, 4);
    b.Text(name, "Scroll view row " + std::to_string(i), kGallerySmallSize, kInk, TextAnchor::MiddleLeft);
    RectTransform* price = b.Rect(&row->object(), "Price");
    price->Stretch(40, 0, 40, 4);
    b.Text(price, std::to_string(i * 25) + "<sprite=0>", kGallerySmallSize, kGold, TextAnchor::MiddleRight, FontWeight::Bold);
  }
}
}  // namespace

UiGalleryContent UiGalleryContent::Load() {
  // Filled as a local, so if a sprite fails to load the exception leaves the caller with no
  // half-filled set.
  UiGalleryContent c;
  c.pill = LoadUiSprite("pill_button.svg");
  c.panel = LoadUiSprite("panel.svg");
  c.coin = LoadUiSprite("coin.svg");
  c.pause = LoadUiSprite("pause.svg");
  c.soundOn = LoadUiSprite("sound_on.svg");
  c.soundOff = LoadUiSprite("sound_off.svg");
  c.arrowLeft = LoadUiSprite("arrow_left.svg");
  c.arrowRight = LoadUiSprite("arrow_right.svg");
  c.close = LoadUiSprite("close.svg");
  return c;
}

void UiGalleryController::Update() {
  // Each part is checked for null, so the controller also works with only some of them connected.
  // The values are polled here instead of being pushed by the slider or the buttons.
  if (slider && sliderFill) sliderFill->color = gradient.Evaluate(slider->value);
  // Rounded to the nearest whole percent: 0.296 reads as 30%, where a plain cast would give 29%.
  if (slider && sliderLabel) sliderLabel->text = std::to_string(static_cast<int>(std::lround(slider->value * 100))) + "%";
  if (clicksLabel) clicksLabel->text = "Clicks: " + std::to_string(clicks);
}

void BuildUiGalleryScene(Scene& scene, const UiGalleryContent& content) {
  Camera* camera = scene.CreateObject("Main Camera").AddBehaviour<Camera>();
  camera->backgroundColor = {0.05f, 0.07f, 0.16f, 1};
  Object& canvasObject = scene.CreateObject("Canvas");
  canvasObject.AddBehaviour<Canvas>();  // fitted inside the safe area: every row stays in view on any shape
  auto* controller = canvasObject.AddBehaviour<UiGalleryController>();
  // Set before the sections are built, since the strips keep the colours they sample then. Later
  // key changes would reach only the slider's fill, which is evaluated again in Update.
  controller->gradient.SetKeys({{0, kCoral}, {0.5f, kGold}, {1, kMint}});
  Builder b(scene, content, canvasObject);
  RectTransform* title = b.Top(nullptr, "Title", 40, {1016, 80});
  b.Text(title, "UI gallery", kGalleryTitleSize, kInk, TextAnchor::MiddleLeft, FontWeight::Bold);
  BuildButtons(b, *controller);
  BuildLabels(b);
  BuildSliderAndGradient(b, *controller);
  BuildIcons(b);
  BuildFadedGroup(b);
  BuildScrollView(b, *controller);
}
