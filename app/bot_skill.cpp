#include "app/bot_skill.h"

// Calibrated against what a first-time player does with one mouse pointer: they reach
// about wave 5 in their first runs. The casual figures were tuned until `--bot --runs 20
// --bot-skill casual` on a save past the tutorial, with no upgrades, reached wave 4 to 6 on
// most seeds (README: the bot).
BotSkill BotSkill::Casual() {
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
BotSkill BotSkill::Steady() {
  BotSkill s;
  s.name = "steady";
  return s;
}

BotSkill BotSkill::Expert() {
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

std::optional<BotSkill> BotSkill::Named(std::string_view name) {
  if (name == "casual") return Casual();
  if (name == "steady") return Steady();
  if (name == "expert") return Expert();
  return std::nullopt;
}
