#pragma once
// The one table of saved keys and the typed reads and writes over them. Every call reads
// or writes the saved-value store; nothing is cached, so every reader sees the latest
// write. A flag is stored as 1 for true and 0 for false, and reads true only when it is 1.
//
//   key         kind     default  meaning
//   cash        integer  100      the player's cash
//   bestWave    integer  0        highest wave at which a game was lost
//   tutwatch    flag     0        the in-play tutorial has been watched
//   menutut     flag     0        the menu tutorial has been shown
//   st          integer  1        id of the selected theme
//   t<id>       flag     0        the theme with that id is owned (t0, t1, t12)
//   <upgrade saveKeyName>  integer 0   level bought of that upgrade
//   <toggle boolSaveStore> flag    1   state of that toggle (1 = as built)

#include <cstdint>
#include <string>
#include <string_view>

namespace SavedKeys {
inline constexpr std::string_view kCash = "cash";
inline constexpr std::string_view kBestWave = "bestWave";
inline constexpr std::string_view kTutorialWatched = "tutwatch";
inline constexpr std::string_view kMenuTutorialDone = "menutut";
inline constexpr std::string_view kSelectedTheme = "st";
// "t" followed by the id in decimal, nothing between them.
std::string ThemeOwned(int themeId);
}  // namespace SavedKeys

class SavedProgress {
 public:
  static constexpr int32_t kDefaultCash = 100;
  static constexpr int32_t kDefaultSelectedTheme = 1;

  static int32_t ReadInt(std::string_view key, int32_t defaultValue);
  static void WriteInt(std::string_view key, int32_t value);
  // True exactly when the stored value is 1; defaultValue when the key is absent.
  static bool ReadFlag(std::string_view key, bool defaultValue);
  static void WriteFlag(std::string_view key, bool value);

  static int32_t Cash() { return ReadInt(SavedKeys::kCash, kDefaultCash); }
  static void SetCash(int32_t cash) { WriteInt(SavedKeys::kCash, cash); }
  static int32_t BestWave() { return ReadInt(SavedKeys::kBestWave, 0); }
  static void SetBestWave(int32_t wave) { WriteInt(SavedKeys::kBestWave, wave); }
  static bool TutorialWatched() { return ReadFlag(SavedKeys::kTutorialWatched, false); }
  static void SetTutorialWatched(bool watched) { WriteFlag(SavedKeys::kTutorialWatched, watched); }
  static bool MenuTutorialDone() { return ReadFlag(SavedKeys::kMenuTutorialDone, false); }
  static void SetMenuTutorialDone(bool done) { WriteFlag(SavedKeys::kMenuTutorialDone, done); }
  static int32_t SelectedTheme() { return ReadInt(SavedKeys::kSelectedTheme, kDefaultSelectedTheme); }
  static void SetSelectedTheme(int32_t id) { WriteInt(SavedKeys::kSelectedTheme, id); }
  static bool ThemeOwned(int themeId) { return ReadFlag(SavedKeys::ThemeOwned(themeId), false); }
  static void SetThemeOwned(int themeId, bool owned) { WriteFlag(SavedKeys::ThemeOwned(themeId), owned); }

  // Deletes every key: the next reads give the defaults.
  static void DeleteAll();
};
