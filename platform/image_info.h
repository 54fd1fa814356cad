#pragma once
// Reads an image file's size from its header, without decoding its pixels: an SVG's root
// element (width and height, else its viewBox), a PNG's IHDR chunk. It also checks what a
// header check can: an SVG document must be whole (its root element closed, no NUL byte)
// and have a size of its own; no side may exceed kMaxImageSidePx.

#include <cstdint>
#include <string>
#include <vector>

// The longest side, in source pixels, a sprite image may have. Larger sources would cost
// hundreds of megabytes to rasterise; no sprite needs more than a 4K screen's side.
inline constexpr int kMaxImageSidePx = 4096;

struct ImageInfo {
  int widthPx = 0;  // the source's own size, rounded up to whole pixels
  int heightPx = 0;
  bool isVector = false;  // SVG
};

// The header of the SVG or PNG file in bytes. Throws std::runtime_error("<path>: <reason>")
// when the bytes are neither, when an SVG is cut short or gives no usable size (lengths in
// px, pt, pc, mm, cm or in; a missing width or height is taken from the viewBox), or when a
// side is zero or larger than kMaxImageSidePx.
ImageInfo ReadImageInfo(const std::vector<uint8_t>& bytes, const std::string& path);
