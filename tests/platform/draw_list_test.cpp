// The draw list an engine makes of its scene, with no device: which quads come in which
// order (world sprites and particles by sorting order, ties in creation order, background
// images first, the engine's draw passes after the world), where they land, their colours,
// clip commands, and when the list covers the output so the backend need not clear.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/image.h"
#include "platform/particle_system.h"
#include "platform/render/draw_list.h"
#include "platform/render/draw_list_builder.h"
#include "platform/scene.h"
#include "platform/sprite_renderer.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;  // 96 px per unit with orthographic size 5

SpriteRef MakeSprite(int widthPx, int heightPx) {
  auto sprite = std::make_shared<Sprite>();
  sprite->path = "test.svg";
  sprite->widthPx = widthPx;
  sprite->heightPx = heightPx;
  sprite->pixelsPerUnit = static_cast<float>(std::max(widthPx, heightPx));
  return sprite;
}

class DrawListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.AddScene(0, "Test", [](Scene&) {});
    engine.LoadScene(0);
    camera = scene().CreateObject("Camera").AddBehaviour<Camera>();
  }
  Scene& scene() { return engine.scene(); }
  SpriteRenderer& AddSprite(Color color, int order = 0, Vec3 position = {}) {
    Object& o = scene().CreateObject("Sprite");
    o.SetPosition(position);
    auto* r = o.AddBehaviour<SpriteRenderer>();
    r->sprite = sprite;
    r->color = color;
    r->sortingOrder = order;
    return *r;
  }
  const DrawList& Build() {
    engine.BuildDrawList(kWidth, kHeight, list);
    return list;
  }
  // The quads' red channels in paint order: the tests tell quads apart by it.
  std::vector<float> Reds() {
    std::vector<float> reds;
    for (const DrawCommand& c : list.commands)
      if (c.kind == DrawCommand::Kind::Quad) reds.push_back(c.quad.color.r);
    return reds;
  }

  SpriteRef sprite = MakeSprite(100, 50);
  Engine engine;
  Camera* camera = nullptr;
  DrawList list;
};

