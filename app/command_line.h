#pragma once
// The binary's command line: what a run should do, parsed from argv. Made once by main.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/screen.h"

// A command line that cannot be run; what() says what is wrong, without the usage text.
class CommandLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CommandLine {
  bool help = false;
  bool version = false;
  bool fullscreen = false;
  bool demo = false;        // the engine demo scene instead of the game
  bool themeGallery = false;  // --demo themes: every theme's enemies on one screen
  bool uiGallery = false;     // --demo ui: every widget of the UI toolkit on one screen
  std::optional<int> theme;   // --theme N: the play scene dressed in theme N, not saved
  int widthPx = 540;   // window size in screen coordinates
  int heightPx = 960;
  // --safe-insets: a phone's notch and home bar, played on a desktop (output pixels)
  std::optional<ScreenInsets> safeInsets;
  std::string savePath;     // empty: the default save file
  std::string contentDir;   // empty: the content folder of this build
  int frames = 0;           // 0: run until the window closes
  float fixedDeltaSeconds = 0;  // 0: frame time from the real clock
  std::optional<uint32_t> seed;
  std::string scriptPath;
  std::string screenshotPath;
  std::string tracePath;    // empty: no trace
  std::optional<int> scene; // the scene to open first; none: the game's first scene
  bool headless = false;    // also implied by frames and runs
  bool bot = false;         // the bot player plays
  std::string botSkill;     // with bot: casual, steady or expert; empty: steady
  int runs = 0;             // with bot: this many runs headless, then exit; 0: play on
  int career = 0;           // with bot: this many runs headless, shopping between them; 0: none
  std::string careerCsvPath;  // with career: the career's table as CSV; empty: none

  bool Headless() const { return headless || frames > 0 || runs > 0 || career > 0; }

  // Parses the arguments after the program name. Throws CommandLineError.
  static CommandLine Parse(int argc, const char* const* argv);
  // The --help text.
  static std::string Usage();
};
