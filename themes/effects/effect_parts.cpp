/*
 * Shared lookups and small writes for the effects. Null is passed along instead of being an error:
 * a missing child gives a null renderer, which SetAlpha then ignores, so callers can chain these
 * without checks.
 */
#include "themes/effects/effect_parts.h"

#include "gameplay/enemy.h"
#include "platform/object.h"
#include "platform/sprite_renderer.h"
#include "themes/theme.h"

namespace effect_parts {

Object* Child(const Object& object, int index) {
  if (index < 0 || index >= object.ChildCount()) return nullptr;
  return object.GetChild(index);
}

SpriteRenderer* ChildSprite(const Object& object, int index) {
  Object* child = Child(object, index);
  return child ? child->GetBehaviour<SpriteRenderer>() : nullptr;
}

namespace {
SpriteRef SlotOf(const std::vector<SpriteRef>& sprites, int difficulty) {
  // Difficulty counts from 1: with three sprites, 3 reads slot 2 while 0 and 4 give null. Testing
  // for less than 1 first keeps a negative number from becoming a huge size_t.
  if (difficulty < 1 || static_cast<size_t>(difficulty) > sprites.size()) return nullptr;
  return sprites[static_cast<size_t>(difficulty - 1)];
}
}  // namespace

SpriteRef NormalSprite(const Enemy& enemy) {
  if (!enemy.theme) return nullptr;
  if (enemy.theme->singleSkin) return enemy.theme->singleSkin;
  return SlotOf(enemy.theme->difficultySkins, enemy.difficulty);
}

SpriteRef ExpandedSprite(const Enemy& enemy) {
  if (!enemy.theme) return nullptr;
  // One expanded sprite for the whole theme wins over the list per difficulty.
  if (enemy.theme->expandedSkin) return enemy.theme->expandedSkin;
  return SlotOf(enemy.theme->expandedSkins, enemy.difficulty);
}

void SetAlpha(SpriteRenderer* renderer, float alpha) {
  if (renderer) renderer->color.a = alpha;
}

void SetOpening(Object* part, float y) {
  if (part) part->SetLocalScale({1, y, 0});
}

}  // namespace effect_parts
