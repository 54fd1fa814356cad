#include "app/bot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/screen_controls.h"
#include "gameplay/enemy.h"
#include "gameplay/game.h"
#include "platform/application.h"
#include "platform/camera.h"
#include "platform/collider2d.h"
#include "platform/input_backend.h"
#include "platform/object.h"
#include "platform/rigidbody2d.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/time.h"
#include "util/saturating.h"

namespace {
constexpr int kTapFinger = 90;  // finger ids of the bot, clear of a real touchscreen's
constexpr int kFirstFinger = 91;
constexpr float kShopReadSeconds = 0.5f;  // a cell, tile or bar button is looked at first
// A drag of a list: frames of moving, then of holding still so the list keeps no speed.
constexpr int kDragMoveFrames = 12;
constexpr int kDragHoldFrames = 20;
// How much nearer than a smaller one a bigger enemy must be to be left for it, in pixels
// added to every distance (a skill that prefers bigger enemies).
constexpr float kPreferenceSlackPx = 100;

// The controls the bot presses, the first shown one wins, and how long it looks first.
struct Control {
  const char* name;
  float readSeconds;
};
constexpr Control kControls[] = {
    {"TutorialNext", Bot::kReadSeconds}, {"MenuTutorialNext", Bot::kReadSeconds}, {"AdCloseButton", 0.5f},
    // A finger that went for an enemy under the pause button opened the pause panel: play on.
    // It comes before play again: a run lost while paused leaves after the pause is over.
    {"ResumeButton", 0.5f},
    {"PlayAgainButton", 0.8f},           {"StartButton", 0.5f},
};

Vec2 ScreenOf(const Enemy& enemy) {
  const Camera* camera = Camera::Main();
  if (!camera) return {};
  const Vec3 s = camera->WorldToScreenPoint(enemy.object().Position());
  return {s.x, s.y};
}

bool Appeared(const Enemy& enemy) {
  const Collider2D* collider = enemy.col.Get();
  return collider && collider->enabled();
}

float DistanceSquared(Vec2 a, Vec2 b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }
}  // namespace

Bot::Bot(int runs, uint32_t seed, BotSkill skill, BotCareer* career)
    : wanted_(career ? career->runs() : runs), skill_(std::move(skill)), career_(career), random_(seed) {
  fingers_[0].id = kFirstFinger;
  fingers_[1].id = kFirstFinger + 1;
}

bool Bot::done() const {
  if (career_) return career_->finished();
  return wanted_ > 0 && static_cast<int>(runs_.size()) >= wanted_;
}

float Bot::Reaction() {
  std::uniform_real_distribution<float> jitter(0, skill_.reactionJitterSeconds);
  return skill_.reactionSeconds + jitter(random_);
}

void Bot::Feed(Scene& scene) {
  const double now = Time::UnscaledTime();
  Game* game = nullptr;
  for (Game* g : scene.FindAll<Game>(false)) game = g;
  if (game && game != game_.Get()) StartRun(*game, now);
  if (game && game->lost() && !runEnded_) EndRun(*game);

  if (gesture_.active) {
    StepGesture();
  } else if (!done()) {
    PressControls(scene, now);
  }
  if (game && !game->lost() && Time::TimeScale() > 0) {
    Play(scene, *game, now);
  } else {
    for (Finger& f : fingers_) Release(f, now);
  }
  std::vector<Touch> mine = tracker_.NextFrame();
  InputState& state = InputBackend::State();
  state.touches.insert(state.touches.end(), mine.begin(), mine.end());
}

void Bot::PressControls(Scene& scene, double now) {
  for (const Control& control : kControls) {
    std::string name = control.name;
    float readSeconds = control.readSeconds;
    std::optional<MenuStep> step;
    // A career goes back to the menu after a run, and shops there before it starts one.
    if (career_ && name == "PlayAgainButton") name = "GameOverMenuButton";
    std::optional<Vec2> centre = screen_controls::ShownCentre(scene, name);
    if (!centre) continue;
    if (career_ && name == "StartButton") {
      step = career_->Step(scene);
      if (!step) return;  // the menu is still moving
      if (step->kind != MenuStep::Kind::Leave) {
        name = step->kind == MenuStep::Kind::Drag ? "drag to " + step->name : step->name;
        readSeconds = kShopReadSeconds;
      }
    }
    if (seenControl_ != name) {
      seenControl_ = name;
      seenAt_ = now;
    }
    if (now - seenAt_ < readSeconds + kReactionSeconds || now < tapReadyAt_) return;
    if (step && step->kind == MenuStep::Kind::Leave) {
      career_->Leaving(scene);
      if (done()) {
        Application::Quit();
        return;
      }
    }
    Begin(step && step->kind != MenuStep::Kind::Leave ? *step : MenuStep{MenuStep::Kind::Press, name, *centre, {}},
          now);
    if (step && step->kind != MenuStep::Kind::Leave) career_->Done(*step);
    seenControl_.clear();
    return;
  }
  seenControl_.clear();
}

