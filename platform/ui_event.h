#pragma once
// An event that UI controls raise (a button's click): listeners run in the order they
// were added, each time the event is invoked.

#include <functional>
#include <vector>

class UiEvent {
 public:
  using Listener = std::function<void()>;

  void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  int ListenerCount() const { return static_cast<int>(listeners_.size()); }
  void Invoke() const {
    // A listener may add listeners; those run from the next invocation on.
    const auto snapshot = listeners_;
    for (const auto& l : snapshot) l();
  }

 private:
  std::vector<Listener> listeners_;
};
