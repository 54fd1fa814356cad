// The SDL renderer on SDL's software renderer drawing into an offscreen surface: where
// sprites land, tint and alpha, sorting, the full transform, flips, background images,
// particles, batching, and lists made by hand: flat colours, bitmaps, nested clips, and
// the clear and blending an opaque background saves.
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
#include "platform/render/draw_list.h"
#include "platform/scene.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sprite_renderer.h"

namespace {

namespace fs = std::filesystem;

// The view is twice the orthographic size high, so 960 px / 10 units = 96 px per unit; the width
// shows 540 / 96 = 5.625 units.
constexpr int kWidth = 540, kHeight = 960;  // 96 px per unit with orthographic size 5
const Color kBackground{0.0f, 0.2f, 0.4f, 1.0f};

// Channels are ints so that gtest prints them as numbers and not as characters.
struct Rgb {
  int r, g, b;
  friend bool operator==(Rgb, Rgb) = default;
};
// gtest prints failures with this, and finds it because it shares the namespace of Rgb.
std::ostream& operator<<(std::ostream& out, Rgb c) { return out << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// kBg is kBackground in bytes: 0.2 * 255 = 51 and 0.4 * 255 = 102. Change the two together.
const Rgb kBg{0, 51, 102}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0};

// 100 x 50 white; 100 x 100 red over blue; 100 x 100 red left of blue.
const char* kWhiteSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50" viewBox="0 0 100 50">
  <rect x="0" y="0" width="100" height="50" fill="#ffffff"/></svg>)";
const char* kTopRedSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">
  <rect x="0" y="0" width="100" height="50" fill="#ff0000"/><rect x="0" y="50" width="100" height="50" fill="#0000ff"/></svg>)";
const char* kLeftRedSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">
  <rect x="0" y="0" width="50" height="100" fill="#ff0000"/><rect x="50" y="0" width="50" height="100" fill="#0000ff"/></svg>)";

// The real renderer draws into a surface in memory, and tests read the pixels back from it. Most
// tests fill the scene and call Draw; the later ones hand a DrawList straight to the renderer and
// then flush SDL themselves.
class SdlRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's files.
    dir = fs::temp_directory_path() / ("popwave_render_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    white = LoadSvg("white.svg", kWhiteSvg);
    topRed = LoadSvg("top_red.svg", kTopRedSvg);
    leftRed = LoadSvg("left_red.svg", kLeftRedSvg);

    // Pixel reads whole Uint32 values, so the format must keep 32 bits per pixel.
    surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    // The software renderer writes straight into the surface, which therefore has to outlive it.
    sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    renderer = std::make_unique<SdlRenderer>(sdl);

    // The scene is built empty; what a test needs is added afterwards.
    engine.AddScene(0, "Test", [](Scene&) {});
    engine.LoadScene(0);
    camera = scene().CreateObject("Camera").AddBehaviour<Camera>();
    camera->backgroundColor = kBackground;
  }
  void TearDown() override {
    // Taken down in reverse: the textures belong to the SDL renderer, so their owner goes first,
    // then the SDL renderer, then the surface it draws into. The null checks serve a SetUp that
    // stopped at a failed assertion, since gtest runs TearDown even then.
    renderer.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
    // The next test in this process writes its files at the same paths, so sprites remembered from
    // this one must not answer for them.
    Sprites::ClearCache();
    fs::remove_all(dir);
  }

  SpriteRef LoadSvg(const std::string& name, const char* text) {
    // The temporary stream closes at the end of the statement, so the file is complete before Load
    // opens it.
    std::ofstream(dir / name) << text;
    return Sprites::Load((dir / name).string());
  }
  Scene& scene() { return engine.scene(); }
  // Adds one object with one sprite and returns the renderer for further changes. The scene owns
  // both. A null sprite is allowed and draws nothing.
  SpriteRenderer& AddSprite(SpriteRef sprite, Vec3 position, Color color = Color::White(), int order = 0) {
    Object& o = scene().CreateObject("Sprite");
    o.SetPosition(position);
    auto* r = o.AddBehaviour<SpriteRenderer>();
    r->sprite = std::move(sprite);
    r->color = color;
    r->sortingOrder = order;
    return *r;
  }
  // The frame as the frame loop draws it: the list prepared by the renderer, built by the
  // engine, drawn.
  void Draw(int widthPx = kWidth, int heightPx = kHeight) {
    // Prepare gets the output height because the raster scale follows from it. A size other than
    // the default changes the list and the textures, not the surface, so pixel checks belong to
    // the default size.
    renderer->Prepare(frameList, heightPx);
    engine.BuildDrawList(widthPx, heightPx, frameList);
    renderer->Draw(frameList);
    // SDL queues its drawing commands; until the flush the surface may not show them.
    SDL_RenderFlush(sdl);
  }
  // The pixel at x, y in pixels from the lower-left corner.
  Rgb Pixel(int x, int yFromBottom) const {
    // Surface rows run from the top, so 0 from the bottom is row 959. The pitch is in bytes, hence
    // the step through a byte pointer before the cast to pixels.
    const auto* row = static_cast<const Uint8*>(surface->pixels) + (kHeight - 1 - yFromBottom) * surface->pitch;
    Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
    Uint8 r, g, b, a;
    SDL_GetRGBA(value, surface->format, &r, &g, &b, &a);
    return {r, g, b};
  }
  // The pixel at a world point (camera at the origin, size 5).
  Rgb At(float worldX, float worldY) const {
    // For example (1, 2) is pixel (270 + 96, 480 + 192) = (366, 672).
    return Pixel(static_cast<int>(kWidth / 2 + worldX * 96), static_cast<int>(kHeight / 2 + worldY * 96));
  }

  fs::path dir;
  SpriteRef white, topRed, leftRed;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  // Works on sdl without owning it, so it has to be reset before sdl is destroyed.
  std::unique_ptr<SdlRenderer> renderer;
  Engine engine;
  // Kept between calls of Draw, so a second frame reuses the list of the first.
  DrawList frameList;
  // Owned by the scene inside engine.
  Camera* camera = nullptr;
};

