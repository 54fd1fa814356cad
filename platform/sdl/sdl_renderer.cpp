/*
 * Turns a draw list into SDL calls. Draw walks the commands in order and gathers quads into one
 * open batch, sent when the texture, blend mode or clip changes, before a direct copy, and at the
 * end of the list. Code that alters the clip or draws outside the batch must therefore call Flush
 * first. Prepare has to run before the list is built, since it sets the raster density and hands
 * the list a callback into the texture cache. Sprite textures live in that cache; bitmap textures
 * live in a map here that is swept after a drawn frame.
 */
#include "platform/sdl/sdl_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace {

// Rounds to the nearest step instead of truncating: 0.5 becomes 127.5 and then 128.
Uint8 ToByte(float channel) { return static_cast<Uint8>(std::lround(Clamp01(channel) * 255.0f)); }

SDL_Color ToSdl(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

// A quad this large and upright goes through the renderer's copy path.
constexpr float kCopyAreaFraction = 0.25f;

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer), textures_(renderer) {}

SdlRenderer::~SdlRenderer() {
  for (auto& [id, bitmap] : bitmaps_)
    if (bitmap.texture) SDL_DestroyTexture(bitmap.texture);
}

float SdlRenderer::RasterScaleFor(int outputHeightPx) {
  // Counts half steps, rounded up: 1080 px gives 2.25, so 3 steps and a scale of 1.5. The small
  // subtraction keeps a height that sits exactly on a step, such as 960, from being pushed to the
  // next one by float error.
  float steps = std::ceil(static_cast<float>(outputHeightPx) / kContentReferenceHeightPx * 2.0f - 1e-3f);
  return std::max(1.0f, steps / 2.0f);
}

void SdlRenderer::Prepare(DrawList& list, int outputHeightPx) {
  // The density first: the builder asks which sprites are opaque, which makes textures.
  if (outputHeightPx > 0) textures_.SetRasterScale(RasterScaleFor(outputHeightPx));
  // The callback holds this, so the list must not call it once the renderer is gone.
  list.spriteIsOpaque = [this](const Sprite& sprite) { return textures_.IsOpaque(&sprite); };
}

void SdlRenderer::Draw(const DrawList& list) {
  stats_ = {};
  // Advanced before any upload, because DropUnusedBitmaps keeps just the entries stamped with this
  // number.
  ++frame_;
  // The remembered address holds for one frame only: by the next, the sprite may be freed or its
  // texture destroyed by a change of scale.
  lastSprite_ = nullptr;
  if (list.outputWidthPx <= 0 || list.outputHeightPx <= 0) return;
  // Handles first: an entry whose sprite was freed and its address reused is made again.
  for (const SpriteRef& sprite : list.sprites) textures_.Get(sprite);

  if (!list.coversOutput) {
    SDL_Color clear = ToSdl(list.clearColor);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
    stats_.cleared = true;
  }
  const float area = static_cast<float>(list.outputWidthPx) * static_cast<float>(list.outputHeightPx);
  clips_.clear();
  clippedAway_ = false;
  for (const DrawCommand& command : list.commands) {
    switch (command.kind) {
      case DrawCommand::Kind::Quad:
        DrawOne(command.quad, area);
        break;
      case DrawCommand::Kind::PushClip:
        PushClip(command.clipPx);
        break;
      case DrawCommand::Kind::PopClip:
        PopClip();
        break;
    }
  }
  Flush();
  // Leftover clips are removed here so they cannot cut into the next frame. The warning flag is
  // shared with PopClip, so an unbalanced list is reported once per renderer, not once per frame.
  if (!clips_.empty()) {
    if (!warnedUnbalancedClip_) Log::Warning("draw list: ", clips_.size(), " clip(s) pushed and never popped");
    warnedUnbalancedClip_ = true;
    clips_.clear();
    ApplyClip();
  }
  // A flat opaque batch may have left the renderer's own mode at no blending.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  DropUnusedBitmaps();
}

