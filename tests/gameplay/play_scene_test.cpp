// The play scene as the game builds it from its content: what it takes over from the menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gameplay/game.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/headless/null_audio_output.h"
#include "platform/memory_saved_values.h"
#include "platform/saved_values.h"
#include "scenes/content.h"
#include "scenes/play_scene.h"

namespace {

// Builds the play scene from the real content folder, behind an empty menu scene that stands for
// where the player comes from. The upgrade values are static, so they are saved in SetUp and put
// back in TearDown.
class PlaySceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousStore = SavedValues::Install(std::make_unique<MemorySavedValues>());
    Audio::UseOutput(std::make_unique<NullAudioOutput>());
    previousValues = Game::upgradeValues;
    content = std::make_shared<const GameContent>(LoadGameContent(std::string(POPWAVE_SOURCE_DIR) + "/content"));
    engine.AddScene(0, "Menu", [](Scene&) {});
    engine.AddScene(1, "Play", [this](Scene& scene) { BuildPlayScene(scene, *content); });
    engine.LoadScene(0);
  }
  void TearDown() override {
    Game::upgradeValues = previousValues;
    Audio::UseOutput(nullptr);
    SavedValues::Install(std::move(previousStore));
  }
  // The menu hands over to the play scene, which runs its first frame.
  void LoadPlayScene() {
    engine.LoadScene(1);
    // The load takes effect at the end of this frame, the old scene's last; the second call is the
    // play scene's first frame.
    engine.RunFrame(0.02f);
    engine.RunFrame(0.02f);
  }

  Engine engine;
  std::shared_ptr<const GameContent> content;
  std::vector<float> previousValues;
  std::unique_ptr<SavedValues> previousStore;
};

TEST_F(PlaySceneTest, KeepsTheUpgradeValuesTheMenuSet) {
  const std::vector<float> bought = {1.6f, 1.3f, 25, 6, 3, 4};
  // The first load comes from the menu and the second replaces a running play scene; neither may
  // reset the values.
  for (int load = 0; load < 2; ++load) {
    Game::upgradeValues = bought;
    LoadPlayScene();
    EXPECT_EQ(Game::upgradeValues, bought) << "load " << load;
  }
}

TEST_F(PlaySceneTest, PlaysOnNeutralValuesWhenNoneWereSet) {
  // Cleared before the load, since empty values are filled in while the scene is created.
  Game::upgradeValues.clear();
  LoadPlayScene();
  EXPECT_EQ(Game::upgradeValues, (std::vector<float>{1, 1, 0, 1, 1, 1}));
}

}  // namespace
