#pragma once
// The bare side's drawing: one frame's quads as a hand-written SDL program would draw them,
// for the benchmarks that compare the engine against bare SDL. A BareFrame is made once
// from a frame's DrawList (every decision taken there, outside the timed loop) and then
// drawn as often as wanted with plain SDL calls. It draws the same pixels the same way the
// game's renderer does, so a ratio against it counts only the engine's own work:
//   - a quad whose colour rounds to alpha 0, or that lies under an empty clip, is not drawn;
//   - a quad that covers its pixels fully (an opaque image at alpha 1, or a flat colour at
//     alpha 1) is drawn without blending, every other one blended;
//   - a large upright quad of a whole image (a stretched background) is one copy;
//   - runs of quads sharing a texture and blending are one SDL_RenderGeometry call;
//   - nested clips intersect;
//   - the frame is cleared first unless its first quad covers the output.
// Textures are the caller's: Make takes a function that names each quad's texture;
// BareTextures gives a list made in this process the game's own sprite textures.

#include <SDL.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "platform/render/draw_list.h"
#include "platform/sdl/texture_cache.h"

struct BareTexture {
  SDL_Texture* texture = nullptr;  // null: nothing to draw (or a flat colour, for a quad with no image)
  bool opaque = false;             // no transparent pixel
};

struct BareQuad {
  SDL_Texture* texture = nullptr;  // null: flat colour
  SDL_Vertex vertices[4];          // lower-left, lower-right, upper-right, upper-left
  bool blend = true;
  bool copy = false;  // drawn with SDL_RenderCopyF into the rectangle of its corners
  size_t listIndex = 0;  // the DrawList command it was made from
};

struct BareCommand {
  enum class Kind { Quad, Clip } kind = Kind::Quad;
  BareQuad quad;
  bool clipped = false;  // Kind::Clip: false lifts the clip
  SDL_Rect clip{};
};

class BareFrame {
 public:
  using TextureFor = std::function<BareTexture(const DrawQuad&)>;

  // The commands of list that draw anything, with their textures and blending decided.
  static BareFrame Make(const DrawList& list, const TextureFor& textureFor) {
    BareFrame frame;
    size_t index = 0;
    frame.clear = !list.coversOutput;
    frame.clearColor = {Byte(list.clearColor.r), Byte(list.clearColor.g), Byte(list.clearColor.b), Byte(list.clearColor.a)};
    const float area = static_cast<float>(list.outputWidthPx) * static_cast<float>(list.outputHeightPx);
    std::vector<SDL_Rect> clips;
    for (const DrawCommand& c : list.commands) {
      const size_t listIndex = index++;
      if (c.kind != DrawCommand::Kind::Quad) {
        if (c.kind == DrawCommand::Kind::PushClip) {
          SDL_Rect rect = PixelRect(c.clipPx);
          if (!clips.empty() && !SDL_IntersectRect(&clips.back(), &rect, &rect)) rect = {0, 0, 0, 0};
          clips.push_back(rect);
        } else if (!clips.empty()) {
          clips.pop_back();
        }
        BareCommand clip;
        clip.kind = BareCommand::Kind::Clip;
        clip.clipped = !clips.empty();
        if (clip.clipped) clip.clip = clips.back();
        frame.commands.push_back(clip);
        continue;
      }
      if (!clips.empty() && (clips.back().w <= 0 || clips.back().h <= 0)) continue;
      const DrawQuad& q = c.quad;
      const BareTexture texture = textureFor(q);
      if ((q.sprite || q.bitmap) && !texture.texture) continue;
      const SDL_Color color{Byte(q.color.r), Byte(q.color.g), Byte(q.color.b), Byte(q.color.a)};
      if (color.a == 0) continue;
      BareCommand command;
      BareQuad& quad = command.quad;
      quad.listIndex = listIndex;
      quad.texture = texture.texture;
      const bool imageOpaque = !(q.sprite || q.bitmap) || texture.opaque;
      quad.blend = !(q.opaque || (color.a == 255 && imageOpaque));
      const float us[4] = {q.uv[0], q.uv[2], q.uv[2], q.uv[0]}, vs[4] = {q.uv[1], q.uv[1], q.uv[3], q.uv[3]};
      for (int k = 0; k < 4; ++k) quad.vertices[k] = {{q.corners[k].x, q.corners[k].y}, color, {us[k], vs[k]}};
      const Vec2* p = q.corners;
      const bool upright = p[0].x == p[3].x && p[1].x == p[2].x && p[0].y == p[1].y && p[2].y == p[3].y &&
                           p[0].x < p[1].x && p[3].y < p[0].y;
      const bool wholeImage = q.uv[0] == 0 && q.uv[1] == 1 && q.uv[2] == 1 && q.uv[3] == 0;
      quad.copy = quad.texture && upright && wholeImage && (p[1].x - p[0].x) * (p[0].y - p[3].y) >= 0.25f * area;
      frame.commands.push_back(command);
    }
    return frame;
  }

