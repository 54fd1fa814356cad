/*
 * Turns sprites into SDL textures and finds them again by address. Lookups return an existing
 * entry or have Make decode and upload one. A weak handle in the entry tells a living sprite from
 * a new one at a reused address. Entries of freed sprites go when their address is looked up or
 * when the map has grown enough for a sweep. A failure is stored as an entry without a texture, so
 * it is not retried on each draw.
 */
#include "platform/sdl/texture_cache.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/log.h"
#include "platform/sdl/sdl_image_loader.h"

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    int limit = std::min(info.max_texture_width, info.max_texture_height);
    // A renderer that reports 0 leaves the default limit in place.
    if (limit > 0) maxTextureSizePx_ = std::min(maxTextureSizePx_, limit);
  }
}

TextureCache::~TextureCache() { Clear(); }

void TextureCache::Clear() {
  for (auto& [key, entry] : entries_)
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  entries_.clear();
  prunedAtSize_ = 0;
}

void TextureCache::SetRasterScale(float rasterScale) {
  if (rasterScale <= 0 || rasterScale == rasterScale_) return;
  rasterScale_ = rasterScale;
  // Texture pointers handed out earlier are dead after this, so callers must fetch them again.
  Clear();
}

SDL_Texture* TextureCache::Get(const SpriteRef& sprite) {
  if (!sprite) return nullptr;
  auto it = entries_.find(sprite.get());
  // An expired owner means the entry belongs to a freed sprite, even though the address matches;
  // it is destroyed and made anew below.
  if (it != entries_.end() && it->second.hasOwner && !it->second.owner.expired()) return it->second.texture;
  if (it != entries_.end() && !it->second.hasOwner) {
    // Made from the bare address while this handle's sprite was alive: the same sprite.
    it->second.owner = sprite;
    it->second.hasOwner = true;
    return it->second.texture;
  }
  if (it != entries_.end()) {
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    entries_.erase(it);
  }
  // The threshold grows with what survived the last sweep, so sweeps stay rare: with 100 entries
  // left, the next comes at 216.
  if (entries_.size() >= 2 * prunedAtSize_ + 16) PruneFreed();
  Entry entry = Make(*sprite);
  entry.owner = sprite;
  entry.hasOwner = true;
  entries_[sprite.get()] = entry;
  return entry.texture;
}

TextureCache::Entry& TextureCache::Find(const Sprite* sprite) {
  auto it = entries_.find(sprite);
  if (it != entries_.end() && (!it->second.hasOwner || !it->second.owner.expired())) return it->second;
  if (it != entries_.end()) {
    // Its handle died, so the sprite at this address now is another one.
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    entries_.erase(it);
  }
  if (entries_.size() >= 2 * prunedAtSize_ + 16) PruneFreed();
  // The right side is evaluated first, so the entry is added only once Make has returned.
  return entries_[sprite] = Make(*sprite);
}

SDL_Texture* TextureCache::Get(const Sprite* sprite) { return sprite ? Find(sprite).texture : nullptr; }

bool TextureCache::IsOpaque(const Sprite* sprite) { return sprite && Find(sprite).opaque; }

void TextureCache::PruneFreed() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.hasOwner && it->second.owner.expired()) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  prunedAtSize_ = entries_.size();
}

void TextureCache::RasterSize(const Sprite& sprite, int& widthPx, int& heightPx) const {
  float w = static_cast<float>(sprite.widthPx);
  float h = static_cast<float>(sprite.heightPx);
  if (sprite.isVector) {
    // Tiny vector sources (icons, particles) get a floor so they stay smooth when drawn
    // larger than their nominal size; then the screen's density applies.
    float floor = std::max(1.0f, kMinVectorRasterPx / std::max(w, h));
    // A 32x16 icon gets a floor of 4, making 128x64, and at scale 1.5 is rasterised at 192x96.
    w *= floor * rasterScale_;
    h *= floor * rasterScale_;
  }
  // Shrinks both sides alike to keep the proportions: 8192x2048 under a limit of 4096 becomes
  // 4096x1024. The lower bound of 1 below keeps a very thin image from rounding to nothing.
  float fit = std::min(1.0f, static_cast<float>(maxTextureSizePx_) / std::max(w, h));
  widthPx = std::max(1, static_cast<int>(std::lround(w * fit)));
  heightPx = std::max(1, static_cast<int>(std::lround(h * fit)));
}

bool TextureCache::SurfaceIsOpaque(SDL_Surface* surface) {
  const SDL_PixelFormat* format = surface->format;
  // Without an alpha mask the pixels are opaque, except in indexed formats, whose palette colours
  // can carry alpha.
  if (format->Amask == 0) return !SDL_ISPIXELFORMAT_INDEXED(format->format);
  // Layouts this scan does not read count as not opaque, which costs only blending.
  if (format->BytesPerPixel != 4 || SDL_MUSTLOCK(surface)) return false;
  const Uint32 alpha = format->Amask;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < surface->w; ++x)
      if ((row[x] & alpha) != alpha) return false;
  }
  return true;
}

TextureCache::Entry TextureCache::Make(const Sprite& sprite) {
  Entry entry;
  int widthPx = 0, heightPx = 0;
  RasterSize(sprite, widthPx, heightPx);
  SDL_Surface* surface = nullptr;
  try {
    surface = DecodeImage(sprite.fileBytes, sprite.path, sprite.isVector, widthPx, heightPx);
  } catch (const std::exception& e) {
    Log::Error(std::string("sprite not drawn: ") + e.what());
    return entry;
  }
  // Must come before the surface is freed, as it reads the pixels.
  entry.opaque = SurfaceIsOpaque(surface);
  entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  if (!entry.texture) {
    Log::Error("sprite not drawn: " + Log::ShortenPath(sprite.path) + ": " + SDL_GetError());
    // Without a texture nothing covers the pixels, so IsOpaque must answer false.
    entry.opaque = false;
    return entry;
  }
  SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
  return entry;
}
