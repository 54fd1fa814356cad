#pragma once
// The SDL device: a resizable window (or, headless, SDL's dummy video driver with the
// software renderer), drawn at the renderer's real output size in pixels, its input turned
// into the touch stream by SdlInput, its sound on SDL's audio device. Pauses while the window
// is minimised or unfocused and lets the screensaver run meanwhile; F11 toggles desktop
// fullscreen. The application owns it; SDL's video subsystem lives as long as it is open.

#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/sdl/sdl_input.h"

struct SDL_Window;
struct SDL_Renderer;
class SdlRenderer;

class SdlDevice final : public Device {
 public:
  SdlDevice();
  ~SdlDevice() override;
  SdlDevice(const SdlDevice&) = delete;
  SdlDevice& operator=(const SdlDevice&) = delete;

  void Open(const DeviceOptions& options) override;
  void Close() override;

  bool PollInput(TouchTracker& touches, InputState& state) override;
  bool IsPaused() const override { return minimised_ || !focused_; }
  void WaitForEvent(double timeoutSeconds) override;

  OutputSize OutputSizePx() const override;
  void PrepareDrawList(DrawList& list) override;
  void Draw(const DrawList& list) override;
  void SaveScreenshot(const std::string& path) override;
  void Present() override;
  bool PresentPaces(int targetFps) const override;

  std::unique_ptr<AudioOutput> CreateAudioOutput() override;

  double NowSeconds() const override;
  void SleepSeconds(double seconds) override;

 private:
  void OpenWindow();
  void CreateRenderer();
  void HandleWindowEvent(int windowEvent, TouchTracker& touches);
  void ToggleFullscreen();
  void NotePause(bool wasPaused);
  void CheckVsyncHolds();
  SdlInput::Viewport CurrentViewport() const;

  DeviceOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlRenderer> drawer_;
  SdlInput input_;
  bool videoStarted_ = false;
  bool fullscreen_ = false;
  int windowedWidth_ = 0;  // the window's size before it went fullscreen
  int windowedHeight_ = 0;
  bool minimised_ = false;
  bool focused_ = true;  // without a window manager no focus event may ever come
  bool vsync_ = false;
  int refreshHz_ = 60;
  // Present-to-present timing, to catch drivers that accept vsync but do not wait.
  double lastPresentSeconds_ = 0;
  double presentIntervalsSeconds_ = 0;
  int presentIntervals_ = 0;
};
