// Playing bone animations: sampling, timing, ordering, drawing and hit tests, on hand-made
// animations added to the library under names of their own.
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/bones/biped_animation.h"
#include "engine/anim/bones/biped_instance.h"
#include "tests/engine/anim/bones/bones_fixture.h"

namespace bones_test {
namespace {

using bones::BipedInstance;

// Adds a hand-made animation to the library once; the library lives for the whole process.
void Publish(const std::string& name, const std::vector<BoneSpec>& specs) {
  bones::BipedAnimationSet& library = bones::GetBipedAnimations();
  if (library.Find(name)) return;
  library.Add(name, MakeAnimation(name, specs).release());
}

std::vector<KeySpec> Still(int frames, float x, float y, float rot) {
  return std::vector<KeySpec>(static_cast<size_t>(frames), KeySpec{x, y, rot, true});
}

class RecordingDebugDraw : public bones::BoneDebugDraw {
 public:
  void AddLine2D(const math::Vec2& a, const math::Vec2& b, uint32_t colour) override {
    lines.push_back({a, b, colour});
  }
  void AddBox2D(const math::Vec2& a, const math::Vec2& b, uint32_t colour) override { boxes.push_back({a, b, colour}); }
  struct Shape {
    math::Vec2 a, b;
    uint32_t colour;
  };
  std::vector<Shape> lines, boxes;
};

class BipedTest : public BonesTest {
 protected:
  void SetUp() override {
    BonesTest::SetUp();
    gfx().AddImageFile("img/arm.png", 16, 64);
    gfx().AddImageFile("img/body.png", 32, 96);
    Publish("pose", {{"arm",
                      "img/arm.png",
                      1,
                      1,
                      {{0, 0, 0, true}, {0, 0, 0, true}, {0.1f, 0.2f, 0, true}, {0.3f, 0.4f, 90, false}}}});
    Publish("two", {{"body", "img/body.png", 1, 3, Still(10, 0, 0, 0)},
                    {"arm", "img/arm.png", 2, 2, Still(10, 0.05f, -0.1f, 0)},
                    {"leg", "", 3, 1, Still(10, 0, 0, 180)}});
    Publish("noarm", {{"body", "img/body.png", 1, 1, Still(4, 0, 0, 0)}});
    Publish("empty", {{"body", "img/body.png", 1, 1, {}}});
  }
  // Drawn bands by the texture size they carry.
  int DrawsOf(const std::string& image) {
    int n = 0;
    for (const auto& d : gfx().draws)
      if (d.texture && d.texture->width == (image == "arm" ? 16 : 32)) ++n;
    return n;
  }
};

TEST_F(BipedTest, PoseBlendsPositionAndDirectionBetweenKeys) {
  BipedInstance b;
  ASSERT_TRUE(b.SetAnimation("pose", false));
  const bones::BoneSprite& arm = *b.GetBoneSprites()[0];
  struct Case {
    float time;
    math::Vec2 position, direction;
  } cases[] = {
      {0.0f, {0, 0}, {0, -1}},
      // Keys 2 and 3 at 0 and 90 degrees: the normalised blend, not the direction of 22.5 degrees.
      {2.25f, {0.15f, 0.25f}, {-0.25f / std::sqrt(0.625f), -0.75f / std::sqrt(0.625f)}},
      // After the last key comes the first.
      {3.5f, {0.15f, 0.2f}, {-1.0f / std::sqrt(2.0f), -1.0f / std::sqrt(2.0f)}},
  };
  for (const Case& c : cases) {
    b.Time = c.time;
    math::Vec2 p, d;
    ASSERT_TRUE(b.ComputeBonePose(arm, p, d));
    EXPECT_NEAR(p.x, c.position.x, 1e-4f) << c.time;
    EXPECT_NEAR(p.y, c.position.y, 1e-4f) << c.time;
    EXPECT_NEAR(d.x, c.direction.x, 1e-3f) << c.time;
    EXPECT_NEAR(d.y, c.direction.y, 1e-3f) << c.time;
  }
  // Scale and mirroring apply to the offset; mirroring to the direction too.
  b.Time = 2.25f;
  b.Scale = 2.0f;
  b.SetMirrored(true);
  math::Vec2 p, d;
  b.ComputeBonePose(arm, p, d);
  EXPECT_NEAR(p.x, -0.3f, 1e-4f);
  EXPECT_NEAR(p.y, 0.5f, 1e-4f);
  EXPECT_NEAR(d.x, 0.25f / std::sqrt(0.625f), 1e-3f);
}

TEST_F(BipedTest, UpdateReportsTheWrapAndKeepsTimeWithinTheLoop) {
  BipedInstance b;
  ASSERT_TRUE(b.SetAnimation("two", false));
  b.Time = 9.5f;
  EXPECT_FALSE(b.Update(1.0f / 30.0f));  // frame 9 to frame 0
  EXPECT_NEAR(b.Time, 0.5f, 1e-4f);
  EXPECT_TRUE(b.Update(1.0f / 30.0f));
  EXPECT_NEAR(b.Time, 1.5f, 1e-4f);
  // Far into a long run the time still moves by a step.
  b.Time = 33554432.0f;  // 2^24 * 2: a float here cannot move by half a frame
  b.Update(0.5f / 30.0f);
  EXPECT_NEAR(b.Time, 2.5f, 1e-3f);
  // Owners may write odd times.
  for (float t : {-3.25f, NAN, INFINITY}) {
    b.Time = t;
    b.Update(0.0f);
    EXPECT_GE(b.Time, 0.0f);
    EXPECT_LT(b.Time, 10.0f);
  }
  EXPECT_NEAR(
      [&] {
        b.Time = -3.25f;
        b.Update(0.0f);
        return b.Time;
      }(),
      6.75f, 1e-4f);
}

TEST_F(BipedTest, SetAnimationIgnoresTheSameNameUnlessForcedAndUnknownNamesDrawNothing) {
  BipedInstance b;
  EXPECT_TRUE(b.SetAnimation("anim/Two.sbp", false));  // looked up without folder and extension
  EXPECT_EQ(b.AnimationName, "anim/Two.sbp");
  b.Time = 4.0f;
  EXPECT_FALSE(b.SetAnimation("ANIM/two.SBP", false));
  EXPECT_EQ(b.Time, 4.0f);
  EXPECT_TRUE(b.SetAnimation("ANIM/two.SBP", true));
  EXPECT_EQ(b.Time, 0.0f);
  EXPECT_EQ(b.GetBoneSprites().size(), 3u);

  b.RefreshBoneImages();
  EXPECT_FALSE(b.SetAnimation("nosuch", false));
  EXPECT_EQ(b.Animation, nullptr);
  for (const auto& s : b.GetBoneSprites()) EXPECT_EQ(s->Bone, nullptr);
  EXPECT_TRUE(b.Update(1.0f));
  b.Render(math::Vec2());
  EXPECT_TRUE(gfx().draws.empty());
  EXPECT_FLOAT_EQ(b.GetDuration(), 1.0f);
}

TEST_F(BipedTest, DrawsOneBandPerVisibleBoneWithAnImageInSortOrder) {
  BipedInstance b;
  b.SetAnimation("two", false);
  b.RefreshBoneImages();
  b.Pos = math::Vec2(0.5f, 0.5f);
  b.Colour = 0x80FF0000u;
  b.Render(math::Vec2());
  // "leg" has no image: body then arm, by their left keys.
  ASSERT_EQ(gfx().draws.size(), 2u);
  EXPECT_EQ(gfx().draws[0].texture->width, 32);
  EXPECT_EQ(gfx().draws[1].texture->width, 16);
  for (const auto& d : gfx().draws) {
    EXPECT_EQ(d.kind, kPrimTriangleList);
    ASSERT_EQ(d.vertices.size(), 12u);
    for (const ScreenVertex& v : d.vertices) EXPECT_EQ(v.color, 0x80FF0000u);
  }
  // The arm starts at Pos + (0.05 * 4/3, -0.1) of the screen and runs 64 pixels up, 16 wide.
  float l, t, r, bottom;
  gfx().draws[1].Bounds(l, t, r, bottom);
  const float startX = (0.5f + 0.05f * 1024.0f / 768.0f) * 1024.0f, startY = (0.5f - 0.1f) * 768.0f;
  EXPECT_NEAR(l, startX - 8.0f, 0.01f);
  EXPECT_NEAR(r, startX + 8.0f, 0.01f);
  EXPECT_NEAR(bottom, startY, 0.01f);
  EXPECT_NEAR(t, startY - 64.0f, 0.01f);

  // Mirrored: the right keys order the bones (arm 2 before body 3), the offset and U flip.
  gfx().ClearRecords();
  b.SetMirrored(true);
  b.Render(math::Vec2(0.25f, 0.0f));
  ASSERT_EQ(gfx().draws.size(), 2u);
  EXPECT_EQ(gfx().draws[0].texture->width, 16);
  gfx().draws[0].Bounds(l, t, r, bottom);
  const float mirroredX = (0.25f - 0.05f * 1024.0f / 768.0f) * 1024.0f;
  EXPECT_NEAR((l + r) * 0.5f, mirroredX, 0.01f);
  EXPECT_FLOAT_EQ(gfx().draws[0].vertices[5].u, 1.0f);
  EXPECT_FLOAT_EQ(gfx().draws[0].vertices[8].u, 0.0f);
  // Back again: the left order returns; the same value twice changes nothing.
  b.SetMirrored(false);
  b.SetMirrored(false);
  EXPECT_EQ(b.GetBoneSprites()[0]->Name, "body");
}

TEST_F(BipedTest, HiddenKeysHideTheBandButNotItsHits) {
  BipedInstance b;
  b.SetAnimation("pose", false);
  b.RefreshBoneImages();
  b.Time = 3.0f;  // key 3 has bit 0 clear
  b.Render(math::Vec2());
  EXPECT_TRUE(gfx().draws.empty());
  math::Vec2 min, max;
  EXPECT_TRUE(b.GetBounds(min, max));
  b.Time = 2.0f;
  b.Render(math::Vec2());
  EXPECT_EQ(gfx().draws.size(), 1u);
}

// Switching to an animation without a bone must not keep drawing that bone with the
// previous animation's keys.
TEST_F(BipedTest, BoneMissingFromTheNewAnimationIsNotDrawn) {
  BipedInstance b;
  b.SetAnimation("two", false);
  b.RefreshBoneImages();
  b.Render(math::Vec2());
  EXPECT_EQ(DrawsOf("arm"), 1);
  gfx().ClearRecords();
  ASSERT_TRUE(b.SetAnimation("noarm", false));
  b.RefreshBoneImages();
  EXPECT_EQ(b.GetBoneSprites().size(), 3u);  // sprites stay for a later switch back
  b.Render(math::Vec2());
  EXPECT_EQ(DrawsOf("arm"), 0);
  EXPECT_EQ(DrawsOf("body"), 1);
  b.SetAnimation("two", false);
  b.Render(math::Vec2());
  EXPECT_EQ(DrawsOf("arm"), 1);
}

TEST_F(BipedTest, HitTestMatchesTheDrawnBand) {
  BipedInstance b;
  b.SetAnimation("pose", false);
  b.RefreshBoneImages();
  b.Pos = math::Vec2(0.5f, 0.5f);
  b.Time = 0.0f;
  b.Render(math::Vec2());
  ASSERT_EQ(gfx().draws.size(), 1u);
  float l, t, r, bottom;
  gfx().draws[0].Bounds(l, t, r, bottom);
  auto fraction = [](float px, float py) { return math::Vec2(px / 1024.0f, py / 768.0f); };
  // Just inside each drawn corner hits; just outside the band misses.
  EXPECT_TRUE(b.HitTest(fraction(l + 1.0f, t + 1.0f)));
  EXPECT_TRUE(b.HitTest(fraction(r - 1.0f, bottom - 1.0f)));
  EXPECT_TRUE(b.HitTest(fraction(r - 1.0f, t + 1.0f)));
  EXPECT_FALSE(b.HitTest(fraction(r + 1.0f, t + 1.0f)));
  EXPECT_FALSE(b.HitTest(fraction(l - 1.0f, bottom - 1.0f)));
  EXPECT_FALSE(b.HitTest(fraction((l + r) * 0.5f, t - 1.0f)));
}

TEST_F(BipedTest, BoundsFallBackToTheAnimationBox) {
  BipedInstance b;
  math::Vec2 min, max;
  EXPECT_FALSE(b.GetBounds(min, max));
  EXPECT_FLOAT_EQ(min.x, 1000.0f);
  EXPECT_FLOAT_EQ(max.y, -1000.0f);
  b.SetAnimation("two", false);  // no images loaded yet
  EXPECT_FALSE(b.GetBounds(min, max));
  EXPECT_FLOAT_EQ(min.x, -0.1f);
  EXPECT_FLOAT_EQ(max.x, 0.1f);
  math::Vec2 boxMin(7, 7), boxMax(7, 7);
  b.GetAnimationBox(boxMin, boxMax);
  EXPECT_FLOAT_EQ(boxMin.y, -0.2f);
  b.RefreshBoneImages();
  ASSERT_TRUE(b.GetBounds(min, max));
  // The arm: from (0.05, -0.1) up by 64 / 768, padded by a quarter of (width + height).
  const float h = 64.0f / 768.0f, pad = (16.0f / 1024.0f + h) * 0.25f;
  EXPECT_NEAR(min.y, -0.1f - h - pad, 1e-4f);
}

TEST_F(BipedTest, AnimationWithoutFramesIsNotPlayed) {
  BipedInstance b;
  EXPECT_TRUE(b.SetAnimation("empty", false));
  b.RefreshBoneImages();
  EXPECT_TRUE(b.Update(1.0f));
  b.Render(math::Vec2());
  EXPECT_TRUE(gfx().draws.empty());
  EXPECT_FALSE(b.HitTest(math::Vec2(0.5f, 0.9f)));
  math::Vec2 min, max;
  b.GetBounds(min, max);
}

TEST_F(BipedTest, DebugShapesGoToTheRegisteredSink) {
  RecordingDebugDraw sink;
  BipedInstance::SetDebugDraw(&sink);
  BipedInstance::ShowBoneDebug = true;
  BipedInstance b;
  b.SetAnimation("pose", false);
  b.RefreshBoneImages();
  b.Time = 3.0f;  // hidden: no box
  b.Render(math::Vec2());
  EXPECT_EQ(sink.lines.size(), 2u);
  EXPECT_TRUE(sink.boxes.empty());
  b.Time = 0.0f;
  b.Render(math::Vec2());
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].colour, 0xFFFFFF00u);
  EXPECT_EQ(sink.lines[0].colour, 0xFFFF0000u);
  EXPECT_NEAR(sink.lines[0].b.x - sink.lines[0].a.x, 10.0f / 1024.0f, 1e-6f);
  BipedInstance::ShowBoneDebug = false;
  BipedInstance::SetDebugDraw(nullptr);
}

}  // namespace
}  // namespace bones_test