void Bot::Begin(const MenuStep& step, double now) {
  tracker_.FingerDown(kTapFinger, step.from, 1);
  gesture_ = {true, 0, step.from, step.kind == MenuStep::Kind::Drag ? step.to : step.from,
              step.kind == MenuStep::Kind::Drag};
  tapReadyAt_ = now + 1.0;  // a second before the next press: the screen has to change
}

void Bot::StepGesture() {
  const int frame = ++gesture_.frame;
  if (gesture_.drag && frame <= kDragMoveFrames) {
    const float t = static_cast<float>(frame) / kDragMoveFrames;
    tracker_.FingerMove(kTapFinger, gesture_.from + (gesture_.to - gesture_.from) * t, 1);
    return;
  }
  if (gesture_.drag && frame <= kDragMoveFrames + kDragHoldFrames) return;
  tracker_.FingerUp(kTapFinger, gesture_.to);
  gesture_.active = false;
}

void Bot::Play(Scene& scene, Game& game, double now) {
  (void)game;
  std::vector<Enemy*> enemies;
  for (Enemy* e : scene.FindAll<Enemy>(false))
    if (!e->dead) enemies.push_back(e);
  PlayFinger(fingers_[0], enemies, fingers_[1], now);
  if (skill_.maxFingers >= 2 && (static_cast<int>(enemies.size()) >= skill_.busyField || fingers_[1].down))
    PlayFinger(fingers_[1], enemies, fingers_[0], now);
}

void Bot::PlayFinger(Finger& finger, const std::vector<Enemy*>& enemies, const Finger& other, double now) {
  if (finger.down) {
    Enemy* target = finger.target.Get();
    if (!target || target->dead) {
      Release(finger, now);
      return;
    }
    if (finger.boss) {
      // A tap lasts one frame; the next comes after a short pause.
      tracker_.FingerUp(finger.id, finger.position);
      finger.down = false;
      finger.readyAt = now + skill_.bossTapSeconds;
      return;
    }
    if (skill_.followsTarget()) {
      finger.position = ScreenOf(*target);
      tracker_.FingerMove(finger.id, finger.position, 1);
    } else if (now - finger.downAt >= skill_.noticeMissSeconds && !CaughtSomething(finger, enemies, other)) {
      // Nothing grows under the finger: lift it and go for another one (something may lie
      // over that one, such as the wave bars).
      finger.missed = finger.target;
      Release(finger, now);
    }
    return;
  }
  if (now < finger.readyAt) return;
  Enemy* best = Choose(finger, enemies, other);
  if (!best) return;
  finger.target = Weak<Enemy>(best);
  finger.boss = best->isBoss;
  finger.position = Aim(*best);
  tracker_.FingerDown(finger.id, finger.position, 1);
  finger.down = true;
  finger.downAt = now;
}

Enemy* Bot::Choose(const Finger& finger, const std::vector<Enemy*>& enemies, const Finger& other) const {
  // Keep tapping the same boss; otherwise the nearest enemy nobody holds (the bigger one
  // first, for a skill that prefers them, unless it is much further away).
  if (Enemy* previous = finger.target.Get(); previous && !previous->dead && previous->isBoss) return previous;
  Enemy* best = nullptr;
  float bestCost = std::numeric_limits<float>::max();
  for (Enemy* e : enemies) {
    if (e == other.target.Get() || e->beingHeld || e == finger.missed.Get()) continue;
    if (skill_.waitsForAppear && !Appeared(*e)) continue;
    const float d = DistanceSquared(ScreenOf(*e), finger.position);
    const float cost =
        skill_.prefersBigger ? (std::sqrt(d) + kPreferenceSlackPx) / static_cast<float>(std::max(1, e->score)) : d;
    if (cost < bestCost) {
      bestCost = cost;
      best = e;
    }
  }
  return best;
}

