#pragma once
// The bot player: plays the game like a steady player, for tuning the economy and for soak
// runs. Each frame, before the UI reads the touches, it adds touches of its own: it
// presses the menu's start control, dismisses tutorial messages and the promotion once
// they may be dismissed, holds the nearest enemy with one finger (two when the field is
// busy) after a human reaction time, follows it as it drifts until it pops, taps bosses
// again and again, and presses play again on the game-over panel. With a run count it
// records every run (wave reached, cash earned, game time, wall time) and quits after the
// last one.

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/touch_tracker.h"
#include "platform/weak.h"

class Enemy;
class Game;
class Scene;

struct BotRun {
  int wave = 0;            // the wave the run was lost at
  int32_t cashEarned = 0;  // saved cash at the end minus at the start
  double gameSeconds = 0;
  double wallSeconds = 0;
};

class Bot {
 public:
  static constexpr float kReactionSeconds = 0.3f;      // from seeing something to touching it
  static constexpr float kReactionJitterSeconds = 0.2f;
  static constexpr float kBossTapSeconds = 0.12f;      // between taps on a boss
  static constexpr float kReadSeconds = 0.9f;          // a tutorial page or message is read
  static constexpr int kBusyField = 3;                 // enemies on the field for a second finger

  // runs 0: play on until the window closes.
  Bot(int runs, uint32_t seed);

  // One frame: adds the bot's touches to this frame's input. Call before the UI phase.
  void Feed(Scene& scene);

  const std::vector<BotRun>& runs() const { return runs_; }
  bool done() const { return wanted_ > 0 && static_cast<int>(runs_.size()) >= wanted_; }

  // "run 3: wave 7, cash +412, game 95.2 s, wall 1.4 s"
  static std::string RunLine(int number, const BotRun& run);
  // A table of every run and the mean, minimum and maximum of each column.
  static std::string SummaryTable(const std::vector<BotRun>& runs);

 private:
  struct Finger {
    int id = 0;
    bool down = false;
    bool boss = false;
    Weak<Enemy> target;
    Vec2 position;
    double readyAt = 0;  // unscaled time from which it may touch again
  };

  void PressControls(Scene& scene, double now);
  void Play(Scene& scene, Game& game, double now);
  void PlayFinger(Finger& finger, const std::vector<Enemy*>& enemies, const Finger& other, double now);
  void Release(Finger& finger, double now);
  void StartRun(Game& game, double now);
  void EndRun(Game& game);
  float Reaction();

  int wanted_;
  std::mt19937 random_;
  TouchTracker tracker_;
  Finger fingers_[2];
  // A tap on a control in progress: pressed this frame, released the next.
  struct Tap {
    bool down = false;
    Vec2 position;
  } tap_;
  std::string seenControl_;
  double seenAt_ = 0;
  double tapReadyAt_ = 0;
  Weak<Game> game_;            // the run being played
  bool runEnded_ = false;
  double runStartGameTime_ = 0;
  std::chrono::steady_clock::time_point runStartWall_;
  std::vector<BotRun> runs_;
};
