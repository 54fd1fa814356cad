// A vertical list of thirty rows of 100 units in a viewport of 400 x 600 units at the
// lower-left corner (200 x 300 px on the 540 x 960 screen).
#include <cmath>

#include "platform/button.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_image.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

// Runs a live ScrollView with simulated fingers and checks where its content ends up, frame by
// frame. SetUp builds viewport, content and rows inside Load and then runs one frame, so its tests
// start from a list that has been through a whole frame. Touches go in as pixels with y up, while
// positions are read in canvas units at two units a pixel. Most checks rest on the content's
// anchoredPosition: y is 0 at the top of the list and grows as the list moves up. A second fixture
// does the same sideways.
class ScrollViewTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    Load([this](Scene&) {
      RectTransform* view = Element("view");
      view->SetAnchorPoint({0, 0}, {400, 600});
      view->object().AddBehaviour<UiImage>()->color = {0.1f, 0.1f, 0.1f, 1};
      scroll = view->object().AddBehaviour<ScrollView>();
      content = Element("content", &view->object());
      // Anchored across the viewport's top edge with the pivot there: a zero sizeDelta gives the
      // viewport's width, and the height the rows add grows downward, so anchoredPosition.y stays
      // 0 at the top.
      content->anchorMin = {0, 1};
      content->anchorMax = {1, 1};
      content->pivot = {0.5f, 1};
      content->sizeDelta = {0, 0};
      auto* list = content->object().AddBehaviour<VerticalLayoutGroup>();
      list->fitContent = true;
      for (int i = 0; i < 30; ++i) {
        RectTransform* row = Element("row" + std::to_string(i), &content->object());
        row->sizeDelta = {0, 100};
        row->object().AddBehaviour<UiImage>();
        Button* b = row->object().AddBehaviour<Button>();
        b->onClick.AddListener([this, i] { clicked.push_back(i); });
      }
      scroll->content = content;
    });
    Frame();
  }

  // Moves the finger in equal steps, one a frame, so the list sees a speed and not a single jump.
  // The last step lands on toPx itself, so the release adds no movement.
  void Drag(Vec2 fromPx, Vec2 toPx, int steps) {
    tracker.FingerDown(0, fromPx, 1);
    Frame();
    for (int i = 1; i <= steps; ++i) {
      tracker.FingerMove(0, fromPx + (toPx - fromPx) * (static_cast<float>(i) / static_cast<float>(steps)), 1);
      Frame();
    }
    tracker.FingerUp(0, toPx);
    Frame();
  }

  ScrollView* scroll = nullptr;
  RectTransform* content = nullptr;
  std::vector<int> clicked;
};

TEST_F(ScrollViewTest, TheListFitsItsRowsAndATapClicksTheRowUnderIt) {
  EXPECT_EQ(content->rect().height, 3000);
  EXPECT_EQ(content->rect().y + content->rect().height, 600) << "the first row at the top";
  tracker.FingerDown(0, {100, 275}, 1);  // 550 units up: row 0
  Frame();
  tracker.FingerUp(0, {100, 275});
  Frame();
  EXPECT_EQ(clicked, std::vector<int>{0});
}

TEST_F(ScrollViewTest, ADragScrollsAndNeverClicksThenInertiaCarriesItOn) {
  // Ten moves of 10 px. The second passes the 12 px drag threshold and scrolling counts from
  // there, so eight moves of 20 units remain: 160 units, which is why the check below asks for 150
  // and not 200.
  Drag({100, 100}, {100, 200}, 10);  // 200 units up
  // The list follows the finger, which ends only about 40 units from where it began on the
  // content. The place of the release would not rule out a click, so the drag itself has to cancel
  // the press.
  EXPECT_TRUE(clicked.empty()) << "a drag never clicks the row it started on";
  const float released = content->anchoredPosition.y;
  EXPECT_GT(released, 150);
  const float v = scroll->velocity().y;
  EXPECT_GT(v, 100) << "it was moving up when released";
  Frames(10);
  const float later = content->anchoredPosition.y;
  EXPECT_GT(later, released) << "inertia";
  EXPECT_LT(scroll->velocity().y, v) << "slowing down";
  Frames(600);
  EXPECT_EQ(scroll->velocity().y, 0) << "at rest";
  const float rest = content->anchoredPosition.y;
  Frames(10);
  EXPECT_EQ(content->anchoredPosition.y, rest);
}

TEST_F(ScrollViewTest, EndsStretchElasticallyAndSpringBack) {
  // Down from the top: past the first row's end, with resistance.
  tracker.FingerDown(0, {100, 100}, 1);
  Frame();
  tracker.FingerMove(0, {100, 20}, 1);  // 160 units down
  Frame();
  tracker.FingerMove(0, {100, 0}, 1);   // 200 units down
  Frame();
  const float pulled = content->anchoredPosition.y;
  EXPECT_LT(pulled, 0) << "moved past the end";
  // The drag starts where the finger passed the threshold (20 px up): 40 units of drag
  // past the end move the content by less.
  EXPECT_NEAR(pulled, -ScrollView::RubberDelta(40, 600), 1e-3);
  EXPECT_GT(pulled, -40);
  tracker.FingerUp(0, {100, 0});
  Frame();
  Frames(60);
  EXPECT_NEAR(content->anchoredPosition.y, 0, 1e-3) << "back at the end within a second";
  EXPECT_EQ(scroll->Overshoot().y, 0);
  // The other end: content can go up to 3000 - 600 units.
  content->anchoredPosition.y = 2500;
  // The offset was written straight into the content, with no finger involved, so the spring has
  // to act on the position alone.
  Frames(60);
  EXPECT_NEAR(content->anchoredPosition.y, 2400, 1e-3);
  // Clamped never passes the end.
  scroll->movementType = ScrollView::Movement::Clamped;
  // The content already rests at its end, so this whole pull goes past it. Neither the drag nor
  // the inertia after it may show.
  Drag({100, 100}, {100, 250}, 5);
  EXPECT_NEAR(content->anchoredPosition.y, 2400, 1e-3);
  Frames(30);
  EXPECT_NEAR(content->anchoredPosition.y, 2400, 1e-3);
}

