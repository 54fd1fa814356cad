#pragma once
// A touch script: timed finger events from a text file, played into a TouchTracker at their
// time on the unscaled frame clock (a paused game still gets its touches), so a headless
// run touches the screen the same way every time.
// The application owns the script of a run (--script FILE).
//
// One event per line:   time_seconds finger_id phase x_px y_px pressure
//   time_seconds  unscaled seconds since the run began; never earlier than the line before
//   finger_id     an integer; one finger is down from its "began" to its "ended"/"canceled"
//   phase         began, moved, ended or canceled (any case)
//   x_px y_px     pixels from the lower-left corner of the screen
//   pressure      the reading, 0 or more (1.0 is what devices without pressure report)
// Blank lines are skipped and "#" starts a comment that runs to the end of the line.
// A file larger than kMaxScriptBytes, or a directory, is an error.
//
// A line may name a control instead of a position:   time_seconds finger_id phase @name pressure
// meaning the centre of that control's rect when the line plays. A name the resolver does
// not know stops the run with FILE:LINE.

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"
#include "platform/touch_tracker.h"

// A script that cannot be played; what() is "FILE:LINE: what is wrong" (or "FILE: reason"
// when the file cannot be read).
class TouchScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ScriptedTouch {
  double timeSeconds = 0;
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;  // Began, Moved, Ended or Canceled
  Vec2 positionPx;
  float pressure = 1;
  int line = 0;  // where it was written, counted from 1
  std::string control;  // non-empty: the position is this control's centre when it plays
};

class TouchScript {
 public:
  // Load refuses larger files: a script of this size already holds some 100,000 events.
  static constexpr size_t kMaxScriptBytes = 4 * 1024 * 1024;

  // Parses a whole script; fileName only names it in errors. Throws TouchScriptError.
  static TouchScript Parse(std::string_view text, const std::string& fileName);
  // Reads and parses the file at path. Throws TouchScriptError.
  static TouchScript Load(const std::string& path);

  const std::vector<ScriptedTouch>& events() const { return events_; }

  // The screen position (pixels from the lower-left corner) of a named control, or nothing
  // when no shown control has that name.
  using ControlResolver = std::function<std::optional<Vec2>(const std::string& name)>;
  void SetControlResolver(ControlResolver resolver) { resolver_ = std::move(resolver); }

  // Feeds tracker every event not fed yet whose time is at or before gameTimeSeconds, in
  // script order.
  void FeedUntil(double gameTimeSeconds, TouchTracker& tracker);
  bool Finished() const { return next_ >= events_.size(); }

 private:
  std::vector<ScriptedTouch> events_;
  size_t next_ = 0;
  std::string fileName_;
  ControlResolver resolver_;
};
