#pragma once
// ThemeUI: the theme shop, and the saved selection and ownership of themes.

#include <cstdint>

#include "platform/behaviour.h"
#include "util/saved_progress.h"

class ThemeUI : public Behaviour {
 public:
  // One theme's tile in the shop; knows whether its theme is owned.
  class ThemeElement : public Behaviour {
   public:
    int id = 0;
    bool IsBought() const { return SavedProgress::ThemeOwned(id); }
    void SetIsBought(bool bought) const { SavedProgress::SetThemeOwned(id, bought); }
  };

  static int32_t SelectedTheme() { return SavedProgress::SelectedTheme(); }
  static void SetSelectedTheme(int32_t id) { SavedProgress::SetSelectedTheme(id); }
};
