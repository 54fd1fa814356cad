#pragma once
// The menu scene: the home view (title, best wave, cash, start, chill mode, links, version),
// the slide menu's two side panels (the upgrade shop on the left; the theme shop and the
// settings on the right) with the bottom bar's three buttons and indicator, the pop-ups
// (promotion, erase confirmation) over a touch-blocking overlay, the menu tutorial and the
// scene cover, all built in code from the game's content.

class Scene;
struct GameContent;

void BuildMenuScene(Scene& scene, const GameContent& content);