TEST_F(SdlRendererTest, ATintedSpriteShowsAtItsWorldPositionOverTheBackground) {
  AddSprite(white, {1, 2, 0}, Color::Red());  // 1 x 0.5 units: 96 x 48 px around (366, 672)
  Draw();
  // The quad covers x 318 to 414 and y 648 to 696: these are its centre and points 2 px inside
  // each corner. The next loop looks 6 to 8 px outside each edge and far away.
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
  // Half the sprite is 96 x 48 px, so (90, 42) is 6 px inside the corner, and 102 and 54 below are
  // 6 px outside the edges.
  EXPECT_EQ(Pixel(270 + 90, 480 + 42), kRed);
  EXPECT_EQ(Pixel(270 + 102, 480), kBg);
  EXPECT_EQ(Pixel(270, 480 + 54), kBg);
}

TEST_F(SdlRendererTest, AlphaBlendsOverTheBackground) {
  AddSprite(white, {0, 0, 0}, {1, 0, 0, 0.5f});
  Draw();
  Rgb blended = At(0, 0);
  // Half of each side: red 0.5 * 255 = 127.5, green 0.5 * 51 = 25.5, blue 0.5 * 102 = 51.
  EXPECT_NEAR(blended.r, 128, 3);
  EXPECT_NEAR(blended.g, 26, 3);
  EXPECT_NEAR(blended.b, 51, 3);
}

// Two sprites at the same place, so the centre pixel tells which was drawn last.
struct SortCase {
  int redOrder, blueOrder;
  bool redFirst;  // created first
  Rgb expected;
};

void PrintTo(const SortCase& c, std::ostream* out) {
  *out << "red " << c.redOrder << (c.redFirst ? " first" : " second") << ", blue " << c.blueOrder;
}

// The fixture is already a gtest Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class SdlRendererSortTest : public SdlRendererTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SdlRendererSortTest, HigherSortingOrderCoversLowerAndTiesKeepCreationOrder) {
  const SortCase c = GetParam();
  // Creation order is varied apart from the sorting order, to show that it decides ties and
  // nothing else.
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

