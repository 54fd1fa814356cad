/*
 * Hands the engine a builder for each scene, and fills Game::upgradeValues from the saved upgrades
 * for a run that skips the menu.
 */
#include "scenes/scenes.h"

#include "gameplay/game.h"
#include "platform/engine.h"
#include "scenes/content.h"
#include "scenes/menu_scene.h"
#include "scenes/play_scene.h"
#include "util/trace.h"

void RegisterScenes(Engine& engine, std::shared_ptr<const GameContent> content) {
  // The lambda's own copy of the shared pointer keeps content alive for as long as the engine may
  // rebuild the scene.
  engine.AddScene(kMenuSceneIndex, "Menu", [content](Scene& scene) { BuildMenuScene(scene, *content); });
  engine.AddScene(kPlaySceneIndex, "Play", [content](Scene& scene) { BuildPlayScene(scene, *content); });
}

void UseSavedUpgradeValues(const GameContent& content) {
  // Slot order is that of content.upgrades.
  std::vector<float> values;
  values.reserve(content.upgrades.size());
  for (const UpgradeUI::UpgradeData& upgrade : content.upgrades) values.push_back(upgrade.GetValue());
  Game::upgradeValues = std::move(values);
  if (Trace::On()) {
    for (size_t i = 0; i < Game::upgradeValues.size(); ++i)
      Trace::Event("upgradeValue").Int("slot", static_cast<int64_t>(i)).Float("value", Game::upgradeValues[i]);
  }
}
