/*
 * Records each accepted pulse, then passes it to one process-wide output that is either installed
 * or opened by the first pulse.
 */
#include "platform/haptics.h"

#include <algorithm>

namespace {
struct HapticsState {
  std::unique_ptr<HapticOutput> output;
  bool chosen = false;  // an output was installed or the device's opened (maybe none)
  std::vector<HapticPulse> recent;
};

HapticsState& State() {
  static HapticsState state;
  return state;
}
}  // namespace

void Haptics::Pulse(float strength, uint32_t milliseconds) {
  strength = std::clamp(strength, 0.0f, 1.0f);
  if (strength <= 0 || milliseconds == 0) return;
  HapticsState& s = State();
  // At 64 entries the oldest goes before the 65th is added.
  if (s.recent.size() == kMaxRecentPulses) s.recent.erase(s.recent.begin());
  s.recent.push_back({strength, milliseconds});
  if (!s.chosen) {
    s.output = OpenDeviceHapticOutput();
    // Set even when the result is null, so a machine without a device is probed once.
    s.chosen = true;
  }
  if (s.output) s.output->Rumble(strength, milliseconds);
}

void Haptics::UseOutput(std::unique_ptr<HapticOutput> output) {
  HapticsState& s = State();
  s.output = std::move(output);
  // Keeps a later Pulse from replacing an installed null.
  s.chosen = true;
}

std::vector<HapticPulse> Haptics::RecentPulses() { return State().recent; }

void Haptics::ClearRecentPulses() { State().recent.clear(); }