  // Draws the frame (does not present). Quads may have been moved since Make.
  void Draw(SDL_Renderer* renderer) {
    geometryCalls_ = 0;
    if (clear) {
      SDL_SetRenderDrawColor(renderer, clearColor.r, clearColor.g, clearColor.b, clearColor.a);
      SDL_RenderClear(renderer);
    }
    for (const BareCommand& c : commands) {
      if (c.kind == BareCommand::Kind::Clip) {
        Flush(renderer);
        SDL_RenderSetClipRect(renderer, c.clipped ? &c.clip : nullptr);
        continue;
      }
      const BareQuad& q = c.quad;
      if (q.copy) {
        Flush(renderer);
        const SDL_Color color = q.vertices[0].color;
        const SDL_FPoint* v[4] = {&q.vertices[0].position, &q.vertices[1].position, &q.vertices[2].position,
                                  &q.vertices[3].position};
        const SDL_FRect rect{v[3]->x, v[3]->y, v[1]->x - v[0]->x, v[0]->y - v[3]->y};
        SDL_SetTextureColorMod(q.texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(q.texture, color.a);
        SDL_SetTextureBlendMode(q.texture, q.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_RenderCopyF(renderer, q.texture, nullptr, &rect);
        SDL_SetTextureColorMod(q.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(q.texture, 255);
        continue;
      }
      if (!open_ || q.texture != batchTexture_ || q.blend != batchBlend_) {
        Flush(renderer);
        open_ = true;
        batchTexture_ = q.texture;
        batchBlend_ = q.blend;
      }
      const int base = static_cast<int>(vertices_.size());
      vertices_.insert(vertices_.end(), q.vertices, q.vertices + 4);
      for (int offset : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + offset);
    }
    Flush(renderer);
    SDL_RenderSetClipRect(renderer, nullptr);
  }

  // Quads drawn and the SDL_RenderGeometry calls of the last Draw.
  size_t QuadCount() const {
    size_t n = 0;
    for (const BareCommand& c : commands) n += c.kind == BareCommand::Kind::Quad;
    return n;
  }
  int geometryCalls() const { return geometryCalls_; }

  bool clear = true;
  SDL_Color clearColor{0, 0, 0, 255};
  std::vector<BareCommand> commands;

 private:
  static Uint8 Byte(float channel) {
    return static_cast<Uint8>(std::lround(std::fmin(std::fmax(channel, 0.0f), 1.0f) * 255.0f));
  }
  // Whole pixels whose centres lie inside the rectangle.
  static SDL_Rect PixelRect(const Rect& r) {
    const int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    const int x1 = static_cast<int>(std::lround(r.x + r.width)), y1 = static_cast<int>(std::lround(r.y + r.height));
    return {x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
  }
  void Flush(SDL_Renderer* renderer) {
    if (!vertices_.empty()) {
      if (batchTexture_)
        SDL_SetTextureBlendMode(batchTexture_, batchBlend_ ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
      else
        SDL_SetRenderDrawBlendMode(renderer, batchBlend_ ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
      SDL_RenderGeometry(renderer, batchTexture_, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                         static_cast<int>(indices_.size()));
      ++geometryCalls_;
    }
    vertices_.clear();
    indices_.clear();
    open_ = false;
  }

  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  bool open_ = false;
  SDL_Texture* batchTexture_ = nullptr;
  bool batchBlend_ = true;
  int geometryCalls_ = 0;
};

// A text bitmap as a texture, converted to the renderer's pixel order once, with whether
// every pixel is opaque. The caller destroys the texture.
inline BareTexture UploadBitmap(SDL_Renderer* renderer, const Bitmap& bitmap) {
  BareTexture made;
  const int pitch = bitmap.widthPx * 4;
  std::vector<Uint8> argb(bitmap.rgba.size());
  if (bitmap.widthPx <= 0 || bitmap.heightPx <= 0 ||
      SDL_ConvertPixels(bitmap.widthPx, bitmap.heightPx, SDL_PIXELFORMAT_RGBA32, bitmap.rgba.data(), pitch,
                        SDL_PIXELFORMAT_ARGB8888, argb.data(), pitch) != 0)
    return made;
  made.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, bitmap.widthPx, bitmap.heightPx);
  if (!made.texture) return made;
  SDL_UpdateTexture(made.texture, nullptr, argb.data(), pitch);
  SDL_SetTextureScaleMode(made.texture, SDL_ScaleModeLinear);
  made.opaque = true;
  for (size_t i = 3; i < bitmap.rgba.size() && made.opaque; i += 4) made.opaque = bitmap.rgba[i] == 255;
  return made;
}

// The textures of a list that the game's renderer drew in this process: each sprite's
// from that renderer's cache (rasterised by the game at the size it draws it), each text
// bitmap uploaded here once.
class BareTextures {
 public:
  BareTextures(SDL_Renderer* renderer, TextureCache& sprites) : renderer_(renderer), sprites_(sprites) {}
  ~BareTextures() {
    for (auto& [bitmap, texture] : bitmaps_) SDL_DestroyTexture(texture.texture);
  }
  BareTextures(const BareTextures&) = delete;
  BareTextures& operator=(const BareTextures&) = delete;

  BareTexture For(const DrawQuad& quad) {
    if (quad.sprite) return {sprites_.Get(quad.sprite), sprites_.IsOpaque(quad.sprite)};
    if (!quad.bitmap) return {};
    auto it = bitmaps_.find(quad.bitmap->id);
    if (it == bitmaps_.end()) it = bitmaps_.emplace(quad.bitmap->id, UploadBitmap(renderer_, *quad.bitmap)).first;
    return it->second;
  }
  BareFrame::TextureFor Function() {
    return [this](const DrawQuad& quad) { return For(quad); };
  }

 private:
  SDL_Renderer* renderer_;
  TextureCache& sprites_;
  std::map<uint64_t, BareTexture> bitmaps_;
};
