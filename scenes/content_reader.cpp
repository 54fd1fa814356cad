/*
 * Turns the text of a content file into checked C++ values. The text first goes through the
 * nlohmann parser with a callback that refuses repeated keys and deep nesting; the resulting tree
 * is then read through views. Each step down to an element or a key adds to the view's JSON
 * pointer, so a check that fails at any depth can name the place in the ContentError it throws.
 * Views hold bare pointers to both the document and its ContentSource, so both must outlive them.
 */
#include "scenes/content_reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/log.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxShownChars = Log::kMaxQuotedChars;  // longer values are cut in messages
constexpr size_t kMaxReasonChars = 200;  // a parse error's own text, which may quote the file
// Content files nest a handful of levels; a deeper file is refused while it is parsed, so
// nothing recursive ever walks a value nested thousands of levels deep.
constexpr size_t kMaxNesting = 64;
constexpr size_t kMaxExcerptNesting = 8;

// The start of value written as JSON, stopping soon after kMaxShownChars: a bad value may
// be a huge array or string, and only its beginning is shown.
void AppendExcerpt(const nlohmann::json& value, std::string& out, size_t nesting) {
  // A soft limit: it is tested between appends, so the text can run somewhat past it, and a
  // container given up halfway keeps its bracket open. Excerpt() shortens the result.
  if (out.size() > kMaxShownChars) return;
  // The outermost value is level 0, so levels 0 to 8 are written and a value at level 9 becomes
  // "...".
  if (nesting > kMaxExcerptNesting) {
    out += "...";
    return;
  }
  if (value.is_array()) {
    out += '[';
    size_t index = 0;
    for (const nlohmann::json& element : value) {
      if (out.size() > kMaxShownChars) return;
      if (index++) out += ',';
      AppendExcerpt(element, out, nesting + 1);
    }
    out += ']';
  } else if (value.is_object()) {
    out += '{';
    size_t index = 0;
    for (const auto& [key, element] : value.items()) {
      if (out.size() > kMaxShownChars) return;
      if (index++) out += ',';
      out += nlohmann::json(key.substr(0, kMaxShownChars + 1)).dump() + ':';
      AppendExcerpt(element, out, nesting + 1);
    }
    out += '}';
  } else if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    std::string shown = nlohmann::json(text.substr(0, kMaxShownChars + 1)).dump();
    if (text.size() > kMaxShownChars + 1) shown.pop_back();  // the quote of a cut string
    out += shown;
  } else {
    out += value.dump();
  }
}

std::string Excerpt(const nlohmann::json& value) {
  std::string out;
  AppendExcerpt(value, out, 0);
  return Log::Shorten(out);
}

// What a message says was found where something else was expected.
std::string Describe(const nlohmann::json* value) {
  // A null pointer stands for an absent key and reads as "nothing"; a null written in the file
  // reads as "null".
  if (!value) return "nothing";
  switch (value->type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::string: return "the string " + Excerpt(*value);
    case nlohmann::json::value_t::array: return value->empty() ? "an empty array" : "the array " + Excerpt(*value);
    case nlohmann::json::value_t::object: return "an object";
    // Numbers and booleans are shown bare, as in "found 3.5".
    default: return Excerpt(*value);
  }
}

std::string FormatNumber(double number) {
  std::ostringstream out;
  // A stream writes up to six significant digits without trailing zeros, so the limits read
  // naturally: 100 gives "100" and 0.01f gives "0.01", where std::to_string would give
  // "100.000000".
  out << number;
  return out.str();
}

// A key as one JSON pointer step: "~" becomes "~0" and "/" becomes "~1".
std::string PointerStep(std::string_view key) {
  std::string step = "/";
  // Escaping in a single pass keeps the "~" of an inserted "~1" from being escaped again: the key
  // a/b~c becomes /a~1b~0c.
  for (char c : key) {
    if (c == '~') step += "~0";
    else if (c == '/') step += "~1";
    else step += c;
  }
  return step;
}

struct TextPosition {
  size_t line = 1;
  // Zero until a character of the current line has been counted.
  size_t column = 0;
};

// The line and column (both from 1) of the byteCount-th character of text.
TextPosition PositionOf(const std::string& text, size_t byteCount) {
  TextPosition position;
  // The parser's count can lie past the end when the input stops too early.
  const size_t end = std::min(byteCount, text.size());
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++position.line;
      position.column = 0;
    } else {
      ++position.column;
    }
  }
  // Nothing was counted on this line, either because byteCount is 0 or because the last character
  // was a newline; columns start at 1.
  if (position.column == 0) position.column = 1;
  return position;
}

