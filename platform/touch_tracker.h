#pragma once
// Turns raw finger events (down, move, up, cancel) into per-frame touches with phases,
// the way the game reads them: a finger is Began in its first frame, Moved or Stationary
// while down, and Ended (or Canceled) in one last frame. A finger that goes down and up
// between two frames still shows as Began in one frame and Ended in the next, so a quick
// tap is never lost. Owned by a backend (the window's event pump, a scripted run).

#include <map>
#include <vector>

#include "platform/input.h"

class TouchTracker {
 public:
  void FingerDown(int fingerId, Vec2 position, float pressure);
  void FingerMove(int fingerId, Vec2 position, float pressure);
  void FingerUp(int fingerId, Vec2 position);
  void FingerCancel(int fingerId);

  // The touches of the frame about to run, in finger-down order.
  std::vector<Touch> NextFrame();
  bool AnyDown() const { return !fingers_.empty(); }

 private:
  struct Finger {
    Vec2 position;
    Vec2 reportedPosition;
    float pressure = 1.0f;
    bool reportedBegan = false;
    bool moved = false;
    bool ending = false;
    bool canceled = false;
    long order = 0;
  };
  std::map<int, Finger> fingers_;
  long nextOrder_ = 0;
};
