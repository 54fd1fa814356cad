/*
 * Finds the pixel size of an SVG or PNG from its bytes and refuses files it cannot measure.
 * ReadImageInfo picks the format by content: a PNG signature leads to fixed offsets in the first
 * chunk, while text holding an <svg tag is walked from start to end by ReadSvgStructure, which
 * hands back the root's size attributes for LengthPx and ViewBoxSize to convert. Both paths go
 * through CheckSides before a side becomes an int. Problems end in Fail, which throws, so a caller
 * gets either a complete ImageInfo or an exception.
 */
#include "platform/image_info.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "platform/log.h"

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
  throw std::runtime_error(Log::ShortenPath(path) + ": " + reason);
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsXmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

// One number at the start of text (an optional sign, digits, a fraction, an exponent);
// text is advanced past it. Empty when text does not start with a number.
std::optional<double> TakeNumber(std::string_view& text) {
  // std::from_chars takes a '-' but no '+', so a leading '+' is stepped over by hand.
  size_t skip = !text.empty() && text.front() == '+' ? 1 : 0;
  double value = 0;
  const char* first = text.data() + skip;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  if (error != std::errc() || end == first) return std::nullopt;
  // What follows the number stays in text for the caller: "12px" gives 12 and leaves "px". On
  // failure text is left as it was.
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return value;
}

// The root element's attributes that give its size.
struct SvgSizeAttributes {
  // Empty means the attribute is absent. One that is present but blank is refused by LengthPx and
  // does not fall back to the viewBox.
  std::optional<std::string> width, height, viewBox;
};

// A length in pixels at 96 per inch, as the SVG rasteriser reads it. Empty when the
// attribute is absent; throws for a value that is not a positive length in a unit it takes.
std::optional<double> LengthPx(const std::optional<std::string>& attribute, const char* name, const std::string& path) {
  if (!attribute) return std::nullopt;
  std::string_view text = Trim(*attribute);
  const std::optional<double> number = TakeNumber(text);
  const std::string quoted = std::string(name) + " \"" + *attribute + "\"";
  if (!number || !std::isfinite(*number)) Fail(path, quoted + " is not a length");
  struct Unit {
    std::string_view name;
    double px;
  };
  // An inch is 72 points, 6 picas or 25.4 mm, and 96 px here, so "36pt" is 36 * 96 / 72 = 48 px.
  static constexpr Unit kUnits[] = {{"", 1}, {"px", 1}, {"pt", 96.0 / 72}, {"pc", 16}, {"mm", 96 / 25.4}, {"cm", 96 / 2.54}, {"in", 96}};
  for (const Unit& unit : kUnits) {
    // The rest has to equal a unit exactly, case included and with no space before it: "50%",
    // "2em" and "12 px" all reach the failure after the loop.
    if (text != unit.name) continue;
    if (*number <= 0) Fail(path, quoted + " is not a positive size");
    return *number * unit.px;
  }
  Fail(path, quoted + " has a unit sprites do not take (use px, pt, pc, mm, cm or in, or leave it out and give a viewBox)");
}

// The width and height of a viewBox "min-x min-y width height" (spaces and/or commas).
std::optional<std::pair<double, double>> ViewBoxSize(const std::optional<std::string>& attribute, const std::string& path) {
  if (!attribute) return std::nullopt;
  std::string_view text = *attribute;
  double values[4];
  // Separators are optional, since a sign can start the next number: "0-5 24 24" reads as 0, -5,
  // 24, 24.
  for (double& value : values) {
    while (!text.empty() && (IsXmlSpace(text.front()) || text.front() == ',')) text.remove_prefix(1);
    const std::optional<double> number = TakeNumber(text);
    if (!number || !std::isfinite(*number)) Fail(path, "viewBox \"" + *attribute + "\" is not four numbers");
    value = *number;
  }
  if (!Trim(text).empty()) Fail(path, "viewBox \"" + *attribute + "\" is not four numbers");
  if (values[2] <= 0 || values[3] <= 0) Fail(path, "viewBox \"" + *attribute + "\" has no area");
  return std::make_pair(values[2], values[3]);
}

