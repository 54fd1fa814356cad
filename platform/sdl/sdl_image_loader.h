#pragma once
// Decodes image files with SDL_image (SVG through its nanosvg, PNG and the other raster
// formats it knows). Works without a window or video subsystem. The renderer's texture
// cache rasterises sprites through here, and the SDL asset decoder checks raster images.

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;

// Decodes the bytes into a new ARGB8888 surface (caller frees it with SDL_FreeSurface).
// The header is checked first (platform/image_info.h), so a document cut short, without a
// size or too large never reaches a decoder. A vector image is rasterised to fit
// widthPx x heightPx (0 keeps its own size), never beyond kMaxImageSidePx on a side; a
// raster image keeps its own size. Throws std::runtime_error("<path>: <reason>") on failure.
SDL_Surface* DecodeImage(const std::vector<uint8_t>& bytes, const std::string& path, bool isVector,
                         int widthPx = 0, int heightPx = 0);