// nlohmann's message without its "[json.exception...] parse error at ...: " prefix.
std::string ParseReason(const nlohmann::json::parse_error& error) {
  const std::string message = error.what();
  // The bracketed prefix spells it "parse_error", with an underscore, so this finds the words
  // after it. The next ": " ends the position, which the caller states itself. If there is no ":
  // ", the whole message is kept.
  const size_t start = message.find("parse error");
  const size_t colon = message.find(": ", start == std::string::npos ? 0 : start);
  return Log::Shorten(colon == std::string::npos ? message : message.substr(colon + 2), kMaxReasonChars);
}

std::string IntegerRange(int32_t min, int32_t max) {
  // The largest int32_t means no upper limit to the caller, so the message leaves it out.
  if (max == std::numeric_limits<int32_t>::max()) return "an integer of at least " + std::to_string(min);
  return "an integer from " + std::to_string(min) + " to " + std::to_string(max);
}

bool HasControlCharacter(const std::string& text) {
  // The characters are read as unsigned because a plain char may be signed, and the bytes of UTF-8
  // letters would then be negative and count as control characters.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

// Watches the parse for a key given twice in one object, which JSON readers otherwise
// settle silently by keeping one of the values.
class DuplicateKeyCheck {
 public:
  explicit DuplicateKeyCheck(std::string fileName) : fileName_(std::move(fileName)) {}

  // Called by the parser at each event. frames_ mirrors the arrays and objects open at that
  // moment, innermost last, so one instance serves one parse. Returning true keeps the parsed
  // value; false would drop it from the document.
  bool operator()(int /*depth*/, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    switch (event) {
      case Event::object_start:
      case Event::array_start:
        // Tested before the push: with 64 levels open, the bracket that would open the 65th is
        // refused.
        if (frames_.size() >= kMaxNesting) {
          throw ContentError(fileName_ + ": " + Log::Shorten(Pointer(frames_.size()), kMaxReasonChars) +
                             ": expected at most " + std::to_string(kMaxNesting) +
                             " levels of nested arrays and objects, found deeper ones");
        }
        frames_.push_back({event == Event::array_start});
        break;
      case Event::key: Key(parsed.get<std::string>()); break;
      case Event::object_end:
      case Event::array_end:
        // The pop comes first because a closed container is itself an element of its parent, and
        // it is the parent's index that must move on. In [[1,2],3] the outer index goes from 0 to
        // 1 when the inner array closes, so 3 is at /1.
        frames_.pop_back();
        ElementDone();
        break;
      case Event::value: ElementDone(); break;
    }
    return true;
  }

 private:
  struct Frame {
    bool isArray = false;
    size_t index = 0;         // of the element being read, in an array
    std::string key;          // being read, in an object
    std::vector<std::string> keys;
  };

  void Key(const std::string& key) {
    Frame& frame = frames_.back();
    // Each open object has its own list, so the same key may appear again in a nested or
    // neighbouring object.
    if (std::find(frame.keys.begin(), frame.keys.end(), key) != frame.keys.end()) {
      // This object's own frame is left out because its key is still the previous one. For the
      // second "b" in {"a":{"b":1,"c":2,"b":3}} the pointer is /a/b; with the frame included it
      // would be /a/c/b.
      throw ContentError(fileName_ + ": " + Log::Shorten(Pointer(frames_.size() - 1) + PointerStep(key), kMaxReasonChars) +
                         ": expected each key once in its object, found this one twice");
    }
    frame.keys.push_back(key);
    frame.key = key;
  }

  // The pointer to the element being read in each of the outermost levels frames.
  std::string Pointer(size_t levels) const {
    std::string pointer;
    for (size_t i = 0; i < levels && i < frames_.size(); ++i)
      pointer += frames_[i].isArray ? "/" + std::to_string(frames_[i].index) : PointerStep(frames_[i].key);
    return pointer;
  }

  void ElementDone() {
    // Objects keep their place by key and need no count. The stack is empty once the outermost
    // value is done.
    if (!frames_.empty() && frames_.back().isArray) ++frames_.back().index;
  }

  std::string fileName_;
  std::vector<Frame> frames_;
};

}  // namespace

nlohmann::json ParseContentText(const std::string& text, const std::string& fileName) {
  try {
    // A ContentError thrown by the check is not a parse_error, so it passes the handler below with
    // its own message.
    return nlohmann::json::parse(text, DuplicateKeyCheck(fileName));
  } catch (const nlohmann::json::parse_error& error) {
    const TextPosition at = PositionOf(text, error.byte);
    throw ContentError(fileName + ": line " + std::to_string(at.line) + ", column " + std::to_string(at.column) +
                       ": expected valid JSON (" + ParseReason(error) + ")");
  }
}

