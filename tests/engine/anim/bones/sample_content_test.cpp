// The sample game's bone-animated islander: both animations load cleanly, share their bones,
// and name part images that the build paints.
#include <filesystem>
#include <string>

#include "engine/anim/bones/biped_animation.h"
#include "engine/anim/bones/biped_instance.h"
#include "tests/engine/anim/bones/bones_fixture.h"

namespace bones_test {
namespace {

TEST_F(BonesTest, SampleIslanderLoadsAndPlays) {
  const std::string anim = std::string(VELANDRA_SOURCE_DIR) + "/content/game/anim/";
  bones::BipedAnimationSet set;
  set.LoadScript(anim + "islander_idle.sbp");
  set.LoadScript(anim + "islander_walk.sbp");
  EXPECT_FALSE(log().Contains("has no animations")) << log().All();
  const bones::BipedAnimation* idle = set.Find("islander_idle");
  const bones::BipedAnimation* walk = set.Find("islander_walk");
  ASSERT_NE(idle, nullptr) << log().All();
  ASSERT_NE(walk, nullptr) << log().All();
  EXPECT_EQ(idle->FrameCount, 30);
  EXPECT_EQ(walk->FrameCount, 16);
  ASSERT_EQ(idle->BoneCount, walk->BoneCount);
  for (int b = 0; b < idle->BoneCount; ++b) {
    const bones::BipedBone& i = idle->Bones[static_cast<size_t>(b)];
    const bones::BipedBone& w = walk->Bones[static_cast<size_t>(b)];
    EXPECT_EQ(i.Hash, w.Hash) << i.Name;
    EXPECT_STREQ(i.DefaultImg, w.DefaultImg);
    const std::filesystem::path image = std::filesystem::path(VELANDRA_BINARY_DIR) / "content-generated" / i.DefaultImg;
    EXPECT_TRUE(std::filesystem::exists(image)) << image;
    for (const bones::BipedKey& k : w.Keys) EXPECT_EQ(k.Flags, 1u);
  }
  // The feet stay near the figure's position: nothing reaches below it.
  EXPECT_LE(walk->Max.y, 0.0f);
  EXPECT_GT(walk->Min.y, -0.2f);
}

}  // namespace
}  // namespace bones_test
