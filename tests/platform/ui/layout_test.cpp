// Rect placement, canvas scale and the conversions the HUD's cash pop-up uses.
#include <cmath>

#include "platform/camera.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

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
  EXPECT_NEAR(Canvas::ScaleFor({1080, 960}, ref, 0.5f), std::sqrt(0.5f), 1e-6) << "geometric mean";
  EXPECT_FLOAT_EQ(Canvas::ScaleFor({1080, 960}, ref, 7), 0.5f) << "match is clamped";
  EXPECT_FLOAT_EQ(Canvas::ScaleFor({0, 960}, ref, 1), 1.0f) << "a minimised window keeps a usable scale";
}

class CanvasTest : public UiFixture {};

TEST_F(CanvasTest, ScaleAndRectsFollowAResizeInTheNextFrame) {
  RectTransform* corner = nullptr;
  Load([&](Scene&) {
    corner = Element("corner");
    corner->SetAnchorPoint({1, 1}, {100, 100}, {-20, -20});
  });
  Frame();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  EXPECT_EQ(canvas->size(), (Vec2{1080, 1920}));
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
  EXPECT_EQ(child->ScreenRect(), (Rect{220, 455, 25, 25}));
  EXPECT_EQ(child->rect(), (Rect{340, 860, 100, 100})) << "unscaled canvas units";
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
    indicator->SetAnchorPoint({0, 0}, {200, 80});
    indicator->pivot = {0.5f, 0.5f};
  });
  Frame();
  // World (1, -2) on a 540 x 960 screen with 96 px per unit: (366, 288) px.
  const Vec2 at = canvas->WorldToCanvas(*camera, {1, -2, 0});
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
  canvas->sortingOrder = 5;
  auto order = scene().Service<UiCanvases>().InDrawOrder();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], second);
  EXPECT_EQ(order[1], third);
  EXPECT_EQ(order[2], canvas);
  third->object().SetActive(false);
  EXPECT_EQ(scene().Service<UiCanvases>().InDrawOrder().size(), 2u);
}

}  // namespace
