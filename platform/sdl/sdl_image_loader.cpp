#include "platform/sdl/sdl_image_loader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/image_info.h"
#include "platform/log.h"

namespace {

std::runtime_error Failure(const std::string& path, const std::string& reason) {
  return std::runtime_error(Log::ShortenPath(path) + ": " + reason);
}

bool IsCssSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsCssPunctuation(char c) { return c == '{' || c == '}' || c == ';' || c == ':' || c == ','; }

// The CSS text of one <style> element in the compact form nanosvg reads safely: no
// white space next to punctuation, and every rule's last declaration closed with ';'.
std::string CompactCss(const std::string& css) {
  std::string out;
  for (size_t i = 0; i < css.size(); ++i) {
    char c = css[i];
    if (IsCssSpace(c)) {
      size_t next = i;
      while (next < css.size() && IsCssSpace(css[next])) ++next;
      bool besidePunctuation = out.empty() || IsCssPunctuation(out.back()) || next == css.size() ||
                               IsCssPunctuation(css[next]);
      if (!besidePunctuation) out += ' ';
      i = next - 1;
      continue;
    }
    if (c == '}' && !out.empty() && out.back() != '{' && out.back() != ';') out += ';';
    out += c;
  }
  return out;
}

// SDL_image 2.6's nanosvg reads past the end of a class's declarations when a rule ends
// in white space (".a { fill: #fff; opacity: 0.5; }", the natural way to write it), so
// <style> blocks are compacted before it parses them.
std::vector<uint8_t> WithCompactStyles(const std::vector<uint8_t>& bytes) {
  std::string text(bytes.begin(), bytes.end());
  size_t from = 0;
  while ((from = text.find("<style", from)) != std::string::npos) {
    size_t open = text.find('>', from);
    if (open == std::string::npos) break;
    size_t close = text.find("</style", open);
    if (close == std::string::npos) break;
    std::string css = CompactCss(text.substr(open + 1, close - open - 1));
    text.replace(open + 1, close - open - 1, css);
    from = open + 1 + css.size();
  }
  return {text.begin(), text.end()};
}

// Collects what is written to stderr while alive. libpng writes its errors and warnings
// there ("libpng error: ..."), before SDL_image reports its own words: caught here, they
// end up inside the game's one line instead of ahead of it. Lines that are not libpng's
// (another thread's) go on to stderr. A browser has no descriptors to swap: nothing is
// caught there.
class StderrCapture {
 public:
  StderrCapture() {
#ifndef __EMSCRIPTEN__
    std::fflush(stderr);
    file_ = std::tmpfile();
    saved_ = file_ ? ::dup(STDERR_FILENO) : -1;
    if (saved_ < 0 || ::dup2(::fileno(file_), STDERR_FILENO) < 0) Restore();
#endif
  }
  ~StderrCapture() { Finish(); }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Puts stderr back and returns libpng's words, each line's prefix dropped, joined by "; ".
  std::string Finish() {
    if (!file_) return {};
    std::fflush(stderr);
    Restore();
    std::string text, others;
    std::rewind(file_);
    char line[1024];
    while (std::fgets(line, sizeof line, file_)) {
      std::string_view l(line);
      while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.remove_suffix(1);
      if (l.rfind("libpng ", 0) == 0) {
        const size_t colon = l.find(": ");
        text += (text.empty() ? "" : "; ") + std::string(colon == std::string_view::npos ? l : l.substr(colon + 2));
      } else {
        others += std::string(l) + "\n";
      }
    }
    std::fclose(file_);
    file_ = nullptr;
    if (!others.empty()) std::fputs(others.c_str(), stderr);
    return text;
  }

 private:
  void Restore() {
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
      saved_ = -1;
    } else if (file_) {
      std::fclose(file_);
      file_ = nullptr;
    }
  }
  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

SDL_RWops* OpenBytes(const std::vector<uint8_t>& bytes) {
  return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

SDL_Surface* ToArgb(SDL_Surface* decoded, const std::string& path) {
  if (decoded->format->format == SDL_PIXELFORMAT_ARGB8888) return decoded;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(decoded);
  if (!converted) throw Failure(path, std::string("cannot convert pixels: ") + SDL_GetError());
  return converted;
}

}  // namespace

SDL_Surface* DecodeImage(const std::vector<uint8_t>& bytes, const std::string& path, bool isVector,
                         int widthPx, int heightPx) {
  if (bytes.empty()) throw Failure(path, "empty file");
  // SDL_image's nanosvg leaks the parsed document when it finds no size, and both decoders
  // allocate whatever size the file claims: the header check stops these before they run.
  const ImageInfo info = ReadImageInfo(bytes, path);
  if (info.isVector != isVector) throw Failure(path, isVector ? "not an SVG image" : "not a raster image");
  if (isVector) {
    if (widthPx <= 0 && heightPx <= 0) {
      widthPx = info.widthPx;
      heightPx = info.heightPx;
    }
    const float fit = std::min(1.0f, static_cast<float>(kMaxImageSidePx) / static_cast<float>(std::max(widthPx, heightPx)));
    if (fit < 1) {
      widthPx = std::max(1, static_cast<int>(static_cast<float>(widthPx) * fit));
      heightPx = std::max(1, static_cast<int>(static_cast<float>(heightPx) * fit));
    }
  }
  std::vector<uint8_t> compacted;
  const std::vector<uint8_t>& source = isVector ? (compacted = WithCompactStyles(bytes)) : bytes;
  SDL_RWops* rw = OpenBytes(source);
  if (!rw) throw Failure(path, SDL_GetError());
  SDL_Surface* decoded = nullptr;
  std::string decoderSaid;
  if (isVector) {
    decoded = IMG_LoadSizedSVG_RW(rw, widthPx, heightPx);
  } else {
    StderrCapture capture;
    decoded = IMG_Load_RW(rw, 0);
    decoderSaid = capture.Finish();
  }
  SDL_RWclose(rw);
  if (!decoded) {
    std::string why = IMG_GetError() ? IMG_GetError() : "";
    while (!why.empty() && why.back() == '.') why.pop_back();
    if (!decoderSaid.empty()) why += (why.empty() ? "" : ": ") + Log::Shorten(decoderSaid, 200);
    throw Failure(path, std::string("not a decodable image") + (why.empty() ? "" : " (" + why + ")"));
  }
  if (decoded->w <= 0 || decoded->h <= 0) {
    SDL_FreeSurface(decoded);
    throw Failure(path, "image has no pixels");
  }
  return ToArgb(decoded, path);
}
