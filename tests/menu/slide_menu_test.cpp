// The slide menu: which releases are swipes on a 1080 x 1920 screen, where each swipe
// leads from each view, the eased slide and its queue, and the live drag that a finger
// holding an enemy does not start.
#include "menu/slide_menu.h"

#include "platform/button.h"
#include "platform/object.h"
#include "platform/ui/ui_image.h"
#include "tests/menu/menu_fixture.h"

namespace {

class SlideMenuTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    Screen::SetSize(1080, 1920);
    Load([this](Scene&) {
      left = Panel("Left");
      right = Panel("Right");
      RectTransform* track = Element("Track");
      track->Stretch();
      bar = Element("Bar", &track->object());
      bar->anchorMin = {0.333333f, 0};
      bar->anchorMax = {0.666666f, 1};
      bar->sizeDelta = {0, 0};
      leftBtn = Element("LeftBtn")->object().AddBehaviour<Button>();
      rightBtn = Element("RightBtn")->object().AddBehaviour<Button>();
      homeBtn = Element("HomeBtn")->object().AddBehaviour<Button>();
      slide = scene().CreateObject("Slide").AddBehaviour<SlideMenu>();
      slide->left = left;
      slide->right = right;
      slide->bar = bar;
      slide->leftBtn = leftBtn;
      slide->rightBtn = rightBtn;
      slide->homeBtn = homeBtn;
    });
    Frame();
  }
  RectTransform* Panel(const char* name) {
    RectTransform* panel = Element(name);
    panel->Stretch();
    return panel;
  }
  void Settle() { Frames(40); }
  // A swipe from the screen's middle by (dx, dy) pixels, then the slide's end.
  void Swipe(float dx, float dy) {
    Drag({540, 960}, {540 + dx, 960 + dy});
    Settle();
  }
  float Width() const { return left->size().x; }

  RectTransform *left = nullptr, *right = nullptr, *bar = nullptr;
  Button *leftBtn = nullptr, *rightBtn = nullptr, *homeBtn = nullptr;
  SlideMenu* slide = nullptr;
};

TEST_F(SlideMenuTest, StartPutsThePanelsAsideAndHidesThem) {
  EXPECT_EQ(Width(), 1080);
  EXPECT_EQ(left->anchoredPosition.x, -1080);
  EXPECT_EQ(right->anchoredPosition.x, 1080);
  EXPECT_FALSE(left->object().activeSelf());
  EXPECT_FALSE(right->object().activeSelf());
  EXPECT_EQ(slide->menu(), 0);
}

TEST_F(SlideMenuTest, SwipeThresholdsOnA1080By1920Screen) {
  // The doubled travel must pass 1080 / 3 = 360 sideways and stay under 192 upwards.
  EXPECT_TRUE(SlideMenu::IsSwipe({361, 0}, 1080, 1920));
  EXPECT_FALSE(SlideMenu::IsSwipe({360, 0}, 1080, 1920));
  EXPECT_TRUE(SlideMenu::IsSwipe({-361, 191.9f}, 1080, 1920));
  EXPECT_FALSE(SlideMenu::IsSwipe({-361, 192}, 1080, 1920));
  EXPECT_FALSE(SlideMenu::IsSwipe({400, -200}, 1080, 1920));

  struct Case {
    float dx, dy;    // pointer travel in pixels
    int menu;        // the view after the release
    bool slid;       // whether a slide started at the release
  };
  for (Case c : {Case{0, 0, 0, false}, Case{15, 0, 0, false}, Case{-15, 5, 0, false}, Case{181, 0, -1, true},
                 Case{180, 0, 0, true}, Case{-181, 0, 1, true}, Case{181, 95, -1, true}, Case{181, 96, 0, true},
                 Case{-300, -120, 0, true}}) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    Drag({540, 960}, {540 + c.dx, 960 + c.dy});
    EXPECT_EQ(slide->menu(), c.menu);
    EXPECT_EQ(slide->animActive(), c.slid);
    Settle();
    EXPECT_EQ(left->object().activeSelf(), c.menu == -1);
    EXPECT_EQ(right->object().activeSelf(), c.menu == 1);
    if (c.menu != 0) {
      slide->HideMenus();
      Settle();
    }
  }
}

TEST_F(SlideMenuTest, EachSwipeLeadsWhereItShouldFromEachView) {
  struct Case {
    int from;   // the view before the swipe
    float dx;   // sideways travel
    int to;
  };
  for (Case c : {Case{0, 200, -1}, Case{0, -200, 1}, Case{1, 200, 0}, Case{-1, -200, 0}, Case{-1, 200, -1},
                 Case{1, -200, 1}}) {
    SCOPED_TRACE(testing::Message() << c.from << " by " << c.dx);
    if (c.from == -1) slide->SlideLeftMenu();
    if (c.from == 1) slide->SlideRightMenu();
    Settle();
    Swipe(c.dx, 0);
    EXPECT_EQ(slide->menu(), c.to);
    EXPECT_EQ(left->anchoredPosition.x, c.to == -1 ? 0 : -Width());
    EXPECT_EQ(right->anchoredPosition.x, c.to == 1 ? 0 : Width());
    // The bar ends under the view shown, near its third.
    const float third = 0.333333f;
    EXPECT_NEAR(bar->anchorMin.x, third + static_cast<float>(c.to) * third, 0.02f);
    EXPECT_NEAR(bar->anchorMax.x, 2 * third + static_cast<float>(c.to) * third, 0.02f);
    slide->HideMenus();
    Settle();
  }
}

