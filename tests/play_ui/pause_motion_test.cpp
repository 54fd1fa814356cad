// The pause panel grows in on real time (game time stands still behind it) and its controls
// take a finger from its first frame.
#include <gtest/gtest.h>

#include "platform/time.h"
#include "play_ui/game_ui.h"
#include "scenes/scenes.h"
#include "tests/explore/real_game.h"

namespace {

class PauseMotionTest : public RealGame {};

TEST_F(PauseMotionTest, ThePausePanelGrowsInWhileTimeStandsStill) {
  Save("tutwatch", 1);
  Start(kPlaySceneIndex);
  Seconds(1.5f);
  const auto pause = Control("PauseButton");
  ASSERT_TRUE(pause);
  game.touches().FingerDown(0, pause->centre, 1);
  Frame();
  game.touches().FingerUp(0, pause->centre);
  Frame();  // the click opens the panel
  Frame();  // the first frame that lays it out for a finger
  Object* box = Find<GameUI>()->pauseBox;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Time::TimeScale(), 0);
  const float first = box->localScale().x;
  EXPECT_GE(first, GameUI::kPauseGrowFrom);
  EXPECT_LT(first, 1) << "it moves in";
  EXPECT_TRUE(Reachable("ResumeButton")) << "from its first frame";
  Seconds(0.3f);
  EXPECT_EQ(box->localScale().x, 1) << "grown in on real time, with game time stopped";
  Press("ResumeButton");
  EXPECT_EQ(Time::TimeScale(), 1);
}

}  // namespace
