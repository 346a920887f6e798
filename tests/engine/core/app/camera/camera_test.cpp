// Cameras: view basis, frustum planes, aspect from the device, frame bracketing, controllers.
#include <gtest/gtest.h>

#include "engine/core/app/camera/camera.h"
#include "tests/engine/render/render_fixture.h"

namespace {

// The tolerance is absolute, 1e-6 per component, which leaves room for rounding when a basis
// vector is normalised.
void ExpectVec(const math::Vec3& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-6f);
  EXPECT_NEAR(v.y, y, 1e-6f);
  EXPECT_NEAR(v.z, z, 1e-6f);
}

TEST(Camera, ViewBasisAndFrustum) {
  // From z = -20 towards the origin the direction is (0, 0, 20) / 20 = (0, 0, 1). Right is up x
  // forward, so +x points right while looking along +z: a left-handed basis.
  camera::FbCamera cam({0, 0, -20}, {0, 0, 0}, {0, 1, 0}, 45.0f, 1.0f, 1.0f, 100.0f);
  ExpectVec(cam.forward, 0, 0, 1);
  ExpectVec(cam.right, 1, 0, 0);
  ExpectVec(cam.up, 0, 1, 0);
  // A tilted eye keeps an orthonormal basis.
  cam.SetView({0, 20, -20}, {0, 0, 0}, {0, 1, 0});
  // The eye at (0, 20, -20) looks along (0, -20, 20), whose length is 28.28, so each part is 20 /
  // 28.28 = 0.7071.
  const float s = 0.70710677f;
  ExpectVec(cam.forward, 0, -s, s);
  ExpectVec(cam.right, 1, 0, 0);
  ExpectVec(cam.up, 0, s, s);
  // Read as n.p + w <= 0 inside, these bound x and y to -1..1 and z to 0..1. They stay
  // axis-aligned after the tilt above, so they describe the clip volume and not world space.
  const float planes[6][4] = {{-1, 0, 0, -1}, {1, 0, 0, -1}, {0, 1, 0, -1},
                              {0, -1, 0, -1}, {0, 0, -1, 0}, {0, 0, 1, -1}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(cam.frustum[i].x, planes[i][0]) << i;
    EXPECT_FLOAT_EQ(cam.frustum[i].y, planes[i][1]) << i;
    EXPECT_FLOAT_EQ(cam.frustum[i].z, planes[i][2]) << i;
    EXPECT_FLOAT_EQ(cam.frustum[i].w, planes[i][3]) << i;
  }
  EXPECT_EQ(cam.clearColor, 0xFF000000u);
}

struct CountingController : camera::CameraController {
  // The count lives outside the controller, so it can still be read once the camera has deleted
  // the object.
  explicit CountingController(int* deaths) : deaths(deaths) {}
  ~CountingController() override { ++*deaths; }
  void Update(camera::AbstractCamera&, float dt) override { total += dt; }
  int* deaths;
  float total = 0;
};

TEST(Camera, ControllerIsOwnedAndReplaced) {
  int deaths = 0;
  camera::FbCamera cam({0, 0, -20}, {0, 0, 0}, {0, 1, 0}, 45.0f, 1.0f, 1.0f, 100.0f);
  auto* c = new CountingController(&deaths);
  cam.SetController(c);
  cam.Update(0.25f);
  EXPECT_FLOAT_EQ(c->total, 0.25f);
  // This deletes c, so c->total must be read before it.
  cam.SetController(nullptr);
  EXPECT_EQ(deaths, 1);
  cam.Update(1.0f);  // nothing to move it
}

TEST(Camera, BeginFailsWithoutAFrame) {
  ASSERT_EQ(GetGraphics(), nullptr);
  camera::FbCamera cam({0, 0, -20}, {0, 0, 0}, {0, 1, 0}, 45.0f, 1.0f, 1.0f, 100.0f);
  EXPECT_FALSE(cam.Begin(true));
  CreateGraphics();  // a renderer without a device cannot begin a frame either
  EXPECT_FALSE(cam.Begin(true));
  DestroyGraphics();
}

class CameraFrameTest : public render_test::GraphicsTest {};

TEST_F(CameraFrameTest, AspectFromDeviceAndClearColour) {
  // The 7.0 passed here must give way to the device's 64 / 48 = 1.333.
  camera::FbCamera cam({0, 0, -20}, {0, 0, 0}, {0, 1, 0}, 45.0f, 7.0f, 1.0f, 100.0f);
  EXPECT_EQ(cam.viewportWidth, 64);
  EXPECT_FLOAT_EQ(cam.aspect, 64.0f / 48.0f);
  cam.clearColor = 0xFF204060;
  ASSERT_TRUE(cam.Begin(true));
  EXPECT_EQ(Pixel(5, 5), 0xFF204060u);
  // White would show if Begin(false) cleared; the old colour proves that it keeps the picture.
  cam.clearColor = 0xFFFFFFFF;
  ASSERT_TRUE(cam.Begin(false));
  EXPECT_EQ(Pixel(5, 5), 0xFF204060u);
  EXPECT_TRUE(cam.End());
  EXPECT_EQ(g->FrameCounter(), 1);
}

}  // namespace
