#include "scenes/scenes.h"

#include "platform/engine.h"
#include "scenes/content.h"
#include "scenes/menu_scene.h"
#include "scenes/play_scene.h"

void RegisterScenes(Engine& engine, std::shared_ptr<const GameContent> content) {
  engine.AddScene(kMenuSceneIndex, "Menu", [content](Scene& scene) { BuildMenuScene(scene, *content); });
  engine.AddScene(kPlaySceneIndex, "Play", [content](Scene& scene) { BuildPlayScene(scene, *content); });
}
