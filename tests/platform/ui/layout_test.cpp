// Rect placement, canvas scale and the conversions the HUD's cash pop-up uses.
#include <cmath>

#include "platform/camera.h"
#include "platform/ui/screen_bleed.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

// Checks how anchors, pivots, canvas scale and the safe area turn into rects, from pure functions
// up to whole scenes. The first tests call RectTransform::Place and the Canvas scale functions
// directly with tables of input. The CanvasTest cases build elements under the fixture's canvas,
// change the screen size, safe area or element values, and run a Frame before reading the results.
// Two units are in play: rect() and size() are in canvas units, while ScreenRect() is in pixels,
// with y growing upward in both.
struct PlaceCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
  Rect parent;
  Rect expected;
};

TEST(RectPlaceTest, AnchorsPivotPositionAndSize) {
  const Rect small{0, 0, 1080, 1920}, big{0, 0, 1440, 1920}, offset{100, 50, 400, 200};
  const PlaceCase cases[] = {
      {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, small, {0, 0, 1080, 1920}},
      {"stretch, wider", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, big, {0, 0, 1440, 1920}},
      {"stretch inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {10, -5}, {-40, -30}, small, {30, 10, 1040, 1890}},
      {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, -16}, {0, 200}, big, {0, 1704, 1440, 200}},
      {"lower-left corner", {0, 0}, {0, 0}, {0, 0}, {24, 32}, {300, 80}, small, {24, 32, 300, 80}},
      {"lower-left corner, wider", {0, 0}, {0, 0}, {0, 0}, {24, 32}, {300, 80}, big, {24, 32, 300, 80}},
      {"upper-right corner", {1, 1}, {1, 1}, {1, 1}, {-8, -8}, {100, 50}, small, {972, 1862, 100, 50}},
      {"upper-right corner, wider", {1, 1}, {1, 1}, {1, 1}, {-8, -8}, {100, 50}, big, {1332, 1862, 100, 50}},
      {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, small, {440, 910, 200, 100}},
      {"centre, wider", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, big, {620, 910, 200, 100}},
      {"centre, pivot at its top", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 1}, {0, 0}, {200, 100}, small, {440, 860, 200, 100}},
      {"in a parent off the origin", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 10}, {100, 20}, offset, {250, 60, 100, 20}},
      {"half stretch", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}, offset, {100, 50, 200, 200}},
  };
  for (const PlaceCase& c : cases) {
    // The pivot picks a point within the anchored span, the position shifts it, and the size is
    // the span plus sizeDelta. In "stretch inset" the width is 1080 - 40 = 1040 and x is 540 + 10
    // - 0.5 * 1040 = 30. The "wider" twins show which edge an element follows when the parent
    // grows.
    const Rect r = RectTransform::Place(c.parent, c.anchorMin, c.anchorMax, c.pivot, c.position, c.sizeDelta);
    EXPECT_EQ(r, c.expected) << c.name << ": got " << r.x << " " << r.y << " " << r.width << " " << r.height;
  }
}

TEST(CanvasScaleTest, MatchesWidthHeightOrABlendInLogSpace) {
  const Vec2 ref = Canvas::kReferenceResolution;
  EXPECT_FLOAT_EQ(Canvas::ScaleFor({540, 960}, ref, 0), 0.5f);
  EXPECT_FLOAT_EQ(Canvas::ScaleFor({540, 960}, ref, 1), 0.5f);
  EXPECT_FLOAT_EQ(Canvas::ScaleFor({1080, 960}, ref, 0), 1.0f) << "width";
  EXPECT_FLOAT_EQ(Canvas::ScaleFor({1080, 960}, ref, 1), 0.5f) << "height";
  // The width ratio is 1 and the height ratio 0.5. Averaging their logarithms gives sqrt(1 * 0.5),
  // about 0.707, where a plain average would give 0.75.
  EXPECT_NEAR(Canvas::ScaleFor({1080, 960}, ref, 0.5f), std::sqrt(0.5f), 1e-6) << "geometric mean";
  EXPECT_FLOAT_EQ(Canvas::ScaleFor({1080, 960}, ref, 7), 0.5f) << "match is clamped";
  // The height alone would give 0.5 here, so a zero side overrides the match value and the scale
  // falls back to 1.
  EXPECT_FLOAT_EQ(Canvas::ScaleFor({0, 960}, ref, 1), 1.0f) << "a minimised window keeps a usable scale";
}

