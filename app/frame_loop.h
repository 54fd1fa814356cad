#pragma once
// The frame loop: each frame it takes the device's input into the touch stream (plus the
// touch script's events that are due), sets the screen size, runs the engine's frame, has
// the engine build the frame's draw list and the device draw and show it; then it waits for
// the next frame at the target frame rate. A window shows every frame; a headless run draws
// only the frames something reads (the screenshot), so a scripted run simulates as fast as
// the game logic allows. While the device is paused it runs no frames, silences the sound
// and sleeps. In a browser the same frame body runs on the browser's animation frames.
// main owns it for one run.

#include <optional>
#include <string>

#include "platform/device.h"
#include "platform/engine.h"
#include "platform/headless/touch_script.h"
#include "platform/primary_pointer.h"
#include "platform/render/draw_list.h"
#include "platform/screen.h"
#include "platform/touch_tracker.h"

struct FrameLoopOptions {
  int frames = 0;                 // stop after this many frames; 0: until quit
  float fixedDeltaSeconds = 0;    // frame time; 0: the real clock
  bool paced = true;              // wait for the target frame rate (off: as fast as it goes)
  std::string screenshotPath;     // the last frame goes here as a PNG; empty: none
  TouchScript* script = nullptr;  // touches to play on the unscaled clock; may be null
  // Draw and present every frame (a window). Off: only the screenshot frame is drawn.
  bool drawEveryFrame = true;
  // A phone's notch and bars on a desktop: the safe area the screen reports. None: all of it.
  std::optional<ScreenInsets> safeInsets;
};

class FrameLoop {
 public:
  FrameLoop(Engine& engine, Device& device, FrameLoopOptions options);

  // Runs until the window closes, the game quits, or the frame count is reached. Returns
  // the number of frames run. In a browser it hands the frames to the browser's animation
  // frames and returns 0 at once; the loop and what it uses must stay alive after that.
  int Run();
  // Frames drawn by the last Run.
  int FramesDrawn() const { return framesDrawn_; }
  // Whether a backend that can hold the display awake should now: the game asks for it
  // (Screen::KeepAwake) and game time runs (a paused run lets the screen dim).
  static bool ScreenShouldStayAwake();

 private:
  enum class Step { Ran, Paused, Quit };
  // The body of every frame, in a window, headless and in a browser: the device's input,
  // the screen's size, the engine's frame, and with draw the drawing (then the screenshot
  // when screenshot is set) and the present. Paused, it runs nothing and silences the sound.
  Step RunOneFrame(bool draw, bool screenshot);
  // The engine's draw list of the current scene, drawn by the device.
  void DrawFrame();
  // The primary pointer follows the first finger down until it lifts (the mouse is a finger).
  void DeliverInput();
  void PaceToTargetRate();
  void SetPaused(bool paused);
#ifdef __EMSCRIPTEN__
  // One frame on the browser's animation frame (the browser paces it; nothing blocks).
  void RunWebFrame();
#endif
  // Native only: between paused frames, the wait for an event.
  void WaitWhilePaused();

  Engine& engine_;
  Device& device_;
  FrameLoopOptions options_;
  TouchTracker touches_;
  PrimaryPointer pointer_;
  bool pausedSound_ = false;
  double lastFrameSeconds_ = 0;
  double deadlineSeconds_ = 0;
  int framesDrawn_ = 0;
  DrawList list_;  // rebuilt for every frame drawn
};
