#pragma once
// ThemeUI: the theme shop. Every theme of the list is a tile in a scrolling grid, three to
// a row, in list order; a tile's price tag tells its state (its price, "OWNED" or
// "SELECTED"). Tapping a tile that is not owned buys it when the cash allows and selects
// it; tapping an owned tile selects it. Ownership, selection and cash live in the store:
// the shop keeps none of its own.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/template.h"
#include "util/saved_progress.h"

class Button;
class Label;
class Object;
class ScrollView;
class UiImage;
struct Theme;
struct ThemeList;

class ThemeUI : public Behaviour {
 public:
  // One theme's tile: its button (on the tile), the theme's picture (child 0), the price
  // tag's background (child 1) and text (child 2), and the theme's name (child 3).
  class ThemeElement {
   public:
    Button* button = nullptr;
    UiImage* image = nullptr;
    UiImage* priceBackground = nullptr;
    Label* cost = nullptr;
    Label* name = nullptr;
    int id = 0;

    ThemeElement() = default;
    ThemeElement(Object& tile, const Theme& theme, int id, Color selectedColor, Color boughtColor, Color buyColor);

    bool IsBought() const { return SavedProgress::ThemeOwned(id); }
    void SetIsBought(bool bought) const { SavedProgress::SetThemeOwned(id, bought); }
    int32_t GetPrice() const;
    // Marks this tile selected (and stores its id); the previous one, when given, goes
    // back to "OWNED".
    void Select(ThemeElement* lastSelectThemeElement);

   private:
    void SetTag(const std::string& text, Color color) const;

    const Theme* theme_ = nullptr;
    Color selectedColor_, boughtColor_, buyColor_;
  };

  std::shared_ptr<const ThemeList> themes;
  std::vector<std::string> names;  // each theme's name on its tile, by id (none past the end)
  TemplateRef themeItemCopy;  // one tile
  TemplateRef themeRowCopy;   // a row that lays out its tiles side by side
  Label* cashText = nullptr;
  Object* scrollContentHolder = nullptr;
  ScrollView* scrollRect = nullptr;
  Color selectedColor{0.98f, 0.73f, 0.18f, 1};
  Color boughtColor{0.27f, 0.81f, 0.62f, 1};
  Color buyColor{0.29f, 0.65f, 0.94f, 1};

  static int32_t SelectedTheme() { return SavedProgress::SelectedTheme(); }
  static void SetSelectedTheme(int32_t id) { SavedProgress::SetSelectedTheme(id); }

  // One tile per theme, index = theme id, once the shop has started.
  const std::vector<ThemeElement>& themeElements() const { return themeElements_; }

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  void ItemClicked(ThemeElement& element);
  void Buy(ThemeElement& element);
  void ShowCash() const;
  // The tile of the stored selection, or none when it names no theme of the list.
  ThemeElement* SelectedElement();

  std::vector<ThemeElement> themeElements_;
  Color cashColor_{1, 1, 1, 1};  // the cash label's own colour, which the feedback returns to
};
