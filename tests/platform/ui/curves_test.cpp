// Colour gradients, animation curves and layout groups.
#include <gtest/gtest.h>

#include "platform/ui/animation_curve.h"
#include "platform/ui/gradient.h"
#include "platform/ui/layout_group.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

// Checks gradients, curves and layout groups against values worked out by hand. Gradients and
// curves are plain objects that are evaluated directly. The layout group tests build elements
// inside a Load callback, run a Frame so the groups place their children, and then read rects in
// canvas units, where y grows upward. Changing a group or a child afterwards shows in the rects
// once another Frame has run. Colours are compared channel by channel within 1e-5, since blending
// rounds.
void ExpectColor(Color got, Color want, const char* what) {
  EXPECT_NEAR(got.r, want.r, 1e-5) << what;
  EXPECT_NEAR(got.g, want.g, 1e-5) << what;
  EXPECT_NEAR(got.b, want.b, 1e-5) << what;
  EXPECT_NEAR(got.a, want.a, 1e-5) << what;
}

TEST(GradientTest, EvaluatesAtKeysBetweenThemAndOutsideTheRange) {
  const Color red{1, 0, 0, 1}, yellow{1, 1, 0, 1}, green{0, 1, 0, 0.5f};
  ColorGradient g({{1, green}, {0.2f, red}, {0.6f, yellow}});  // unsorted on purpose
  // Halfway points make the blends easy to follow: 0.4 lies midway between 0.2 and 0.6, so green
  // is 0.5, and 0.8 lies midway between 0.6 and 1, so alpha is (1 + 0.5) / 2 = 0.75.
  const struct {
    float t;
    Color want;
    const char* what;
  } cases[] = {
      {0.2f, red, "first key"},     {0.6f, yellow, "middle key"}, {1, green, "last key"},
      {0.4f, {1, 0.5f, 0, 1}, "between"}, {0.8f, {0.5f, 1, 0, 0.75f}, "between, alpha too"},
      {0, red, "before the first key"}, {-3, red, "below 0"}, {7, green, "above 1"},
  };
  for (const auto& c : cases) ExpectColor(g.Evaluate(c.t), c.want, c.what);
  g.mode = ColorGradient::Mode::Fixed;
  // Fixed mode steps instead of blending: 0.4 falls after red at 0.2, so the next key, yellow at
  // 0.6, supplies the whole colour.
  ExpectColor(g.Evaluate(0.4f), yellow, "fixed: the key at or after t");
  ExpectColor(ColorGradient().Evaluate(0.5f), Color::White(), "no keys");
  ExpectColor(ColorGradient({{0.5f, red}}).Evaluate(0.9f), red, "one key");
}

TEST(AnimationCurveTest, HermiteBetweenKeysAndEndValuesOutside) {
  const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  EXPECT_FLOAT_EQ(ease.Evaluate(0), 0);
  EXPECT_FLOAT_EQ(ease.Evaluate(1), 1);
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
  EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6) << "3t^2 - 2t^3: slow at the start";
  EXPECT_FLOAT_EQ(ease.Evaluate(-1), 0);
  EXPECT_FLOAT_EQ(ease.Evaluate(2), 1);
  const AnimationCurve line = AnimationCurve::Linear(0, 2, 2, 6);
  // The slope is (6 - 2) / (2 - 0) = 2, so time 0.5 gives 2 + 1 = 3.
  EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 3);
  EXPECT_FLOAT_EQ(line.Evaluate(1.5f), 5);
  // Tangents shape the segment: a steep start overshoots the middle.
  const AnimationCurve steep({{0, 0, 0, 4}, {1, 1, 0, 0}});
  // The first key's last number is the tangent leaving it. At the middle of a one-second segment,
  // a Hermite curve adds 0.125 of that tangent to the values' mean, which gives 0.5 + 0.5 = 1.
  EXPECT_NEAR(steep.Evaluate(0.5f), 0.5f + 0.125f * 4, 1e-6);
  const AnimationCurve three({{0, 0}, {0.5f, 1}, {1, 0}});
  EXPECT_FLOAT_EQ(three.Evaluate(0.5f), 1);
  EXPECT_FLOAT_EQ(three.Evaluate(0.75f), 0.5f);
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.3f), 0);
}

class LayoutGroupTest : public UiFixture {};

TEST_F(LayoutGroupTest, GridPlacesCellsInRowsFromTheTopLeft) {
  GridLayoutGroup* grid = nullptr;
  std::vector<RectTransform*> tiles;
  Load([&](Scene&) {
    RectTransform* box = Element("grid");
    box->anchorMin = {0, 1};
    box->anchorMax = {1, 1};
    // With the pivot on the top edge, the height that fitContent sets grows downward and the first
    // row stays put.
    box->pivot = {0.5f, 1};
    box->sizeDelta = {0, 0};
    grid = box->object().AddBehaviour<GridLayoutGroup>();
    grid->cellSize = {300, 400};
    grid->spacing = {40, 40};
    grid->padding = {20, 20, 16, 16};
    grid->columns = 3;
    grid->fitContent = true;
    for (int i = 0; i < 7; ++i) tiles.push_back(Element("tile" + std::to_string(i), &box->object()));
  });
  Frame();
  // Canvas units: the grid's top at 1920.
  EXPECT_EQ(tiles[0]->rect(), (Rect{20, 1920 - 16 - 400, 300, 400}));
  EXPECT_EQ(tiles[2]->rect(), (Rect{20 + 2 * 340, 1920 - 16 - 400, 300, 400}));
  EXPECT_EQ(tiles[3]->rect(), (Rect{20, 1920 - 16 - 840, 300, 400}));
  // A row step is 400 + 40 = 440, so the third row's lower edge lies 2 * 440 + 400 = 1280 below
  // the top padding.
  EXPECT_EQ(tiles[6]->rect().y, 1920 - 16 - 1280);
  EXPECT_EQ(grid->object().GetBehaviour<RectTransform>()->rect().height, 16 + 16 + 3 * 400 + 2 * 40);
  grid->columns = 0;
  // Three columns need 40 + 3 * 300 + 2 * 40 = 1020 units; a fourth would need 1360.
  EXPECT_EQ(grid->ColumnsFor(1080), 3) << "as many as fit";
  tiles[1]->object().SetActive(false);
  Frame();
  EXPECT_EQ(tiles[2]->rect().x, 20 + 340) << "hidden children take no cell";
}

TEST_F(LayoutGroupTest, HorizontalListSideBySide) {
  std::vector<RectTransform*> items;
  Load([&](Scene&) {
    RectTransform* bar = Element("bar");
    bar->SetAnchorPoint({0, 0}, {0, 100});
    auto* row = bar->object().AddBehaviour<HorizontalLayoutGroup>();
    row->spacing = 8;
    row->fitContent = true;
    for (int i = 0; i < 3; ++i) {
      items.push_back(Element("item", &bar->object()));
      items.back()->sizeDelta = {100 + 50.0f * static_cast<float>(i), 0};
    }
  });
  Frame();
  EXPECT_EQ(items[0]->rect(), (Rect{0, 0, 100, 100}));
  // Each item starts where the last one ended plus the spacing: 100 + 8 = 108, then 108 + 150 + 8
  // = 266. The bar ends up 266 + 200 = 466 wide, with no spacing after the last item.
  EXPECT_EQ(items[1]->rect(), (Rect{108, 0, 150, 100}));
  EXPECT_EQ(items[2]->rect(), (Rect{266, 0, 200, 100}));
  EXPECT_EQ(items[0]->object().parent()->GetBehaviour<RectTransform>()->rect().width, 466);
}

}  // namespace
