#pragma once
// What the effects read of their enemy: the decoration's parts (child 0 of the enemy is the
// theme's decoration), the theme's normal and expanded sprites for the enemy's difficulty,
// and alpha-only colour changes. Every lookup returns null when the part is missing, so an
// effect on an enemy without the decoration its theme should have changes nothing.

#include "platform/math.h"
#include "platform/sprite.h"

class Enemy;
class Object;
class SpriteRenderer;

namespace effect_parts {

// Child index of object, or null when it has fewer children.
Object* Child(const Object& object, int index);
// The sprite renderer on child index of object, or null.
SpriteRenderer* ChildSprite(const Object& object, int index);
// The theme's normal sprite for the enemy: singleSkin when set, otherwise
// difficultySkins[difficulty - 1]; null when neither is there.
SpriteRef NormalSprite(const Enemy& enemy);
// The theme's expanded sprite: expandedSkin when set, otherwise expandedSkins[difficulty - 1];
// null when neither is there.
SpriteRef ExpandedSprite(const Enemy& enemy);
// Sets only the alpha of the renderer's colour (nothing when it is null).
void SetAlpha(SpriteRenderer* renderer, float alpha);
// Sets a transform's local scale to (1, y, 0), the opening of an eye or a mouth (nothing
// when it is null).
void SetOpening(Object* part, float y);

}  // namespace effect_parts
