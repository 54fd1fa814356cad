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

const fs::path kSprites = fs::path(POPWAVE_CONTENT_DIR) / "sprites";

class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("popwave_sprite_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    Sprites::ClearCache();
    fs::remove_all(dir);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // Expects Load to throw a message that starts with the path.
  void ExpectLoadFails(const std::string& path) {
    try {
      Sprites::Load(path);
      ADD_FAILURE() << "loaded " << path;
    } catch (const std::runtime_error& e) {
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
    EXPECT_FLOAT_EQ(std::max(units.x, units.y), 1.0f);
    ++loaded;
  }
  EXPECT_GT(loaded, 0);
}

TEST_F(SpriteTest, SizesAndPixelsPerUnit) {
  SpriteRef background = Sprites::Load((kSprites / "background.svg").string());
  EXPECT_EQ(background->widthPx, 540);
  EXPECT_EQ(background->heightPx, 960);
  EXPECT_FLOAT_EQ(background->pixelsPerUnit, 960);
  EXPECT_FLOAT_EQ(background->SizeUnits().x, 0.5625f);

  SpriteRef enemy = Sprites::Load((kSprites / "enemy_1.svg").string(), 128);
  EXPECT_EQ(enemy->widthPx, 256);
  EXPECT_FLOAT_EQ(enemy->SizeUnits().x, 2.0f);
  EXPECT_FLOAT_EQ(enemy->SizeUnits().y, 2.0f);
}

TEST_F(SpriteTest, TheCacheHandsOutOneSpritePerPathAndScale) {
  std::string path = (kSprites / "coin.svg").string();
  SpriteRef a = Sprites::Load(path);
  EXPECT_EQ(Sprites::Load(path), a);
  EXPECT_NE(Sprites::Load(path, 64), a);
  EXPECT_FLOAT_EQ(Sprites::Load(path, 64)->SizeUnits().x, 2.0f);
}

TEST_F(SpriteTest, PngLoadsAsARasterSprite) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 30, 12, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 255, 0, 0, 255));
  std::string path = (dir / "strip.png").string();
  ASSERT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(surface);

  SpriteRef sprite = Sprites::Load(path);
  EXPECT_FALSE(sprite->isVector);
  EXPECT_EQ(sprite->widthPx, 30);
  EXPECT_EQ(sprite->heightPx, 12);
  EXPECT_FLOAT_EQ(sprite->SizeUnits().y, 0.4f);
}

TEST_F(SpriteTest, MissingAndBrokenFilesThrowWithThePath) {
  ExpectLoadFails((dir / "no_such_sprite.svg").string());
  ExpectLoadFails(Write("empty.svg", ""));
  ExpectLoadFails(Write("garbage.png", "this is not an image at all, just some text"));
  ExpectLoadFails(Write("truncated.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
  ExpectLoadFails(dir.string());  // a directory
}

}  // namespace
