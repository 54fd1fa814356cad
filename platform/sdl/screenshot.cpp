#include "platform/sdl/screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/log.h"

namespace {
using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
  throw std::runtime_error(Log::ShortenPath(path) + ": " + reason);
}
}  // namespace

std::array<uint8_t, 4> RgbaImage::At(int x, int yFromTop) const {
  if (x < 0 || yFromTop < 0 || x >= widthPx || yFromTop >= heightPx) throw std::out_of_range("pixel outside the image");
  size_t offset = (static_cast<size_t>(yFromTop) * static_cast<size_t>(widthPx) + static_cast<size_t>(x)) * 4;
  return {rgba[offset], rgba[offset + 1], rgba[offset + 2], rgba[offset + 3]};
}

void Screenshot::Save(SDL_Renderer* renderer, const std::string& path) {
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) Fail(path, SDL_GetError());
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24), &SDL_FreeSurface);
  if (!surface) Fail(path, SDL_GetError());
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, surface->pixels, surface->pitch) != 0)
    Fail(path, std::string("cannot read the frame: ") + SDL_GetError());
  if (IMG_SavePNG(surface.get(), path.c_str()) != 0) Fail(path, IMG_GetError());
}

RgbaImage Screenshot::Read(const std::string& path) {
  SurfacePtr loaded(IMG_Load(path.c_str()), &SDL_FreeSurface);
  if (!loaded) Fail(path, IMG_GetError());
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), &SDL_FreeSurface);
  if (!rgba) Fail(path, SDL_GetError());
  RgbaImage image;
  image.widthPx = rgba->w;
  image.heightPx = rgba->h;
  const size_t rowBytes = static_cast<size_t>(rgba->w) * 4;
  image.rgba.resize(rowBytes * static_cast<size_t>(rgba->h));
  const auto* pixels = static_cast<const uint8_t*>(rgba->pixels);
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(image.rgba.data() + rowBytes * static_cast<size_t>(y), pixels + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch), rowBytes);
  return image;
}
