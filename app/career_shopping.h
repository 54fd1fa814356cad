#pragma once
// CareerShopping: the career the career bot plays: N runs from the save, with a visit of
// the menu after each (and before the first) in which a Shopper buys what ShopStrategy
// says through the shops' own controls, and a Career that records every run, what each
// visit bought and the milestones of the climb. main owns it for a --career run; the bot
// reaches it as its BotCareer.

#include <string>

#include "app/bot_career.h"
#include "app/career.h"
#include "app/shopper.h"
#include "platform/weak.h"

class StartUI;

class CareerShopping final : public BotCareer {
 public:
  // Throws std::runtime_error when csvPath (when given) cannot be written.
  CareerShopping(int runs, const std::string& csvPath) : record_(runs, csvPath) {}

  int runs() const override { return record_.runs(); }
  bool finished() const override { return record_.finished(); }
  void RunEnded(const BotRun& run, int bestWave) override { record_.RunEnded(run, bestWave); }
  std::optional<MenuStep> Step(Scene& scene) override;
  void Done(const MenuStep& step) override { shopper_.Done(step); }
  void Leaving(Scene& scene) override;

  const Career& record() const { return record_; }

 private:
  Career record_;
  Shopper shopper_;
  bool visiting_ = false;      // a visit of the menu is under way
  Weak<StartUI> visitedMenu_;  // the menu whose visit has ended
};
