#include "themes/effects/square.h"

#include "gameplay/enemy.h"
#include "platform/collider2d.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/sprite_renderer.h"

void Square::Start() {
  PhysicsMaterial2D material;
  bool isTrigger = false;
  if (auto* old = object().GetBehaviour<Collider2D>()) {
    material = old->material;  // the same bounce and friction as the round kind
    isTrigger = old->isTrigger;
    scene().Destroy(*old);
  }
  Vec2 size{1, 1};  // a sprite is one unit on its longer side
  if (auto* sr = object().GetBehaviour<SpriteRenderer>(); sr && sr->sprite) size = sr->sprite->SizeUnits();
  auto* box = object().AddBehaviour<BoxCollider2D>();
  box->material = material;
  box->isTrigger = isTrigger;
  box->SetSize(size);
  if (enemy) enemy->col = Weak<Collider2D>(box);
}
