// The SDL renderer on SDL's software renderer drawing into an offscreen surface: where
// sprites land, tint and alpha, sorting, the full transform, flips, background images,
// particles, and batching.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/particle_system.h"
#include "platform/scene.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sprite_renderer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 540, kHeight = 960;  // 96 px per unit with orthographic size 5
const Color kBackground{0.0f, 0.2f, 0.4f, 1.0f};

struct Rgb {
  int r, g, b;
  friend bool operator==(Rgb, Rgb) = default;
};
std::ostream& operator<<(std::ostream& out, Rgb c) { return out << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

const Rgb kBg{0, 51, 102}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0};

// 100 x 50 white; 100 x 100 red over blue; 100 x 100 red left of blue.
const char* kWhiteSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50" viewBox="0 0 100 50">
  <rect x="0" y="0" width="100" height="50" fill="#ffffff"/></svg>)";
const char* kTopRedSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">
  <rect x="0" y="0" width="100" height="50" fill="#ff0000"/><rect x="0" y="50" width="100" height="50" fill="#0000ff"/></svg>)";
const char* kLeftRedSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">
  <rect x="0" y="0" width="50" height="100" fill="#ff0000"/><rect x="50" y="0" width="50" height="100" fill="#0000ff"/></svg>)";

class SdlRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("popwave_render_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    white = LoadSvg("white.svg", kWhiteSvg);
    topRed = LoadSvg("top_red.svg", kTopRedSvg);
    leftRed = LoadSvg("left_red.svg", kLeftRedSvg);

    surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    renderer = std::make_unique<SdlRenderer>(sdl);

    engine.AddScene(0, "Test", [](Scene&) {});
    engine.LoadScene(0);
    camera = scene().CreateObject("Camera").AddBehaviour<Camera>();
    camera->backgroundColor = kBackground;
  }
  void TearDown() override {
    renderer.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
    Sprites::ClearCache();
    fs::remove_all(dir);
  }

  SpriteRef LoadSvg(const std::string& name, const char* text) {
    std::ofstream(dir / name) << text;
    return Sprites::Load((dir / name).string());
  }
  Scene& scene() { return engine.scene(); }
  SpriteRenderer& AddSprite(SpriteRef sprite, Vec3 position, Color color = Color::White(), int order = 0) {
    Object& o = scene().CreateObject("Sprite");
    o.SetPosition(position);
    auto* r = o.AddBehaviour<SpriteRenderer>();
    r->sprite = std::move(sprite);
    r->color = color;
    r->sortingOrder = order;
    return *r;
  }
  void Draw() {
    renderer->Draw(scene(), kWidth, kHeight);
    SDL_RenderFlush(sdl);
  }
  // The pixel at x, y in pixels from the lower-left corner.
  Rgb Pixel(int x, int yFromBottom) const {
    const auto* row = static_cast<const Uint8*>(surface->pixels) + (kHeight - 1 - yFromBottom) * surface->pitch;
    Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r, g, b, a;
    SDL_GetRGBA(value, surface->format, &r, &g, &b, &a);
    return {r, g, b};
  }
  // The pixel at a world point (camera at the origin, size 5).
  Rgb At(float worldX, float worldY) const {
    return Pixel(static_cast<int>(kWidth / 2 + worldX * 96), static_cast<int>(kHeight / 2 + worldY * 96));
  }

  fs::path dir;
  SpriteRef white, topRed, leftRed;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<SdlRenderer> renderer;
  Engine engine;
  Camera* camera = nullptr;
};

TEST_F(SdlRendererTest, ATintedSpriteShowsAtItsWorldPositionOverTheBackground) {
  AddSprite(white, {1, 2, 0}, Color::Red());  // 1 x 0.5 units: 96 x 48 px around (366, 672)
  Draw();
  for (auto [x, y] : {std::pair{366, 672}, {320, 650}, {412, 694}, {320, 694}, {412, 650}})
    EXPECT_EQ(Pixel(x, y), kRed) << x << ", " << y;
  for (auto [x, y] : {std::pair{310, 672}, {422, 672}, {366, 642}, {366, 702}, {270, 480}, {5, 5}, {535, 955}})
    EXPECT_EQ(Pixel(x, y), kBg) << x << ", " << y;
}

