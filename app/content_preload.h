#pragma once
// Loads every file in the content folder (Application::ContentDirectory()), before the window opens: each sprite in
// sprites/ (SVG and PNG) through Sprites::Load, each sound in sounds/ (WAV) through
// Audio::LoadClip, and the UI font faces. A missing or unreadable file stops the start with
// an exception whose message is one line naming the file and the reason. Called once by main.
// In a page whose sound files arrive after its first frame it loads no sound and turns on
// the audio's deferred loading instead (the page has the clips loaded when they arrive).

#include <string>

struct ContentSummary {
  int sprites = 0;
  int sounds = 0;
  std::string uiFontPath;
};

// Throws std::runtime_error("<file>: <reason>").
ContentSummary PreloadContent();
