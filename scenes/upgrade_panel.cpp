#include "scenes/upgrade_panel.h"

#include <memory>

#include "menu/upgrade_ui.h"
#include "platform/button.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/scroll_view.h"
#include "scenes/shop_panel.h"
#include "util/trace.h"

using namespace shop_panel;

namespace {

// A row is two cells side by side across the list's 984 units.
constexpr float kRowHeight = 384;
constexpr float kCellWidth = 472;
constexpr float kCellGap = 40;

// One cell: the card with its button, a gloss over its upper half (child 0), the price
// pill (child 1), then the title, price and value labels (children 2, 3 and 4).
void BuildCell(Object& row, const GameContent::HudSprites& hud, const std::shared_ptr<const SpriteSet>& icons,
               const std::string& name) {
  RectTransform* cell = Element(row, name);
  cell->sizeDelta = {kCellWidth, kRowHeight};
  Card(cell, hud, kCard);
  Button* button = cell->object().AddBehaviour<Button>();
  // The cell's name is set to its row's key when the shop builds it.
  Object* cellObject = &cell->object();
  button->onClick.AddListener([cellObject] {
    if (Trace::On()) Trace::Event("click").String("control", cellObject->name);
  });

  RectTransform* gloss = At(cell->object(), "Gloss", {0.5f, 1}, {kCellWidth - 32, 96}, {0, -16});
  Card(gloss, hud, kCardGloss)->raycastTarget = false;
  RectTransform* pricePill = At(cell->object(), "PricePill", {0.5f, 0}, {392, 96}, {0, 32});
  Pill(pricePill, hud, kGold)->raycastTarget = false;

  Label* title = Text(At(cell->object(), "Title", {0.5f, 1}, {kCellWidth - 64, 96}, {0, -16}), icons, "", kSmallSize,
                      kSoftInk);
  title->wrap = true;
  Text(At(cell->object(), "Cost", {0.5f, 0}, {392, 96}, {0, 32}), icons, "", kTextSize, kButtonInk);
  Text(At(cell->object(), "Value", {0.5f, 0.5f}, {kCellWidth - 64, 112}, {0, 16}), icons, "", kTitleSize, kInk);
}

TemplateRef RowTemplate(const GameContent::HudSprites& hud, std::shared_ptr<const SpriteSet> icons) {
  auto row = std::make_shared<Template>();
  row->name = "UpgradeRow";
  row->active = false;  // the shop shows each copy once its cells are bound
  row->build = [hud, icons](Object& root) {
    RectTransform* rt = root.AddBehaviour<RectTransform>();
    rt->sizeDelta = {0, kRowHeight};
    auto* layout = root.AddBehaviour<HorizontalLayoutGroup>();
    layout->spacing = kCellGap;
    layout->stretchHeight = true;
    BuildCell(root, hud, icons, "Cell0");
    BuildCell(root, hud, icons, "Cell1");
  };
  return row;
}

}  // namespace

UpgradeUI& BuildUpgradePanel(Object& parent, const GameContent& content) {
  const auto icons = Icons(content);
  const Header header = BuildHeader(parent, content, icons, "UpgradePanel", "UPGRADES");
  Object& root = header.root->object();

  RectTransform* view = Element(root, "UpgradeList");
  view->Stretch(kListSide, kListBottom, kListSide, kListTop);
  Image(view, {0, 0, 0, 0});  // catches drags that begin between the cells
  ScrollView* scroll = view->object().AddBehaviour<ScrollView>();
  RectTransform* list = Element(view->object(), "Content");
  list->anchorMin = {0, 1};
  list->anchorMax = {1, 1};
  list->pivot = {0.5f, 1};
  list->sizeDelta = {0, 0};
  auto* layout = list->object().AddBehaviour<VerticalLayoutGroup>();
  layout->spacing = kCellGap;
  layout->padding = {0, 0, 8, 8};
  layout->fitContent = true;
  scroll->content = list;

  UpgradeUI* shop = root.AddBehaviour<UpgradeUI>();
  shop->upgrades = content.upgrades;
  shop->cashText = header.cash;
  shop->rowCopy = RowTemplate(content.hud, icons);
  shop->scrollContent = &list->object();
  return *shop;
}
