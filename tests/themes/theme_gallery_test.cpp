// The theme gallery and the --theme flag, run through the real binary headless.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/screenshot.h"
#include "tests/e2e/binary_runner.h"

namespace {

using namespace e2e;

constexpr int kWidth = 540, kHeight = 960;
constexpr float kPixelsPerUnit = kHeight / 10.0f;
constexpr int kGalleryRows = 14;      // every theme with a skin: all but the random pick
constexpr float kTopMarginUnits = 1.1f;
constexpr int kBombsRow = 3;          // from the bottom: bubbles, soap, static, bombs

// The screen pixel of gallery column (0 to 9) in row (from the bottom).
std::pair<int, int> GalleryCell(int row, int column) {
  const float rowHeight = (10 - kTopMarginUnits) / kGalleryRows;
  const float y = -5 + rowHeight * (static_cast<float>(row) + 0.5f);
  const float width = 10 * 9.0f / 16, cell = width / 10;
  const float x = -width / 2 + cell * (static_cast<float>(column) + 0.5f);
  return {static_cast<int>(kWidth / 2.0f + x * kPixelsPerUnit), static_cast<int>(kHeight / 2.0f - y * kPixelsPerUnit)};
}

TEST_F(BinaryTest, TheGalleryShowsEveryThemeRestingAndHeld) {
  const fs::path png = dir / "gallery.png";
  RunResult run =
      Run({"--demo", "themes", "--frames", "60", "--fixed-dt", "0.0166", "--seed", "1", "--screenshot", png.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  RgbaImage image = Screenshot::Read(png.string());
  ASSERT_EQ(image.widthPx, kWidth);
  ASSERT_EQ(image.heightPx, kHeight);
  // A held bomb glows red; the same kind resting keeps its pale steel.
  for (int kind = 0; kind < 5; ++kind) {
    auto [restX, restY] = GalleryCell(kBombsRow, kind);
    auto [heldX, heldY] = GalleryCell(kBombsRow, 5 + kind);
    const auto held = image.At(heldX, heldY), rest = image.At(restX, restY);
    EXPECT_GT(held[0], 120) << kind;
    EXPECT_LT(held[1], held[0] / 2) << kind;
    EXPECT_LT(held[2], held[0] / 2) << kind;
    EXPECT_GT(rest[1], 100) << kind << ": a resting bomb is not red";
  }
  // Each row lies on a background of its own, not the camera's clear colour.
  for (int row = 0; row < kGalleryRows; ++row) {
    auto [x, y] = GalleryCell(row, 0);
    const auto edge = image.At(1, y);
    EXPECT_FALSE(edge[0] == 13 && edge[1] == 15 && edge[2] == 31) << "row " << row;
    (void)x;
  }
}

TEST_F(BinaryTest, ThemeFlagDressesThePlaySceneAndRejectsAnIdOutsideTheList) {
  const fs::path bombs = dir / "bombs.png", plain = dir / "plain.png";
  // 40 frames: the play scene's cover has shrunk away after half a second.
  RunResult tried = Run({"--theme", "4", "--frames", "40", "--fixed-dt", "0.0166", "--screenshot", bombs.string()});
  ASSERT_EQ(tried.exitCode, 0) << tried.err;
  RunResult normal = Run({"--scene", "1", "--frames", "40", "--fixed-dt", "0.0166", "--screenshot", plain.string()});
  ASSERT_EQ(normal.exitCode, 0) << normal.err;
  const auto bombsCorner = Screenshot::Read(bombs.string()).At(270, 4);
  const auto plainCorner = Screenshot::Read(plain.string()).At(270, 4);
  EXPECT_LT(bombsCorner[2], 40) << "the bombs theme's charcoal, not the navy of the first theme";
  EXPECT_GT(plainCorner[2], bombsCorner[2] + 10);

  RunResult outside = Run({"--theme", "15", "--frames", "1"});
  EXPECT_EQ(outside.exitCode, 1);
  EXPECT_NE(outside.err.find("--theme 15: there are themes 0 to 14"), std::string::npos) << outside.err;
  RunResult bad = Run({"--theme", "two", "--frames", "1"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("--theme: 'two' is not a theme id of 0 or more"), std::string::npos) << bad.err;
}

}  // namespace
