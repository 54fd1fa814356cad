// Loading sprites from SVG and PNG files without a window: sizes, units, the cache, and
// the one-line errors for missing or broken files.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/sprite.h"

namespace {

namespace fs = std::filesystem;

// Loads sprites straight from disk and checks pixel sizes, scale, cache identity and error text.
// The plain tests use the project's own sprites or files built on the spot, while two
// parameterised suites push small SVG and PNG byte strings through a temporary folder into
// Sprites::Load. One suite expects a one-line std::runtime_error that begins with the path, the
// other expects a size in whole pixels. The sprite cache outlives a single test, so the shared
// fixture clears it after each one.
const fs::path kSprites = fs::path(POPWAVE_CONTENT_DIR) / "sprites";

class SpriteTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time out of each other's folders.
  // Tests within one process reuse the name, which works because TearDown removes the folder.
  void SetUp() override {
    dir = fs::temp_directory_path() / ("popwave_sprite_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    // Cached sprites are found by path, and the next test may have the same folder name. Without
    // this call a file rewritten under an old name could come back as the earlier sprite.
    Sprites::ClearCache();
    fs::remove_all(dir);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    fs::path path = dir / name;
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the path is returned. Binary mode keeps NUL and line-end bytes as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // Expects Load to throw a message that starts with the path.
  void ExpectLoadFails(const std::string& path) {
    try {
      Sprites::Load(path);
      ADD_FAILURE() << "loaded " << path;
    } catch (const std::runtime_error& e) {
      // Searching backwards from position 0 can only match at the very start, so a path that
      // appears later in the message does not count.
      EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
    }
  }
  fs::path dir;
};

TEST_F(SpriteTest, EveryContentSpriteLoadsAtItsSvgSize) {
  int loaded = 0;
  for (const auto& entry : fs::directory_iterator(kSprites)) {
    if (entry.path().extension() != ".svg") continue;
    SCOPED_TRACE(entry.path().string());
    SpriteRef sprite = Sprites::Load(entry.path().string());
    EXPECT_TRUE(sprite->isVector);
    EXPECT_GT(sprite->widthPx, 0);
    EXPECT_GT(sprite->heightPx, 0);
    Vec2 units = sprite->SizeUnits();
    // Without an explicit scale the longer side becomes exactly one unit, whatever the pixel size.
    EXPECT_FLOAT_EQ(std::max(units.x, units.y), 1.0f);
    ++loaded;
  }
  // Guards against an empty or wrong folder, where the loop would check nothing and still pass.
  EXPECT_GT(loaded, 0);
}

TEST_F(SpriteTest, SizesAndPixelsPerUnit) {
  SpriteRef background = Sprites::Load((kSprites / "background.svg").string());
  EXPECT_EQ(background->widthPx, 540);
  EXPECT_EQ(background->heightPx, 960);
  // The longer side, 960 px, sets the scale, so the width is 540 / 960 = 0.5625 units.
  EXPECT_FLOAT_EQ(background->pixelsPerUnit, 960);
  EXPECT_FLOAT_EQ(background->SizeUnits().x, 0.5625f);

  // An explicit scale replaces the longest-side rule: 256 px at 128 px per unit gives 2 units.
  SpriteRef enemy = Sprites::Load((kSprites / "enemy_1.svg").string(), 128);
  EXPECT_EQ(enemy->widthPx, 256);
  EXPECT_FLOAT_EQ(enemy->SizeUnits().x, 2.0f);
  EXPECT_FLOAT_EQ(enemy->SizeUnits().y, 2.0f);
}

TEST_F(SpriteTest, TheCacheHandsOutOneSpritePerPathAndScale) {
  std::string path = (kSprites / "coin.svg").string();
  SpriteRef a = Sprites::Load(path);
  EXPECT_EQ(Sprites::Load(path), a);
  // The scale is part of the cache key, so the same file at 64 px per unit must be a separate
  // sprite and leave the first one unchanged.
  EXPECT_NE(Sprites::Load(path, 64), a);
  EXPECT_FLOAT_EQ(Sprites::Load(path, 64)->SizeUnits().x, 2.0f);
}

TEST_F(SpriteTest, PngLoadsAsARasterSprite) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 30, 12, 32, SDL_PIXELFORMAT_ARGB8888);
  // Stops here on failure because the next line dereferences the surface.
  ASSERT_NE(surface, nullptr);
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 255, 0, 0, 255));
  std::string path = (dir / "strip.png").string();
  ASSERT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(surface);

  SpriteRef sprite = Sprites::Load(path);
  EXPECT_FALSE(sprite->isVector);
  EXPECT_EQ(sprite->widthPx, 30);
  EXPECT_EQ(sprite->heightPx, 12);
  // Raster sprites follow the same default scale: the 30 px side is one unit, so the height is 12
  // / 30 = 0.4.
  EXPECT_FLOAT_EQ(sprite->SizeUnits().y, 0.4f);
}

