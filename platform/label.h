#pragma once
// A text label: its text and colour. Its size follows its object's scale. Text markup
// such as "<sprite=0>" stands for an inline icon.

#include <string>

#include "platform/behaviour.h"
#include "platform/math.h"

class Label : public Behaviour {
 public:
  Label() { SkipUpdates(); }

  std::string text;
  Color color = Color::White();
  float fontSizeUnits = 48;
  int sortingOrder = 0;
};
