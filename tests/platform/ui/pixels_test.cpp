// The UI drawn by the SDL backend on its software renderer: a scrolled list paints only
// inside its viewport, and a label's pixels land in its rect.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>

#include "platform/sdl/sdl_renderer.h"
#include "platform/ui/label.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_image.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

struct Rgb {
  int r, g, b;
  friend bool operator==(Rgb, Rgb) = default;
};
std::ostream& operator<<(std::ostream& out, Rgb c) { return out << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

class UiPixelsTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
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
    UiFixture::TearDown();
  }
  void Render() {
    DrawList list;
    list.Clear(540, 960);
    list.clearColor = {0, 0, 1, 1};
    UiLayout::Draw(scene(), list);
    renderer->Draw(list);
  }
  // y from the top of the output.
  Rgb At(int x, int y) const {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
    Uint8 r, g, b;
    SDL_GetRGB(row[x], surface->format, &r, &g, &b);
    return {r, g, b};
  }

  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<SdlRenderer> renderer;
};

TEST_F(UiPixelsTest, AScrolledListPaintsOnlyInsideItsViewport) {
  RectTransform* content = nullptr;
  Load([&](Scene&) {
    // Viewport: 400 x 400 units at (200, 800) units, so 100..300 px across and 360..560 px
    // down from the top.
    RectTransform* view = Element("view");
    view->SetAnchorPoint({0, 0}, {400, 400}, {200, 800});
    view->object().AddBehaviour<ScrollView>();
    content = Element("content", &view->object());
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    auto* list = content->object().AddBehaviour<VerticalLayoutGroup>();
    list->fitContent = true;
    list->stretchWidth = false;
    for (int i = 0; i < 30; ++i) {
      RectTransform* row = Element("row", &content->object());
      // Rows wider than the screen, so anything unclipped shows beside the viewport too.
      row->sizeDelta = {1400, 100};
      row->object().AddBehaviour<UiImage>()->color = {1, 0, 0, 1};
    }
    view->object().GetBehaviour<ScrollView>()->content = content;
  });
  content->anchoredPosition = {-300, 1000};  // scrolled: rows above, below and beside the viewport
  Frame();
  Render();
  const Rgb red{255, 0, 0}, blue{0, 0, 255};
  EXPECT_EQ(At(200, 460), red) << "inside";
  EXPECT_EQ(At(101, 361), red);
  EXPECT_EQ(At(298, 558), red);
  struct Outside {
    int x, y;
  } outside[] = {{200, 355}, {200, 565}, {95, 460}, {305, 460}, {200, 100}, {200, 900}, {10, 460}, {530, 460}};
  for (const Outside& o : outside) EXPECT_EQ(At(o.x, o.y), blue) << o.x << ", " << o.y << " stays untouched";
}

TEST_F(UiPixelsTest, LabelTextLandsInItsRect) {
  Load([&](Scene&) {
    RectTransform* rt = Element("label");
    rt->SetAnchorPoint({0, 0}, {600, 200}, {100, 100});  // 50..350 px across, 810..910 px down
    Label* label = rt->object().AddBehaviour<Label>();
    label->text = "WWWW";
    label->fontSizeUnits = 120;
    label->color = {1, 1, 1, 1};
  });
  Frame();
  Render();
  int white = 0, whiteOutside = 0;
  for (int y = 0; y < 960; y += 2)
    for (int x = 0; x < 540; x += 2) {
      const Rgb c = At(x, y);
      if (c.r > 200 && c.g > 200) (x >= 50 && x < 350 && y >= 810 && y < 910 ? white : whiteOutside)++;
    }
  EXPECT_GT(white, 200);
  EXPECT_EQ(whiteOutside, 0);
}

}  // namespace
