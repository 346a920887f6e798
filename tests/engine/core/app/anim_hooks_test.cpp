// The animation library's debug shapes reach the debug-draw queue once the application
// installs its hooks, and the particle cache lets go of everything at shutdown.
#include "engine/core/app/anim_hooks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/anim/bones/biped_animation.h"
#include "engine/anim/bones/biped_instance.h"
#include "engine/anim/particles/part2d.h"
#include "engine/anim/particles/part2d_cache.h"
#include "engine/anim/particles/part_force.h"
#include "engine/anim/scenes/scene_links.h"
#include "engine/core/app/debug_draw/debug_draw.h"
#include "engine/core/base/math/math_spline.h"
#include "engine/core/base/vfs/file_system.h"
#include "tests/support/recording_graphics.h"

namespace {

namespace fs = std::filesystem;

// Checks that debug shapes from particles, bones and scenes arrive in the debug-draw queue once
// the hooks are installed, and that releasing resources empties the particle cache. The queue is
// one shared object, so a test takes the counts before and after an action and compares the
// difference. The hooks are shared state too: SetUp installs them and TearDown takes them out
// again. Files are written to a temporary folder that is the current directory during a test.
struct Counts {
  int32_t lines, boxes, circles, splines;
  static Counts Of(const dd::DebugDraw& d) { return {d.lines2D, d.boxes2D, d.circles2D, d.splines2D}; }
};

class AnimationHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time out of each other's folders.
    dir_ = fs::temp_directory_path() / ("velandra_anim_hooks_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Remembered before the change, so TearDown can go back. Relative names such as "fx/puff.p2d"
    // are then found in the temporary folder.
    old_ = fs::current_path();
    fs::current_path(dir_);
    vfs::FileSystem::Instance().ForgetDiskListings();
    gfx_ = std::make_unique<testing_support::RecordingGraphics>(1024, 768);
    // The same size as the recording graphics, so shapes placed by screen fractions and the
    // surface agree.
    SetScreenGlobals(1024, 768);
    InstallAnimationDebugHooks();
  }
  void TearDown() override {
    // The flag and the hooks below are shared by the whole program and would otherwise stay set
    // for later tests.
    bones::BipedInstance::ShowBoneDebug = false;
    bones::BipedInstance::SetDebugDraw(nullptr);
    part2d::SetDebugShapeSink(part2d::DebugShapeSink());
    background::Hooks().addSpline = nullptr;
    background::Hooks().addLine2D = nullptr;
    ReleaseAnimationResources();
    // The pass empties the queue, so no shape of this test reaches the next one's frame.
    dd::DebugDraw::Instance().DrawScreen();
    // Only now, because the drawing pass above still needs a graphics object.
    gfx_.reset();
    // The process leaves the folder before it is removed, so it is not left in a directory that no
    // longer exists.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void Write(const std::string& name, const std::string& text) {
    fs::create_directories((dir_ / name).parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // listings are dropped.
    std::ofstream(dir_ / name) << text;
    vfs::FileSystem::Instance().ForgetDiskListings();
  }
  testing_support::RecordingGraphics& gfx() { return *gfx_; }

 private:
  fs::path dir_, old_;
  std::unique_ptr<testing_support::RecordingGraphics> gfx_;
};

TEST_F(AnimationHooks, ParticleForcesDrawLinesAndCircles) {
  const dd::DebugDraw& queue = dd::DebugDraw::Instance();
  const Counts before = Counts::Of(queue);
  part2d::P2DForceLinear linear;
  linear.force = math::Vec2(1.0f, 0.0f);
  linear.DebugDraw(math::Vec2(0.5f, 0.5f));
  part2d::P2DForceSphereEx sphere;
  sphere.magnitude = 0.1f;
  sphere.DebugDraw(math::Vec2(0.5f, 0.5f));
  EXPECT_EQ(queue.lines2D, before.lines + 1);
  EXPECT_EQ(queue.circles2D, before.circles + 1);
  // Boxes must not change, which shows that each shape goes to its own kind.
  EXPECT_EQ(queue.boxes2D, before.boxes);
}

TEST_F(AnimationHooks, BoneDebugDrawsBoxesPerBoneAndACrossAtTheFeet) {
  // Registered before the instance looks for its pictures in RefreshBoneImages below.
  gfx().AddImageFile("img/limb.png", 16, 64);
  auto animation = std::make_unique<bones::BipedAnimation>();
  bones::SetTextField(animation->Name, "hooks_pose");
  bones::BipedBone bone;
  bones::SetTextField(bone.Name, "body");
  bone.Hash = num::HashString("body", true);
  bones::SetTextField(bone.DefaultImg, "img/limb.png");
  bone.Height = 0.1f;
  bone.Keys.push_back({0.0f, -0.1f, 0.0f, 1u});
  // The counts are kept beside the lists and are not worked out from them, so building an
  // animation by hand means setting both to match.
  bone.KeyCount = 1;
  animation->Bones.push_back(bone);
  animation->BoneCount = 1;
  animation->FrameCount = 1;
  animation->Duration = 1.0f / 30.0f;
  // The library takes over the animation, so the test must not delete it or use the old pointer.
  ASSERT_TRUE(bones::GetBipedAnimations().Add("hooks_pose", animation.release()));

  bones::BipedInstance instance;
  ASSERT_TRUE(instance.SetAnimation("hooks_pose", false));
  instance.RefreshBoneImages();
  instance.Pos = math::Vec2(0.5f, 0.5f);
  const dd::DebugDraw& queue = dd::DebugDraw::Instance();
  Counts before = Counts::Of(queue);
  instance.Render(math::Vec2());
  EXPECT_EQ(queue.lines2D, before.lines) << "nothing while the flag is off";
  EXPECT_EQ(queue.boxes2D, before.boxes);

  bones::BipedInstance::ShowBoneDebug = true;
  // Taken again, so that the checks below cover only the second Render.
  before = Counts::Of(queue);
  instance.Render(math::Vec2());
  // Two lines make up the cross at the feet, and the one bone gives one box.
  EXPECT_EQ(queue.lines2D, before.lines + 2);
  EXPECT_EQ(queue.boxes2D, before.boxes + 1);
}

TEST_F(AnimationHooks, ScenesDrawLinesAndSplinesAndLeaveEditorAndPanelsUnset) {
  background::SceneHooks& hooks = background::Hooks();
  // Asserted, not just expected, because both hooks are called further down.
  ASSERT_TRUE(hooks.addLine2D);
  ASSERT_TRUE(hooks.addSpline);
  EXPECT_FALSE(hooks.createEditor);
  EXPECT_FALSE(hooks.isOverPanel);
  // Compared by address: the scenes must use these very link objects, not others like them.
  EXPECT_EQ(hooks.particles, &background::CacheParticleLink());
  EXPECT_EQ(hooks.bipeds, &background::LibraryBipedLink());

  const dd::DebugDraw& queue = dd::DebugDraw::Instance();
  const Counts before = Counts::Of(queue);
  math::Spline2D spline;
  spline.AddPoint(math::Vec2(0.1f, 0.1f));
  spline.AddPoint(math::Vec2(0.9f, 0.9f));
  hooks.addSpline(spline, 0.01f, 0x64FFFFFFu, math::Vec2());
  hooks.addLine2D(math::Vec2(0.4f, 0.4f), math::Vec2(0.6f, 0.6f), 0xFFFF0000u);
  EXPECT_EQ(queue.splines2D, before.splines + 1);
  // Only the one line from addLine2D is added. The spline is queued as a spline, not broken into
  // lines at this point.
  EXPECT_EQ(queue.lines2D, before.lines + 1);
}

// After the release a system comes from the file again, not from what the cache held.
TEST_F(AnimationHooks, ReleaseEmptiesTheParticleCache) {
  // The two texts differ in their number of groups, so GroupC tells which version of the file a
  // system was made from.
  const char* one = "Part2D = { { MaxC = 4 } }";
  const char* two = "Part2D = { { MaxC = 4 }, { MaxC = 4 } }";
  Write("fx/puff.p2d", one);
  part2d::Part2DCache& cache = part2d::Part2DCache::GetInstance();
  // Kept out on purpose until after the release, to cover a system that is still in use when the
  // cache is emptied.
  part2d::Part2D* held = cache.GetSystem("fx/puff.p2d");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->GroupC(), 1);
  Write("fx/puff.p2d", two);
  part2d::Part2D* cached = cache.GetSystem("fx/puff.p2d");
  ASSERT_NE(cached, nullptr);
  // The file already holds two groups, so a count of 1 shows that the cache answered from what it
  // had read before.
  EXPECT_EQ(cached->GroupC(), 1);
  cache.ReleaseSystem(cached);

  // TearDown calls this once more, so it has to work on a cache that is already empty.
  ReleaseAnimationResources();
  cache.ReleaseSystem(held);  // a system out at the release is deleted on return
  part2d::Part2D* fresh = cache.GetSystem("fx/puff.p2d");
  ASSERT_NE(fresh, nullptr);
  // Had the returned system gone back into the cache, this could give 1 instead of the file's 2.
  EXPECT_EQ(fresh->GroupC(), 2);
  cache.ReleaseSystem(fresh);
}

}  // namespace
