#pragma once
// The renderer's textures, one per sprite, rasterised once at the current raster scale
// (SVGs at their source size, at least kMinVectorRasterPx on the longer side, times the
// scale; PNGs as they are) and kept until the scale changes, the sprite is freed, or
// Clear(). Each texture knows whether its pixels are all opaque, so opaque images can be
// drawn without blending. Owned by SdlRenderer; every texture belongs to the SDL_Renderer
// it was made with, so the cache dies with that renderer.

#include <SDL2/SDL.h>  // prefixed: the test target has no SDL include path

#include <memory>
#include <unordered_map>

#include "platform/sprite.h"

class TextureCache {
 public:
  // The smallest longer side a vector sprite is rasterised at, before the raster scale.
  static constexpr float kMinVectorRasterPx = 128;

  explicit TextureCache(SDL_Renderer* renderer);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The texture for sprite, made on first use. Returns nullptr (logging once per sprite)
  // when the sprite cannot be decoded or uploaded, so one bad image does not stop a frame.
  SDL_Texture* Get(const SpriteRef& sprite);
  // The same for a sprite known only by address, alive for the length of the call. An
  // entry whose handle died is made again. A texture made here has no handle to watch and
  // stays until a later Get(SpriteRef) adopts it, the scale changes, or Clear(), so call
  // Get(SpriteRef) first where a handle is at hand.
  SDL_Texture* Get(const Sprite* sprite);
  // True when every pixel of the sprite's texture is opaque (found once, when it is made).
  bool IsOpaque(const Sprite* sprite);

  // Vector sprites are rasterised at their source size times rasterScale. Changing the
  // scale drops every texture so each is rasterised again at the new density.
  void SetRasterScale(float rasterScale);
  float rasterScale() const { return rasterScale_; }

  // Destroys every texture (after a render device reset, or before the renderer goes).
  void Clear();
  size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<const Sprite> owner;  // detects a freed sprite whose address was reused
    SDL_Texture* texture = nullptr;     // null when making it failed
    bool hasOwner = false;              // made from a handle (else owner is always empty)
    bool opaque = false;                // no pixel with alpha below 255
  };

  Entry& Find(const Sprite* sprite);
  Entry Make(const Sprite& sprite);
  void RasterSize(const Sprite& sprite, int& widthPx, int& heightPx) const;
  void PruneFreed();
  static bool SurfaceIsOpaque(SDL_Surface* surface);

  SDL_Renderer* renderer_;
  float rasterScale_ = 1;
  int maxTextureSizePx_ = 4096;
  std::unordered_map<const Sprite*, Entry> entries_;
  size_t prunedAtSize_ = 0;
};
