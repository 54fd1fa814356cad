// The saved keys: defaults, flags, the theme-key family and erasing progress.
#include <gtest/gtest.h>

#include "gameplay/game.h"
#include "menu/menu_tutorial.h"
#include "menu/start_ui.h"
#include "menu/theme_ui.h"
#include "util/toggle_button.h"
#include "menu/upgrade_ui.h"
#include "platform/memory_saved_values.h"
#include "play_ui/tutorial.h"
#include "util/functions.h"

namespace {

// Reads and writes saved progress through the game's own accessors and compares it with the raw
// integers in the store. Each test gets an empty in-memory store, installed in SetUp, and the
// former store returns in TearDown. The tests go both ways: raw value in and accessor out, or
// accessor in and raw key out. This pins down key names, defaults and the meaning of flags, which
// existing saves depend on.
class SavedProgressTest : public ::testing::Test {
 protected:
  void SetUp() override { previous = SavedValues::Install(std::make_unique<MemorySavedValues>()); }
  void TearDown() override { SavedValues::Install(std::move(previous)); }
  SavedValues& store() { return SavedValues::Current(); }
  std::unique_ptr<SavedValues> previous;
};

TEST_F(SavedProgressTest, EmptyStoreGivesTheDefaults) {
  EXPECT_EQ(Game::cash(), 100);
  EXPECT_EQ(Game::bestWave(), 0);
  EXPECT_EQ(ThemeUI::SelectedTheme(), 1);
  EXPECT_FALSE(Tutorial::TutorialWatched());
  EXPECT_FALSE(MenuTutorial::MenuTutorialDone());
  ToggleButton toggle;
  // A toggle with no saved value reads as on, unlike the tutorial flags and theme ownership, which
  // read as false.
  toggle.boolSaveStore = "sound";
  EXPECT_TRUE(toggle.savedData());
  EXPECT_EQ(UpgradeUI::UpgradeData{.saveKeyName = "growth"}.upgradeLevel(), 0);
  EXPECT_FALSE(SavedProgress::ThemeOwned(0));
  EXPECT_EQ(Functions::GetData("never-saved"), 0);
}

TEST_F(SavedProgressTest, FlagsReadTrueOnlyAtOne) {
  struct Case {
    int32_t stored;
    bool expected;
  };
  // Only exactly 1 means true; 2 and -1 read as false. The toggle's default of on applies to an
  // absent key, so a stored 0 still reads as off.
  for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
    store().SetInt("tutwatch", c.stored);
    store().SetInt("t3", c.stored);
    store().SetInt("music", c.stored);
    ToggleButton toggle;
    toggle.boolSaveStore = "music";
    EXPECT_EQ(Tutorial::TutorialWatched(), c.expected) << c.stored;
    EXPECT_EQ(SavedProgress::ThemeOwned(3), c.expected) << c.stored;
    EXPECT_EQ(toggle.savedData(), c.expected) << c.stored;
  }
}

TEST_F(SavedProgressTest, WritesGoToTheStoreAtOnceUnderTheirKeys) {
  Game::SetCash(250);
  Game::SetBestWave(7);
  ThemeUI::SetSelectedTheme(4);
  ThemeUI::ThemeElement tile;
  // An id of two digits shows that the key is built from the whole number, giving "t10".
  tile.id = 10;
  tile.SetIsBought(true);
  Tutorial::SetTutorialWatched(true);
  MenuTutorial::SetMenuTutorialDone(true);
  UpgradeUI::UpgradeData{.saveKeyName = "spawnRate"}.SetUpgradeLevel(3);
  ToggleButton toggle;
  toggle.boolSaveStore = "vibrate";
  toggle.SetSavedData(false);
  Functions::SetData("custom", -5);

  // Each fallback differs from the value expected, so a missing key fails the check. That is why
  // "vibrate", saved as 0, is read with a fallback of 1.
  EXPECT_EQ(store().GetInt("cash", 0), 250);
  EXPECT_EQ(store().GetInt("bestWave", 0), 7);
  EXPECT_EQ(store().GetInt("st", 0), 4);
  EXPECT_EQ(store().GetInt("t10", 0), 1) << "the letter and the digits, nothing between";
  EXPECT_EQ(store().GetInt("tutwatch", 0), 1);
  EXPECT_EQ(store().GetInt("menutut", 0), 1);
  EXPECT_EQ(store().GetInt("spawnRate", 0), 3);
  EXPECT_EQ(store().GetInt("vibrate", 1), 0);
  EXPECT_EQ(store().GetInt("custom", 0), -5);
  EXPECT_TRUE(tile.IsBought());
}

TEST_F(SavedProgressTest, ResetGameDataErasesKeysButNotProcessValues) {
  Game::SetCash(5);
  ThemeUI::SetSelectedTheme(3);
  Game::chillMode = true;
  Tutorial::doTutorial = true;
  // The reset removes the keys, so the getters fall back to 100 and 1. The two static flags live
  // in the process, not in the store, and must survive.
  StartUI::ResetGameData();
  EXPECT_EQ(Game::cash(), 100);
  EXPECT_EQ(ThemeUI::SelectedTheme(), 1);
  EXPECT_TRUE(Game::chillMode);
  EXPECT_TRUE(Tutorial::doTutorial);
  // Statics outlive the test, so they are put back for whatever runs next in this process.
  Game::chillMode = false;
  Tutorial::doTutorial = false;
}

TEST_F(SavedProgressTest, ReadsAreNeverCached) {
  EXPECT_EQ(Game::cash(), 100);
  store().SetInt("cash", 42);  // written behind the accessor's back
  EXPECT_EQ(Game::cash(), 42);
}

}  // namespace