nlohmann::json ReadContentFile(const std::string& contentDir, const std::string& fileName) {
  const std::string path = (fs::path(contentDir) / fileName).string();
  std::error_code error;
  // Opening a folder as a file can succeed on Linux and fail only when it is read, so folders are
  // refused first. With the error_code overload a missing path gives false instead of throwing,
  // and the open below reports it.
  if (fs::is_directory(path, error)) throw ContentError(fileName + ": expected a file at " + Log::ShortenPath(path) + " (it is a folder)");
  // Binary mode leaves line endings as they are, so the parser's byte count matches the bytes in
  // the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError(fileName + ": expected a readable file at " + Log::ShortenPath(path) + " (" + std::strerror(errno) + ")");
  std::ostringstream text;
  // An empty file inserts nothing and only sets the fail bit of text; the empty string is then
  // refused as invalid JSON.
  text << in.rdbuf();
  return ParseContentText(text.str(), fileName);
}

void JsonValue::Fail(std::string_view expected) const {
  Throw("expected " + std::string(expected) + ", found " + Describe(value_));
}

void JsonValue::FailBecause(std::string_view expected, std::string_view reason) const {
  Throw("expected " + std::string(expected) + " (" + std::string(reason) + ")");
}

void JsonValue::Throw(const std::string& problem) const {
  // The pointer of the whole document is the empty string, which is shown as "/".
  throw ContentError(source_->fileName + ": " + (pointer_.empty() ? "/" : Log::Shorten(pointer_, kMaxReasonChars)) + ": " + problem);
}

float JsonValue::Float() const {
  constexpr double kMaxFloat = std::numeric_limits<float>::max();
  // Fail() never returns, so the lines after such a test may use value_ freely; the other readers
  // rely on this too. The size is tested as a double because converting a double beyond the range
  // of float is undefined.
  if (!value_ || !value_->is_number() || std::fabs(value_->get<double>()) > kMaxFloat) Fail("a number");
  return static_cast<float>(value_->get<double>());
}

float JsonValue::Float(float min, float max) const {
  const std::string expected = "a number from " + FormatNumber(min) + " to " + FormatNumber(max);
  if (!value_ || !value_->is_number()) Fail(expected);
  const double number = value_->get<double>();
  // Compared before narrowing, so a value just past a limit is not rounded onto it: 100.000001 is
  // above 100, but as a float it would be exactly 100.
  if (number < min || number > max) Fail(expected);
  return static_cast<float>(number);
}

float JsonValue::FloatAbove(float exclusiveMin) const {
  const std::string expected = "a number above " + FormatNumber(exclusiveMin);
  // Float() would refuse a wrong type too, but its message would not mention the lower bound.
  if (!value_ || !value_->is_number()) Fail(expected);
  const float number = Float();
  // Tested after narrowing, so a tiny value such as 1e-60, which becomes 0 as a float, does not
  // count as above 0.
  if (!(number > exclusiveMin)) Fail(expected);
  return number;
}

float JsonValue::FloatAbove(float exclusiveMin, float max) const {
  const std::string expected = "a number above " + FormatNumber(exclusiveMin) + " and at most " + FormatNumber(max);
  if (!value_ || !value_->is_number()) Fail(expected);
  const double number = value_->get<double>();
  if (!(number > exclusiveMin) || number > max) Fail(expected);
  return static_cast<float>(number);
}

int32_t JsonValue::Int(int32_t min, int32_t max) const {
  const std::string expected = IntegerRange(min, max);
  // True for signed and unsigned integers alike, but not for 5.0, which the parser stores as a
  // floating-point number.
  if (!value_ || !value_->is_number_integer()) Fail(expected);
  // The parser stores integers without a minus sign as unsigned. They are compared as uint64_t
  // because one above the int64_t range would turn negative if read as signed.
  if (value_->is_number_unsigned()) {
    const uint64_t number = value_->get<uint64_t>();
    // min is compared only when positive: a negative one, such as -32767, would become a huge
    // unsigned number and refuse every value.
    if (number > static_cast<uint64_t>(max) || (min > 0 && number < static_cast<uint64_t>(min))) Fail(expected);
    return static_cast<int32_t>(number);
  }
  const int64_t number = value_->get<int64_t>();
  if (number < min || number > max) Fail(expected);
  return static_cast<int32_t>(number);
}

bool JsonValue::Bool() const {
  if (!value_ || !value_->is_boolean()) Fail("true or false");
  return value_->get<bool>();
}

std::string JsonValue::String() const {
  if (!value_ || !value_->is_string()) Fail("a string");
  return value_->get<std::string>();
}

std::vector<float> JsonValue::Numbers(size_t count, std::string_view expected) const {
  // A wrong type, a wrong count and a bad element all give the caller's one message, which
  // describes the whole array.
  if (!value_ || !value_->is_array() || value_->size() != count) Fail(expected);
  std::vector<float> numbers;
  for (const nlohmann::json& element : *value_) {
    if (!element.is_number() || std::fabs(element.get<double>()) > std::numeric_limits<float>::max()) Fail(expected);
    numbers.push_back(element.get<float>());
  }
  return numbers;
}

