/*
 * Builds the theme shop's panel and hands its parts to a ThemeUI, which does the shop's work. The
 * header and the list are made at once, while tiles and rows are only described, as templates
 * whose build functions run for each copy. The child order inside a tile is a contract with the
 * shop, so new parts belong after the existing ones.
 */
#include "scenes/theme_panel.h"

#include <memory>

#include "menu/theme_ui.h"
#include "platform/button.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_image.h"
#include "scenes/shop_panel.h"
#include "scenes/ui_builder.h"

using namespace shop_panel;

namespace {

// Three tiles to a row across the list's 984 units.
constexpr float kTileWidth = 304;
constexpr float kTileHeight = 344;
// Three tiles and two gaps take 3 * 304 + 2 * 32 = 976 of the 984 units; a wider tile or gap must
// keep within that.
constexpr float kTileGap = 32;

// One tile: the card with its button, the theme's picture (child 0), the price tag's
// pill (child 1) and its text (child 2), and the theme's name (child 3).
TemplateRef TileTemplate(const GameContent::HudSprites& hud, std::shared_ptr<const SpriteSet> icons) {
  auto tile = std::make_shared<Template>();
  tile->name = "ThemeTile";
  tile->active = false;
  // hud and icons are captured by value because the function runs after this call has returned.
  tile->build = [hud, icons](Object& root) {
    UiBuilder b(root.scene(), root, hud, icons);
    RectTransform* rt = root.AddBehaviour<RectTransform>();
    rt->sizeDelta = {kTileWidth, kTileHeight};
    b.PanelImage(rt, kPanel);
    UiBuilder::Traced(root.AddBehaviour<Button>());  // named after its theme when the shop builds it
    UiImage* picture = UiBuilder::Image(b.At(&root, "Picture", {0.5f, 1}, {160, 160}, {0, -24}), Color::White());
    picture->preserveAspect = true;
    // The picture and the price pill let touches through to the card, which carries the button.
    picture->raycastTarget = false;
    b.Pill(b.At(&root, "PriceTag", {0.5f, 0}, {264, 80}, {0, 24}), kSky)->raycastTarget = false;
    // Same place and size as the pill, but a sibling made after it, so the text draws on top and
    // keeps its own child index.
    b.Text(b.At(&root, "Price", {0.5f, 0}, {264, 80}, {0, 24}), "", kShopSmallSize, kButtonInk);
    b.Text(b.At(&root, "Name", {0.5f, 1}, {kTileWidth - 24, 56}, {0, -192}), "", kTinySize, kInk);
  };
  return tile;
}

TemplateRef RowTemplate() {
  auto row = std::make_shared<Template>();
  row->name = "ThemeRow";
  row->active = false;
  row->build = [](Object& root) {
    RectTransform* rt = root.AddBehaviour<RectTransform>();
    // Only the height matters here; the row's width is left to the list's layout.
    rt->sizeDelta = {0, kTileHeight};
    auto* layout = root.AddBehaviour<HorizontalLayoutGroup>();
    layout->spacing = kTileGap;
    layout->stretchHeight = true;
  };
  return row;
}

}  // namespace

ThemeUI& BuildThemePanel(Object& parent, const GameContent& content) {
  UiBuilder b(parent.scene(), parent, content.hud);
  const Header header = BuildHeader(b, "ThemePanel", "THEMES");
  Object& root = header.root->object();
  const List list = BuildList(b, root, "ThemeList", kTileGap);

  ThemeUI* shop = root.AddBehaviour<ThemeUI>();
  shop->themes = content.themes;
  shop->names = content.themeNames;
  // Tiles share this builder's icon set instead of making one each.
  shop->themeItemCopy = TileTemplate(content.hud, b.icons());
  shop->themeRowCopy = RowTemplate();
  shop->cashText = header.cash;
  shop->scrollContentHolder = &list.content->object();
  shop->scrollRect = list.scroll;
  shop->selectedColor = kGold;
  shop->boughtColor = kMint;
  shop->buyColor = kSky;
  return *shop;
}
