#pragma once
// Screenshots: the renderer's current back buffer written as a PNG file, and PNG files read
// back as plain pixels (for the end-to-end tests that look at what the binary drew). Stateless.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Renderer;

// Pixels in rows from the top-left corner, four bytes each: red, green, blue, alpha.
struct RgbaImage {
  int widthPx = 0;
  int heightPx = 0;
  std::vector<uint8_t> rgba;

  // The pixel at x, y counted from the top-left corner.
  std::array<uint8_t, 4> At(int x, int yFromTop) const;
};

class Screenshot {
 public:
  // Reads the whole back buffer (call before SDL_RenderPresent, which may discard it) and
  // writes it as an opaque PNG. Throws std::runtime_error("<path>: <reason>").
  static void Save(SDL_Renderer* renderer, const std::string& path);
  // Decodes a PNG file. Throws std::runtime_error("<path>: <reason>").
  static RgbaImage Read(const std::string& path);
};
