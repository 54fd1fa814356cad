// The walls around the play field, and the field that the walls, the spawner and the camera
// share at any output size: measured at the real size of the first frame, and again after
// the window is resized mid-run.
#include <cmath>
#include <string>

#include "gameplay/boundary.h"
#include "tests/gameplay/play_field.h"

namespace {

BoxCollider2D* MakeWall(Scene& scene, Object& parent, const char* name) {
  return scene.CreateObject(name, &parent).AddBehaviour<BoxCollider2D>();
}

class BoundaryTest : public PlayField {
 protected:
  void Build(Scene& scene) override {
    PlayField::Build(scene);
    Object& walls = scene.CreateObject("Boundary");
    boundary = walls.AddBehaviour<Boundary>();
    boundary->left = MakeWall(scene, walls, "Left");
    boundary->right = MakeWall(scene, walls, "Right");
    boundary->top = MakeWall(scene, walls, "Top");
    boundary->bottom = MakeWall(scene, walls, "Bottom");
  }

  // The walls around a view of halfWidth x 5 world units, each 1 thick: their inner faces
  // on the view's edges, top and bottom reaching over the corners.
  void ExpectWallsAround(float halfWidth, const std::string& where) {
    struct Wall {
      BoxCollider2D* wall;
      Vec2 position, size;
    };
    const float x = halfWidth + 0.5f, y = 5.5f;
    for (const Wall& w : {Wall{boundary->left, {-x, 0}, {1, 2 * y}}, Wall{boundary->right, {x, 0}, {1, 2 * y}},
                          Wall{boundary->top, {0, y}, {2 * x, 1}}, Wall{boundary->bottom, {0, -y}, {2 * x, 1}}}) {
      const std::string name = where + " " + w.wall->object().name;
      EXPECT_NEAR(w.wall->object().Position().x, w.position.x, 1e-4) << name;
      EXPECT_NEAR(w.wall->object().Position().y, w.position.y, 1e-4) << name;
      EXPECT_NEAR(w.wall->size.x, w.size.x, 1e-4) << name;
      EXPECT_NEAR(w.wall->size.y, w.size.y, 1e-4) << name;
    }
  }

  // Spawner, walls and camera all measure the view of the current screen.
  void ExpectOneField(int widthPx, int heightPx, const std::string& where) {
    const float halfWidth = 5.0f * static_cast<float>(widthPx) / static_cast<float>(heightPx);
    EXPECT_NEAR(spawner->HalfScreenWidth(), halfWidth, 1e-4) << where;
    EXPECT_FLOAT_EQ(spawner->HalfScreenHeight(), 5) << where;
    EXPECT_EQ(spawner->maxEnemyEntities, static_cast<int>(5 * halfWidth * 2 * 0.8f)) << where;
    ExpectWallsAround(halfWidth, where);
    const Vec3 corner = Camera::Main()->ScreenToWorldPoint(
        {static_cast<float>(widthPx), static_cast<float>(heightPx), 0});
    EXPECT_NEAR(corner.x, halfWidth, 1e-3) << where << ": the camera's top-right corner";
    EXPECT_NEAR(corner.y, 5, 1e-3) << where;
  }

  // Spawns many enemies and returns the largest |x| among them.
  float WidestSpawn(int spawns) {
    spawner->maxEnemyEntities = 10000;
    spawner->calculateMaxEntites = false;
    spawner->enemySpawnDelay = 0.001f;
    Frames(spawns);
    spawner->enemySpawnDelay = 1000;
    spawner->calculateMaxEntites = true;
    float widest = 0;
    for (Enemy* e : LiveEnemies()) widest = std::max(widest, std::abs(e->object().Position().x));
    return widest;
  }

  Boundary* boundary = nullptr;
};

struct SizeCase {
  int widthPx, heightPx;      // the real output, known from the first frame on
  int resizedWidthPx, resizedHeightPx;  // the window after a resize mid-run
};

class FieldSizeTest : public BoundaryTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FieldSizeTest, WallsSpawnerAndCameraMeasureTheRealOutputAndFollowAResize) {
  const SizeCase c = GetParam();
  // The scene was built while the screen still had the size asked for on the command line
  // (540 x 960); the device reports its real output before the first frame.
  Screen::SetSize(c.widthPx, c.heightPx);
  spawner->enemySpawnDelay = 1000;
  spawner->SetEnabled(true);
  Frame();
  ExpectOneField(c.widthPx, c.heightPx, "first frame");

  Random::Seed(7);
  const float halfWidth = 5.0f * static_cast<float>(c.widthPx) / static_cast<float>(c.heightPx);
  const float widest = WidestSpawn(80);
  EXPECT_LE(widest, halfWidth * 0.9f + 1e-4);
  EXPECT_GT(widest, halfWidth * 0.8f) << "spawns reach the outer parts of the whole view";

  Screen::SetSize(c.resizedWidthPx, c.resizedHeightPx);
  Frame();
  ExpectOneField(c.resizedWidthPx, c.resizedHeightPx, "after the resize");
  const float resizedHalfWidth = 5.0f * static_cast<float>(c.resizedWidthPx) / static_cast<float>(c.resizedHeightPx);
  for (Enemy* e : LiveEnemies())
    EXPECT_LE(std::abs(e->object().Position().x), resizedHalfWidth * 0.9f + 1e-3) << "kept inside the new view";
}

INSTANTIATE_TEST_SUITE_P(Sizes, FieldSizeTest,
                         ::testing::Values(SizeCase{1024, 768, 540, 960}, SizeCase{540, 960, 1280, 720},
                                           SizeCase{1080, 1920, 800, 800}, SizeCase{768, 1024, 720, 1600}),
                         [](const ::testing::TestParamInfo<SizeCase>& param) {
                           const SizeCase& c = param.param;
                           return std::to_string(c.widthPx) + "x" + std::to_string(c.heightPx) + "_then_" +
                                  std::to_string(c.resizedWidthPx) + "x" + std::to_string(c.resizedHeightPx);
                         });

TEST_F(BoundaryTest, WallsSitJustOutsideTheVisibleArea) {
  Frame();
  ExpectWallsAround(2.8125f, "540 x 960");  // the edge case: 3.3125 and 1 x 11, 5.5 and 6.625 x 1
}

TEST_F(BoundaryTest, ADisabledSpawnerPlacesBossesOnTheRealField) {
  // Game turns the spawner off before its first frame, so it never starts; a first wave
  // that is a boss wave must still spread its bosses over the view of the real output.
  Screen::SetSize(1024, 768);
  Frame();
  ASSERT_FALSE(spawner->started());
  Random::Seed(11);
  for (int wave = 0; wave < 10; ++wave) spawner->SpawnBossLevel(4, 5);
  EXPECT_NEAR(spawner->HalfScreenWidth(), 5.0f * 1024 / 768, 1e-4);
  float widest = 0;
  for (Enemy* e : LiveEnemies()) widest = std::max(widest, std::abs(e->object().Position().x));
  EXPECT_GT(widest, 2.8125f) << "beyond the half width of the 540 x 960 view the scene was built in";
  EXPECT_LE(widest, 5.0f * 1024 / 768 * 0.9f + 1e-4);
}

}  // namespace
