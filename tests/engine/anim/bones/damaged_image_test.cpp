// A bone whose sprite's image does not decode draws nothing, on the real GL renderer: not its band
// in whatever texture was bound before.
#include <gtest/gtest.h>

#include "engine/anim/bones/biped_animation.h"
#include "engine/anim/bones/biped_instance.h"
#include "tests/engine/anim/bones/bones_fixture.h"
#include "tests/engine/anim/damaged_image_fixture.h"

namespace anim_test {
namespace {

class BonesDamagedImage : public DamagedImageFixture {
 protected:
  BonesDamagedImage() : DamagedImageFixture("velandra_bones_damaged") {}
};

// The same figure with the whole picture shows red where the check looks; with the damaged one
// nothing is drawn on any frame, though the panel's green texture is still bound.
TEST_F(BonesDamagedImage, ABoneWhoseImageDoesNotDecodeDrawsNothing) {
  bones::BipedAnimationSet& library = bones::GetBipedAnimations();
  for (const char* image : {"whole", "broken"}) {
    SCOPED_TRACE(image);
    const std::string name = std::string("damaged_image_") + image;
    if (!library.Find(name))
      library.Add(name, bones_test::MakeAnimation(
                            name, {{"body", image, 1, 1, std::vector<bones_test::KeySpec>(4, {0, 0, 0, true})}})
                            .release());
    bones::BipedInstance figure;
    ASSERT_TRUE(figure.SetAnimation(name, false));
    figure.RefreshBoneImages();
    figure.Pos = math::Vec2(0.6f, 0.8f);
    figure.Scale = 3.0f;
    for (int frame = 0; frame < 3; ++frame) {
      ClearAndDrawPanel();
      figure.Render(math::Vec2(0.0f, 0.0f));
      if (std::string(image) == "whole") {
        EXPECT_GT(DrawnPixels(), 100) << "the check cannot see the bone";
      } else {
        EXPECT_EQ(DrawnPixels(), 0) << "frame " << frame << ": drawn in the texture bound before";
      }
    }
  }
}

}  // namespace
}  // namespace anim_test
