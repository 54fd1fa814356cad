// The two shop panels drawn by the SDL backend on its software renderer, the way the game
// draws them: the price tags show in their state's colour where the tiles and cells are.
// With POPWAVE_SHOP_SHOTS set to a folder, the frames are also saved there as PNG files.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "menu/theme_ui.h"
#include "menu/upgrade_ui.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/ui/ui_image.h"
#include "scenes/theme_panel.h"
#include "scenes/upgrade_panel.h"
#include "tests/menu/shop_fixture.h"

namespace {

const std::string kContentDir = std::string(POPWAVE_SOURCE_DIR) + "/content";

class ShopPixelsTest : public ShopFixture {
 protected:
  void SetUp() override {
    ShopFixture::SetUp();
    static const GameContent real = LoadGameContent(kContentDir);
    content.themes = real.themes;
    content.upgrades = real.upgrades;
    surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    renderer = std::make_unique<SdlRenderer>(sdl);
  }
  void TearDown() override {
    renderer.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
    ShopFixture::TearDown();
  }
  void Render(const std::string& shotName) {
    DrawList list;
    list.Clear(540, 960);
    list.clearColor = {0, 0, 0, 1};
    UiLayout::Draw(scene(), list);
    renderer->Draw(list);
    if (const char* folder = std::getenv("POPWAVE_SHOP_SHOTS"))
      IMG_SavePNG(surface, (std::string(folder) + "/" + shotName + ".png").c_str());
  }
  // The colour at the middle height of a rect, a little in from its left end (clear of the
  // text on a tag or a pill).
  Color LeftEndOf(const RectTransform* rect) const {
    const Rect r = rect->ScreenRect();
    const int x = static_cast<int>(r.x + r.width * 0.06f);
    const int y = 960 - 1 - static_cast<int>(r.y + r.height / 2);
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
    Uint8 cr, cg, cb;
    SDL_GetRGB(row[x], surface->format, &cr, &cg, &cb);
    return {cr / 255.0f, cg / 255.0f, cb / 255.0f, 1};
  }
  // The colour of the pixel at x, y (pixels from the lower-left corner).
  Color PixelAt(int x, int y) const {
    const int row = 960 - 1 - y;
    const auto* line = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + row * surface->pitch);
    Uint8 cr, cg, cb;
    SDL_GetRGB(line[x], surface->format, &cr, &cg, &cb);
    return {cr / 255.0f, cg / 255.0f, cb / 255.0f, 1};
  }
  void Save(const std::string& key, int32_t value) { SavedValues::Current().SetInt(key, value); }
  static void ExpectNear(Color seen, Color expected) {
    EXPECT_NEAR(seen.r, expected.r, 0.06f);
    EXPECT_NEAR(seen.g, expected.g, 0.06f);
    EXPECT_NEAR(seen.b, expected.b, 0.06f);
  }

  // A side panel as the menu lays it out: above a bottom bar of 248 units, and for the
  // theme shop only the upper 60 % of it.
  static Object& SidePanel(Object& canvasObject, float bottom) {
    Object& panel = canvasObject.scene().CreateObject("Side", &canvasObject);
    RectTransform* rt = panel.AddBehaviour<RectTransform>();
    rt->anchorMin = {0, bottom};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    return panel;
  }

  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<SdlRenderer> renderer;
};

TEST_F(ShopPixelsTest, TheThemeShopsTagsShowTheirStates) {
  ThemeUI* shop = nullptr;
  Open([&](Object& canvasObject) { shop = &BuildThemePanel(SidePanel(canvasObject, 0.4f + 0.6f * 248 / 1920), content); });
  Frame();
  Render("theme_shop");
  const auto tag = [&](size_t id) { return shop->themeElements()[id].priceBackground->object().GetBehaviour<RectTransform>(); };
  ExpectNear(LeftEndOf(tag(1)), shop->selectedColor);
  ExpectNear(LeftEndOf(tag(0)), shop->boughtColor);
  ExpectNear(LeftEndOf(tag(2)), shop->buyColor);
}

