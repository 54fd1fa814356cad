// The UI font: found among the installed fonts, opened once per size through the SDL_ttf
// backend, measured and rasterised; bad files named.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/font.h"
#include "platform/sdl/sdl_font_backend.h"

namespace {

// Every test gets the SDL_ttf backend installed first, because the tests open real font files
// through Fonts.
class FontTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallSdlFontBackend(); }
};

TEST_F(FontTest, UiFontIsFoundOpenedAndCachedPerSize) {
  const std::string path = Fonts::FindUiFont(FontWeight::Bold);
  EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
  // Either family passes, so the test holds whichever of the two the search comes upon.
  EXPECT_TRUE(path.find("Quicksand") != std::string::npos || path.find("DejaVuSans-Bold") != std::string::npos) << path;
  FontRef font = Fonts::Load(path, 24);
  EXPECT_EQ(font->sizePx(), 24);
  // The path and the pixel size together pick the cached font: 24 again gives an equal reference,
  // 48 a different one.
  EXPECT_EQ(Fonts::Load(path, 24), font);
  EXPECT_NE(Fonts::Load(path, 48), font);
}

TEST_F(FontTest, MeasuresAndRasterisesInWhiteWithCoverageInAlpha) {
  FontRef font = Fonts::LoadUi(FontWeight::Medium, 32);
  const FontMetrics& m = font->metrics();
  EXPECT_GT(m.ascent, 16);
  EXPECT_GT(m.descent, 0);
  EXPECT_GE(m.lineHeight, m.ascent + m.descent - 1);
  const int one = font->Width("8"), three = font->Width("888");
  EXPECT_GT(one, 0);
  EXPECT_EQ(three, 3 * one) << "digits of one width";
  EXPECT_EQ(font->Width(""), 0);

  Bitmap bitmap;
  ASSERT_TRUE(font->Rasterise("888", bitmap));
  EXPECT_EQ(bitmap.widthPx, three);
  EXPECT_GE(bitmap.heightPx, m.ascent);
  // Four bytes a pixel with no padding between rows. This is an ASSERT because the loop below
  // steps through the buffer on that assumption.
  ASSERT_EQ(bitmap.rgba.size(), static_cast<size_t>(bitmap.widthPx * bitmap.heightPx * 4));
  int covered = 0;
  for (size_t i = 0; i < bitmap.rgba.size(); i += 4) {
    // Colour stays white even in pixels the glyphs do not touch, so only alpha tells text from
    // background.
    ASSERT_EQ(bitmap.rgba[i], 255);
    ASSERT_EQ(bitmap.rgba[i + 1], 255);
    ASSERT_EQ(bitmap.rgba[i + 2], 255);
    covered += bitmap.rgba[i + 3] > 128;
  }
  EXPECT_GT(covered, 30) << "the glyphs are in alpha";
  EXPECT_FALSE(font->Rasterise("", bitmap));
}

TEST_F(FontTest, MissingAndBrokenFontFilesAndBadSizesAreNamed) {
  // Gives the message of the runtime_error, or an empty string if Load succeeds, so a missing
  // exception fails the comparisons below.
  auto messageOf = [](const std::string& path, int size = 24) {
    try {
      Fonts::Load(path, size);
    } catch (const std::runtime_error& error) {
      return std::string(error.what());
    }
    return std::string();
  };
  EXPECT_EQ(messageOf("/nonexistent/Font.ttf"), "/nonexistent/Font.ttf: no such font file");
  const std::string broken = (std::filesystem::temp_directory_path() / "popwave_font_test_broken.ttf").string();
  // The temporary stream closes at the end of this statement, so the bytes are on disk before Load
  // opens the file.
  std::ofstream(broken) << "not a font";
  // Only the path prefix is pinned; rfind from position 0 means "starts with".
  EXPECT_EQ(messageOf(broken).rfind(broken + ": ", 0), 0u) << messageOf(broken);
  std::remove(broken.c_str());
  const std::string real = Fonts::FindUiFont(FontWeight::Regular);
  EXPECT_EQ(messageOf(real, 0), real + ": font size 0 px is not positive");
}

}  // namespace
