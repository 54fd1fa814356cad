// tutorial.json: the in-play tutorial's messages, in the order shown; and the sprites of
// the play scene's interface.
#include "scenes/content.h"
#include "scenes/content_reader.h"

// A load that throws stops the whole function, so the caller gets either all five sprites or an
// exception.
GameContent::HudSprites LoadHudSprites(const std::string& contentDir) {
  const auto load = [&](const char* relative) {
    try {
      return Sprites::Load(contentDir + "/" + relative);
    } catch (const std::exception& error) {
      // Rethrown under the path relative to the content folder, so the message tells which of the
      // sprites failed.
      throw ContentError(std::string(relative) + ": " + error.what());
    }
  };
  GameContent::HudSprites hud;
  hud.coin = load("sprites/coin.svg");
  hud.pill = load("sprites/hud/pill.svg");
  hud.panel = load("sprites/hud/panel.svg");
  hud.pause = load("sprites/hud/pause.svg");
  hud.disc = load("sprites/hud/disc.svg");
  return hud;
}

std::vector<std::string> ParseTutorialMessages(const nlohmann::json& json, const std::string& fileName) {
  const ContentSource source{fileName, ""};
  const JsonObject root = JsonValue(&json, &source, "").Object({"play", "menu"});
  std::vector<std::string> messages;
  // File order is kept: the first entry of "play" becomes messages[0].
  for (const JsonValue& entry : root.Required("play").Array()) {
    std::string text = entry.String();
    // An empty text is reported on its own entry, not on the whole list.
    if (text.empty()) entry.Fail("a message text");
    messages.push_back(std::move(text));
  }
  return messages;
}
