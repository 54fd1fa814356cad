// Chill mode can always be switched off where it was switched on: erasing all progress in
// chill mode leaves a new player's menu, which has no chill switch, and its runs have waves.
#include "gameplay/game.h"
#include "tests/explore/real_game.h"

namespace {

class ChillModeMenuTest : public RealGame {};

TEST_F(ChillModeMenuTest, ErasingProgressInChillModeGivesANewPlayerARunWithWaves) {
  Save("tutwatch", 1);
  Save("menutut", 1);
  Start(kMenuSceneIndex);
  Seconds(0.6f);
  Press("ChillModeButton");
  ASSERT_TRUE(Game::chillMode);
  Press("ThemesButton");
  Seconds(0.5f);
  Press("EraseButton");
  Seconds(0.3f);
  Press("EraseConfirmButton");
  const size_t loads = Events("scene").size();
  ASSERT_TRUE(FramesUntil([&] { return Events("scene").size() > loads; }, 1.5f)) << "the menu loads afresh";
  Seconds(0.6f);
  EXPECT_FALSE(Control("ChillModeButton")) << "a new player's menu";
  EXPECT_FALSE(Game::chillMode);
  Press("StartButton");
  ASSERT_TRUE(FramesUntil([this] { return SceneIndex() == kPlaySceneIndex; }, 1.5f));
  Frames(2);
  ASSERT_NE(Find<Game>(), nullptr);
  EXPECT_TRUE(Find<Game>()->enabled()) << "the wave loop runs";
  EXPECT_EQ(Find<Game>()->waveNumber(), 1);
}

}  // namespace
