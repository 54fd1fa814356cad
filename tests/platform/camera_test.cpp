// The orthographic camera's world/screen mapping on non-square screens, and Main().
#include <gtest/gtest.h>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/screen.h"

namespace {

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.AddScene(0, "Test", [](Scene&) {});
    engine.LoadScene(0);
  }
  // The screen size is static and outlives the fixture, so it is put back for whichever test runs
  // next.
  void TearDown() override { Screen::SetSize(540, 960); }
  // The default size of 5 shows 10 world units from bottom to top.
  Camera& AddCamera(Vec3 position = {}, float size = 5) {
    Object& o = engine.scene().CreateObject("Camera");
    o.SetPosition(position);
    auto* camera = o.AddBehaviour<Camera>();
    camera->orthographicSize = size;
    return *camera;
  }
  Engine engine;
};

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Sizes are in pixels, the position in world units, and orthographicSize is half the visible
// height in world units.
struct MappingCase {
  int widthPx, heightPx;
  Vec3 cameraPosition;
  float orthographicSize;
};

class CameraMappingTest : public CameraTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(CameraMappingTest, CentreEdgesAndRoundTrips) {
  const MappingCase c = GetParam();
  Screen::SetSize(c.widthPx, c.heightPx);
  Camera& camera = AddCamera(c.cameraPosition, c.orthographicSize);
  float w = static_cast<float>(c.widthPx), h = static_cast<float>(c.heightPx);
  Vec3 centre = c.cameraPosition;

  EXPECT_FLOAT_EQ(camera.Aspect(), w / h);
  // Depth is measured from the camera: the case with the camera at z = -10 still expects 0 here.
  ExpectNear(camera.WorldToScreenPoint(centre), {w / 2, h / 2, 0});
  // Screen y grows upwards, so the top edge is h and the bottom edge 0.
  ExpectNear(camera.WorldToScreenPoint(centre + Vec3{0, c.orthographicSize, 0}), {w / 2, h, 0});
  ExpectNear(camera.WorldToScreenPoint(centre - Vec3{0, c.orthographicSize, 0}), {w / 2, 0, 0});
  // Half the height times the aspect: 1000 x 500 with size 2.5 gives 5 units to each side.
  float halfWidthUnits = c.orthographicSize * w / h;
  ExpectNear(camera.WorldToScreenPoint(centre - Vec3{halfWidthUnits, c.orthographicSize, 0}), {0, 0, 0});
  ExpectNear(camera.WorldToScreenPoint(centre + Vec3{halfWidthUnits, 0, 0}), {w, h / 2, 0});
  ExpectNear(camera.ScreenToWorldPoint({w, h, 0}), centre + Vec3{halfWidthUnits, c.orthographicSize, 0});

  // Points outside the view must survive too: at 540 x 960 and size 5 the view reaches only 2.8125
  // units sideways and 5 up.
  for (Vec3 world : {Vec3{1.25f, -3.5f, 2}, Vec3{-7, 9, -1}, Vec3{0.1f, 0.2f, 0}})
    ExpectNear(camera.ScreenToWorldPoint(camera.WorldToScreenPoint(world)), world);
  // The tolerance is looser because these are pixels, with values up to 1920, where float rounding
  // is larger.
  for (Vec3 screen : {Vec3{0, 0, 0}, Vec3{17, 401, 3}, Vec3{w, h, 0}})
    ExpectNear(camera.WorldToScreenPoint(camera.ScreenToWorldPoint(screen)), screen, 1e-2f);
}

// The four cases come to 96, 50, 100 and 120 pixels per unit.
INSTANTIATE_TEST_SUITE_P(Screens, CameraMappingTest,
                         ::testing::Values(MappingCase{540, 960, {0, 0, 0}, 5},
                                           MappingCase{1000, 500, {0, 0, 0}, 5},
                                           MappingCase{1000, 500, {3, -2, -10}, 2.5f},
                                           MappingCase{1080, 1920, {-1, 4, 0}, 8}));

TEST_F(CameraTest, ExplicitViewportIgnoresScreenSize) {
  Screen::SetSize(540, 960);
  Camera& camera = AddCamera();
  // A viewport 100 high shows 10 units at 10 pixels each, so 5 units up from the middle at 50
  // lands on 100.
  ExpectNear(camera.WorldToScreenPoint({0, 5, 0}, {200, 100}), {100, 100, 0});
  EXPECT_FLOAT_EQ(camera.Aspect({200, 100}), 2.0f);
  // 960 pixels over 2 * 5 units.
  EXPECT_FLOAT_EQ(camera.PixelsPerUnit(960), 96.0f);
}

TEST_F(CameraTest, FollowsTheScreenWhenItChangesSize) {
  // The same camera, the window resized under it: the height in world units stays, the
  // width follows the new shape, and screen points map onto the new view.
  Screen::SetSize(540, 960);
  Camera& camera = AddCamera();
  // Read after the first SetSize, so that call is not counted below.
  const unsigned version = Screen::SizeVersion();
  struct Step {
    int widthPx, heightPx;
  };
  // Each size differs from the one before it, so each must raise the version by one.
  for (Step step : {Step{1024, 768}, Step{720, 1600}, Step{540, 960}}) {
    Screen::SetSize(step.widthPx, step.heightPx);
    const float w = static_cast<float>(step.widthPx), h = static_cast<float>(step.heightPx);
    EXPECT_FLOAT_EQ(camera.Aspect(), w / h);
    // At 1024 x 768 the right edge is 5 * 1024 / 768, about 6.67 units, while the top stays at 5.
    ExpectNear(camera.ScreenToWorldPoint({w, h, 0}), {5 * w / h, 5, 0});
    ExpectNear(camera.WorldToScreenPoint({0, -5, 0}), {w / 2, 0, 0});
  }
  EXPECT_EQ(Screen::SizeVersion(), version + 3) << "one change of size per resize";
  Screen::SetSize(540, 960);
  EXPECT_EQ(Screen::SizeVersion(), version + 3) << "the same size again is no change";
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraOnAShownObject) {
  EXPECT_EQ(Camera::Main(), nullptr);
  // Creation order decides which camera wins, so the two that must be passed over are made first.
  Camera& hidden = AddCamera();
  Camera& disabled = AddCamera();
  Camera& first = AddCamera();
  Camera& second = AddCamera();
  hidden.object().SetActive(false);
  disabled.SetEnabled(false);
  EXPECT_EQ(Camera::Main(), &first);
  first.object().SetActive(false);
  EXPECT_EQ(Camera::Main(), &second);
  // Shown again, the oldest camera takes over from the second, so Main() does not stay with its
  // earlier answer.
  hidden.object().SetActive(true);
  EXPECT_EQ(Camera::Main(), &hidden);
  EXPECT_EQ(Camera::Main(engine.scene()), &hidden);
}

TEST_F(CameraTest, MainIsNullWithoutAScene) {
  // This engine is given no scene at all, and Main() must answer null rather than fail.
  Engine empty;
  EXPECT_EQ(Camera::Main(), nullptr);
}

}  // namespace
