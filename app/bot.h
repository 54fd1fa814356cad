#pragma once
// The bot player: plays the game like a human player, for tuning the economy and for soak
// runs. Each frame, before the UI reads the touches, it adds touches of its own: it
// presses the menu's start control, dismisses tutorial messages and the promotion once
// they may be dismissed, holds the nearest enemy with one finger (two when the field is
// busy) after a human reaction time, holds it until it pops, taps bosses again and again,
// and presses play again on the game-over panel. How well it plays is its BotSkill. With a
// run count it records every run (wave reached, cash earned, game time, wall time) and
// quits after the last one.
//
// In a career (a BotCareer given) it goes back to the menu after each run instead and
// presses what the career says there (the shops' own controls) before it starts the next
// run; after the last run's visit it quits.

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/bot_career.h"
#include "app/bot_skill.h"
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
  static constexpr float kReactionSeconds = 0.3f;      // before pressing a control once it shows
  static constexpr float kReadSeconds = 0.9f;          // a tutorial page or message is read

  // runs 0: play on until the window closes. career, when given, must outlive the bot and
  // sets the number of runs.
  Bot(int runs, uint32_t seed, BotSkill skill = BotSkill::Steady(), BotCareer* career = nullptr);

  // One frame: adds the bot's touches to this frame's input. Call before the UI phase.
  void Feed(Scene& scene);

  const std::vector<BotRun>& runs() const { return runs_; }
  bool done() const;
  const BotSkill& skill() const { return skill_; }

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
    Weak<Enemy> missed;  // the last enemy a touch missed: the next goes for another
    Vec2 position;
    double readyAt = 0;  // unscaled time from which it may touch again
    double downAt = 0;   // when the current touch began
  };
  // A gesture on a control in progress: a tap (pressed this frame, released the next) or
  // a drag (down, a few frames of moving, a moment held still, then up).
  struct Gesture {
    bool active = false;
    int frame = 0;
    Vec2 from, to;
    bool drag = false;
  };

  void PressControls(Scene& scene, double now);
  void Begin(const MenuStep& step, double now);
  void StepGesture();
  void Play(Scene& scene, Game& game, double now);
  void PlayFinger(Finger& finger, const std::vector<Enemy*>& enemies, const Finger& other, double now);
  // An enemy this finger may go for: the held boss, or the best free one.
  Enemy* Choose(const Finger& finger, const std::vector<Enemy*>& enemies, const Finger& other) const;
  // Where a touch aimed at enemy lands, by the skill's lag and spread.
  Vec2 Aim(const Enemy& enemy);
  // Whether the touch has grown anything; if it caught another enemy, that becomes its target.
  bool CaughtSomething(Finger& finger, const std::vector<Enemy*>& enemies, const Finger& other);
  void Release(Finger& finger, double now);
  void StartRun(Game& game, double now);
  void EndRun(Game& game);
  float Reaction();

  int wanted_;
  BotSkill skill_;
  BotCareer* career_;
  std::mt19937 random_;
  TouchTracker tracker_;
  Finger fingers_[2];
  Gesture gesture_;
  std::string seenControl_;
  double seenAt_ = 0;
  double tapReadyAt_ = 0;
  Weak<Game> game_;            // the run being played
  bool runEnded_ = false;
  double runStartGameTime_ = 0;
  std::chrono::steady_clock::time_point runStartWall_;
  std::vector<BotRun> runs_;
};