// In the last two cases the orders are equal and the sprite created second covers the first: blue
// when red came first, red otherwise.
INSTANTIATE_TEST_SUITE_P(Orders, SdlRendererSortTest,
                         ::testing::Values(SortCase{1, 0, true, kRed}, SortCase{1, 0, false, kRed},
                                           SortCase{-3, 2, false, kBlue}, SortCase{0, 0, true, kBlue},
                                           SortCase{0, 0, false, kRed}));

// Rotations are in degrees about x, y and z. The points are chosen close to the edges of the
// shaped quad, so a wrong order of scale and rotation shows.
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

// In the 45 degree case the quad is 2 x 0.5 along the diagonal: (0.6, 0.6) lies 0.85 along it,
// within the half length of 1, while (0, 0.4) lies 0.28 off it, beyond the half height of 0.25.
// The tilt by 60 halves the height, since cos 60 = 0.5, so the edge is at 0.125, between 0.1 and
// 0.15.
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
      // gtest takes letters, digits and underscores in test names, so "rotated 90" becomes
      // "rotated_90". The cast is needed because isalnum is undefined for negative chars.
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
  // The sprites are 1 x 1 unit, so 0.25 from the centre is the middle of each coloured half.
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
  // This sprite is itself active and enabled; it is hidden through its parent, which is switched
  // off below.
  AddSprite(white, {2, 0, 0}, Color::Red()).object().SetParent(&parent);
  parent.SetActive(false);
  Draw();
  for (float x : {-1.0f, 0.0f, 1.0f, 2.0f}) EXPECT_EQ(At(x, 0), kBg) << x;
  // The count shows that the four were left out of the drawing, not merely drawn where no sample
  // looks.
  EXPECT_EQ(renderer->lastFrame().quads, 0);
}

TEST_F(SdlRendererTest, WithoutACameraTheFrameIsBlackAndTheDefaultViewApplies) {
  camera->object().SetActive(false);
  AddSprite(white, {1, 2, 0}, Color::Red());
  Draw();
  // The hidden camera's background colour is not used. The sprite below still lands where the
  // camera of size 5 at the origin would put it.
  EXPECT_EQ(Pixel(5, 5), (Rgb{0, 0, 0}));
  EXPECT_EQ(Pixel(366, 672), kRed);
}

TEST_F(SdlRendererTest, ChildrenFollowTheirParentsTransform) {
  Object& parent = scene().CreateObject("Parent");
  parent.SetPosition({1, 1, 0});
  parent.SetLocalRotation({0, 0, 90});
  SpriteRenderer& child = AddSprite(white, {}, Color::Red());
  // The parent comes first, because a local position is measured from it. Turned by 90 degrees,
  // the offset (1, 0) becomes (0, 1), and (1, 1) + (0, 1) = (1, 2).
  child.object().SetParent(&parent);
  child.object().SetLocalPosition({1, 0, 0});  // lands at (1, 2), standing upright
  Draw();
  // Standing upright, the sprite reaches 0.5 up and 0.25 sideways, so 0.4 up is inside and 0.4 to
  // the side is outside.
  EXPECT_EQ(At(1, 2.4f), kRed);
  EXPECT_EQ(At(1.4f, 2), kBg);
}

TEST_F(SdlRendererTest, StretchedImageFillsTheScreenBehindTheWorld) {
  Image* image = scene().CreateObject("Background").AddBehaviour<Image>();
  image->sprite = topRed;
  AddSprite(white, {0, 0, 0}, Color{0, 1, 0, 1}, -100);  // behind nothing: images come first
  Draw();
  EXPECT_EQ(Pixel(5, 955), kRed);
  // The seam of the stretched sprite is at half the height, 480; this sample is 20 px above it and
  // the one at 460 is 20 px below.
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
  // Within each 100 px tile the first 50 px are red and the rest blue: 535 is 35 into the sixth
  // tile, 160 is 60 into the second.
  for (int x : {10, 40, 110, 140, 510, 535}) EXPECT_EQ(Pixel(x, 300), kRed) << x;
  for (int x : {60, 90, 160, 190}) EXPECT_EQ(Pixel(x, 950), kBlue) << x;
  EXPECT_EQ(renderer->lastFrame().quads, 6 * 10);  // 5.4 x 9.6 tiles, the last cut
  // All the tiles share one texture, so the 60 quads go in a single call.
  EXPECT_EQ(renderer->lastFrame().geometryCalls, 1);
}

