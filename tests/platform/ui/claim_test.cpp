// A tap on a pause button over an enemy must not grab the enemy: touches that begin on a
// UI control never reach Controls, while a touch beside the control does.
#include "platform/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_input.h"
#include "tests/gameplay/play_field.h"

namespace {

class UiClaimTest : public PlayField {
 protected:
  void SetUp() override {
    UiInput::Reset();
    engine.SetUiInputHook(UiInput::Hook());
    PlayField::SetUp();
  }
  void TearDown() override {
    UiInput::Reset();
    PlayField::TearDown();
  }
  void Build(Scene& scene) override {
    PlayField::Build(scene);
    Object& canvasObject = scene.CreateObject("Canvas");
    canvasObject.AddBehaviour<Canvas>();
    Object& pause = scene.CreateObject("Pause", &canvasObject);
    // 200 x 200 units around the screen's centre: world (-1.04, -1.04) to (1.04, 1.04).
    pause.AddBehaviour<RectTransform>()->SetAnchorPoint({0.5f, 0.5f}, {200, 200});
    pause.AddBehaviour<UiImage>();
    button = pause.AddBehaviour<Button>();
    button->onClick.AddListener([this] { ++clicks; });
  }

  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(UiClaimTest, ATouchOnAControlNeverReachesGameplayWhileATouchBesideItDoes) {
  Enemy* under = PlaceEnemy(0, {0, 0});
  Enemy* beside = PlaceEnemy(0, {0, 3});
  Down(0, {0, 0});  // on the button, over the enemy
  Down(1, {0, 3});  // on the field
  Frame();
  EXPECT_TRUE(UiInput::IsTaken(0));
  EXPECT_FALSE(UiInput::IsTaken(1));
  for (int i = 0; i < 20; ++i) {
    Move(0, {0, 0});
    Move(1, {0, 3});
    Frame();
  }
  EXPECT_FALSE(under->dead) << "the finger on the button never grew the enemy under it";
  EXPECT_EQ(under->object().localScale().x, 1.0f);
  EXPECT_TRUE(beside->dead) << "held 0.4 s on the field: popped";
  Up(0, {0, 0});
  Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(under->dead);
}

}  // namespace
