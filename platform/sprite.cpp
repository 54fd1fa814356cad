/*
 * Loads image files into shared sprites and keeps them in a map, so a repeated request gets the
 * same object. Load reads the file, takes the size from its header and has the installed decoder
 * check it before caching.
 */
#include "platform/sprite.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/asset_decoder.h"
#include "platform/image_info.h"

static_assert(Sprites::kMaxSidePx == kMaxImageSidePx);

namespace {

// Keyed by path and the pixels-per-unit asked for (0 for the default).
std::map<std::pair<std::string, float>, SpriteRef>& Cache() {
  static std::map<std::pair<std::string, float>, SpriteRef> cache;
  return cache;
}

}  // namespace

Vec2 Sprite::SizeUnits() const {
  // Avoids dividing by zero.
  if (pixelsPerUnit <= 0) return {0, 0};
  return {static_cast<float>(widthPx) / pixelsPerUnit, static_cast<float>(heightPx) / pixelsPerUnit};
}

SpriteRef Sprites::Load(const std::string& path, float pixelsPerUnit) {
  // Negative values share the default's cache entry. An explicit value equal to the default does
  // not: for a 64 px image, 0 and 64 give two sprites.
  if (pixelsPerUnit < 0) pixelsPerUnit = 0;
  auto key = std::make_pair(path, pixelsPerUnit);
  auto& cache = Cache();
  if (auto it = cache.find(key); it != cache.end()) return it->second;

  auto sprite = std::make_shared<Sprite>();
  sprite->path = path;
  sprite->fileBytes = ReadAssetFile(path);
  const ImageInfo info = ReadImageInfo(sprite->fileBytes, path);
  AssetDecoders::Current().CheckImage(sprite->fileBytes, path, info);
  sprite->widthPx = info.widthPx;
  sprite->heightPx = info.heightPx;
  sprite->isVector = info.isVector;
  sprite->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : static_cast<float>(std::max(info.widthPx, info.heightPx));
  // Stored last, so a load that throws caches nothing and can be tried again.
  cache.emplace(key, sprite);
  return sprite;
}

void Sprites::ClearCache() { Cache().clear(); }
