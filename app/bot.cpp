#include "app/bot.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

#include "gameplay/enemy.h"
#include "gameplay/game.h"
#include "platform/application.h"
#include "platform/camera.h"
#include "platform/input_backend.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui/rect_transform.h"

namespace {
constexpr int kTapFinger = 90;  // finger ids of the bot, clear of a real touchscreen's
constexpr int kFirstFinger = 91;

// The controls the bot presses, the first shown one wins, and how long it looks first.
struct Control {
  const char* name;
  float readSeconds;
};
constexpr Control kControls[] = {
    {"TutorialNext", Bot::kReadSeconds}, {"MenuTutorialNext", Bot::kReadSeconds}, {"AdCloseButton", 0.5f},
    {"PlayAgainButton", 0.8f},           {"StartButton", 0.5f},
    // A finger that went for an enemy under the pause button opened the pause panel: play on.
    {"ResumeButton", 0.5f},
};

// The centre on screen of the shown, laid-out control of that name.
std::optional<Vec2> ShownControl(Scene& scene, const std::string& name) {
  for (RectTransform* rect : scene.FindAll<RectTransform>(false)) {
    if (rect->object().name != name || !rect->laidOut() || !rect->object().ActiveInHierarchy()) continue;
    const Rect r = rect->ScreenRect();
    if (r.width <= 1 || r.height <= 1) continue;  // still growing in from scale 0
    return Vec2{r.x + r.width / 2, r.y + r.height / 2};
  }
  return std::nullopt;
}

Vec2 ScreenOf(const Enemy& enemy) {
  const Camera* camera = Camera::Main();
  if (!camera) return {};
  const Vec3 s = camera->WorldToScreenPoint(enemy.object().Position());
  return {s.x, s.y};
}

float DistanceSquared(Vec2 a, Vec2 b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }
}  // namespace

Bot::Bot(int runs, uint32_t seed) : wanted_(runs), random_(seed) {
  fingers_[0].id = kFirstFinger;
  fingers_[1].id = kFirstFinger + 1;
}

float Bot::Reaction() {
  std::uniform_real_distribution<float> jitter(0, kReactionJitterSeconds);
  return kReactionSeconds + jitter(random_);
}

void Bot::Feed(Scene& scene) {
  const double now = Time::UnscaledTime();
  Game* game = nullptr;
  for (Game* g : scene.FindAll<Game>(false)) game = g;
  if (game && game != game_.Get()) StartRun(*game, now);
  if (game && game->lost() && !runEnded_) EndRun(*game);

  if (tap_.down) {
    tracker_.FingerUp(kTapFinger, tap_.position);
    tap_.down = false;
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
    std::optional<Vec2> centre = ShownControl(scene, control.name);
    if (!centre) continue;
    if (seenControl_ != control.name) {
      seenControl_ = control.name;
      seenAt_ = now;
    }
    if (now - seenAt_ < control.readSeconds + kReactionSeconds || now < tapReadyAt_) return;
    tracker_.FingerDown(kTapFinger, *centre, 1);
    tap_ = {true, *centre};
    tapReadyAt_ = now + 1.0;  // a second before the next press: the screen has to change
    seenControl_.clear();
    return;
  }
  seenControl_.clear();
}

void Bot::Play(Scene& scene, Game& game, double now) {
  (void)game;
  std::vector<Enemy*> enemies;
  for (Enemy* e : scene.FindAll<Enemy>(false))
    if (!e->dead) enemies.push_back(e);
  PlayFinger(fingers_[0], enemies, fingers_[1], now);
  if (static_cast<int>(enemies.size()) >= kBusyField || fingers_[1].down)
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
      finger.readyAt = now + kBossTapSeconds;
      return;
    }
    finger.position = ScreenOf(*target);
    tracker_.FingerMove(finger.id, finger.position, 1);
    return;
  }
  if (now < finger.readyAt) return;
  // Keep tapping the same boss; otherwise the nearest enemy nobody holds.
  Enemy* best = nullptr;
  if (Enemy* previous = finger.target.Get(); previous && !previous->dead && previous->isBoss) best = previous;
  float bestDistance = std::numeric_limits<float>::max();
  if (!best) {
    for (Enemy* e : enemies) {
      if (e == other.target.Get() || e->beingHeld) continue;
      const float d = DistanceSquared(ScreenOf(*e), finger.position);
      if (d < bestDistance) {
        bestDistance = d;
        best = e;
      }
    }
  }
  if (!best) return;
  finger.target = Weak<Enemy>(best);
  finger.boss = best->isBoss;
  finger.position = ScreenOf(*best);
  tracker_.FingerDown(finger.id, finger.position, 1);
  finger.down = true;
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
    f.readyAt = now + Reaction();
  }
}

void Bot::EndRun(Game& game) {
  runEnded_ = true;
  BotRun run;
  run.wave = game.waveNumber();
  run.cashEarned = Game::cash() - game.startCash();
  run.gameSeconds = Time::GameTime() - runStartGameTime_;
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - runStartWall_).count();
  runs_.push_back(run);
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
  const auto stat = [&](auto field, const char* name) {
    double sum = 0, lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (const BotRun& r : runs) {
      const double v = field(r);
      sum += v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    (void)name;
    return std::array<double, 3>{sum / static_cast<double>(runs.size()), lo, hi};
  };
  const auto wave = stat([](const BotRun& r) { return static_cast<double>(r.wave); }, "wave");
  const auto cash = stat([](const BotRun& r) { return static_cast<double>(r.cashEarned); }, "cash");
  const auto game = stat([](const BotRun& r) { return r.gameSeconds; }, "game");
  const auto wall = stat([](const BotRun& r) { return r.wallSeconds; }, "wall");
  const char* names[] = {"mean", "min", "max"};
  for (int k = 0; k < 3; ++k) {
    std::snprintf(row, sizeof row, "| %s | %.1f | %.0f | %.1f | %.2f |\n", names[k], wave[k], cash[k], game[k], wall[k]);
    out += row;
  }
  return out;
}
