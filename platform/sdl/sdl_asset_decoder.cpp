/*
 * Checks and decodes asset bytes by handing them to the SDL loaders, adding only the comparison of
 * decoded size with header size.
 */
#include "platform/sdl/sdl_asset_decoder.h"

#include <SDL.h>

#include <stdexcept>

#include "platform/log.h"
#include "platform/sdl/sdl_image_loader.h"
#include "platform/sdl/sdl_wav_loader.h"

void SdlAssetDecoder::CheckImage(const std::vector<uint8_t>& bytes, const std::string& path, const ImageInfo& info) {
  if (info.isVector) return;
  SDL_Surface* surface = DecodeImage(bytes, path, false);
  const bool sizeMatches = surface->w == info.widthPx && surface->h == info.heightPx;
  // Freed before the throw, since no smart pointer owns the surface; the comparison was taken
  // while it was still alive.
  SDL_FreeSurface(surface);
  if (!sizeMatches) throw std::runtime_error(Log::ShortenPath(path) + ": the pixels do not match the size in the header");
}

AudioClip SdlAssetDecoder::DecodeWav(const std::vector<uint8_t>& bytes, const std::string& path) {
  return DecodeWavClip(bytes, path);
}

std::shared_ptr<AssetDecoder> MakeSdlAssetDecoder() { return std::make_shared<SdlAssetDecoder>(); }