TEST_F(SdlRendererTest, TheCameraPositionAndSizeMoveTheView) {
  camera->object().SetPosition({1, 2, 0});
  camera->orthographicSize = 2.5f;  // 192 px per unit: the sprite is 192 x 96 px
  AddSprite(white, {1, 2, 0}, Color::Red());
  Draw();
  EXPECT_EQ(Pixel(270, 480), kRed);
  EXPECT_EQ(Pixel(270 + 90, 480 + 42), kRed);
  EXPECT_EQ(Pixel(270 + 102, 480), kBg);
  EXPECT_EQ(Pixel(270, 480 + 54), kBg);
}

TEST_F(SdlRendererTest, AlphaBlendsOverTheBackground) {
  AddSprite(white, {0, 0, 0}, {1, 0, 0, 0.5f});
  Draw();
  Rgb blended = At(0, 0);
  EXPECT_NEAR(blended.r, 128, 3);
  EXPECT_NEAR(blended.g, 26, 3);
  EXPECT_NEAR(blended.b, 51, 3);
}

struct SortCase {
  int redOrder, blueOrder;
  bool redFirst;  // created first
  Rgb expected;
};

void PrintTo(const SortCase& c, std::ostream* out) {
  *out << "red " << c.redOrder << (c.redFirst ? " first" : " second") << ", blue " << c.blueOrder;
}

