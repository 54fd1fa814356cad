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
  Clear();
}

SDL_Texture* TextureCache::Get(const SpriteRef& sprite) {
  if (!sprite) return nullptr;
  auto it = entries_.find(sprite.get());
  if (it != entries_.end() && !it->second.owner.expired()) return it->second.texture;
  if (it != entries_.end()) {
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    entries_.erase(it);
  }
  if (entries_.size() >= 2 * prunedAtSize_ + 16) PruneFreed();
  Entry entry;
  entry.owner = sprite;
  entry.texture = Make(*sprite);
  entries_[sprite.get()] = entry;
  return entry.texture;
}

void TextureCache::PruneFreed() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.owner.expired()) {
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
    w *= floor * rasterScale_;
    h *= floor * rasterScale_;
  }
  float fit = std::min(1.0f, static_cast<float>(maxTextureSizePx_) / std::max(w, h));
  widthPx = std::max(1, static_cast<int>(std::lround(w * fit)));
  heightPx = std::max(1, static_cast<int>(std::lround(h * fit)));
}

SDL_Texture* TextureCache::Make(const Sprite& sprite) {
  int widthPx = 0, heightPx = 0;
  RasterSize(sprite, widthPx, heightPx);
  SDL_Surface* surface = nullptr;
  try {
    surface = DecodeImage(sprite.fileBytes, sprite.path, sprite.isVector, widthPx, heightPx);
  } catch (const std::exception& e) {
    Log::Error(std::string("sprite not drawn: ") + e.what());
    return nullptr;
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  if (!texture) {
    Log::Error("sprite not drawn: " + sprite.path + ": " + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return texture;
}
