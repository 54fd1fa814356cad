// The two shop panels drawn by the SDL backend on its software renderer, the way the game
// draws them: the price tags show in their state's colour where the tiles and cells are.
// With POPWAVE_SHOP_SHOTS set to a folder, the frames are also saved there as PNG files.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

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

TEST_F(ShopPixelsTest, TheUpgradeShopsCellsShowTheirPricePills) {
  UpgradeUI* shop = nullptr;
  Game::SetCash(480);
  Open([&](Object& canvasObject) { shop = &BuildUpgradePanel(SidePanel(canvasObject, 248.0f / 1920), content); });
  shop->elements()[4].button->Click();
  shop->elements()[0].button->Click();
  Frame();
  Render("upgrade_shop");
  ASSERT_EQ(shop->elements().size(), 6u);
  const RectTransform* pill = shop->elements()[0].button->object().GetChild(1)->GetBehaviour<RectTransform>();
  const Color seen = LeftEndOf(pill);
  EXPECT_GT(seen.r, 0.8f) << "the gold pill under the price";
  EXPECT_GT(seen.g, 0.5f);
}

}  // namespace
