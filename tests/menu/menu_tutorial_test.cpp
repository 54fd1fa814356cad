// The menu tutorial: its pages in order, the 0.6 s of game time each page must be up, the
// timer standing still at time scale 0, and the saved flag from the first page on.
#include "menu/menu_tutorial.h"

#include "platform/object.h"
#include "tests/menu/menu_fixture.h"

namespace {

class MenuTutorialTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    Load([this](Scene&) {
      layer = &Element("Tutorial")->object();
      layer->SetActive(false);  // hidden as built: the start menu shows it
      tutorial = layer->AddBehaviour<MenuTutorial>();
      for (int i = 0; i < 3; ++i) {
        Object& page = Element("Page" + std::to_string(i), layer)->object();
        page.SetActive(false);
        tutorial->menus.push_back(&page);
      }
    });
    Frame();
  }
  // Shows the tutorial as the start menu does and lets it start.
  void Begin() {
    layer->SetActive(true);
    engine.RunFrame(0);
  }
  void Run(float seconds) { engine.RunFrame(seconds); }
  bool PageShown(int i) { return tutorial->menus[static_cast<size_t>(i)]->activeSelf(); }

  Object* layer = nullptr;
  MenuTutorial* tutorial = nullptr;
};

TEST_F(MenuTutorialTest, TheFirstPageShowsAndTheFlagIsSavedAtOnce) {
  EXPECT_FALSE(MenuTutorial::MenuTutorialDone());
  Begin();
  EXPECT_TRUE(PageShown(0));
  EXPECT_FALSE(PageShown(1));
  EXPECT_TRUE(MenuTutorial::MenuTutorialDone()) << "saved with the first page";
  EXPECT_EQ(tutorial->menus[0]->localScale().x, 0) << "the page grows in";
  Run(0.25f);
  Run(0.05f);
  EXPECT_EQ(tutorial->menus[0]->localScale().x, 1);
}

TEST_F(MenuTutorialTest, APageCannotBeLeftInItsFirstSixTenthsOfASecondOfGameTime) {
  struct Case {
    float timeScale;
    std::vector<float> frames;  // real frame times after the page is shown (a frame counts 1/3 s at most)
    bool advances;
  };
  for (const Case& c : {Case{1, {0.25f, 0.25f, 0.09f}, false}, Case{1, {0.25f, 0.25f, 0.1f}, true}, Case{1, {0.25f, 0.25f, 0.125f}, true},
                        Case{0, {0.25f, 0.25f, 0.25f}, false}, Case{0.5f, {0.25f, 0.25f, 0.25f}, false},
                        Case{0.5f, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, true}}) {
    SCOPED_TRACE(testing::Message() << "scale " << c.timeScale << ", " << c.frames.size() << " frames");
    Load(build);
    Frame();
    Begin();
    Time::SetTimeScale(c.timeScale);
    for (float f : c.frames) Run(f);
    tutorial->Next();
    EXPECT_EQ(tutorial->current(), c.advances ? 1 : 0);
    EXPECT_EQ(PageShown(0), !c.advances);
    EXPECT_EQ(PageShown(1), c.advances);
    Time::SetTimeScale(1);
  }
}

TEST_F(MenuTutorialTest, ThreeAcceptedNextsEndTheTutorial) {
  Begin();
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    EXPECT_TRUE(PageShown(page));
    EXPECT_TRUE(layer->activeSelf());
    Run(0.25f);
    Run(0.25f);
    Run(0.25f);
    tutorial->Next();
    EXPECT_FALSE(PageShown(page));
  }
  EXPECT_FALSE(layer->activeSelf());
  EXPECT_FALSE(tutorial->enabled());
  EXPECT_EQ(tutorial->current(), 3);
}

}  // namespace
