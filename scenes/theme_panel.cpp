#include "scenes/theme_panel.h"

#include <memory>

#include "menu/theme_ui.h"
#include "platform/button.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/scroll_view.h"
#include "scenes/shop_panel.h"
#include "util/trace.h"

using namespace shop_panel;

namespace {

// Three tiles to a row across the list's 984 units.
constexpr float kTileWidth = 304;
constexpr float kTileHeight = 392;
constexpr float kTileGap = 36;

// One tile: the card with its button, the theme's picture (child 0), the price tag's
// pill (child 1) and its text (child 2).
TemplateRef TileTemplate(const GameContent::HudSprites& hud, std::shared_ptr<const SpriteSet> icons) {
  auto tile = std::make_shared<Template>();
  tile->name = "ThemeTile";
  tile->active = false;
  tile->build = [hud, icons](Object& root) {
    RectTransform* rt = root.AddBehaviour<RectTransform>();
    rt->sizeDelta = {kTileWidth, kTileHeight};
    Card(rt, hud, kCard);
    Button* button = root.AddBehaviour<Button>();
    Object* tileObject = &root;  // named after its theme when the shop builds it
    button->onClick.AddListener([tileObject] {
      if (Trace::On()) Trace::Event("click").String("control", tileObject->name);
    });
    UiImage* picture = Image(At(root, "Picture", {0.5f, 1}, {224, 224}, {0, -32}), Color::White());
    picture->preserveAspect = true;
    picture->raycastTarget = false;
    Pill(At(root, "PriceTag", {0.5f, 0}, {264, 88}, {0, 32}), hud, kSky)->raycastTarget = false;
    Text(At(root, "Price", {0.5f, 0}, {264, 88}, {0, 32}), icons, "", kSmallSize, kButtonInk);
  };
  return tile;
}

TemplateRef RowTemplate() {
  auto row = std::make_shared<Template>();
  row->name = "ThemeRow";
  row->active = false;
  row->build = [](Object& root) {
    RectTransform* rt = root.AddBehaviour<RectTransform>();
    rt->sizeDelta = {0, kTileHeight};
    auto* layout = root.AddBehaviour<HorizontalLayoutGroup>();
    layout->spacing = kTileGap;
    layout->stretchHeight = true;
  };
  return row;
}

}  // namespace

ThemeUI& BuildThemePanel(Object& parent, const GameContent& content) {
  const auto icons = Icons(content);
  const Header header = BuildHeader(parent, content, icons, "ThemePanel", "THEMES");
  Object& root = header.root->object();

  RectTransform* view = Element(root, "ThemeList");
  view->Stretch(kListSide, kListBottom, kListSide, kListTop);
  Image(view, {0, 0, 0, 0});  // catches drags that begin between the tiles
  ScrollView* scroll = view->object().AddBehaviour<ScrollView>();
  RectTransform* list = Element(view->object(), "Content");
  list->anchorMin = {0, 1};
  list->anchorMax = {1, 1};
  list->pivot = {0.5f, 1};
  list->sizeDelta = {0, 0};
  auto* layout = list->object().AddBehaviour<VerticalLayoutGroup>();
  layout->spacing = kTileGap;
  layout->padding = {0, 0, 8, 8};
  layout->fitContent = true;
  scroll->content = list;

  ThemeUI* shop = root.AddBehaviour<ThemeUI>();
  shop->themes = content.themes;
  shop->themeItemCopy = TileTemplate(content.hud, icons);
  shop->themeRowCopy = RowTemplate();
  shop->cashText = header.cash;
  shop->scrollContentHolder = &list->object();
  shop->scrollRect = scroll;
  shop->selectedColor = kGold;
  shop->boughtColor = kMint;
  shop->buyColor = kSky;
  return *shop;
}
