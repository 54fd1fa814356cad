// Images, group alpha, buttons, sliders, overlays and hit testing on a 540 x 960 screen
// (canvas scale 0.5).
#include "platform/button.h"
#include "platform/ui/group_alpha.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_image.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

// Checks what images, buttons, groups and sliders draw and how they share touches with gameplay.
// Image tests change one UiImage and read the quads Draw() returns, using sprites that are given a
// size and nothing more. Widget tests feed the tracker and run frames, since a touch reaches the
// UI only through Frame(); a press and its release therefore need a frame each to be seen apart.
// Clicks are recorded by button name in the order they fire, and most tests let that list build up
// instead of clearing it, so later counts include earlier taps.
SpriteRef TestSprite(int w, int h) {
  auto s = std::make_shared<Sprite>();
  s->widthPx = w;
  s->heightPx = h;
  return s;
}

class ImageTest : public UiFixture {
 protected:
  // The image sits in the lower-left corner and exists by the time Load returns, so callers may
  // use it without a frame. The builder stays in the fixture and refers to locals of this call, so
  // the scene must not be loaded again afterwards.
  UiImage* MakeImage(Vec2 sizeUnits) {
    UiImage* image = nullptr;
    Load([&](Scene&) {
      RectTransform* rt = Element("image");
      rt->SetAnchorPoint({0, 0}, sizeUnits);
      image = rt->object().AddBehaviour<UiImage>();
    });
    return image;
  }
};

TEST_F(ImageTest, SimpleCoversItsRectAndFlatColourIsOpaque) {
  UiImage* image = MakeImage({200, 100});
  DrawList list = Draw();
  ASSERT_EQ(list.commands.size(), 1u);
  const DrawQuad& q = list.commands[0].quad;
  EXPECT_TRUE(q.opaque) << "no sprite, full alpha";
  // Corners are output pixels with y down, [0] at the lower left and [2] opposite. 200 x 100 units
  // are 100 x 50 px, so x runs from 0 to 100 and y from 960 up to 910.
  EXPECT_EQ(q.corners[0], (Vec2{0, 960})) << "lower-left at the bottom of the output";
  EXPECT_EQ(q.corners[2], (Vec2{100, 910}));
  image->sprite = TestSprite(64, 64);
  image->color = {1, 0, 0, 0.5f};
  list = Draw();
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_FALSE(list.commands[0].quad.opaque);
  EXPECT_EQ(list.commands[0].quad.sprite, image->sprite.get());
  EXPECT_EQ(list.commands[0].quad.color, (Color{1, 0, 0, 0.5f}));
  image->preserveAspect = true;
  list = Draw();
  // The rect is 100 x 50 px, so a square sprite fits as 50 x 50 and leaves 25 px on either side.
  EXPECT_EQ(list.commands[0].quad.corners[0], (Vec2{25, 960})) << "a square in the middle of a 2:1 rect";
  EXPECT_EQ(list.commands[0].quad.corners[2], (Vec2{75, 910}));
}

TEST_F(ImageTest, SlicedKeepsItsCornersAndStretchesTheMiddle) {
  UiImage* image = MakeImage({400, 100});
  image->sprite = TestSprite(100, 100);
  image->type = UiImage::Type::Sliced;
  image->border = {40, 40, 40, 40};
  DrawList list = Draw();
  // Cells come row by row from the lower left, so [0] is a corner and [4] the centre.
  ASSERT_EQ(list.commands.size(), 9u);
  // Lower-left corner cell: 40 units (20 px) square, the sprite's first 40% in u and v.
  const DrawQuad& corner = list.commands[0].quad;
  EXPECT_EQ(corner.corners[0], (Vec2{0, 960}));
  EXPECT_EQ(corner.corners[2], (Vec2{20, 940}));
  EXPECT_FLOAT_EQ(corner.uv[0], 0);
  EXPECT_FLOAT_EQ(corner.uv[1], 1);
  EXPECT_FLOAT_EQ(corner.uv[2], 0.4f);
  EXPECT_FLOAT_EQ(corner.uv[3], 0.6f);
  const DrawQuad& centre = list.commands[4].quad;
  // Inside the borders are 400 - 80 = 320 by 100 - 80 = 20 units, that is 160 x 10 px.
  EXPECT_EQ(centre.corners[0], (Vec2{20, 940}));
  EXPECT_EQ(centre.corners[2], (Vec2{180, 930}));
  // Narrower than its borders: the borders shrink alike and no middle is left.
  image->object().GetBehaviour<RectTransform>()->sizeDelta = {60, 100};
  list = Draw();
  // Two borders of 40 units have to share 60, so each becomes 30 units, or 15 px. The middle
  // column has no width and gives no quads: 2 columns x 3 rows.
  EXPECT_EQ(list.commands.size(), 6u);
  EXPECT_EQ(list.commands[0].quad.corners[2].x, 15);
}

