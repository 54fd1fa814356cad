/*
 * Backs Fonts with SDL_ttf: a face opened from a path travels as an opaque pointer and comes back
 * for measuring, rasterising and closing. Width and Rasterise share one text buffer, so calls on
 * the same backend must not overlap.
 */
#include "platform/sdl/sdl_font_backend.h"

#include <SDL_ttf.h>

#include <stdexcept>
#include <string>

namespace {

class SdlFontBackend final : public FontBackend {
 public:
  SdlFontBackend() {
    // Skips the start when SDL_ttf is already running, so another backend does not raise its init
    // count.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
  }

  void* Open(const std::string& path, int sizePx, std::string& error) override {
    TTF_Font* font = TTF_OpenFont(path.c_str(), sizePx);
    if (!font) error = TTF_GetError();
    return font;
  }

  void Close(void* face) override { TTF_CloseFont(static_cast<TTF_Font*>(face)); }

  FontMetrics Metrics(void* face) override {
    auto* font = static_cast<TTF_Font*>(face);
    // SDL_ttf gives the descent as a negative offset below the baseline; the sign is flipped, so
    // -5 becomes 5.
    return {TTF_FontAscent(font), -TTF_FontDescent(font), TTF_FontLineSkip(font)};
  }

  int Width(void* face, std::string_view utf8) override {
    // A string_view need not end in NUL, so the text is copied first; the member keeps its
    // capacity between calls.
    text_.assign(utf8);
    int w = 0, h = 0;
    // Text that cannot be measured counts as zero wide.
    if (TTF_SizeUTF8(static_cast<TTF_Font*>(face), text_.c_str(), &w, &h) != 0) return 0;
    return w;
  }

  bool Rasterise(void* face, std::string_view utf8, Bitmap& out) override {
    text_.assign(utf8);
    SDL_Surface* surface = TTF_RenderUTF8_Blended(static_cast<TTF_Font*>(face), text_.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return false;
    // Blended text in white is white everywhere with the coverage in alpha, so only alpha
    // needs reading, whatever the surface's channel order.
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    const SDL_PixelFormat* format = surface->format;
    const int w = surface->w, h = surface->h;
    out.widthPx = w;
    out.heightPx = h;
    out.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 255);
    out.id = Bitmap::NextId();
    if (format->BytesPerPixel == 4) {
      for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        // Starts at the alpha byte of the row's first pixel: with w = 10, row 2 begins at 2 * 10 *
        // 4 + 3 = 83. Source rows step by pitch instead, since SDL may pad them.
        uint8_t* dst = out.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4 + 3;
        for (int x = 0; x < w; ++x, dst += 4) *dst = static_cast<uint8_t>((row[x] & format->Amask) >> format->Ashift);
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return true;
  }

 private:
  std::string text_;  // a NUL-terminated copy for SDL_ttf
};

}  // namespace

std::shared_ptr<FontBackend> MakeSdlFontBackend() { return std::make_shared<SdlFontBackend>(); }

void InstallSdlFontBackend() {
  if (!Fonts::HasBackend()) Fonts::UseBackend(MakeSdlFontBackend());
}
