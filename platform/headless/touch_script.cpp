/*
 * Turns the text of a touch script into a checked list of events and plays them into a tracker as
 * the clock advances. Load reads a bounded amount of the file and hands it to Parse, which cuts it
 * into lines and gives them to one LineReader. That reader carries the last time and the fingers
 * that are down from line to line, so lines have to reach it in file order. Parsing stops at the
 * first bad line by throwing. FeedUntil then walks the list with next_, which only moves forward,
 * and looks up control names at that moment.
 */
#include "platform/headless/touch_script.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/log.h"

namespace {
// A named line is written with one field fewer, because @name stands in for both x and y.
constexpr size_t kFieldCount = 6;

// The returned views point into line, so they last only as long as the caller's text. A '#' cuts
// the line even inside a field: "1.0 2 mo#ved" yields "1.0", "2" and "mo".
std::vector<std::string_view> SplitFields(std::string_view line) {
  if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

// The whole field has to be consumed, so "1.5s" is refused because the parse ends before the 's'.
// std::from_chars also accepts "nan", which the finite check turns away; a NaN time would slip
// through both time comparisons in Read.
std::optional<double> ParseNumber(std::string_view text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int> ParseInteger(std::string_view text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Stationary has no word here, so a parsed script cannot contain it.
std::optional<TouchPhase> ParsePhase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "began") return TouchPhase::Began;
  if (lower == "moved") return TouchPhase::Moved;
  if (lower == "ended") return TouchPhase::Ended;
  if (lower == "canceled") return TouchPhase::Canceled;
  return std::nullopt;
}

// Reads one script line into an event and checks it against the fingers that are down.
class LineReader {
 public:
  // Only a reference to fileName is kept, so the string has to outlive the reader.
  explicit LineReader(const std::string& fileName) : fileName_(fileName) {}

  // Returns nothing for a blank or comment-only line and throws through Fail for a bad one. The
  // finger's state is checked last, once the fields have been read.
  std::optional<ScriptedTouch> Read(std::string_view line, int lineNumber) {
    lineNumber_ = lineNumber;
    std::vector<std::string_view> fields = SplitFields(line);
    if (fields.empty()) return std::nullopt;
    // Five fields count as a named line only if the fourth starts with '@'. The filler inserted
    // below brings the count to six, so pressure sits at index 5 in both forms; the filler itself
    // is never parsed.
    const bool named = fields.size() == kFieldCount - 1 && fields.size() > 3 && fields[3].starts_with('@');
    if (named) {
      if (fields[3].size() == 1) Fail("'@' needs a control name after it");
      // The position comes from the control when the line plays.
      fields.insert(fields.begin() + 4, std::string_view("0"));
    }
    if (fields.size() != kFieldCount)
      Fail("expected 6 fields (time finger_id phase x_px y_px pressure), found " + std::to_string(fields.size()));
    ScriptedTouch touch;
    touch.line = lineNumber;
    touch.timeSeconds = Number(fields[0], "time");
    if (touch.timeSeconds < 0) Fail("time " + std::string(fields[0]) + " is negative");
    // Equal times are allowed, so two fingers can begin at the same instant; they play in file
    // order.
    if (touch.timeSeconds < lastTime_)
      Fail("time " + std::string(fields[0]) + " is earlier than the line before (" + Format(lastTime_) + ")");
    lastTime_ = touch.timeSeconds;
    std::optional<int> finger = ParseInteger(fields[1]);
    if (!finger) Fail("finger id '" + Log::Shorten(fields[1]) + "' is not an integer");
    touch.fingerId = *finger;
    std::optional<TouchPhase> phase = ParsePhase(fields[2]);
    if (!phase) Fail("phase '" + Log::Shorten(fields[2]) + "' is not one of began, moved, ended, canceled");
    touch.phase = *phase;
    if (named)
      touch.control = std::string(fields[3].substr(1));
    else
      touch.positionPx = {static_cast<float>(Number(fields[3], "x")), static_cast<float>(Number(fields[4], "y"))};
    touch.pressure = static_cast<float>(Number(fields[5], "pressure"));
    if (touch.pressure < 0) Fail("pressure " + std::string(fields[5]) + " is negative");
    CheckFinger(touch);
    return touch;
  }

 private:
  double Number(std::string_view text, const char* what) {
    std::optional<double> value = ParseNumber(text);
    if (!value) Fail(std::string(what) + " '" + Log::Shorten(text) + "' is not a number");
    return *value;
  }

  // downSince_ holds the fingers that are down at this line: "began" adds one, "moved" leaves it,
  // "ended" and "canceled" remove it. An id may therefore begin again once it has ended.
  void CheckFinger(const ScriptedTouch& touch) {
    auto down = downSince_.find(touch.fingerId);
    const std::string finger = "finger " + std::to_string(touch.fingerId);
    if (touch.phase == TouchPhase::Began) {
      if (down != downSince_.end())
        Fail(finger + " is already down (it began on line " + std::to_string(down->second) + ")");
      downSince_[touch.fingerId] = touch.line;
      return;
    }
    if (down == downSince_.end()) Fail(finger + " is not down (a finger's first event is 'began')");
    if (touch.phase != TouchPhase::Moved) downSince_.erase(down);
  }

  static std::string Format(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw TouchScriptError(fileName_ + ":" + std::to_string(lineNumber_) + ": " + what);
  }

  const std::string& fileName_;
  int lineNumber_ = 0;
  double lastTime_ = 0;
  std::map<int, int> downSince_;  // finger id -> line of its "began"
};
}  // namespace

TouchScript TouchScript::Parse(std::string_view text, const std::string& fileName) {
  TouchScript script;
  script.fileName_ = fileName;
  LineReader reader(fileName);
  int lineNumber = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack its '\n', in which case nothing remains. "a\nb\n" gives two lines,
    // not three, because the text is empty after the second break.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank lines are counted too, so the numbers in messages match the file.
    if (std::optional<ScriptedTouch> touch = reader.Read(line, ++lineNumber)) script.events_.push_back(*touch);
  }
  return script;
}

