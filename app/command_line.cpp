/*
 * Turns the argument list into a CommandLine, or throws CommandLineError at the first thing it
 * cannot accept. Parse walks the arguments once and tries each as the demo option, then as a plain
 * switch, then as a flag looked up in a table of value parsers. A value parser checks its text
 * completely before it writes its field, so a refused value leaves the field untouched.
 * Combinations of options are checked after the walk, which lets them come in any order. Limits
 * that depend on loaded content, such as the highest theme id, are left to the caller.
 */
#include "app/command_line.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "app/bot_skill.h"
#include "platform/log.h"

namespace {
// The error texts below spell these limits out as plain words, so a changed limit needs its
// message changed too.
constexpr int kMinSidePx = 100;
// Bounds a window side and also each safe inset.
constexpr int kMaxSidePx = 16384;
constexpr float kMaxFixedDeltaSeconds = 1.0f;

// Gives a number only when the whole text is one: "12" parses, while "12px", " 12", "+12" and an
// empty text give nullopt. A number too large for T gives nullopt as well.
template <class T>
std::optional<T> ParseWhole(std::string_view text) {
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Never returns, which is what lets the parsers dereference their optionals straight after the
// check that calls it. The message reads like: --frames: '0' is not a frame count of 1 or more.
[[noreturn]] void Bad(std::string_view flag, std::string_view value, std::string_view expected) {
  throw CommandLineError(std::string(flag) + ": '" + Log::Shorten(value) + "' is not " + std::string(expected));
}

// Splits at the first x or X, so "540x960" gives 540 and 960. In "540x960x2" the second part is
// "960x2", which is not a whole number and is refused.
void ParseSize(std::string_view flag, std::string_view value, CommandLine& line) {
  size_t x = value.find_first_of("xX");
  std::optional<int> w = x == std::string_view::npos ? std::nullopt : ParseWhole<int>(value.substr(0, x));
  std::optional<int> h = x == std::string_view::npos ? std::nullopt : ParseWhole<int>(value.substr(x + 1));
  // Must come before the range check, which dereferences both numbers.
  if (!w || !h) Bad(flag, value, "a size like 540x960");
  if (*w < kMinSidePx || *h < kMinSidePx || *w > kMaxSidePx || *h > kMaxSidePx)
    Bad(flag, value, "a size between 100x100 and 16384x16384");
  line.widthPx = *w;
  line.heightPx = *h;
}

void ParseSafeInsets(std::string_view flag, std::string_view value, CommandLine& line) {
  int sides[4] = {};
  std::string_view rest = value;
  for (int i = 0; i < 4; ++i) {
    // The first three numbers end at a comma and the fourth takes all that is left. "102,0,68"
    // fails on the third for want of a comma; "1,2,3,4,5" fails on the fourth, because "4,5" is
    // not a whole number.
    const size_t comma = i < 3 ? rest.find(',') : rest.size();
    if (comma == std::string_view::npos) Bad(flag, value, "four pixel counts like 102,0,68,0 (top,right,bottom,left)");
    std::optional<int> side = ParseWhole<int>(rest.substr(0, comma));
    if (!side || *side < 0 || *side > kMaxSidePx)
      Bad(flag, value, "four pixel counts from 0 to 16384 like 102,0,68,0 (top,right,bottom,left)");
    sides[i] = *side;
    // After the fourth number comma equals rest.size(), and substr(comma + 1) would then throw
    // out_of_range.
    rest = comma < rest.size() ? rest.substr(comma + 1) : std::string_view();
  }
  line.safeInsets = ScreenInsets{sides[0], sides[1], sides[2], sides[3]};
}

void ParseFrames(std::string_view flag, std::string_view value, CommandLine& line) {
  std::optional<int> frames = ParseWhole<int>(value);
  // Zero is refused because a frames field of 0 means no limit.
  if (!frames || *frames < 1) Bad(flag, value, "a frame count of 1 or more");
  line.frames = *frames;
}

void ParseFixedDt(std::string_view flag, std::string_view value, CommandLine& line) {
  std::optional<float> seconds = ParseWhole<float>(value);
  // The number parser accepts "nan", and nan passes both comparisons, so isfinite has to catch it.
  // Zero is refused because a field of 0 selects the real clock.
  if (!seconds || !std::isfinite(*seconds) || *seconds <= 0 || *seconds > kMaxFixedDeltaSeconds)
    Bad(flag, value, "a frame time in seconds above 0 and at most 1");
  line.fixedDeltaSeconds = *seconds;
}

void ParseSeed(std::string_view flag, std::string_view value, CommandLine& line) {
  // Parsed as unsigned, so "-1" is refused instead of wrapping round. 0 is a usable seed: the
  // field is optional, and an absent seed is not the same as 0.
  std::optional<uint32_t> seed = ParseWhole<uint32_t>(value);
  if (!seed) Bad(flag, value, "a seed from 0 to 4294967295");
  line.seed = *seed;
}

void ParseScene(std::string_view flag, std::string_view value, CommandLine& line) {
  std::optional<int> scene = ParseWhole<int>(value);
  // Only the lower bound is known here; main compares the index with the number of game scenes
  // once they are registered.
  if (!scene || *scene < 0) Bad(flag, value, "a scene index of 0 or more");
  line.scene = *scene;
}

void ParseRuns(std::string_view flag, std::string_view value, CommandLine& line) {
  std::optional<int> runs = ParseWhole<int>(value);
  // At least 1, since a runs field of 0 means the option was not given; Headless and the checks at
  // the end of Parse rely on that.
  if (!runs || *runs < 1 || *runs > 10000) Bad(flag, value, "a number of runs from 1 to 10000");
  line.runs = *runs;
}

void ParseCareer(std::string_view flag, std::string_view value, CommandLine& line) {
  std::optional<int> runs = ParseWhole<int>(value);
  if (!runs || *runs < 1 || *runs > 100000) Bad(flag, value, "a number of runs from 1 to 100000");
  line.career = *runs;
}

void ParseBotSkill(std::string_view flag, std::string_view value, CommandLine& line) {
  // main later looks the stored name up again and dereferences the result without a test, so an
  // unknown name must stop here.
  if (!BotSkill::Named(value)) Bad(flag, value, std::string("a skill: ") + BotSkill::Names());
  line.botSkill = std::string(value);
}

void ParsePath(std::string_view flag, std::string_view value, std::string& target) {
  // An empty path field stands for the default or for none, so "--save=" would otherwise quietly
  // act as if the option were absent.
  if (value.empty()) Bad(flag, value, "a path");
  target = std::string(value);
}

void ParseTheme(std::string_view flag, std::string_view value, CommandLine& line) {
  std::optional<int> id = ParseWhole<int>(value);
  // The upper bound is the size of the loaded theme list, which main checks.
  if (!id || *id < 0) Bad(flag, value, "a theme id of 0 or more");
  line.theme = *id;
}

using ValueParser = std::function<void(std::string_view flag, std::string_view value, CommandLine&)>;

// Built on the first call and kept for the whole run. The keys are views of string literals, so
// they stay valid as long as the map does. The small lambdas only choose which field ParsePath
// fills.
const std::map<std::string_view, ValueParser>& ValueFlags() {
  static const std::map<std::string_view, ValueParser> flags = {
      {"--size", ParseSize},
      {"--safe-insets", ParseSafeInsets},
      {"--frames", ParseFrames},
      {"--fixed-dt", ParseFixedDt},
      {"--seed", ParseSeed},
      {"--theme", ParseTheme},
      {"--save", [](auto f, auto v, CommandLine& l) { ParsePath(f, v, l.savePath); }},
      {"--content", [](auto f, auto v, CommandLine& l) { ParsePath(f, v, l.contentDir); }},
      {"--script", [](auto f, auto v, CommandLine& l) { ParsePath(f, v, l.scriptPath); }},
      {"--screenshot", [](auto f, auto v, CommandLine& l) { ParsePath(f, v, l.screenshotPath); }},
      {"--trace", [](auto f, auto v, CommandLine& l) { ParsePath(f, v, l.tracePath); }},
      {"--scene", ParseScene},
      {"--runs", ParseRuns},
      {"--career", ParseCareer},
      {"--career-csv", [](auto f, auto v, CommandLine& l) { ParsePath(f, v, l.careerCsvPath); }},
      {"--bot-skill", ParseBotSkill},
  };
  return flags;
}

// Matches the whole argument, so "--bot=1" is no switch; it falls through to the table, is not
// found there and is reported as an unknown option. Each return assigns the field and hands back
// the same true.
bool ParseSwitch(std::string_view flag, CommandLine& line) {
  if (flag == "--help" || flag == "-h") return line.help = true;
  if (flag == "--version") return line.version = true;
  if (flag == "--fullscreen") return line.fullscreen = true;
  if (flag == "--headless") return line.headless = true;
  if (flag == "--bot") return line.bot = true;
  return false;
}
}  // namespace

// Expects argv without the program name, so index 0 is already an option. When an option is
// repeated with a new value, the last one wins.
CommandLine CommandLine::Parse(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 0; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Handled apart from the table because its value may be left out, while a table flag must have
    // one.
    if (arg == "--demo" || arg.starts_with("--demo=")) {
      // An optional gallery name: the next argument unless it is another option.
      std::string name;
      // "--demo" is 6 characters, so in "--demo=ui" the name starts at index 7. With nothing after
      // the '=' the name is empty, which opens the engine demo.
      if (arg.size() > 6)
        name = arg.substr(7);
      else if (i + 1 < argc && argv[i + 1][0] != '-')
        name = argv[++i];
      if (name.empty())
        line.demo = true;
      else if (name == "themes")
        line.themeGallery = true;
      else if (name == "ui")
        line.uiGallery = true;
      else
        throw CommandLineError("unknown demo '" + Log::Shorten(name) + "' (there are the engine demo, 'themes' and 'ui')");
      continue;
    }
    if (ParseSwitch(arg, line)) continue;
    // A value follows the flag as the next argument or after '='.
    std::string_view flag = arg.substr(0, arg.find('='));
    // The flag is the part before the first '=', or the whole argument when there is none, so both
    // spellings find the same entry.
    auto parser = ValueFlags().find(flag);
    if (parser == ValueFlags().end()) {
      if (arg.starts_with("-")) throw CommandLineError("unknown option '" + Log::Shorten(arg) + "'");
      throw CommandLineError("unexpected argument '" + Log::Shorten(arg) + "'");
    }
    std::string_view value;
    // Flag is shorter than arg only when there was an '='. Only the first one splits, so in
    // "--save=a=b" the value is "a=b".
    if (flag.size() < arg.size()) {
      value = arg.substr(flag.size() + 1);
    } else if (i + 1 < argc) {
      // Advancing i keeps the loop from reading the value again as an argument of its own.
      value = argv[++i];
    } else {
      throw CommandLineError(std::string(flag) + " needs a value");
    }
    // "--save --fixed-dt 0.1" forgot the path: taking the next option as the value would
    // create a file named after it. A path that really starts with "--" can be given as ./--name.
    if (value.starts_with("--")) {
      // Only a double dash is caught here; "--seed -1" goes on to its parser, which gives the more
      // exact message about the range.
      throw CommandLineError(std::string(flag) + " needs a value (found the option '" + Log::Shorten(value) + "')");
    }
    parser->second(flag, value, line);
  }
  // These checks wait for the end of the walk, so "--runs 5 --bot" is as good as "--bot --runs 5".
  if (line.runs > 0 && !line.bot) throw CommandLineError("--runs needs --bot");
  if (line.career > 0 && !line.bot) throw CommandLineError("--career needs --bot");
  if (line.career > 0 && line.runs > 0) throw CommandLineError("--career and --runs cannot be combined (a career counts its own runs)");
  if (!line.careerCsvPath.empty() && line.career == 0) throw CommandLineError("--career-csv needs --career");
  if (!line.botSkill.empty() && !line.bot) throw CommandLineError("--bot-skill needs --bot");
  return line;
}