// The IHDR chunk of a PNG of width x height (its CRC is not checked by the header read).
std::string PngHeader(uint32_t width, uint32_t height) {
  // The explicit length is needed because the literal holds NUL bytes, where a plain C string
  // would end. The 16 bytes are the 8-byte signature, the 4-byte chunk length and the 4-byte chunk
  // type.
  std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // PNG stores integers with the highest byte first, so 30000 (0x7530) is written as 00 00 75 30.
  for (uint32_t value : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xff);
  // Five bytes complete the header fields (8 bits per channel, RGBA, default methods) and four
  // zero bytes stand where the CRC goes. No pixel data follows.
  bytes += std::string("\x08\x06\0\0\0" "\0\0\0\0", 9);
  return bytes;
}

// The tag is left open with a trailing space so that each case can append its own attributes and
// decide how, or whether, the tag closes.
const std::string kSvgOpen = R"(<svg xmlns="http://www.w3.org/2000/svg" )";

// The name serves as both file stem and test name, so it must be unique and hold only letters,
// digits and underscores.
struct RejectCase {
  const char* name;
  std::string bytes;
  const char* reason;  // a part of the message after "<path>: "
};

// GoogleTest finds this overload when it prints a parameter, so output shows the short name
// instead of the file's bytes.
void PrintTo(const RejectCase& c, std::ostream* out) { *out << c.name; }

class RejectedSpriteTest : public SpriteTest, public ::testing::WithParamInterface<RejectCase> {};

