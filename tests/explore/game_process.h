#pragma once
// One run of the game in the test's own process, built the way the binary builds it: the
// real content, the game's scene list and builders, the headless engine with the UI input
// phase, touches through a TouchTracker and a primary pointer that follows the first finger
// down, as the frame loop delivers them. An in-memory store stands in for the save file
// and, like the file, outlives Start: starting again is a new process on the same save.
// The log is silenced and the sound goes nowhere while it lives.

#include <functional>
#include <memory>
#include <string>

#include "gameplay/controls.h"
#include "gameplay/game.h"
#include "menu/start_ui.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/input_backend.h"
#include "platform/log.h"
#include "platform/memory_saved_values.h"
#include "platform/particle_system.h"
#include "platform/primary_pointer.h"
#include "platform/random.h"
#include "platform/saved_values.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_font_backend.h"
#include "platform/time.h"
#include "platform/touch_tracker.h"
#include "platform/ui/ui_input.h"
#include "play_ui/tutorial.h"
#include "scenes/content.h"
#include "scenes/scenes.h"
#include "themes/register_effects.h"
#include "themes/themes.h"
#include "util/trace.h"

class GameProcess {
 public:
  static constexpr float kFrameSeconds = 1.0f / 60;

  // The content folder of the source tree, loaded once for the test program.
  static std::shared_ptr<const GameContent> RealContent() {
    static const std::shared_ptr<const GameContent> content = [] {
      InstallSdlFontBackend();
      RegisterGameBehaviours();
      return std::make_shared<const GameContent>(LoadGameContent(std::string(POPWAVE_SOURCE_DIR) + "/content"));
    }();
    return content;
  }

  GameProcess() : content_(RealContent()) {
    previousStore_ = SavedValues::Install(std::make_unique<MemorySavedValues>());
    previousSink_ = Log::SetSink([](LogLevel, std::string_view) {});
    Audio::UseOutput(nullptr);
  }
  ~GameProcess() {
    engine_.reset();
    InputBackend::State() = {};
    UiInput::Reset();
    Time::SetTimeScale(1);
    Game::chillMode = false;
    Game::upgradeValues.clear();
    Tutorial::doTutorial = false;
    Screen::SetSize(540, 960);
    Log::SetSink(std::move(previousSink_));
    SavedValues::Install(std::move(previousStore_));
  }
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  // Called after the UI phase of every frame, and after every scene load.
  std::function<void(Scene&)> onUiPhase;
  std::function<void(Scene&)> onSceneLoaded;

  // A fresh process on the save as it is: the process-wide values as at start, the random
  // numbers seeded, the screen of that size, then scene (the menu, or the play scene as
  // `--scene 1` opens it, with the saved upgrades).
  void Start(int scene, int widthPx = 540, int heightPx = 960, uint32_t seed = 1) {
    engine_.reset();
    InputBackend::State() = {};
    UiInput::Reset();
    tracker_ = TouchTracker();
    pointer_ = PrimaryPointer();
    Game::chillMode = false;
    Game::upgradeValues.clear();
    Tutorial::doTutorial = false;
    StartUI::started = false;
    Controls::touchingEnemy = false;
    Controls::ResetTouchSupportForTests();
    Themes::previewTheme.reset();
    Random::ClearScript();
    Random::Seed(seed);
    ParticleSystem::SeedRandom(seed);
    Screen::SetSize(widthPx, heightPx);
    engine_ = std::make_unique<Engine>();
    engine_->SetUiInputHook([this](Scene& s) {
      UiInput::ProcessFrame(s);
      if (onUiPhase) onUiPhase(s);
    });
    engine_->SetSceneLoadedHook([this](Scene& s) {
      ++sceneLoads_;
      if (Trace::On()) Trace::Event("scene").Int("index", s.buildIndex());  // as the binary traces it
      if (onSceneLoaded) onSceneLoaded(s);
    });
    RegisterScenes(*engine_, content_);
    if (scene == kPlaySceneIndex) UseSavedUpgradeValues(*content_);
    engine_->LoadScene(scene);
  }

  // One frame of dt seconds with the touches given to touches() since the last one, and,
  // when back is set, a press of the device's back control.
  void Frame(float dt = kFrameSeconds, bool back = false) {
    InputState& state = InputBackend::State();
    state.touches = tracker_.NextFrame();
    pointer_.Update(state);
    state.backPressed = back;
    engine_->RunFrame(dt);
    state.backPressed = false;
  }

  Engine& engine() { return *engine_; }
  Scene& scene() { return engine_->scene(); }
  TouchTracker& touches() { return tracker_; }
  const GameContent& content() const { return *content_; }
  int sceneLoads() const { return sceneLoads_; }

 private:
  std::shared_ptr<const GameContent> content_;
  std::unique_ptr<SavedValues> previousStore_;
  Log::Sink previousSink_;
  std::unique_ptr<Engine> engine_;
  TouchTracker tracker_;
  PrimaryPointer pointer_;  // the frame loop's rule for Input::Pointer*
  int sceneLoads_ = 0;
};
