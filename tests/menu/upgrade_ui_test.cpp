// The upgrade shop: the neutral array, price and value ladders, value texts, buying a
// level through a cell, the maxed row, and SetPowerupValues as the only writer of
// Game::upgradeValues.
#include "menu/upgrade_ui.h"

#include <limits>
#include <vector>

#include "scenes/upgrade_panel.h"
#include "tests/menu/shop_fixture.h"

namespace {

using UpgradeData = UpgradeUI::UpgradeData;
using UpgradeType = UpgradeUI::UpgradeType;

// With the default prices, level n costs 50 + 10 * n. The key should differ between rows whose
// levels must not mix, and it also ends up in the cell's object name.
UpgradeData Row(const std::string& key, UpgradeType type, float start, float step, float max, int32_t price = 50,
                int32_t priceStep = 10) {
  UpgradeData row;
  row.title = "Row " + key;
  row.saveKeyName = key;
  row.type = type;
  row.startingValue = start;
  row.valueIncrement = step;
  row.maxValue = max;
  row.startPrice = price;
  row.upgradePrice = priceStep;
  return row;
}

class UpgradeUITest : public ShopFixture {
 protected:
  // The order of the rows fixes the indices used below: Cell(0) is growth, Cell(2) extra, Cell(3)
  // wave. The last row has its own prices, so a cell that showed another row's price would be
  // noticed. The shop is built here, before the test body runs, so cash set by a test reaches an
  // open shop.
  void SetUp() override {
    ShopFixture::SetUp();
    content.upgrades = {Row("growth", UpgradeType::Multiplier, 1, 0.25f, 2),
                        Row("spawn", UpgradeType::Multiplier, 1, 0.3f, 2),
                        Row("extra", UpgradeType::Percentage, 0, 5, 20),
                        Row("wave", UpgradeType::Value, 1, 1, 5),
                        Row("pop", UpgradeType::Cash, 0, 1, 3),
                        Row("waveCash", UpgradeType::Cash, 0, 5, 10, 120, 90)};
    Open([this](Object& canvasObject) { shop = &BuildUpgradePanel(canvasObject, content); });
  }
  // Cells stand in the order of content.upgrades, so the same index serves for the row's data and
  // for its cell.
  const UpgradeUI::UpgradeElement& Cell(size_t i) { return shop->elements().at(i); }
  void Click(size_t i) { Cell(i).button->Click(); }