TEST_F(ImageTest, TiledRepeatsAtThePixelsPerUnitMultiplier) {
  UiImage* image = MakeImage({250, 100});
  image->sprite = TestSprite(100, 100);
  image->type = UiImage::Type::Tiled;
  // A 100 px sprite makes tiles of 100 units at multiplier 1; the third is cut at 250 units, half
  // way through.
  EXPECT_EQ(Draw().commands.size(), 3u) << "2.5 tiles by 1";
  const DrawQuad last = Draw().commands[2].quad;
  EXPECT_FLOAT_EQ(last.uv[2], 0.5f) << "the cut tile shows half the sprite";
  EXPECT_EQ(last.corners[2].x, 125);
  image->pixelsPerUnitMultiplier = 2;  // tiles of 50 units
  // 250 / 50 = 5 columns by 100 / 50 = 2 rows.
  EXPECT_EQ(Draw().commands.size(), 10u);
  image->pixelsPerUnitMultiplier = 0.001f;  // one tile far larger than the rect
  EXPECT_EQ(Draw().commands.size(), 1u);
}

// Tests name places in canvas units and convert them with Px, because the tracker takes pixels.
class WidgetTest : public UiFixture {
 protected:
  // A button of 200 x 100 units with its lower-left corner at (x, y) units.
  Button* MakeButton(const std::string& name, Vec2 at, Object* parent = nullptr) {
    RectTransform* rt = Element(name, parent);
    rt->SetAnchorPoint({0, 0}, {200, 100}, at);
    rt->object().AddBehaviour<UiImage>();
    Button* b = rt->object().AddBehaviour<Button>();
    b->onClick.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }
  // Screen pixels of a point in canvas units.
  static Vec2 Px(Vec2 units) { return units * 0.5f; }

  // Press and release fall in separate frames at the same spot, so the touch never counts as a
  // drag. Callers pass units, not pixels.
  void Tap(Vec2 units, int finger = 0) {
    tracker.FingerDown(finger, Px(units), 1);
    Frame();
    tracker.FingerUp(finger, Px(units));
    Frame();
  }

  std::vector<std::string> clicks;
};

TEST_F(WidgetTest, ClickOnReleaseInsideOnly) {
  Button* button = nullptr;
  Load([&](Scene&) { button = MakeButton("ok", {100, 100}); });
  Frame();
  tracker.FingerDown(0, Px({150, 150}), 1);
  Frame();
  EXPECT_TRUE(button->IsPressed());
  EXPECT_TRUE(clicks.empty()) << "nothing on press";
  tracker.FingerUp(0, Px({150, 150}));
  Frame();
  EXPECT_EQ(clicks, std::vector<std::string>{"ok"});
  EXPECT_FALSE(button->IsPressed());

  tracker.FingerDown(0, Px({150, 150}), 1);
  Frame();
  tracker.FingerMove(0, Px({600, 600}), 1);
  Frame();
  EXPECT_FALSE(button->IsPressed()) << "the pressed look goes while the finger is off it";
  tracker.FingerUp(0, Px({600, 600}));
  Frame();
  EXPECT_EQ(clicks.size(), 1u) << "released outside";

  tracker.FingerDown(0, Px({150, 150}), 1);
  Frame();
  tracker.FingerCancel(0);
  Frame();
  EXPECT_EQ(clicks.size(), 1u) << "a canceled touch never clicks";
}

