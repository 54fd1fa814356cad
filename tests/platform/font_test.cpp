// The UI font: found among the installed fonts, opened once per size, bad files named.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/font.h"

namespace {

TEST(FontTest, UiFontIsFoundOpenedAndCachedPerSize) {
  const std::string path = Fonts::FindUiFont(FontWeight::Bold);
  EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
  EXPECT_TRUE(path.find("Quicksand") != std::string::npos || path.find("DejaVuSans-Bold") != std::string::npos) << path;
  FontRef font = Fonts::Load(path, 24);
  ASSERT_NE(font->NativeHandle(), nullptr);
  EXPECT_EQ(font->sizePx(), 24);
  EXPECT_EQ(Fonts::Load(path, 24), font);
  EXPECT_NE(Fonts::Load(path, 48), font);
}

TEST(FontTest, MissingAndBrokenFontFilesAreNamed) {
  auto messageOf = [](const std::string& path) {
    try {
      Fonts::Load(path, 24);
    } catch (const std::runtime_error& error) {
      return std::string(error.what());
    }
    return std::string();
  };
  EXPECT_EQ(messageOf("/nonexistent/Font.ttf"), "/nonexistent/Font.ttf: no such font file");
  const std::string broken = (std::filesystem::temp_directory_path() / "popwave_font_test_broken.ttf").string();
  std::ofstream(broken) << "not a font";
  EXPECT_EQ(messageOf(broken).rfind(broken + ": ", 0), 0u) << messageOf(broken);
  std::remove(broken.c_str());
}

}  // namespace
