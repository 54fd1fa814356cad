#pragma once
// BotCareer: what the bot asks of a career it plays. The bot plays the runs and presses
// what it is told in the menu; the career counts the runs, leads the shopping between them
// and keeps the record. The bot holds one by pointer and never owns it; CareerShopping
// (app/career_shopping.h) is the career that shops through the menu's controls.

#include <optional>
#include <string>

#include "platform/math.h"

class Scene;
struct BotRun;

// One thing for the bot's finger to do in the menu.
struct MenuStep {
  enum class Kind { Press, Drag, Leave };
  Kind kind = Kind::Leave;
  std::string name;  // Press: the control's name; Drag: the item it scrolls towards
  Vec2 from;         // Press: the point to press; Drag: where the finger goes down
  Vec2 to;           // Drag: where it lifts, after moving there and holding still
};

class BotCareer {
 public:
  virtual ~BotCareer() = default;

  // How many runs the career plays.
  virtual int runs() const = 0;
  // The visit of the menu after the last run has ended: the bot quits.
  virtual bool finished() const = 0;
  // A run has been lost; bestWave as saved after it.
  virtual void RunEnded(const BotRun& run, int bestWave) = 0;
  // The next step in the menu scene that is shown, or none while it is still moving.
  // Leave: nothing more to do in this menu; the bot presses start (or quits).
  virtual std::optional<MenuStep> Step(Scene& scene) = 0;
  // The bot has pressed or dragged as a step said.
  virtual void Done(const MenuStep& step) = 0;
  // The bot leaves the menu now (it presses start, or quits).
  virtual void Leaving(Scene& scene) = 0;
};