TEST_F(SdlRendererTest, ParticlesDrawAtTheEmitterWithTheirColourAndGoWhenTheyExpire) {
  auto t = std::make_shared<Template>();
  t->build = [this](Object& root) {
    auto* p = root.AddBehaviour<ParticleSystem>();
    p->sprite = white;
    // Three particles without speed stay on the emitter and cover each other, so the area shows
    // one sprite's shape while the count is 3.
    p->burstCount = 3;
    p->startSpeedMin = p->startSpeedMax = 0;
    p->startSize = 1;
    p->startColor = {0, 1, 0, 1};
    p->fadeOut = false;
    p->lifetimeSeconds = 0.15f;
  };
  Object& effect = scene().Instantiate(*t);
  // The effect is moved after it was created and before its first drawing, and its particles must
  // show at the new place.
  effect.SetPosition({-1, -1, 0});
  Draw();
  EXPECT_EQ(At(-1, -1), kGreen);
  EXPECT_EQ(At(-1.45f, -1), kGreen);
  EXPECT_EQ(At(-1, -1.3f), kBg);  // 1 x 0.5 units: the sprite's own shape
  EXPECT_EQ(renderer->lastFrame().quads, 3);
  // Two steps of 0.1 s pass the lifetime of 0.15 s; after a single one the particles would still
  // be alive.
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
  // The runs are white + white, topRed, white. The last white cannot join the first two, because
  // it must be drawn over topRed.
  EXPECT_EQ(renderer->lastFrame().geometryCalls, 3);
  EXPECT_EQ(renderer->textures().Size(), 2u);
}

TEST_F(SdlRendererTest, TexturesAreRasterisedOnceAndAgainWhenTheDensityChanges) {
  AddSprite(white, {0, 0, 0}, Color::Red());
  Draw();
  // Kept to compare by address: the second frame must find the same texture and not rasterise it
  // again.
  SDL_Texture* first = renderer->textures().Get(white);
  Draw();
  EXPECT_EQ(renderer->textures().Get(white), first);
  int w = 0, h = 0;
  SDL_QueryTexture(first, nullptr, nullptr, &w, &h);
  // At 100 x 50 the sprite is below the floor, so its longer side is raised to 128 and the height
  // follows at 64.
  EXPECT_EQ(w, 128);  // the floor for small vector sprites
  EXPECT_EQ(h, 64);

  // The scale becomes 1920 / 960 = 2 and the floor doubles with it, giving 256. The sprite's
  // texture is asked for again because first belongs to the old scale.
  Draw(1080, 1920);
  EXPECT_FLOAT_EQ(renderer->textures().rasterScale(), 2.0f);
  SDL_QueryTexture(renderer->textures().Get(white), nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, 256);
}

// Blending rounds, so each channel may be off by 3; fully opaque colours are compared exactly
// instead.
void ExpectNear(Rgb actual, Rgb expected) {
  EXPECT_NEAR(actual.r, expected.r, 3) << actual << " against " << expected;
  EXPECT_NEAR(actual.g, expected.g, 3) << actual << " against " << expected;
  EXPECT_NEAR(actual.b, expected.b, 3) << actual << " against " << expected;
}

// A hand-made list for the whole output.
DrawList ListOf(Color clear = {0.0f, 0.2f, 0.4f, 1.0f}) {
  DrawList list;
  // Gives the list its output size; the clear colour is set afterwards.
  list.Clear(kWidth, kHeight);
  list.clearColor = clear;
  return list;
}

