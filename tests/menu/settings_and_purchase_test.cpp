// The settings' saved VIBRATION switch and the moment of a purchase, over the real menu.
#include <gtest/gtest.h>

#include <string>

#include "platform/audio_source.h"
#include "scenes/scenes.h"
#include "tests/explore/real_game.h"
#include "util/sound.h"

namespace {

// Plays the settings and shops of the real menu by pressing named controls and running frames,
// then judges the result by the saved store, by which child of a toggle is active, by the purchase
// clip and by the item's scale. Each start is preceded by saving the two tutorial flags, because
// the whole menu is shown only to a returning player. The saved store outlives a start, so a
// second start reads what the first one left.
class SettingsAndPurchaseTest : public RealGame {
 protected:
  void OpenSettings() {
    Save("tutwatch", 1);
    Save("menutut", 1);
    Start(kMenuSceneIndex);
    Seconds(1);
    Press("ThemesButton");
    Seconds(1);
  }
  // The fallback of -1 tells a key that was never saved from a saved 0, which means off.
  int32_t Saved(const std::string& key, int32_t fallback = -1) { return SavedValues::Current().GetInt(key, fallback); }
  // Which look of the named toggle shows: "On" or "Off".
  std::string LookOf(const std::string& name) {
    const auto c = Control(name);
    if (!c) return "";
    Object& toggle = c->button->object();
    for (int i = 0; i < toggle.ChildCount(); ++i)
      if (toggle.GetChild(i)->activeSelf()) return toggle.GetChild(i)->name;
    return "";
  }
  bool PurchaseSoundPlaying() {
    for (const Sound::SoundClip& clip : Find<Sound>()->sounds)
      if (clip.name == "purchase") return clip.source && clip.source->IsPlaying();
    return false;
  }
};

TEST_F(SettingsAndPurchaseTest, VibrationIsASavedSwitchThatReadsOnWhileNeverSaved) {
  OpenSettings();
  EXPECT_EQ(Saved("vibration"), -1) << "nothing saved before the first press";
  EXPECT_EQ(LookOf("VibrationToggle"), "On") << "a missing key reads on";
  Press("VibrationToggle");
  EXPECT_EQ(Saved("vibration"), 0);
  EXPECT_EQ(LookOf("VibrationToggle"), "Off");
  EXPECT_EQ(LookOf("SoundToggle"), "On") << "the sound switch is its own setting";

  OpenSettings();  // the next start keeps it off
  EXPECT_EQ(LookOf("VibrationToggle"), "Off");
  Press("VibrationToggle");
  EXPECT_EQ(Saved("vibration"), 1);
  EXPECT_EQ(LookOf("VibrationToggle"), "On");
}

TEST_F(SettingsAndPurchaseTest, APurchasePlaysItsSoundAndBouncesWhatWasBoughtAndANoCashPressDoesNeither) {
  const struct {
    const char* name;
    const char* panel;
    const char* item;
    int32_t cash;
    bool bought;
  } cases[] = {
      {"an upgrade level", "UpgradesButton", "Upgrade_upGrowth", 1000, true},
      {"a theme", "ThemesButton", "Theme2", 1000, true},
      {"an upgrade the cash does not cover", "UpgradesButton", "Upgrade_upGrowth", 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cash and levels bought in the case before must not carry over into this one.
    SavedValues::Current().DeleteAll();
    Save("tutwatch", 1);
    Save("menutut", 1);
    Save("cash", c.cash);
    Start(kMenuSceneIndex);
    Seconds(1);
    Press(c.panel);
    Seconds(1);
    const auto item = Control(c.item);
    ASSERT_TRUE(item);
    // The tap is given frame by frame, so exactly eight frames run from finger down to the checks
    // (1 + 1 + 6): the bounce is still swollen then, and over half a second later.
    game.touches().FingerDown(0, item->centre, 1);
    Frame();
    game.touches().FingerUp(0, item->centre);
    Frame();
    Frames(6);
    EXPECT_EQ(Saved("cash") < c.cash, c.bought);
    EXPECT_EQ(PurchaseSoundPlaying(), c.bought);
    EXPECT_EQ(item->button->object().localScale().x > 1.02f, c.bought) << "the bought item swells";
    Seconds(0.5f);
    EXPECT_EQ(item->button->object().localScale().x, 1.0f) << "and settles at its own size";
  }
}

}  // namespace
