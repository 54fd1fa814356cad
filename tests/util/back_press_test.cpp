// The device's back press on the real scenes: it closes what is open (a message, the pause
// panel, a pop-up, a side panel, the menu tutorial's page), pauses a run, leaves a lost run
// for the menu and asks from the menu's home view whether to quit; nothing while the cover
// takes the scene away.
#include <functional>
#include <string>

#include "gameplay/game.h"
#include "menu/menu_tutorial.h"
#include "menu/slide_menu.h"
#include "play_ui/tutorial.h"
#include "tests/explore/real_game.h"

namespace {

class BackPressTest : public RealGame {
 protected:
  bool Shown(const std::string& name) { return Control(name).has_value(); }
};

TEST_F(BackPressTest, EachStateHasTheBackPressAPlayerExpects) {
  struct Case {
    const char* name;
    bool tutorialWatched;
    bool menuTutorialDone;
    int startingWaveLevel;
    int scene;
    std::function<void()> before;  // runs after the opening cover has gone
    std::function<void()> after;   // checks, half a second after the back press
  };
  const Case cases[] = {
      {"a run pauses", true, true, 0, kPlaySceneIndex, [] {},
       [this] {
         EXPECT_TRUE(Shown("ResumeButton"));
         EXPECT_EQ(Time::TimeScale(), 0);
       }},
      {"the pause panel closes and the run goes on", true, true, 0, kPlaySceneIndex, [this] { Press("PauseButton"); },
       [this] {
         EXPECT_FALSE(Shown("ResumeButton"));
         EXPECT_EQ(Time::TimeScale(), 1);
       }},
      {"a tutorial message is dismissed", false, true, 4, kPlaySceneIndex, [this] { Seconds(0.5f); },
       [this] {
         EXPECT_FALSE(Find<Tutorial>()->showing());
         EXPECT_EQ(Time::TimeScale(), 1);
       }},
      {"a lost run goes to the menu", true, true, 0, kPlaySceneIndex,
       [this] {
         ASSERT_TRUE(FramesUntil([this] { return Find<Game>()->lost(); }, 15));
         Seconds(0.6f);
       },
       [this] {
         Seconds(0.5f);
         EXPECT_EQ(SceneIndex(), kMenuSceneIndex);
       }},
      {"nothing while the cover leaves", true, true, 0, kPlaySceneIndex,
       [this] {
         Press("PauseButton");
         Press("PauseMenuButton");
       },
       [this] {
         EXPECT_FALSE(Shown("ResumeButton")) << "no pause under the cover";
         EXPECT_EQ(Time::TimeScale(), 1);
         Seconds(0.2f);
         EXPECT_EQ(SceneIndex(), kMenuSceneIndex);
       }},
      {"a pop-up closes without its action", true, true, 0, kMenuSceneIndex,
       [this] {
         Save("cash", 500);
         Press("ThemesButton");
         Seconds(0.5f);
         Press("EraseButton");
         Seconds(0.3f);
       },
       [this] {
         EXPECT_FALSE(Shown("EraseConfirmButton"));
         EXPECT_EQ(Game::cash(), 500) << "nothing erased";
         EXPECT_EQ(Find<SlideMenu>()->menu(), 1) << "only the pop-up closed";
       }},
      {"a side panel slides home", true, true, 0, kMenuSceneIndex,
       [this] {
         Press("UpgradesButton");
         Seconds(0.5f);
       },
       [this] { EXPECT_EQ(Find<SlideMenu>()->menu(), 0); }},
      {"the menu tutorial turns its page", true, false, 0, kMenuSceneIndex, [this] { Seconds(0.6f); },
       [this] { EXPECT_EQ(Find<MenuTutorial>()->current(), 1); }},
      {"the home view asks whether to quit", true, true, 0, kMenuSceneIndex, [] {},
       [this] {
         ASSERT_TRUE(Shown("QuitConfirmButton"));
         Back();  // and a second back press keeps playing
         Seconds(0.5f);
         EXPECT_FALSE(Shown("QuitConfirmButton"));
         Back();
         Seconds(0.5f);
         Press("QuitConfirmButton");
         EXPECT_TRUE(game.engine().QuitRequested());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SavedValues::Current().DeleteAll();
    Save("tutwatch", c.tutorialWatched ? 1 : 0);
    Save("menutut", c.menuTutorialDone ? 1 : 0);
    Save("upStartWave", c.startingWaveLevel);
    Start(c.scene);
    Seconds(0.6f);
    c.before();
    Back();
    Seconds(0.5f);
    c.after();
  }
}

}  // namespace
