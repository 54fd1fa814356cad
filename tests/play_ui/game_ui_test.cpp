// The HUD (cash label, banner fade, cash pop-up, pause), the scene cover and the saved
// toggle buttons.
#include "tests/gameplay/game_field.h"

namespace {

// Runs the HUD inside a played scene and checks labels, fades, pop-ups, pause and scene changes by
// counting frames. Tests call the HUD's methods directly, then step frames, because its animations
// advance only there. Pausing stops what runs on game time, while the label and the scene cover
// carry on. The toggle tests at the end rest on saved integers, where exactly 1, or nothing saved,
// means on and any other value means off.
class GameUITest : public GameField {};

TEST_F(GameUITest, TheCashLabelShowsTheSavedCashWithTheIcon) {
  for (int cash : {250, 0, -3}) {
    Game::SetCash(cash);
    Frame();
    EXPECT_EQ(ui->cashText->text, std::to_string(cash) + "<sprite=0>");
  }
}

TEST_F(GameUITest, TwoPopUpsHalfASecondApart) {
  Frame();
  ui->VisualFeedback(2, {0, 0, 0});
  const Vec2 first = ui->indicator->anchoredPosition;
  // The screen centre of 540 x 960 at half a pixel per canvas unit.
  EXPECT_NEAR(first.x, 540, 1e-3);
  EXPECT_NEAR(first.y, 960, 1e-3);
  EXPECT_EQ(popUpText->text, "+2<sprite=0>");
  EXPECT_EQ(popUpAlpha->alpha, 1);
  EXPECT_TRUE(PopUp().activeSelf());
  Frames(25);
  // Height and alpha share one progress: at 0.48 of the way the label is 72 of its 150 units up
  // and its alpha is 1 - 0.48 = 0.52.
  EXPECT_NEAR(ui->indicator->anchoredPosition.y, 960 + 150 * 0.48f, 0.5f);
  EXPECT_NEAR(popUpAlpha->alpha, 0.52f, 0.01f);
  ui->VisualFeedback(6, {1, 2, 0});
  EXPECT_EQ(popUpText->text, "+6<sprite=0>");
  EXPECT_EQ(popUpAlpha->alpha, 1) << "the first pop-up is cut short";
  const Vec2 second = ui->indicator->anchoredPosition;
  // At half a pixel per canvas unit, 96 px are 192 units, so (1, 2) in the world lies 192 right of
  // and 384 above the centre.
  EXPECT_NEAR(second.x, 540 + 192, 1e-3);  // 96 px a world unit
  EXPECT_NEAR(second.y, 960 + 384, 1e-3);
  // The first pop-up began 65 frames ago by now, and one is over within 55, as the end of this
  // test shows. Had the first still been running, it would have hidden the object already.
  Frames(40);
  EXPECT_TRUE(PopUp().activeSelf()) << "a full second from the second pop";
  EXPECT_GT(ui->indicator->anchoredPosition.y, second.y + 50);
  Frames(15);
  EXPECT_FALSE(PopUp().activeSelf());
  EXPECT_FALSE(ui->popUpRunning());
  EXPECT_NEAR(ui->indicator->anchoredPosition.y, second.y + 150, 0.5f);
}

TEST_F(GameUITest, PauseFreezesThePopUpTheWaveTimerAndTheSpawner) {
  Frame();
  Frames(10);
  ui->VisualFeedback(2, {0, 0, 0});
  Frames(10);
  ui->PauseGame();
  Frame();
  const Vec2 place = ui->indicator->anchoredPosition;
  const float alpha = popUpAlpha->alpha;
  const float timer = game->waveTimer();
  const size_t enemies = LiveEnemies().size();
  Frames(200);
  EXPECT_EQ(ui->indicator->anchoredPosition.y, place.y);
  EXPECT_EQ(popUpAlpha->alpha, alpha);
  EXPECT_EQ(game->waveTimer(), timer);
  EXPECT_EQ(LiveEnemies().size(), enemies) << "no spawns while paused";
  EXPECT_TRUE(PopUp().activeSelf());
  Game::SetCash(7);
  Frame();
  EXPECT_EQ(ui->cashText->text, "7<sprite=0>") << "the label is still refreshed";
  ui->ResumeGame();
  // Ten frames of the pop-up had run before the pause, so 45 more finish it; a restart on resume
  // would leave it showing.
  Frames(45);
  EXPECT_FALSE(PopUp().activeSelf()) << "the rest of its second";
  EXPECT_GT(game->waveTimer(), timer);
}

TEST_F(GameUITest, TheWaveBannerFadesOutWhenAWaveStartsAndInWhenItIsWon) {
  Frame();  // wave 1 starts: the fade begins on the next frame
  EXPECT_EQ(ui->waveBanner->alpha, 1);
  Frames(13);
  EXPECT_GT(ui->waveBanner->alpha, 0);
  Frames(15);
  EXPECT_EQ(ui->waveBanner->alpha, 0);
  game->AddScore(game->enemiesPerWave);
  Frames(30);
  EXPECT_EQ(ui->waveBanner->alpha, 1);
}

TEST_F(GameUITest, TheTimerBarIsColouredByItsGradient) {
  Frame();
  RunWaveTo(7.5f);
  Frame();
  const Color fill = ui->waveTimerSliderFill->color;
  // Red is full along the whole bar and green equals the bar's value, so a quarter of the bar
  // gives green 0.25.
  EXPECT_NEAR(fill.r, 1, 1e-5);
  EXPECT_NEAR(fill.g, ui->waveTimerSlider->value, 0.005) << "red to white along the bar (read before this frame's wave step)";
  EXPECT_NEAR(fill.g, 0.25f, 0.01f);
}

TEST_F(GameUITest, ToggleSoundFlipsOnlyAnExactOne) {
  Frame();
  struct Case {
    float before, after;
  };
  // The volume is compared with exactly 1, so 0.5 goes up to 1 and is not treated as on.
  for (Case c : {Case{1, 0}, Case{0, 1}, Case{0.5f, 1}}) {
    Audio::SetListenerVolume(c.before);
    ui->ToggleSound();
    EXPECT_EQ(Audio::ListenerVolume(), c.after);
  }
}

TEST_F(GameUITest, TheCoverShrinksAwayAtTheStart) {
  Object& cover = ui->sceneAnim->object();
  cover.SetLocalScale(Vec3::One() * 3);
  Frame();
  EXPECT_EQ(cover.localScale().x, 3);
  Frames(26);
  EXPECT_EQ(cover.localScale(), Vec3::Zero());
  // Shrunk to nothing but still active, which LoadScene needs: with an inactive cover it skips the
  // animation.
  EXPECT_TRUE(cover.activeSelf());
}

TEST_F(GameUITest, LoadSceneWhilePausedStillLeavesAndTheNextSceneRunsItsTime) {
  Frames(30);
  ui->PauseGame();
  ui->sceneAnim->LoadScene(1);
  EXPECT_EQ(ui->sceneAnim->object().localScale(), Vec3::Zero());
  EXPECT_TRUE(ui->sceneAnim->object().activeSelf());
  EXPECT_TRUE(ui->sceneAnim->leaving());
  const float timer = game->waveTimer();
  // The old scene must last while the cover grows; the change comes within the four frames after
  // these.
  Frames(24);
  EXPECT_EQ(engine.scene().buildIndex(), 0);
  EXPECT_GT(ui->sceneAnim->object().localScale().x, 15) << "the cover grows on real time";
  EXPECT_EQ(game->waveTimer(), timer) << "the game under it stays paused";
  Frames(4);
  EXPECT_EQ(engine.scene().buildIndex(), 1);
  EXPECT_EQ(Time::TimeScale(), 1) << "the pause belonged to the scene that was left";
}

TEST_F(GameUITest, LoadSceneWithTheCoverHiddenLoadsAtOnce) {
  Frame();
  ui->sceneAnim->object().SetActive(false);
  ui->sceneAnim->LoadScene(1);
  Frame();
  EXPECT_EQ(engine.scene().buildIndex(), 1);
}

TEST_F(GameUITest, APopUpCutShortByASceneChangeLeavesNothingBehind) {
  Frame();
  ui->VisualFeedback(2, {0, 0, 0});
  ui->FadeImage(ui->waveBanner, 0, 1, 2);
  engine.LoadScene(1);
  Frame();
  EXPECT_EQ(engine.scene().buildIndex(), 1);
  EXPECT_EQ(engine.scene().RoutineCount(), 0u);
  // No check follows: a leftover routine would show by touching objects of the scene that is gone.
  Frames(60);  // nothing of the old scene runs
}

// Toggles on an object with two looks and a button; the action counts its calls.
class ToggleButtonTest : public GameField {
 protected:
  // Starts in the on look. The state shows in the order of the children: the first is active, the
  // second hidden. looks and button always refer to the toggle made last.
  ToggleButton* MakeToggle(const std::string& key) {
    Object& o = scene().CreateObject("Toggle");
    looks[0] = &scene().CreateObject("On", &o);
    looks[1] = &scene().CreateObject("Off", &o);
    looks[1]->SetActive(false);
    button = o.AddBehaviour<Button>();
    ToggleButton* toggle = o.AddBehaviour<ToggleButton>();
    toggle->boolSaveStore = key;
    toggle->onToggle.AddListener([this] { ++actions; });
    return toggle;
  }
  Object* looks[2] = {};
  Button* button = nullptr;
  int actions = 0;
};

TEST_F(ToggleButtonTest, InitFollowsTheSavedState) {
  struct Case {
    const char* name;
    int saved;  // -1: never saved
    int actions;
    bool onLookFirst;
  };
  for (Case c : {Case{"never saved", -1, 0, true}, Case{"saved 1", 1, 0, true}, Case{"saved 0", 0, 1, false},
                 Case{"saved 2", 2, 1, false}}) {
    SCOPED_TRACE(c.name);
    // A key for each case, so that one case's saved value cannot reach another.
    const std::string key = std::string("sound-") + c.name;
    if (c.saved >= 0) SavedProgress::WriteInt(key, c.saved);
    actions = 0;
    ToggleButton* toggle = MakeToggle(key);
    toggle->Init();
    EXPECT_EQ(actions, c.actions);
    EXPECT_EQ(toggle->object().GetChild(0), c.onLookFirst ? looks[0] : looks[1]);
    EXPECT_TRUE(toggle->object().GetChild(0)->activeSelf());
    EXPECT_FALSE(toggle->object().GetChild(1)->activeSelf());
  }
}

TEST_F(ToggleButtonTest, ClicksFlipTheSavedValueAndTwoRestoreEverything) {
  SavedProgress::WriteInt("k", 2);
  ToggleButton* toggle = MakeToggle("k");
  toggle->Init();
  button->Click();
  EXPECT_EQ(SavedProgress::ReadInt("k", -1), 1) << "anything but 1 becomes 1";
  EXPECT_EQ(toggle->object().GetChild(0), looks[0]);
  button->Click();
  EXPECT_EQ(SavedProgress::ReadInt("k", -1), 0);
  button->Click();
  EXPECT_EQ(SavedProgress::ReadInt("k", -1), 1);
  EXPECT_EQ(toggle->object().GetChild(0), looks[0]);
  // Init replays the action once because 2 counts as off, and the three clicks add one each.
  EXPECT_EQ(actions, 4);
}

TEST_F(ToggleButtonTest, TheHudInitsEveryToggleOfTheSceneAfterSettingTheVolume) {
  SavedProgress::WriteInt("snd", 0);
  Audio::SetListenerVolume(0.3f);
  ToggleButton* toggle = MakeToggle("snd");
  toggle->object().SetActive(false);  // hidden ones too
  toggle->onToggle.AddListener([this] { ui->ToggleSound(); });
  // The order matters: volume 1, then the replayed ToggleSound turns 1 into 0. The other way
  // round, 0.3 would be toggled to 1 and stay there, leaving sound on against the saved state.
  Frame();  // the HUD starts
  EXPECT_EQ(Audio::ListenerVolume(), 0) << "set to 1, then the saved off state replays the action";
  EXPECT_EQ(actions, 1);
}

}  // namespace
