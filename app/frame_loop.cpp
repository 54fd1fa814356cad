#include "app/frame_loop.h"

#include <algorithm>

#include "platform/audio.h"
#include "platform/input_backend.h"
#include "platform/log.h"
#include "platform/screen.h"
#include "platform/time.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/browser_storage.h"
#include "platform/web/web_page.h"
#endif

namespace {
constexpr double kPausedWaitSeconds = 0.1;
}

FrameLoop::FrameLoop(Engine& engine, Device& device, FrameLoopOptions options)
    : engine_(engine), device_(device), options_(std::move(options)) {}

int FrameLoop::Run() {
#ifdef __EMSCRIPTEN__
  // The browser calls each frame from its animation frames; this returns at once and the
  // caller keeps the loop alive.
  lastFrameSeconds_ = device_.NowSeconds();
  WebPage::RunOnAnimationFrames([](void* self) { static_cast<FrameLoop*>(self)->RunWebFrame(); }, this);
  return 0;
#endif
  int frames = 0;
  framesDrawn_ = 0;
  lastFrameSeconds_ = deadlineSeconds_ = device_.NowSeconds();
  for (;;) {
    const bool last = frames + 1 == options_.frames;
    const bool screenshot = last && !options_.screenshotPath.empty();
    const Step step = RunOneFrame(options_.drawEveryFrame || screenshot, screenshot);
    if (step == Step::Quit) break;
    if (step == Step::Paused) {
      WaitWhilePaused();
      continue;
    }
    ++frames;
    if (last) return frames;
    if (options_.paced) PaceToTargetRate();
  }
  // Closed by hand: the screenshot shows the scene as it was left.
  if (!options_.screenshotPath.empty() && engine_.HasScene()) {
    DrawFrame();
    device_.SaveScreenshot(options_.screenshotPath);
  }
  SetPaused(false);
  return frames;
}

FrameLoop::Step FrameLoop::RunOneFrame(bool draw, bool screenshot) {
  if (engine_.QuitRequested() || !device_.PollInput(touches_, InputBackend::State())) return Step::Quit;
#ifdef __EMSCRIPTEN__
  // A hidden tab gets no animation frames: that time is no frame time.
  if (WebPage::TakeWasHidden()) lastFrameSeconds_ = device_.NowSeconds();
#endif
  if (device_.IsPaused()) {
    SetPaused(true);
    lastFrameSeconds_ = device_.NowSeconds();  // the pause is no frame time
    return Step::Paused;
  }
  SetPaused(false);
  DeliverInput();
#ifdef __EMSCRIPTEN__
  WebPage::NoteDeviceTouches(InputBackend::State().touches);
#endif
  const OutputSize output = device_.OutputSizePx();
  Screen::SetSize(output.widthPx, output.heightPx);
  if (options_.safeInsets) Screen::SetSafeArea(options_.safeInsets->Inside(output.widthPx, output.heightPx));
#ifdef __EMSCRIPTEN__
  Screen::SetSafeArea(WebPage::SafeAreaPx(output.widthPx, output.heightPx));
#endif
  const double now = device_.NowSeconds();
  const double realDelta = options_.fixedDeltaSeconds > 0 ? options_.fixedDeltaSeconds : now - lastFrameSeconds_;
  lastFrameSeconds_ = now;
  engine_.RunFrame(static_cast<float>(realDelta));
  if (draw) {
    DrawFrame();
    if (screenshot) device_.SaveScreenshot(options_.screenshotPath);
    device_.Present();
  }
#ifdef __EMSCRIPTEN__
  BrowserStorage::PersistWrites();  // this frame's saves go to IndexedDB before the next frame
  WebPage::NoteGameState(ScreenShouldStayAwake(), engine_.HasScene() ? engine_.scene().buildIndex() : -1);
#endif
  return Step::Ran;
}

void FrameLoop::DrawFrame() {
  const OutputSize output = device_.OutputSizePx();
  device_.PrepareDrawList(list_);
  engine_.BuildDrawList(output.widthPx, output.heightPx, list_);
  device_.Draw(list_);
  ++framesDrawn_;
}

void FrameLoop::DeliverInput() {
  InputState& state = InputBackend::State();
  if (options_.script) {
    // Real (unscaled) time: a paused game stops game time, and a script must still be able
    // to press the control that resumes it.
    options_.script->FeedUntil(Time::UnscaledTime(), touches_);
    state.pressureSupported = true;  // a script gives real pressure readings
  }
  state.touches = touches_.NextFrame();
  pointer_.Update(state);
}

void FrameLoop::WaitWhilePaused() {
  device_.WaitForEvent(kPausedWaitSeconds);
  // The pause is no frame time: the next frame starts the clock afresh.
  lastFrameSeconds_ = deadlineSeconds_ = device_.NowSeconds();
}

void FrameLoop::SetPaused(bool paused) {
  if (paused == pausedSound_) return;
  pausedSound_ = paused;
  Audio::Pause(paused);
  // A paused game writes no new lines, so the buffered ones go out now rather than at exit.
  if (paused) Log::Flush();
}

void FrameLoop::PaceToTargetRate() {
  const int fps = Time::TargetFrameRate();
  const double now = device_.NowSeconds();
  if (fps <= 0 || device_.PresentPaces(fps)) {
    deadlineSeconds_ = now;
    return;
  }
  const double period = 1.0 / fps;
  // Deadlines advance by whole periods so the rate holds on average; a frame that ran late
  // lets at most one period be caught up, never a burst of frames.
  deadlineSeconds_ = std::max(deadlineSeconds_ + period, now - period);
  if (deadlineSeconds_ > now) device_.SleepSeconds(deadlineSeconds_ - now);
}

bool FrameLoop::ScreenShouldStayAwake() { return Screen::KeepAwake() && Time::TimeScale() > 0; }

#ifdef __EMSCRIPTEN__
void FrameLoop::RunWebFrame() {
  if (RunOneFrame(true, false) != Step::Quit) return;
  WebPage::StopFrames();
  SetPaused(false);
}
#endif
