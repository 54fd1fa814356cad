/*
 * Reads the content files and gathers their parsed parts into one GameContent. The order matters:
 * enemies and sounds are parsed first, because the themes are checked against the enemies'
 * difficulties and the sounds' names. A bad value ends the load with an exception, so a
 * GameContent that is returned has been filled in completely.
 */
#include "scenes/content.h"

#include <algorithm>
#include <stdexcept>

#include "platform/audio.h"
#include "themes/register_effects.h"

namespace {

constexpr const char* kEnemiesFile = "enemies.json";
constexpr const char* kThemesFile = "themes.json";
constexpr const char* kSoundsFile = "sounds.json";

std::shared_ptr<const AudioClip> LoadContentClip(const JsonValue& value) {
  // Outside the try, so a failure to read the path itself passes through unchanged and is not
  // reported as a sound that does not load.
  const std::string path = value.ContentPath();
  try {
    return Audio::LoadClip(path);
  } catch (const std::runtime_error& error) {
    // Ties the loader's error to this JSON value and keeps the loader's message as the reason.
    value.FailBecause("a sound file that loads", error.what());
  }
}

std::string ParseUniqueName(const JsonValue& value, const SoundList& earlier) {
  const std::string name = value.String();
  if (name.empty()) value.Fail("a sound name");
  // earlier holds only the entries before this one, so of two equal names the second is reported.
  for (const auto& [other, clip] : earlier)
    if (other == name) value.Fail("a sound name not given before");
  return name;
}

}  // namespace

// sounds.json: {"sounds": [{"name": "pop", "file": "sounds/pop.wav"}, ...]}, the names the
// game and the themes play sounds by.
SoundList ParseSounds(const nlohmann::json& json, const std::string& fileName, const std::string& contentDir) {
  const ContentSource source{fileName, contentDir};
  const JsonObject root = JsonValue(&json, &source, "").Object({"sounds"});
  SoundList sounds;
  for (const JsonValue& entry : root.Required("sounds").Array()) {
    const JsonObject o = entry.Object({"name", "file"});
    std::string name = ParseUniqueName(o.Required("name"), sounds);
    sounds.emplace_back(std::move(name), LoadContentClip(o.Required("file")));
  }
  return sounds;
}

// The shop's name of each theme ("name", checked as text by ParseThemes; empty when absent).
static std::vector<std::string> ThemeNames(const nlohmann::json& json) {
  std::vector<std::string> names;
  for (const nlohmann::json& theme : json.at("themes")) {
    const auto name = theme.find("name");
    // A theme without a name still gets an entry; skipping it would shift the names after it away
    // from their theme ids.
    names.push_back(name != theme.end() && name->is_string() ? name->get<std::string>() : "");
  }
  return names;
}

GameContent LoadGameContent(const std::string& contentDir) {
  RegisterGameBehaviours();  // the themes name their effects by class
  GameContent content;
  EnemyContent enemies = ParseEnemies(ReadContentFile(contentDir, kEnemiesFile), kEnemiesFile, contentDir);
  content.enemyTypes = std::move(enemies.enemyTypes);
  content.explosion = std::move(enemies.explosion);
  content.sounds = ParseSounds(ReadContentFile(contentDir, kSoundsFile), kSoundsFile, contentDir);

  ThemeChecks checks;
  for (const auto& [name, clip] : content.sounds) checks.soundNames.push_back(name);
  // Only enemyTypes and explosion were moved out of enemies above, so difficulties is still whole
  // here.
  checks.difficulties = enemies.difficulties;
  const nlohmann::json themes = ReadContentFile(contentDir, kThemesFile);
  content.themes = std::make_shared<const ThemeList>(ParseThemes(themes, kThemesFile, contentDir, checks));
  // Comes after ParseThemes has accepted the same JSON, since ThemeNames reads the "themes" array
  // without reporting mistakes in the file's terms.
  content.themeNames = ThemeNames(themes);
  const nlohmann::json tutorial = ReadContentFile(contentDir, "tutorial.json");
  content.tutorialMessages = ParseTutorialMessages(tutorial, "tutorial.json");
  content.menuPages = ParseMenuPages(tutorial, "tutorial.json");
  content.links = ParseLinks(ReadContentFile(contentDir, "links.json"), "links.json");
  content.menu = LoadMenuSprites(contentDir);
  content.upgrades = ParseUpgrades(ReadContentFile(contentDir, "upgrades.json"), "upgrades.json");
  content.hud = LoadHudSprites(contentDir);
  return content;
}