// Walks the document's markup: comments, processing instructions, declarations and CDATA
// are skipped, start and end tags counted. Fails unless the first element is <svg> and it
// is closed, with nothing but comments and white space after it.
SvgSizeAttributes ReadSvgStructure(std::string_view text, const std::string& path) {
  const std::string cutShort = "SVG cut short: the <svg> element is never closed";
  SvgSizeAttributes size;
  // Turns true when the root is closed, not when it opens, so at the end it also shows that the
  // document is whole.
  bool rootSeen = false;
  int depth = 0;
  size_t at = 0;
  auto skipPast = [&](size_t from, std::string_view end) {
    const size_t found = text.find(end, from);
    if (found == std::string_view::npos) Fail(path, cutShort);
    at = found + end.size();
  };
  while (true) {
    const size_t open = text.find('<', at);
    const std::string_view between = text.substr(at, open == std::string_view::npos ? std::string_view::npos : open - at);
    if (depth == 0 && !Trim(between).empty())
      Fail(path, rootSeen ? "text after the <svg> element" : "text before the <svg> element");
    if (open == std::string_view::npos) break;
    const std::string_view rest = text.substr(open);
    // The order of these tests matters: "<!--" and "<![CDATA[" also start with "<!", so the
    // general case has to come after them.
    if (rest.starts_with("<!--")) {
      skipPast(open + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      skipPast(open + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      skipPast(open + 2, "?>");
    } else if (rest.starts_with("<!")) {
      // A declaration, possibly with an internal subset in brackets.
      const size_t bracket = text.find('[', open), close = text.find('>', open);
      if (close == std::string_view::npos) Fail(path, cutShort);
      // A '[' before the first '>' opens an internal subset, whose declarations hold '>'
      // themselves. In <!DOCTYPE svg [<!ENTITY a "b">]> the first '>' ends the entity, so the
      // search goes to ']' and then to the '>' after it.
      if (bracket != std::string_view::npos && bracket < close) {
        skipPast(bracket, "]");
        skipPast(at, ">");
      } else {
        at = close + 1;
      }
    } else if (rest.starts_with("</")) {
      if (depth == 0) Fail(path, "an end tag closes an element that was never opened");
      skipPast(open + 2, ">");
      if (--depth == 0) rootSeen = true;
    } else {
      if (rootSeen && depth == 0) Fail(path, "a second element after the <svg> element");
      // A start tag: its name, then attributes (values may hold '>'), then > or />.
      size_t i = open + 1;
      while (i < text.size() && !IsXmlSpace(text[i]) && text[i] != '>' && text[i] != '/') ++i;
      const std::string_view name = text.substr(open + 1, i - open - 1);
      const bool isRoot = depth == 0;
      if (isRoot && name != "svg") Fail(path, "the root element is <" + std::string(name) + ">, not <svg>");
      bool selfClosing = false;
      // Each pass reads one attribute or stops at the end of the tag. Both ways out leave i on the
      // '>', so the walk resumes one past it.
      while (true) {
        while (i < text.size() && IsXmlSpace(text[i])) ++i;
        if (i >= text.size()) Fail(path, cutShort);
        if (text[i] == '>') break;
        if (text[i] == '/') {
          if (i + 1 < text.size() && text[i + 1] == '>') {
            selfClosing = true;
            ++i;
            break;
          }
          Fail(path, "a stray '/' in the <" + std::string(name) + "> tag");
        }
        const size_t nameStart = i;
        while (i < text.size() && !IsXmlSpace(text[i]) && text[i] != '=' && text[i] != '>' && text[i] != '/') ++i;
        const std::string_view attribute = text.substr(nameStart, i - nameStart);
        while (i < text.size() && IsXmlSpace(text[i])) ++i;
        if (i >= text.size()) Fail(path, cutShort);
        if (text[i] != '=') Fail(path, "attribute " + std::string(attribute) + " of <" + std::string(name) + "> has no value");
        ++i;
        while (i < text.size() && IsXmlSpace(text[i])) ++i;
        if (i >= text.size()) Fail(path, cutShort);
        const char quote = text[i];
        if (quote != '"' && quote != '\'') Fail(path, "attribute " + std::string(attribute) + " of <" + std::string(name) + "> is not quoted");
        const size_t valueEnd = text.find(quote, i + 1);
        if (valueEnd == std::string_view::npos) Fail(path, cutShort);
        // Attributes of inner elements are parsed only to find where their tag ends.
        if (isRoot) {
          std::string value(text.substr(i + 1, valueEnd - i - 1));
          if (attribute == "width") size.width = value;
          else if (attribute == "height") size.height = value;
          else if (attribute == "viewBox") size.viewBox = value;
        }
        i = valueEnd + 1;
      }
      at = i + 1;
      if (selfClosing) {
        // A self-closed root never raises depth, so no end tag would mark it as closed.
        if (isRoot) rootSeen = true;
      } else {
        ++depth;
      }
    }
  }
  if (!rootSeen) Fail(path, depth > 0 ? cutShort : "no <svg> element");
  return size;
}

// Rounds up, with a small tolerance for error from unit conversion: 24.3 becomes 25, but
// 24.0000001 stays 24.
int WholePixels(double px) { return static_cast<int>(std::ceil(px - 1e-6)); }

void CheckSides(double widthPx, double heightPx, const std::string& path) {
  // Compared as double before any cast, because converting a double too large for int is
  // undefined.
  if (widthPx > kMaxImageSidePx || heightPx > kMaxImageSidePx) {
    char size[64];
    std::snprintf(size, sizeof size, "%.0f x %.0f px", widthPx, heightPx);
    Fail(path, std::string(size) + " is larger than the " + std::to_string(kMaxImageSidePx) + " px a sprite may have on a side");
  }
  if (WholePixels(widthPx) <= 0 || WholePixels(heightPx) <= 0) Fail(path, "image has no pixels");
}

ImageInfo ReadSvgInfo(const std::vector<uint8_t>& bytes, const std::string& path) {
  if (std::memchr(bytes.data(), '\0', bytes.size())) Fail(path, "SVG holds a NUL byte (not a text file, or damaged)");
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // A UTF-8 byte order mark is not XML white space, so left in place it would count as text before
  // the root.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const SvgSizeAttributes attributes = ReadSvgStructure(text, path);
  std::optional<double> width = LengthPx(attributes.width, "width", path);
  std::optional<double> height = LengthPx(attributes.height, "height", path);
  const auto viewBox = ViewBoxSize(attributes.viewBox, path);
  // Each side falls back on its own: width="48" with viewBox "0 0 24 12" gives 48 x 12.
  if (!width) width = viewBox ? std::optional(viewBox->first) : std::nullopt;
  if (!height) height = viewBox ? std::optional(viewBox->second) : std::nullopt;
  if (!width || !height) Fail(path, "SVG has no size: give the <svg> element width and height, or a viewBox");
  CheckSides(*width, *height, path);
  return {WholePixels(*width), WholePixels(*height), true};
}

uint32_t BigEndian32(const uint8_t* p) {
  // The bytes are widened to unsigned first; as plain int, a first byte of 0x80 or more would
  // shift into the sign bit. 00 00 01 00 gives 256.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

ImageInfo ReadPngInfo(const std::vector<uint8_t>& bytes, const std::string& path) {
  // Signature, then the IHDR chunk: length 13, type, width, height (big-endian).
  constexpr size_t kIhdrEnd = 8 + 4 + 4 + 13 + 4;
  // The sum is 33 bytes, which covers the reads below, up to offset 23. The last 4 are the chunk's
  // checksum, which has to be present but is not compared.
  if (bytes.size() < kIhdrEnd) Fail(path, "PNG cut short before its IHDR chunk ends");
  if (BigEndian32(&bytes[8]) != 13 || std::memcmp(&bytes[12], "IHDR", 4) != 0) Fail(path, "PNG does not start with an IHDR chunk");
  const uint32_t width = BigEndian32(&bytes[16]), height = BigEndian32(&bytes[20]);
  CheckSides(width, height, path);
  return {static_cast<int>(width), static_cast<int>(height), false};
}

// Searches the whole file, because an XML declaration, a doctype or comments may come before the
// root. This is only a first sorting: an HTML page with an embedded <svg> passes here and is then
// refused for its root element.
bool LooksLikeSvg(const std::vector<uint8_t>& bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return text.find("<svg") != std::string_view::npos;
}

}  // namespace

ImageInfo ReadImageInfo(const std::vector<uint8_t>& bytes, const std::string& path) {
  if (bytes.empty()) Fail(path, "empty file");
  // The PNG test comes first, as a PNG's metadata may contain the bytes "<svg" too.
  if (bytes.size() >= sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0)
    return ReadPngInfo(bytes, path);
  if (LooksLikeSvg(bytes)) return ReadSvgInfo(bytes, path);
  Fail(path, "not an SVG or PNG image");
}
