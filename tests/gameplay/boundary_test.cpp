// The walls around the play field.
#include <gtest/gtest.h>

#include "gameplay/boundary.h"
#include "platform/camera.h"
#include "platform/collider2d.h"
#include "platform/engine.h"
#include "platform/screen.h"

namespace {

TEST(BoundaryTest, WallsSitJustOutsideTheVisibleArea) {
  Screen::SetSize(540, 960);
  Engine engine;
  Boundary* boundary = nullptr;
  engine.AddScene(0, "walls", [&](Scene& scene) {
    scene.CreateObject("Main Camera").AddBehaviour<Camera>()->orthographicSize = 5;
    boundary = scene.CreateObject("Boundary").AddBehaviour<Boundary>();
    boundary->left = scene.CreateObject("L").AddBehaviour<BoxCollider2D>();
    boundary->right = scene.CreateObject("R").AddBehaviour<BoxCollider2D>();
    boundary->top = scene.CreateObject("T").AddBehaviour<BoxCollider2D>();
    boundary->bottom = scene.CreateObject("B").AddBehaviour<BoxCollider2D>();
  });
  engine.LoadScene(0);
  engine.RunFrame(0.02f);
  struct Case {
    BoxCollider2D* wall;
    Vec2 position, size;
  };
  for (Case c : {Case{boundary->left, {-3.3125f, 0}, {1, 11}}, Case{boundary->right, {3.3125f, 0}, {1, 11}},
                 Case{boundary->top, {0, 5.5f}, {6.625f, 1}}, Case{boundary->bottom, {0, -5.5f}, {6.625f, 1}}}) {
    EXPECT_NEAR(c.wall->object().Position().x, c.position.x, 1e-5) << c.wall->object().name;
    EXPECT_NEAR(c.wall->object().Position().y, c.position.y, 1e-5) << c.wall->object().name;
    EXPECT_NEAR(c.wall->size.x, c.size.x, 1e-5) << c.wall->object().name;
    EXPECT_NEAR(c.wall->size.y, c.size.y, 1e-5) << c.wall->object().name;
  }
  Screen::SetSize(1000, 500);  // a later change of shape does not move them
  engine.RunFrame(0.02f);
  EXPECT_NEAR(boundary->left->object().Position().x, -3.3125f, 1e-5);
}

}  // namespace
