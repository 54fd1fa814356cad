// The UI gallery scene builds from its content and its controls work under the finger.
#include "platform/application.h"
#include "platform/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "scenes/ui_gallery.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

// Builds the gallery scene from loaded content and drives it with simulated touches, then runs the
// program itself from the command line. SetUp adds the gallery as scene 1, loads it and runs a
// frame, so each test starts with a laid-out scene. Taps go through the touch tracker rather than
// calling a button's listeners, which means layout and hit testing have to work for a click to
// count.
class UiGalleryTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    Application::SetContentDirectory(POPWAVE_CONTENT_DIR);
    content = UiGalleryContent::Load();
    engine.AddScene(1, "gallery", [this](Scene& scene) { BuildUiGalleryScene(scene, content); });
    engine.LoadScene(1);
    Frame();
  }
  Button* ButtonNamed(const std::string& name) {
    for (Button* b : scene().FindAll<Button>())
      if (b->object().name == name) return b;
    // TapOn dereferences its argument unchecked, so a misspelt or missing name crashes the test
    // instead of failing an expectation.
    return nullptr;
  }
  void TapOn(const Button* button) {
    const Rect r = button->object().GetBehaviour<RectTransform>()->ScreenRect();
    const Vec2 at{r.x + r.width / 2, r.y + r.height / 2};
    // Press and release are given to separate frames, so the button sees the finger go down before
    // it sees it lifted.
    tracker.FingerDown(0, at, 1);
    Frame();
    tracker.FingerUp(0, at);
    Frame();
  }
  UiGalleryContent content;
};

TEST_F(UiGalleryTest, EveryWidgetIsThereAndTheButtonsCountClicks) {
  auto* controller = scene().FindFirst<UiGalleryController>();
  ASSERT_NE(controller, nullptr);
  ASSERT_EQ(scene().FindAll<ScrollView>().size(), 1u);
  ASSERT_EQ(scene().FindAll<Slider>().size(), 1u);
  int rows = 0;
  // rfind with position 0 matches only at the start of the name, and the comparison adds 1 or 0 to
  // the count.
  for (Button* b : scene().FindAll<Button>()) rows += b->object().name.rfind("Row ", 0) == 0;
  EXPECT_EQ(rows, 30);
  EXPECT_EQ(controller->clicksLabel->text, "Clicks: 0");
  TapOn(ButtonNamed("Normal"));
  TapOn(ButtonNamed("Disabled"));
  Frame();
  EXPECT_EQ(controller->clicks, 1) << "the disabled button does not click";
  EXPECT_EQ(controller->clicksLabel->text, "Clicks: 1");
  // No touch went to the slider, so this is the value the scene starts with.
  EXPECT_EQ(controller->sliderLabel->text, "65%");
  DrawList list = Draw();
  EXPECT_GT(list.commands.size(), 100u);
}

}  // namespace

#include "tests/e2e/binary_runner.h"

namespace {

class UiGalleryBinaryTest : public e2e::BinaryTest {};

TEST_F(UiGalleryBinaryTest, DemoUiRunsHeadlessAndWritesItsScreenshot) {
  const auto png = dir / "ui.png";
  e2e::RunResult run = Run({"--demo", "ui", "--frames", "5", "--fixed-dt", "0.0166", "--screenshot", png.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_GT(std::filesystem::file_size(png), 10000u) << "a whole screen of widgets";
  // An unknown demo name must end with exit code 2 and name the bad argument on the error stream,
  // not fall back to some other demo.
  run = Run({"--demo", "gadgets", "--frames", "1"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("unknown demo 'gadgets'"), std::string::npos) << run.err;
}

}  // namespace
