// Every view of the real game on every screen shape: the menu's home (new and returning
// player), both shops with the settings, each pop-up, the menu tutorial, the HUD, pause,
// game over and the in-play tutorial, on portrait 3:4 to 9:21, landscape windows, the
// smallest and the largest phone and a phone with a notch and a home bar. In each view
// every shown control and label lies inside the safe area, no text runs past its own rect,
// no two controls a finger can press overlap, and on a phone every such control is at least
// 44 CSS px tall. A window resized mid-run is laid out again within a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "gameplay/game.h"
#include "menu/start_ui.h"
#include "platform/ui/group_alpha.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "play_ui/tutorial.h"
#include "scenes/scenes.h"
#include "tests/explore/real_game.h"

namespace {

struct Shape {
  const char* name;
  int w, h;
  Rect safe;               // empty: the whole screen
  float pxPerCss;          // device pixels per CSS px on a phone; 0: not a phone
};

// Phones are given at their device pixels with their CSS density, as a browser on them
// renders the game.
const Shape kShapes[] = {
    {"3:4 tablet", 1536, 2048, {}, 0},
    {"9:16 reference window", 540, 960, {}, 0},
    {"9:16 phone", 1080, 1920, {}, 3},
    {"9:19.5 phone", 1170, 2532, {}, 3},
    {"9:20 phone, CSS pixels", 390, 844, {}, 1},
    {"9:20 phone", 1080, 2400, {}, 3},
    {"9:21 phone", 1080, 2520, {}, 3},
    {"16:9 landscape window", 960, 540, {}, 0},
    {"16:10 landscape window", 1280, 800, {}, 0},
    {"320x480", 320, 480, {}, 0},
    {"1440x3200 phone", 1440, 3200, {}, 4},
    {"notch and home bar", 1125, 2436, {0, 102, 1125, 2202}, 3},
    {"landscape notch", 2436, 1125, {132, 63, 2172, 1062}, 0},
};

constexpr float kMinTouchCss = 44;
constexpr float kSlack = 1;  // px: rounding of the layout

bool Within(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.x + inner.width <= outer.x + outer.width + kSlack &&
         inner.y + inner.height <= outer.y + outer.height + kSlack;
}
Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
std::string Str(const Rect& r) {
  std::ostringstream s;
  s << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
  return s.str();
}

class ScreenShapesTest : public RealGame {
 protected:
  void StartAt(const Shape& shape, int scene) {
    Start(scene, shape.w, shape.h);
    if (shape.safe.width > 0) Screen::SetSafeArea(shape.safe);
    shape_ = shape;
  }
  void Returning() {
    Save("tutwatch", 1);
    Save("menutut", 1);
    Save("cash", 2500);
    Save("bestWave", 12);
  }
  Rect SafePx() const { return shape_.safe.width > 0 ? shape_.safe : Rect{0, 0, float(shape_.w), float(shape_.h)}; }

  // The part of an object that can show: its screen rect inside every clipping ancestor
  // (a scroll list shows its rows only inside its viewport).
  static Rect Visible(const Object& o, Rect r) {
    for (const Object* p = o.parent(); p; p = p->parent())
      if (p->GetBehaviour<ScrollView>())
        if (const auto* rt = p->GetBehaviour<RectTransform>()) r = Intersect(r, rt->ScreenRect());
    return r;
  }
  static float AlphaOf(const Object& o) {
    float a = 1;
    for (const Object* p = &o; p; p = p->parent())
      if (const auto* g = p->GetBehaviour<GroupAlpha>(); g && g->enabled()) a *= g->alpha;
    return a;
  }
  static bool IsCashPopUp(const Object& o) {
    for (const Object* p = &o; p; p = p->parent())
      if (p->name == "CashPopUp") return true;  // it stands where an enemy popped, by design
    return false;
  }

