// Themes as a player sees them, drawn by the SDL renderer on its software renderer from the
// real content: the five Bomb kinds at rest tell apart by colour, and a Static blob keeps a
// bright edge on its dark screen whatever colour its static takes.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/enemy.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/object.h"
#include "platform/render/draw_list.h"
#include "platform/scene.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sprite_renderer.h"
#include "scenes/content.h"
#include "themes/register_effects.h"
#include "themes/themes.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;  // 96 px per unit with orthographic size 5
constexpr float kPxPerUnit = 96;
constexpr int kStaticTheme = 3, kBombsTheme = 4;  // shop ids

struct Lab {
  double l, a, b;
};

// sRGB (0 to 255) to CIELAB under D65: distances in it follow what the eye tells apart
// (about 2.3 is just noticeable).
Lab ToLab(int r8, int g8, int b8) {
  auto lin = [](int c8) {
    const double c = c8 / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const double r = lin(r8), g = lin(g8), b = lin(b8);
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}
double DeltaE(Lab p, Lab q) { return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b)); }

class ThemePixelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGameBehaviours();
    content = std::make_shared<const GameContent>(LoadGameContent(std::string(POPWAVE_SOURCE_DIR) + "/content"));
    surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    renderer = std::make_unique<SdlRenderer>(sdl);
    engine.AddScene(0, "Test", [](Scene&) {});
    engine.LoadScene(0);
    scene().CreateObject("Camera").AddBehaviour<Camera>();
    themes = scene().CreateObject("Themes").AddBehaviour<Themes>();
    themes->themes = content->themes;
  }
  void TearDown() override {
    renderer.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
  }
  Scene& scene() { return engine.scene(); }
  const Theme& ThemeAt(int id) const { return content->themes->list.at(static_cast<size_t>(id)); }

  // The theme's background over the whole screen, as the play scene shows it.
  void ShowBackground(const Theme& theme) {
    auto* image = scene().CreateObject("Background").AddBehaviour<Image>();
    image->sprite = theme.background;
    image->color = theme.backgroundColor;
    image->pixelsPerUnitMultiplier = theme.pixelsPerUnit;
  }
  // An enemy of kind dressed in theme, at rest at its normal size at a world point.
  Enemy& PlaceEnemy(int kind, const Theme& theme, Vec2 at) {
    Object& o = scene().Instantiate(*content->enemyTypes.at(static_cast<size_t>(kind)).prefab, nullptr);
    Enemy& enemy = *o.GetBehaviour<Enemy>();
    themes->Dress(enemy, theme);
    o.SetPosition({at.x, at.y, 0});
    o.SetLocalScale(Vec3::One() * enemy.startSize);
    return enemy;
  }
  void Draw() {
    renderer->Prepare(list, kHeight);
    engine.BuildDrawList(kWidth, kHeight, list);
    renderer->Draw(list);
    SDL_RenderFlush(sdl);
  }
  // The pixel at a world point, as 0 to 255 channels.
  std::array<int, 3> At(Vec2 world) const {
    const int x = static_cast<int>(kWidth / 2 + world.x * kPxPerUnit);
    const int y = static_cast<int>(kHeight / 2 - world.y * kPxPerUnit);
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    Uint8 r, g, b, a;
    SDL_GetRGBA(reinterpret_cast<const Uint32*>(row)[x], surface->format, &r, &g, &b, &a);
    return {r, g, b};
  }
  static double Luminance(std::array<int, 3> c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }

  std::shared_ptr<const GameContent> content;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<SdlRenderer> renderer;
  Engine engine;
  DrawList list;
  Themes* themes = nullptr;
};

TEST_F(ThemePixelsTest, TheFiveBombKindsAtRestTellApartByColour) {
  const Theme& bombs = ThemeAt(kBombsTheme);
  ShowBackground(bombs);
  std::vector<Vec2> centres;
  for (int kind = 0; kind < 5; ++kind) {
    const Vec2 at{-2.2f + 1.1f * static_cast<float>(kind), 0};
    Enemy& bomb = PlaceEnemy(kind, bombs, at);
    bomb.object().SetLocalScale(Vec3::One());  // one size, so only the colour differs
    centres.push_back(at);
  }
  Draw();
  // The body's mid tone, below and right of its highlight: the average of a small patch.
  std::vector<Lab> seen;
  for (Vec2 c : centres) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (float dx = 0.02f; dx <= 0.12f; dx += 0.05f)
      for (float dy = -0.16f; dy <= -0.06f; dy += 0.05f, ++n) {
        const auto p = At({c.x + dx, c.y + dy});
        r += p[0], g += p[1], b += p[2];
      }
    seen.push_back(ToLab(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)));
  }
  double nearest = 1e9;
  for (size_t i = 0; i < seen.size(); ++i)
    for (size_t j = i + 1; j < seen.size(); ++j) {
      const double d = DeltaE(seen[i], seen[j]);
      nearest = std::min(nearest, d);
      EXPECT_GT(d, 15) << "kinds " << i + 1 << " and " << j + 1 << " look alike";
    }
  RecordProperty("nearest_bomb_tints_delta_e", std::to_string(nearest));
}

TEST_F(ThemePixelsTest, AStaticBlobKeepsABrightEdgeOnItsScreenWhateverItsColour) {
  const Theme& staticTheme = ThemeAt(kStaticTheme);
  ShowBackground(staticTheme);
  // The darkest colours the static can take, and a bright one.
  const Color picks[] = {{0.02f, 0.02f, 0.05f, 1}, {0.3f, 0.05f, 0.1f, 1}, {0.05f, 0.1f, 0.4f, 1}, {0.9f, 0.9f, 0.2f, 1}};
  std::vector<Enemy*> blobs;
  for (int i = 0; i < 4; ++i) {
    Enemy& blob = PlaceEnemy(0, staticTheme, {-2.1f + 1.4f * static_cast<float>(i), 0});
    blob.object().SetLocalScale(Vec3::One());
    blob.object().GetBehaviour<SpriteRenderer>()->color = picks[i];  // as the static left it
    blobs.push_back(&blob);
  }
  Enemy& dressed = *blobs[0];
  ASSERT_NE(dressed.object().ChildCount(), 0) << "the theme gives its blobs a decoration";
  Draw();
  const double background = Luminance(At({0, 2.5f}));
  for (int i = 0; i < 4; ++i) {
    const Vec3 c = blobs[static_cast<size_t>(i)]->object().Position();
    // The brightest pixel on a line across the blob's left half: its edge shows against the
    // screen even where its body is as dark as the screen.
    double brightest = 0;
    for (float dx = -0.5f; dx <= 0; dx += 0.005f) brightest = std::max(brightest, Luminance(At({c.x + dx, c.y})));
    EXPECT_GT(brightest - background, 120) << "colour " << i;
  }
}

}  // namespace