TEST(CanvasScaleTest, FitsTheReferenceInsideTheSafeAreaByTheSmallerRatio) {
  const Vec2 ref = Canvas::kReferenceResolution;
  struct Case {
    const char* name;
    Rect safe;
    float scale;
  } cases[] = {
      {"9:16, either ratio", {0, 0, 540, 960}, 0.5f},
      {"9:20 phone: the width decides", {0, 0, 1080, 2400}, 1.0f},
      {"3:4 tablet: the height decides", {0, 0, 1536, 2048}, 2048.0f / 1920},
      {"landscape: the height decides", {0, 0, 960, 540}, 540.0f / 1920},
      {"a notch and a home bar take height", {0, 102, 1125, 2202}, 1125.0f / 1080},
      {"landscape notch at both sides", {132, 63, 2172, 1062}, 1062.0f / 1920},
      {"an empty area keeps a usable scale", {0, 0, 0, 960}, 1.0f},
  };
  // Each scale is the smaller of width / 1080 and height / 1920. With the notch and home bar, 1125
  // / 1080 is about 1.04 and 2202 / 1920 about 1.15, so the width decides.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Canvas::FitScaleFor(c.safe, ref), c.scale) << c.name;
}

class CanvasTest : public UiFixture {};

TEST_F(CanvasTest, SafeAreaInCanvasUnitsHoldsTheWholeReferenceOnEveryShape) {
  Load([](Scene&) {});
  const struct {
    int w, h;
    Rect safe;
  } shapes[] = {{540, 960, {0, 0, 540, 960}},   {390, 844, {0, 34, 390, 770}}, {1440, 3200, {0, 0, 1440, 3200}},
                {960, 540, {0, 0, 960, 540}},   {768, 1024, {0, 0, 768, 1024}}, {320, 480, {0, 0, 320, 480}},
                {2532, 1170, {141, 63, 2250, 1107}}};
  for (const auto& s : shapes) {
    Screen::SetSize(s.w, s.h);
    Screen::SetSafeArea(s.safe);
    Frame();
    const Rect units = canvas->SafeRect();
    EXPECT_GE(units.width, 1080 - 0.01f) << s.w << "x" << s.h;
    EXPECT_GE(units.height, 1920 - 0.01f) << s.w << "x" << s.h;
    // Taking the smaller ratio leaves spare room on one axis at most. For the 390 x 770 safe area
    // the scale is 390 / 1080, which makes it 1080 units wide and about 2132 high.
    EXPECT_TRUE(units.width < 1080.01f || units.height < 1920.01f) << "one side fits exactly: " << s.w << "x" << s.h;
    EXPECT_NEAR(units.x * canvas->scaleFactor(), s.safe.x, 0.01f);
    EXPECT_NEAR(units.y * canvas->scaleFactor(), s.safe.y, 0.01f);
  }
}

TEST_F(CanvasTest, AScreenBleedReachesTheScreenEdgesOnItsSidesOnly) {
  RectTransform *safe = nullptr, *ground = nullptr;
  Load([&](Scene&) {
    safe = Element("safe");  // a panel on the safe area below, as SafeArea anchors one
    safe->Stretch();
    // The anchors are the safe area set below as fractions of the screen height: 100 / 1920 at the
    // foot and (100 + 1770) / 1920 at the top.
    safe->anchorMin = {0, 100.0f / 1920};
    safe->anchorMax = {1, 1870.0f / 1920};
    ground = Element("ground", &safe->object());
    auto* bleed = ground->object().AddBehaviour<ScreenBleed>();
    bleed->top = false;
  });
  Screen::SetSize(1080, 1920);
  Screen::SetSafeArea({0, 100, 1080, 1770});
  Frame();
  Frame();
  const Rect safeUnits = canvas->SafeRect();
  // The bleed is measured against this panel, so the panel has to match the safe area before the
  // checks below mean anything.
  ASSERT_NEAR(safe->rect().y, safeUnits.y, 0.01f);
  const Rect g = ground->rect();
  EXPECT_NEAR(g.x, 0, 0.01f);
  EXPECT_NEAR(g.y, 0, 0.01f) << "down to the screen's foot";
  EXPECT_NEAR(g.width, canvas->size().x, 0.01f);
  EXPECT_NEAR(g.y + g.height, safeUnits.y + safeUnits.height, 0.01f) << "not up past the safe area's top";
}