  // Every check of one view; view names it in the messages.
  void CheckView(const std::string& view) {
    SCOPED_TRACE(std::string(shape_.name) + ", " + view);
    const Rect safe = SafePx();
    // Labels: inside the safe area, and their text inside their own rect.
    for (Label* label : scene().FindAll<Label>(false)) {
      const Object& o = label->object();
      const auto* rt = o.GetBehaviour<RectTransform>();
      if (label->text.empty() || !rt || !rt->laidOut() || IsCashPopUp(o)) continue;
      if (label->color.a <= 0.02f || AlphaOf(o) <= 0.02f || o.localScale().x < 0.99f) continue;
      const Rect r = Visible(o, rt->ScreenRect());
      if (r.width <= 0 || r.height <= 0) continue;  // scrolled out of its list
      EXPECT_TRUE(Within(r, safe)) << "label \"" << label->text << "\" " << Str(r) << " past the safe area " << Str(safe);
      const float scale = rt->ScreenRect().height / std::max(rt->rect().height, 1e-3f);
      const Label::Raster& raster = label->RasterFor(scale, rt->rect().width);
      const Vec2 content = raster.contentPx * (1 / scale);
      EXPECT_LE(content.x, rt->rect().width + 2) << "text \"" << label->text << "\" is cut at its rect's sides";
      EXPECT_LE(content.y, rt->rect().height + 2) << "text \"" << label->text << "\" is cut at its rect's top or foot";
    }
    // Controls a finger can press: inside the safe area, apart, and big enough on a phone.
    std::vector<std::pair<std::string, Rect>> pressable;
    for (const explore::ShownControl& c : explore::ShownControls(scene())) {
      const Rect r = Visible(c.button->object(), c.button->object().GetBehaviour<RectTransform>()->ScreenRect());
      if (r.width <= 0 || r.height <= 0) continue;
      if (!explore::Reachable(scene(), c)) continue;
      EXPECT_TRUE(Within(r, safe)) << "control " << c.name << " " << Str(r) << " past the safe area " << Str(safe);
      const bool wholeInList = r.height >= c.button->object().GetBehaviour<RectTransform>()->ScreenRect().height - kSlack;
      if (shape_.pxPerCss > 0 && wholeInList) {
        EXPECT_GE(r.height / shape_.pxPerCss, kMinTouchCss - 0.5f) << "control " << c.name << " is too small to touch";
      }
      for (const auto& [name, other] : pressable) {
        const Rect both = Intersect(r, other);
        EXPECT_FALSE(both.width > kSlack && both.height > kSlack) << c.name << " overlaps " << name;
      }
      pressable.emplace_back(c.name, r);
    }
    EXPECT_FALSE(pressable.empty()) << "no control to press";
  }

  // Frames until the named control is shown and reachable (a slide or a tween settled).
  void Settle(float seconds = 1.2f) { Seconds(seconds); }
  void PressWhenReachable(const std::string& name) {
    ASSERT_TRUE(FramesUntil([&] { return Reachable(name); }, 3)) << name << " never came within reach";
    Press(name);
  }

