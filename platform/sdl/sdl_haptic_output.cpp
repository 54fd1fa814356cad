/*
 * Probes SDL's haptic devices in order and keeps the first that can rumble. A successful Open
 * leaves one reference on the haptic subsystem, which the returned object gives back when
 * destroyed.
 */
#include "platform/sdl/sdl_haptic_output.h"

#include <SDL.h>

std::unique_ptr<HapticOutput> SdlHapticOutput::Open() {
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return nullptr;
  for (int i = 0; i < SDL_NumHaptics(); ++i) {
    SDL_Haptic* haptic = SDL_HapticOpen(i);
    if (!haptic) continue;
    // Rumble must be initialised here, because SDL_HapticRumblePlay fails without it.
    if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0)
      return std::unique_ptr<HapticOutput>(new SdlHapticOutput(haptic));
    SDL_HapticClose(haptic);
  }
  SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  return nullptr;
}

SdlHapticOutput::~SdlHapticOutput() {
  // The device is closed while its subsystem is still running.
  SDL_HapticClose(haptic_);
  SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlHapticOutput::Rumble(float strength, uint32_t milliseconds) {
  SDL_HapticRumblePlay(haptic_, strength, milliseconds);
}

#ifndef __EMSCRIPTEN__
std::unique_ptr<HapticOutput> OpenDeviceHapticOutput() { return SdlHapticOutput::Open(); }
#endif
