#pragma once
// A touch script: timed finger events from a text file, played into a TouchTracker at their
// time on the game clock, so a headless run touches the screen the same way every time.
// The application owns the script of a run (--script FILE).
//
// One event per line:   time_seconds finger_id phase x_px y_px pressure
//   time_seconds  game seconds since the run began; never earlier than the line before
//   finger_id     an integer; one finger is down from its "began" to its "ended"/"canceled"
//   phase         began, moved, ended or canceled (any case)
//   x_px y_px     pixels from the lower-left corner of the screen
//   pressure      the reading, 0 or more (1.0 is what devices without pressure report)
// Blank lines are skipped and "#" starts a comment that runs to the end of the line.
// A file larger than kMaxScriptBytes, or a directory, is an error.

#include <cstddef>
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

  // Feeds tracker every event not fed yet whose time is at or before gameTimeSeconds, in
  // script order.
  void FeedUntil(double gameTimeSeconds, TouchTracker& tracker);
  bool Finished() const { return next_ >= events_.size(); }

 private:
  std::vector<ScriptedTouch> events_;
  size_t next_ = 0;
};
