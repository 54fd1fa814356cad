#pragma once
// Reading one authored content file: a view of each JSON value together with the JSON
// pointer that reached it, so that any mistake stops the load with one line naming the
// file, the pointer and what was expected. Views are short-lived and borrow the document.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math.h"

// A content file that cannot be used; the message is the whole explanation, one line.
class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Which file a value came from: its name as shown in messages (relative to the content
// folder) and the content folder, which paths inside the file are relative to.
struct ContentSource {
  std::string fileName;
  std::string contentDir;
};

// Parses text as the content file fileName; invalid JSON is a ContentError naming the line
// and column.
nlohmann::json ParseContentText(const std::string& text, const std::string& fileName);
// Reads and parses contentDir/fileName; a missing or unreadable file is a ContentError.
nlohmann::json ReadContentFile(const std::string& contentDir, const std::string& fileName);

class JsonObject;

// One value of a content file, or the absence of a required one. The typed readers return
// the value or throw "<file>: <pointer>: expected <what>, found <what was there>".
class JsonValue {
 public:
  JsonValue(const nlohmann::json* value, const ContentSource* source, std::string pointer)
      : value_(value), source_(source), pointer_(std::move(pointer)) {}

  bool IsMissing() const { return value_ == nullptr; }
  bool IsNull() const { return value_ && value_->is_null(); }
  bool IsNumber() const { return value_ && value_->is_number(); }
  bool IsArray() const { return value_ && value_->is_array(); }
  bool IsString() const { return value_ && value_->is_string(); }
  const std::string& pointer() const { return pointer_; }
  const ContentSource& source() const { return *source_; }

  // Throws the ContentError for this value: expected, then what was found here.
  [[noreturn]] void Fail(std::string_view expected) const;
  // Throws with expected and a reason of its own instead of a description of the value.
  [[noreturn]] void FailBecause(std::string_view expected, std::string_view reason) const;

  float Float() const;
  float Float(float min, float max) const;        // inclusive range
  float FloatAbove(float exclusiveMin) const;
  float FloatAbove(float exclusiveMin, float max) const;  // above exclusiveMin, at most max
  int32_t Int(int32_t min, int32_t max) const;    // inclusive range
  bool Bool() const;
  std::string String() const;
  Color ColorValue() const;                       // [r, g, b, a], each in [0, 1]
  Vec2 Vec2Value() const;                         // [x, y]
  Vec3 Vec3Value() const;                         // [x, y, z]
  Vec2 Vec2Value(float maxMagnitude) const;       // [x, y], each from -maxMagnitude to maxMagnitude
  Vec3 Vec3Value(float maxMagnitude) const;       // [x, y, z], each from -maxMagnitude to maxMagnitude
  std::vector<JsonValue> Array() const;
  // A path relative to the content folder that stays inside it: not absolute, no "..".
  std::string RelativePath() const;
  // RelativePath() joined to the content folder.
  std::string ContentPath() const;
  // An object whose keys must all be among knownKeys (a key outside them is a typo).
  JsonObject Object(std::initializer_list<std::string_view> knownKeys) const;

 private:
  friend class JsonObject;
  std::vector<float> Numbers(size_t count, std::string_view expected) const;
  std::vector<float> NumbersWithin(size_t count, std::string_view names, float maxMagnitude) const;
  [[noreturn]] void Throw(const std::string& problem) const;

  const nlohmann::json* value_;
  const ContentSource* source_;
  std::string pointer_;
};

// A JSON object whose keys have been checked against the known ones.
class JsonObject {
 public:
  explicit JsonObject(JsonValue self) : self_(std::move(self)) {}

  const JsonValue& self() const { return self_; }
  // The value under key; a missing one reads as missing, so its typed reader fails.
  JsonValue Required(std::string_view key) const;
  // The value under key, or nothing when the key is absent.
  std::optional<JsonValue> Optional(std::string_view key) const;

 private:
  JsonValue self_;
};

