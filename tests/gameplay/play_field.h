/*
 * Runs gameplay code without a window, sound device or saved file. SetUp swaps the process-wide
 * services for in-memory ones, registers Build as scene 0 and loads it; TearDown hands the earlier
 * store and log sink back. Build leaves raw pointers to objects that the scene owns, so they hold
 * only until the next load, which assigns them again. A test queues fingers with Down, Move and
 * Up, and Frame passes them to the input state before it advances the engine by one fixed step.
 */
#pragma once
// A small play field for gameplay tests: a 540 x 960 screen, a camera of size 5, the
// physics, a spawner with its holder, the theme dresser with a code-built theme list, the
// touch input, and five enemy kinds on layers 7 to 11 that do not drift on their own.
// Touches go in through a TouchTracker, as the window delivers them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gameplay/controls.h"
#include "gameplay/enemy.h"
#include "gameplay/game.h"
#include "gameplay/spawner.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/collider2d.h"
#include "platform/engine.h"
#include "platform/headless/null_audio_output.h"
#include "platform/input_backend.h"
#include "platform/log.h"
#include "platform/memory_saved_values.h"
#include "platform/physics2d.h"
#include "platform/random.h"
#include "platform/rigidbody2d.h"
#include "platform/screen.h"
#include "platform/sprite_renderer.h"
#include "platform/time.h"
#include "platform/touch_tracker.h"
#include "themes/theme.h"
#include "themes/themes.h"

// The values that tell the enemy kinds apart; startSize is both the template's scale and the
// enemy's own starting size, so the two agree.
struct KindSettings {
  float startSize;
  float thresholdSize;
  int difficulty;
};

// Row i gets layer 7 + i and difficulty i + 1, so kind 2 is difficulty 3 on layer 9.
inline const std::vector<KindSettings> kTestKinds = {{1, 5, 1}, {1.2f, 5.5f, 2}, {1.4f, 6, 3}, {1.6f, 6.5f, 4}, {1.8f, 7, 5}};

inline TemplateRef MakeEnemyTemplate(const KindSettings& kind, int layer, int sortingOrder = 0) {
  auto t = std::make_shared<Template>();
  t->name = "Enemy" + std::to_string(kind.difficulty);
  t->layer = layer;
  t->scale = Vec3::One() * kind.startSize;
  // The settings are captured by copy, because the template runs this function on each later
  // instantiation, long after the reference parameter may be gone.
  t->build = [kind, sortingOrder](Object& root) {
    root.AddBehaviour<SpriteRenderer>()->sortingOrder = sortingOrder;
    root.AddBehaviour<CircleCollider2D>()->radius = 0.5f;
    auto* rb = root.AddBehaviour<Rigidbody2D>();
    rb->gravityScale = 0;
    auto* enemy = root.AddBehaviour<Enemy>();
    enemy->startSize = kind.startSize;
    enemy->thresholdSize = kind.thresholdSize;
    enemy->difficulty = kind.difficulty;
    // With no random push or spin and no gravity, a placed enemy stays under a finger held at a
    // fixed point.
    enemy->maxRandomVelocity = 0;
    enemy->maxRandomAngularVelocity = 0;
  };
  return t;
}

