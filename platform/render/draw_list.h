#pragma once
// One frame's drawing as a flat list of commands in paint order: world sprites and
// particles first (by sorting order, ties in creation order), then the UI in tree and
// sibling order with group alpha already multiplied into each colour and clip rectangles
// pushed and popped around scroll views. The platform builds the list; a backend only
// rasterises it, so the same list can be checked in a test without any device.
//
// Coordinates are output pixels with y down from the top-left corner, the way backends
// address pixels. Texture pointers stay valid until the list is drawn: the scene's
// components hold the sprites and bitmaps they name.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/math.h"

struct Sprite;
class Scene;

// Pixels the core made itself (rasterised text), uploaded by the backend once per id.
struct Bitmap {
  int widthPx = 0;
  int heightPx = 0;
  std::vector<uint8_t> rgba;  // widthPx * heightPx * 4 bytes, R G B A in memory order, straight alpha
  uint64_t id = NextId();     // a bitmap with new pixels gets a new id

  static uint64_t NextId() {
    static uint64_t next = 1;
    return next++;
  }
};
using BitmapRef = std::shared_ptr<const Bitmap>;

// A textured, tinted quad. With neither a sprite nor a bitmap it is a flat colour.
struct DrawQuad {
  const Sprite* sprite = nullptr;
  const Bitmap* bitmap = nullptr;
  // Lower-left, lower-right, upper-right, upper-left corners of the image, in output pixels
  // (y down), so any rotation or mirroring of the image is in the corners.
  Vec2 corners[4];
  // u0, v0 at the lower-left corner and u1, v1 at the upper-right corner (v grows down the
  // texture): {0, 1, 1, 0} draws the whole image upright.
  float uv[4] = {0, 1, 1, 0};
  Color color = Color::White();
  // The quad covers its pixels fully (an opaque image with colour alpha 1): the backend may
  // draw it without blending.
  bool opaque = false;
};

struct DrawCommand {
  enum class Kind : uint8_t { Quad, PushClip, PopClip };
  Kind kind = Kind::Quad;
  DrawQuad quad;  // Kind::Quad
  // Kind::PushClip: nothing outside this rectangle (output pixels, y down: x, y is the
  // top-left corner) is drawn until the matching PopClip; nested clips intersect.
  Rect clipPx;
};

// What the list is drawn for: the output size in pixels and whether the first command
// covers the whole output opaquely (then the backend need not clear first).
struct DrawList {
  int outputWidthPx = 0;
  int outputHeightPx = 0;
  Color clearColor = Color::Black();
  bool coversOutput = false;
  std::vector<DrawCommand> commands;
  // The sprites the quads name, each listed once per run of quads that share it, for a
  // backend that keeps one texture per sprite: the handles let it tell a live sprite from
  // a freed one whose address was reused. Quads added without their handle still draw.
  std::vector<std::shared_ptr<const Sprite>> sprites;
  // Whether every pixel of a sprite's image is opaque, as the backend that draws the list
  // knows it (it set this before the list was built); empty: nothing counts as opaque.
  // Kept across Clear.
  std::function<bool(const Sprite&)> spriteIsOpaque;

  void Clear(int widthPx, int heightPx) {
    outputWidthPx = widthPx;
    outputHeightPx = heightPx;
    clearColor = Color::Black();
    coversOutput = false;
    commands.clear();
    sprites.clear();
  }
  void AddQuad(const DrawQuad& quad) { commands.push_back({DrawCommand::Kind::Quad, quad, {}}); }
  // A quad drawing owner's sprite (quad.sprite is set from it).
  void AddQuad(DrawQuad quad, const std::shared_ptr<const Sprite>& owner) {
    quad.sprite = owner.get();
    if (owner && (sprites.empty() || sprites.back() != owner)) sprites.push_back(owner);
    AddQuad(quad);
  }
  // True when a quad of this sprite (or a flat colour, for nullptr) in this colour covers
  // its pixels fully: colour alpha 1 and an image with no transparent pixel.
  bool IsOpaque(const Sprite* sprite, Color color) const {
    if (color.a < 1) return false;
    return !sprite || (spriteIsOpaque && spriteIsOpaque(*sprite));
  }
  void PushClip(Rect clipPx) { commands.push_back({DrawCommand::Kind::PushClip, {}, clipPx}); }
  void PopClip() { commands.push_back({DrawCommand::Kind::PopClip, {}, {}}); }
};

// A pass that appends to the frame's list after the world (the UI toolkit's canvases).
// Passes run in the order they were added, every time a list is built.
using DrawPass = std::function<void(Scene& scene, DrawList& list)>;
