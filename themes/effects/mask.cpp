#include "themes/effects/mask.h"

#include "gameplay/enemy.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/sprite_renderer.h"
#include "themes/hang_across_top.h"
#include "themes/theme.h"

void Mask::Start() {
  if (backgroundSpawned) return;
  if (!enemy || !enemy->theme || !enemy->theme->extraRef) return;
  Object& extra = scene().Instantiate(*enemy->theme->extraRef, nullptr);
  // A banner hangs across the top of the field, under the HUD, at any screen shape.
  if (extra.GetBehaviour<SpriteRenderer>()) extra.AddBehaviour<HangAcrossTop>();
  backgroundSpawned = true;
}
