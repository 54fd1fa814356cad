// The start menu: what a first-time player sees by the tutorial flags, the promotional
// panel never on the first menu of the process, the neutral upgrade values, the version
// line, the sound switch and the pop-up tweens over the touch-blocking overlay.
#include "menu/start_ui.h"

#include "menu/menu_tutorial.h"
#include "util/toggle_button.h"
#include "platform/application.h"
#include "platform/button.h"
#include "platform/object.h"
#include "platform/ui/label.h"
#include "scenes/content.h"
#include "tests/menu/menu_fixture.h"
#include "util/saved_progress.h"

namespace {

// Builds a small start menu by hand, loads it under chosen saved flags, static state and scripted
// random draws, and checks what it shows and sets. Flags and draws must be in place before
// LoadMenu, since the menu reads them as it starts; the checks then look at the scene or run more
// frames for the tweens. Some of the state is static and outlives a scene, so the fixture and the
// case loops set it back themselves. The link and page tests at the end need no scene: they feed
// JSON to the content parsers and check the values or the error text.
class StartUITest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    StartUI::started = false;
  }
  // The started flag and the listener volume belong to the process, not to the scene; left
  // changed, they would leak into whichever test runs next.
  void TearDown() override {
    StartUI::started = false;
    Audio::SetListenerVolume(1);
    MenuFixture::TearDown();
  }
  // Loads a menu with a start menu wired as the menu scene wires it, and runs one frame.
  void LoadMenu() {
    Load([this](Scene&) {
      Object& root = Element("StartUI")->object();
      // The root stays inactive while it is wired and is switched on last, so the start menu first
      // runs with its fields, overlay and tutorial all in place.
      root.SetActive(false);
      ui = root.AddBehaviour<StartUI>();
      ui->neutralUpgradeValues = {1, 1, 0, 0, 0, 0};
      ui->versionText = Element("Version", &root)->object().AddBehaviour<Label>();
      ui->cashText = Element("Cash", &root)->object().AddBehaviour<Label>();
      ui->noTouchOverlay = &Element("Overlay", &root)->object();
      ui->noTouchOverlay->SetActive(false);
      Object& tut = Element("MenuTutorial", &root)->object();
      tut.SetActive(false);
      ui->menuTut = tut.AddBehaviour<MenuTutorial>();
      ui->menuTut->menus.push_back(&Element("Page", &tut)->object());
      ui->ad = &Element("Ad", &root)->object();
      ui->ad->SetActive(false);
      shop = &Element("Shops", &root)->object();
      chill = &Element("ChillModeButton", &root)->object();
      ui->chillModeSwitch = chill;
      ui->disabledObjectsBeforeTutorial = {shop, chill};
      Object& sound = Element("SoundToggle", &root)->object();
      sound.AddBehaviour<Button>();
      auto* toggle = sound.AddBehaviour<ToggleButton>();
      toggle->boolSaveStore = "sound";
      StartUI* start = ui;
      toggle->onToggle.AddListener([start] { start->ToggleSound(); });
      // The order matters: On becomes child 0 and Off child 1, and the saved-sound test reaches
      // the off look by that index.
      Element("On", &sound);
      Element("Off", &sound)->object().SetActive(false);
      popUp = &Element("PopUp", &root)->object();
      popUp->SetActive(false);
      root.SetActive(true);
    });
    Frames(2);  // the scene loads and starts; the menu tutorial it showed starts too
  }

  StartUI* ui = nullptr;
  Object* shop = nullptr;
  Object* chill = nullptr;
  Object* popUp = nullptr;
};

TEST_F(StartUITest, WhatAFirstTimePlayerSeesFollowsTheTutorialFlags) {
  struct Case {
    bool tutorialWatched, menuTutorialDone;
    bool shopsShown, menuTutorialShown, doTutorial;
  };
  // The in-play flag alone decides the shops and doTutorial. The menu tutorial needs that flag set
  // and its own still unset, so of the four combinations only (true, false) shows it.
  for (Case c : {Case{false, false, false, false, true}, Case{true, false, true, true, false},
                 Case{true, true, true, false, false}, Case{false, true, false, false, true}}) {
    SCOPED_TRACE(testing::Message() << "watched " << c.tutorialWatched << ", menu done " << c.menuTutorialDone);
    SavedProgress::DeleteAll();
    // The first case leaves this static true, which would spoil the second case, where false is
    // expected.
    Tutorial::doTutorial = false;
    Tutorial::SetTutorialWatched(c.tutorialWatched);
    MenuTutorial::SetMenuTutorialDone(c.menuTutorialDone);
    LoadMenu();
    EXPECT_EQ(shop->activeSelf(), c.shopsShown);
    EXPECT_EQ(ui->menuTut->object().activeSelf(), c.menuTutorialShown);
    EXPECT_EQ(Tutorial::doTutorial, c.doTutorial);
    // Reads as "if shown, then done": the second case clears the flag before the load and must
    // find it set after, while the cases that show no tutorial pass whatever the flag.
    EXPECT_TRUE(MenuTutorial::MenuTutorialDone() || !c.menuTutorialShown) << "the shown tutorial saves its flag";
  }
}

