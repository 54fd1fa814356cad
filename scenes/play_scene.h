#pragma once
// The play scene: camera, background, walls, the spawner with its enemy holder, the theme
// dresser, the touch input and the sound registry, wired from the game's content.

class Scene;
struct GameContent;

void BuildPlayScene(Scene& scene, const GameContent& content);
