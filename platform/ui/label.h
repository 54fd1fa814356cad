#pragma once
// A text label in the rounded UI font: size in canvas units, colour, alignment in its rect,
// wrapping at the rect's width, and "<sprite=N>" icons from its sprite set drawn in the
// line at text height (the cash icon is sprite 0 of the game's sets).
//
// Text is rasterised at the real pixel size (the font size times the canvas scale), so it
// is crisp at any density, and only when the text, the size, the scale, the wrap width or
// the alignment changes: writing the same text every frame costs nothing. The object's
// local scale (a panel growing in) scales the rasterised text without rasterising again.

#include <memory>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/sprite.h"
#include "platform/ui/graphic.h"

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

using SpriteSet = std::vector<SpriteRef>;

class Label : public Graphic {
 public:
  Label() { raycastTarget = false; }

  std::string text;
  float fontSizeUnits = 48;
  FontWeight weight = FontWeight::Medium;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = false;  // break lines at the rect's width
  std::shared_ptr<const SpriteSet> sprites;

  // The text as drawn at canvasScale, in pixels: the content box, where the text bitmap
  // sits in it and where the icons go (y down from the content's top-left corner).
  struct Raster {
    struct Icon {
      SpriteRef sprite;
      Rect rectPx;
    };
    Vec2 contentPx;
    BitmapRef bitmap;  // null when there is no text to draw
    Rect bitmapPx;
    std::vector<Icon> icons;
    int lineCount = 0;
  };
  // Lays out and rasterises when something that shapes the text changed since the last
  // call; wrapWidthUnits is used only with wrap on. Throws what Fonts::LoadUi throws.
  const Raster& RasterFor(float canvasScale, float wrapWidthUnits) const;
  // How many times this label has rasterised its text.
  int rasterCount() const { return rasterCount_; }
  // The pixel size of the font at canvasScale.
  int FontSizePx(float canvasScale) const;

  void Emit(const UiDrawContext& context, DrawList& list) const override;

 private:
  struct Key {
    std::string text;
    int sizePx = 0;
    int wrapPx = 0;
    FontWeight weight = FontWeight::Medium;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    const SpriteSet* sprites = nullptr;
  };
  mutable Key key_;
  mutable Raster raster_;
  mutable bool hasRaster_ = false;
  mutable int rasterCount_ = 0;
};