SdlRenderer::Resolved SdlRenderer::Resolve(const ::DrawQuad& quad) {
  Resolved resolved;
  if (quad.sprite) {
    // A sprite that failed is remembered too, with ok false.
    if (quad.sprite == lastSprite_) return lastResolved_;
    resolved.texture = textures_.Get(quad.sprite);
    resolved.opaque = resolved.texture && textures_.IsOpaque(quad.sprite);
    resolved.ok = resolved.texture != nullptr;
    lastSprite_ = quad.sprite;
    lastResolved_ = resolved;
    return resolved;
  }
  if (quad.bitmap) {
    BitmapTexture& bitmap = Upload(*quad.bitmap);
    resolved.texture = bitmap.texture;
    resolved.opaque = bitmap.opaque;
    resolved.ok = bitmap.texture != nullptr;
    return resolved;
  }
  resolved.opaque = true;  // a flat colour
  resolved.ok = true;
  return resolved;
}

SdlRenderer::BitmapTexture& SdlRenderer::Upload(const Bitmap& bitmap) {
  // A failed upload keeps its entry with a null texture, so a bad bitmap drawn every frame is
  // logged once. It is tried again only after a frame without it has dropped the entry.
  auto [it, made] = bitmaps_.try_emplace(bitmap.id);
  BitmapTexture& entry = it->second;
  entry.lastDrawnFrame = frame_;
  if (!made) return entry;
  // Negative sides are clamped before the cast, which would otherwise turn them into huge sizes.
  const size_t bytes = static_cast<size_t>(std::max(bitmap.widthPx, 0)) * static_cast<size_t>(std::max(bitmap.heightPx, 0)) * 4;
  if (bitmap.widthPx <= 0 || bitmap.heightPx <= 0 || bitmap.rgba.size() != bytes) {
    Log::Error("bitmap not drawn: ", bitmap.widthPx, "x", bitmap.heightPx, " px with ", bitmap.rgba.size(),
               " bytes of pixels");
    return entry;
  }
  // In the renderer's own pixel order, so drawing it converts nothing.
  std::vector<Uint8> argb(bytes);
  const int pitch = bitmap.widthPx * 4;
  // The steps run in order and stop at the first failure, so the texture is still null if
  // conversion or creation failed and needs destroying only if the update did.
  if (SDL_ConvertPixels(bitmap.widthPx, bitmap.heightPx, SDL_PIXELFORMAT_RGBA32, bitmap.rgba.data(), pitch,
                        SDL_PIXELFORMAT_ARGB8888, argb.data(), pitch) != 0 ||
      !(entry.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                          bitmap.widthPx, bitmap.heightPx)) ||
      SDL_UpdateTexture(entry.texture, nullptr, argb.data(), pitch) != 0) {
    Log::Error("bitmap not drawn: ", SDL_GetError());
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    entry.texture = nullptr;
    return entry;
  }
  SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
  entry.opaque = true;
  // Alpha is the fourth byte of each RGBA pixel; the scan ends at the first one below 255.
  for (size_t i = 3; i < bytes && entry.opaque; i += 4) entry.opaque = bitmap.rgba[i] == 255;
  return entry;
}

void SdlRenderer::DropUnusedBitmaps() {
  for (auto it = bitmaps_.begin(); it != bitmaps_.end();) {
    if (it->second.lastDrawnFrame != frame_) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = bitmaps_.erase(it);
    } else {
      ++it;
    }
  }
}