TouchScript TouchScript::Load(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error))
    throw TouchScriptError(Log::ShortenPath(path) + ": cannot read the touch script: it is a directory");
  std::ifstream file(path, std::ios::binary);
  if (!file) throw TouchScriptError(Log::ShortenPath(path) + ": cannot read the touch script: " + std::strerror(errno));
  // Read at most one byte past the cap: a device like /dev/zero never ends.
  std::string text(kMaxScriptBytes + 1, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the eof and fail bits but not bad, so fail is no sign of
  // an error here; gcount gives the length actually read.
  if (file.bad()) throw TouchScriptError(Log::ShortenPath(path) + ": cannot read the touch script");
  text.resize(static_cast<size_t>(file.gcount()));
  if (text.size() > kMaxScriptBytes)
    throw TouchScriptError(Log::ShortenPath(path) + ": the touch script is larger than the limit of " +
                           std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MiB");
  return Parse(text, path);
}

// next_ moves on only after the tracker has been called: if the lookup throws, it still points at
// that event. With events at 0.5, 1.0 and 1.2, a call with 1.0 feeds two and leaves the third.
void TouchScript::FeedUntil(double gameTimeSeconds, TouchTracker& tracker) {
  for (; next_ < events_.size() && events_[next_].timeSeconds <= gameTimeSeconds; ++next_) {
    // Works on a copy, so the resolved position is not written back into events_.
    ScriptedTouch e = events_[next_];
    if (!e.control.empty()) {
      // Without a resolver, a named line fails like an unknown name. The lookup runs for every
      // phase, even Canceled, whose call takes no position.
      std::optional<Vec2> at = resolver_ ? resolver_(e.control) : std::nullopt;
      if (!at)
        throw TouchScriptError(fileName_ + ":" + std::to_string(e.line) + ": no control named '" + Log::Shorten(e.control) + "' is shown");
      e.positionPx = *at;
    }
    switch (e.phase) {
      case TouchPhase::Began:
        tracker.FingerDown(e.fingerId, e.positionPx, e.pressure);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        tracker.FingerMove(e.fingerId, e.positionPx, e.pressure);
        break;
      case TouchPhase::Ended:
        tracker.FingerUp(e.fingerId, e.positionPx);
        break;
      case TouchPhase::Canceled:
        tracker.FingerCancel(e.fingerId);
        break;
    }
  }
}
