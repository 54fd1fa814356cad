#pragma once
// BoxColliderUI: sizes the 2D box collider on its object to the object's own UI rect, once,
// when it starts; later changes of the rect do not follow. The collider's offset is kept.

#include "platform/behaviour.h"

class BoxColliderUI : public Behaviour {
 protected:
  void Start() override;
};