class PlayField : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.02f;

  void SetUp() override {
    previousStore = SavedValues::Install(std::make_unique<MemorySavedValues>());
    Audio::UseOutput(std::make_unique<NullAudioOutput>());
    Audio::ClearRecentPlays();
    // The sink captures this fixture, so TearDown has to replace it before the fixture is
    // destroyed.
    previousSink = Log::SetSink([this](LogLevel, std::string_view line) { logLines.emplace_back(line); });
    Screen::SetSize(540, 960);
    InputBackend::State() = {};
    Random::ClearScript();
    Controls::ResetTouchSupportForTests();
    Controls::touchingEnemy = false;
    // Static, so set afresh for each test. Index 3 is the starting wave, 4 the pop cash and 5 the
    // wave cash.
    Game::upgradeValues = {1, 1, 0, 1, 1, 1};
    themeList = std::make_shared<ThemeList>();
    themeList->list.resize(2);
    themeList->list[0].difficultySkins.assign(5, nullptr);
    // Build is virtual and called at every load of scene 0, so a derived fixture's additions are
    // there after a reload too.
    engine.AddScene(0, "field", [this](Scene& scene) { Build(scene); });
    engine.LoadScene(0);
  }

  void TearDown() override {
    Log::SetSink(std::move(previousSink));
    Audio::UseOutput(nullptr);
    SavedValues::Install(std::move(previousStore));
    InputBackend::State() = {};
    Random::ClearScript();
    Controls::ResetTouchSupportForTests();
  }

  virtual void Build(Scene& scene) {
    scene.CreateObject("Main Camera").AddBehaviour<Camera>()->orthographicSize = 5;
    for (size_t i = 0; i < kTestKinds.size(); ++i)
      types.push_back({MakeEnemyTemplate(kTestKinds[i], 7 + static_cast<int>(i)), LayerMask::Of(7 + static_cast<int>(i))});
    themes = scene.CreateObject("Themes").AddBehaviour<Themes>();
    themes->themes = themeList;
    Object& spawnerObject = scene.CreateObject("Spawner");
    // Kept inactive while its holder, themes and types are filled in, then switched on complete.
    spawnerObject.SetActive(false);
    spawner = spawnerObject.AddBehaviour<Spawner>();
    spawner->enemyHolder = &scene.CreateObject("Enemies", &spawnerObject);
    spawner->themes = themes;
    spawner->enemyTypes = types;
    spawner->SetEnabled(false);  // tests spawn by hand unless they switch it on
    spawnerObject.SetActive(true);
    controls = scene.CreateObject("Controls").AddBehaviour<Controls>();
    int mask = 0;
    for (auto& t : types) mask |= t.layer;
    controls->enemyLayers = mask;
  }

  Scene& scene() { return engine.scene(); }

  // An enemy of kind placed at position, dressed, started and fully appeared.
  Enemy* PlaceEnemy(int kind, Vec2 position, bool waitUntilAppeared = true) {
    Object& o = scene().Instantiate(*types[static_cast<size_t>(kind)].prefab, spawner->enemyHolder);
    o.SetPosition({position.x, position.y, 0});
    Enemy* e = o.GetBehaviour<Enemy>();
    // Placing by hand goes round the spawner, so the enemy is dressed here.
    themes->AddTheme(*e);
    // 15 frames are 0.3 s for the whole field: a running wave timer moves on as well.
    if (waitUntilAppeared) Frames(15);
    return e;
  }

  Vec2 ScreenOf(Vec2 world) {
    Vec3 s = Camera::Main()->WorldToScreenPoint({world.x, world.y, 0});
    return {s.x, s.y};
  }

  // The finger calls change only the tracker; the game sees them at the next Frame.
  void Down(int finger, Vec2 world, float pressure = 1.0f) { tracker.FingerDown(finger, ScreenOf(world), pressure); }
  void Move(int finger, Vec2 world, float pressure = 1.0f) { tracker.FingerMove(finger, ScreenOf(world), pressure); }
  void Up(int finger, Vec2 world) { tracker.FingerUp(finger, ScreenOf(world)); }

  void Frame() {
    InputBackend::State().touches = tracker.NextFrame();
    engine.RunFrame(kDt);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  // Includes enemies that are dead but still in their death animation, since nothing filters on
  // the dead flag.
  std::vector<Enemy*> LiveEnemies() {
    std::vector<Enemy*> out;
    for (Enemy* e : scene().FindAll<Enemy>()) out.push_back(e);
    return out;
  }

  Engine engine;
  TouchTracker tracker;
  std::shared_ptr<ThemeList> themeList;
  std::vector<EnemyType> types;
  Themes* themes = nullptr;
  Spawner* spawner = nullptr;
  Controls* controls = nullptr;
  std::vector<std::string> logLines;
  std::unique_ptr<SavedValues> previousStore;
  Log::Sink previousSink;
};
