// The UI gallery scene builds from its content and its controls work under the finger.
#include "platform/application.h"
#include "platform/button.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "scenes/ui_gallery.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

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
    return nullptr;
  }
  void TapOn(const Button* button) {
    const Rect r = button->object().GetBehaviour<RectTransform>()->ScreenRect();
    const Vec2 at{r.x + r.width / 2, r.y + r.height / 2};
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
  for (Button* b : scene().FindAll<Button>()) rows += b->object().name.rfind("Row ", 0) == 0;
  EXPECT_EQ(rows, 30);
  EXPECT_EQ(controller->clicksLabel->text, "Clicks: 0");
  TapOn(ButtonNamed("Normal"));
  TapOn(ButtonNamed("Disabled"));
  Frame();
  EXPECT_EQ(controller->clicks, 1) << "the disabled button does not click";
  EXPECT_EQ(controller->clicksLabel->text, "Clicks: 1");
  EXPECT_EQ(controller->sliderLabel->text, "65%");
  DrawList list = Draw();
  EXPECT_GT(list.commands.size(), 100u);
}

}  // namespace
