/*
 * Splits marked-up text into runs of text, icons and line breaks, then arranges the runs into
 * lines of positioned pieces. ParseRichText knows nothing of widths; LayoutRichText gets them
 * through the RichMeasure callbacks, so it needs no font itself. LineBuilder holds the lines made
 * so far and edits only the last one, whose width is kept equal to the right end of its last
 * piece. Wrapping happens between words and before icons, and only when maxWidth is above 0.
 */
#include "platform/ui/rich_text.h"

#include <charconv>

namespace {
constexpr std::string_view kOpen = "<sprite=";

void AppendText(std::vector<RichRun>& runs, std::string_view text) {
  // Empty stretches add no run, so two newlines in a row give just two breaks.
  if (text.empty()) return;
  if (!runs.empty() && runs.back().kind == RichRun::Kind::Text)
    runs.back().text.append(text);
  else
    runs.push_back({RichRun::Kind::Text, std::string(text), -1});
}

// Words with their trailing spaces: "a b  c" is "a ", "b  ", "c".
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t start = 0;
  while (start < text.size()) {
    // A space at the very start forms a word of its own. Each word takes at least one character,
    // so the loop ends.
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    while (end < text.size() && text[end] == ' ') ++end;
    words.push_back(text.substr(start, end - start));
    start = end;
  }
  return words;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

class LineBuilder {
 public:
  explicit LineBuilder(const RichMeasure& measure) : measure_(measure) {}

  void AddText(std::string_view text) {
    RichLine& line = Current();
    if (!line.pieces.empty() && line.pieces.back().kind == RichRun::Kind::Text) {
      RichPiece& last = line.pieces.back();
      last.text.append(text);
      // The joined text is measured afresh, since the widths of its parts need not add up to the
      // width of the whole.
      last.width = measure_.textWidth(last.text);
    } else {
      line.pieces.push_back({RichRun::Kind::Text, std::string(text), -1, line.width, measure_.textWidth(text)});
    }
    Refresh(line);
  }
  void AddIcon(int sprite, float width) {
    RichLine& line = Current();
    line.pieces.push_back({RichRun::Kind::Icon, {}, sprite, line.width, width});
    Refresh(line);
  }
  void Break() { lines_.emplace_back(); }
  bool CurrentEmpty() { return Current().pieces.empty(); }
  float CurrentWidth() { return Current().width; }
  // The width the line would have with text appended (kerning within a run included).
  float WidthWith(std::string_view text) {
    RichLine& line = Current();
    if (!line.pieces.empty() && line.pieces.back().kind == RichRun::Kind::Text)
      return line.pieces.back().x + measure_.textWidth(line.pieces.back().text + std::string(text));
    return line.width + measure_.textWidth(text);
  }
  // Drops spaces at the end of the current line (before a wrap).
  void TrimCurrent() {
    RichLine& line = Current();
    if (line.pieces.empty() || line.pieces.back().kind != RichRun::Kind::Text) return;
    RichPiece& last = line.pieces.back();
    // Needed so that spaces before a wrap do not count in the line's width and shift it when it is
    // centred or right-aligned. If nothing is left the piece goes, and the width falls back to the
    // end of the piece before.
    last.text = std::string(TrimRight(last.text));
    if (last.text.empty())
      line.pieces.pop_back();
    else
      last.width = measure_.textWidth(last.text);
    Refresh(line);
  }
  std::vector<RichLine> Take() { return std::move(lines_); }

 private:
  RichLine& Current() {
    if (lines_.empty()) lines_.emplace_back();
    return lines_.back();
  }
  static void Refresh(RichLine& line) { line.width = line.pieces.empty() ? 0 : line.pieces.back().x + line.pieces.back().width; }

  // Held by reference, so the measure must outlive the builder.
  const RichMeasure& measure_;
  std::vector<RichLine> lines_;
};
}  // namespace

std::vector<RichRun> ParseRichText(std::string_view text) {
  std::vector<RichRun> runs;
  size_t plainStart = 0, i = 0;
  while (i < text.size()) {
    if (text[i] == '\n') {
      AppendText(runs, text.substr(plainStart, i - plainStart));
      runs.push_back({RichRun::Kind::LineBreak, {}, -1});
      plainStart = ++i;
      continue;
    }
    // compare cuts the range at the end of the text, so a partial tag there simply does not match.
    if (text.compare(i, kOpen.size(), kOpen) == 0) {
      const size_t digits = i + kOpen.size();
      size_t end = digits;
      while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
      int index = -1;
      // A tag needs one to six digits and a closing bracket; six digits fit an int. Anything else,
      // such as "<sprite=>", stays in the plain text as written.
      if (end > digits && end < text.size() && text[end] == '>' && end - digits <= 6) {
        std::from_chars(text.data() + digits, text.data() + end, index);
        AppendText(runs, text.substr(plainStart, i - plainStart));
        runs.push_back({RichRun::Kind::Icon, {}, index});
        // Plain text resumes after the bracket, so the tag itself is not shown.
        plainStart = i = end + 1;
        continue;
      }
    }
    ++i;
  }
  AppendText(runs, text.substr(plainStart));
  return runs;
}

std::vector<RichLine> LayoutRichText(const std::vector<RichRun>& runs, const RichMeasure& measure, float maxWidth) {
  LineBuilder lines(measure);
  lines.Break();  // an empty text is one empty line
  for (const RichRun& run : runs) {
    switch (run.kind) {
      case RichRun::Kind::LineBreak:
        lines.Break();
        break;
      case RichRun::Kind::Icon: {
        const float width = measure.iconWidth(run.sprite);
        // An icon without a sprite is left out and cannot cause a wrap.
        if (width < 0) break;
        // An icon wider than maxWidth still goes on an empty line, where another break would not
        // help.
        if (maxWidth > 0 && !lines.CurrentEmpty() && lines.CurrentWidth() + width > maxWidth) {
          lines.TrimCurrent();
          lines.Break();
        }
        lines.AddIcon(run.sprite, width);
        break;
      }
      case RichRun::Kind::Text:
        if (maxWidth <= 0) {
          lines.AddText(run.text);
          break;
        }
        for (std::string_view word : Words(run.text)) {
          // Trailing spaces do not count towards the fit. With characters 1 wide and maxWidth 10,
          // "hello " and "world" need 11, so the line is trimmed to "hello" and "world" starts the
          // next. A single word that is too long is not split and overhangs its line.
          if (!lines.CurrentEmpty() && lines.WidthWith(TrimRight(word)) > maxWidth) {
            lines.TrimCurrent();
            lines.Break();
          }
          lines.AddText(word);
        }
        break;
    }
  }
  return lines.Take();
}
