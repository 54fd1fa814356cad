#pragma once
// The native haptic output: the first haptic device SDL finds that can rumble (a phone's
// vibration motor, a game pad). Opened on the first pulse; with no such device there is
// no output and pulses are silent. Owned by Haptics.

#include <cstdint>

#include "platform/haptics.h"

struct _SDL_Haptic;

class SdlHapticOutput : public HapticOutput {
 public:
  // The output of the first device that can rumble, or null (no device, no haptic system).
  static std::unique_ptr<HapticOutput> Open();
  ~SdlHapticOutput() override;

  void Rumble(float strength, uint32_t milliseconds) override;

 private:
  explicit SdlHapticOutput(_SDL_Haptic* haptic) : haptic_(haptic) {}
  _SDL_Haptic* haptic_;
};
