#include "scenes/scenes.h"

#include "platform/engine.h"

void RegisterScenes(Engine& engine) {
  // Scene 0 until the menu exists: an empty field.
  engine.AddScene(0, "Boot", [](Scene& scene) { scene.CreateObject("Main Camera"); });
}