TEST_P(RejectedSpriteTest, ThrowsOneLineWithThePathAndTheReason) {
  // The extension follows the leading bytes, so the case that is neither format is also written as
  // .svg and has to be refused by its content.
  const std::string path = Write(std::string(GetParam().name) + (GetParam().bytes.starts_with("\x89PNG") ? ".png" : ".svg"),
                                 GetParam().bytes);
  try {
    Sprites::Load(path);
    ADD_FAILURE() << "loaded " << path;
  } catch (const std::runtime_error& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

// The size cases sit just past or far past the limit: 4097 is one pixel too many, and 50in at 96
// px per inch is 4800 px. The cut cases end inside a tag, a value, a comment or an open element,
// since each leaves a reader in a different state. The 16 x 16 PNG has an acceptable header but no
// pixels, so it gets past the size check and fails at decoding, while the huge PNG must be refused
// from its header alone.
INSTANTIATE_TEST_SUITE_P(
    Files, RejectedSpriteTest,
    ::testing::Values(
        RejectCase{"huge", kSvgOpen + R"(width="30000" height="30000"><rect width="1" height="1"/></svg>)",
                   "30000 x 30000 px is larger than the 4096 px a sprite may have on a side"},
        RejectCase{"one_side_too_long", kSvgOpen + R"(viewBox="0 0 4097 10"></svg>)", "larger than the 4096 px"},
        RejectCase{"huge_in_inches", kSvgOpen + R"(width="50in" height="1in"></svg>)", "larger than the 4096 px"},
        RejectCase{"cut_in_a_tag", kSvgOpen + R"(width="10" height="10"><rect x="0" y="0" wid)", "cut short"},
        RejectCase{"cut_in_a_value", kSvgOpen + R"(width="10" height="1)", "cut short"},
        RejectCase{"cut_after_a_child", kSvgOpen + R"(width="10" height="10"><rect width="5" height="5"/>)", "cut short"},
        RejectCase{"cut_in_a_group", kSvgOpen + R"(width="10" height="10"><g><rect width="5" height="5"/></g>)",
                   "cut short"},
        RejectCase{"cut_in_a_comment", kSvgOpen + R"(width="10" height="10"><!-- the rest )", "cut short"},
        RejectCase{"nul_byte", kSvgOpen + std::string("width=\"4\" height=\"4\">\0</svg>", 26), "NUL byte"},
        RejectCase{"no_size", kSvgOpen + R"(><rect width="5" height="5"/></svg>)", "no size"},
        RejectCase{"empty_svg", "<svg></svg>", "no size"},
        RejectCase{"zero_width", kSvgOpen + R"(width="0" height="10"></svg>)", "not a positive size"},
        RejectCase{"percent", kSvgOpen + R"(width="100%" height="100%"></svg>)", "unit"},
        RejectCase{"not_a_number", kSvgOpen + R"(width="wide" height="10"></svg>)", "is not a length"},
        RejectCase{"short_view_box", kSvgOpen + R"(viewBox="0 0 10"></svg>)", "is not four numbers"},
        RejectCase{"flat_view_box", kSvgOpen + R"(viewBox="0 0 10 0"></svg>)", "has no area"},
        RejectCase{"root_not_svg", R"(<html><svg width="4" height="4"></svg></html>)", "root element is <html>"},
        RejectCase{"text_after", kSvgOpen + R"(width="4" height="4"></svg>trailing)", "text after"},
        RejectCase{"png_huge", PngHeader(30000, 20000), "30000 x 20000 px is larger than the 4096 px"},
        RejectCase{"png_no_pixels", PngHeader(0, 16), "no pixels"},
        RejectCase{"png_without_pixel_data", PngHeader(16, 16), "not a decodable image"},
        RejectCase{"neither", "GIF89a......", "not an SVG or PNG image"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct SizeCase {
  const char* name;
  std::string bytes;
  int widthPx, heightPx;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.name; }

class SpriteSizeTest : public SpriteTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SpriteSizeTest, ComesFromTheHeader) {
  SpriteRef sprite = Sprites::Load(Write(std::string(GetParam().name) + ".svg", GetParam().bytes));
  EXPECT_TRUE(sprite->isVector);
  EXPECT_EQ(sprite->widthPx, GetParam().widthPx);
  EXPECT_EQ(sprite->heightPx, GetParam().heightPx);
}

// Fractions round up, so 12.5px becomes 13, and 72pt equals one inch, or 96 px. A missing height
// is taken from the view box unscaled: width 30 with a 60 x 10 box gives 30 x 10, not 30 x 5. 4096
// itself is allowed. The last case hides '>' and '</svg>' inside a style, an attribute value and a
// CDATA section, where they must not be taken for the end of a tag or of the document.
INSTANTIATE_TEST_SUITE_P(
    Files, SpriteSizeTest,
    ::testing::Values(
        SizeCase{"pixels_rounded_up", kSvgOpen + R"(width="12.5px" height="7"></svg>)", 13, 7},
        SizeCase{"view_box_only", kSvgOpen + R"(viewBox="0 0 40 20"><rect width="40" height="20"/></svg>)", 40, 20},
        SizeCase{"height_from_view_box", kSvgOpen + R"(width="30" viewBox="-5,-5,60,10"></svg>)", 30, 10},
        SizeCase{"units", kSvgOpen + R"(width="1in" height="72pt"></svg>)", 96, 96},
        SizeCase{"largest_allowed", kSvgOpen + R"(width="4096" height="4096"><circle r="9"/></svg>)", 4096, 4096},
        SizeCase{"self_closing", kSvgOpen + R"(width="8" height="4"/>)", 8, 4},
        SizeCase{"prologue_and_epilogue",
                 "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- drawn by hand -->\n<!DOCTYPE svg [ <!ENTITY a \"b\"> ]>\n" +
                     kSvgOpen + "width='6' height='5'>\n<style>g > rect{fill:#f00}</style><![CDATA[ </svg> ]]>" +
                     R"(<g><rect class="a>b" width="1" height="1"/></g></svg >)" + "\n<!-- end -->\n",
                 6, 5}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(SpriteTest, MissingAndBrokenFilesThrowWithThePath) {
  ExpectLoadFails((dir / "no_such_sprite.svg").string());
  ExpectLoadFails(Write("empty.svg", ""));
  ExpectLoadFails(Write("garbage.png", "this is not an image at all, just some text"));
  // Holds the signature, chunk length and chunk type but stops before the width, so there is no
  // size to read.
  ExpectLoadFails(Write("truncated.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
  ExpectLoadFails(dir.string());  // a directory
}

}  // namespace