TEST_F(ShopPixelsTest, TheUpgradeShopsPricesReadAffordableUnaffordableOrMaxedAtAGlance) {
  UpgradeUI* shop = nullptr;
  Game::SetCash(480);
  Save("upStartWave", 10);  // its last level: maxed
  Open([&](Object& canvasObject) { shop = &BuildUpgradePanel(SidePanel(canvasObject, 248.0f / 1920), content); });
  shop->elements()[4].button->Click();  // 110
  shop->elements()[0].button->Click();  // 150: 220 left, and growth's next level costs 300
  Frames(30);                           // past the purchases' bounce
  Render("upgrade_shop");
  ASSERT_EQ(shop->elements().size(), 6u);
  const struct {
    const char* name;
    size_t cell;
    UpgradeUI::PriceState state;
  } cases[] = {
      {"a level the cash covers", 1, UpgradeUI::PriceState::Affordable},
      {"a level it does not cover yet", 0, UpgradeUI::PriceState::Unaffordable},
      {"a maxed row", 3, UpgradeUI::PriceState::Maxed},
  };
  const Color panel = LeftEndOf(shop->elements()[3].button->object().GetBehaviour<RectTransform>());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const UpgradeUI::UpgradeElement& cell = shop->elements()[c.cell];
    EXPECT_EQ(UpgradeUI::StateOf(shop->upgrades[c.cell]), c.state);
    const Color seen = LeftEndOf(cell.pricePill->object().GetBehaviour<RectTransform>());
    // A maxed row shows no pill at all: the card shows through where a price pill would be.
    ExpectNear(seen, c.state == UpgradeUI::PriceState::Maxed ? panel : shop->LookOf(c.state).pill);
  }
  // The three grounds differ plainly from each other.
  const auto distance = [](Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); };
  EXPECT_GT(distance(shop->affordableLook.pill, shop->unaffordableLook.pill), 0.5f);
  EXPECT_GT(distance(shop->affordableLook.pill, panel), 0.5f);
  EXPECT_EQ(shop->elements()[3].cost->text, "Maxed");
}

TEST_F(ShopPixelsTest, ANoCashPressFlashesThePressedCellAndTheCashLabelComesBackToItsOwnColour) {
  UpgradeUI* shop = nullptr;
  Game::SetCash(100);
  Open([&](Object& canvasObject) { shop = &BuildUpgradePanel(SidePanel(canvasObject, 248.0f / 1920), content); });
  const Color gold = shop->cashText->color;
  const RectTransform* pill = shop->elements()[0].pricePill->object().GetBehaviour<RectTransform>();
  shop->elements()[0].button->Click();
  Frames(6);
  Render("upgrade_no_cash");
  ExpectNear(LeftEndOf(pill), shop->noCashPill);
  EXPECT_GT(shop->cashText->color.r - shop->cashText->color.g, 0.4f) << "the cash label reddens meanwhile";
  Frames(60);
  Render("upgrade_after_no_cash");
  ExpectNear(LeftEndOf(pill), shop->unaffordableLook.pill);
  EXPECT_EQ(shop->cashText->color, gold);
  // Drawn: the digits of the cash are gold, not white (the fault: the feedback ended white).
  const Rect r = shop->cashText->object().GetBehaviour<RectTransform>()->ScreenRect();
  int white = 0, goldPixels = 0;
  for (int x = static_cast<int>(r.x + r.width * 0.2f); x < static_cast<int>(r.x + r.width * 0.55f); ++x)
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
      const Color c = PixelAt(x, y);
      if (c.r > 0.85f && c.g > 0.85f && c.b > 0.85f) ++white;
      if (c.r > 0.8f && c.g > 0.5f && c.b < 0.45f) ++goldPixels;
    }
  EXPECT_EQ(white, 0);
  EXPECT_GT(goldPixels, 20);
}

}  // namespace