TEST_F(CanvasTest, ScaleAndRectsFollowAResizeInTheNextFrame) {
  RectTransform* corner = nullptr;
  Load([&](Scene&) {
    corner = Element("corner");
    corner->SetAnchorPoint({1, 1}, {100, 100}, {-20, -20});
  });
  Frame();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  EXPECT_EQ(canvas->size(), (Vec2{1080, 1920}));
  // In canvas units the corner's left edge is 1080 - 20 - 100 = 960 and its lower edge 1920 - 20 -
  // 100 = 1800; the scale of 0.5 halves both, and the size too.
  EXPECT_EQ(corner->ScreenRect(), (Rect{480, 900, 50, 50}));

  Screen::SetSize(1080, 1920);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f) << "the last layout's scale until the next frame";
  Frame();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
  EXPECT_EQ(corner->ScreenRect(), (Rect{960, 1800, 100, 100}));

  Screen::SetSize(1200, 1920);  // wider than the reference: matching height keeps the scale
  Frame();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
  EXPECT_EQ(canvas->size(), (Vec2{1200, 1920}));
  // The canvas is now 1200 units wide, so the left edge moves to 1200 - 20 - 100 = 1080.
  EXPECT_EQ(corner->ScreenRect(), (Rect{1080, 1800, 100, 100})) << "still in the corner";
}

TEST_F(CanvasTest, LocalScaleScalesAboutThePivotDownTheTree) {
  RectTransform *panel = nullptr, *child = nullptr;
  Load([&](Scene&) {
    panel = Element("panel");
    panel->SetAnchorPoint({0.5f, 0.5f}, {400, 200});
    child = Element("child", &panel->object());
    child->SetAnchorPoint({0, 0}, {100, 100});
  });
  panel->object().SetLocalScale({0.5f, 0.5f, 1});
  Frame();
  // The panel's centre stays at the screen's centre (270, 480); it is 100 x 50 px.
  EXPECT_EQ(panel->ScreenRect(), (Rect{220, 455, 100, 50}));
  // The child takes on the panel's scale: 100 units * 0.5 from the panel * 0.5 from the canvas is
  // 25 px. It shares the panel's lower-left corner, which has moved inward as the panel shrank
  // about its centre.
  EXPECT_EQ(child->ScreenRect(), (Rect{220, 455, 25, 25}));
  EXPECT_EQ(child->rect(), (Rect{340, 860, 100, 100})) << "unscaled canvas units";
  // A scale of zero, as at the start of a pop-in, must collapse the rect to nothing rather than
  // upset the layout.
  panel->object().SetLocalScale({0, 0, 1});
  Frame();
  EXPECT_EQ(panel->ScreenRect().width, 0);
}

TEST_F(CanvasTest, CashPopUpStandsOnTheWorldPointInCanvasUnits) {
  Camera* camera = nullptr;
  RectTransform* indicator = nullptr;
  Load([&](Scene& scene) {
    camera = scene.CreateObject("Main Camera").AddBehaviour<Camera>();
    camera->orthographicSize = 5;
    indicator = Element("indicator");
    // Anchoring at the canvas's lower-left corner makes anchoredPosition equal to a canvas
    // coordinate, so the result of WorldToCanvas can be assigned as it is.
    indicator->SetAnchorPoint({0, 0}, {200, 80});
    // This has to follow SetAnchorPoint, which also sets the pivot to the anchor; otherwise the
    // element's corner, not its centre, would stand on the point.
    indicator->pivot = {0.5f, 0.5f};
  });
  Frame();
  // World (1, -2) on a 540 x 960 screen with 96 px per unit: (366, 288) px.
  const Vec2 at = canvas->WorldToCanvas(*camera, {1, -2, 0});
  // The canvas scale is 0.5, so the pixel position doubles: 366 / 0.5 = 732 and 288 / 0.5 = 576.
  EXPECT_NEAR(at.x, 732, 1e-3);
  EXPECT_NEAR(at.y, 576, 1e-3);
  indicator->anchoredPosition = at;
  Frame();
  const Rect r = indicator->ScreenRect();
  EXPECT_NEAR(r.x + r.width / 2, 366, 1e-3);
  EXPECT_NEAR(r.y + r.height / 2, 288, 1e-3);
  EXPECT_EQ(canvas->ScreenToCanvas({366, 288}), at);
  EXPECT_EQ(canvas->CanvasToScreen(at), (Vec2{366, 288}));
}

TEST_F(CanvasTest, CanvasesDrawInSortingOrderThenCreationOrder) {
  Canvas *second = nullptr, *third = nullptr;
  Load([&](Scene& scene) {
    second = scene.CreateObject("Second").AddBehaviour<Canvas>();
    third = scene.CreateObject("Third").AddBehaviour<Canvas>();
  });
  // The other two keep equal sorting orders, so creation order decides between them, while the
  // higher number moves this canvas to the end, where it draws on top.
  canvas->sortingOrder = 5;
  auto order = scene().Service<UiCanvases>().InDrawOrder();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], second);
  EXPECT_EQ(order[1], third);
  EXPECT_EQ(order[2], canvas);
  third->object().SetActive(false);
  // A canvas on an inactive object drops out of the list at once, with no frame in between.
  EXPECT_EQ(scene().Service<UiCanvases>().InDrawOrder().size(), 2u);
}

}  // namespace