TEST_F(ScrollViewTest, DisabledItNeitherDragsNorMovesButTheRowsStillClick) {
  // Set before disabling, so that there is inertia to hold back; without it the zero below would
  // prove nothing.
  scroll->SetVelocity({0, 500});
  scroll->SetEnabled(false);
  Frames(5);
  EXPECT_EQ(content->anchoredPosition.y, 0) << "no inertia while disabled";
  Drag({100, 100}, {100, 200}, 10);
  EXPECT_EQ(content->anchoredPosition.y, 0);
  EXPECT_EQ(clicked, std::vector<int>{}) << "released off the row it pressed";
  tracker.FingerDown(0, {100, 275}, 1);
  Frame();
  tracker.FingerUp(0, {100, 275});
  Frame();
  EXPECT_EQ(clicked, std::vector<int>{0});
  scroll->SetEnabled(true);
  Drag({100, 100}, {100, 200}, 10);
  EXPECT_GT(content->anchoredPosition.y, 150);
}

TEST_F(ScrollViewTest, ContentIsClippedToTheViewportAndRowsOutsideTakeNoTouches) {
  DrawList list = Draw();
  ASSERT_GE(list.commands.size(), 3u);
  EXPECT_EQ(list.commands[0].kind, DrawCommand::Kind::Quad) << "the viewport's own image";
  ASSERT_EQ(list.commands[1].kind, DrawCommand::Kind::PushClip);
  // The viewport's top edge is 300 px above the bottom of a 960 px output: 960 - 300 = 660.
  EXPECT_EQ(list.commands[1].clipPx, (Rect{0, 660, 200, 300})) << "y down from the top";
  EXPECT_EQ(list.commands.back().kind, DrawCommand::Kind::PopClip);
  // Row 7 lies below the viewport (at -100 to 0 units); a tap there is not the UI's.
  tracker.FingerDown(0, {100, 400}, 1);  // above the viewport
  Frame();
  EXPECT_FALSE(UiInput::IsTaken(0));
  EXPECT_EQ(Input::TouchCount(), 1);
}

}  // namespace

namespace {

class HorizontalScrollTest : public UiFixture {};

TEST_F(HorizontalScrollTest, ARowOfTilesScrollsSidewaysAndStopsAtItsEnds) {
  RectTransform* content = nullptr;
  ScrollView* scroll = nullptr;
  Load([&](Scene&) {
    RectTransform* view = Element("view");
    view->SetAnchorPoint({0, 0}, {600, 200});
    view->object().AddBehaviour<UiImage>();
    scroll = view->object().AddBehaviour<ScrollView>();
    scroll->horizontal = true;
    scroll->vertical = false;
    content = Element("content", &view->object());
    // The vertical list turned on its side: anchored along the left edge with the pivot there, so
    // x is 0 at the left end and 600 - 2000 = -1400 at the right end.
    content->anchorMin = {0, 0};
    content->anchorMax = {0, 1};
    content->pivot = {0, 0.5f};
    content->sizeDelta = {0, 0};
    auto* row = content->object().AddBehaviour<HorizontalLayoutGroup>();
    row->fitContent = true;
    for (int i = 0; i < 10; ++i) Element("tile", &content->object())->sizeDelta = {200, 0};
    scroll->content = content;
  });
  Frame();
  EXPECT_EQ(content->rect().width, 2000);
  tracker.FingerDown(0, {250, 50}, 1);
  Frame();
  for (int i = 1; i <= 10; ++i) {
    // Each move goes 20 px left and 5 px up. The first passes the threshold and nine more of 40
    // units give about -360; the upward part shows that the axis switched off ignores it.
    tracker.FingerMove(0, {250 - 20.0f * static_cast<float>(i), 50 + 5.0f * static_cast<float>(i)}, 1);
    Frame();
  }
  EXPECT_LT(content->anchoredPosition.x, -300) << "dragged left";
  EXPECT_EQ(content->anchoredPosition.y, 0) << "the vertical axis is off";
  tracker.FingerUp(0, {50, 100});
  Frame();
  Frames(600);
  EXPECT_GE(content->anchoredPosition.x, -1400 - 1e-3) << "not past the right end";
  EXPECT_EQ(scroll->velocity().x, 0);
  content->anchoredPosition.x = 300;  // past the left end
  Frames(60);
  EXPECT_NEAR(content->anchoredPosition.x, 0, 1e-3);
}

}  // namespace
