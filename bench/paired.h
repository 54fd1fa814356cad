#pragma once
// Paired timing for benchmarks whose figure is a ratio of two sides run in the same
// process (the engine and a bare loop doing the same work): each repetition times a block
// of frames of one side and then of the other, the order alternating from one repetition
// to the next, so the load other programs put on the machine falls on both sides alike.
// The ratio is taken pair by pair and read with its spread (bench/spread.h).

#include <chrono>
#include <functional>

struct PairTimes {
  double firstSeconds = 0;   // per frame
  double secondSeconds = 0;  // per frame
  double Ratio() const { return secondSeconds > 0 ? firstSeconds / secondSeconds : 0; }
};

// Runs frames frames of first and of second (second first when pairIndex is odd); returns
// the wall time per frame of each.
inline PairTimes TimePair(int pairIndex, int frames, const std::function<void()>& first, const std::function<void()>& second) {
  auto block = [frames](const std::function<void()>& side) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) side();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
  };
  PairTimes times;
  if (pairIndex % 2 == 0) {
    times.firstSeconds = block(first);
    times.secondSeconds = block(second);
  } else {
    times.secondSeconds = block(second);
    times.firstSeconds = block(first);
  }
  return times;
}
