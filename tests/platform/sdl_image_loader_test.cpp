// Decoding SVGs the way content writes them: <style> classes in any layout come out in
// their colours (SDL_image's nanosvg misreads some layouts unless the loader tidies them).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sdl/sdl_image_loader.h"
#include "tests/support/png_bytes.h"

namespace {

// One stylesheet layout. The name also becomes the suffix of the test's name through the lambda at
// the end of the suite, so it must be unique and hold just letters, digits or underscores.
struct StyleCase {
  const char* name;
  const char* css;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of StyleCase;
// a failure then shows the layout's name.
void PrintTo(const StyleCase& c, std::ostream* out) { *out << c.name; }

class SvgStyleTest : public ::testing::TestWithParam<StyleCase> {};

SDL_Color PixelAt(SDL_Surface* surface, int x, int y) {
  // The pitch counts bytes, so dividing by 4 gives pixels per row, padding included. This holds
  // for surfaces of 32 bits per pixel.
  Uint32 value = static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
  SDL_Color c;
  SDL_GetRGBA(value, surface->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

TEST_P(SvgStyleTest, ClassesApplyWhateverTheLayout) {
  // The drawing is 40 x 20 with its seam at x = 20: the left class fills x 0 to 19, the right
  // class the rest.
  std::string svg = std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">)") +
                    "<style>" + GetParam().css + "</style>" +
                    R"(<rect class="left" x="0" y="0" width="20" height="20"/>)"
                    R"(<rect class="right" x="20" y="0" width="20" height="20"/></svg>)";
  std::vector<uint8_t> bytes(svg.begin(), svg.end());
  SDL_Surface* surface = DecodeImage(bytes, "styles.svg", true);
  ASSERT_EQ(surface->w, 40);
  // Both samples lie 15 px from the seam, clear of any edge smoothing, and are copied out before
  // the surface is freed.
  SDL_Color left = PixelAt(surface, 5, 10), right = PixelAt(surface, 35, 10);
  SDL_FreeSurface(surface);
  EXPECT_EQ(left.r, 255);
  EXPECT_EQ(left.b, 0);
  // Opacity 0.5 of 255 is 127.5, hence the tolerance. Red stays 255 beside it because the colour
  // is not multiplied by its alpha.
  EXPECT_NEAR(left.a, 128, 2);
  EXPECT_EQ(right.b, 255);
  EXPECT_EQ(right.r, 0);
  EXPECT_EQ(right.a, 255);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SvgStyleTest,
    ::testing::Values(
        StyleCase{"spaced", ".left { fill: #ff0000; opacity: 0.5; } .right { fill: #0000ff; }"},
        StyleCase{"multiline", "\n    .left { fill: #ff0000; opacity: 0.5; }\n    .right { fill: #0000ff; }\n  "},
        StyleCase{"compact", ".left{fill:#ff0000;opacity:0.5;}.right{fill:#0000ff;}"},
        StyleCase{"unterminated", ".left{fill:#ff0000;opacity:0.5}.right{fill:#0000ff}"},
        StyleCase{"ragged", "  .left{ fill :#ff0000 ;opacity: 0.5 }\t.right\n{\nfill: #0000ff\n}\n"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The decoder rasterises at the size asked for, never at a huge size a file claims, and
// never hands SDL_image a document it would mishandle (it leaks one without a size).
TEST(DecodeImageTest, RasterisesAtTheSizeAskedFor) {
  const auto bytes = Bytes(R"(<svg xmlns="http://www.w3.org/2000/svg" width="4096" height="2048"><rect width="4096" height="2048" fill="#00f"/></svg>)");
  // The box is 64 x 64 and the drawing 2:1, so the width sets the scale: 64 / 4096 = 1/64, and the
  // height becomes 2048 / 64 = 32.
  SDL_Surface* surface = DecodeImage(bytes, "wide.svg", true, 64, 64);
  EXPECT_EQ(surface->w, 64);
  EXPECT_EQ(surface->h, 32);
  SDL_FreeSurface(surface);
}

TEST(DecodeImageTest, RefusesDocumentsTheRasteriserWouldMishandle) {
  const struct {
    const char* name;
    std::string svg;
  } cases[] = {
      {"no size", R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="5" height="5"/></svg>)"},
      {"empty", "<svg></svg>"},
      {"huge", R"(<svg xmlns="http://www.w3.org/2000/svg" width="30000" height="30000"></svg>)"},
      {"cut short", R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="5")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // If a document is decoded after all, the surface is freed and the missing exception fails the
    // check.
    EXPECT_THROW(SDL_FreeSurface(DecodeImage(Bytes(c.svg), "bad.svg", true)), std::runtime_error);
  }
}

// What reaches stderr while call runs.
std::string StderrOf(const std::function<void()>& call) {
  // Text buffered before the call must go to the real stderr, or it would turn up in the capture.
  std::fflush(stderr);
  std::FILE* capture = std::tmpfile();
  // Redirecting the descriptor itself also catches what C libraries print. The duplicate is what
  // brings the real stderr back, so call has to return normally to reach the restoring lines.
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(::fileno(capture), STDERR_FILENO);
  call();
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  // The duplicated descriptor shares its file position with capture, which stands at the end after
  // writing.
  std::rewind(capture);
  std::string text;
  // An int keeps EOF apart from a byte of 255.
  for (int c; (c = std::fgetc(capture)) != EOF;) text += static_cast<char>(c);
  std::fclose(capture);
  return text;
}

TEST(DecodeImageTest, ADamagedPngIsOneMessageWithTheDecodersWordsAndNothingOnStderr) {
  std::string message;
  // The exception is caught inside the lambda, so StderrOf gets to put stderr back.
  const std::string printed = StderrOf([&] {
    try {
      SDL_FreeSurface(DecodeImage(png_bytes::RedPngBytes(true), "sprites/red.png", false));
    } catch (const std::runtime_error& error) {
      message = error.what();
    }
  });
  EXPECT_EQ(printed, "");
  EXPECT_EQ(message, "sprites/red.png: not a decodable image (Error reading the PNG file: IDAT: incorrect data check)");

  // Declared outside the lambda so that the surface outlives the capture and can be checked and
  // freed here.
  SDL_Surface* good = nullptr;
  EXPECT_EQ(StderrOf([&] { good = DecodeImage(png_bytes::RedPngBytes(false), "sprites/red.png", false); }), "");
  ASSERT_NE(good, nullptr);
  EXPECT_EQ(good->w, 2);
  SDL_FreeSurface(good);
}

}  // namespace
