#pragma once
// Haptics: short vibration pulses on the device, one process-wide service behind static
// calls. The output is the device's: the first rumble-capable haptic device through SDL
// natively, the page's vibration call in a browser; a machine with neither, and a headless
// run, feel nothing and report nothing. Tests install an output of their own. Main thread
// only.

#include <cstdint>
#include <memory>
#include <vector>

// A device that can vibrate. Owned by Haptics once installed.
class HapticOutput {
 public:
  virtual ~HapticOutput() = default;
  // One pulse: strength in (0, 1], length in milliseconds.
  virtual void Rumble(float strength, uint32_t milliseconds) = 0;
};

struct HapticPulse {
  float strength = 0;
  uint32_t milliseconds = 0;
};

class Haptics {
 public:
  static constexpr size_t kMaxRecentPulses = 64;

  // One pulse on the current output. Strength is clamped to [0, 1]; a pulse of strength 0
  // or no length does nothing. The first pulse opens the device's output unless one was
  // installed.
  static void Pulse(float strength, uint32_t milliseconds);

  // Makes output (possibly null: pulses go nowhere) the current output, closing the last.
  static void UseOutput(std::unique_ptr<HapticOutput> output);

  // The latest pulses asked for, oldest first, at most kMaxRecentPulses, whether or not a
  // device felt them; for tests and diagnostics.
  static std::vector<HapticPulse> RecentPulses();
  static void ClearRecentPulses();
};

// The output of this build's device (SDL natively, the page in a browser); null when the
// machine has no device that can vibrate. Defined by the backend.
std::unique_ptr<HapticOutput> OpenDeviceHapticOutput();
