#pragma once
// A UI scene for the menu's behaviours: an in-memory store, the UI input phase, and a
// pointer driven by hand the way the frame loop drives it from the primary touch.

#include <memory>

#include "gameplay/controls.h"
#include "gameplay/game.h"
#include "platform/audio.h"
#include "platform/headless/null_audio_output.h"
#include "platform/memory_saved_values.h"
#include "platform/random.h"
#include "platform/saved_values.h"
#include "play_ui/tutorial.h"
#include "tests/platform/ui/ui_fixture.h"

class MenuFixture : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    previousStore = SavedValues::Install(std::make_unique<MemorySavedValues>());
    Audio::UseOutput(std::make_unique<NullAudioOutput>());
    Random::ClearScript();
    Controls::touchingEnemy = false;
    Tutorial::doTutorial = false;
    Game::chillMode = false;
  }
  void TearDown() override {
    Audio::UseOutput(nullptr);
    SavedValues::Install(std::move(previousStore));
    Random::ClearScript();
    Controls::touchingEnemy = false;
    Tutorial::doTutorial = false;
    Time::SetTimeScale(1);
    UiFixture::TearDown();
  }

  // One frame with finger 0 held at position (pixels from the lower-left corner), or
  // lifted there, and the primary pointer following it.
  void PointerFrame(Vec2 position, bool held, bool pressed = false) {
    if (pressed) tracker.FingerDown(0, position, 1);
    else if (held) tracker.FingerMove(0, position, 1);
    else tracker.FingerUp(0, position);
    InputState& state = InputBackend::State();
    state.touches = tracker.NextFrame();
    state.pointerPosition = position;
    state.pointerHeld = held;
    state.pointerPressedThisFrame = pressed;
    state.pointerReleasedThisFrame = !held;
    engine.RunFrame(kDt);
    state.pointerReleasedThisFrame = false;
    state.pointerPressedThisFrame = false;
  }
  // A one-finger press from `from` moving to `to` over a few frames, then released there.
  void Drag(Vec2 from, Vec2 to, bool release = true) {
    PointerFrame(from, true, true);
    for (int i = 1; i <= 4; ++i)
      PointerFrame({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4}, true);
    if (release) PointerFrame(to, false);
  }

  std::unique_ptr<SavedValues> previousStore;
};
