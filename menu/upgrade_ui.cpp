/*
 * Builds the upgrade shop's cells and sells levels through them. Start ties each table row to a
 * cell and a click listener; BuyUpgrade takes the cash and raises the saved level, from which
 * price and value are worked out again. A cell's texts change when it is set up or bought, while
 * Update chooses the price colours from the current cash on every frame. upgrades, elements_ and
 * noCashLeft_ share one index, so the table must keep its size and order once Start has run.
 */
#include "menu/upgrade_ui.h"

#include <algorithm>
#include <cstdio>

#include "gameplay/game.h"
#include "platform/button.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_image.h"
#include "menu/purchase_moment.h"
#include "util/functions.h"
#include "util/saturating.h"
#include "util/trace.h"

namespace {

std::string MoneyText(int32_t amount) { return std::to_string(amount) + "<sprite=0>"; }

template <class T>
T* OnChild(Object& cell, int index) {
  return index < cell.ChildCount() ? cell.GetChild(index)->GetBehaviour<T>() : nullptr;
}
Label* LabelOfChild(Object& cell, int index) { return OnChild<Label>(cell, index); }

// The no-cash feedback's length (NoCashAnimation swells and shrinks in about 0.4 s).
constexpr float kNoCashSeconds = 0.4f;

}  // namespace

int32_t UpgradeUI::UpgradeData::upgradeLevel() const {
  // A save edited or damaged to a level below 0 must not make the price fall below the
  // first level's.
  return std::max(0, SavedProgress::ReadInt(saveKeyName, 0));
}

int32_t UpgradeUI::UpgradeData::GetUpgradePrice() const {
  // With a startPrice of 50 and an upgradePrice of 10, level 3 costs 50 + 30 = 80. Both steps
  // saturate, so a huge saved level gives the highest price instead of wrapping round to a
  // negative one.
  return Saturating::Add(startPrice, Saturating::Mul(upgradePrice, upgradeLevel()));
}

float UpgradeUI::UpgradeData::GetValue() const {
  const float value = startingValue + valueIncrement * static_cast<float>(upgradeLevel());
  // Starting at 1 with an increment of 0.25 and a maximum of 2, level 3 gives 1.75, level 4 gives
  // 2 and level 9 still gives 2.
  if (value < startingValue) return startingValue;
  if (value > maxValue) return maxValue;
  return value;
}

std::string UpgradeUI::UpgradeData::GetUpgradePriceString() const {
  // No top level is stored: a row is maxed at the first level whose value reaches maxValue, so
  // changing the increment or the maximum moves that level.
  if (GetValue() >= maxValue) return "Maxed";
  return MoneyText(GetUpgradePrice());
}

std::string UpgradeUI::UpgradeData::GetValueText() const {
  const std::string v = FormatValue(GetValue());
  switch (type) {
    case UpgradeType::Multiplier: return "x" + v;
    case UpgradeType::Percentage: return v + "%";
    case UpgradeType::Cash: return v + "<sprite=0>";
    case UpgradeType::Value: break;
  }
  return v;
}

std::string UpgradeUI::FormatValue(float value) {
  char text[32];
  // Seven digits hide the rounding of a float widened to double, so 0.1f prints as 0.1 and 2
  // prints without decimals. The result has about 13 characters at most, well within the buffer.
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
  return text;
}

// Child 0 of the cell is not used here. A pointer stays null when the cell has too few children.
UpgradeUI::UpgradeElement::UpgradeElement(Object& cell)
    : button(cell.GetBehaviour<Button>()),
      pricePill(OnChild<UiImage>(cell, 1)),
      title(LabelOfChild(cell, 2)),
      cost(LabelOfChild(cell, 3)),
      value(LabelOfChild(cell, 4)) {}

// Writes texts only; the price's colours belong to Update. The level is read from the store, so a
// new level must be saved before this call.
void UpgradeUI::UpgradeElement::UpdateValues(const UpgradeData& upgrade) const {
  if (title) title->text = upgrade.title;
  if (cost) cost->text = upgrade.GetUpgradePriceString();
  if (value) value->text = upgrade.GetValueText();
}

std::vector<float> UpgradeUI::NeutralValues(const std::vector<UpgradeData>& upgrades) {
  // Slots start at 0 and multiplier rows are raised to 1, the factor that changes nothing.
  std::vector<float> values(upgrades.size(), 0.0f);
  for (size_t i = 0; i < upgrades.size(); ++i)
    if (upgrades[i].type == UpgradeType::Multiplier) values[i] = 1;
  return values;
}

void UpgradeUI::SetPowerupValues() const {
  std::vector<float> values(upgrades.size());
  for (size_t i = 0; i < upgrades.size(); ++i) values[i] = upgrades[i].GetValue();
  // values is moved from here, so the trace below reads the array in Game instead.
  Game::upgradeValues = std::move(values);
  if (Trace::On()) {
    for (size_t i = 0; i < upgrades.size(); ++i)
      Trace::Event("upgradeValue").Int("slot", static_cast<int64_t>(i)).Float("value", Game::upgradeValues[i]);
  }
}

void UpgradeUI::ShowCash() const {
  if (cashText) cashText->text = MoneyText(Game::cash());
}

void UpgradeUI::OnEnable() { ShowCash(); }

