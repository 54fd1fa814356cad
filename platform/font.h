#pragma once
// Fonts for the UI. The UI typeface is the rounded Quicksand (the fonts-quicksand package),
// or DejaVu Sans (fonts-dejavu-core) where Quicksand is missing. Fonts opens each file once
// per pixel size and keeps it for the process; whoever draws text holds the FontRef.
//
// Opening, measuring and rasterising go through a FontBackend that the application installs
// (SDL_ttf: platform/sdl/sdl_font_backend.h), so this file needs no font library.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/render/draw_list.h"

enum class FontWeight { Regular, Medium, Bold };

// Vertical measures of a font at its size, in pixels.
struct FontMetrics {
  int ascent = 0;      // baseline to the top of the tallest glyphs
  int descent = 0;     // baseline to the bottom of the lowest glyphs (positive)
  int lineHeight = 0;  // baseline to baseline
};

// What a font library does for us. Faces are the backend's own objects, opaque here.
class FontBackend {
 public:
  virtual ~FontBackend() = default;
  // Opens the font file at sizePx; nullptr with error set to the reason when it cannot.
  virtual void* Open(const std::string& path, int sizePx, std::string& error) = 0;
  virtual void Close(void* face) = 0;
  virtual FontMetrics Metrics(void* face) = 0;
  // The advance width of utf8 in pixels.
  virtual int Width(void* face, std::string_view utf8) = 0;
  // utf8 in white with the glyphs' coverage as alpha, one line tall (the font's height).
  // False, leaving out alone, when there is nothing to draw or the backend fails.
  virtual bool Rasterise(void* face, std::string_view utf8, Bitmap& out) = 0;
};

// One open font file at one pixel size. Immutable; made only by Fonts.
class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& path() const { return path_; }
  int sizePx() const { return sizePx_; }
  const FontMetrics& metrics() const { return metrics_; }
  int Width(std::string_view utf8) const;
  bool Rasterise(std::string_view utf8, Bitmap& out) const;

 private:
  friend class Fonts;
  Font(std::string path, int sizePx, std::shared_ptr<FontBackend> backend, void* face);

  std::string path_;
  int sizePx_;
  std::shared_ptr<FontBackend> backend_;
  void* face_;
  FontMetrics metrics_;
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
  // std::runtime_error("<path>: <reason>") when the file is missing or not a font, and
  // std::logic_error when no backend is installed.
  static FontRef Load(const std::string& path, int sizePx);
  // The UI font of weight at sizePx (FindUiFont, then Load).
  static FontRef LoadUi(FontWeight weight, int sizePx);
  // Forgets the cache (fonts still held elsewhere stay open).
  static void ClearCache();

  // The font library for every later Load (replacing the previous one clears the cache).
  static void UseBackend(std::shared_ptr<FontBackend> backend);
  static bool HasBackend();

 private:
  static std::string SearchUiFont(FontWeight weight);
};
