#pragma once
// BotSkill: how well the bot plays, as a set of human limits: how many fingers it puts on
// the field, how long it takes from seeing an enemy to touching it, how far its touches
// land from where it aims, how fast it taps a boss. Three players are named: `casual`, a
// new player with one finger (a mouse), slow to react and not always on target; `steady`,
// the bot's long-standing player, two fingers and exact aim; `expert`, a practised player
// who reacts fast and goes for the enemies that score most. A plain value; the bot keeps
// a copy.

#include <optional>
#include <string>
#include <string_view>

struct BotSkill {
  std::string name;
  int maxFingers = 2;                 // fingers on the field at once
  int busyField = 3;                  // enemies on the field before the second finger joins
  float reactionSeconds = 0.3f;       // from a finger coming free to its next touch
  float reactionJitterSeconds = 0.2f; // plus up to this much, evenly spread
  // Where a touch lands: aimed at where the enemy was aimLagSeconds ago (the hand follows
  // the eye late), then off by a normal spread of aimErrorRadii times the enemy's radius on
  // each axis. Both 0: exactly on the enemy.
  float aimLagSeconds = 0;
  float aimErrorRadii = 0;
  // A touch that grows nothing for this long is lifted and tried again; 0: the finger
  // follows its enemy as it drifts, so it never misses.
  float noticeMissSeconds = 0;
  float bossTapSeconds = 0.12f;       // between taps on a boss
  bool waitsForAppear = false;        // goes only for enemies that have grown into view
  bool prefersBigger = false;         // weighs an enemy's score against its distance

  bool followsTarget() const { return noticeMissSeconds <= 0; }

  // A first-time player with one mouse pointer. Calibrated so that `--bot --runs 10
  // --bot-skill casual` on a save past the tutorial, with no upgrades, ends on average at
  // wave 5.8 over seeds 1 to 8 (median 6; a third of the runs end at waves 1 to 4): about
  // where a new player is in their first runs (README: the bot).
  static BotSkill Casual() {
    BotSkill s;
    s.name = "casual";
    s.maxFingers = 1;
    s.reactionSeconds = 0.45f;
    s.reactionJitterSeconds = 0.3f;
    s.aimLagSeconds = 0.1f;
    s.aimErrorRadii = 0.3f;
    s.noticeMissSeconds = 0.35f;
    s.bossTapSeconds = 0.22f;
    s.waitsForAppear = true;
    return s;
  }
  // The bot as it has always played: its runs stay the same for the same seed.
  static BotSkill Steady() {
    BotSkill s;
    s.name = "steady";
    return s;
  }
  // A practised player: quick, exact, and after the enemies that score most.
  static BotSkill Expert() {
    BotSkill s;
    s.name = "expert";
    s.busyField = 2;
    s.reactionSeconds = 0.2f;
    s.reactionJitterSeconds = 0.1f;
    s.noticeMissSeconds = 0.2f;  // a touch the wave bars took is lifted and tried elsewhere
    s.bossTapSeconds = 0.08f;
    s.prefersBigger = true;
    return s;
  }
  // The skill of that name, or none.
  static std::optional<BotSkill> Named(std::string_view name) {
    if (name == "casual") return Casual();
    if (name == "steady") return Steady();
    if (name == "expert") return Expert();
    return std::nullopt;
  }
  // "casual, steady or expert", for messages and the help text.
  static const char* Names() { return "casual, steady or expert"; }
};
