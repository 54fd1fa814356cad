#pragma once
// Text with inline icons: "<sprite=N>" stands for sprite N of a label's sprite set, drawn
// in the line at text height. Anything else in angle brackets, an unclosed "<sprite=" or
// a plain "<" is ordinary text. Pure functions: parsing, and laying runs out in lines
// with a measuring function, so tests need no font.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct RichRun {
  enum class Kind { Text, Icon, LineBreak };
  Kind kind = Kind::Text;
  std::string text;  // Kind::Text
  int sprite = -1;   // Kind::Icon
  friend bool operator==(const RichRun&, const RichRun&) = default;
};

// Splits text into runs of text, icons and line breaks ("\n"). Adjacent text is one run.
std::vector<RichRun> ParseRichText(std::string_view text);

// One placed piece of a line: text, or an icon, at x pixels from the line's start.
struct RichPiece {
  RichRun::Kind kind = RichRun::Kind::Text;
  std::string text;
  int sprite = -1;
  float x = 0;
  float width = 0;
};

struct RichLine {
  std::vector<RichPiece> pieces;
  float width = 0;
};

struct RichMeasure {
  std::function<float(std::string_view)> textWidth;
  // The width of icon sprite at the line's icon height; below 0 for an unknown sprite,
  // which then takes no room and is not drawn.
  std::function<float(int sprite)> iconWidth;
};

// Lays the runs out in lines, breaking at line breaks and, when maxWidth > 0, between words
// so no line is wider than maxWidth unless one word alone is. Spaces at a wrap point are
// dropped.
std::vector<RichLine> LayoutRichText(const std::vector<RichRun>& runs, const RichMeasure& measure, float maxWidth);
