#include "platform/button.h"

#include "platform/object.h"

void Button::Click() {
  if (!interactable || !IsActiveAndEnabled()) return;
  onClick.Invoke();
}
