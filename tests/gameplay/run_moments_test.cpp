// The play scene as the game builds it, in a boss wave: the count of taps left over each
// boss, the boss tap's sound and pulse, the bigger boss pop, the moment banners with their
// sounds, and the haptic pulses behind the saved vibration switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/enemy.h"
#include "gameplay/game.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/haptics.h"
#include "platform/headless/null_audio_output.h"
#include "platform/input_backend.h"
#include "platform/memory_saved_values.h"
#include "platform/object.h"
#include "platform/random.h"
#include "platform/saved_values.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/time.h"
#include "platform/touch_tracker.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_layout.h"
#include "play_ui/boss_counters.h"
#include "play_ui/moment_banner.h"
#include "play_ui/screen_flash.h"
#include "scenes/content.h"
#include "scenes/play_scene.h"
#include "util/saved_progress.h"

namespace {

// Notes each pulse that gets as far as the device output, so a test can tell a pulse that was sent
// from one held back by the vibration switch.
class RecordingHaptics : public HapticOutput {
 public:
  explicit RecordingHaptics(std::vector<HapticPulse>* felt) : felt_(felt) {}
  void Rumble(float strength, uint32_t milliseconds) override { felt_->push_back({strength, milliseconds}); }

 private:
  // Not owned: the list belongs to the fixture, and TearDown removes this output before the list
  // is destroyed.
  std::vector<HapticPulse>* felt_;
};

// Drives the real play scene with taps and reads back what it played, showed and sent to the
// haptics. Since the first wave is 5, the game opens with bosses, and the scripted number decides
// how many.
class RunMomentsTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.02f;

  void SetUp() override {
    previousStore = SavedValues::Install(std::make_unique<MemorySavedValues>());
    Audio::UseOutput(std::make_unique<NullAudioOutput>());
    Haptics::UseOutput(std::make_unique<RecordingHaptics>(&felt));
    Haptics::ClearRecentPulses();
    Screen::SetSize(540, 960);
    InputBackend::State() = {};
    Time::SetTimeScale(1);
    previousValues = Game::upgradeValues;
    Game::upgradeValues = {1, 1, 0, 5, 1, 1};  // the first wave is a boss wave
    SavedProgress::SetTutorialWatched(true);   // no boss message in the way
    content = std::make_shared<const GameContent>(LoadGameContent(std::string(POPWAVE_SOURCE_DIR) + "/content"));
    engine.AddScene(0, "Menu", [](Scene&) {});
    engine.AddScene(1, "Play", [this](Scene& scene) { BuildPlayScene(scene, *content); });
    engine.LoadScene(0);
  }
  void TearDown() override {
    Game::upgradeValues = previousValues;
    Haptics::UseOutput(nullptr);
    Audio::UseOutput(nullptr);
    InputBackend::State() = {};
    Random::ClearScript();
    Time::SetTimeScale(1);
    SavedValues::Install(std::move(previousStore));
  }

