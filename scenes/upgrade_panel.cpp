#include "scenes/upgrade_panel.h"

#include <memory>

#include "menu/upgrade_ui.h"
#include "platform/button.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/scroll_view.h"
#include "scenes/shop_panel.h"
#include "scenes/ui_builder.h"

using namespace shop_panel;

namespace {

// A row is two cells side by side across the list's 984 units.
constexpr float kRowHeight = 384;
constexpr float kCellWidth = 472;
constexpr float kCellGap = 40;
// The price pill of a level the cash does not cover yet.
constexpr Color kLockedPill = kOffPill;

// One cell: the card with its button, a gloss over its upper half (child 0), the price
// pill (child 1), then the title, price and value labels (children 2, 3 and 4).
void BuildCell(UiBuilder& b, Object& row, const std::string& name) {
  RectTransform* cell = b.Rect(&row, name);
  cell->sizeDelta = {kCellWidth, kRowHeight};
  b.PanelImage(cell, kPanel);
  // The cell's name is set to its row's key when the shop builds it.
  UiBuilder::Traced(cell->object().AddBehaviour<Button>());
  Object* c = &cell->object();

  RectTransform* gloss = b.At(c, "Gloss", {0.5f, 1}, {kCellWidth - 32, 96}, {0, -16});
  b.PanelImage(gloss, kCardGloss)->raycastTarget = false;
  RectTransform* pricePill = b.At(c, "PricePill", {0.5f, 0}, {392, 96}, {0, 32});
  b.Pill(pricePill, kGold)->raycastTarget = false;

  Label* title = b.Text(b.At(c, "Title", {0.5f, 1}, {kCellWidth - 64, 96}, {0, -16}), "", kShopSmallSize, kShopSoftInk);
  title->wrap = true;
  b.Text(b.At(c, "Cost", {0.5f, 0}, {392, 96}, {0, 32}), "", kTextSize, kButtonInk);
  b.Text(b.At(c, "Value", {0.5f, 0.5f}, {kCellWidth - 64, 112}, {0, 16}), "", kTitleSize, kInk);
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
    UiBuilder b(root.scene(), root, hud, icons);
    BuildCell(b, root, "Cell0");
    BuildCell(b, root, "Cell1");
  };
  return row;
}

}  // namespace

UpgradeUI& BuildUpgradePanel(Object& parent, const GameContent& content) {
  UiBuilder b(parent.scene(), parent, content.hud);
  const Header header = BuildHeader(b, "UpgradePanel", "UPGRADES");
  Object& root = header.root->object();
  const List list = BuildList(b, root, "UpgradeList", kCellGap);

  UpgradeUI* shop = root.AddBehaviour<UpgradeUI>();
  shop->upgrades = content.upgrades;
  // The price reads at a glance: a mint pill that can be bought, a dim one that cannot yet,
  // and no pill but a gold word once the row is maxed.
  shop->affordableLook = {kMint, kButtonInk};
  shop->unaffordableLook = {kLockedPill, kSoftInk};
  shop->maxedLook = {{0, 0, 0, 0}, kGold};
  shop->noCashPill = kCoral;
  shop->cashText = header.cash;
  shop->rowCopy = RowTemplate(content.hud, b.icons());
  shop->scrollContent = &list.content->object();
  return *shop;
}
