#pragma once
// A sprite: an image asset (SVG or PNG) with its source size in pixels and how many source
// pixels make one world unit. Sprites are immutable shared data: Sprites::Load hands out
// SpriteRef handles from a process-wide cache, and whoever draws one holds the handle.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

struct Sprite {
  std::string path;
  int widthPx = 0;   // the source's own size (an SVG's width/height, else its viewBox; a PNG's IHDR)
  int heightPx = 0;
  // Source pixels per world unit. Sprites::Load defaults it to the larger source
  // dimension, so a sprite is one world unit on its longer side.
  float pixelsPerUnit = 1;
  // The point the sprite is drawn around, as a fraction of its size from the lower-left
  // corner: (0.5, 0.5) is the centre.
  Vec2 pivot{0.5f, 0.5f};
  bool isVector = false;                 // SVG: the renderer rasterises it at the screen's density
  std::vector<uint8_t> fileBytes;        // the file as read, for the renderer to decode

  // Size in world units: the source size divided by pixelsPerUnit.
  Vec2 SizeUnits() const;
};

using SpriteRef = std::shared_ptr<const Sprite>;

class Sprites {
 public:
  // The largest side a sprite's source may have, in pixels (kMaxImageSidePx, 4096).
  static constexpr int kMaxSidePx = 4096;

  // The sprite in the file at path (SVG or PNG). Its size comes from the file's header; an
  // SVG is not rasterised here (the renderer does that once, at the size drawn), a PNG is
  // decoded once through the installed AssetDecoder to check its pixels. Later calls with
  // the same path and pixelsPerUnit return the cached sprite. pixelsPerUnit 0 or less means
  // the larger source dimension. Throws std::runtime_error("<path>: <reason>") when the
  // file is missing, not an SVG or PNG, cut short, without a size, larger than kMaxSidePx
  // on a side, or not decodable. Works without a window. Main thread only.
  static SpriteRef Load(const std::string& path, float pixelsPerUnit = 0);
  // Forgets the cache (sprites still held elsewhere stay valid).
  static void ClearCache();
};
