// Carnival's bunting in the play scene as the game builds it, at phone and window shapes:
// it hangs under the HUD's cash label, pause button and bars, and reaches both edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/headless/null_audio_output.h"
#include "platform/memory_saved_values.h"
#include "platform/object.h"
#include "platform/saved_values.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/sprite_renderer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_layout.h"
#include "gameplay/game.h"
#include "scenes/content.h"
#include "scenes/play_scene.h"
#include "themes/hang_across_top.h"
#include "util/saved_progress.h"

namespace {

// Runs one test over seven screen shapes, comparing the bunting's edges with the HUD controls'
// rectangles in screen pixels. SetUp replaces the process-wide store, audio output, upgrade values
// and screen size, then builds the play scene from the content folder; TearDown puts back or
// resets those globals so that later tests don't inherit them. The test steps frames until a
// bunting exists, lays out the UI at the shape's size, and only then measures both.
constexpr int kCarnival = 14;  // its shop id

struct Shape {
  int width, height;
};

class BuntingTest : public ::testing::TestWithParam<Shape> {
 protected:
  void SetUp() override {
    // Goes in before anything is saved, so writes through SavedValues land in memory; the store it
    // replaces is kept for TearDown.
    previousStore = SavedValues::Install(std::make_unique<MemorySavedValues>());
    Audio::UseOutput(std::make_unique<NullAudioOutput>());
    previousValues = Game::upgradeValues;
    Game::upgradeValues = {1, 1, 0, 1, 1, 1};
    SavedProgress::SetSelectedTheme(kCarnival);
    SavedProgress::SetTutorialWatched(true);
    Screen::SetSize(GetParam().width, GetParam().height);
    content = std::make_shared<const GameContent>(LoadGameContent(std::string(POPWAVE_SOURCE_DIR) + "/content"));
    // The builder dereferences content when the scene loads, so content must be filled before
    // LoadScene.
    engine.AddScene(0, "Play", [this](Scene& scene) { BuildPlayScene(scene, *content); });
    engine.LoadScene(0);
  }
  void TearDown() override {
    Game::upgradeValues = previousValues;
    Screen::SetSize(540, 960);
    Audio::UseOutput(nullptr);
    SavedValues::Install(std::move(previousStore));
  }
  // Searches only objects with a RectTransform and gives the first match, or null when there is
  // none.
  Object* Named(const std::string& name) {
    for (RectTransform* r : engine.scene().FindAll<RectTransform>())
      if (r->object().name == name) return &r->object();
    return nullptr;
  }

  Engine engine;
  std::shared_ptr<const GameContent> content;
  std::vector<float> previousValues;
  std::unique_ptr<SavedValues> previousStore;
};

TEST_P(BuntingTest, HangsUnderTheHudStripAndReachesBothEdges) {
  const Shape shape = GetParam();
  HangAcrossTop* bunting = nullptr;
  // Up to 300 steps of 0.02 s, 6 s in all, ending at the first frame that has a bunting.
  for (int frame = 0; frame < 300 && !bunting; ++frame) {
    engine.RunFrame(0.02f);
    bunting = engine.scene().FindFirst<HangAcrossTop>();
  }
  ASSERT_NE(bunting, nullptr) << "the first Carnival enemy hangs it";
  engine.RunFrame(0.02f);
  UiLayout::LayoutScene(engine.scene(), {static_cast<float>(shape.width), static_cast<float>(shape.height)});

  // Every shown pennant string, in screen pixels from the lower-left corner.
  const Camera& camera = *Camera::Main();
  // Starting values lie far outside the screen: if no sprite is shown, left stays 1e9 and the
  // left-edge check fails.
  float left = 1e9f, right = -1e9f, top = -1e9f;
  for (SpriteRenderer* sprite : bunting->object().GetBehavioursInChildren<SpriteRenderer>(false)) {
    const Vec2 size = sprite->sprite->SizeUnits();
    const Vec3 scale = bunting->object().localScale();
    const Vec3 centre = sprite->object().Position();
    // Half the scaled size on each side of the centre: 4 units wide at scale 0.5 reaches 1 unit
    // either way.
    const Vec3 lowLeft = camera.WorldToScreenPoint({centre.x - size.x * scale.x / 2, centre.y - size.y * scale.y / 2, 0});
    const Vec3 upRight = camera.WorldToScreenPoint({centre.x + size.x * scale.x / 2, centre.y + size.y * scale.y / 2, 0});
    left = std::min(left, lowLeft.x);
    right = std::max(right, upRight.x);
    top = std::max(top, upRight.y);
  }
  EXPECT_LE(left, 0) << "reaches the left edge";
  EXPECT_GE(right, static_cast<float>(shape.width)) << "reaches the right edge";
  for (const char* name : {"Cash", "PauseButton", "WaveNumber", "WaveTimer", "WaveQuota"}) {
    Object* control = Named(name);
    ASSERT_NE(control, nullptr) << name;
    const Rect r = control->GetBehaviour<RectTransform>()->ScreenRect();
    // Screen y grows upwards, so r.y is the control's lower edge; half a pixel of overlap is
    // tolerated.
    EXPECT_LE(top, r.y + 0.5f) << "hangs below " << name;
  }
  // Without this bound, a bunting far down the screen would pass the checks above.
  EXPECT_GT(top, static_cast<float>(shape.height) * 0.5f) << "still at the top of the field";
}

INSTANTIATE_TEST_SUITE_P(Shapes, BuntingTest,
                         ::testing::Values(Shape{540, 960}, Shape{390, 844}, Shape{1080, 2400}, Shape{320, 480},
                                           Shape{960, 540}, Shape{1280, 800}, Shape{1440, 3200}),
                         [](const auto& testInfo) {
                           return std::to_string(testInfo.param.width) + "x" + std::to_string(testInfo.param.height);
                         });

}  // namespace
