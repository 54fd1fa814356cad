// Decoding SVGs the way content writes them: <style> classes in any layout come out in
// their colours (SDL_image's nanosvg misreads some layouts unless the loader tidies them).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "platform/sdl/sdl_image_loader.h"

namespace {

struct StyleCase {
  const char* name;
  const char* css;
};

void PrintTo(const StyleCase& c, std::ostream* out) { *out << c.name; }

class SvgStyleTest : public ::testing::TestWithParam<StyleCase> {};

SDL_Color PixelAt(SDL_Surface* surface, int x, int y) {
  Uint32 value = static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
  SDL_Color c;
  SDL_GetRGBA(value, surface->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

TEST_P(SvgStyleTest, ClassesApplyWhateverTheLayout) {
  std::string svg = std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">)") +
                    "<style>" + GetParam().css + "</style>" +
                    R"(<rect class="left" x="0" y="0" width="20" height="20"/>)"
                    R"(<rect class="right" x="20" y="0" width="20" height="20"/></svg>)";
  std::vector<uint8_t> bytes(svg.begin(), svg.end());
  SDL_Surface* surface = DecodeImage(bytes, "styles.svg", true);
  ASSERT_EQ(surface->w, 40);
  SDL_Color left = PixelAt(surface, 5, 10), right = PixelAt(surface, 35, 10);
  SDL_FreeSurface(surface);
  EXPECT_EQ(left.r, 255);
  EXPECT_EQ(left.b, 0);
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
