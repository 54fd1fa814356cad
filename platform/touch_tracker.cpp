/*
 * Finger events only edit a record per finger; NextFrame turns each record into one touch and
 * clears its moved flag. Several moves between two frames therefore merge into one, with the delta
 * measured from the last reported position. An ended finger stays in the map until a frame has
 * reported its end, so AnyDown stays true until then.
 */
#include "platform/touch_tracker.h"

#include <algorithm>

void TouchTracker::FingerDown(int fingerId, Vec2 position, float pressure) {
  auto it = fingers_.find(fingerId);
  if (it != fingers_.end() && !it->second.ending) {
    // A repeated down for a finger already down is a move.
    FingerMove(fingerId, position, pressure);
    return;
  }
  if (it != fingers_.end()) fingers_.erase(it);  // its end was never reported; the new touch replaces it
  Finger f;
  f.position = f.reportedPosition = position;
  f.pressure = pressure;
  f.order = nextOrder_++;
  fingers_[fingerId] = f;
}

void TouchTracker::FingerMove(int fingerId, Vec2 position, float pressure) {
  auto it = fingers_.find(fingerId);
  // A move never starts a touch, and one that arrives after the up is dropped so it cannot shift
  // the final position.
  if (it == fingers_.end() || it->second.ending) return;
  it->second.position = position;
  it->second.pressure = pressure;
  it->second.moved = true;
}

void TouchTracker::FingerUp(int fingerId, Vec2 position) {
  auto it = fingers_.find(fingerId);
  if (it == fingers_.end()) return;
  it->second.position = position;
  it->second.ending = true;
}

void TouchTracker::FingerCancel(int fingerId) {
  auto it = fingers_.find(fingerId);
  if (it == fingers_.end()) return;
  it->second.ending = true;
  it->second.canceled = true;
}

std::vector<Touch> TouchTracker::NextFrame() {
  std::vector<std::pair<long, Touch>> ordered;
  std::vector<int> finished;
  for (auto& [id, f] : fingers_) {
    Touch t;
    t.fingerId = id;
    t.position = f.position;
    t.deltaPosition = f.position - f.reportedPosition;
    t.pressure = f.pressure;
    // Tested before ending, so a finger already lifted is not yet put in finished and survives to
    // report its end next frame.
    if (!f.reportedBegan) {
      t.phase = TouchPhase::Began;
      t.deltaPosition = {};
      f.reportedBegan = true;
    } else if (f.ending) {
      t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
      finished.push_back(id);
    } else {
      // A finger that went from 10 to 15 and back to 10 since the last frame has a zero delta and
      // is Stationary.
      t.phase = f.moved && (t.deltaPosition.x != 0 || t.deltaPosition.y != 0) ? TouchPhase::Moved : TouchPhase::Stationary;
    }
    f.reportedPosition = f.position;
    f.moved = false;
    ordered.emplace_back(f.order, t);
  }
  // Erased after the loop, because erasing the current entry inside it would invalidate the loop's
  // iterator.
  for (int id : finished) fingers_.erase(id);
  std::sort(ordered.begin(), ordered.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<Touch> touches;
  touches.reserve(ordered.size());
  for (auto& [order, t] : ordered) touches.push_back(t);
  return touches;
}
