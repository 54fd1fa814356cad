#pragma once
// The game's authored content, loaded and checked once at start, before the window opens:
// the enemy kinds with their templates (enemies.json), the theme list (themes.json) and the
// sound names (sounds.json). GameContent is immutable shared data; the scenes hold it.
// Any mistake in a file stops the load with one ContentError line: the file, the JSON
// pointer of the bad value and what was expected there.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "gameplay/enemy_type.h"
#include "menu/upgrade_ui.h"
#include "platform/audio/audio_clip.h"
#include "platform/sprite.h"
#include "platform/template.h"
#include "scenes/content_reader.h"
#include "themes/theme.h"

using SoundList = std::vector<std::pair<std::string, std::shared_ptr<const AudioClip>>>;

// One page of the menu tutorial (tutorial.json "menu").
struct MenuPage {
  std::string title, text;
};
// One external link of the start menu (links.json): its button's text and an https address.
struct ExternalLink {
  std::string label, url;
};

struct GameContent {
  std::vector<EnemyType> enemyTypes;  // merge order: kind i merges into kind i + 1
  TemplateRef explosion;              // the enemies' own pop burst
  std::shared_ptr<const ThemeList> themes;
  std::vector<std::string> themeNames;  // the shop's name of each theme, by id
  SoundList sounds;                   // registry name and clip, in file order
  std::vector<std::string> tutorialMessages;  // the in-play tutorial's, in the order shown
  std::vector<MenuPage> menuPages;            // the menu tutorial's, in the order shown
  std::vector<ExternalLink> links;            // the start menu's four links
  std::vector<UpgradeUI::UpgradeData> upgrades;  // upgrades.json; index = slot of Game::upgradeValues
  // The play scene's interface: the cash icon (sprite 0 of the labels), the pill and panel
  // shapes, the pause icon and the scene cover's disc (sprites/coin.svg, sprites/hud/).
  struct HudSprites {
    SpriteRef coin, pill, panel, pause, disc;
  } hud;
  // The menu's own icons (sprites/ui/).
  struct MenuSprites {
    SpriteRef arrowLeft, arrowRight, close, pinwheel;
  } menu;
};

// The enemy kinds of enemies.json and the explosion every kind shows when popped.
struct EnemyContent {
  std::vector<EnemyType> enemyTypes;
  TemplateRef explosion;
  std::vector<int> difficulties;  // of each kind, in order
};

// What themes.json is checked against when the other files are known: every theme's sound
// must be one of soundNames (unless empty), and every skinned theme must cover every
// difficulty in difficulties.
struct ThemeChecks {
  std::vector<std::string> soundNames;
  std::vector<int> difficulties;
};

// Loads enemies.json, sounds.json and themes.json from contentDir and checks them against
// each other. Throws ContentError.
GameContent LoadGameContent(const std::string& contentDir);

// The parts, on parsed JSON; fileName is what messages call the file, and paths inside the
// JSON are relative to contentDir. Each throws ContentError.
EnemyContent ParseEnemies(const nlohmann::json& json, const std::string& fileName, const std::string& contentDir);
ThemeList ParseThemes(const nlohmann::json& json, const std::string& fileName, const std::string& contentDir,
                      const ThemeChecks& checks = {});
// The play scene's interface sprites under contentDir.
GameContent::HudSprites LoadHudSprites(const std::string& contentDir);
// The in-play tutorial's messages of tutorial.json: its "play" array of non-empty texts.
std::vector<std::string> ParseTutorialMessages(const nlohmann::json& json, const std::string& fileName);
// The menu tutorial's pages of tutorial.json: its "menu" array of {"title", "text"}, at
// least one page, no empty texts.
std::vector<MenuPage> ParseMenuPages(const nlohmann::json& json, const std::string& fileName);
// links.json: {"links": [{"label", "url"}, ...]}, exactly four, each url an https address
// that the application would open.
std::vector<ExternalLink> ParseLinks(const nlohmann::json& json, const std::string& fileName);
GameContent::MenuSprites LoadMenuSprites(const std::string& contentDir);
// upgrades.json: the upgrade table, {"upgrades": [<row>, ...]}, an even number of rows (at
// least the six slots the play scene reads), each row's save key its own.
std::vector<UpgradeUI::UpgradeData> ParseUpgrades(const nlohmann::json& json, const std::string& fileName);
SoundList ParseSounds(const nlohmann::json& json, const std::string& fileName, const std::string& contentDir);