TEST_F(SlideMenuTest, ASlideTakesAThirdOfASecondAndOnlyTheLatestRequestWaits) {
  leftBtn->Click();
  EXPECT_TRUE(slide->animActive());
  EXPECT_EQ(slide->menu(), -1);
  rightBtn->Click();
  homeBtn->Click();  // replaces the right button's request
  EXPECT_EQ(slide->menu(), -1) << "requests during a slide wait";
  Frames(21);  // 1 + 20 frames of 1/60 s: t reaches 1
  EXPECT_EQ(left->anchoredPosition.x, 0);
  EXPECT_EQ(slide->menu(), 0) << "the waiting home request ran right after the slide";
  Settle();
  EXPECT_EQ(slide->menu(), 0);
  EXPECT_FALSE(left->object().activeSelf());
  EXPECT_FALSE(right->object().activeSelf());
  EXPECT_FALSE(slide->animActive());
}

TEST_F(SlideMenuTest, ALiveDragFollowsOneFingerThatHoldsNoEnemy) {
  struct Case {
    bool touchingEnemy;
    float dx;
    bool leftShown;
    float leftX;  // while still held
  };
  for (Case c : {Case{false, 100, true, 200 - 1080.0f}, Case{true, 100, false, -1080}, Case{false, 10, false, -1080}}) {
    SCOPED_TRACE(testing::Message() << "touching " << c.touchingEnemy << ", dx " << c.dx);
    Controls::touchingEnemy = c.touchingEnemy;
    Drag({300, 960}, {300 + c.dx, 960}, false);
    EXPECT_EQ(left->object().activeSelf(), c.leftShown);
    EXPECT_FLOAT_EQ(left->anchoredPosition.x, c.leftX);
    PointerFrame({300 + c.dx, 960}, false);
    Controls::touchingEnemy = false;
    Settle();
    EXPECT_EQ(slide->menu(), 0) << "too short for a swipe: back home";
    EXPECT_FALSE(left->object().activeSelf());
  }
}

TEST_F(SlideMenuTest, ADragThatComesBackBeforeTheLiftStillSettlesOnAView) {
  struct Case {
    float out, back;  // pixels sideways from the press, then where the finger lifts
  };
  for (Case c : {Case{50, 0}, Case{50, 10}, Case{-60, -5}, Case{60, -60}}) {
    SCOPED_TRACE(testing::Message() << "out " << c.out << ", back " << c.back);
    PointerFrame({540, 960}, true, true);
    PointerFrame({540 + c.out / 2, 960}, true);
    PointerFrame({540 + c.out, 960}, true);
    PointerFrame({540 + (c.out + c.back) / 2, 960}, true);
    PointerFrame({540 + c.back, 960}, true);
    PointerFrame({540 + c.back, 960}, false);
    Settle();
    EXPECT_EQ(slide->menu(), 0);
    EXPECT_FALSE(left->object().activeSelf()) << "no strip of a panel left at the edge";
    EXPECT_FALSE(right->object().activeSelf());
    EXPECT_EQ(left->anchoredPosition.x, -Width());
    EXPECT_EQ(right->anchoredPosition.x, Width());
  }
}

TEST_F(SlideMenuTest, APressThatTheSlideTakesForADragClicksNothing) {
  RectTransform* rect = Element("Button");
  rect->SetAnchorPoint({0.5f, 0.5f}, {800, 800});
  rect->object().AddBehaviour<UiImage>();
  int clicks = 0;
  rect->object().AddBehaviour<Button>()->onClick.AddListener([&clicks] { ++clicks; });
  Frame();
  struct Case {
    float dx, dy;  // under the UI's own threshold of 24 px on this screen; sideways, over the slide's
    int clicks;
  };
  for (Case c : {Case{0, 0, 1}, Case{20, 0, 0}, Case{-20, 0, 0}, Case{0, 20, 1}}) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    clicks = 0;
    PointerFrame({540, 960}, true, true);
    PointerFrame({540 + c.dx / 2, 960 + c.dy / 2}, true);
    PointerFrame({540 + c.dx, 960 + c.dy}, true);
    PointerFrame({540 + c.dx, 960 + c.dy}, false);
    Settle();
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(slide->menu(), 0);
  }
}

// A pop-up or the menu tutorial over the menu: the finger is on it, not on the panels.
TEST_F(SlideMenuTest, APressBegunWhileABlockerIsShownNeitherDragsNorSwipes) {
  Object* popUp = &Element("PopUp")->object();
  slide->blockers = {popUp, nullptr};
  Drag({300, 960}, {600, 960}, false);
  EXPECT_FALSE(left->object().activeSelf()) << "no live drag";
  popUp->SetActive(false);  // closed under the finger: the rest of the press is still the pop-up's
  PointerFrame({800, 960}, true);
  PointerFrame({800, 960}, false);
  Settle();
  EXPECT_EQ(slide->menu(), 0);
  Swipe(400, 0);  // with the pop-up gone, the next press swipes again
  EXPECT_EQ(slide->menu(), -1);
}

TEST_F(SlideMenuTest, ASecondFingerIgnoresTheRestOfThePress) {
  PointerFrame({540, 960}, true, true);
  PointerFrame({600, 960}, true);  // delta 120 so far
  tracker.FingerDown(1, {100, 100}, 1);
  PointerFrame({900, 960}, true);  // a second finger: from here on nothing is tracked
  tracker.FingerUp(1, {100, 100});
  PointerFrame({900, 960}, false);
  Settle();
  EXPECT_EQ(slide->menu(), 0) << "judged on the last tracked delta of 120: no swipe";
  EXPECT_EQ(slide->delta().x, 0) << "judged once";
}

}  // namespace
