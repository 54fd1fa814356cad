#pragma once
// An event that one object raises and others listen to (a button's click, a pop the wave
// loop paid for): listeners run in the order they were added, each time the event is
// invoked, with the event's arguments. The object that raises it owns it; a listener that
// names another object must outlive the event or check that its target is still there.

#include <functional>
#include <utility>
#include <vector>

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  int ListenerCount() const { return static_cast<int>(listeners_.size()); }
  void Invoke(Args... args) const {
    // A listener may add listeners; those run from the next invocation on.
    const auto snapshot = listeners_;
    for (const auto& l : snapshot) l(args...);
  }

 private:
  std::vector<Listener> listeners_;
};
