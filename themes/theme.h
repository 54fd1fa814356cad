#pragma once
// A theme: how the play scene's enemies and background look and behave. Themes are
// authored content, loaded once and shared read-only; a theme's id is its index in the
// ThemeList.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/sprite.h"
#include "platform/template.h"

struct Theme {
  static constexpr int kDifficultySlots = 5;

  int32_t price = 200;
  SpriteRef singleSkin;                                      // one sprite for every difficulty
  std::vector<SpriteRef> difficultySkins = std::vector<SpriteRef>(kDifficultySlots);  // slot d-1
  SpriteRef expandedSkin;
  std::vector<SpriteRef> expandedSkins = std::vector<SpriteRef>(kDifficultySlots);
  std::vector<Color> difficultyColors = std::vector<Color>(kDifficultySlots, Color::White());
  std::string sound = "pop";       // sound registry name played on a pop
  std::string behaviourName;       // effect class attached to every enemy; empty: none
  TemplateRef explosion;           // replaces the enemy's own explosion when set
  TemplateRef childPrefab;         // decoration copied onto every enemy when set
  SpriteRef background;            // the play field's background image when set
  float pixelsPerUnit = 1;         // tiling density given with background
  Color backgroundColor = Color::Black();
  bool freezeRotation = false;
  float gravity = 0.05f;           // gravity scale of every enemy's rigid body
  TemplateRef extraRef;            // object one effect creates once per run
  SpriteRef displayImage;          // the tile in the theme shop
  Color displayColor = Color::White();

  // A theme has a skin when it can dress enemies itself; one without stands for a
  // random pick among the owned themes.
  bool HasSkin() const { return singleSkin || (!difficultySkins.empty() && difficultySkins[0]); }
};

// The themes in shop order; index = theme id.
struct ThemeList {
  std::vector<Theme> list;
};
