/*
 * Turns the renderer's output into a PNG and a PNG back into tightly packed RGBA bytes. Saving
 * runs in stages, pixels to an RGB surface, surface to a byte vector, vector to disk, so the
 * target file is not opened until the encoding has succeeded. Reading converts whatever SDL_image
 * loads to one pixel layout. Failures of saving or reading leave through Fail, as an exception
 * that starts with the shortened path.
 */
#include "platform/sdl/screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/log.h"

namespace {
using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
  throw std::runtime_error(Log::ShortenPath(path) + ": " + reason);
}
}  // namespace

std::array<uint8_t, 4> RgbaImage::At(int x, int yFromTop) const {
  // Checked before the offset is formed: x equal to widthPx would otherwise land on the first
  // pixel of the next row.
  if (x < 0 || yFromTop < 0 || x >= widthPx || yFromTop >= heightPx) throw std::out_of_range("pixel outside the image");
  // Rows have no padding: in an image 10 wide, x 3 and yFromTop 2 give (2 * 10 + 3) * 4 = 92.
  size_t offset = (static_cast<size_t>(yFromTop) * static_cast<size_t>(widthPx) + static_cast<size_t>(x)) * 4;
  return {rgba[offset], rgba[offset + 1], rgba[offset + 2], rgba[offset + 3]};
}

namespace {
// An SDL stream that appends what is written to a byte vector: the PNG is made in memory
// and written by WriteWhole, which sees every error of the write.
SDL_RWops* MemoryWriter(std::vector<uint8_t>& bytes) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  // Only a pointer is kept, so the vector must outlive the stream.
  rw->hidden.unknown.data1 = &bytes;
  rw->size = [](SDL_RWops* self) -> Sint64 {
    return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(self->hidden.unknown.data1)->size());
  };
  rw->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
    auto* out = static_cast<std::vector<uint8_t>*>(self->hidden.unknown.data1);
    const auto* from = static_cast<const uint8_t*>(data);
    out->insert(out->end(), from, from + size * count);
    // SDL expects the number of items written, not bytes; less than count would mean a failed
    // write.
    return count;
  };
  rw->close = [](SDL_RWops* self) -> int {
    SDL_FreeRW(self);
    return 0;
  };
  return rw;
}

// Writes bytes to path: every byte, or an error naming the reason (a full disk, a file
// that cannot be made). A regular file left half written is removed.
void WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail(path, std::string("cannot write it: ") + std::strerror(errno));
  size_t written = 0;
  int error = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so EIO stands in as the reason.
      error = n < 0 ? errno : EIO;
      break;
    }
    written += static_cast<size_t>(n);
  }
  // Closing can report a write error that came late; an earlier error is kept as the reason.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) return;
  struct stat info {};
  // Only a regular file is removed, so a path naming a device or pipe stays. The reason is already
  // in error, which these calls cannot overwrite as they can errno.
  if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
  Fail(path, std::string("cannot write it: ") + std::strerror(error));
}
}  // namespace

void Screenshot::Save(SDL_Renderer* renderer, const std::string& path) {
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) Fail(path, SDL_GetError());
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24), &SDL_FreeSurface);
  if (!surface) Fail(path, SDL_GetError());
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, surface->pixels, surface->pitch) != 0)
    Fail(path, std::string("cannot read the frame: ") + SDL_GetError());
  std::vector<uint8_t> png;
  SDL_RWops* out = MemoryWriter(png);
  if (!out) Fail(path, SDL_GetError());
  // The 1 makes SDL_image close the stream, which frees it, so it is not freed here.
  if (IMG_SavePNG_RW(surface.get(), out, 1) != 0 || png.empty()) Fail(path, std::string("cannot encode it: ") + IMG_GetError());
  WriteWhole(path, png);
}

RgbaImage Screenshot::Read(const std::string& path) {
  SurfacePtr loaded(IMG_Load(path.c_str()), &SDL_FreeSurface);
  if (!loaded) Fail(path, IMG_GetError());
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), &SDL_FreeSurface);
  if (!rgba) Fail(path, SDL_GetError());
  RgbaImage image;
  image.widthPx = rgba->w;
  image.heightPx = rgba->h;
  const size_t rowBytes = static_cast<size_t>(rgba->w) * 4;
  image.rgba.resize(rowBytes * static_cast<size_t>(rgba->h));
  const auto* pixels = static_cast<const uint8_t*>(rgba->pixels);
  // Copied row by row because the surface's pitch may exceed rowBytes.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(image.rgba.data() + rowBytes * static_cast<size_t>(y), pixels + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch), rowBytes);
  return image;
}