  UpgradeUI* shop = nullptr;
};

// All rows start at 1, yet the percentage, value and cash rows must give 0. This proves that the
// neutral number comes from the type (1 for a multiplier, 0 for the others) and not from the row's
// starting value.
TEST(UpgradeDataTest, TheNeutralArrayFollowsTheRowTypes) {
  const std::vector<UpgradeData> rows{Row("a", UpgradeType::Multiplier, 1, 1, 2), Row("b", UpgradeType::Multiplier, 1, 1, 2),
                                      Row("c", UpgradeType::Percentage, 1, 1, 2), Row("d", UpgradeType::Value, 1, 1, 2),
                                      Row("e", UpgradeType::Cash, 1, 1, 2),       Row("f", UpgradeType::Cash, 1, 1, 2)};
  EXPECT_EQ(UpgradeUI::NeutralValues(rows), (std::vector<float>{1, 1, 0, 0, 0, 0}));
  EXPECT_TRUE(UpgradeUI::NeutralValues({}).empty());
}

// A value is the start plus level times the step, cut at the maximum. In the overshoot row, level
// 3 gives 1 + 3 * 0.3 = 1.9 and is not maxed, while level 4 would give 2.2 and is cut to 2. In the
// zero row, level 2 would give 4 and is cut to 3.
TEST_F(UpgradeUITest, PriceAndValueLaddersWithTheClampAndMaxed) {
  struct Case {
    UpgradeData row;
    std::vector<float> values;  // levels 0, 1, 2, ...
    std::vector<std::string> priceTexts;
  };
  const std::vector<Case> cases{
      {Row("quarter", UpgradeType::Multiplier, 1, 0.25f, 2), {1, 1.25f, 1.5f, 1.75f, 2, 2},
       {"50<sprite=0>", "60<sprite=0>", "70<sprite=0>", "80<sprite=0>", "Maxed", "Maxed"}},
      {Row("overshoot", UpgradeType::Multiplier, 1, 0.3f, 2), {1, 1.3f, 1.6f, 1.9f, 2},
       {"50<sprite=0>", "60<sprite=0>", "70<sprite=0>", "80<sprite=0>", "Maxed"}},
      {Row("zero", UpgradeType::Cash, 0, 2, 3), {0, 2, 3}, {"50<sprite=0>", "60<sprite=0>", "Maxed"}},
  };
  for (const Case& c : cases) {
    for (size_t level = 0; level < c.values.size(); ++level) {
      SCOPED_TRACE(c.row.saveKeyName + " level " + std::to_string(level));
      // The row is const here and can still take a level, because the level is kept in the store
      // and not in the row's own data.
      c.row.SetUpgradeLevel(static_cast<int32_t>(level));
      EXPECT_FLOAT_EQ(c.row.GetValue(), c.values[level]);
      // The number goes on growing when the text already says "Maxed": the quarter row at level 5
      // still has the price 100. The shop's answer to a click on a maxed row depends on this.
      EXPECT_EQ(c.row.GetUpgradePrice(), 50 + 10 * static_cast<int32_t>(level));
      EXPECT_EQ(c.row.GetUpgradePriceString(), c.priceTexts[level]);
      EXPECT_EQ(c.row.IsMaxed(), c.priceTexts[level] == "Maxed");
    }
  }
  // A level below 0 in the store cannot take the value under its start.
  cases[0].row.SetUpgradeLevel(-3);
  // Without the lower limit, level -3 would give 1 - 3 * 0.25 = 0.25.
  EXPECT_EQ(cases[0].row.GetValue(), 1);
}

// Covers the sign or suffix of each type and the way numbers are written: no trailing zeros, no
// exponent for 1234567, and seven digits for a third.
TEST_F(UpgradeUITest, ValueTextsByType) {
  struct Case {
    UpgradeType type;
    float value;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{{UpgradeType::Multiplier, 1.5f, "x1.5"},
                                         {UpgradeType::Percentage, 10, "10%"},
                                         {UpgradeType::Cash, 5, "5<sprite=0>"},
                                         {UpgradeType::Value, 3, "3"},
                                         {UpgradeType::Percentage, 0.35f, "0.35%"},
                                         {UpgradeType::Multiplier, 25, "x25"},
                                         {UpgradeType::Value, 1234567.0f, "1234567"},
                                         {UpgradeType::Multiplier, 1.0f / 3, "x0.3333333"}}) {
    SCOPED_TRACE(c.text);
    // Start and maximum are both the wanted value, so the row has that value at whatever level it
    // stands.
    const UpgradeData row = Row("text", c.type, c.value, 1, c.value);
    EXPECT_EQ(row.GetValueText(), c.text);
  }
}

TEST_F(UpgradeUITest, TheShopBuildsOneCellPerRowTwoToARow) {
  // Six rows of data, two cells to a row, make three rows: row r holds the cells 2 * r and 2 * r +
  // 1, so row 2 holds 4 and 5.
  ASSERT_EQ(shop->elements().size(), 6u);
  ASSERT_EQ(shop->scrollContent->ChildCount(), 3);
  for (int r = 0; r < 3; ++r) {
    Object* row = shop->scrollContent->GetChild(r);
    EXPECT_TRUE(row->activeSelf());
    EXPECT_EQ(row->GetChild(0), &Cell(2 * static_cast<size_t>(r)).button->object());
    EXPECT_EQ(row->GetChild(1), &Cell(2 * static_cast<size_t>(r) + 1).button->object());
  }
  EXPECT_EQ(Cell(0).title->text, "Row growth");
  EXPECT_EQ(Cell(0).cost->text, "50<sprite=0>");
  EXPECT_EQ(Cell(0).value->text, "x1");
  EXPECT_EQ(Cell(2).value->text, "0%");
  EXPECT_EQ(Cell(3).value->text, "1");
  EXPECT_EQ(Cell(5).cost->text, "120<sprite=0>");
  EXPECT_EQ(Cell(5).value->text, "0<sprite=0>");
  EXPECT_EQ(shop->cashText->text, "100<sprite=0>");
  EXPECT_EQ(Cell(4).button->object().name, "Upgrade_pop") << "scripts press a cell by its key";
}

TEST_F(UpgradeUITest, CashExactlyThePriceBuysTheLevelAndLeavesZero) {
  // Level 0 of the growth row costs 50, so this is the smallest cash that buys it. The next price
  // is 50 + 10 = 60 and the value rises from 1 to 1.25.
  Game::SetCash(50);
  Click(0);
  EXPECT_EQ(Game::cash(), 0);
  EXPECT_EQ(content.upgrades[0].upgradeLevel(), 1);
  EXPECT_EQ(shop->cashText->text, "0<sprite=0>");
  EXPECT_EQ(Cell(0).cost->text, "60<sprite=0>");
  EXPECT_EQ(Cell(0).value->text, "x1.25");
  EXPECT_EQ(Cell(1).cost->text, "50<sprite=0>") << "other cells stay as they were";
  Frames(5);
  EXPECT_FALSE(Swelling(shop->cashText));
}

TEST_F(UpgradeUITest, TooLittleCashPlaysTheFeedbackAndChangesNothing) {
  // One less than the price of level 0. The click must leave cash, level and texts alone and show
  // only the feedback on the cash text.
  Game::SetCash(49);
  Click(0);
  EXPECT_EQ(Game::cash(), 49);
  EXPECT_EQ(content.upgrades[0].upgradeLevel(), 0);
  Frames(5);
  EXPECT_TRUE(Swelling(shop->cashText));
  EXPECT_EQ(Cell(0).cost->text, "50<sprite=0>");
}

// The cash is compared with the price even when there is nothing left to buy. With 1000, enough
// for the 90, the click does nothing at all; with 89 the refusal feedback plays although the row
// is maxed.
TEST_F(UpgradeUITest, AMaxedRowWithAndWithoutEnoughCash) {
  content.upgrades[0].SetUpgradeLevel(4);  // value 2 = max; the price has grown to 90
  struct Case {
    int32_t cash;
    bool feedback;
  };
  for (const Case& c : {Case{1000, false}, Case{89, true}}) {
    SCOPED_TRACE(c.cash);
    Game::SetCash(c.cash);
    Click(0);
    Frames(5);
    EXPECT_EQ(Game::cash(), c.cash);
    EXPECT_EQ(content.upgrades[0].upgradeLevel(), 4);
    EXPECT_EQ(Swelling(shop->cashText), c.feedback);
    Frames(60);  // the feedback runs its course
  }
}

// A negative saved level counts as 0 and so costs 50. At level 300000000 the price would be 50 +
// 10 * 300000000 = 3000000050, past the int32_t limit of 2147483647, so it stops there instead of
// wrapping to a negative price. Large levels themselves are read back unchanged.
TEST_F(UpgradeUITest, ASavedLevelBelowZeroReadsAsZeroAndPricesStopAtTheTop) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    int32_t saved, level, price;
  };
  for (const Case& c : {Case{-1000, 0, 50}, Case{-1, 0, 50}, Case{3, 3, 80}, Case{300000000, 300000000, kMax},
                        Case{kMax, kMax, kMax}}) {
    SCOPED_TRACE(c.saved);
    content.upgrades[0].SetUpgradeLevel(c.saved);
    EXPECT_EQ(content.upgrades[0].upgradeLevel(), c.level);
    EXPECT_EQ(content.upgrades[0].GetUpgradePrice(), c.price);
  }
  // A buy at a level saved below 0 costs the first level's price and buys level 1.
  content.upgrades[0].SetUpgradeLevel(-1000);
  Game::SetCash(100);
  Click(0);
  EXPECT_EQ(Game::cash(), 50);
  // The buy counts on from the level as read, 0, and not from the stored -1000, which would have
  // given -999.
  EXPECT_EQ(content.upgrades[0].upgradeLevel(), 1);
}

