#include "platform/sdl/sdl_device.h"

#include <SDL.h>

#include <stdexcept>

#include "platform/headless/null_audio_output.h"
#include "platform/log.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_audio_output.h"
#include "platform/sdl/sdl_renderer.h"

namespace {
constexpr int kMinWindowWidth = 180;
constexpr int kMinWindowHeight = 320;
// Vsync counts as holding when presents come at least this fraction of a refresh apart.
constexpr double kVsyncHoldsFraction = 0.7;
constexpr int kVsyncSampleFrames = 60;

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + SDL_GetError()); }
}  // namespace

SdlDevice::SdlDevice() = default;

SdlDevice::~SdlDevice() { Close(); }

void SdlDevice::Open(const DeviceOptions& options) {
  Close();
  options_ = options;
  fullscreen_ = options.fullscreen;
  windowedWidth_ = options.widthPx;
  windowedHeight_ = options.heightPx;
  // One tap is one event: no mouse events made from touches, no touches made from the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (options.headless) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) Fail("cannot start the video system");
  videoStarted_ = true;
  OpenWindow();
  CreateRenderer();
  drawer_ = std::make_unique<SdlRenderer>(renderer_);

  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 && mode.refresh_rate > 0)
    refreshHz_ = mode.refresh_rate;
  SDL_RendererInfo info;
  SDL_GetRendererInfo(renderer_, &info);
  OutputSize output = OutputSizePx();
  Log::Info("video: ", SDL_GetCurrentVideoDriver(), ", ", info.name, " renderer, vsync ", vsync_ ? "on" : "off",
            ", output ", output.widthPx, "x", output.heightPx, " px");
  SDL_DisableScreenSaver();
}

void SdlDevice::OpenWindow() {
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.widthPx,
                             options_.heightPx, flags);
  if (!window_) Fail("cannot open a window");
  SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
}

void SdlDevice::CreateRenderer() {
  if (!options_.headless) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) Log::Warning("no accelerated renderer (", SDL_GetError(), "); drawing in software");
  }
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) Fail("cannot create a renderer");
  SDL_RendererInfo info;
  // The software renderer may claim vsync, but only a GPU present waits for the display.
  vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
           (info.flags & SDL_RENDERER_SOFTWARE) == 0;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlDevice::Close() {
  drawer_.reset();  // its textures belong to the renderer
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  videoStarted_ = false;
}

bool SdlDevice::PollInput(TouchTracker& touches, InputState& state) {
  input_.BeginPoll(CurrentViewport());
  state.backPressed = false;  // a back press counts for the frame after the poll that saw it
  const bool wasPaused = IsPaused();
  bool keepRunning = true;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    // Pressing on the window means the player is back, even where no focus event will come
    // (X11 without a window manager never hands the focus back after it was lost).
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_FINGERDOWN || event.type == SDL_KEYDOWN) focused_ = true;
    if (input_.Handle(event, touches, state)) continue;
    switch (event.type) {
      case SDL_QUIT:
        keepRunning = false;
        break;
      case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window.event, touches);
        break;
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_F11 && !event.key.repeat) ToggleFullscreen();
        break;
      case SDL_APP_DIDENTERBACKGROUND:
        minimised_ = true;
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        minimised_ = false;
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        drawer_->textures().Clear();
        break;
      default:
        break;
    }
  }
  state.pressureSupported = SdlInput::ReportsPressure();
  NotePause(wasPaused);
  return keepRunning;
}

void SdlDevice::HandleWindowEvent(int windowEvent, TouchTracker& touches) {
  switch (windowEvent) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      minimised_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      minimised_ = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focused_ = false;
      input_.CancelAll(touches);  // no finger stays held while the game cannot see it lift
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focused_ = true;
      break;
    default:
      break;
  }
}

void SdlDevice::NotePause(bool wasPaused) {
  if (IsPaused() == wasPaused) return;
  if (IsPaused()) {
    SDL_EnableScreenSaver();
  } else {
    SDL_DisableScreenSaver();
    lastPresentSeconds_ = 0;  // the pause is no frame interval
  }
}

void SdlDevice::ToggleFullscreen() {
  // Our own flag and size, not the window's: without a window manager to confirm the switch
  // SDL keeps neither, and the window would come back at the screen's size.
  if (!fullscreen_) SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
  if (SDL_SetWindowFullscreen(window_, fullscreen_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    Log::Warning("cannot switch fullscreen: ", SDL_GetError());
    return;
  }
  fullscreen_ = !fullscreen_;
  if (!fullscreen_) SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
}

void SdlDevice::WaitForEvent(double timeoutSeconds) {
  SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutSeconds * 1000.0));
}

SdlInput::Viewport SdlDevice::CurrentViewport() const {
  SdlInput::Viewport viewport;
  SDL_GetWindowSize(window_, &viewport.windowWidth, &viewport.windowHeight);
  OutputSize output = OutputSizePx();
  viewport.outputWidthPx = output.widthPx;
  viewport.outputHeightPx = output.heightPx;
  return viewport;
}

OutputSize SdlDevice::OutputSizePx() const {
  OutputSize size;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &size.widthPx, &size.heightPx);
  return size;
}

void SdlDevice::PrepareDrawList(DrawList& list) { drawer_->Prepare(list, OutputSizePx().heightPx); }

void SdlDevice::Draw(const DrawList& list) { drawer_->Draw(list); }

void SdlDevice::SaveScreenshot(const std::string& path) { Screenshot::Save(renderer_, path); }

void SdlDevice::Present() {
  SDL_RenderPresent(renderer_);
  CheckVsyncHolds();
}

void SdlDevice::CheckVsyncHolds() {
  if (!vsync_) return;
  const double now = NowSeconds();
  if (lastPresentSeconds_ > 0) {
    presentIntervalsSeconds_ += now - lastPresentSeconds_;
    ++presentIntervals_;
  }
  lastPresentSeconds_ = now;
  if (presentIntervals_ < kVsyncSampleFrames) return;
  if (presentIntervalsSeconds_ / presentIntervals_ < kVsyncHoldsFraction / refreshHz_) {
    vsync_ = false;
    Log::Info("video: presents do not wait for the display; frames are paced by the clock");
  }
  presentIntervalsSeconds_ = 0;
  presentIntervals_ = 0;
}

bool SdlDevice::PresentPaces(int targetFps) const {
  if (!vsync_) return false;
  return targetFps <= 0 || targetFps >= refreshHz_ - 1;
}

std::unique_ptr<AudioOutput> SdlDevice::CreateAudioOutput() {
  if (options_.headless) return std::make_unique<NullAudioOutput>();
  return std::make_unique<SdlAudioOutput>();
}

double SdlDevice::NowSeconds() const {
  static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
}

void SdlDevice::SleepSeconds(double seconds) {
  if (seconds <= 0) return;
  const double deadline = NowSeconds() + seconds;
  // SDL_Delay may oversleep by about a millisecond; the rest is waited out on the counter.
  if (seconds > 0.002) SDL_Delay(static_cast<Uint32>((seconds - 0.0015) * 1000.0));
  while (NowSeconds() < deadline) {
  }
}
