#pragma once
// A scene with one canvas for UI tests: the engine runs with the UI input phase, touches go
// in through a TouchTracker as the window delivers them, and Draw() builds the UI's draw
// list at the screen size. The font backend is SDL_ttf.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/input_backend.h"
#include "platform/object.h"
#include "platform/render/draw_list.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/sdl/sdl_font_backend.h"
#include "platform/time.h"
#include "platform/touch_tracker.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/ui_layout.h"

class UiFixture : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60;

  void SetUp() override {
    InstallSdlFontBackend();
    Screen::SetSize(540, 960);
    InputBackend::State() = {};
    UiInput::Reset();
    Time::SetTimeScale(1);
    engine.SetUiInputHook(UiInput::Hook());
    engine.AddScene(0, "ui", [this](Scene& scene) {
      canvas = scene.CreateObject("Canvas").AddBehaviour<Canvas>();
      if (build) build(scene);
    });
  }
  void TearDown() override {
    InputBackend::State() = {};
    UiInput::Reset();
    Screen::SetSize(540, 960);
  }

  // Loads the scene, running build after the canvas is made.
  void Load(std::function<void(Scene&)> builder) {
    build = std::move(builder);
    engine.LoadScene(0);
  }
  Scene& scene() { return engine.scene(); }

  // A child element of parent (the canvas when null) with a rect.
  RectTransform* Element(const std::string& name, Object* parent = nullptr) {
    Object& o = scene().CreateObject(name, parent ? parent : &canvas->object());
    return o.AddBehaviour<RectTransform>();
  }

  void Frame() {
    InputBackend::State().touches = tracker.NextFrame();
    engine.RunFrame(kDt);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  DrawList Draw() {
    DrawList list;
    list.Clear(Screen::Width(), Screen::Height());
    UiLayout::Draw(scene(), list);
    return list;
  }

  Engine engine;
  TouchTracker tracker;
  Canvas* canvas = nullptr;
  std::function<void(Scene&)> build;
};
