#include "scenes/play_scene.h"

#include "gameplay/boundary.h"
#include "gameplay/controls.h"
#include "gameplay/enemy.h"
#include "gameplay/game.h"
#include "gameplay/spawner.h"
#include "platform/camera.h"
#include "platform/haptics.h"
#include "platform/collider2d.h"
#include "platform/image.h"
#include "platform/object.h"
#include "platform/physics2d.h"
#include "platform/saved_values.h"
#include "platform/scene.h"
#include "platform/ui/group_alpha.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_image.h"
#include "play_ui/boss_counters.h"
#include "play_ui/game_ui.h"
#include "play_ui/moment_banner.h"
#include "play_ui/screen_flash.h"
#include "scenes/content.h"
#include "scenes/play_hud.h"
#include "scenes/ui_builder.h"
#include "scenes/ui_style.h"
#include "themes/effects/transparent.h"
#include "themes/themes.h"
#include "util/sound.h"

#include <string>
#include <vector>

namespace {

// The menu hands over the bought upgrades in Game::upgradeValues; a play scene loaded
// without them (the first scene of a run, a test) plays on neutral values: growth 1,
// spawn rate 1, no second spawn, first wave 1, pop cash 1, wave cash 1.
void FillNeutralUpgradeValuesIfUnset() {
  if (Game::upgradeValues.empty()) Game::upgradeValues = {1, 1, 0, 1, 1, 1};
}

BoxCollider2D* MakeWall(Scene& scene, Object& parent, const char* name) {
  Object& wall = scene.CreateObject(name, &parent);
  auto* box = wall.AddBehaviour<BoxCollider2D>();
  box->material = {0.6f, 0.0f};  // a lively rebound off the edges
  return box;
}

// The run's moments and bosses, built over the HUD's safe-area panel.
constexpr int kMaxBosses = 4;                 // the most bosses a boss wave has
constexpr float kPopPulseStrength = 0.6f;     // a pop's haptic pulse
constexpr uint32_t kPopPulseMs = 30;
constexpr float kBossTapPulseStrength = 0.3f;  // lighter, for a boss tap
constexpr uint32_t kBossTapPulseMs = 12;
constexpr float kBossPopFlashAlpha = 0.4f;
constexpr float kBossPopFlashSeconds = 0.3f;
const char* const kBossTapSound = "boss_tap";

// The settings' VIBRATION switch, saved as 1 (on) or 0; never set counts as on.
bool VibrationOn() { return SavedValues::Current().GetInt("vibration", 1) == 1; }

// A layer over the whole of parent that takes no touches: what is under it stays pressable.
RectTransform* TouchlessLayer(UiBuilder& b, Object& parent, const std::string& name) {
  RectTransform* layer = b.Fill(&parent, name);
  layer->object().AddBehaviour<GroupAlpha>()->blocksTouches = false;
  return layer;
}

// The badges of taps left, under the HUD's panels, above the field.
BossCounters* BuildBossCounters(UiBuilder& b, Object& safeArea) {
  using namespace ui_style;
  RectTransform* layer = TouchlessLayer(b, safeArea, "BossCounters");
  layer->object().SetAsFirstSibling();
  auto* counters = layer->object().AddBehaviour<BossCounters>();
  counters->layer = layer;
  for (int i = 0; i < kMaxBosses; ++i) {
    RectTransform* badge = b.At(&layer->object(), "BossCounter", {0, 0}, {112, 112});
    badge->pivot = {0.5f, 0.5f};
    b.Pill(badge, kButtonInk)->raycastTarget = false;
    RectTransform* ring = b.At(&badge->object(), "Ring", {0.5f, 0.5f}, {96, 96});
    b.Pill(ring, kCoral)->raycastTarget = false;
    Label* count = b.Text(b.Fill(&ring->object(), "Count"), "", kSmallSize, kInk);
    badge->object().SetActive(false);
    counters->badges.push_back({badge, count});
  }
  return counters;
}

// The moment banner, drawn over the HUD's panels but hidden whenever a panel stops time.
MomentBanner* BuildMomentBanner(UiBuilder& b, Object& safeArea, const GameView& view) {
  using namespace ui_style;
  RectTransform* layer = TouchlessLayer(b, safeArea, "Moments");
  auto* moments = layer->object().AddBehaviour<MomentBanner>();
  // Under the wave banner during play; under the game-over panel (840 x 960 at the centre)
  // once the run is lost.
  constexpr float kFieldBannerY = 128, kBelowGameOverY = -600;
  RectTransform* banner = b.At(&layer->object(), "MomentBanner", {0.5f, 0.5f}, {760, 128}, {0, kFieldBannerY});
  banner->object().AddBehaviour<GroupAlpha>()->blocksTouches = false;
  moments->pill = b.Pill(banner, kMint);
  moments->pill->raycastTarget = false;
  moments->label = b.Text(b.Fill(&banner->object(), "Text"), "", kTextSize, kButtonInk);
  banner->object().SetActive(false);
  moments->banner = &banner->object();
  moments->view = &view;
  moments->looks = {{
      {"WAVE {wave} CLEARED!", kMint, "wave_clear", kFieldBannerY},
      {"NEW BEST: WAVE {wave}!", kGold, "best_wave", kFieldBannerY},
      {"BOSSES INCOMING!", kCoral, "boss_wave", kFieldBannerY},
      {"OUT OF TIME", kCoral, "lose", kBelowGameOverY},
  }};
  return moments;
}

// A light flash over the field, under the HUD.
ScreenFlash* BuildScreenFlash(UiBuilder& b, Object& hud) {
  RectTransform* layer = TouchlessLayer(b, hud, "Flash");
  layer->object().SetAsFirstSibling();
  auto* flash = layer->object().AddBehaviour<ScreenFlash>();
  RectTransform* image = b.Fill(&layer->object(), "Light");
  flash->group = image->object().AddBehaviour<GroupAlpha>();
  flash->group->blocksTouches = false;
  UiBuilder::Image(image, {1, 0.97f, 0.9f, 1})->raycastTarget = false;
  image->object().SetActive(false);
  flash->flash = &image->object();
  return flash;
}

// Bosses get their counters, pops and boss taps their sound, flash and pulse, the wave
// loop's moments their banner.
void WireRunMoments(Scene& scene, const GameContent& content, const PlayHud& hud, Game& game, Spawner& spawner,
                    Controls& controls) {
  GameUI& ui = *hud.ui;
  UiBuilder b(scene, ui.object(), content.hud);
  Object& safeArea = hud.safeArea->object();
  BossCounters* counters = BuildBossCounters(b, safeArea);
  MomentBanner* moments = BuildMomentBanner(b, safeArea, ui);
  ScreenFlash* flash = BuildScreenFlash(b, ui.object());

  spawner.onBoss.AddListener([c = Weak<BossCounters>(counters)](Enemy& boss) {
    if (c) c->Track(boss);
  });
  controls.onBossTap.AddListener([c = Weak<BossCounters>(counters)](Enemy& boss) {
    if (c) c->Tapped(boss);
    // Each tap a little higher, so the count can be heard climbing to the pop.
    const float progress = boss.bossThresholdClicks > 0
                               ? static_cast<float>(boss.bossClickedNum) / static_cast<float>(boss.bossThresholdClicks)
                               : 1.0f;
    if (Sound* sound = Sound::Instance()) sound->PlayAtPitch(kBossTapSound, 0.9f + 0.3f * progress);
    if (VibrationOn()) Haptics::Pulse(kBossTapPulseStrength, kBossTapPulseMs);
  });
  controls.onPopped.AddListener([f = Weak<ScreenFlash>(flash)](Enemy& enemy) {
    if (enemy.isBoss && f) f->Flash(kBossPopFlashAlpha, kBossPopFlashSeconds);
    if (VibrationOn()) Haptics::Pulse(kPopPulseStrength, kPopPulseMs);
  });
  game.onMoment.AddListener([m = Weak<MomentBanner>(moments)](Game::Moment moment, int32_t wave) {
    if (m) m->Show(moment, wave);
  });
}

int EnemyLayerMask(const GameContent& content) {
  int mask = 0;
  for (const EnemyType& type : content.enemyTypes) mask |= type.layer;
  return mask;
}

}  // namespace

