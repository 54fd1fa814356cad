#pragma once
// The game's scene list: builders for every scene by index, registered with the engine.

class Engine;

void RegisterScenes(Engine& engine);
