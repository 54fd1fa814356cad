#include "scenes/scenes.h"

#include "platform/engine.h"
#include "scenes/content.h"
#include "scenes/play_scene.h"

void RegisterScenes(Engine& engine, std::shared_ptr<const GameContent> content) {
  // Scene 0 stays an empty field until the menu exists; the game starts in scene 1.
  engine.AddScene(0, "Menu", [](Scene& scene) { scene.CreateObject("Main Camera"); });
  engine.AddScene(kPlaySceneIndex, "Play", [content](Scene& scene) { BuildPlayScene(scene, *content); });
}
