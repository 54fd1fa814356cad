/*
 * Builds the theme shop's tiles in Start and answers taps on them. ItemClicked selects an owned
 * theme directly and sends any other to Buy, which checks the cash, takes the price, records the
 * ownership and then selects the same way. A theme's id is its index in themeElements_, and the
 * click listeners rely on that, so the vector must keep its size and order after Start. Tags are
 * rewritten only when a tile's state changes, so Select has to be given the tile that was selected
 * before.
 */
#include "menu/theme_ui.h"

#include <string>

#include "gameplay/game.h"
#include "platform/button.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_image.h"
#include "menu/purchase_moment.h"
#include "themes/theme.h"
#include "util/functions.h"
#include "util/saturating.h"
#include "util/trace.h"

namespace {

constexpr const char* kOwned = "OWNED";
constexpr const char* kSelected = "SELECTED";

std::string MoneyText(int32_t amount) { return std::to_string(amount) + "<sprite=0>"; }

// Gives null when the tile has too few children, so the tile's other parts still work; code that
// uses these pointers checks them first.
template <class T>
T* OnChild(Object& tile, int index) {
  return index < tile.ChildCount() ? tile.GetChild(index)->GetBehaviour<T>() : nullptr;
}

}  // namespace

// The element keeps the address of the theme, not a copy. The list behind themes must therefore
// live as long as the tiles.
ThemeUI::ThemeElement::ThemeElement(Object& tile, const Theme& theme, int themeId, Color selectedColor,
                                    Color boughtColor, Color buyColor)
    : button(tile.GetBehaviour<Button>()),
      image(OnChild<UiImage>(tile, 0)),
      priceBackground(OnChild<UiImage>(tile, 1)),
      cost(OnChild<Label>(tile, 2)),
      name(OnChild<Label>(tile, 3)),
      id(themeId),
      theme_(&theme),
      selectedColor_(selectedColor),
      boughtColor_(boughtColor),
      buyColor_(buyColor) {
  // The selected theme is tagged as owned here too; Start marks it after all tiles exist.
  if (IsBought())
    SetTag(kOwned, boughtColor_);
  else
    SetTag(MoneyText(theme.price), buyColor_);
  if (image) {
    image->sprite = theme.displayImage;
    image->color = theme.displayColor;
  }
}

// A default-built element has no theme and costs 0.
int32_t ThemeUI::ThemeElement::GetPrice() const { return theme_ ? theme_->price : 0; }

void ThemeUI::ThemeElement::SetTag(const std::string& text, Color color) const {
  if (cost) cost->text = text;
  if (priceBackground) priceBackground->color = color;
}

// The previous tile is repainted first, so tapping the tile already selected leaves it marked as
// selected. The previous tile gets this tile's bought colour, which is the same because Start
// hands one set of colours to all tiles.
void ThemeUI::ThemeElement::Select(ThemeElement* lastSelectThemeElement) {
  if (lastSelectThemeElement) {
    if (lastSelectThemeElement->cost) lastSelectThemeElement->cost->text = kOwned;
    if (lastSelectThemeElement->priceBackground) lastSelectThemeElement->priceBackground->color = boughtColor_;
  }
  ThemeUI::SetSelectedTheme(id);
  SetTag(kSelected, selectedColor_);
}

void ThemeUI::ShowCash() const {
  if (cashText) cashText->text = MoneyText(Game::cash());
}

void ThemeUI::OnEnable() { ShowCash(); }

ThemeUI::ThemeElement* ThemeUI::SelectedElement() {
  const int32_t selected = SelectedTheme();
  if (selected < 0 || static_cast<size_t>(selected) >= themeElements_.size()) return nullptr;
  return &themeElements_[static_cast<size_t>(selected)];
}

void ThemeUI::Start() {
  // Read before any feedback can run, so a second refused tap during the animation still returns
  // to the label's own colour.
  if (cashText) cashColor_ = cashText->color;
  ShowCash();
  // The two free themes count as owned from the first time the shop opens.
  SavedProgress::SetThemeOwned(0, true);
  // Both writes must come before the tiles are built, because the tile constructor reads the
  // ownership to choose its tag.
  SavedProgress::SetThemeOwned(1, true);
  const size_t count = themes ? themes->list.size() : 0;
  // Sized before the early return, so a valid id finds an element, though an empty one, even when
  // a template is missing.
  themeElements_.assign(count, ThemeElement{});
  if (!themeItemCopy || !themeRowCopy || !scrollContentHolder) return;
  Object* row = nullptr;
  for (size_t id = 0; id < count; ++id) {
    // Ids 0, 3 and 6 each open a row, so seven themes give rows of 3, 3 and 1. Id 0 opens the
    // first, so row is set before a tile needs it.
    if (id % 3 == 0) row = &scene().Instantiate(*themeRowCopy, scrollContentHolder);
    Object& tile = scene().Instantiate(*themeItemCopy, row);
    // Touch scripts press a tile by its theme's id.
    tile.name = "Theme" + std::to_string(id);
    themeElements_[id] =
        ThemeElement(tile, themes->list[id], static_cast<int>(id), selectedColor, boughtColor, buyColor);
    if (Label* name = themeElements_[id].name) name->text = id < names.size() ? names[id] : "";
    if (Button* button = themeElements_[id].button)
      button->onClick.AddListener([this, id] { ItemClicked(themeElements_[id]); });
    tile.SetActive(true);
    row->SetActive(true);
  }
  // A stored selection outside the list (an older, longer list) marks no tile.
  if (ThemeElement* selected = SelectedElement()) selected->Select(nullptr);
}

void ThemeUI::Update() {
  // The grid scrolls only at full size, not while a tween scales the shop. The comparison is
  // exact, so the tween has to end on 1 itself.
  if (scrollRect) scrollRect->SetEnabled(object().localScale().x == 1);
}

void ThemeUI::ItemClicked(ThemeElement& element) {
  if (!element.IsBought()) {
    Buy(element);
    return;
  }
  // SelectedElement runs before Select stores the new id, so it still finds the previous tile.
  element.Select(SelectedElement());
  if (Trace::On()) Trace::Event("themeSelected").Int("id", element.id);
}

void ThemeUI::Buy(ThemeElement& element) {
  const int32_t price = element.GetPrice();
  // Cash equal to the price is enough: 100 cash buys a theme at 100 and leaves 0.
  if (Game::cash() < price) {
    if (cashText) StartRoutine(Functions::NoCashAnimation(cashText, cashColor_));
    if (Trace::On()) Trace::Event("noCash").Int("theme", element.id).Int("price", price);
    return;
  }
  Game::SetCash(Saturating::Sub(Game::cash(), price));
  element.SetIsBought(true);
  ShowCash();
  // Reads the old selection from the store, as buying alone does not change it; the new tile's tag
  // goes straight from its price to selected.
  element.Select(SelectedElement());
  if (element.button) purchase_moment::Play(*this, element.button->object());
  if (Trace::On()) Trace::Event("themeBought").Int("id", element.id).Int("price", price).Int("cash", Game::cash());
}
