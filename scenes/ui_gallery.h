#pragma once
// The UI gallery (--demo ui): every widget of the UI toolkit in its states on one screen,
// so a new contributor sees the toolkit at a glance. Buttons normal, pressed and disabled;
// labels with the coin icon and wrapped text; a slider coloured by a gradient; the gradient
// as a bar; an ease-in-out curve; the UI icons; a faded group; a scroll view of thirty
// rows. Touching works: buttons count their clicks, the slider drags, the list scrolls.

#include <memory>
#include <vector>

#include "platform/behaviour.h"
#include "platform/sprite.h"
#include "platform/ui/gradient.h"
#include "platform/ui/label.h"

class Scene;
class Slider;
class UiImage;

struct UiGalleryContent {
  SpriteRef pill;
  SpriteRef panel;
  SpriteRef coin;
  SpriteRef pause;
  SpriteRef soundOn;
  SpriteRef soundOff;
  SpriteRef arrowLeft;
  SpriteRef arrowRight;
  SpriteRef close;

  // Loads the sprites from content/sprites/ui/. Throws std::runtime_error("<file>:
  // <reason>") for a missing or unreadable one.
  static UiGalleryContent Load();
};

// Keeps the gallery's live parts up to date: the slider's fill colour and its label, and
// the click counter.
class UiGalleryController : public Behaviour {
 public:
  Slider* slider = nullptr;
  UiImage* sliderFill = nullptr;
  Label* sliderLabel = nullptr;
  Label* clicksLabel = nullptr;
  ColorGradient gradient;
  int clicks = 0;

 protected:
  void Update() override;
};

void BuildUiGalleryScene(Scene& scene, const UiGalleryContent& content);
