#pragma once
// Themes: dresses the play field. When the play scene starts it gives the background the
// selected theme's image and tint; for every enemy the spawner creates it applies a theme:
// sprite, tint, effect behaviour, decoration, explosion and two physics settings. The
// selection is read from the store on every call, so each enemy takes the current one.

#include <cstdint>
#include <memory>
#include <optional>

#include "gameplay/enemy_dresser.h"
#include "platform/behaviour.h"
#include "themes/theme.h"

class Enemy;
class Image;

class Themes : public Behaviour, public EnemyDresser {
 public:
  Themes() { SkipUpdates(); }

  std::shared_ptr<const ThemeList> themes;  // the same list as the theme shop's
  Image* background = nullptr;              // may be unset: the background is then left alone

  // A theme to try instead of the stored selection (the --theme flag); never written to
  // the store, so trying a theme neither buys nor selects it.
  static inline std::optional<int32_t> previewTheme;

  // True exactly when the store holds 1 under "t" + id.
  static bool ThemeIsBought(int id);
  // Must run right after the enemy is created and placed, before it starts.
  void AddTheme(Enemy& enemy) override;
  // Dresses the enemy in this theme: the steps of AddTheme after the theme is chosen (the
  // theme's sound becomes the enemy's pop sound).
  void Dress(Enemy& enemy, const Theme& theme);

 protected:
  void Start() override;

 private:
  // The theme at the stored selection; theme 0 when the selection is not in the list.
  const Theme* SelectedTheme() const;
  // The selected theme, or for one without skins a random owned theme, or theme 0.
  const Theme* ThemeForNewEnemy() const;
};
