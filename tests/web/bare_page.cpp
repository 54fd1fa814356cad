// The bare page the browser test compares the game's start with: SDL alone, built with the
// same libraries as the game, loading one texture from its data package and drawing it on
// the browser's animation frames. Its first drawn frame notes the time since navigation
// in Module.firstFrameMs, as the game's page does (web/popwave-pre.js).

#include <SDL.h>
#include <SDL_image.h>
#include <emscripten.h>

#include <cstdio>

namespace {
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
int frames = 0;

void Frame() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
  }
  SDL_SetRenderDrawColor(renderer, 16, 24, 32, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
  if (++frames == 1) EM_ASM({ Module.firstFrameMs = performance.now(); });
  EM_ASM({ Module.frames = $0; }, frames);
}
}  // namespace

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::printf("bare page: SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare", 0, 0, 390, 844, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  SDL_Surface* image = IMG_Load("/texture.png");
  if (!window || !renderer || !image) {
    std::printf("bare page: cannot start: %s\n", SDL_GetError());
    return 1;
  }
  texture = SDL_CreateTextureFromSurface(renderer, image);
  SDL_FreeSurface(image);
  emscripten_set_main_loop(Frame, 0, 0);
  return 0;
}
