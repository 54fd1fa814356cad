#pragma once
// The UI explorer: plays seeded random actions over the real scenes, built as the game
// builds them (the scene builders with the real content, the headless engine with the UI
// input phase, an in-memory store that outlives "process" restarts), and checks after
// every frame what a player must always be able to rely on:
//
//   - game time runs, or a control that sets it running again is shown, drawn on top and
//     pressable; a state without either may last at most 2 s of real time;
//   - a scene change that a control started completes within 1.5 s of real time;
//   - no control is clicked by a touch that moved past the drag threshold;
//   - cash changes only by pops, wave bonuses and purchases of the price the shop showed,
//     saturating at the 32-bit bounds; a level never reads below 0, a price never below 0,
//     and a level changes only by a purchase or an erase;
//   - a menu without the chill switch runs with chill mode off and shows no promotion for
//     it; a released slide settles on a view; a chill run shows no wave banner;
//   - the boss wave's message is the boss message, timed messages come only in a tutorial
//     run, whose first wave the trace gives 20 s;
//   - the game-over "+" figure is the cash earned, saturated.
//
// Actions: presses of every shown control by name (short and long), swipes of every length
// and direction (some coming back before the lift), holds and boss taps in the field, the
// device's back press, waits of every length (so the next action lands in any phase of a
// cover or tween), a slow frame, save files edited to the edges of the integers, and
// restarts of the "process" on either scene at several screen shapes. The first failure
// stops the run; its report holds the seed, the frame and every action since the process
// started.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "gameplay/enemy.h"
#include "gameplay/game.h"
#include "menu/slide_menu.h"
#include "menu/start_ui.h"
#include "menu/upgrade_ui.h"
#include "platform/camera.h"
#include "platform/ui/group_alpha.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_input.h"
#include "play_ui/game_ui.h"
#include "play_ui/tutorial.h"
#include "tests/explore/game_process.h"
#include "tests/explore/screen_query.h"
#include "tests/explore/trace_capture.h"
#include "util/saved_progress.h"

namespace explore {

constexpr double kLongestStallSeconds = 2.0;
constexpr double kLongestSceneChangeSeconds = 1.5;
constexpr double kSlideSettleSeconds = 1.0;
constexpr int kActionsPerProcess = 400;  // a restart now and then keeps reports short

inline int64_t Saturate32(int64_t v) {
  return std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}
inline int64_t Trunc32(float v) {
  if (std::isnan(v)) return 0;
  return Saturate32(static_cast<int64_t>(std::clamp(v, -3e9f, 3e9f)));
}
// The number in a money text ("250<sprite=0>"), or nothing ("Maxed", "OWNED").
inline std::optional<int64_t> MoneyOf(const std::string& text) {
  const size_t end = text.find("<sprite=0>");
  if (end == std::string::npos || end == 0) return std::nullopt;
  try {
    return std::stoll(text.substr(0, end));
  } catch (...) {
    return std::nullopt;
  }
}

class Explorer {
 public:
  struct ScreenShape {
    int width, height;
  };
  static constexpr ScreenShape kShapes[] = {{540, 960}, {390, 844}, {1080, 2400}, {960, 540}, {768, 1024}};

  explicit Explorer(uint32_t seed) : seed_(seed), random_(seed) {
    game_.onUiPhase = [this](Scene& s) {
      // Where the UI has just taken each new touch, on this frame's layout.
      for (const Touch& t : UiInput::AllTouches())
        if (t.phase == TouchPhase::Began) RememberShownPrice(UiLayout::HitTest(s, t.position));
    };
    game_.onSceneLoaded = [this](Scene& s) { OnSceneLoaded(s); };
    ChooseSave();
    StartProcess(Chance(0.2) ? kPlaySceneIndex : kMenuSceneIndex);
  }
  Explorer(const Explorer&) = delete;
  Explorer& operator=(const Explorer&) = delete;

