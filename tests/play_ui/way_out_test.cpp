// Every state of a run has a way out: sequences of pauses, losses, scene covers and
// tutorial messages that once left the game standing still for good, one row each, played
// on the real scenes with the real content.
#include <string>
#include <vector>

#include "gameplay/game.h"
#include "play_ui/game_ui.h"
#include "play_ui/scene_animation.h"
#include "tests/explore/real_game.h"

namespace {

struct Step {
  enum Kind { Tap, Wait, UntilLost, UntilScene } kind;
  std::string control;  // Tap: the control (nothing happens when it is not shown)
  float seconds = 0;    // Wait
  int scene = 0;        // UntilScene
};
Step TapOn(std::string control) { return {Step::Tap, std::move(control)}; }
Step WaitFor(float seconds) { return {Step::Wait, "", seconds}; }
Step Lose() { return {Step::UntilLost}; }
Step InScene(int scene) { return {Step::UntilScene, "", 0, scene}; }

class WayOutTest : public RealGame {
 protected:
  void Play(const Step& step) {
    switch (step.kind) {
      case Step::Tap:
        if (Control(step.control)) Press(step.control);
        break;
      case Step::Wait:
        Seconds(step.seconds);
        break;
      case Step::UntilLost:
        ASSERT_TRUE(FramesUntil([this] { return Find<Game>() && Find<Game>()->lost(); }, 15)) << "the run was not lost";
        break;
      case Step::UntilScene:
        ASSERT_TRUE(FramesUntil([&] { return SceneIndex() == step.scene; }, 3)) << "scene " << step.scene << " never came";
        break;
    }
  }
  // Game time runs, or the control that sets it running again is shown on top and pressable.
  bool TimeCanRun() { return Time::TimeScale() > 0 || Reachable("ResumeButton") || Reachable("TutorialNext"); }
};

TEST_F(WayOutTest, NoSequenceLeavesTheGameStandingStill) {
  struct Case {
    const char* name;
    bool tutorialWatched;
    int startingWaveLevel;
    int firstScene;
    std::vector<Step> steps;
    bool leaves;  // the last steps started a change of scene, which must finish
    int endScene;
  };
  const Case cases[] = {
      {"pause as the game-over panel grows in, then PLAY AGAIN", true, 0, 1,
       {Lose(), TapOn("PauseButton"), WaitFor(0.1f), TapOn("PlayAgainButton")}, true, 1},
      {"pause while the leaving cover grows", true, 0, 1,
       {Lose(), WaitFor(0.6f), TapOn("GameOverMenuButton"), WaitFor(0.15f), TapOn("PauseButton")}, true, 0},
      {"the pause panel's MENU just before the first tutorial message", false, 0, 0,
       {WaitFor(0.6f), TapOn("StartButton"), InScene(1), WaitFor(0.65f), TapOn("PauseButton"), TapOn("PauseMenuButton")},
       true, 0},
      {"pause during the play scene's opening cover", true, 0, 1, {WaitFor(0.1f), TapOn("PauseButton")}, false, 1},
      {"the boss message of a first wave that is a boss wave, under the opening cover", false, 4, 1, {WaitFor(0.05f)},
       false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SavedValues::Current().DeleteAll();
    Save("tutwatch", c.tutorialWatched ? 1 : 0);
    Save("upStartWave", c.startingWaveLevel);
    Start(c.firstScene);
    for (const Step& step : c.steps) Play(step);
    const size_t loads = Events("scene").size();
    if (c.leaves) {
      EXPECT_TRUE(FramesUntil([&] { return Events("scene").size() > loads; }, 1.5f)) << "the change of scene never finished";
    }
    EXPECT_EQ(SceneIndex(), c.endScene);
    EXPECT_TRUE(FramesUntil([this] { return TimeCanRun(); }, 2)) << "stuck with game time stopped";
    Seconds(0.6f);
    EXPECT_EQ(Find<SceneAnimation>()->object().localScale(), Vec3::Zero()) << "the cover has gone";
    EXPECT_TRUE(TimeCanRun());
    events.clear();
  }
}

}  // namespace