TEST_F(UpgradeUITest, BuyingLeavesUpgradeValuesAloneUntilSetPowerupValues) {
  // Starts from the neutral array, so that a purchase that wrote into Game::upgradeValues would
  // show as a difference.
  Game::upgradeValues = UpgradeUI::NeutralValues(shop->upgrades);
  Game::SetCash(1000);
  Click(0);
  Click(0);
  Click(2);
  Click(3);
  EXPECT_EQ(Game::upgradeValues, (std::vector<float>{1, 1, 0, 0, 0, 0}));
  shop->SetPowerupValues();
  // Two levels of growth give 1 + 2 * 0.25 = 1.5, one of extra gives 5, and one of wave gives 1 +
  // 1 = 2. The rows not bought give their starting values. Exact comparison works because the 0.25
  // steps have no rounding error in a float.
  EXPECT_EQ(Game::upgradeValues, (std::vector<float>{1.5f, 1, 5, 2, 0, 0}));
  EXPECT_EQ(Game::cash(), 1000 - 50 - 60 - 50 - 50);
}

TEST_F(UpgradeUITest, ShowingThePanelAgainRefreshesTheCashButNotTheCells) {
  Object& panel = shop->object();
  panel.SetActive(false);
  Game::SetCash(777);
  // Level 2 would cost 70, but the cell must still show 50 after the panel returns: showing the
  // panel updates the cash text and does not rebuild the cells' texts. Code that changes levels
  // from outside cannot count on this to refresh them.
  content.upgrades[0].SetUpgradeLevel(2);  // behind the shop's back, as an erase would
  panel.SetActive(true);
  EXPECT_EQ(shop->cashText->text, "777<sprite=0>");
  EXPECT_EQ(Cell(0).cost->text, "50<sprite=0>");
}

}  // namespace