  // Runs actions until count have run or an invariant fails; returns the failure report,
  // empty when everything held.
  std::string Run(int count) {
    for (int i = 0; i < count && failure_.empty(); ++i) {
      ++actionNumber_;
      if (++actionsThisProcess_ > kActionsPerProcess) Restart();
      else Act();
    }
    return failure_;
  }

  // What the run did, for a by-hand run's summary.
  std::string Summary() const {
    std::ostringstream out;
    out << "seed " << seed_ << ": " << actionNumber_ << " actions, " << frames_ << " frames, " << processes_
        << " processes, " << game_.sceneLoads() << " scene loads, " << losses_ << " runs lost, " << purchases_ << " purchases\n  clicks:";
    for (const auto& [name, n] : clicks_) out << ' ' << name << '=' << n;
    return out.str();
  }

 private:
  struct Finger {
    Vec2 down;
    Vec2 at;
    float travel = 0;  // the furthest it has been from where it went down, in pixels
  };

  // --- randomness ---
  double Uniform() { return std::uniform_real_distribution<double>(0, 1)(random_); }
  bool Chance(double p) { return Uniform() < p; }
  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  template <class T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<size_t>(Between(0, static_cast<int>(items.size()) - 1))];
  }

  // --- the "process" ---
  void ChooseSave() {
    SavedValues& store = SavedValues::Current();
    store.DeleteAll();
    const double r = Uniform();
    if (r < 0.3) return;  // a new player
    store.SetInt("tutwatch", 1);
    store.SetInt("menutut", r < 0.5 ? 0 : 1);
    store.SetInt("cash", Between(0, 6000));
    if (Chance(0.3)) store.SetInt("upStartWave", Between(1, 6));
  }

  void StartProcess(int scene) {
    fingers_.clear();
    endingFingers_.clear();
    endedFingers_.clear();
    shape_ = kShapes[static_cast<size_t>(Between(0, static_cast<int>(std::size(kShapes)) - 1))];
    log_.clear();
    actionsThisProcess_ = 0;
    pendingChange_.reset();
    stallSeconds_ = 0;
    ++processes_;
    sceneIndex_ = -1;
    Note("process starts in scene " + std::to_string(scene) + " at " + std::to_string(shape_.width) + "x" +
         std::to_string(shape_.height) + ", save: " + SaveText());
    game_.Start(scene, shape_.width, shape_.height, static_cast<uint32_t>(random_()));
    trace_.TakeEvents();  // the start's own lines (upgrade values, the first scene)
  }

  std::string SaveText() const {
    std::ostringstream out;
    const SavedValues& store = SavedValues::Current();
    out << "cash=" << store.GetInt("cash", 100) << " tutwatch=" << store.GetInt("tutwatch", 0)
        << " menutut=" << store.GetInt("menutut", 0);
    for (const auto& row : game_.content().upgrades)
      if (int32_t level = store.GetInt(row.saveKeyName, 0)) out << ' ' << row.saveKeyName << '=' << level;
    return out.str();
  }

  void OnSceneLoaded(Scene& scene) {
    sceneIndex_ = scene.buildIndex();
    wave_ = scene.FindFirst<Game>();
    gameUi_ = scene.FindFirst<GameUI>();
    tutorial_ = scene.FindFirst<Tutorial>();
    slide_ = scene.FindFirst<SlideMenu>();
    startUi_ = scene.FindFirst<StartUI>();
    chillButton_ = nullptr;
    for (Button* b : scene.FindAll<Button>(true)) {
      const std::string& name = b->object().name;
      if (name == "ChillModeButton") chillButton_ = &b->object();
      // A link would start the system's browser: here its click is only traced.
      if (name.rfind("LinkButton", 0) == 0) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([name] { Trace::Event("click").String("control", name); });
      }
    }
    tutorialRun_ = scene.buildIndex() == kPlaySceneIndex && Tutorial::doTutorial && !Game::chillMode;
    firstWave_ = true;
    lastReleaseAt_ = realTime_;
  }

  // --- input and frames ---
  void Down(int id, Vec2 p) {
    game_.touches().FingerDown(id, p, 1);
    fingers_[id] = {p, p, 0};
  }
  void Move(int id, Vec2 p) {
    game_.touches().FingerMove(id, p, 1);
    Travel(id, p);
  }
  void Up(int id) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    game_.touches().FingerUp(id, it->second.at);
    endingFingers_.push_back(it->second);
    fingers_.erase(it);
  }
  void Travel(int id, Vec2 p) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    it->second.at = p;
    it->second.travel = std::max(it->second.travel, (p - it->second.down).Length());
  }

  void Step(float dt = GameProcess::kFrameSeconds) {
    if (!failure_.empty()) return;
    backThisFrame_ = std::exchange(backPending_, false);
    endedFingers_ = std::move(endingFingers_);
    endingFingers_.clear();
    if (!endedFingers_.empty()) lastReleaseAt_ = realTime_;
    BeforeFrame();
    try {
      game_.Frame(dt, backThisFrame_);
    } catch (const std::exception& e) {
      Fail(std::string("the frame threw: ") + e.what());
      return;
    }
    ++frames_;
    realTime_ += Time::UnscaledDeltaTime();
    AfterFrame();
    endedFingers_.clear();
    if (failure_.empty() && game_.engine().QuitRequested()) {
      Note("the game quit; it is started again");
      StartProcess(kMenuSceneIndex);
    }
  }
  void Steps(int n) {
    for (int i = 0; i < n && failure_.empty(); ++i) Step();
  }

  Scene& scene() { return game_.scene(); }
  bool InPlay() { return scene().buildIndex() == kPlaySceneIndex; }

  Vec2 RandomPoint() {
    return {static_cast<float>(Uniform() * shape_.width), static_cast<float>(Uniform() * shape_.height)};
  }
  static Vec2 ScreenOf(const Enemy& enemy) {
    const Camera* camera = Camera::Main();
    if (!camera) return {};
    const Vec3 s = camera->WorldToScreenPoint(enemy.object().Position());
    return {s.x, s.y};
  }

  // --- actions ---
  void Note(const std::string& what) {
    std::ostringstream line;
    line << "#" << actionNumber_ << " (frame " << frames_ << ", " << std::fixed;
    line.precision(2);
    line << realTime_ << " s, scene " << sceneIndex_ << ") " << what;
    log_.push_back(line.str());
  }

  void Act() {
    const double r = Uniform();
    if (r < 0.38) PressControl();
    else if (r < 0.52) Swipe();
    else if (r < 0.68) InPlay() ? Field() : PressControl();
    else if (r < 0.74) Back();
    else if (r < 0.975) Wait();
    else if (r < 0.985) Hitch();
    else if (r < 0.995) EditSaveAndRestart();
    else Restart();
  }

  void PressControl() {
    const std::vector<ShownControl> controls = ShownControls(scene());
    if (controls.empty()) return Wait();
    const ShownControl control = Pick(controls);
    const int hold = Chance(0.8) ? 1 : Between(2, 40);
    Note("press " + control.name + (hold > 1 ? " for " + std::to_string(hold) + " frames" : ""));
    Down(0, control.centre);
    Steps(hold);
    Up(0);
    Step();
  }

  // The price on the shop cell or theme tile under a finger going down, as the player sees
  // it: what a purchase by that touch must cost.
  void RememberShownPrice(Object* hit) {
    for (Object* o = hit; o; o = o->parent()) {
      const bool upgrade = o->name.rfind("Upgrade_", 0) == 0, theme = o->name.rfind("Theme", 0) == 0;
      if (!upgrade && !theme) continue;
      const int labelChild = upgrade ? 3 : 2;
      const Label* cost = labelChild < o->ChildCount() ? o->GetChild(labelChild)->GetBehaviour<Label>() : nullptr;
      shownPrices_[o->name] = cost ? MoneyOf(cost->text) : std::nullopt;
      return;
    }
  }

  void Swipe() {
    const std::vector<ShownControl> controls = ShownControls(scene());
    const Vec2 from = !controls.empty() && Chance(0.5) ? Pick(controls).centre : RandomPoint();
    static const float kLengths[] = {6, 10, 14, 20, 28, 40, 80, 160, 250, 400, 700};
    const float length = kLengths[Between(0, static_cast<int>(std::size(kLengths)) - 1)];
    const double angle = Chance(0.5) ? (Chance(0.5) ? 0.0 : M_PI) + (Uniform() - 0.5) * 0.3 : Uniform() * 2 * M_PI;
    const Vec2 by{length * static_cast<float>(std::cos(angle)), length * static_cast<float>(std::sin(angle))};
    const int moves = Between(1, 12);
    const bool comeBack = Chance(0.25);
    std::ostringstream what;
    what << "swipe from (" << static_cast<int>(from.x) << ", " << static_cast<int>(from.y) << ") by ("
         << static_cast<int>(by.x) << ", " << static_cast<int>(by.y) << ") in " << moves << " frames"
         << (comeBack ? ", coming back" : "");
    Note(what.str());
    Down(0, from);
    Step();
    for (int i = 1; i <= moves; ++i) {
      Move(0, from + by * (static_cast<float>(i) / static_cast<float>(moves)));
      Step();
    }
    if (comeBack) {
      const int back = Between(1, 6);
      for (int i = back - 1; i >= 0; --i) {
        Move(0, from + by * (static_cast<float>(i) / static_cast<float>(back)));
        Step();
      }
    }
    Up(0);
    Step();
  }

  void Field() {
    std::vector<Enemy*> enemies;
    for (Enemy* e : scene().FindAll<Enemy>(false))
      if (!e->dead) enemies.push_back(e);
    if (enemies.empty()) {
      const int frames = Between(5, 40);
      Note("hold the empty field for " + std::to_string(frames) + " frames");
      Down(0, RandomPoint());
      Steps(frames);
      Up(0);
      return Step();
    }
    Weak<Enemy> target(Pick(enemies));
    if (target->isBoss) {
      const int taps = Between(3, 30);
      Note("tap a boss " + std::to_string(taps) + " times");
      for (int i = 0; i < taps && target && !target->dead && failure_.empty(); ++i) {
        Down(0, ScreenOf(*target));
        Step();
        Up(0);
        Steps(Between(1, 4));
      }
      return;
    }
    const int fingers = enemies.size() > 2 && Chance(0.3) ? 2 : 1;
    Weak<Enemy> second(fingers == 2 ? Pick(enemies) : nullptr);
    const int frames = Between(5, 80);
    Note("hold " + std::to_string(fingers) + " enemies for " + std::to_string(frames) + " frames");
    Down(0, ScreenOf(*target));
    if (second) Down(1, ScreenOf(*second));
    for (int i = 0; i < frames && failure_.empty(); ++i) {
      Step();
      if (target && !target->dead) Move(0, ScreenOf(*target));
      if (second && !second->dead) Move(1, ScreenOf(*second));
    }
    Up(0);
    Up(1);
    Step();
  }

  void Back() {
    Note("back");
    backPending_ = true;
    Step();
  }

  void Wait() {
    // Long waits more often in a run, so that waves run out and runs are lost.
    const double r = Uniform(), longOnes = InPlay() ? 0.7 : 0.9;
    const int frames = r < 0.55 ? Between(0, 5) : r < longOnes ? Between(6, 60) : Between(61, 720);
    Note("wait " + std::to_string(frames) + " frames");
    Steps(frames);
  }

  void Hitch() {
    Note("a slow frame of 0.3 s");
    Step(0.3f);
  }

  void EditSaveAndRestart() {
    static const int32_t kCash[] = {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max() - 1,
                                    std::numeric_limits<int32_t>::max() - 30, std::numeric_limits<int32_t>::min(),
                                    std::numeric_limits<int32_t>::min() + 10, -50, 0, 5000};
    static const int32_t kLevels[] = {-1000, -1, 0, 3, 1000000000, std::numeric_limits<int32_t>::max()};
    SavedValues& store = SavedValues::Current();
    store.SetInt("cash", kCash[Between(0, static_cast<int>(std::size(kCash)) - 1)]);
    const auto& row = Pick(game_.content().upgrades);
    store.SetInt(row.saveKeyName, kLevels[Between(0, static_cast<int>(std::size(kLevels)) - 1)]);
    if (Chance(0.3)) store.SetInt("tutwatch", Chance(0.7) ? 1 : 0);
    Note("the save is edited");
    StartProcess(Chance(0.4) ? kPlaySceneIndex : kMenuSceneIndex);
  }

  void Restart() {
    Note("restart");
    StartProcess(Chance(0.25) ? kPlaySceneIndex : kMenuSceneIndex);
  }

  // --- invariants ---
  void Fail(const std::string& what) {
    if (!failure_.empty()) return;
    std::ostringstream out;
    out << "UI explorer, seed " << seed_ << ": " << what << "\n  at action #" << actionNumber_ << ", frame " << frames_
        << ", scene " << sceneIndex_ << ", screen " << shape_.width << "x"
        << shape_.height << ", time scale " << Time::TimeScale() << "\n  actions since the process started:\n";
    for (const std::string& line : log_) out << "    " << line << "\n";
    out << "  replay: POPWAVE_EXPLORE_SEEDS=" << seed_ << " POPWAVE_EXPLORE_ACTIONS=" << actionNumber_
        << " popwave_tests --gtest_filter='*UiExplorer*'";
    failure_ = out.str();
  }

  int32_t Level(const UpgradeUI::UpgradeData& row) const { return row.upgradeLevel(); }

  void BeforeFrame() {
    cashBefore_ = SavedProgress::Cash();
    levelsBefore_.clear();
    for (const auto& row : game_.content().upgrades) levelsBefore_.push_back(Level(row));
  }

  void AfterFrame() {
    const std::vector<nlohmann::json> events = trace_.TakeEvents();
    int64_t cash = cashBefore_;
    std::vector<int64_t> levels(levelsBefore_.begin(), levelsBefore_.end());
    bool bossWaveStarted = false, lost = false;
    std::vector<int> messages;
    for (const nlohmann::json& e : events) {
      const std::string name = e.value("event", "");
      if (name == "erase_progress") {
        cash = SavedProgress::kDefaultCash;
        std::fill(levels.begin(), levels.end(), 0);
      } else if (name == "pop") {
        const int64_t reward = e.value("reward", int64_t{0});
        if (reward < 0) return Fail("a pop took " + std::to_string(-reward) + " cash away");
        cash = Saturate32(cash + reward);
      } else if (name == "wave_end" && e.value("cleared", false)) {
        cash = Saturate32(cash + Saturate32(2 * Trunc32(Game::UpgradeValue(Game::kWaveCash))));
      } else if (name == "upgrade" || name == "themeBought") {
        const std::string control = name == "upgrade" ? "Upgrade_" + e.value("key", std::string())
                                                      : "Theme" + std::to_string(e.value("id", 0));
        const int64_t price = e.value("price", int64_t{0});
        const auto shown = shownPrices_.find(control);
        if (shown == shownPrices_.end() || !shown->second || *shown->second != price)
          return Fail(control + " was bought for " + std::to_string(price) + ", not the price it showed");
        if (price < 0) return Fail(control + " was bought for a negative price");
        cash = Saturate32(cash - price);
        ++purchases_;
        for (size_t i = 0; i < game_.content().upgrades.size(); ++i)
          if (name == "upgrade" && game_.content().upgrades[i].saveKeyName == e.value("key", std::string()))
            levels[i] = Saturate32(levels[i] + 1);
      } else if (name == "click") {
        OnClick(e.value("control", std::string()));
      } else if (name == "scene") {
        pendingChange_.reset();
      } else if (name == "wave_start") {
        bossWaveStarted = bossWaveStarted || e.value("boss", false);
        if (firstWave_ && tutorialRun_ && e.value("duration", 0.0) != 20.0)
          return Fail("the trace gives the tutorial run's first wave " + e.value("duration", nlohmann::json()).dump() + " s, not 20");
        firstWave_ = false;
      } else if (name == "tutorial") {
        messages.push_back(e.value("message", -1));
      } else if (name == "lose") {
        lost = true;
        ++losses_;
      }
      if (!failure_.empty()) return;
    }
    const int64_t actual = SavedProgress::Cash();
    if (actual != cash)
      return Fail("cash went from " + std::to_string(cashBefore_) + " to " + std::to_string(actual) +
                  "; pops, bonuses and purchases account for " + std::to_string(cash));
    for (size_t i = 0; i < game_.content().upgrades.size(); ++i) {
      const auto& row = game_.content().upgrades[i];
      const int32_t level = Level(row);
      if (level < 0) return Fail(row.saveKeyName + " reads as level " + std::to_string(level));
      if (level != levels[i])
        return Fail(row.saveKeyName + " went from level " + std::to_string(levelsBefore_[i]) + " to " + std::to_string(level));
      if (row.GetUpgradePrice() < 0) return Fail(row.saveKeyName + " costs " + std::to_string(row.GetUpgradePrice()));
    }
    for (int message : messages) CheckTutorialMessage(message, bossWaveStarted);
    if (lost) CheckCashEarned();
    if (failure_.empty()) CheckStall();
    if (failure_.empty()) CheckSceneChange();
    if (failure_.empty()) InPlay() ? CheckPlay() : CheckMenu();
  }

  void OnClick(const std::string& control) {
    ++clicks_[control];
    static const char* const kSceneChanges[] = {"StartButton",         "PlayAgainButton",   "GameOverMenuButton",
                                                "PauseMenuButton",     "ReplayTutorialButton", "EraseConfirmButton",
                                                "EndRunButton"};
    for (const char* c : kSceneChanges)
      if (control == c && !pendingChange_) pendingChange_ = PendingChange{realTime_, control};
    // A click by a finger: every touch that ended this frame had moved past the threshold.
    if (backThisFrame_ || endedFingers_.empty()) return;
    const float threshold = UiInput::DragThresholdPx();
    float least = std::numeric_limits<float>::max();
    for (const Finger& f : endedFingers_) least = std::min(least, f.travel);
    if (least > threshold)
      Fail("a touch that moved " + std::to_string(least) + " px (threshold " + std::to_string(threshold) +
           " px) clicked " + control);
  }

  // A message shown in a frame: the boss message exactly when a boss wave starts, the timed
  // ones only in a tutorial run.
  void CheckTutorialMessage(int message, bool bossWaveStarted) {
    if (!tutorial_ || !failure_.empty()) return;
    const int boss = static_cast<int>(tutorial_->msgs.size()) - 1;
    if (bossWaveStarted != (message == boss))
      return Fail("tutorial message " + std::to_string(message) + " came " +
                  (bossWaveStarted ? "when a boss wave started" : "when no boss wave started"));
    if (message != boss && !tutorialRun_)
      Fail("timed tutorial message " + std::to_string(message) + " came in a run that is not a tutorial run");
  }

  void CheckCashEarned() {
    if (!wave_ || !gameUi_ || !gameUi_->cashEarned || Game::chillMode) return;
    const std::string want = "+$" + std::to_string(Saturate32(int64_t{Game::cash()} - wave_->startCash()));
    if (gameUi_->cashEarned->text != want) Fail("the game-over panel reads " + gameUi_->cashEarned->text + ", not " + want);
  }

  bool TimeCanBeRestarted() {
    for (const ShownControl& c : ShownControls(scene()))
      if ((c.name == "ResumeButton" || c.name == "TutorialNext") && Reachable(scene(), c)) return true;
    return false;
  }

  void CheckStall() {
    if (Time::TimeScale() > 0 || TimeCanBeRestarted()) {
      stallSeconds_ = 0;
      return;
    }
    stallSeconds_ += Time::UnscaledDeltaTime();
    if (stallSeconds_ > kLongestStallSeconds)
      Fail("game time has stood still for " + std::to_string(stallSeconds_) +
           " s with no control shown on top that sets it running again");
  }

  void CheckSceneChange() {
    if (pendingChange_ && realTime_ - pendingChange_->since > kLongestSceneChangeSeconds)
      Fail("the scene change that " + pendingChange_->control + " started " +
           std::to_string(realTime_ - pendingChange_->since) + " s ago has not happened");
  }

  void CheckMenu() {
    const bool chillShown = chillButton_ && chillButton_->ActiveInHierarchy();
    if (!chillShown && Game::chillMode) return Fail("chill mode is on in a menu that shows no chill switch");
    if (!chillShown && startUi_ && startUi_->ad && startUi_->ad->ActiveInHierarchy())
      return Fail("the chill-mode promotion shows in a menu that shows no chill switch");
    if (!slide_ || slide_->animActive() || !fingers_.empty() || realTime_ - lastReleaseAt_ < kSlideSettleSeconds) return;
    const struct {
      RectTransform* panel;
      int view;
    } sides[] = {{slide_->left, -1}, {slide_->right, 1}};
    for (const auto& side : sides)
      if (side.panel && side.panel->object().ActiveInHierarchy() &&
          (side.panel->anchoredPosition.x != 0 || slide_->menu() != side.view))
        return Fail(side.panel->object().name + " stands at x " + std::to_string(side.panel->anchoredPosition.x) +
                    " with view " + std::to_string(slide_->menu()) + " a second after the last release");
  }

  void CheckPlay() {
    if (Game::chillMode && gameUi_ && gameUi_->waveBanner && gameUi_->waveBanner->object().ActiveInHierarchy() &&
        gameUi_->waveBanner->alpha > 0 && wave_ && wave_->started())
      Fail("a chill run shows the wave banner");
  }

  // --- state ---
  struct PendingChange {
    double since;
    std::string control;
  };

  uint32_t seed_;
  std::mt19937 random_;
  GameProcess game_;
  TraceCapture trace_;
  ScreenShape shape_{540, 960};
  std::map<int, Finger> fingers_;
  std::vector<Finger> endingFingers_, endedFingers_;
  bool backPending_ = false, backThisFrame_ = false;

  std::vector<std::string> log_;
  std::string failure_;
  int actionNumber_ = 0, actionsThisProcess_ = 0;
  int64_t frames_ = 0;
  double realTime_ = 0;

  // This scene's parts.
  int sceneIndex_ = -1;
  Game* wave_ = nullptr;
  GameUI* gameUi_ = nullptr;
  Tutorial* tutorial_ = nullptr;
  SlideMenu* slide_ = nullptr;
  StartUI* startUi_ = nullptr;
  Object* chillButton_ = nullptr;
  bool tutorialRun_ = false, firstWave_ = true;

  int64_t cashBefore_ = 0;
  std::vector<int32_t> levelsBefore_;
  std::map<std::string, std::optional<int64_t>> shownPrices_;
  std::optional<PendingChange> pendingChange_;
  double stallSeconds_ = 0;
  double lastReleaseAt_ = 0;

  int processes_ = 0, losses_ = 0, purchases_ = 0;
  std::map<std::string, int> clicks_;
};

}  // namespace explore
