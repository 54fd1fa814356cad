#pragma once
// The game's scene list: builders for every scene by index, registered with the engine.

#include <memory>

class Engine;
struct GameContent;

// Scene 0 is the menu, loaded first; scene 1 is the play scene. content must be loaded (and so checked) before the window opens.
void RegisterScenes(Engine& engine, std::shared_ptr<const GameContent> content);

// Puts the values of the saved upgrade levels in Game::upgradeValues, as the menu's start
// control does: for a run that opens straight in the play scene.
void UseSavedUpgradeValues(const GameContent& content);

inline constexpr int kMenuSceneIndex = 0;
inline constexpr int kPlaySceneIndex = 1;
