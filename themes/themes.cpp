/*
 * Resolves the selected theme and applies it, to the background once at scene start and to an
 * enemy on each AddTheme call. Both paths begin at SelectedTheme, which reads the preview override
 * or the store afresh. ThemeForNewEnemy then swaps a skinless selection for one that can dress an
 * enemy, and Dress copies its settings onto the enemy's behaviours.
 */
#include "themes/themes.h"

#include <vector>

#include "gameplay/enemy.h"
#include "platform/behaviour_registry.h"
#include "platform/image.h"
#include "platform/object.h"
#include "platform/rigidbody2d.h"
#include "platform/scene.h"
#include "platform/sprite_renderer.h"
#include "themes/effects/mask.h"
#include "util/functions.h"
#include "util/saved_progress.h"

bool Themes::ThemeIsBought(int id) { return SavedProgress::ThemeOwned(id); }

const Theme* Themes::SelectedTheme() const {
  if (!themes || themes->list.empty()) return nullptr;
  // The test is for presence, not value, so a preview of theme 0 still overrides the store.
  const int32_t id = previewTheme ? *previewTheme : SavedProgress::SelectedTheme();
  // A stored id outside the list (old data, a shorter list) falls back to the first theme.
  if (id < 0 || static_cast<size_t>(id) >= themes->list.size()) return &themes->list[0];
  return &themes->list[static_cast<size_t>(id)];
}

void Themes::Start() {
  // Static state outlives a scene, so the flag is cleared before the early return can skip it.
  Mask::backgroundSpawned = false;
  const Theme* theme = SelectedTheme();
  if (!theme || !background) return;
  if (theme->background) {
    background->sprite = theme->background;
    background->pixelsPerUnitMultiplier = theme->pixelsPerUnit;
  }
  background->color = theme->backgroundColor;
}

const Theme* Themes::ThemeForNewEnemy() const {
  const Theme* theme = SelectedTheme();
  // Null means no list or an empty one, so past this point list[0] exists.
  if (!theme) return nullptr;
  if (!theme->HasSkin()) {
    std::vector<const Theme*> owned;
    for (size_t i = 0; i < themes->list.size(); ++i)
      if (ThemeIsBought(static_cast<int>(i))) owned.push_back(&themes->list[i]);
    // With nothing owned yet there is nothing to pick from: the first theme dresses it.
    theme = owned.empty() ? &themes->list[0] : Functions::RandomlySelect(owned);
  }
  // An owned theme may itself have no skin, so the random pick is checked again.
  if (!theme->HasSkin()) theme = &themes->list[0];
  return theme;
}

void Themes::AddTheme(Enemy& enemy) {
  if (const Theme* theme = ThemeForNewEnemy()) Dress(enemy, *theme);
}

void Themes::Dress(Enemy& enemy, const Theme& chosen) {
  const Theme* theme = &chosen;
  Object& body = enemy.object();
  enemy.theme = theme;
  enemy.popSound = theme->sound;

  // Difficulty 1 maps to slot 0. Difficulty 0 wraps to a huge index, which the size checks below
  // reject, leaving sprite and tint unchanged.
  const size_t slot = static_cast<size_t>(enemy.difficulty - 1);
  if (auto* sprite = body.GetBehaviour<SpriteRenderer>()) {
    if (theme->singleSkin)
      sprite->sprite = theme->singleSkin;
    else if (slot < theme->difficultySkins.size())
      sprite->sprite = theme->difficultySkins[slot];
    if (slot < theme->difficultyColors.size()) sprite->color = theme->difficultyColors[slot];
  }
  if (!theme->behaviourName.empty()) BehaviourRegistry::AddByName(body, theme->behaviourName);
  if (theme->childPrefab) scene().Instantiate(*theme->childPrefab, &body);
  if (theme->explosion) enemy.enemyExplosionPrefab = theme->explosion;
  if (auto* rb = body.GetBehaviour<Rigidbody2D>()) {
    rb->freezeRotation = theme->freezeRotation;
    rb->gravityScale = theme->gravity;
  }
}
