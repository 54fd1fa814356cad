#pragma once
// A fixture over the real game in this process (GameProcess): start it on a save, press
// controls by name the way a finger does, swipe, press the back control, step frames, and
// read what the game traced. For tests of sequences that cross panels and scenes.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/explore/game_process.h"
#include "tests/explore/screen_query.h"
#include "tests/explore/trace_capture.h"

class RealGame : public ::testing::Test {
 protected:
  void Save(const std::string& key, int32_t value) { SavedValues::Current().SetInt(key, value); }
  void Start(int scene, int widthPx = 540, int heightPx = 960) { game.Start(scene, widthPx, heightPx); }

  void Frame(bool back = false) {
    game.Frame(GameProcess::kFrameSeconds, back);
    for (nlohmann::json& e : trace.TakeEvents()) events.push_back(std::move(e));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Seconds(float seconds) { Frames(static_cast<int>(seconds / GameProcess::kFrameSeconds + 0.5f)); }
  void Back() { Frame(true); }
  // Frames until done() or limit seconds have passed; whether done() came.
  template <class F>
  bool FramesUntil(F done, float limitSeconds) {
    for (float t = 0; t < limitSeconds; t += GameProcess::kFrameSeconds) {
      if (done()) return true;
      Frame();
    }
    return done();
  }

  Scene& scene() { return game.scene(); }
  int SceneIndex() { return scene().buildIndex(); }
  template <class T>
  T* Find() {
    return scene().FindFirst<T>();
  }

  // The shown control of that name, if there is one.
  std::optional<explore::ShownControl> Control(const std::string& name) {
    for (const explore::ShownControl& c : explore::ShownControls(scene()))
      if (c.name == name) return c;
    return std::nullopt;
  }
  bool Reachable(const std::string& name) {
    const auto c = Control(name);
    return c && explore::Reachable(scene(), *c);
  }
  // A tap at the centre of the named control (which must be shown): down, then up a frame
  // later, then one more frame, in which what the click showed is laid out.
  void Press(const std::string& name) {
    const auto c = Control(name);
    ASSERT_TRUE(c) << "no control named " << name << " is shown";
    game.touches().FingerDown(0, c->centre, 1);
    Frame();
    game.touches().FingerUp(0, c->centre);
    Frame();
    Frame();
  }
  // One finger from `from` to `to` over frames frames of moves, then lifted there.
  void Swipe(Vec2 from, Vec2 to, int frames) {
    game.touches().FingerDown(0, from, 1);
    Frame();
    for (int i = 1; i <= frames; ++i) {
      game.touches().FingerMove(0, from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)), 1);
      Frame();
    }
    game.touches().FingerUp(0, to);
    Frame();
  }

  // The events of that name traced since the start, in order.
  std::vector<nlohmann::json> Events(const std::string& name) const {
    std::vector<nlohmann::json> found;
    for (const nlohmann::json& e : events)
      if (e.value("event", "") == name) found.push_back(e);
    return found;
  }
  std::vector<std::string> Clicks() const {
    std::vector<std::string> clicks;
    for (const nlohmann::json& e : Events("click")) clicks.push_back(e.value("control", ""));
    return clicks;
  }

  GameProcess game;
  TraceCapture trace;
  std::vector<nlohmann::json> events;
};
