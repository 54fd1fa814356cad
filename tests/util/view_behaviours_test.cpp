// The small view behaviours: Rotate spins on game time, SafeArea fits its panels to the
// screen's safe area only when that area changes, BoxColliderUI sizes a collider to its rect.
#include <cmath>

#include "platform/collider2d.h"
#include "tests/platform/ui/ui_fixture.h"
#include "util/box_collider_ui.h"
#include "util/rotate.h"
#include "util/safe_area.h"

namespace {

class ViewBehavioursTest : public UiFixture {};

TEST_F(ViewBehavioursTest, RotateTurnsAQuarterPerSecondAndStopsAtTimeScaleZero) {
  Rotate* rotate = nullptr;
  Load([&](Scene& s) {
    rotate = s.CreateObject("Spinner").AddBehaviour<Rotate>();
    rotate->speed = {0, 0, 90};
  });
  Frame();  // Start
  const float start = rotate->object().localRotation().z;
  Frames(60);
  EXPECT_NEAR(std::fmod(rotate->object().localRotation().z - start + 360, 360), 90, 0.01f);
  Time::SetTimeScale(0);
  const Vec3 before = rotate->object().localRotation();
  Frames(30);
  EXPECT_EQ(rotate->object().localRotation().z, before.z);
  Time::SetTimeScale(1);
}

TEST_F(ViewBehavioursTest, RotateWithoutASpeedStandsStill) {
  Rotate* rotate = nullptr;
  Load([&](Scene& s) { rotate = s.CreateObject("Still").AddBehaviour<Rotate>(); });
  Frames(10);
  const Vec3 r = rotate->object().localRotation();
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.z, 0);
}

TEST_F(ViewBehavioursTest, SafeAreaFitsThePanelsWhenCreatedAndWhenTheAreaChanges) {
  RectTransform* a = nullptr;
  RectTransform* b = nullptr;
  SafeArea* safe = nullptr;
  Screen::SetSize(1080, 1920);  // no cut-outs: the whole screen
  Load([&](Scene& s) {
    a = Element("A");
    b = Element("B");
    a->Stretch();
    b->SetAnchorPoint({0.5f, 0.5f}, {10, 10});
    Object& holder = s.CreateObject("Safe", &canvas->object());
    holder.SetActive(false);
    safe = holder.AddBehaviour<SafeArea>();
    safe->panels = {a, b};
    holder.SetActive(true);  // created: fitted at once
  });
  for (RectTransform* p : {a, b}) {
    EXPECT_EQ(p->anchorMin.x, 0);
    EXPECT_EQ(p->anchorMin.y, 0);
    EXPECT_EQ(p->anchorMax.x, 1);
    EXPECT_EQ(p->anchorMax.y, 1);
  }
  EXPECT_EQ(safe->lastSafeArea(), (Rect{0, 0, 1080, 1920}));

  Screen::SetSafeArea({0, 96, 1080, 1728});  // a notch at the top, a bar at the bottom
  Frame();
  EXPECT_FLOAT_EQ(a->anchorMin.y, 96.0f / 1920);
  EXPECT_FLOAT_EQ(b->anchorMax.y, 1824.0f / 1920);
  EXPECT_EQ(b->anchorMax.x, 1);

  // Moved by hand, then a new screen size with the same safe-area rect: not fitted again.
  a->anchorMin = {0.25f, 0.25f};
  Screen::SetSize(1200, 2000);
  Screen::SetSafeArea({0, 96, 1080, 1728});
  Frame();
  EXPECT_EQ(a->anchorMin.x, 0.25f);
  EXPECT_EQ(a->anchorMin.y, 0.25f);
}

// The HUD's way: added to a shown object (it wakes and records the area at once), its panels
// listed afterwards; the area never changes. The panels still fit before the first frame.
TEST_F(ViewBehavioursTest, SafeAreaFitsPanelsListedAfterItWokeBeforeTheFirstFrame) {
  RectTransform* panel = nullptr;
  Screen::SetSize(1125, 2436);
  Screen::SetSafeArea({0, 102, 1125, 2202});
  Load([&](Scene& s) {
    panel = Element("Panel");
    panel->Stretch();
    s.CreateObject("Safe", &canvas->object()).AddBehaviour<SafeArea>()->panels = {panel};
  });
  Frame();
  EXPECT_FLOAT_EQ(panel->anchorMin.y, 102.0f / 2436);
  EXPECT_FLOAT_EQ(panel->anchorMax.y, 2304.0f / 2436);
}

TEST_F(ViewBehavioursTest, SafeAreaWithNoPanelsOnlyRecordsTheArea) {
  SafeArea* safe = nullptr;
  Screen::SetSafeArea({10, 20, 300, 400});
  Load([&](Scene& s) { safe = s.CreateObject("Safe").AddBehaviour<SafeArea>(); });
  EXPECT_EQ(safe->lastSafeArea(), (Rect{10, 20, 300, 400}));
}

TEST_F(ViewBehavioursTest, BoxColliderUITakesTheRectsSizeOnceAndKeepsItsOffset) {
  RectTransform* rect = nullptr;
  BoxCollider2D* box = nullptr;
  Load([&](Scene&) {
    rect = Element("Button");
    rect->SetAnchorPoint({0.5f, 0.5f}, {300, 80});
    box = rect->object().AddBehaviour<BoxCollider2D>();
    box->offset = {3, 4};
    rect->object().AddBehaviour<BoxColliderUI>();
  });
  Frame();
  EXPECT_EQ(box->size.x, 300);
  EXPECT_EQ(box->size.y, 80);
  EXPECT_EQ(box->offset.x, 3);
  EXPECT_EQ(box->offset.y, 4);
  rect->sizeDelta = {500, 120};
  Frames(3);
  EXPECT_EQ(box->size.x, 300) << "later changes of the rect do not follow";
}

}  // namespace