  // The play scene with bosses bosses of health taps each, past its opening cover.
  void StartBossWave(int bosses) {
    // Scripted before the load, because the game draws the number of bosses when it starts.
    Random::ScriptInts({bosses});
    engine.LoadScene(1);
    Frames(60);
    // The opening has its own sounds and pulses. Dropping them here lets tests count from zero;
    // the haptics' own record and the output's list are separate and both need clearing.
    Audio::ClearRecentPlays();
    Haptics::ClearRecentPulses();
    felt.clear();
  }
  void Frame() {
    InputBackend::State().touches = tracker.NextFrame();
    engine.RunFrame(kDt);
    UiLayout::LayoutScene(scene(), {540, 960});  // as before drawing: the badges' rects on screen
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  Scene& scene() { return engine.scene(); }
  std::vector<Enemy*> Bosses() {
    std::vector<Enemy*> out;
    for (Enemy* e : scene().FindAll<Enemy>())
      if (e->isBoss && !e->dead) out.push_back(e);
    return out;
  }
  Vec2 ScreenOf(const Enemy& e) {
    const Vec3 s = Camera::Main()->WorldToScreenPoint(e.object().Position());
    return {s.x, s.y};
  }
  // The position is read anew for each tap, because a boss may have moved. The finger is down for
  // two frames and up for two, so that the next tap counts as a new touch.
  void Tap(Enemy& e) {
    const Vec2 at = ScreenOf(e);
    tracker.FingerDown(1, at, 1);
    Frames(2);
    tracker.FingerUp(1, at);
    Frames(2);
  }
  std::vector<std::string> SoundsPlayed() {
    std::vector<std::string> names;
    for (const AudioPlayRecord& r : Audio::RecentPlays()) names.push_back(r.clipName);
    return names;
  }
  static bool Played(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  // Needs the play scene to be loaded, as the result of the search is dereferenced unchecked.
  BossCounters& Counters() { return *scene().FindFirst<BossCounters>(); }
  // Compares squared distances from the boss to the middle of each badge and returns null when no
  // badge is shown above it.
  const BossCounters::Badge* BadgeShown(const Enemy& boss) {
    // The badge shown closest above the boss.
    const Vec2 at = ScreenOf(boss);
    const BossCounters::Badge* best = nullptr;
    float bestDistance = 1e9f;
    for (const BossCounters::Badge& b : Counters().badges) {
      // The list also holds badges that are hidden at the moment.
      if (!b.rect->object().ActiveInHierarchy()) continue;
      const Rect r = b.rect->ScreenRect();
      const float dx = r.x + r.width / 2 - at.x;
      const float dy = r.y + r.height / 2 - at.y;
      const float distance = dx * dx + dy * dy;
      // Screen y grows upwards here, so a positive dy means above the boss.
      if (dy > 0 && distance < bestDistance) best = &b, bestDistance = distance;
    }
    return best;
  }

  Engine engine;
  TouchTracker tracker;
  std::vector<HapticPulse> felt;
  std::shared_ptr<const GameContent> content;
  std::vector<float> previousValues;
  std::unique_ptr<SavedValues> previousStore;
};

TEST_F(RunMomentsTest, EachBossShowsItsTapsLeftWhichCountDownToABigPop) {
  StartBossWave(2);
  std::vector<Enemy*> bosses = Bosses();
  ASSERT_EQ(bosses.size(), 2u);
  Enemy& boss = *bosses[0];
  // Read from the boss, not written down. With a health of 17, 16 taps take the badge from 17 to 1
  // and the 17th pops the boss.
  const int health = boss.bossThresholdClicks;
  for (Enemy* b : bosses) {
    const BossCounters::Badge* badge = BadgeShown(*b);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->count->text, std::to_string(health));
    const Rect r = badge->rect->ScreenRect();
    EXPECT_NEAR(r.x + r.width / 2, ScreenOf(*b).x, 1.0f) << "centred over its boss";
  }
  for (int tap = 1; tap < health; ++tap) {
    Tap(boss);
    const BossCounters::Badge* badge = BadgeShown(boss);
    ASSERT_NE(badge, nullptr) << "tap " << tap;
    EXPECT_EQ(badge->count->text, std::to_string(health - tap)) << "tap " << tap;
  }
  // Each counted tap knocks higher; none of them pops.
  std::vector<float> pitches;
  for (const AudioPlayRecord& r : Audio::RecentPlays())
    if (r.clipName == "boss_tap") pitches.push_back(r.pitch);
  ASSERT_EQ(static_cast<int>(pitches.size()), health - 1);
  // Sorted allows equal neighbours, so the comparison of first and last below is what proves that
  // the pitch rises at all.
  EXPECT_TRUE(std::is_sorted(pitches.begin(), pitches.end()));
  EXPECT_LT(pitches.front(), pitches.back());
  EXPECT_FALSE(Played(SoundsPlayed(), "boss_pop"));
  EXPECT_EQ(static_cast<int>(felt.size()), health - 1) << "a light pulse per tap";

  // Clears the sounds but leaves the pulses, so that the pop's pulse, the last one, can be
  // compared with the first tap's and the total comes to the full health.
  Audio::ClearRecentPlays();
  Tap(boss);  // the last tap pops it
  ASSERT_TRUE(boss.dead);
  const std::vector<std::string> sounds = SoundsPlayed();
  EXPECT_TRUE(Played(sounds, "boss_pop"));
  EXPECT_FALSE(Played(sounds, boss.popSound)) << "the boss pop replaces the theme's sound";
  ASSERT_EQ(static_cast<int>(felt.size()), health);
  EXPECT_GT(felt.back().strength, felt.front().strength) << "a pop is felt more than a tap";
  auto* flash = scene().FindFirst<ScreenFlash>();
  ASSERT_NE(flash, nullptr);
  EXPECT_GT(flash->CurrentAlpha(), 0) << "the screen flashes";
  // 0.6 s for the flash to fade and the badge to go. The popped boss is not read after this, as
  // its object may have been removed.
  Frames(30);
  EXPECT_EQ(flash->CurrentAlpha(), 0);
  int shown = 0;
  for (const BossCounters::Badge& b : Counters().badges) shown += b.rect->object().ActiveInHierarchy() ? 1 : 0;
  EXPECT_EQ(shown, 1) << "the popped boss's badge is gone, the other stays";
}

TEST_F(RunMomentsTest, ABossAtAnEdgeKeepsItsWholeBadgeOnTheLayer) {
  StartBossWave(1);
  Enemy& boss = *Bosses().at(0);
  // The layer's rectangle is known by now, because each Frame ends with a layout pass.
  const Rect area = Counters().layer->ScreenRect();
  for (Vec3 corner : {Vec3{-2.9f, 4.9f, 0}, Vec3{2.9f, -4.9f, 0}, Vec3{2.9f, 4.9f, 0}}) {
    boss.object().SetPosition(corner);
    Frame();
    boss.object().SetPosition(corner);  // where it stands when the badge is placed
    Frame();
    const BossCounters::Badge& badge = Counters().badges[0];
    ASSERT_TRUE(badge.rect->object().ActiveInHierarchy());
    const Rect r = badge.rect->ScreenRect();
    // Half a pixel of tolerance for rounding in the layout.
    EXPECT_GE(r.x, area.x - 0.5f);
    EXPECT_GE(r.y, area.y - 0.5f);
    EXPECT_LE(r.x + r.width, area.x + area.width + 0.5f);
    EXPECT_LE(r.y + r.height, area.y + area.height + 0.5f);
  }
}

struct VibrationCase {
  const char* name;
  // False leaves the key out of the store, which is a different case from a stored 0.
  bool set;
  int32_t value;
  bool felt;
};

// A missing value counts as on, and a stored value counts as on only when it is 1, so 2 is silent.
// A lone boss takes 35 taps, so both taps here are plain boss taps with one pulse each.
TEST_F(RunMomentsTest, PulsesOnlyWhileTheVibrationSwitchIsOn) {
  for (VibrationCase c : {VibrationCase{"never set", false, 0, true}, VibrationCase{"on", true, 1, true},
                          VibrationCase{"off", true, 0, false}, VibrationCase{"not a flag", true, 2, false}}) {
    SCOPED_TRACE(c.name);
    StartBossWave(1);
    if (c.set) SavedValues::Current().SetInt("vibration", c.value);
    Enemy& boss = *Bosses().at(0);
    Tap(boss);
    Tap(boss);
    // Checks the haptics' own record as well as the output, so a held-back pulse must appear in
    // neither.
    EXPECT_EQ(Haptics::RecentPulses().size(), c.felt ? 2u : 0u);
    EXPECT_EQ(felt.size(), c.felt ? 2u : 0u);
    SavedValues::Current().DeleteAll();
    // DeleteAll also wiped the tutorial flag from SetUp, without which the next row's boss wave
    // would bring up its message.
    SavedProgress::SetTutorialWatched(true);
  }
}

TEST_F(RunMomentsTest, ABossWaveOpensWithItsBannerAndSoundWhichWaitWhileTimeStandsStill) {
  // StartBossWave is not used here, since it runs past the opening and clears the sounds this test
  // looks for.
  Random::ScriptInts({3});
  engine.LoadScene(1);
  Frame();
  // The frame before was the menu's last; in this one the game starts and raises the boss wave.
  Frame();
  const std::vector<std::string> sounds = SoundsPlayed();
  EXPECT_TRUE(Played(sounds, "boss_wave"));
  for (const AudioPlayRecord& r : Audio::RecentPlays())
    if (r.clipName == "boss_wave") {
      EXPECT_EQ(r.pitch, 1.0f) << "a jingle keeps its key";
    }
  auto* moments = scene().FindFirst<MomentBanner>();
  ASSERT_NE(moments, nullptr);
  EXPECT_TRUE(moments->Showing());
  EXPECT_EQ(moments->label->text, "BOSSES INCOMING!");
  EXPECT_TRUE(moments->banner->ActiveInHierarchy());

  Time::SetTimeScale(0);  // paused
  // 200 frames would be 4 s of running time, far more than the 80 frames that finish the banner
  // below, so a banner still waiting shows that its time stood still.
  Frames(200);
  EXPECT_FALSE(moments->banner->ActiveInHierarchy()) << "nothing over a panel that stops time";
  EXPECT_TRUE(moments->Showing()) << "it waits";
  Time::SetTimeScale(1);
  Frame();
  EXPECT_TRUE(moments->banner->ActiveInHierarchy());
  Frames(80);
  EXPECT_FALSE(moments->Showing());
  EXPECT_FALSE(moments->banner->ActiveInHierarchy());
}

// Text without the {wave} marker comes back unchanged, whatever the wave number.
TEST(MomentBannerText, TheWaveTakesItsPlace) {
  EXPECT_EQ(MomentBanner::TextFor({"WAVE {wave} CLEARED!", {}, ""}, 12), "WAVE 12 CLEARED!");
  EXPECT_EQ(MomentBanner::TextFor({"OUT OF TIME", {}, ""}, 3), "OUT OF TIME");
}

}  // namespace
