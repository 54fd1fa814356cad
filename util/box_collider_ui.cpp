/*
 * Copies the UI rect's size to the box collider once, doing nothing if the object lacks either
 * one.
 */
#include "util/box_collider_ui.h"

#include "platform/collider2d.h"
#include "platform/object.h"
#include "platform/ui/rect_transform.h"

void BoxColliderUI::Start() {
  RectTransform* rect = object().GetBehaviour<RectTransform>();
  BoxCollider2D* collider = object().GetBehaviour<BoxCollider2D>();
  if (!rect || !collider) return;
  collider->SetSize(rect->size());
}