// An upright quad over x0..x1, y0..y1 (output pixels, y down).
DrawQuad Box(float x0, float y0, float x1, float y1, Color color) {
  DrawQuad q;
  // The corners run lower-left, lower-right, upper-right, upper-left. As y points down here, the
  // lower edge is y1.
  q.corners[0] = {x0, y1};
  q.corners[1] = {x1, y1};
  q.corners[2] = {x1, y0};
  q.corners[3] = {x0, y0};
  q.color = color;
  return q;
}

TEST_F(SdlRendererTest, FlatColourQuadsFillTheirCornersAndBlendByAlpha) {
  DrawList list = ListOf();
  list.AddQuad(Box(100, 100, 200, 200, Color::Red()));
  list.AddQuad(Box(150, 100, 250, 200, {0, 1, 0, 0.5f}));
  renderer->Draw(list);
  SDL_RenderFlush(sdl);
  // y down in the list, y up in Pixel.
  EXPECT_EQ(Pixel(120, kHeight - 150), kRed);
  // At x = 175 the quads overlap: half green over red gives (127.5, 127.5, 0). At 225 the green
  // lies on the background: 0.5 * 255 + 0.5 * 51 = 153, and blue 0.5 * 102 = 51.
  ExpectNear(Pixel(175, kHeight - 150), {128, 128, 0});
  ExpectNear(Pixel(225, kHeight - 150), {0, 153, 51});
  EXPECT_EQ(Pixel(300, kHeight - 150), kBg);
  EXPECT_EQ(renderer->lastFrame().quads, 2);
  EXPECT_EQ(renderer->lastFrame().blendedQuads, 1);  // the opaque one is copied in
}

struct ClipCase {
  const char* name;
  std::vector<Rect> clips;  // pushed in order, a quad over the whole output drawn inside all of them
  Rect visible;             // where it shows (y down); empty: nowhere
};

void PrintTo(const ClipCase& c, std::ostream* out) { *out << c.name; }

class SdlRendererClipTest : public SdlRendererTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(SdlRendererClipTest, ClipsNestByIntersectionAndPopRestoresTheOuterOne) {
  const ClipCase& c = GetParam();
  DrawList list = ListOf();
  for (const Rect& clip : c.clips) list.PushClip(clip);
  list.AddQuad(Box(0, 0, kWidth, kHeight, Color::Red()));
  // One pop for each push, so that the blue box below meets no clip at all.
  for (size_t i = 0; i < c.clips.size(); ++i) list.PopClip();
  list.AddQuad(Box(0, 0, 20, 20, {0, 0, 1, 1}));  // after every pop: unclipped again
  renderer->Draw(list);
  SDL_RenderFlush(sdl);
  // Starts at 30 to stay clear of the blue box, which covers the first 20 rows.
  for (int y = 30; y < kHeight; y += 10) {
    for (int x = 0; x < kWidth; x += 10) {
      // The far edges are excluded: a clip at x = 100 of width 150 shows 100 to 249. The width
      // check comes first for the case where nothing is visible.
      const bool inside = c.visible.width > 0 && x >= c.visible.x && x < c.visible.x + c.visible.width &&
                          y >= c.visible.y && y < c.visible.y + c.visible.height;
      // An assertion, so that a wrong clip stops at its first bad pixel and does not report up to
      // 5022 of them.
      ASSERT_EQ(Pixel(x, kHeight - 1 - y), inside ? kRed : kBg) << c.name << " at " << x << ", " << y;
    }
  }
  EXPECT_EQ(Pixel(10, kHeight - 11), kBlue);
}

