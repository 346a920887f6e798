// A particle group whose sprite's image does not decode draws nothing, on the real GL renderer:
// not its particles in whatever texture was bound before.
#include <gtest/gtest.h>

#include "engine/anim/particles/part2d.h"
#include "tests/engine/anim/damaged_image_fixture.h"

namespace anim_test {
namespace {

class ParticlesDamagedImage : public DamagedImageFixture {
 protected:
  ParticlesDamagedImage() : DamagedImageFixture("velandra_particles_damaged") {}
};

// The same group with the whole picture shows red where the check looks; with the damaged one
// nothing is drawn on any frame, though the panel's green texture is still bound.
TEST_F(ParticlesDamagedImage, AGroupWhoseImageDoesNotDecodeDrawsNothing) {
  for (const char* image : {"whole", "broken"}) {
    SCOPED_TRACE(image);
    part2d::Part2D system;
    part2d::PartGroup* group = system.CreateGroup();
    group->SetImage(image);
    group->SetMaxC(4);
    group->SetSize({0.4f, 0.4f}, {0.4f, 0.4f}, {0.4f, 0.4f}, {0.4f, 0.4f});
    group->SetLifespan({100.0f, 100.0f});
    ASSERT_NE(group->EmitWithDirection({0.6f, 0.5f}, {0.0f, 0.001f}), nullptr);
    for (int frame = 0; frame < 3; ++frame) {
      ClearAndDrawPanel();
      system.Render({0.0f, 0.0f}, 1.0f);
      if (std::string(image) == "whole") {
        EXPECT_GT(DrawnPixels(), 100) << "the check cannot see the particles";
      } else {
        EXPECT_EQ(DrawnPixels(), 0) << "frame " << frame << ": drawn in the texture bound before";
      }
    }
  }
}

}  // namespace
}  // namespace anim_test