TEST_F(WidgetTest, APressThatBecomesADragClicksNothing) {
  Button* button = nullptr;
  Load([&](Scene&) { button = MakeButton("ok", {100, 100}); });
  Frame();
  const Vec2 centre = Px({200, 150});
  // The distances in the table are chosen around this number, so with another threshold the cases
  // would no longer mean what their names say.
  ASSERT_EQ(UiInput::DragThresholdPx(), 12) << "on a 960 px high screen";
  struct Case {
    const char* name;
    std::vector<Vec2> moves;  // pixels from the centre, one a frame
    Vec2 lift;
    bool click;
  };
  // The button is 100 x 50 px, so even 40 px right or 15 px up of its centre is still on it, and
  // only the drag rule can hold a click back. The wiggle covers over 19 px of path but is never
  // more than 8 px from the press: distance from the press counts, not the way travelled. Coming
  // back does not undo a drag.
  const Case cases[] = {
      {"a still tap", {}, {0, 0}, true},
      {"a wiggle under the threshold", {{8, 0}, {0, 8}}, {4, 0}, true},
      {"past the threshold and back", {{20, 0}}, {0, 0}, false},
      {"past it upwards, still over the button, and back", {{0, 15}}, {0, 0}, false},
      {"lifted past it within one frame", {}, {40, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clicks.clear();
    tracker.FingerDown(0, centre, 1);
    Frame();
    for (Vec2 move : c.moves) {
      tracker.FingerMove(0, centre + move, 1);
      Frame();
    }
    tracker.FingerUp(0, centre + c.lift);
    Frame();
    EXPECT_EQ(clicks.size(), c.click ? 1u : 0u);
    EXPECT_FALSE(button->IsPressed());
  }
}

TEST_F(WidgetTest, LooksFollowTheStateAndDisabledButtonsIgnoreTouchesButInvokeFires) {
  Button* button = nullptr;
  Load([&](Scene&) { button = MakeButton("ok", {100, 100}); });
  auto* image = button->object().GetBehaviour<UiImage>();
  Frame();
  EXPECT_EQ(image->tint(), button->normalColor);
  tracker.FingerDown(0, Px({150, 150}), 1);
  Frame();
  Draw();
  EXPECT_EQ(image->tint(), button->pressedColor);
  tracker.FingerUp(0, Px({150, 150}));
  Frame();
  button->interactable = false;
  // Draw() alone, with no frame before it, has to bring the tint up to date after a change of
  // state.
  Draw();
  EXPECT_EQ(image->tint(), button->disabledColor);
  Tap({150, 150});
  EXPECT_EQ(clicks.size(), 1u) << "only the first tap clicked";
  // Click obeys interactable as a finger does; Invoke fires the listeners regardless.
  button->Click();
  EXPECT_EQ(clicks.size(), 1u);
  button->Invoke();
  EXPECT_EQ(clicks.size(), 2u) << "Invoke fires as if clicked";

  button->interactable = true;
  button->transition = Button::Transition::SpriteSwap;
  button->pressedSprite = TestSprite(8, 8);
  tracker.FingerDown(0, Px({150, 150}), 1);
  Frame();
  Draw();
  EXPECT_EQ(image->overrideSprite, button->pressedSprite);
  tracker.FingerUp(0, Px({150, 150}));
  Frame();
  Draw();
  EXPECT_EQ(image->overrideSprite, nullptr);
}

TEST_F(WidgetTest, TopmostTargetWinsAndAnOverlayBlocksTheButtonBeneath) {
  Button *under = nullptr, *over = nullptr;
  UiImage* overlay = nullptr;
  Load([&](Scene&) {
    under = MakeButton("under", {100, 100});
    over = MakeButton("over", {150, 150});  // a later sibling: drawn on top
    RectTransform* rt = Element("noTouchOverlay");
    rt->Stretch();
    overlay = rt->object().AddBehaviour<UiImage>();
    // Fully transparent, yet still a touch target: what takes touches is raycastTarget on an
    // active object, not what can be seen.
    overlay->color = Color::Clear();
  });
  Frame();
  // (120, 120) lies on "under" alone; (260, 180) lies on both buttons, where the later sibling has
  // to win.
  Tap({120, 120});
  Tap({260, 180});
  EXPECT_EQ(clicks, std::vector<std::string>{}) << "the invisible overlay takes every touch";
  overlay->object().SetActive(false);
  Frame();
  Tap({120, 120});
  Tap({260, 180});
  EXPECT_EQ(clicks, (std::vector<std::string>{"under", "over"}));
  overlay->object().SetActive(true);
  overlay->raycastTarget = false;
  Frame();
  Tap({200, 180});  // on both buttons
  EXPECT_EQ(clicks, (std::vector<std::string>{"under", "over", "over"}));
}

TEST_F(WidgetTest, GroupAlphaMultipliesDownTheTreeAndCanLetTouchesThrough) {
  GroupAlpha *outer = nullptr, *inner = nullptr;
  Button* button = nullptr;
  Load([&](Scene&) {
    RectTransform* panel = Element("panel");
    panel->Stretch();
    outer = panel->object().AddBehaviour<GroupAlpha>();
    RectTransform* row = Element("row", &panel->object());
    row->Stretch();
    inner = row->object().AddBehaviour<GroupAlpha>();
    button = MakeButton("ok", {100, 100}, &row->object());
  });
  outer->alpha = 0.5f;
  inner->alpha = 0.5f;
  button->object().GetBehaviour<UiImage>()->color = {1, 1, 1, 0.8f};
  DrawList list = Draw();
  ASSERT_EQ(list.commands.size(), 1u);
  // 0.8 of the image's own alpha x 0.5 x 0.5 from the two groups. Neither group has an image, so
  // the button's quad is the only one.
  EXPECT_FLOAT_EQ(list.commands[0].quad.color.a, 0.2f);
  outer->alpha = 0;
  EXPECT_TRUE(Draw().commands.empty()) << "nothing drawn at alpha 0";
  Tap({150, 150});
  EXPECT_EQ(clicks.size(), 1u) << "still takes touches";
  // Set on the inner group here, and interactable on the outer one further down, so a button obeys
  // its nearest group as well as one higher up.
  inner->blocksTouches = false;
  Frame();
  tracker.FingerDown(3, Px({150, 150}), 1);
  Frame();
  EXPECT_FALSE(UiInput::IsTaken(3));
  EXPECT_EQ(Input::TouchCount(), 1) << "the touch goes to gameplay";
  tracker.FingerUp(3, Px({150, 150}));
  Frame();
  EXPECT_EQ(clicks.size(), 1u);
  inner->blocksTouches = true;
  outer->interactable = false;
  Frame();
  Tap({150, 150});
  EXPECT_EQ(clicks.size(), 1u) << "a group that is not interactable disables its buttons";
}

TEST_F(WidgetTest, TouchesOnTheUiNeverReachGameplayForTheirWholeLife) {
  Load([&](Scene&) { MakeButton("ok", {100, 100}); });
  Frame();
  tracker.FingerDown(0, Px({150, 150}), 1);   // on the button
  tracker.FingerDown(1, Px({800, 1500}), 1);  // beside it
  Frame();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  EXPECT_EQ(UiInput::AllTouches().size(), 2u) << "a whole-screen swipe still counts both";
  // The touch was taken when it began on the button, and stays taken wherever it goes. If it were
  // tested again each frame, gameplay would suddenly see a finger that never went down there.
  tracker.FingerMove(0, Px({800, 1400}), 1);  // off the button, over the field
  Frame();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  tracker.FingerUp(0, Px({800, 1400}));
  tracker.FingerUp(1, Px({800, 1500}));
  Frame();
  ASSERT_EQ(Input::TouchCount(), 1) << "the field's finger ends in gameplay";
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(UiInput::TakenCount(), 0);
  // Taking belongs to one touch and not to the finger id: once finger 0 has lifted, the same id
  // may start afresh in gameplay.
  tracker.FingerDown(0, Px({800, 1500}), 1);  // the same finger id, now on the field
  Frame();
  EXPECT_EQ(Input::TouchCount(), 1);
}

TEST_F(WidgetTest, SliderFillFollowsTheValueAndTheFinger) {
  Slider* slider = nullptr;
  RectTransform* fill = nullptr;
  Load([&](Scene&) {
    RectTransform* bar = Element("bar");
    bar->SetAnchorPoint({0, 0}, {400, 40}, {100, 100});
    bar->object().AddBehaviour<UiImage>();
    slider = bar->object().AddBehaviour<Slider>();
    RectTransform* area = Element("area", &bar->object());
    area->Stretch();
    fill = Element("fill", &area->object());
    fill->sizeDelta = {0, 0};
    fill->object().AddBehaviour<UiImage>();
    slider->fillRect = fill;
  });
  slider->value = 0.25f;
  Frame();
  // A quarter of the bar's 400 units is 100, so 50 px wide, starting at the bar's own corner at
  // (50, 50) px.
  EXPECT_EQ(fill->ScreenRect(), (Rect{50, 50, 50, 20}));
  slider->value = 3;
  Frame();
  EXPECT_EQ(slider->value, 1) << "clamped";
  std::vector<float> heard;
  // Added after the clamping above, so heard holds only what the finger does: (200 - 100) / 400 =
  // 0.25, then (400 - 100) / 400 = 0.75. The release at the same place adds no third call.
  slider->onValueChanged.push_back([&](float v) { heard.push_back(v); });
  tracker.FingerDown(0, Px({200, 110}), 1);
  Frame();
  EXPECT_FLOAT_EQ(slider->value, 0.25f);
  tracker.FingerMove(0, Px({400, 110}), 1);
  Frame();
  EXPECT_FLOAT_EQ(slider->value, 0.75f);
  tracker.FingerUp(0, Px({400, 110}));
  Frame();
  EXPECT_EQ(heard, (std::vector<float>{0.25f, 0.75f}));
}

}  // namespace
