/*
 * Lays out a still display of the enemy themes, one row per theme that has a skin, each split into
 * a resting half and a held half. BuildThemeGallery measures the rows, then places a background
 * and ten enemies in each. Enemies are sized and stilled before they are dressed, and the held
 * ones get a GalleryHold that drives their effect every frame.
 */
#include "scenes/theme_gallery.h"

#include <algorithm>
#include <vector>

#include "gameplay/enemy.h"
#include "platform/camera.h"
#include "platform/object.h"
#include "platform/physics2d.h"
#include "platform/rigidbody2d.h"
#include "platform/scene.h"
#include "platform/sprite_renderer.h"
#include "scenes/content.h"
#include "gameplay/effect.h"
#include "themes/themes.h"

namespace {
constexpr float kCameraSize = 5;
// 5 * 2 * 9 / 16 = 5.625; the float comes first, so 9 / 16 is never an integer division.
constexpr float kFieldWidth = kCameraSize * 2 * 9 / 16;  // the portrait view's width in world units
constexpr int kColumns = 10;                              // five resting, five held
constexpr int kBackgroundOrder = -10;
// The top of the view is left to the object the Mask theme hangs there (its bunting).
constexpr float kTopMargin = 1.1f;

// Gallery size of difficulty d in a row of the given height: growing kind by kind, as in play.
float EnemySize(int difficulty, float rowHeight) {
  // The tighter of column width and row height decides. With five rows the height is 1.78 and the
  // column 0.5625, so difficulty 1 gets 0.725 * 0.5625 = 0.41 and difficulty 5 gets 0.985 * 0.5625
  // = 0.55, still inside its cell.
  const float cell = std::min(kFieldWidth / kColumns, rowHeight);
  return cell * (0.66f + 0.065f * static_cast<float>(difficulty));
}

void AddRowBackground(Scene& scene, const Theme& theme, float y, float rowHeight) {
  if (!theme.background) return;
  Object& row = scene.CreateObject("Row background");
  auto* sprite = row.AddBehaviour<SpriteRenderer>();
  sprite->sprite = theme.background;
  sprite->color = theme.backgroundColor;
  sprite->sortingOrder = kBackgroundOrder;
  const Vec2 size = theme.background->SizeUnits();
  // The scale below divides by both sides.
  if (size.x <= 0 || size.y <= 0) return;
  row.SetPosition({0, y, 0});
  row.SetLocalScale({kFieldWidth / size.x, rowHeight / size.y, 1});
}

void AddEnemy(Scene& scene, Themes& themes, const EnemyType& type, const Theme& theme, Vec2 at, float size,
              bool held) {
  Object& object = scene.Instantiate(*type.prefab, nullptr);
  object.SetPosition({at.x, at.y, 0});
  Enemy* enemy = object.GetBehaviour<Enemy>();
  if (!enemy) return;
  // Still, and at its gallery size: the scale-in and every effect work from startSize.
  enemy->startSize = size;
  enemy->thresholdSize = size * 3;
  enemy->maxRandomVelocity = 0;
  enemy->maxRandomAngularVelocity = 0;
  // Dressing comes after the sizes are set, since effects may read them.
  themes.Dress(*enemy, theme);
  // A kinematic body ignores forces and contacts, so neighbours can't push each other out of their
  // cells.
  if (auto* rb = object.GetBehaviour<Rigidbody2D>()) rb->bodyType = BodyType::Kinematic;
  if (held) object.AddBehaviour<GalleryHold>()->enemy = enemy;
}

}  // namespace

void GalleryHold::Update() {
  // A popped enemy is left alone.
  if (!enemy || enemy->dead) return;
  enemy->beingHeld = true;
  if (Effect* effect = enemy->effect()) effect->BeingHeld(value);
}

void BuildThemeGallery(Scene& scene, const GameContent& content) {
  Physics2D::Of(scene).gravity = {0, 0};
  Object& cameraObject = scene.CreateObject("Main Camera");
  auto* camera = cameraObject.AddBehaviour<Camera>();
  camera->orthographicSize = kCameraSize;
  camera->backgroundColor = {0.05f, 0.06f, 0.12f, 1};

  auto* themes = scene.CreateObject("Themes").AddBehaviour<Themes>();
  themes->themes = content.themes;

  // These point into content's own list, which keeps its order; skinless themes get no row.
  std::vector<const Theme*> shown;
  for (const Theme& theme : content.themes->list)
    if (theme.HasSkin()) shown.push_back(&theme);
  // With no rows the height would divide by zero, and with no enemy types the modulo would.
  if (shown.empty() || content.enemyTypes.empty()) return;

  const float rowHeight = (2 * kCameraSize - kTopMargin) / static_cast<float>(shown.size());
  const float cellWidth = kFieldWidth / kColumns;
  for (size_t row = 0; row < shown.size(); ++row) {
    const Theme& theme = *shown[row];
    // Row centres count up from the bottom edge: with four rows of 2.225, the first sits at -5 +
    // 1.1125 = -3.8875 and the last ends at 3.9, under the margin.
    const float y = -kCameraSize + rowHeight * (static_cast<float>(row) + 0.5f);
    AddRowBackground(scene, theme, y, rowHeight);
    for (int column = 0; column < kColumns; ++column) {
      // Columns 5 to 9 repeat 0 to 4, so column 7 is the held twin of column 2. With fewer than
      // five types the kinds wrap around: three types give 0, 1, 2, 0, 1.
      const size_t kind = static_cast<size_t>(column % 5) % content.enemyTypes.size();
      const EnemyType& type = content.enemyTypes[kind];
      const float x = -kFieldWidth / 2 + cellWidth * (static_cast<float>(column) + 0.5f);
      const int difficulty = static_cast<int>(kind) + 1;
      AddEnemy(scene, *themes, type, theme, {x, y}, EnemySize(difficulty, rowHeight), column >= 5);
    }
  }
}