void SdlRenderer::DrawOne(const ::DrawQuad& quad, float outputAreaPx) {
  // This comes before Resolve, so a bitmap whose quads are all clipped away is not stamped as
  // drawn: it loses its texture after the frame and is uploaded again when it comes back into
  // view.
  if (clippedAway_) return;
  const Resolved resolved = Resolve(quad);
  if (!resolved.ok) return;
  const SDL_Color color = ToSdl(quad.color);
  if (color.a == 0) return;
  // The list may declare a quad opaque outright; otherwise both colour and image must be. The test
  // uses the rounded byte, so an alpha of 0.999 (254.7, rounded to 255) counts as opaque.
  const bool opaque = quad.opaque || (color.a == 255 && resolved.opaque);
  const SDL_BlendMode blend = opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  ++stats_.quads;
  if (!opaque) ++stats_.blendedQuads;

  const Vec2* c = quad.corners;
  // Corners run lower left, lower right, upper right, upper left, with y growing downwards.
  // Rotated, mirrored or empty quads fail this test and go through the batch, as a plain
  // destination rectangle cannot express them.
  const bool upright = c[0].x == c[3].x && c[1].x == c[2].x && c[0].y == c[1].y && c[2].y == c[3].y &&
                       c[0].x < c[1].x && c[3].y < c[0].y;
  const bool wholeImage = quad.uv[0] == 0 && quad.uv[1] == 1 && quad.uv[2] == 1 && quad.uv[3] == 0;
  // On a 1920x1080 output the threshold is 518400 square pixels, so a 960x540 quad just qualifies.
  if (resolved.texture && upright && wholeImage && (c[1].x - c[0].x) * (c[0].y - c[3].y) >= kCopyAreaFraction * outputAreaPx) {
    // Quads batched earlier lie beneath this one and must reach SDL first.
    Flush();
    SDL_Texture* texture = resolved.texture;
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    SDL_SetTextureBlendMode(texture, blend);
    const SDL_FRect rect{c[3].x, c[3].y, c[1].x - c[0].x, c[0].y - c[3].y};
    SDL_RenderCopyF(renderer_, texture, nullptr, &rect);
    // The texture is shared with later quads, so its tint goes back to neutral. The blend mode can
    // stay, since both drawing paths set it before use.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    ++stats_.copies;
    return;
  }

  // A null batch texture means flat colour but is also what Flush leaves behind, so batchOpen_ is
  // needed to tell the two apart.
  if (!batchOpen_ || resolved.texture != batchTexture_ || blend != batchBlend_) {
    Flush();
    batchOpen_ = true;
    batchTexture_ = resolved.texture;
    batchBlend_ = blend;
  }
  const int base = static_cast<int>(vertices_.size());
  const float* uv = quad.uv;
  const SDL_FPoint texCoords[4] = {{uv[0], uv[1]}, {uv[2], uv[1]}, {uv[2], uv[3]}, {uv[0], uv[3]}};
  for (int i = 0; i < 4; ++i) vertices_.push_back({{c[i].x, c[i].y}, color, texCoords[i]});
  // Two triangles per quad, offset by the vertices already queued: the second quad of a batch adds
  // 4, 5, 6 and 4, 6, 7.
  for (int offset : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + offset);
}

// Harmless when nothing is queued, so callers need not check.
void SdlRenderer::Flush() {
  if (!vertices_.empty()) {
    // Textured geometry blends by its texture's mode, flat colour by the renderer's.
    if (batchTexture_)
      SDL_SetTextureBlendMode(batchTexture_, batchBlend_);
    else
      SDL_SetRenderDrawBlendMode(renderer_, batchBlend_);
    SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
    ++stats_.geometryCalls;
  }
  vertices_.clear();
  indices_.clear();
  batchOpen_ = false;
  batchTexture_ = nullptr;
}

void SdlRenderer::PushClip(const Rect& clipPx) {
  // Queued quads belong to the old clip and must be drawn before it changes.
  Flush();
  // Whole pixels whose centres lie inside the rectangle.
  const int x0 = static_cast<int>(std::lround(clipPx.x)), y0 = static_cast<int>(std::lround(clipPx.y));
  // The far edge is rounded, not the width: x 10.4 with width 5.2 covers pixels 10 to 15, six of
  // them, where a rounded width would give five.
  const int x1 = static_cast<int>(std::lround(clipPx.x + clipPx.width));
  const int y1 = static_cast<int>(std::lround(clipPx.y + clipPx.height));
  SDL_Rect rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  if (!clips_.empty()) {
    SDL_Rect inside{0, 0, 0, 0};
    if (!SDL_IntersectRect(&clips_.back(), &rect, &inside)) inside = {0, 0, 0, 0};
    rect = inside;
  }
  // An empty intersection is pushed as well, so the matching pop stays balanced and deeper levels
  // stay empty.
  clips_.push_back(rect);
  ApplyClip();
}

void SdlRenderer::PopClip() {
  Flush();
  if (clips_.empty()) {
    if (!warnedUnbalancedClip_) Log::Warning("draw list: a clip popped that was never pushed");
    warnedUnbalancedClip_ = true;
    return;
  }
  clips_.pop_back();
  ApplyClip();
}

void SdlRenderer::ApplyClip() {
  if (clips_.empty()) {
    clippedAway_ = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  const SDL_Rect& rect = clips_.back();
  // An empty clip is not passed to SDL. Its previous clip stays set, which does no harm because
  // DrawOne skips quads until ApplyClip finds a clip with area or none at all.
  clippedAway_ = rect.w <= 0 || rect.h <= 0;
  if (!clippedAway_) SDL_RenderSetClipRect(renderer_, &rect);
}
