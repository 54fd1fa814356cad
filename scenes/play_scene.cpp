#include "scenes/play_scene.h"

#include "gameplay/boundary.h"
#include "gameplay/controls.h"
#include "gameplay/game.h"
#include "gameplay/spawner.h"
#include "platform/camera.h"
#include "platform/collider2d.h"
#include "platform/image.h"
#include "platform/object.h"
#include "platform/physics2d.h"
#include "platform/scene.h"
#include "scenes/content.h"
#include "scenes/play_hud.h"
#include "themes/effects/transparent.h"
#include "themes/themes.h"
#include "util/sound.h"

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
}