void BuildPlayScene(Scene& scene, const GameContent& content) {
  FillNeutralUpgradeValuesIfUnset();
  // A Transparent enemy of the last run may have switched off collisions among the enemy
  // kinds; every run starts with them on.
  Transparent::RestoreEnemyLayerCollisions();

  // A gentle world gravity: at the themes' usual gravity scale of 0.05 enemies sink slowly
  // and keep drifting instead of piling up at the bottom.
  Physics2D::Of(scene).gravity = {0, -3.0f};

  Object& cameraObject = scene.CreateObject("Main Camera");
  auto* camera = cameraObject.AddBehaviour<Camera>();
  camera->orthographicSize = 5;
  camera->backgroundColor = {0.05f, 0.06f, 0.12f, 1};

  auto* background = scene.CreateObject("Background").AddBehaviour<Image>();
  background->color = Color::Black();

  Object& sound = scene.CreateObject("Sound");
  sound.SetActive(false);  // filled before it wakes, so its sources are made from the list
  auto* registry = sound.AddBehaviour<Sound>();
  for (const auto& [name, clip] : content.sounds) registry->sounds.push_back({name, clip, nullptr});
  sound.SetActive(true);

  Object& walls = scene.CreateObject("Boundary");
  auto* boundary = walls.AddBehaviour<Boundary>();
  boundary->left = MakeWall(scene, walls, "Left");
  boundary->right = MakeWall(scene, walls, "Right");
  boundary->top = MakeWall(scene, walls, "Top");
  boundary->bottom = MakeWall(scene, walls, "Bottom");

  auto* themes = scene.CreateObject("Themes").AddBehaviour<Themes>();
  themes->themes = content.themes;
  themes->background = background;

  Object& spawnerObject = scene.CreateObject("Spawner");
  spawnerObject.SetActive(false);  // wired before it wakes and measures the field
  auto* spawner = spawnerObject.AddBehaviour<Spawner>();
  spawner->enemyHolder = &scene.CreateObject("Enemies", &spawnerObject);
  spawner->themes = themes;
  spawner->enemyTypes = content.enemyTypes;
  spawner->enemySpawnDelay = 0.6f;
  spawnerObject.SetActive(true);

  auto* controls = scene.CreateObject("Controls").AddBehaviour<Controls>();
  controls->enemyLayers = EnemyLayerMask(content);

  // The wave loop, and the interface around the field that it drives.
  Object& gameObject = scene.CreateObject("Game");
  auto* game = gameObject.AddBehaviour<Game>();
  game->spawner = spawner;
  const PlayHud hud = BuildPlayHud(scene, content, *game);
  controls->game = game;
  ShowPopRewards(*controls, *hud.ui);
  WireRunMoments(scene, content, hud, *game, *spawner, *controls);
}
