#pragma once
// The backend contract, written down once: what a device supplies to the frame loop. A device
// opens a drawing surface, turns its input events into the raw finger events of the touch
// stream, draws the frames it is given as draw lists (never a scene) and shows them,
// supplies the sound output, and keeps the real clock. The SDL window
// (platform/sdl/sdl_device.h) is one implementation; the application owns the one device
// of a run and keeps it open for as long as the engine draws through it.

#include <memory>
#include <string>

#include "platform/audio/audio_output.h"
#include "platform/input.h"
#include "platform/touch_tracker.h"

struct DrawList;

struct DeviceOptions {
  std::string title = "Popwave";
  // Window size in screen coordinates; on a high-density screen the drawing surface has
  // more pixels than this (see OutputSizePx).
  int widthPx = 540;
  int heightPx = 960;
  bool fullscreen = false;  // desktop fullscreen (the screen's own resolution, no mode change)
  // No visible window: an offscreen surface with software rendering, so every run draws the
  // same pixels; no sound device. For tests and CI.
  bool headless = false;
};

struct OutputSize {
  int widthPx = 0;
  int heightPx = 0;
};

class Device {
 public:
  virtual ~Device() = default;

  // Opens the surface. Throws std::runtime_error with a one-line reason when it cannot.
  virtual void Open(const DeviceOptions& options) = 0;
  // Closes the surface; safe to repeat. Draw, Present and SaveScreenshot need it open.
  virtual void Close() = 0;

  // Handles every pending event: fingers and the mouse (as one finger) go to touches as raw
  // finger events in pixels from the lower-left corner of the output; the hovering pointer's
  // position, whether touch pressure is reported and whether the back control was pressed
  // during this poll go to state. Returns false once the user has asked to quit (closed the
  // window).
  virtual bool PollInput(TouchTracker& touches, InputState& state) = 0;
  // True while the game should stand still: the window is minimised or lost the focus.
  virtual bool IsPaused() const = 0;
  // Sleeps until an event arrives or timeoutSeconds have passed (the paused loop's wait).
  virtual void WaitForEvent(double timeoutSeconds) = 0;

  // The drawing surface in pixels (the real output, not window coordinates).
  virtual OutputSize OutputSizePx() const = 0;
  // Settles what a draw list built for this device at the current output size needs to
  // know before it is built: which sprites the device draws without blending
  // (DrawList::spriteIsOpaque), at the density it rasterises for that output. Call before
  // each build of a list it is to draw.
  virtual void PrepareDrawList(DrawList& list) = 0;
  // Draws list onto the back buffer; does not show it. The sprites and bitmaps the list
  // names must stay alive until this returns.
  virtual void Draw(const DrawList& list) = 0;
  // Writes the back buffer as a PNG file. Call after Draw and before Present, while the
  // buffer still holds the frame. Throws std::runtime_error("<path>: <reason>").
  virtual void SaveScreenshot(const std::string& path) = 0;
  // Shows the back buffer.
  virtual void Present() = 0;
  // True when Present itself waits for a display refresh close to targetFps, so the loop
  // needs no limiter of its own.
  virtual bool PresentPaces(int targetFps) const = 0;

  // The sound output for Audio::UseOutput: the device's speaker, or a silent one.
  virtual std::unique_ptr<AudioOutput> CreateAudioOutput() = 0;

  // The real clock: monotonic seconds since an arbitrary start.
  virtual double NowSeconds() const = 0;
  virtual void SleepSeconds(double seconds) = 0;
};
