// The theme shop: tiles in rows of three, the free themes owned at start, price tags after
// buying and selecting, the no-cash refusal, and the list that cannot be dragged while the
// panel scales.
#include "menu/theme_ui.h"

#include <algorithm>
#include <vector>

#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_image.h"
#include "scenes/theme_panel.h"
#include "tests/menu/shop_fixture.h"
#include "themes/theme.h"

namespace {

// The comparison is exact, with no tolerance, because the expected colours are read from the shop
// or from the theme list and are not computed again here.
bool SameColor(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

class ThemeUITest : public ShopFixture {
 protected:
  // The base set-up runs first because content, and the coin sprite taken from it, belong to the
  // fixture. Prices run from 100 for id 0 to 700 for id 6. The shop is not opened here, so a test
  // can first set the cash, the owned themes or the saved selection that the shop should find when
  // it starts.
  void SetUp() override {
    ShopFixture::SetUp();
    auto list = std::make_shared<ThemeList>();
    for (int i = 0; i < 7; ++i) {
      Theme theme;
      theme.price = 100 * (i + 1);
      theme.displayImage = content.hud.coin;
      theme.displayColor = {0.1f * static_cast<float>(i), 0.5f, 1, 1};
      list->list.push_back(theme);
    }
    content.themes = list;
  }
  // Sets shop, which Tile and the tag helpers dereference, so a test calls this before any of
  // them.
  void OpenShop() {
    Open([this](Object& canvasObject) { shop = &BuildThemePanel(canvasObject, content); });
  }
  // An id past the list makes at() throw, so a wrong id fails the test instead of reading beyond
  // the elements.
  ThemeUI::ThemeElement& Tile(size_t id) { return const_cast<ThemeUI::ThemeElement&>(shop->themeElements().at(id)); }
  // The tag's text and whether its colour is the state's.
  void ExpectTag(size_t id, const std::string& text, Color color) {
    // The trace names the tile, since one test checks many tiles through this same helper and a
    // failing line alone would not tell which.
    SCOPED_TRACE("tile " + std::to_string(id));
    EXPECT_EQ(Tile(id).cost->text, text);
    EXPECT_TRUE(SameColor(Tile(id).priceBackground->color, color));
  }
  // Takes the ids that are owned or selected and expects a price tag on the rest of the seven. Id
  // 6, for instance, must show "700<sprite=0>" in the buy colour.
  void ExpectOthersForSale(std::vector<size_t> except) {
    for (size_t id = 0; id < 7; ++id)
      if (std::find(except.begin(), except.end(), id) == except.end())
        ExpectTag(id, std::to_string(100 * (id + 1)) + "<sprite=0>", shop->buyColor);
  }

  ThemeUI* shop = nullptr;
};

TEST_F(ThemeUITest, AnEmptyStoreOwnsThemesZeroAndOneAndSelectsOne) {
  OpenShop();
  EXPECT_EQ(SavedValues::Current().GetInt("t0", 0), 1);
  EXPECT_EQ(SavedValues::Current().GetInt("t1", 0), 1);
  // Theme 2 is read with the default 0, so this holds both when nothing was saved for it and when
  // 0 was.
  EXPECT_EQ(SavedValues::Current().GetInt("t2", 0), 0);
  ExpectTag(0, "OWNED", shop->boughtColor);
  ExpectTag(1, "SELECTED", shop->selectedColor);
  ExpectOthersForSale({0, 1});
  EXPECT_EQ(shop->cashText->text, "100<sprite=0>");
  EXPECT_EQ(Tile(3).image->sprite, content.hud.coin);
  EXPECT_TRUE(SameColor(Tile(3).image->color, content.themes->list[3].displayColor));
}

TEST_F(ThemeUITest, SevenThemesMakeRowsOfThreeThreeAndOne) {
  OpenShop();
  ASSERT_EQ(shop->scrollContentHolder->ChildCount(), 3);
  const std::vector<int> tiles{3, 3, 1};
  for (int r = 0; r < 3; ++r) {
    Object* row = shop->scrollContentHolder->GetChild(r);
    EXPECT_TRUE(row->activeSelf());
    ASSERT_EQ(row->ChildCount(), tiles[static_cast<size_t>(r)]);
    for (int t = 0; t < row->ChildCount(); ++t) {
      // Ids run along the rows, so a tile's id is 3 * r + t: the single tile of row 2 is 3 * 2 + 0
      // = 6. Comparing addresses proves that the child is the very button the shop keeps for that
      // id.
      EXPECT_EQ(row->GetChild(t), &Tile(static_cast<size_t>(3 * r + t)).button->object());
      EXPECT_TRUE(row->GetChild(t)->activeSelf());
    }
  }
  EXPECT_EQ(Tile(6).button->object().name, "Theme6");
}

TEST_F(ThemeUITest, BuyingWithExactlyThePriceSelectsAtOnce) {
  Game::SetCash(300);  // theme 2's price
  OpenShop();
  // One click both buys and selects: 300 - 300 leaves 0, and the theme selected until now, number
  // 1, falls back to "OWNED".
  Tile(2).button->Click();
  EXPECT_EQ(Game::cash(), 0);
  EXPECT_TRUE(Tile(2).IsBought());
  EXPECT_EQ(ThemeUI::SelectedTheme(), 2);
  EXPECT_EQ(shop->cashText->text, "0<sprite=0>");
  ExpectTag(2, "SELECTED", shop->selectedColor);
  ExpectTag(1, "OWNED", shop->boughtColor);
  ExpectTag(0, "OWNED", shop->boughtColor);
  ExpectOthersForSale({0, 1, 2});
  // The refusal feedback needs a few frames before it shows, so the check for its absence waits as
  // long as the refusal test below does.
  Frames(5);
  EXPECT_FALSE(Swelling(shop->cashText));
}

TEST_F(ThemeUITest, OneLessThanThePricePlaysTheFeedbackAndChangesNothing) {
  // Theme 2 costs 300, so this is the largest cash that must still be refused.
  Game::SetCash(299);
  OpenShop();
  Tile(2).button->Click();
  Frames(5);
  EXPECT_TRUE(Swelling(shop->cashText));
  EXPECT_EQ(Game::cash(), 299);
  EXPECT_FALSE(Tile(2).IsBought());
  EXPECT_EQ(ThemeUI::SelectedTheme(), 1);
  EXPECT_EQ(SavedValues::Current().GetInt("st", -1), 1) << "as the shop's start stored it";
  ExpectTag(2, "300<sprite=0>", shop->buyColor);
}

TEST_F(ThemeUITest, SelectingAnOwnedTileAndTheSelectedOne) {
  // Ownership is saved before the shop opens, so the tile is already tagged as owned when it is
  // first checked.
  SavedProgress::SetThemeOwned(4, true);
  OpenShop();
  ExpectTag(4, "OWNED", shop->boughtColor);
  // Theme 4 costs 500 and the cash is 100, so this click can succeed only as a selection of an
  // owned theme, not as a purchase.
  Tile(4).button->Click();
  EXPECT_EQ(SavedValues::Current().GetInt("st", -1), 4);
  ExpectTag(4, "SELECTED", shop->selectedColor);
  ExpectTag(1, "OWNED", shop->boughtColor);
  Tile(4).button->Click();  // itself as the previous one: its look does not change
  ExpectTag(4, "SELECTED", shop->selectedColor);
  EXPECT_EQ(ThemeUI::SelectedTheme(), 4);
  Tile(0).button->Click();
  ExpectTag(0, "SELECTED", shop->selectedColor);
  ExpectTag(4, "OWNED", shop->boughtColor);
  EXPECT_EQ(Game::cash(), 100) << "selecting is free";
}

TEST_F(ThemeUITest, ASavedSelectionOutsideTheListMarksNoTileAndBuyingStillWorks) {
  // The ids end at 6, so 40 has no tile. The later purchase must then cope with a previous
  // selection that has no tag to set back to "OWNED".
  ThemeUI::SetSelectedTheme(40);
  Game::SetCash(1000);
  OpenShop();
  ExpectTag(1, "OWNED", shop->boughtColor);
  Tile(3).button->Click();
  EXPECT_EQ(ThemeUI::SelectedTheme(), 3);
  ExpectTag(3, "SELECTED", shop->selectedColor);
}

TEST_F(ThemeUITest, TheListCannotBeDraggedWhileThePanelScales) {
  OpenShop();
  Frame();
  EXPECT_TRUE(shop->scrollRect->enabled());
  // Values just below and just above 1 both switch the list off, so a scale that overshoots 1
  // blocks dragging as well. A frame runs after each change because the state is checked once the
  // shop has had its update.
  for (float x : {0.0f, 0.5f, 0.999f, 1.001f}) {
    SCOPED_TRACE(x);
    shop->object().SetLocalScale({x, 1, 1});
    Frame();
    EXPECT_FALSE(shop->scrollRect->enabled());
  }
  shop->object().SetLocalScale({1, 0.5f, 1});  // only x counts
  Frame();
  EXPECT_TRUE(shop->scrollRect->enabled());
}

TEST_F(ThemeUITest, ShowingThePanelAgainRefreshesTheCash) {
  OpenShop();
  shop->object().SetActive(false);
  // The cash changes while the panel is hidden, and no frame runs after it is shown, so the new
  // text must come from the activation itself.
  Game::SetCash(4321);
  shop->object().SetActive(true);
  EXPECT_EQ(shop->cashText->text, "4321<sprite=0>");
}

}  // namespace
