/*
 * Builds textured quads for an image's rect, in the rect's own units, and passes each through
 * UiDrawContext::AddQuad, which converts it to output pixels. Emit settles the colour and the
 * active sprite first, then picks one quad, a grid of up to nine, or a run of tiles. UV arrays
 * hold left, bottom, right and top in that order, matching the corners that AddQuad fills from the
 * lower left.
 */
#include "platform/ui/ui_image.h"

#include <algorithm>
#include <cmath>

void UiDrawContext::AddQuad(DrawList& list, const Rect& r, const float uv[4], Color c,
                            const std::shared_ptr<const Sprite>& sprite, const Bitmap* bitmap) const {
  const Rect s = toScreen.Apply(r);
  if (s.width <= 0 || s.height <= 0 || c.a <= 0) return;
  // Screen y grows upwards and quad y downwards, hence the flip: in a 1000 pixel high output, a
  // rect from y 0 to 100 gets its bottom at 1000 and its top at 900.
  const float h = static_cast<float>(outputHeightPx);
  DrawQuad quad;
  quad.bitmap = bitmap;
  quad.corners[0] = {s.x, h - s.y};
  quad.corners[1] = {s.x + s.width, h - s.y};
  quad.corners[2] = {s.x + s.width, h - (s.y + s.height)};
  quad.corners[3] = {s.x, h - (s.y + s.height)};
  std::copy(uv, uv + 4, quad.uv);
  quad.color = c;
  // The opacity test looks at the sprite, so a quad drawn from a bitmap is never marked opaque.
  quad.opaque = !bitmap && list.IsOpaque(sprite.get(), c);
  list.AddQuad(quad, sprite);
}

Vec2 UiImage::TileSizeUnits() const {
  const SpriteRef& s = activeSprite();
  // A zero size means there is nothing to tile, and EmitTiled returns on it before dividing by it.
  if (!s || pixelsPerUnitMultiplier <= 0) return {0, 0};
  return {static_cast<float>(s->widthPx) / pixelsPerUnitMultiplier, static_cast<float>(s->heightPx) / pixelsPerUnitMultiplier};
}

namespace {
constexpr float kFullUv[4] = {0, 1, 1, 0};

void EmitSliced(const UiImage& image, const SpriteRef& spriteRef, const UiDrawContext& context, DrawList& list, Color c) {
  const Sprite& sprite = *spriteRef;
  const Rect& r = context.rect;
  const float ppu = image.pixelsPerUnitMultiplier > 0 ? image.pixelsPerUnitMultiplier : 1;
  float left = image.border.left / ppu, right = image.border.right / ppu;
  float bottom = image.border.bottom / ppu, top = image.border.top / ppu;
  // A rect narrower than its two borders shrinks them alike, so the ends still meet.
  if (left + right > r.width && left + right > 0) {
    // Borders of 30 and 10 in a rect 20 wide give k = 0.5, so they become 15 and 5 and the middle
    // column vanishes.
    const float k = r.width / (left + right);
    left *= k;
    right *= k;
  }
  if (bottom + top > r.height && bottom + top > 0) {
    const float k = r.height / (bottom + top);
    bottom *= k;
    top *= k;
  }
  const float w = static_cast<float>(sprite.widthPx), h = static_cast<float>(sprite.heightPx);
  const float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
  const float ys[4] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
  // Texture cuts use the unscaled border, so a shrunken corner still shows its whole artwork, only
  // smaller.
  const float us[4] = {0, image.border.left / w, 1 - image.border.right / w, 1};
  // v grows down the texture: the rect's bottom is v = 1.
  const float vs[4] = {1, 1 - image.border.bottom / h, image.border.top / h, 0};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const Rect cell{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
      // A zero border or a collapsed middle leaves empty cells, which need no quad.
      if (cell.width <= 0 || cell.height <= 0) continue;
      const float uv[4] = {us[col], vs[row], us[col + 1], vs[row + 1]};
      context.AddQuad(list, cell, uv, c, spriteRef);
    }
}

void EmitTiled(const UiImage& image, const SpriteRef& spriteRef, const UiDrawContext& context, DrawList& list, Color c) {
  const Vec2 tile = image.TileSizeUnits();
  if (tile.x <= 0 || tile.y <= 0) return;
  const Rect& r = context.rect;
  // A tile smaller than a screen pixel would mean millions of quads; no picture needs that.
  constexpr int kMaxTiles = 4096;
  // The small tolerance keeps rounding from adding a sliver: 3.00001 tiles count as 3, while 3.2
  // still need 4.
  const int cols = static_cast<int>(std::ceil(r.width / tile.x - 1e-4f));
  const int rows = static_cast<int>(std::ceil(r.height / tile.y - 1e-4f));
  if (cols <= 0 || rows <= 0 || static_cast<long>(cols) * rows > kMaxTiles) return;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) {
      const float x = r.x + static_cast<float>(i) * tile.x, y = r.y + static_cast<float>(j) * tile.y;
      const float w = std::min(tile.x, r.x + r.width - x), h = std::min(tile.y, r.y + r.height - y);
      // A cut tile shows only the matching part of the sprite, unsquashed: a rect 250 wide with
      // tiles of 100 ends in one 50 wide with u up to 0.5. Rows keep the sprite's bottom part, as
      // v starts from 1.
      const float uv[4] = {0, 1, w / tile.x, 1 - h / tile.y};
      context.AddQuad(list, {x, y, w, h}, uv, c, spriteRef);
    }
}
}  // namespace

void UiImage::Emit(const UiDrawContext& context, DrawList& list) const {
  const Color c = DrawnColor(context.alpha);
  if (c.a <= 0) return;
  const SpriteRef& s = activeSprite();
  if (!s) {
    context.AddQuad(list, context.rect, kFullUv, c, nullptr);
    return;
  }
  switch (type) {
    case Type::Sliced:
      EmitSliced(*this, s, context, list, c);
      return;
    case Type::Tiled:
      EmitTiled(*this, s, context, list, c);
      return;
    case Type::Simple:
      break;
  }
  Rect r = context.rect;
  if (preserveAspect && s->widthPx > 0 && s->heightPx > 0 && r.width > 0 && r.height > 0) {
    const float aspect = static_cast<float>(s->widthPx) / static_cast<float>(s->heightPx);
    // A rect relatively wider than the sprite is limited by its height: a square sprite in a 200
    // by 100 rect is drawn 100 wide, with 50 left free on either side.
    if (r.width / r.height > aspect) {
      const float w = r.height * aspect;
      r = {r.x + (r.width - w) / 2, r.y, w, r.height};
    } else {
      const float h = r.width / aspect;
      r = {r.x, r.y + (r.height - h) / 2, r.width, h};
    }
  }
  context.AddQuad(list, r, kFullUv, c, s);
}