TEST_F(StartUITest, ThePromotionNeverShowsOnTheFirstMenuOfTheProcess) {
  struct Case {
    bool started;  // a menu was shown before in this process
    int draw;      // the random draw in [0, 5)
    bool shown;
  };
  // Two conditions must hold together: a menu was shown before, and the draw is 0. The first case
  // has the winning draw but no earlier menu, so it shows nothing.
  for (Case c : {Case{false, 0, false}, Case{false, 3, false}, Case{true, 0, true}, Case{true, 1, false},
                 Case{true, 4, false}}) {
    SCOPED_TRACE(testing::Message() << "started " << c.started << ", draw " << c.draw);
    Tutorial::SetTutorialWatched(true);  // a player who has seen the chill switch
    MenuTutorial::SetMenuTutorialDone(true);
    // Set anew for each case, because every load leaves it true.
    StartUI::started = c.started;
    Random::ScriptInts({c.draw});
    LoadMenu();
    EXPECT_TRUE(StartUI::started);
    EXPECT_EQ(ui->adShown(), c.shown);
    // 20 frames of 1/60 s make 0.33 s, enough for the tween to end, so the scale can be compared
    // with exactly 1.
    Frames(20);  // the pop-up tween of a quarter second
    EXPECT_EQ(ui->ad->activeSelf(), c.shown);
    EXPECT_EQ(ui->noTouchOverlay->activeSelf(), c.shown);
    if (c.shown) {
      EXPECT_EQ(ui->ad->localScale().x, 1);
    }
  }
}

TEST_F(StartUITest, AMenuWithoutTheChillSwitchRunsChillModeOffAndPromotesNothing) {
  struct Case {
    bool tutorialWatched;  // the switch is shown once the in-play tutorial has been watched
    bool chillBefore;
    bool chillAfter, adShown;
  };
  // Without the switch a chill mode left on is turned off, as the player could not do it; with the
  // switch the mode is kept as it was, and the promotion shows either way.
  for (Case c : {Case{false, true, false, false}, Case{false, false, false, false}, Case{true, true, true, true},
                 Case{true, false, false, true}}) {
    SCOPED_TRACE(testing::Message() << "watched " << c.tutorialWatched << ", chill " << c.chillBefore);
    SavedProgress::DeleteAll();
    Tutorial::SetTutorialWatched(c.tutorialWatched);
    MenuTutorial::SetMenuTutorialDone(true);
    Game::chillMode = c.chillBefore;
    // Together with the draw of 0 this meets the promotion's other conditions, so only the hidden
    // switch can hold it back.
    StartUI::started = true;
    Random::ScriptInts({0});  // the draw that shows the promotion
    LoadMenu();
    EXPECT_EQ(chill->activeSelf(), c.tutorialWatched);
    EXPECT_EQ(Game::chillMode, c.chillAfter);
    EXPECT_EQ(ui->adShown(), c.adShown);
  }
}

