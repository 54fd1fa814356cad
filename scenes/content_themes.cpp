// themes.json: the theme list in shop order, {"themes": [<theme>, ...]}. A theme object may
// give any field of Theme under its own name, plus "name", a label for messages; fields
// left out keep Theme's defaults. Sprites are content paths (null: not set), templates are
// template objects (content_templates.h), colours [r, g, b, a].
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/behaviour_registry.h"
#include "platform/log.h"
#include "scenes/content.h"
#include "scenes/content_limits.h"
#include "scenes/content_templates.h"

namespace {

using namespace content_limits;

std::vector<SpriteRef> ParseSpriteList(const JsonValue& value) {
  std::vector<SpriteRef> sprites;
  for (const JsonValue& element : value.Array()) sprites.push_back(LoadOptionalSprite(element));
  return sprites;
}

std::vector<Color> ParseColorList(const JsonValue& value) {
  std::vector<Color> colors;
  for (const JsonValue& element : value.Array()) colors.push_back(element.ColorValue());
  return colors;
}

std::string ParseSoundName(const JsonValue& value, const std::vector<std::string>& known) {
  const std::string name = value.String();
  if (name.empty()) value.Fail("the name of a sound");
  if (!known.empty() && std::find(known.begin(), known.end(), name) == known.end())
    value.Fail("the name of a sound in sounds.json");
  return name;
}

// A name no effect class is registered for attaches nothing; worth a line, not a stop.
std::string ParseBehaviourName(const JsonValue& value, const std::string& themeLabel) {
  std::string name = value.String();
  if (!name.empty() && !BehaviourRegistry::Has(name))
    Log::Warning(value.source().fileName, ": ", Log::Shorten(value.pointer(), 200), ": theme ", themeLabel, " names the effect \"",
                 Log::Shorten(name), "\", which no class is registered for; its enemies get no effect");
  return name;
}

void ParseSkins(const JsonObject& o, Theme& theme) {
  if (auto v = o.Optional("singleSkin")) theme.singleSkin = LoadOptionalSprite(*v);
  if (auto v = o.Optional("difficultySkins")) theme.difficultySkins = ParseSpriteList(*v);
  if (auto v = o.Optional("expandedSkin")) theme.expandedSkin = LoadOptionalSprite(*v);
  if (auto v = o.Optional("expandedSkins")) theme.expandedSkins = ParseSpriteList(*v);
  if (auto v = o.Optional("difficultyColors")) theme.difficultyColors = ParseColorList(*v);
}

// The decoration's shape is returned for the effect checks.
TemplateShape ParseTemplates(const JsonObject& o, Theme& theme) {
  TemplateShape decoration;
  if (auto v = o.Optional("explosion")) theme.explosion = ParseOptionalTemplate(*v);
  if (auto v = o.Optional("childPrefab")) theme.childPrefab = ParseOptionalTemplate(*v, &decoration);
  if (auto v = o.Optional("extraRef")) theme.extraRef = ParseOptionalTemplate(*v);
  return decoration;
}

// What an effect reads of its theme that the theme lacks, or empty when it has it all.
// The effects leave a missing part alone, so such a theme still plays; the load says so
// once instead of the enemies silently missing their look.
std::string MissingEffectPart(const Theme& theme, const TemplateShape& decoration) {
  const std::string& effect = theme.behaviourName;
  const bool hasDecoration = static_cast<bool>(theme.childPrefab);
  if (effect == "Alien" || effect == "Robot") {
    if (!hasDecoration || !decoration.sprite) return "a childPrefab with a sprite";
  } else if (effect == "Blackhole") {
    if (!hasDecoration || !decoration.sprite || decoration.children.size() < 2 || !decoration.children[1].particles)
      return "a childPrefab with a sprite whose children/1 has particles";
  } else if (effect == "Eyeball") {
    if (!hasDecoration || decoration.children.empty()) return "a childPrefab with a child (the iris)";
  } else if (effect == "Mouth") {
    if (!hasDecoration) return "a childPrefab (the mouth)";
  } else if (effect == "Mask") {
    if (!theme.extraRef) return "an extraRef (the object it places once per run)";
  } else if (effect == "Knob") {
    if (theme.difficultySkins.empty() || !theme.difficultySkins[0]) return "difficultySkins frames of a dial";
  }
  return {};
}

// Faces shows the expanded sprite of every difficulty an enemy kind carries; a missing
// one would leave a held face unchanged, so the data is refused.
void CheckExpandedSkins(const JsonObject& o, const Theme& theme, const std::vector<int>& difficulties) {
  if (theme.behaviourName != "Faces" || theme.expandedSkin) return;
  for (int d : difficulties) {
    const size_t slot = static_cast<size_t>(d - 1);
    if (slot >= theme.expandedSkins.size() || !theme.expandedSkins[slot])
      o.Required("expandedSkins")
          .Fail("an expanded sprite for every enemy difficulty (slot " + std::to_string(slot) + " for difficulty " +
                std::to_string(d) + "), or an expandedSkin, for the Faces effect");
  }
}

void ParseLooks(const JsonObject& o, Theme& theme) {
  if (auto v = o.Optional("background")) theme.background = LoadOptionalSprite(*v);
  if (auto v = o.Optional("pixelsPerUnit")) theme.pixelsPerUnit = v->Float(kMinPixelsPerUnit, kMaxPixelsPerUnit);
  if (auto v = o.Optional("backgroundColor")) theme.backgroundColor = v->ColorValue();
  if (auto v = o.Optional("displayImage")) theme.displayImage = LoadOptionalSprite(*v);
  if (auto v = o.Optional("displayColor")) theme.displayColor = v->ColorValue();
}

void ParsePhysics(const JsonObject& o, Theme& theme) {
  if (auto v = o.Optional("freezeRotation")) theme.freezeRotation = v->Bool();
  if (auto v = o.Optional("gravity")) theme.gravity = v->Float(-kMaxDrag, kMaxDrag);
}

// Every difficulty an enemy kind carries needs its tint, and its sprite unless one sprite
// serves them all (a theme without skins borrows another theme's).
void CheckDifficulties(const JsonObject& o, const Theme& theme, const std::vector<int>& difficulties) {
  for (int d : difficulties) {
    const size_t slot = static_cast<size_t>(d - 1);
    const std::string what = " for every enemy difficulty (slot " + std::to_string(slot) + " for difficulty " +
                             std::to_string(d) + ")";
    if (slot >= theme.difficultyColors.size()) o.Required("difficultyColors").Fail("a colour" + what);
    const bool needsSkin = theme.HasSkin() && !theme.singleSkin;
    if (needsSkin && (slot >= theme.difficultySkins.size() || !theme.difficultySkins[slot]))
      o.Required("difficultySkins").Fail("a sprite" + what);
  }
}

Theme ParseTheme(const JsonValue& value, size_t id, const ThemeChecks& checks) {
  const JsonObject o = value.Object({"name", "price", "singleSkin", "difficultySkins", "expandedSkin",
                                     "expandedSkins", "difficultyColors", "sound", "behaviourName", "explosion",
                                     "childPrefab", "background", "pixelsPerUnit", "backgroundColor",
                                     "freezeRotation", "gravity", "extraRef", "displayImage", "displayColor"});
  std::string label = std::to_string(id);
  if (auto v = o.Optional("name")) label += " (\"" + Log::Shorten(v->String()) + "\")";
  Theme theme;
  if (auto v = o.Optional("price")) theme.price = v->Int(0, std::numeric_limits<int32_t>::max());
  ParseSkins(o, theme);
  if (auto v = o.Optional("sound")) theme.sound = ParseSoundName(*v, checks.soundNames);
  if (auto v = o.Optional("behaviourName")) theme.behaviourName = ParseBehaviourName(*v, label);
  const TemplateShape decoration = ParseTemplates(o, theme);
  ParseLooks(o, theme);
  ParsePhysics(o, theme);
  CheckDifficulties(o, theme, checks.difficulties);
  CheckExpandedSkins(o, theme, checks.difficulties);
  if (const std::string missing = MissingEffectPart(theme, decoration); !missing.empty())
    Log::Warning(value.source().fileName, ": ", Log::Shorten(value.pointer(), 200), ": theme ", label, " has the effect ",
                 Log::Shorten(theme.behaviourName), " but not ", missing, "; its enemies go without that part");
  return theme;
}

}  // namespace

ThemeList ParseThemes(const nlohmann::json& json, const std::string& fileName, const std::string& contentDir,
                      const ThemeChecks& checks) {
  const ContentSource source{fileName, contentDir};
  const JsonObject root = JsonValue(&json, &source, "").Object({"themes"});
  const JsonValue themes = root.Required("themes");
  const std::vector<JsonValue> entries = themes.Array();
  if (entries.empty()) themes.Fail("at least one theme");
  ThemeList list;
  for (size_t id = 0; id < entries.size(); ++id) list.list.push_back(ParseTheme(entries[id], id, checks));
  // Enemies fall back to the first theme whenever the selected one cannot dress them.
  if (!list.list[0].HasSkin())
    entries[0].FailBecause("a first theme with a skin (singleSkin or difficultySkins/0)",
                           "enemies fall back to it when no other theme can dress them");
  return list;
}
