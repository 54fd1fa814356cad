// The browser's haptic output: the page's vibration call (navigator.vibrate), where the
// browser has one; it takes a length only, so strength is left to the device.
#include "platform/haptics.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace {
// clang-format off
EM_JS(int, popwave_can_vibrate, (), {
  return typeof navigator !== "undefined" && typeof navigator.vibrate === "function" ? 1 : 0;
});
EM_JS(void, popwave_vibrate, (int milliseconds), {
  try { navigator.vibrate(milliseconds); } catch (e) {}
});
// clang-format on

class WebHapticOutput : public HapticOutput {
 public:
  void Rumble(float, uint32_t milliseconds) override { popwave_vibrate(static_cast<int>(milliseconds)); }
};
}  // namespace

std::unique_ptr<HapticOutput> OpenDeviceHapticOutput() {
  if (!popwave_can_vibrate()) return nullptr;
  return std::make_unique<WebHapticOutput>();
}
#endif