// The nested case works out as x from max(100, 200) = 200 to min(250, 400) = 250 and y from
// max(200, 100) = 200 to min(500, 300) = 300, so 50 x 100 remains.
INSTANTIATE_TEST_SUITE_P(
    Clips, SdlRendererClipTest,
    ::testing::Values(ClipCase{"none", {}, {0, 0, kWidth, kHeight}},
                      ClipCase{"one", {{100, 200, 150, 300}}, {100, 200, 150, 300}},
                      ClipCase{"nested intersect", {{100, 200, 150, 300}, {200, 100, 200, 200}}, {200, 200, 50, 100}},
                      ClipCase{"disjoint nest shows nothing", {{0, 100, 100, 100}, {300, 100, 100, 100}}, {}},
                      ClipCase{"inner wider than outer", {{100, 200, 150, 300}, {0, 0, kWidth, kHeight}},
                               {100, 200, 150, 300}}),
    [](const auto& testInfo) {
      std::string name = testInfo.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST_F(SdlRendererTest, APopLeavesTheOuterClipInForce) {
  DrawList list = ListOf();
  list.PushClip({0, 0, 100, 100});
  list.PushClip({50, 50, 100, 100});
  list.PopClip();
  list.AddQuad(Box(0, 0, 200, 200, Color::Red()));  // only its outer-clipped part shows
  list.PopClip();
  renderer->Draw(list);
  SDL_RenderFlush(sdl);
  // List point (10, 10) is in the outer clip but not in the popped inner one, so red here shows
  // that the inner clip is gone. Point (110, 110) below is the reverse case and must stay
  // background.
  EXPECT_EQ(Pixel(10, kHeight - 11), kRed);
  EXPECT_EQ(Pixel(90, kHeight - 91), kRed);
  EXPECT_EQ(Pixel(110, kHeight - 111), kBg);
  EXPECT_EQ(Pixel(150, kHeight - 51), kBg);
}

TEST_F(SdlRendererTest, ABitmapQuadShowsItsPixelsAndIsUploadedOncePerId) {
  // 20 x 20 in quadrants: red, green on the top; blue, half-transparent white below.
  auto bitmap = std::make_shared<Bitmap>();
  bitmap->widthPx = bitmap->heightPx = 20;
  // The bytes are red, green, blue, alpha, with the quadrants in reading order.
  const uint8_t quadrants[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      // Rows run from the top: x = 3, y = 15 gives 1 * 2 + 0 = 2, the blue quadrant.
      const uint8_t* px = quadrants[(y / 10) * 2 + x / 10];
      bitmap->rgba.insert(bitmap->rgba.end(), px, px + 4);
    }
  DrawList list = ListOf();
  DrawQuad q = Box(100, 100, 300, 300, Color::White());
  // The quad keeps a plain pointer, so the bitmap must live as long as the list is drawn.
  q.bitmap = bitmap.get();
  list.AddQuad(q);
  // The second frame draws the same id and must get by with the texture of the first, so the count
  // stays at 1.
  for (int frame = 0; frame < 2; ++frame) {
    renderer->Draw(list);
    SDL_RenderFlush(sdl);
    EXPECT_EQ(Pixel(120, kHeight - 120), kRed);
    EXPECT_EQ(Pixel(280, kHeight - 120), kGreen);
    EXPECT_EQ(Pixel(120, kHeight - 280), kBlue);
    Rgb blended = Pixel(280, kHeight - 280);  // half white over the background
    EXPECT_NEAR(blended.r, 128, 3);
    EXPECT_NEAR(blended.b, 178, 3);
    EXPECT_EQ(Pixel(320, kHeight - 200), kBg);
    EXPECT_EQ(renderer->BitmapTextureCount(), 1u);
  }
  // New pixels come with a new id; the old texture goes once a frame does not draw it.
  auto changed = std::make_shared<Bitmap>(*bitmap);
  // The copy took over the old id as well; with that id the renderer would go on showing the old
  // pixels.
  changed->id = Bitmap::NextId();
  // Picks the red pixels, with red 255 and green 0, and turns them green. White also has red 255,
  // but its green is 255, so it is left alone.
  for (size_t i = 0; i < changed->rgba.size(); i += 4)
    if (changed->rgba[i] == 255 && changed->rgba[i + 1] == 0) changed->rgba[i] = 0, changed->rgba[i + 1] = 255;
  // The list holds its own copy of the quad, so the pointer is changed there and not in q.
  list.commands[0].quad.bitmap = changed.get();
  renderer->Draw(list);
  SDL_RenderFlush(sdl);
  EXPECT_EQ(Pixel(120, kHeight - 120), kGreen);
  EXPECT_EQ(renderer->BitmapTextureCount(), 1u);
  // A frame with no bitmap quads releases the last bitmap texture.
  renderer->Draw(ListOf());
  EXPECT_EQ(renderer->BitmapTextureCount(), 0u);
}

TEST_F(SdlRendererTest, ABitmapWithTheWrongNumberOfBytesIsSkipped) {
  Bitmap bitmap;
  bitmap.widthPx = bitmap.heightPx = 4;
  // 4 x 4 pixels of 4 bytes would need 64; with 10 the quad is dropped and not counted.
  bitmap.rgba.assign(10, 255);
  DrawList list = ListOf();
  DrawQuad q = Box(100, 100, 300, 300, Color::White());
  q.bitmap = &bitmap;
  list.AddQuad(q);
  renderer->Draw(list);
  SDL_RenderFlush(sdl);
  EXPECT_EQ(Pixel(200, kHeight - 200), kBg);
  EXPECT_EQ(renderer->lastFrame().quads, 0);
}

TEST_F(SdlRendererTest, AnOpaqueBackgroundSkipsTheClearAndDrawsWithoutBlending) {
  const char* opaqueSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">
    <rect x="0" y="0" width="100" height="100" fill="#00ff00"/></svg>)";
  Image* image = scene().CreateObject("Background").AddBehaviour<Image>();
  image->sprite = LoadSvg("opaque.svg", opaqueSvg);
  Draw();
  // A stretched opaque image covers every pixel, so a clear under it would be wasted work.
  EXPECT_FALSE(renderer->lastFrame().cleared);
  EXPECT_EQ(renderer->lastFrame().blendedQuads, 0);
  EXPECT_EQ(Pixel(5, 5), kGreen);
  EXPECT_EQ(Pixel(535, 955), kGreen);

  image->color = {1, 1, 1, 0.5f};  // see-through: the clear shows under it
  Draw();
  // The tint's alpha alone is enough to bring back both the clear and the blending, although the
  // sprite itself is opaque.
  EXPECT_TRUE(renderer->lastFrame().cleared);
  EXPECT_EQ(renderer->lastFrame().blendedQuads, 1);
  ExpectNear(Pixel(5, 5), {0, 153, 51});

  image->color = Color::White();
  image->sprite = white;  // 100 x 50: opaque too
  // The choice is made anew for each frame from the sprite and colour then in use, so the clear
  // goes away again here.
  Draw();
  EXPECT_FALSE(renderer->lastFrame().cleared);
  image->sprite = leftRed;
  // A circle of radius 40 in a 100 x 100 picture leaves the corners see-through, so opacity has to
  // be found from the picture's content and not from its size.
  image->sprite = LoadSvg("holes.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"
    viewBox="0 0 100 100"><circle cx="50" cy="50" r="40" fill="#ff0000"/></svg>)");
  Draw();
  EXPECT_TRUE(renderer->lastFrame().cleared);  // transparent corners
  EXPECT_EQ(Pixel(2, 2), kBg);
}

// The height is divided by 960 and rounded up to the next half, with 1 as the least: 1000 / 960 =
// 1.04 becomes 1.5, 2400 / 960 is exactly 2.5, and 480 would give 0.5 but stays at 1.
TEST(SdlRendererRasterScale, StepsInHalvesFromTheContentHeight) {
  EXPECT_FLOAT_EQ(SdlRenderer::RasterScaleFor(480), 1.0f);
  EXPECT_FLOAT_EQ(SdlRenderer::RasterScaleFor(960), 1.0f);
  EXPECT_FLOAT_EQ(SdlRenderer::RasterScaleFor(1000), 1.5f);
  EXPECT_FLOAT_EQ(SdlRenderer::RasterScaleFor(1920), 2.0f);
  EXPECT_FLOAT_EQ(SdlRenderer::RasterScaleFor(2400), 2.5f);
}

}  // namespace
