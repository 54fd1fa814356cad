#pragma once
// Decodes image files with SDL_image (SVG through its nanosvg, PNG and the other raster
// formats it knows). Works without a window or video subsystem. Sprite loading and the
// renderer's texture cache both go through here.

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Surface;

struct ImageFileInfo {
  int widthPx = 0;
  int heightPx = 0;
  bool isVector = false;
};

// Decodes the file's bytes once to check them and learn the source size. Throws
// std::runtime_error("<path>: <reason>") when they are not an image SDL_image can decode.
ImageFileInfo ProbeImage(const std::vector<uint8_t>& bytes, const std::string& path);

// Decodes the bytes into a new ARGB8888 surface (caller frees it with SDL_FreeSurface).
// A vector image is rasterised to fit widthPx x heightPx (0 keeps its own size); a raster
// image keeps its own size. Throws std::runtime_error("<path>: <reason>") on failure.
SDL_Surface* DecodeImage(const std::vector<uint8_t>& bytes, const std::string& path, bool isVector,
                         int widthPx = 0, int heightPx = 0);

// Reads a whole file. Throws std::runtime_error("<path>: <reason>") when it cannot.
std::vector<uint8_t> ReadImageFile(const std::string& path);
