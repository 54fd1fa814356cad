// The real menu drawn by the SDL backend on its software renderer: switches and the bottom
// bar's tabs show their states by colour, not by their text alone.
#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "platform/render/draw_list.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/ui/ui_layout.h"
#include "scenes/scenes.h"
#include "scenes/ui_style.h"
#include "tests/explore/real_game.h"

namespace {

using namespace ui_style;

// The surface changes only when a test calls Render, so each change of state needs a new Render
// before LeftEndOf reads a colour back from the pixels.
class MenuPixelsTest : public RealGame {
 protected:
  void SetUp() override {
    surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    sdl = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    renderer = std::make_unique<SdlRenderer>(sdl);
    // Saved before Start, so the menu opens as a returning player's; a new player's has no chill
    // switch to press.
    Save("tutwatch", 1);
    Save("menutut", 1);
    Start(kMenuSceneIndex);
    Seconds(1);
  }
  // Goes from user to used: the SdlRenderer draws through sdl, and sdl draws into the surface. The
  // null checks matter because a failed ASSERT in SetUp still leads here.
  void TearDown() override {
    renderer.reset();
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
  }
  void Render() {
    DrawList list;
    list.Clear(540, 960);
    list.clearColor = {0, 0, 0, 1};
    UiLayout::Draw(scene(), list);
    renderer->Draw(list);
  }
  // The drawn colour a little in from the left end of the named control, at its middle
  // height (clear of its text).
  Color LeftEndOf(const std::string& name) {
    // A missing control fails the test here but returns a default colour, so the remaining checks
    // still run.
    const auto c = Control(name);
    EXPECT_TRUE(c) << name;
    if (!c) return {};
    const Rect r = c->button->object().GetBehaviour<RectTransform>()->ScreenRect();
    // ScreenRect counts y up from the screen's foot, while surface rows count down from the top. A
    // control at y 100 with height 60 has its middle at 130, which is row 960 - 1 - 130 = 829.
    const int x = static_cast<int>(r.x + r.width * 0.08f), y = 960 - 1 - static_cast<int>(r.y + r.height / 2);
    // The pitch is in bytes, so the row is found through a byte pointer before it is read as
    // 32-bit pixels.
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
    Uint8 cr, cg, cb;
    SDL_GetRGB(row[x], surface->format, &cr, &cg, &cb);
    return {cr / 255.0f, cg / 255.0f, cb / 255.0f, 1};
  }
  // Allows about 20 of 255 levels per channel; alpha is not compared.
  static void ExpectNear(Color seen, Color expected, const std::string& what) {
    EXPECT_NEAR(seen.r, expected.r, 0.08f) << what;
    EXPECT_NEAR(seen.g, expected.g, 0.08f) << what;
    EXPECT_NEAR(seen.b, expected.b, 0.08f) << what;
  }

  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<SdlRenderer> renderer;
};

TEST_F(MenuPixelsTest, TheChillSwitchLooksDifferentOnAndOff) {
  Render();
  ExpectNear(LeftEndOf("ChillModeButton"), kOffPill, "off: a dim pill");
  Press("ChillModeButton");
  Seconds(0.3f);
  Render();
  ExpectNear(LeftEndOf("ChillModeButton"), kMint, "on: a mint pill");
}

TEST_F(MenuPixelsTest, TheBarsTabsShowWhichViewIsCurrent) {
  const struct {
    const char* open;  // the tab pressed, or none for home
    const char* current;
    Color color;
  } views[] = {{nullptr, "HomeButton", kInk}, {"UpgradesButton", "UpgradesButton", kGold},
               {"ThemesButton", "ThemesButton", kViolet}, {"HomeButton", "HomeButton", kInk}};
  const char* tabs[] = {"UpgradesButton", "HomeButton", "ThemesButton"};
  // The views run in order on one menu, each starting where the last ended, so the final entry
  // checks the way back home from the themes.
  for (const auto& v : views) {
    if (v.open) Press(v.open);
    Seconds(0.6f);
    Render();
    for (const char* tab : tabs)
      ExpectNear(LeftEndOf(tab), std::string(tab) == v.current ? v.color : kOffPill,
                 std::string(v.current) + " is current; " + tab);
  }
}

TEST_F(MenuPixelsTest, TheSettingsSwitchesShowTheirOffStateAsADimPill) {
  Press("ThemesButton");
  Seconds(0.6f);
  Render();
  ExpectNear(LeftEndOf("VibrationToggle"), kSky, "vibration on");
  Press("VibrationToggle");
  Press("SoundToggle");
  Render();
  ExpectNear(LeftEndOf("VibrationToggle"), kOffPill, "vibration off");
  ExpectNear(LeftEndOf("SoundToggle"), kOffPill, "sound off");
}

}  // namespace
