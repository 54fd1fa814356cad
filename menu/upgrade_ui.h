#pragma once
// UpgradeUI: the upgrade shop. Cash buys levels of the upgrade table's rows; each row's
// level is saved under its own key, and SetPowerupValues turns the saved levels into the
// values the play scene reads from Game::upgradeValues (one slot per row, in table order).
// Buying never touches upgradeValues: a control of the menu calls SetPowerupValues before
// a run starts.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/template.h"
#include "util/saved_progress.h"

#include "platform/math.h"

class Button;
class Label;
class Object;
class UiImage;

class UpgradeUI : public Behaviour {
 public:
  // How a row's value is written, and which neutral value the start menu gives its slot.
  enum class UpgradeType { Multiplier = 0, Percentage = 1, Cash = 2, Value = 3 };

  // One row of the upgrade table; its level lives in the store under saveKeyName. Every
  // operation reads the saved level afresh.
  struct UpgradeData {
    std::string title;
    int32_t startPrice = 0;
    float startingValue = 0;  // value at level 0, and its lower bound
    float valueIncrement = 0;
    float maxValue = 0;
    int32_t upgradePrice = 10;  // added to the price per level bought
    UpgradeType type = UpgradeType::Multiplier;
    std::string saveKeyName;

    // The saved level; one saved below 0 reads as 0.
    int32_t upgradeLevel() const;
    void SetUpgradeLevel(int32_t level) const { SavedProgress::WriteInt(saveKeyName, level); }

    // startPrice + upgradePrice * level, held at the 32-bit bounds.
    int32_t GetUpgradePrice() const;
    // startingValue + valueIncrement * level, kept within [startingValue, maxValue].
    float GetValue() const;
    bool IsMaxed() const { return GetValue() >= maxValue; }
    // "Maxed", or the price followed by the cash icon.
    std::string GetUpgradePriceString() const;
    // The value as the row's type writes it: "x1.5", "10%", "5<sprite=0>", "3".
    std::string GetValueText() const;
  };

  // The on-screen cell of one row: its button, its price pill (child 1) and the labels on
  // its children 2, 3 and 4.
  struct UpgradeElement {
    Button* button = nullptr;
    UiImage* pricePill = nullptr;
    Label* title = nullptr;
    Label* cost = nullptr;
    Label* value = nullptr;

    UpgradeElement() = default;
    explicit UpgradeElement(Object& cell);
    void UpdateValues(const UpgradeData& upgrade) const;
  };

  // How a cell's price reads in each of its three states: the pill's colour and the ink.
  enum class PriceState { Affordable, Unaffordable, Maxed };
  struct PriceLook {
    Color pill;
    Color ink;
  };
  PriceLook affordableLook{{0.27f, 0.81f, 0.62f, 1}, {0.1f, 0.12f, 0.24f, 1}};
  PriceLook unaffordableLook{{0.24f, 0.27f, 0.42f, 1}, {0.72f, 0.76f, 0.9f, 1}};
  PriceLook maxedLook{{0, 0, 0, 0}, {0.98f, 0.73f, 0.18f, 1}};
  // The colour the pressed cell's pill flashes while its no-cash feedback runs.
  Color noCashPill{0.96f, 0.43f, 0.34f, 1};

  std::vector<UpgradeData> upgrades;  // index = slot of Game::upgradeValues
  Label* cashText = nullptr;
  TemplateRef rowCopy;                // one row holding two cells, its children 0 and 1
  Object* scrollContent = nullptr;    // the rows are created under it

  // Replaces Game::upgradeValues by one value per row, from the saved levels.
  void SetPowerupValues() const;
  // The array the start menu gives each load of the menu: 1 for Multiplier rows, 0 for the
  // others.
  static std::vector<float> NeutralValues(const std::vector<UpgradeData>& upgrades);
  // The value written in the general format with at most seven significant digits.
  static std::string FormatValue(float value);

  // One cell per row, in table order, once the shop has started.
  const std::vector<UpgradeElement>& elements() const { return elements_; }
  // The state a row's price is shown in at the saved cash.
  static PriceState StateOf(const UpgradeData& upgrade);
  const PriceLook& LookOf(PriceState state) const;

 protected:
  void OnEnable() override;
  void Start() override;
  // Shows every cell's price in its state's look (the cash can change under the shop).
  void Update() override;

 private:
  // The click action of a cell.
  void BuyUpgrade(const UpgradeElement& element, const UpgradeData& upgrade);
  void ShowCash() const;

  std::vector<UpgradeElement> elements_;
  std::vector<float> noCashLeft_;  // per cell: seconds of no-cash feedback still to show
  Color cashColor_{1, 1, 1, 1};    // the cash label's own colour, which the feedback returns to
};
