#pragma once
// The running application as the game sees it: its version, the content folder it reads,
// opening an external link, quitting, and the frame-rate cap. Process-wide static calls; the
// binary's start-up code sets the content folder before any scene is built.

#include <string>
#include <string_view>

class Application {
 public:
  // The version of this build (the CMake project version), for example "0.1.0".
  static std::string Version();

  // Opens url in the system's browser without waiting for it. Only https addresses with a
  // host are opened; anything else is refused with one line in the log. Returns whether the
  // opener was started.
  static bool OpenURL(const std::string& url);
  // Whether OpenURL would open url: "https://" (any case), a host, and only printable
  // characters without spaces.
  static bool IsOpenableUrl(std::string_view url);

  // Ends the run after the current frame.
  static void Quit();
  // Whether the game may offer to quit: a desktop window can close, a browser page cannot.
  static bool CanQuit();

  // The frame-rate cap of the loop; 0 or less means uncapped.
  static void SetTargetFrameRate(int fps);
  static int TargetFrameRate();

  // The folder holding the content tables, sprites/ and sounds/.
  static const std::string& ContentDirectory();
  static void SetContentDirectory(std::string directory);
  // relative (for example "sprites/coin.svg") inside the content folder.
  static std::string ContentPath(std::string_view relative);
};