// The names, defaults and limits in this text are written by hand; a change to the flag table, the
// switches or the CommandLine defaults has to be repeated here.
std::string CommandLine::Usage() {
  return "usage: popwave [options]\n"
         "\n"
         "  --help             show this text and exit\n"
         "  --version          print the version and exit\n"
         "  --fullscreen       start in desktop fullscreen (F11 toggles it)\n"
         "  --size WxH         window size, default 540x960\n"
         "  --safe-insets T,R,B,L\n"
         "                     pixels a phone's notch and bars take from the top, right, bottom\n"
         "                     and left edges: the game lays out as on that phone\n"
         "  --save PATH        saved-values file, default $XDG_DATA_HOME/popwave/save.db\n"
         "  --content DIR      content folder to read instead of the built-in one\n"
         "  --demo             open the engine demo scene instead of the game\n"
         "  --demo ui          open the UI gallery: every widget of the UI toolkit\n"
         "  --demo themes      open the theme gallery: every theme's enemies, resting and held\n"
         "  --theme N          play dressed in theme N (its id in the shop) without buying or saving it\n"
         "  --scene N          open scene N first (0 the menu, 1 the play scene)\n"
         "  --trace FILE       write what the game does to FILE, one JSON object a line\n"
         "  --bot              a steady player plays: presses the menu's start, holds the nearest\n"
         "                     enemies with one or two fingers, taps bosses, plays again\n"
         "  --runs N           with --bot: play N runs headless from the save, print a line per\n"
         "                     run and a summary table, then exit\n"
         "  --bot-skill NAME   with --bot: how well it plays: casual (one finger, slower, less\n"
         "                     accurate: a new player), steady (the default) or expert\n"
         "  --career N         with --bot: play N runs headless from the save and shop in the menu\n"
         "                     between them; print a line per run (wave, cash, what it bought) and\n"
         "                     the runs and time to each milestone, then exit\n"
         "  --career-csv FILE  with --career: also write every run's row to FILE as CSV\n"
         "\n"
         "headless runs (tests, CI, screenshots):\n"
         "  --headless         no window: offscreen software rendering, no sound\n"
         "  --frames N         run N frames and exit (implies --headless)\n"
         "  --fixed-dt S       step every frame by S seconds instead of the real clock\n"
         "  --seed N           seed the random numbers\n"
         "  --script FILE      play timed touches from FILE\n"
         "                     (lines: time_seconds finger_id began|moved|ended|canceled x_px y_px pressure)\n"
         "  --screenshot PATH  write the last frame as a PNG\n";
}
