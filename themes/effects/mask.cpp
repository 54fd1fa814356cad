#include "themes/effects/mask.h"

#include "gameplay/enemy.h"
#include "platform/scene.h"
#include "themes/theme.h"

void Mask::Start() {
  if (backgroundSpawned) return;
  if (!enemy || !enemy->theme || !enemy->theme->extraRef) return;
  scene().Instantiate(*enemy->theme->extraRef, nullptr);
  backgroundSpawned = true;
}