struct OrderCase {
  const char* name;
  std::vector<int> orders;  // sorting order of the sprites, in creation order; red = 0.1 * (index + 1)
  std::vector<float> expectedReds;
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

class DrawListOrderTest : public DrawListTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(DrawListOrderTest, WorldQuadsGoBySortingOrderThenCreationOrder) {
  const OrderCase& c = GetParam();
  for (size_t i = 0; i < c.orders.size(); ++i) AddSprite({0.1f * static_cast<float>(i + 1), 0, 0, 1}, c.orders[i]);
  Build();
  std::vector<float> reds = Reds();
  ASSERT_EQ(reds.size(), c.expectedReds.size());
  for (size_t i = 0; i < reds.size(); ++i) EXPECT_FLOAT_EQ(reds[i], c.expectedReds[i]) << "quad " << i;
}

INSTANTIATE_TEST_SUITE_P(Orders, DrawListOrderTest,
                         ::testing::Values(OrderCase{"ascending", {0, 1, 2}, {0.1f, 0.2f, 0.3f}},
                                           OrderCase{"descending", {2, 1, 0}, {0.3f, 0.2f, 0.1f}},
                                           OrderCase{"ties keep creation order", {0, 0, 0}, {0.1f, 0.2f, 0.3f}},
                                           OrderCase{"ties among others", {5, -1, 5, -1}, {0.2f, 0.4f, 0.1f, 0.3f}},
                                           OrderCase{"negative first", {0, -3, 3}, {0.2f, 0.1f, 0.3f}}),
                         [](const auto& testInfo) {
                           std::string name = testInfo.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// A field of enemies and their decorations: many sprites sharing a few sorting orders.
// Past 16 items a sort that is not stable reorders ties, so the short cases above cannot
// tell; here every sprite must come after the ones made before it in its own order.
TEST_F(DrawListTest, ManySpritesSharingOrdersKeepCreationOrderWithinEachOrder) {
  constexpr int kSprites = 64;
  const int orders[] = {2, 0, 1, 0, 3, 1, 0, 2};  // sprite i has orders[i % 8]
  for (int i = 0; i < kSprites; ++i) AddSprite({static_cast<float>(i + 1) / kSprites, 0, 0, 1}, orders[i % 8]);
  Build();
  std::vector<int> drawn;
  for (float red : Reds()) drawn.push_back(static_cast<int>(std::lround(red * kSprites)) - 1);
  std::vector<int> expected;
  for (int order = 0; order <= 3; ++order)
    for (int i = 0; i < kSprites; ++i)
      if (orders[i % 8] == order) expected.push_back(i);
  EXPECT_EQ(drawn, expected);
}

// Decorations: a sprite on an object under another sprite's object (an enemy's visor)
// draws in that sprite's group, next to it, not among the whole world's orders.
struct LayerSprite {
  int parent;   // index of an earlier sprite whose object is the parent; -1: a root
  int order;
  float alpha = 1;
};
struct LayerCase {
  const char* name;
  std::vector<LayerSprite> sprites;  // red = 0.1 * (index + 1)
  std::vector<float> expectedReds;
  std::vector<float> expectedAlphas;  // drawn alphas, in paint order; empty: not checked
};

void PrintTo(const LayerCase& c, std::ostream* out) { *out << c.name; }

class DrawListLayerTest : public DrawListTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(DrawListLayerTest, ADecorationDrawsBetweenItsOwnSpriteAndTheNextAndFadesWithIt) {
  const LayerCase& c = GetParam();
  std::vector<SpriteRenderer*> made;
  for (size_t i = 0; i < c.sprites.size(); ++i) {
    const LayerSprite& s = c.sprites[i];
    Object& o = scene().CreateObject("Sprite", s.parent >= 0 ? &made[static_cast<size_t>(s.parent)]->object() : nullptr);
    auto* r = o.AddBehaviour<SpriteRenderer>();
    r->sprite = sprite;
    r->color = {0.1f * static_cast<float>(i + 1), 0, 0, s.alpha};
    r->sortingOrder = s.order;
    made.push_back(r);
  }
  Build();
  std::vector<float> reds = Reds();
  ASSERT_EQ(reds.size(), c.expectedReds.size());
  for (size_t i = 0; i < reds.size(); ++i) EXPECT_FLOAT_EQ(reds[i], c.expectedReds[i]) << "quad " << i;
  for (size_t i = 0; i < c.expectedAlphas.size() && i < list.commands.size(); ++i)
    EXPECT_FLOAT_EQ(list.commands[i].quad.color.a, c.expectedAlphas[i]) << "quad " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Layers, DrawListLayerTest,
    ::testing::Values(
        // Two small enemies (order 1) with visors (8) and a bigger one (order 2) made after
        // them: each visor sits on its own body, and the bigger body covers both.
        LayerCase{"visor above its body below the next body", {{-1, 2}, {-1, 1}, {1, 8}, {-1, 1}, {3, 8}},
                  {0.2f, 0.3f, 0.4f, 0.5f, 0.1f}, {}},
        LayerCase{"same order bodies keep creation order with their decorations", {{-1, 1}, {-1, 1}, {0, 8}, {1, 8}},
                  {0.1f, 0.3f, 0.2f, 0.4f}, {}},
        // A glow below its body's order goes just under the body; a child of the glow with a
        // high order still belongs to the body's group.
        LayerCase{"glow under, horizon over", {{-1, 3}, {0, 0}, {1, 8}, {-1, 4}}, {0.2f, 0.1f, 0.3f, 0.4f}, {}},
        LayerCase{"a decoration at its body's order comes after it", {{-1, 5}, {0, 5}}, {0.1f, 0.2f}, {}},
        // The death fade: the body at alpha 0.5 takes its decorations to half their own.
        LayerCase{"a fading body fades its decorations", {{-1, 1, 0.5f}, {0, 8, 1}, {1, 9, 0.5f}},
                  {0.1f, 0.2f, 0.3f}, {0.5f, 0.5f, 0.25f}},
        LayerCase{"a body that is gone takes its decorations with it", {{-1, 1, 0}, {0, 8}, {-1, 2}}, {0.3f}, {}}),
    [](const auto& testInfo) {
      std::string name = testInfo.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST_F(DrawListTest, AQuadLandsAtItsWorldPlaceInOutputPixelsWithYDown) {
  AddSprite(Color::Red(), 0, {1, 2, 0});  // 1 x 0.5 units: 96 x 48 px around (366, 288) from the top
  Build();
  ASSERT_EQ(list.commands.size(), 1u);
  const DrawQuad& q = list.commands[0].quad;
  EXPECT_EQ(q.sprite, sprite.get());
  const Vec2 expected[4] = {{318, 312}, {414, 312}, {414, 264}, {318, 264}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(q.corners[i].x, expected[i].x, 1e-3) << i;
    EXPECT_NEAR(q.corners[i].y, expected[i].y, 1e-3) << i;
  }
  EXPECT_EQ(list.sprites.size(), 1u);  // the handle travels with the list
}

TEST_F(DrawListTest, ColourAlphaIsKeptAndInvisibleOrHiddenSpritesAreLeftOut) {
  AddSprite({1, 1, 1, 0.25f});
  AddSprite({1, 1, 1, 0});  // fully transparent
  AddSprite(Color::White()).SetEnabled(false);
  AddSprite(Color::White()).object().SetActive(false);
  AddSprite(Color::White()).sprite = nullptr;
  Build();
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_FLOAT_EQ(list.commands[0].quad.color.a, 0.25f);
  EXPECT_FALSE(list.commands[0].quad.opaque);
}

TEST_F(DrawListTest, ParticlesSortWithSpritesAndCarryTheirColour) {
  AddSprite({0.1f, 0, 0, 1}, 1);
  auto t = std::make_shared<Template>();
  t->build = [this](Object& root) {
    auto* p = root.AddBehaviour<ParticleSystem>();
    p->sprite = sprite;
    p->burstCount = 2;
    p->startColor = {0.5f, 0, 0, 0.5f};
    p->fadeOut = false;
    p->sortingOrder = 0;
  };
  scene().Instantiate(*t);
  Build();
  std::vector<float> reds = Reds();
  ASSERT_EQ(reds.size(), 3u);
  EXPECT_FLOAT_EQ(reds[0], 0.5f);
  EXPECT_FLOAT_EQ(reds[1], 0.5f);
  EXPECT_FLOAT_EQ(reds[2], 0.1f);
  EXPECT_FLOAT_EQ(list.commands[0].quad.color.a, 0.5f);
}

TEST_F(DrawListTest, RegisteredPassesDrawAfterTheWorldInTheOrderAddedWithTheirClips) {
  AddSprite({0.1f, 0, 0, 1}, 100);
  const Rect clip{10, 20, 30, 40};
  engine.AddDrawPass([&clip](Scene&, DrawList& l) {
    l.PushClip(clip);
    DrawQuad flat;
    flat.color = {0.7f, 0, 0, 0.5f};
    l.AddQuad(flat);
    l.PopClip();
  });
  engine.AddDrawPass([](Scene&, DrawList& l) {
    DrawQuad flat;
    flat.color = {0.9f, 0, 0, 1};
    l.AddQuad(flat);
  });
  Build();
  ASSERT_EQ(list.commands.size(), 5u);
  using K = DrawCommand::Kind;
  const K kinds[] = {K::Quad, K::PushClip, K::Quad, K::PopClip, K::Quad};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(list.commands[i].kind, kinds[i]) << i;
  EXPECT_EQ(list.commands[1].clipPx, clip);
  EXPECT_FLOAT_EQ(list.commands[0].quad.color.r, 0.1f);
  EXPECT_FLOAT_EQ(list.commands[2].quad.color.r, 0.7f);
  EXPECT_FLOAT_EQ(list.commands[2].quad.color.a, 0.5f);
  EXPECT_FLOAT_EQ(list.commands[4].quad.color.r, 0.9f);
}

TEST_F(DrawListTest, ARemovedPassNoLongerDraws) {
  const DrawPasses::Id id = engine.AddDrawPass([](Scene&, DrawList& l) { l.AddQuad(DrawQuad{}); });
  EXPECT_EQ(engine.DrawPassCount(), 1u);
  EXPECT_EQ(Build().commands.size(), 1u);
  engine.RemoveDrawPass(id);
  engine.RemoveDrawPass(id);  // twice is harmless
  EXPECT_EQ(engine.DrawPassCount(), 0u);
  EXPECT_TRUE(Build().commands.empty());
}

// Each engine draws with its own passes: a pass added to one never runs in another's list.
TEST_F(DrawListTest, DrawPassesBelongToTheEngineTheyWereAddedTo) {
  Engine other;
  other.AddScene(0, "Other", [](Scene&) {});
  other.LoadScene(0);
  other.AddDrawPass([](Scene&, DrawList& l) { l.AddQuad(DrawQuad{}); });
  EXPECT_TRUE(Build().commands.empty());
  DrawList otherList;
  other.BuildDrawList(kWidth, kHeight, otherList);
  EXPECT_EQ(otherList.commands.size(), 1u);
  EXPECT_EQ(engine.DrawPassCount(), 0u);
}

struct BackgroundCase {
  const char* name;
  Color color;
  bool spriteOpaque;  // what the backend knows of the image
  bool tiled;
  bool expectCovers;
  size_t expectQuads;
};

void PrintTo(const BackgroundCase& c, std::ostream* out) { *out << c.name; }

class DrawListBackgroundTest : public DrawListTest, public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(DrawListBackgroundTest, BackgroundImagesComeFirstAndAnOpaqueOneCoversTheOutput) {
  const BackgroundCase& c = GetParam();
  camera->backgroundColor = {0.1f, 0.2f, 0.3f, 1};
  AddSprite({0.5f, 0, 0, 1}, -100);  // still over the background
  auto* image = scene().CreateObject("Background").AddBehaviour<Image>();
  image->sprite = MakeSprite(200, 200);
  image->color = c.color;
  image->tiled = c.tiled;
  image->pixelsPerUnitMultiplier = 0.5f;  // 200 px * (960 / 1920) / 0.5 = 200 px tiles
  const Sprite* background = image->sprite.get();
  list.spriteIsOpaque = [background, &c](const Sprite& s) { return &s == background && c.spriteOpaque; };
  Build();
  EXPECT_EQ(list.clearColor, (Color{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_EQ(list.coversOutput, c.expectCovers);
  ASSERT_EQ(list.commands.size(), c.expectQuads + 1);
  for (size_t i = 0; i < c.expectQuads; ++i) {
    EXPECT_EQ(list.commands[i].quad.sprite, background);
    EXPECT_EQ(list.commands[i].quad.opaque, c.expectCovers);
  }
  EXPECT_FLOAT_EQ(list.commands.back().quad.color.r, 0.5f);
  if (!c.tiled && c.expectQuads > 0) {
    const DrawQuad& q = list.commands[0].quad;
    EXPECT_EQ(q.corners[0], (Vec2{0, kHeight}));
    EXPECT_EQ(q.corners[2], (Vec2{kWidth, 0}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Backgrounds, DrawListBackgroundTest,
    ::testing::Values(BackgroundCase{"opaque", Color::White(), true, false, true, 1},
                      BackgroundCase{"translucent colour", {1, 1, 1, 0.5f}, true, false, false, 1},
                      BackgroundCase{"image with transparent pixels", Color::White(), false, false, false, 1},
                      BackgroundCase{"opaque tiles", Color::White(), true, true, true, 3 * 5},
                      BackgroundCase{"invisible", {1, 1, 1, 0}, true, false, false, 0}),
    [](const auto& testInfo) {
      std::string name = testInfo.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST_F(DrawListTest, WithoutACameraTheListClearsToBlackAndUsesTheDefaultView) {
  camera->object().SetActive(false);
  AddSprite(Color::Red(), 0, {1, 2, 0});
  Build();
  EXPECT_EQ(list.clearColor, Color::Black());
  ASSERT_EQ(list.commands.size(), 1u);
  EXPECT_NEAR(list.commands[0].quad.corners[0].x, 318, 1e-3);
}

TEST_F(DrawListTest, ANewBuildReplacesTheLastOne) {
  AddSprite(Color::Red());
  Build();
  Build();
  EXPECT_EQ(list.commands.size(), 1u);
  EXPECT_EQ(list.sprites.size(), 1u);
  engine.BuildDrawList(0, 0, list);
  EXPECT_TRUE(list.commands.empty());
}

}  // namespace