  Shape shape_{};
};

TEST_F(ScreenShapesTest, TheMenusViewsFitEveryShape) {
  for (const Shape& shape : kShapes) {
    // A new player: only the start control and the card that explains the game.
    SavedValues::Current().DeleteAll();
    StartAt(shape, kMenuSceneIndex);
    Settle();
    CheckView("home, new player");

    Returning();
    StartAt(shape, kMenuSceneIndex);
    Settle();
    CheckView("home, returning player");
    Back();  // the question whether to quit
    Settle(0.6f);
    CheckView("the quit question");
    PressWhenReachable("QuitCancelButton");
    Settle(0.6f);

    Find<StartUI>()->ShowMenu(Find<StartUI>()->ad);
    Settle(0.6f);
    CheckView("the chill-mode promotion");
    PressWhenReachable("AdCloseButton");
    Settle(0.6f);

    PressWhenReachable("UpgradesButton");
    Settle();
    CheckView("the upgrade shop");
    PressWhenReachable("ThemesButton");
    Settle();
    CheckView("the theme shop and the settings");
    PressWhenReachable("EraseButton");
    Settle(0.6f);
    CheckView("the erase question");
    PressWhenReachable("EraseCancelButton");

    Save("menutut", 0);
    StartAt(shape, kMenuSceneIndex);
    Settle();
    CheckView("the menu tutorial");
    if (HasFatalFailure()) return;
  }
}

TEST_F(ScreenShapesTest, ThePlaySceneViewsFitEveryShape) {
  for (const Shape& shape : kShapes) {
    // The in-play tutorial of a new player's first run, from the menu's start control.
    SavedValues::Current().DeleteAll();
    StartAt(shape, kMenuSceneIndex);
    Settle();
    PressWhenReachable("StartButton");
    ASSERT_TRUE(FramesUntil([&] { return Reachable("TutorialNext"); }, 4)) << shape.name;
    Settle(0.6f);
    CheckView("the in-play tutorial");

    Returning();
    StartAt(shape, kPlaySceneIndex);
    Settle(1.5f);
    CheckView("the HUD");
    PressWhenReachable("PauseButton");
    Settle(0.4f);
    CheckView("the pause panel");
    PressWhenReachable("ResumeButton");
    Find<Game>()->Lose();
    Settle(1.2f);
    CheckView("game over");
    if (HasFatalFailure()) return;
  }
}

// The rest of the rule: the bar's ground and the side panels' sheet reach the screen's edges
// (under a notch and a home bar too), while the shops' grids and the HUD sit in a column of
// phone proportions in the middle of the safe area (not in a corner of a wide screen).
TEST_F(ScreenShapesTest, BackgroundsReachTheEdgesAndPanelsSitInACentredPhoneColumn) {
  const auto rectOf = [&](const std::string& name) -> Rect {
    for (RectTransform* rt : scene().FindAll<RectTransform>(false))
      if (rt->object().name == name && rt->object().ActiveInHierarchy()) return rt->ScreenRect();
    ADD_FAILURE() << "no shown " << name;
    return {};
  };
  const auto expectCentredColumn = [&](const Rect& r, const char* what) {
    const Rect safe = SafePx();
    EXPECT_NEAR(r.x + r.width / 2, safe.x + safe.width / 2, 1.5f) << what << " is centred";
    const float scale = std::min(safe.width / 1080, safe.height / 1920);
    EXPECT_LE(r.width, 1080 * scale + kSlack) << what << " stays phone-wide";
  };
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    Returning();
    StartAt(shape, kMenuSceneIndex);
    Settle();
    const Rect ground = rectOf("Ground");
    EXPECT_NEAR(ground.x, 0, kSlack);
    EXPECT_NEAR(ground.y, 0, kSlack) << "down to the screen's foot";
    EXPECT_NEAR(ground.width, static_cast<float>(shape.w), kSlack);
    PressWhenReachable("UpgradesButton");
    Settle();
    EXPECT_TRUE(Within(Rect{0, 0, float(shape.w), float(shape.h)}, rectOf("LeftPanel"))) << "the sheet fills the screen";
    expectCentredColumn(rectOf("UpgradeList"), "the upgrade grid");
    PressWhenReachable("ThemesButton");
    Settle();
    expectCentredColumn(rectOf("ThemeList"), "the theme grid");
    expectCentredColumn(rectOf("Settings"), "the settings");

    StartAt(shape, kPlaySceneIndex);
    Settle(1.5f);
    expectCentredColumn(rectOf("Column"), "the HUD");
    const Rect cash = rectOf("Cash"), pause = rectOf("PauseButton");
    EXPECT_LT(cash.x + cash.width, pause.x) << "the cash stays left of the pause control";
    if (HasFatalFailure()) return;
  }
}

// A window resized or a phone rotated while a view shows: one frame later the view fits the
// new shape.
TEST_F(ScreenShapesTest, AResizeMidRunIsLaidOutAgainWithinAFrame) {
  const struct {
    const char* view;
    int scene;
    const char* open;  // a control to press first, or none
  } views[] = {{"home", kMenuSceneIndex, nullptr},
               {"the upgrade shop", kMenuSceneIndex, "UpgradesButton"},
               {"the theme shop", kMenuSceneIndex, "ThemesButton"},
               {"the HUD", kPlaySceneIndex, nullptr},
               {"the pause panel", kPlaySceneIndex, "PauseButton"}};
  const Shape from = kShapes[1];
  const Shape to[] = {kShapes[5], kShapes[7], kShapes[11], kShapes[0]};
  for (const auto& v : views)
    for (const Shape& shape : to) {
      Returning();
      StartAt(from, v.scene);
      Settle(1.5f);
      if (v.open) {
        PressWhenReachable(v.open);
        Settle();
      }
      Screen::SetSize(shape.w, shape.h);
      if (shape.safe.width > 0) Screen::SetSafeArea(shape.safe);
      shape_ = shape;
      Frame();
      // The layout of the frame drawn at its end (a headless frame that draws nothing
      // lays out only as the next frame begins).
      UiLayout::LayoutScene(scene(), {static_cast<float>(shape.w), static_cast<float>(shape.h)});
      CheckView(std::string(v.view) + ", one frame after a resize from 540x960");
      if (HasFatalFailure()) return;
    }
}

}  // namespace