UpgradeUI::PriceState UpgradeUI::StateOf(const UpgradeData& upgrade) {
  // Tested before the cash, because a maxed row still has a computed price that the cash might
  // cover.
  if (upgrade.IsMaxed()) return PriceState::Maxed;
  return Game::cash() >= upgrade.GetUpgradePrice() ? PriceState::Affordable : PriceState::Unaffordable;
}

const UpgradeUI::PriceLook& UpgradeUI::LookOf(PriceState state) const {
  switch (state) {
    case PriceState::Affordable: return affordableLook;
    case PriceState::Unaffordable: return unaffordableLook;
    case PriceState::Maxed: break;
  }
  return maxedLook;
}

void UpgradeUI::Update() {
  const float dt = Time::DeltaTime();
  for (size_t j = 0; j < elements_.size() && j < upgrades.size(); ++j) {
    const UpgradeElement& element = elements_[j];
    const PriceLook& look = LookOf(StateOf(upgrades[j]));
    // Read before the countdown, so the frame in which the time runs out still shows the feedback:
    // with 0.01 s left and a frame of 0.016 s, the pill returns to its normal colour one frame
    // later.
    const bool feedback = noCashLeft_[j] > 0;
    noCashLeft_[j] = std::max(0.0f, noCashLeft_[j] - dt);
    if (element.pricePill) element.pricePill->color = feedback ? noCashPill : look.pill;
    // Left alone during the feedback, as NoCashAnimation is colouring the same label and this line
    // would overwrite it every frame.
    if (element.cost && !feedback) element.cost->color = look.ink;
  }
}

void UpgradeUI::Start() {
  if (cashText) cashColor_ = cashText->color;
  ShowCash();
  // Both vectors get the table's size before Update runs, since it indexes noCashLeft_ without a
  // check of its own.
  elements_.assign(upgrades.size(), UpgradeElement{});
  noCashLeft_.assign(upgrades.size(), 0.0f);
  // Two cells to a row; a table with an odd number of rows is refused when it is loaded.
  const size_t rows = upgrades.size() / 2;
  // Without the template or the holder no row is made, and the elements stay empty; the loop over
  // them below copes with that through their null pointers.
  for (size_t r = 0; r < rows && rowCopy && scrollContent; ++r) {
    Object& row = scene().Instantiate(*rowCopy, scrollContent);
    for (int c = 0; c < 2 && c < row.ChildCount(); ++c) {
      Object& cell = *row.GetChild(c);
      // Cell 1 of row 3 is slot 2 * 3 + 1 = 7, the same slot its value takes in
      // Game::upgradeValues.
      const size_t j = 2 * r + static_cast<size_t>(c);
      // Touch scripts press a cell by its row's key.
      cell.name = "Upgrade_" + upgrades[j].saveKeyName;
      elements_[j] = UpgradeElement(cell);
    }
    row.SetActive(true);
  }
  for (size_t j = 0; j < elements_.size(); ++j) {
    const UpgradeElement& element = elements_[j];
    element.UpdateValues(upgrades[j]);
    if (!element.button) continue;
    element.button->onClick.AddListener([this, j] { BuyUpgrade(elements_[j], upgrades[j]); });
  }
  Update();  // the first frame shows every price in its state's look
}

// element must be a reference into elements_, not a copy: the refusal branch gets the cell's index
// by subtracting addresses.
void UpgradeUI::BuyUpgrade(const UpgradeElement& element, const UpgradeData& upgrade) {
  // Kept from before the level rises, because GetUpgradePrice would afterwards give the next
  // level's price, and the trace reports the one paid.
  const int32_t price = upgrade.GetUpgradePrice();
  if (Game::cash() < price) {
    if (cashText) StartRoutine(Functions::NoCashAnimation(cashText, cashColor_));
    // The pressed cell says so too: its price swells red on a coral pill.
    const auto j = static_cast<size_t>(&element - elements_.data());
    if (j < noCashLeft_.size() && element.cost) {
      // The animation returns to the ink of the row's current state, the colour Update goes on
      // with when the feedback ends.
      StartRoutine(Functions::NoCashAnimation(element.cost, LookOf(StateOf(upgrade)).ink));
      // A repeated press sets the time back to its full length and does not add to it.
      noCashLeft_[j] = kNoCashSeconds;
    }
    if (Trace::On()) Trace::Event("noCash").String("upgrade", upgrade.saveKeyName).Int("price", price);
    return;
  }
  // Leaves before any cash is taken, so a row at its maximum costs nothing when pressed.
  if (upgrade.GetValue() >= upgrade.maxValue) return;
  Game::SetCash(Saturating::Sub(Game::cash(), price));
  ShowCash();
  upgrade.SetUpgradeLevel(Saturating::Add(upgrade.upgradeLevel(), 1));
  // Has to follow the write of the level. For a row at 50 plus 10 per level, the first purchase
  // takes 50 and the cell then shows 60.
  element.UpdateValues(upgrade);
  if (element.button) purchase_moment::Play(*this, element.button->object());
  if (Trace::On())
    Trace::Event("upgrade")
        .String("key", upgrade.saveKeyName)
        .Int("level", upgrade.upgradeLevel())
        .Int("price", price)
        .Int("cash", Game::cash());
}