Vec2 Bot::Aim(const Enemy& enemy) {
  if (skill_.aimLagSeconds <= 0 && skill_.aimErrorRadii <= 0) return ScreenOf(enemy);
  const Camera* camera = Camera::Main();
  if (!camera) return {};
  Vec3 world = enemy.object().Position();
  if (const auto* body = enemy.object().GetBehaviour<Rigidbody2D>()) {
    const Vec2 v = body->velocity();
    world.x -= v.x * skill_.aimLagSeconds;
    world.y -= v.y * skill_.aimLagSeconds;
  }
  const float radius = 0.5f * std::abs(enemy.object().LossyScale().x);
  std::normal_distribution<float> spread(0, skill_.aimErrorRadii * radius);
  world.x += spread(random_);
  world.y += spread(random_);
  const Vec3 s = camera->WorldToScreenPoint(world);
  const float maxX = static_cast<float>(Screen::Width() - 1), maxY = static_cast<float>(Screen::Height() - 1);
  return {std::clamp(s.x, 0.0f, maxX), std::clamp(s.y, 0.0f, maxY)};
}

bool Bot::CaughtSomething(Finger& finger, const std::vector<Enemy*>& enemies, const Finger& other) {
  if (const Enemy* target = finger.target.Get(); target && target->heldDuration > 0) return true;
  for (Enemy* e : enemies) {
    if (e == other.target.Get() || e->heldDuration <= 0) continue;
    finger.target = Weak<Enemy>(e);  // it landed on another one, which grows as well
    return true;
  }
  return false;
}

void Bot::Release(Finger& finger, double now) {
  if (!finger.down) return;
  tracker_.FingerUp(finger.id, finger.position);
  finger.down = false;
  finger.target = {};
  finger.readyAt = now + Reaction();
}

void Bot::StartRun(Game& game, double now) {
  game_ = Weak<Game>(&game);
  runEnded_ = false;
  runStartGameTime_ = Time::GameTime();
  runStartWall_ = std::chrono::steady_clock::now();
  for (Finger& f : fingers_) {
    f.down = false;
    f.target = {};
    f.missed = {};
    f.readyAt = now + Reaction();
  }
}

void Bot::EndRun(Game& game) {
  runEnded_ = true;
  BotRun run;
  run.wave = game.waveNumber();
  run.cashEarned = Saturating::Sub(Game::cash(), game.startCash());  // a save near the bounds cannot overflow it
  run.gameSeconds = Time::GameTime() - runStartGameTime_;
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - runStartWall_).count();
  runs_.push_back(run);
  if (career_) {
    career_->RunEnded(run, Game::bestWave());  // its line comes once the menu visit after it ends
    return;
  }
  std::printf("%s\n", RunLine(static_cast<int>(runs_.size()), run).c_str());
  std::fflush(stdout);
  if (done()) Application::Quit();
}

std::string Bot::RunLine(int number, const BotRun& run) {
  char line[160];
  std::snprintf(line, sizeof line, "run %d: wave %d, cash %+d, game %.1f s, wall %.2f s", number, run.wave,
                static_cast<int>(run.cashEarned), run.gameSeconds, run.wallSeconds);
  return line;
}

std::string Bot::SummaryTable(const std::vector<BotRun>& runs) {
  std::string out = "| run | wave | cash earned | game s | wall s |\n|---:|---:|---:|---:|---:|\n";
  char row[160];
  for (size_t i = 0; i < runs.size(); ++i) {
    std::snprintf(row, sizeof row, "| %zu | %d | %d | %.1f | %.2f |\n", i + 1, runs[i].wave,
                  static_cast<int>(runs[i].cashEarned), runs[i].gameSeconds, runs[i].wallSeconds);
    out += row;
  }
  if (runs.empty()) return out;
  const auto stat = [&](auto field) {
    double sum = 0, lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (const BotRun& r : runs) {
      const double v = field(r);
      sum += v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    return std::array<double, 3>{sum / static_cast<double>(runs.size()), lo, hi};
  };
  const auto wave = stat([](const BotRun& r) { return static_cast<double>(r.wave); });
  const auto cash = stat([](const BotRun& r) { return static_cast<double>(r.cashEarned); });
  const auto game = stat([](const BotRun& r) { return r.gameSeconds; });
  const auto wall = stat([](const BotRun& r) { return r.wallSeconds; });
  const char* names[] = {"mean", "min", "max"};
  for (int k = 0; k < 3; ++k) {
    std::snprintf(row, sizeof row, "| %s | %.1f | %.0f | %.1f | %.2f |\n", names[k], wave[k], cash[k], game[k], wall[k]);
    out += row;
  }
  return out;
}
