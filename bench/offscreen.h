#pragma once
// An offscreen software renderer for benchmarks: a 32-bit surface and SDL's software
// renderer drawing into it, so engine and baseline draw the same way without a window.

#include <SDL.h>

#include <stdexcept>
#include <string>

struct Offscreen {
  Offscreen(int widthPx, int heightPx) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, widthPx, heightPx, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) throw std::runtime_error(std::string("software renderer: ") + SDL_GetError());
  }
  ~Offscreen() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;

  SDL_Surface* surface;
  SDL_Renderer* renderer;
};