TEST_F(StartUITest, EachLoadPutsNeutralValuesVersionAndVolumeInPlace) {
  // Three stale values against six neutral ones: the whole list must be replaced, not just its
  // first entries.
  Game::upgradeValues = {3, 3, 3};
  Audio::SetListenerVolume(0.5f);
  LoadMenu();
  EXPECT_EQ(Game::upgradeValues, (std::vector<float>{1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(ui->versionText->text, "VERSION: " + Application::Version());
  EXPECT_EQ(Application::TargetFrameRate(), 60);
  EXPECT_EQ(Audio::ListenerVolume(), 1);
  EXPECT_EQ(ui->cashText->text, "100<sprite=0>");

  // A sound toggle saved off replays its action after the volume is set: silence.
  SavedProgress::WriteFlag("sound", false);
  // The order inside the load is what counts: the volume goes to 1 first, then the replayed toggle
  // takes it from 1 to 0. The other way round the sound would come back on.
  LoadMenu();
  EXPECT_EQ(Audio::ListenerVolume(), 0);
  EXPECT_FALSE(scene().FindAll<ToggleButton>(true).front()->object().GetChild(1)->activeSelf()) << "the off look first";
}

TEST_F(StartUITest, ToggleSoundGoesToZeroOnlyFromExactlyOne) {
  LoadMenu();
  // A volume between the ends counts as not full, so 0.5 goes up to 1 and only a second press
  // would mute it.
  for (auto [before, after] : {std::pair{0.5f, 1.0f}, std::pair{1.0f, 0.0f}, std::pair{0.0f, 1.0f}}) {
    Audio::SetListenerVolume(before);
    ui->ToggleSound();
    EXPECT_EQ(Audio::ListenerVolume(), after) << before;
  }
}

TEST_F(StartUITest, APopUpOpensAndClosesInAQuarterSecondOverTheOverlay) {
  LoadMenu();
  ui->ShowMenu(popUp);
  EXPECT_TRUE(popUp->activeSelf());
  EXPECT_TRUE(ui->noTouchOverlay->activeSelf());
  EXPECT_EQ(popUp->localScale().x, 0) << "shown at scale 0 inside the call";
  Frames(16);  // 16 / 60 s > 0.25 s
  EXPECT_EQ(popUp->localScale().x, 1);
  ui->HideMenu(popUp);
  // 8 frames are 0.13 s, about half of the tween; the 8 after them bring it to 0.27 s, past the
  // end.
  Frames(8);
  EXPECT_TRUE(ui->noTouchOverlay->activeSelf()) << "touches stay blocked until the pop-up has shrunk";
  Frames(8);
  EXPECT_FALSE(popUp->activeSelf());
  EXPECT_FALSE(ui->noTouchOverlay->activeSelf());
}

TEST_F(StartUITest, ResetGameDataGivesTheDefaultsAgain) {
  LoadMenu();
  SavedProgress::SetCash(5000);
  Tutorial::SetTutorialWatched(true);
  StartUI::ResetGameData();
  EXPECT_EQ(SavedProgress::Cash(), 100);
  EXPECT_FALSE(Tutorial::TutorialWatched());
  // The label is refreshed by a frame, not by the reset itself.
  Frame();
  EXPECT_EQ(ui->cashText->text, "100<sprite=0>") << "the cash label follows the store";
}

TEST(LinksTest, FourHttpsLinksLoadAndAnythingElseStopsTheLoadWithOneLine) {
  struct Case {
    const char* json;
    const char* error;  // empty: loads
  };
  // This fragment holds three links; most strings below add the fourth, which is why their errors
  // point at index 3. Closed without a fourth, it is the list of the wrong length.
  const std::string four = R"({"label": "A", "url": "https://a.org/"}, {"label": "B", "url": "https://b.org/x"},
                               {"label": "C", "url": "https://c.org"})";
  const std::string good = R"({"links": [)" + four + R"(, {"label": "D", "url": "https://d.org/"}]})";
  const std::string http = R"({"links": [)" + four + R"(, {"label": "D", "url": "http://d.org/"}]})";
  const std::string shell = R"({"links": [)" + four + R"(, {"label": "D", "url": "https://d.org/;rm -rf ~"}]})";
  const std::string file = R"({"links": [)" + four + R"(, {"label": "D", "url": "file:///etc/passwd"}]})";
  const std::string noLabel = R"({"links": [)" + four + R"(, {"label": "", "url": "https://d.org/"}]})";
  const std::string three = R"({"links": [)" + four + R"(]})";
  for (const auto& [json, error] :
       std::vector<std::pair<std::string, std::string>>{
           {good, ""},
           {http, "links.json: /links/3/url: expected an https address with a host and no spaces, found the string \"http://d.org/\""},
           {shell, "links.json: /links/3/url: expected an https address"},
           {file, "links.json: /links/3/url: expected an https address"},
           {noLabel, "links.json: /links/3/label: expected a button text"},
           {three, "links.json: /links: expected an array of exactly four links"},
           {R"({"link": []})", "links.json"}}) {
    SCOPED_TRACE(json);
    if (error.empty()) {
      const auto links = ParseLinks(nlohmann::json::parse(json), "links.json");
      ASSERT_EQ(links.size(), 4u);
      EXPECT_EQ(links[1].label, "B");
      EXPECT_EQ(links[1].url, "https://b.org/x");
      continue;
    }
    try {
      ParseLinks(nlohmann::json::parse(json), "links.json");
      // Reached only if the parser did not throw. It records the failure without throwing, so the
      // catch below does not see it.
      ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
      // rfind from position 0 tests for a prefix, so the table may leave out the end of a message,
      // such as the value found.
      EXPECT_EQ(std::string(e.what()).rfind(error, 0), 0u) << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
    }
  }
}

TEST(LinksTest, TheShippedLinksAndMenuPagesLoad) {
  const auto links = ParseLinks(ReadContentFile(POPWAVE_CONTENT_DIR, "links.json"), "links.json");
  EXPECT_EQ(links.size(), 4u);
  const auto pages = ParseMenuPages(ReadContentFile(POPWAVE_CONTENT_DIR, "tutorial.json"), "tutorial.json");
  EXPECT_GE(pages.size(), 1u);
  try {
    // The play list is filled, so the empty menu list is the only thing left to reject.
    ParseMenuPages(nlohmann::json::parse(R"({"play": ["a"], "menu": []})"), "tutorial.json");
    ADD_FAILURE() << "an empty page list loaded";
  } catch (const ContentError& e) {
    EXPECT_STREQ(e.what(), "tutorial.json: /menu: expected at least one page, found an empty array");
  }
}

}  // namespace
