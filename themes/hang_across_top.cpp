#include "themes/hang_across_top.h"

#include <cmath>
#include <string>

#include "platform/camera.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/sprite_renderer.h"
#include "platform/ui/canvas.h"

void HangAcrossTop::Hang() {
  const Camera* camera = Camera::Main();
  auto* sprite = object().GetBehaviour<SpriteRenderer>();
  if (!camera || !sprite || !sprite->sprite) return;
  const Vec2 size = sprite->sprite->SizeUnits();
  const Vec3 scale = object().localScale();
  const float width = size.x * scale.x, height = size.y * scale.y;
  if (width <= 0 || height <= 0) return;

  // Under the HUD, whose canvas turns its units into screen pixels; a scene without one
  // (the theme gallery) has nothing to hang under: the banner hangs from the safe top.
  const Canvas* canvas = scene().FindFirst<Canvas>(false);
  const Rect safe = Screen::SafeArea();
  const float topPx = safe.y + safe.height - (canvas ? belowSafeTopUnits * canvas->scaleFactor() : 0.0f);
  const Vec3 top = camera->ScreenToWorldPoint({static_cast<float>(Screen::Width()) / 2, topPx, 0});
  const float pivotFromTop = (1 - sprite->sprite->pivot.y) * height;
  object().SetPosition({camera->object().Position().x, top.y - pivotFromTop, object().Position().z});

  // Copies on each side until the string covers the view's width.
  const float viewWidth = 2 * camera->orthographicSize * camera->Aspect({static_cast<float>(Screen::Width()),
                                                                          static_cast<float>(Screen::Height())});
  const int perSide = static_cast<int>(std::ceil(std::max(0.0f, viewWidth - width) / (2 * width)));
  Repeat(*sprite, perSide);
}

void HangAcrossTop::Repeat(const SpriteRenderer& sprite, int perSide) {
  const size_t wanted = static_cast<size_t>(2 * perSide);
  while (copies_.size() < wanted) {
    const int index = static_cast<int>(copies_.size());
    Object& copy = scene().CreateObject("Repeat " + std::to_string(index), &object());
    // Left and right in turn, one sprite width apart, in the object's own units.
    const float side = index % 2 == 0 ? -1.0f : 1.0f;
    copy.SetLocalPosition({side * static_cast<float>(index / 2 + 1) * sprite.sprite->SizeUnits().x, 0, 0});
    auto* renderer = copy.AddBehaviour<SpriteRenderer>();
    renderer->sprite = sprite.sprite;
    renderer->color = sprite.color;
    renderer->sortingOrder = sprite.sortingOrder;
    renderer->flipX = sprite.flipX;
    renderer->flipY = sprite.flipY;
    copies_.push_back(&copy);
  }
  for (size_t i = 0; i < copies_.size(); ++i) copies_[i]->SetActive(i < wanted);
}
