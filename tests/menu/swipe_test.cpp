// A swipe presses nothing: on the real menu, swipes that begin on a control slide the
// panels and never press the control they began on, on a small and on a tall screen.
#include <string>

#include "menu/slide_menu.h"
#include "tests/explore/real_game.h"

namespace {

class SwipeTest : public RealGame {
 protected:
  void SetUp() override {
    Save("tutwatch", 1);  // a returning player: the shops and the settings are there
    Save("menutut", 1);
  }
};

TEST_F(SwipeTest, ASwipeThatBeginsOnAControlSlidesThePanelsAndPressesNothing) {
  struct Case {
    const char* name;
    int width, height;
    const char* openFirst;  // a bar button pressed first, or nullptr for home
    const char* control;    // the swipe begins and ends on it
    float from, to;         // across it, in its widths from its centre
    int view;               // the view after it
  };
  const Case cases[] = {
      {"across START, from home", 540, 960, nullptr, "StartButton", 0.4f, -0.4f, 1},
      {"across REPLAY TUTORIAL, in the settings", 540, 960, "ThemesButton", "ReplayTutorialButton", -0.4f, 0.4f, 0},
      {"across ERASE PROGRESS, in the settings", 390, 844, "ThemesButton", "EraseButton", -0.4f, 0.4f, 0},
      {"a short drag on START that is no swipe", 1080, 2400, nullptr, "StartButton", 0, 0.03f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(kMenuSceneIndex, c.width, c.height);
    Seconds(0.6f);
    if (c.openFirst) {
      Press(c.openFirst);
      Seconds(0.5f);
    }
    const auto control = Control(c.control);
    ASSERT_TRUE(control);
    const float width = control->button->object().GetBehaviour<RectTransform>()->ScreenRect().width;
    events.clear();
    // Over 0.2 s, as a finger swipes.
    Swipe({control->centre.x + c.from * width, control->centre.y}, {control->centre.x + c.to * width, control->centre.y}, 12);
    Seconds(0.6f);
    EXPECT_TRUE(Clicks().empty()) << "pressed " << (Clicks().empty() ? "" : Clicks().front());
    EXPECT_EQ(SceneIndex(), kMenuSceneIndex);
    if (SlideMenu* slide = Find<SlideMenu>()) {
      EXPECT_EQ(slide->menu(), c.view);
    }
  }
}

}  // namespace
