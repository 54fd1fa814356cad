#pragma once
// Fonts for the UI. The UI typeface is the rounded Quicksand (the fonts-quicksand package),
// or DejaVu Sans (fonts-dejavu-core) where Quicksand is missing. Fonts opens each file once
// per pixel size and keeps it for the process; whoever draws text holds the FontRef.

#include <memory>
#include <string>
#include <utility>
#include <vector>

enum class FontWeight { Regular, Medium, Bold };

// One open font file at one pixel size. Immutable; made only by Fonts.
class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& path() const { return path_; }
  int sizePx() const { return sizePx_; }
  // The backend's font object (an SDL_ttf TTF_Font*) for the text renderer.
  void* NativeHandle() const { return handle_; }

 private:
  friend class Fonts;
  Font(std::string path, int sizePx, void* handle) : path_(std::move(path)), sizePx_(sizePx), handle_(handle) {}

  std::string path_;
  int sizePx_;
  void* handle_;
};

using FontRef = std::shared_ptr<const Font>;

class Fonts {
 public:
  // Where the UI font of weight may be, best first: Quicksand in its package's folders,
  // Quicksand anywhere under /usr/share/fonts, then DejaVu Sans likewise.
  static std::vector<std::string> UiFontCandidates(FontWeight weight);
  // The first candidate that exists. Throws std::runtime_error naming the fonts it looked
  // for when there is none.
  static std::string FindUiFont(FontWeight weight);

  // The font in the file at path at sizePx pixels, opened on first use and cached. Throws
  // std::runtime_error("<path>: <reason>") when the file is missing or not a font.
  static FontRef Load(const std::string& path, int sizePx);
  // The UI font of weight at sizePx (FindUiFont, then Load).
  static FontRef LoadUi(FontWeight weight, int sizePx);
  // Forgets the cache (fonts still held elsewhere stay open).
  static void ClearCache();
};