Color JsonValue::ColorValue() const {
  constexpr std::string_view kExpected = "a colour of 4 numbers from 0 to 1 [r, g, b, a]";
  const std::vector<float> c = Numbers(4, kExpected);
  for (float channel : c)
    if (channel < 0 || channel > 1) Fail(kExpected);
  return {c[0], c[1], c[2], c[3]};
}

Vec2 JsonValue::Vec2Value() const {
  const std::vector<float> v = Numbers(2, "2 numbers [x, y]");
  return {v[0], v[1]};
}

Vec3 JsonValue::Vec3Value() const {
  const std::vector<float> v = Numbers(3, "3 numbers [x, y, z]");
  return {v[0], v[1], v[2]};
}

std::vector<float> JsonValue::NumbersWithin(size_t count, std::string_view names, float maxMagnitude) const {
  // For Vec3Value(1000) this reads "3 numbers [x, y, z], each from -1000 to 1000".
  const std::string expected = std::to_string(count) + " numbers " + std::string(names) + ", each from " +
                               FormatNumber(-maxMagnitude) + " to " + FormatNumber(maxMagnitude);
  const std::vector<float> numbers = Numbers(count, expected);
  for (float number : numbers)
    if (std::fabs(number) > maxMagnitude) Fail(expected);
  return numbers;
}

Vec2 JsonValue::Vec2Value(float maxMagnitude) const {
  const std::vector<float> v = NumbersWithin(2, "[x, y]", maxMagnitude);
  return {v[0], v[1]};
}

Vec3 JsonValue::Vec3Value(float maxMagnitude) const {
  const std::vector<float> v = NumbersWithin(3, "[x, y, z]", maxMagnitude);
  return {v[0], v[1], v[2]};
}

std::vector<JsonValue> JsonValue::Array() const {
  if (!value_ || !value_->is_array()) Fail("an array");
  std::vector<JsonValue> elements;
  for (size_t i = 0; i < value_->size(); ++i)
    elements.emplace_back(&(*value_)[i], source_, pointer_ + "/" + std::to_string(i));
  return elements;
}

std::string JsonValue::RelativePath() const {
  constexpr std::string_view kExpected = "a file path inside the content folder (relative, without \"..\")";
  if (!value_ || !value_->is_string()) Fail(kExpected);
  const std::string text = value_->get<std::string>();
  const fs::path path(text);
  // has_root_path() also catches what is_absolute() lets through on Windows, such as a path with a
  // drive letter but no slash after it.
  if (text.empty() || HasControlCharacter(text) || path.has_root_path()) Fail(kExpected);
  // Whole path parts are compared, so ui/../x.svg is refused while a name such as a..b.svg is
  // accepted.
  for (const fs::path& part : path)
    if (part == "..") Fail(kExpected);
  return text;
}

std::string JsonValue::ContentPath() const { return (fs::path(source_->contentDir) / RelativePath()).string(); }

JsonObject JsonValue::Object(std::initializer_list<std::string_view> knownKeys) const {
  if (!value_ || !value_->is_object()) Fail("an object");
  for (const auto& [key, ignored] : value_->items()) {
    bool known = false;
    for (std::string_view k : knownKeys) known = known || k == key;
    if (known) continue;
    std::string list;
    for (std::string_view k : knownKeys) list += (list.empty() ? "" : ", ") + std::string(k);
    // The view is made for the unknown key itself, so the pointer in the message leads to the typo
    // and not just to the object around it.
    JsonValue(&ignored, source_, pointer_ + PointerStep(key))
        .Throw("expected a known key (" + list + "), found the unknown key \"" + Log::Shorten(key) + "\"");
  }
  return JsonObject(*this);
}

JsonValue JsonObject::Required(std::string_view key) const {
  // self_ must hold an object. JsonValue::Object() has tested that; the public constructor does
  // not.
  const nlohmann::json& object = *self_.value_;
  auto found = object.find(std::string(key));
  // A missing key does not throw here. The view it gets has no value but a full pointer, so the
  // typed reader that follows can say where something was expected.
  return JsonValue(found == object.end() ? nullptr : &*found, self_.source_, self_.pointer_ + PointerStep(key));
}

std::optional<JsonValue> JsonObject::Optional(std::string_view key) const {
  JsonValue value = Required(key);
  // Only an absent key gives nothing. A key set to null is returned as a view, so callers that
  // allow null test IsNull() themselves.
  if (value.IsMissing()) return std::nullopt;
  return value;
}