class SdlRendererSortTest : public SdlRendererTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SdlRendererSortTest, HigherSortingOrderCoversLowerAndTiesKeepCreationOrder) {
  const SortCase c = GetParam();
  if (c.redFirst) {
    AddSprite(white, {}, Color::Red(), c.redOrder);
    AddSprite(white, {}, {0, 0, 1, 1}, c.blueOrder);
  } else {
    AddSprite(white, {}, {0, 0, 1, 1}, c.blueOrder);
    AddSprite(white, {}, Color::Red(), c.redOrder);
  }
  Draw();
  EXPECT_EQ(At(0, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Orders, SdlRendererSortTest,
                         ::testing::Values(SortCase{1, 0, true, kRed}, SortCase{1, 0, false, kRed},
                                           SortCase{-3, 2, false, kBlue}, SortCase{0, 0, true, kBlue},
                                           SortCase{0, 0, false, kRed}));

struct TransformCase {
  const char* name;
  Vec3 rotation, scale;
  std::vector<Vec2> inside, outside;  // world points
};

void PrintTo(const TransformCase& c, std::ostream* out) { *out << c.name; }

class SdlRendererTransformTest : public SdlRendererTest, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(SdlRendererTransformTest, TheFullTransformShapesTheQuad) {
  const TransformCase& c = GetParam();
  SpriteRenderer& r = AddSprite(white, {}, Color::Red());  // 1 x 0.5 units
  r.object().SetLocalRotation(c.rotation);
  r.object().SetLocalScale(c.scale);
  Draw();
  for (Vec2 p : c.inside) EXPECT_EQ(At(p.x, p.y), kRed) << c.name << " at " << p.x << ", " << p.y;
  for (Vec2 p : c.outside) EXPECT_EQ(At(p.x, p.y), kBg) << c.name << " at " << p.x << ", " << p.y;
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, SdlRendererTransformTest,
    ::testing::Values(
        TransformCase{"none", {}, {1, 1, 1}, {{0.45f, 0.2f}, {-0.45f, -0.2f}}, {{0, 0.3f}, {0.55f, 0}}},
        TransformCase{"rotated 90", {0, 0, 90}, {1, 1, 1}, {{0, 0.45f}, {0.2f, -0.45f}}, {{0.3f, 0}, {0, 0.55f}}},
        TransformCase{"scaled 2 x 1", {}, {2, 1, 1}, {{0.95f, 0.2f}, {-0.95f, 0}}, {{1.05f, 0}, {0, 0.3f}}},
        TransformCase{"scaled then rotated 45", {0, 0, 45}, {2, 1, 1}, {{0.6f, 0.6f}, {-0.6f, -0.6f}},
                      {{0.6f, -0.6f}, {0, 0.4f}}},
        TransformCase{"tilted 60 about x", {60, 0, 0}, {1, 1, 1}, {{0.45f, 0.1f}}, {{0, 0.15f}, {0, -0.15f}}}),
    [](const auto& testInfo) {
      std::string name = testInfo.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST_F(SdlRendererTest, SpritesAreUprightAndFlipsMirrorThem) {
  SpriteRenderer& upright = AddSprite(topRed, {-1.5f, 0, 0});
  SpriteRenderer& flippedY = AddSprite(topRed, {0, 0, 0});
  SpriteRenderer& flippedX = AddSprite(leftRed, {1.5f, 0, 0});
  SpriteRenderer& leftRight = AddSprite(leftRed, {1.5f, 2, 0});
  flippedY.flipY = true;
  flippedX.flipX = true;
  (void)upright;
  (void)leftRight;
  Draw();
  EXPECT_EQ(At(-1.5f, 0.25f), kRed);
  EXPECT_EQ(At(-1.5f, -0.25f), kBlue);
  EXPECT_EQ(At(0, 0.25f), kBlue);
  EXPECT_EQ(At(0, -0.25f), kRed);
  EXPECT_EQ(At(1.25f, 2), kRed);
  EXPECT_EQ(At(1.75f, 2), kBlue);
  EXPECT_EQ(At(1.25f, 0), kBlue);
  EXPECT_EQ(At(1.75f, 0), kRed);
}

TEST_F(SdlRendererTest, HiddenObjectsDisabledRenderersAndEmptySpritesAreNotDrawn) {
  AddSprite(white, {-1, 0, 0}, Color::Red()).object().SetActive(false);
  AddSprite(white, {0, 0, 0}, Color::Red()).SetEnabled(false);
  AddSprite(nullptr, {1, 0, 0}, Color::Red());
  Object& parent = scene().CreateObject("Parent");
  AddSprite(white, {2, 0, 0}, Color::Red()).object().SetParent(&parent);
  parent.SetActive(false);
  Draw();
  for (float x : {-1.0f, 0.0f, 1.0f, 2.0f}) EXPECT_EQ(At(x, 0), kBg) << x;
  EXPECT_EQ(renderer->lastFrame().quads, 0);
}

TEST_F(SdlRendererTest, WithoutACameraTheFrameIsBlackAndTheDefaultViewApplies) {
  camera->object().SetActive(false);
  AddSprite(white, {1, 2, 0}, Color::Red());
  Draw();
  EXPECT_EQ(Pixel(5, 5), (Rgb{0, 0, 0}));
  EXPECT_EQ(Pixel(366, 672), kRed);
}

TEST_F(SdlRendererTest, ChildrenFollowTheirParentsTransform) {
  Object& parent = scene().CreateObject("Parent");
  parent.SetPosition({1, 1, 0});
  parent.SetLocalRotation({0, 0, 90});
  SpriteRenderer& child = AddSprite(white, {}, Color::Red());
  child.object().SetParent(&parent);
  child.object().SetLocalPosition({1, 0, 0});  // lands at (1, 2), standing upright
  Draw();
  EXPECT_EQ(At(1, 2.4f), kRed);
  EXPECT_EQ(At(1.4f, 2), kBg);
}

TEST_F(SdlRendererTest, StretchedImageFillsTheScreenBehindTheWorld) {
  Image* image = scene().CreateObject("Background").AddBehaviour<Image>();
  image->sprite = topRed;
  AddSprite(white, {0, 0, 0}, Color{0, 1, 0, 1}, -100);  // behind nothing: images come first
  Draw();
  EXPECT_EQ(Pixel(5, 955), kRed);
  EXPECT_EQ(Pixel(535, 500), kRed);
  EXPECT_EQ(Pixel(5, 5), kBlue);
  EXPECT_EQ(Pixel(535, 460), kBlue);
  EXPECT_EQ(At(0, 0), kGreen);
}

TEST_F(SdlRendererTest, TiledImageRepeatsAtTheCanvasScaledTileSize) {
  Image* image = scene().CreateObject("Background").AddBehaviour<Image>();
  image->sprite = leftRed;
  image->tiled = true;
  image->pixelsPerUnitMultiplier = 0.5f;  // 100 px * (960 / 1920) / 0.5 = 100 px tiles
  ASSERT_FLOAT_EQ(image->TileSizePx(kHeight).x, 100);
  Draw();
  for (int x : {10, 40, 110, 140, 510, 535}) EXPECT_EQ(Pixel(x, 300), kRed) << x;
  for (int x : {60, 90, 160, 190}) EXPECT_EQ(Pixel(x, 950), kBlue) << x;
  EXPECT_EQ(renderer->lastFrame().quads, 6 * 10);  // 5.4 x 9.6 tiles, the last cut
  EXPECT_EQ(renderer->lastFrame().geometryCalls, 1);
}

TEST_F(SdlRendererTest, ParticlesDrawAtTheEmitterWithTheirColourAndGoWhenTheyExpire) {
  auto t = std::make_shared<Template>();
  t->build = [this](Object& root) {
    auto* p = root.AddBehaviour<ParticleSystem>();
    p->sprite = white;
    p->burstCount = 3;
    p->startSpeedMin = p->startSpeedMax = 0;
    p->startSize = 1;
    p->startColor = {0, 1, 0, 1};
    p->fadeOut = false;
    p->lifetimeSeconds = 0.15f;
  };
  Object& effect = scene().Instantiate(*t);
  effect.SetPosition({-1, -1, 0});
  Draw();
  EXPECT_EQ(At(-1, -1), kGreen);
  EXPECT_EQ(At(-1.45f, -1), kGreen);
  EXPECT_EQ(At(-1, -1.3f), kBg);  // 1 x 0.5 units: the sprite's own shape
  EXPECT_EQ(renderer->lastFrame().quads, 3);
  engine.RunFrame(0.1f);
  engine.RunFrame(0.1f);
  Draw();
  EXPECT_EQ(At(-1, -1), kBg);
}

TEST_F(SdlRendererTest, QuadsSharingATextureInARowGoInOneCall) {
  AddSprite(white, {0, 0, 0}, Color::Red(), 0);
  AddSprite(topRed, {1, 0, 0}, Color::White(), 1);
  AddSprite(white, {2, 0, 0}, Color::Red(), 0);
  AddSprite(white, {-2, 0, 0}, Color::Red(), 2);
  Draw();  // by order: white, white, topRed, white
  EXPECT_EQ(renderer->lastFrame().quads, 4);
  EXPECT_EQ(renderer->lastFrame().geometryCalls, 3);
  EXPECT_EQ(renderer->textures().Size(), 2u);
}

TEST_F(SdlRendererTest, TexturesAreRasterisedOnceAndAgainWhenTheDensityChanges) {
  AddSprite(white, {0, 0, 0}, Color::Red());
  Draw();
  SDL_Texture* first = renderer->textures().Get(white);
  Draw();
  EXPECT_EQ(renderer->textures().Get(white), first);
  int w = 0, h = 0;
  SDL_QueryTexture(first, nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, 128);  // the floor for small vector sprites
  EXPECT_EQ(h, 64);

  renderer->Draw(scene(), 1080, 1920);
  EXPECT_FLOAT_EQ(renderer->textures().rasterScale(), 2.0f);
  SDL_QueryTexture(renderer->textures().Get(white), nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, 256);
}

TEST(SdlRendererRasterScale, StepsInHalvesFromTheContentHeight) {
  EXPECT_FLOAT_EQ(SdlRenderer::RasterScaleFor(480), 1.0f);
  EXPECT_FLOAT_EQ(SdlRenderer::RasterScaleFor(960), 1.0f);
  EXPECT_FLOAT_EQ(SdlRenderer::RasterScaleFor(1000), 1.5f);
  EXPECT_FLOAT_EQ(SdlRenderer::RasterScaleFor(1920), 2.0f);
  EXPECT_FLOAT_EQ(SdlRenderer::RasterScaleFor(2400), 2.5f);
}

}  // namespace
