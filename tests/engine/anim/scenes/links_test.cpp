// Particle and biped elements over the library's own particle cache and bone animations:
// what a scene file names is loaded, moved and drawn, and given back when the element goes.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/anim/bones/biped_animation.h"
#include "engine/anim/bones/biped_instance.h"
#include "engine/anim/particles/part2d.h"
#include "engine/anim/particles/part2d_cache.h"
#include "tests/engine/anim/scenes/scene_fixture.h"

namespace scene_test {
namespace {

using background::BGBiped;
using background::BGPartSys;
using background::BGScene;

// One emitter of long-lived dots; the images' widths tell the draws apart.
constexpr int kDotWidth = 8;
constexpr int kLimbWidth = 16;
const char* const kDots =
    "Part2D = { { Image = 'img/dot.png', MaxC = 50, GenRate = 0.01, Lifespan = { 5, 5 },"
    "  SizeFromMin = { 0.01, 0.01 }, SizeFromMax = { 0.01, 0.01 },"
    "  SizeToMin = { 0.01, 0.01 }, SizeToMax = { 0.01, 0.01 },"
    "  MinSpeed = { 0, 0.001 }, MaxSpeed = { 0, 0.001 }, FuzzyBirth = { 0, 0 },"
    "  Color = { { 1, 1, 1, 1 }, { 1, 1, 1, 1 } } } }";

// Two visible bones hanging from the figure's feet, pixels of 1024 x 768; four frames.
std::string Walker() {
  return "local keys = {} for i = 1, 4 do keys[i] = { Pos = { 0, -100 + i }, Rot = 180 } end\n"
         "AnimationData = {\n"
         "  { Name = 'body', DefaultImg = 'img/limb.png', DefaultsortL = 1, DefaultsortR = 2, Height = 60,"
         "    Frames = keys },\n"
         "  { Name = 'arm', DefaultImg = 'img/limb.png', DefaultsortL = 2, DefaultsortR = 1, Height = 40,"
         "    Frames = { { Pos = { -20, -80 } }, { Pos = { -20, -80 } }, { Pos = { 20, -40 } }, { Pos = { 20, -40 } } "
         "} },\n"
         "}\n";
}

class LinkedSceneTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    background::Hooks().particles = &background::CacheParticleLink();
    background::Hooks().bipeds = &background::LibraryBipedLink();
    gfx().AddImageFile("img/dot.png", kDotWidth, kDotWidth);
    gfx().AddImageFile("img/limb.png", kLimbWidth, 64);
  }
  void TearDown() override {
    scene_.reset();
    part2d::Part2DCache::GetInstance().Clear();
    SceneTest::TearDown();
  }
  // The animation file under a name of this test's own: the library lives for the process.
  std::string PublishWalker() {
    const std::string name = std::string("walker_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    WriteFile("anim/" + name + ".sbp", Walker());
    bones::GetBipedAnimations().LoadScript("anim/" + name + ".sbp");
    return name;
  }
  int DrawsOfWidth(int width) {
    const auto& draws = gfx().draws;
    return static_cast<int>(std::count_if(draws.begin(), draws.end(), [&](const testing_support::RecordedDraw& d) {
      return d.texture && d.texture->width == width;
    }));
  }
  std::unique_ptr<BGScene> scene_;
};

TEST_F(LinkedSceneTest, ParticleAndBipedElementsLoadUpdateAndDraw) {
  WriteFile("fx/dots.p2d", kDots);
  const std::string walker = PublishWalker();
  scene_ = LoadText(
      "BGScene = { Background = {\n"
      "  { Type = 'partsys', PartSys = 'fx/dots.p2d', Pos = { 0.1, 0.1 }, Size = { 0.2, 0.1 }, Sort = -1 },\n"
      "  { Type = 'biped', Biped = '" +
      walker +
      "', Pos = { 0.5, 0.6 }, Flipped = 1, Sort = 1 },\n"
      "} }");
  ASSERT_EQ(scene_->Below.size(), 1u);
  ASSERT_EQ(scene_->Above.size(), 1u);
  auto* sys = static_cast<BGPartSys*>(scene_->Below[0].get());
  auto* biped = static_cast<BGBiped*>(scene_->Above[0].get());
  ASSERT_NE(sys->System, nullptr) << log().All();
  ASSERT_NE(biped->Instance, nullptr) << log().All();
  EXPECT_EQ(sys->System->GroupC(), 1);
  EXPECT_TRUE(biped->Instance->IsMirrored());
  // The element takes the animation's box in key units: 40 pixels across (x in widths
  // times height / width) and from 99 pixels up to 40.
  EXPECT_NEAR(biped->Size.x, 40.0f / 1024.0f * 0.75f, 1e-4f);
  EXPECT_NEAR(biped->Size.y, (99.0f - 40.0f) / 768.0f, 1e-4f);
  EXPECT_FALSE(log().Contains("not a loaded animation")) << log().All();

  for (int frame = 0; frame < 30; ++frame) scene_->Update(1.0f / 30.0f);
  const part2d::PartGroup* group = sys->System->GetGroup(0);
  EXPECT_GT(group->GetLiveCount(), 10);
  EXPECT_GT(biped->Instance->Time, 0.0f);

  gfx().ClearRecords();
  scene_->DrawBelow(1.0f);
  EXPECT_GT(DrawsOfWidth(kDotWidth), 0);
  EXPECT_EQ(DrawsOfWidth(kLimbWidth), 0);
  // Every dot lies in the emitter's box, in pixels, give or take its own size.
  for (const auto& d : gfx().draws) {
    float l, t, r, b;
    d.Bounds(l, t, r, b);
    EXPECT_GE(l, 0.1f * 1024 - 8);
    EXPECT_LE(r, 0.3f * 1024 + 8);
    EXPECT_GE(t, 0.1f * 768 - 8);
    EXPECT_LE(b, 0.2f * 768 + 8);
  }
  gfx().ClearRecords();
  scene_->DrawAbove(1.0f);
  EXPECT_EQ(DrawsOfWidth(kLimbWidth), 2);  // both bones, each one band
  EXPECT_EQ(DrawsOfWidth(kDotWidth), 0);
  // The figure stands at the element's centre on screen, drawn at the scene's zoom.
  const math::Vec2 centre = biped->ScreenPos(scene_->Camera, 1.0f);
  EXPECT_FLOAT_EQ(biped->Instance->Pos.x, centre.x);
  EXPECT_FLOAT_EQ(biped->Instance->Pos.y, centre.y);
  scene_->DrawAbove(1.5f);
  EXPECT_FLOAT_EQ(biped->Instance->Scale, 1.5f);

  // Reset kills the particles and starts the animation over.
  scene_->Reset();
  EXPECT_EQ(group->GetLiveCount(), 0);
  EXPECT_FLOAT_EQ(biped->Instance->Time, 0.0f);
}

TEST_F(LinkedSceneTest, SystemsGoBackToTheCacheAndMissingFilesDrawNothing) {
  WriteFile("fx/dots.p2d", kDots);
  scene_ = LoadText(
      "BGScene = { Background = {\n"
      "  { Type = 'partsys', PartSys = 'fx/dots.p2d', Pos = { 0.1, 0.1 }, Size = { 0.2, 0.1 } },\n"
      "  { Type = 'partsys', PartSys = 'fx/none.p2d', Pos = { 0.1, 0.1 } },\n"
      "  { Type = 'partsys', Pos = { 0.1, 0.1 } },\n"
      "  { Type = 'biped', Biped = 'no_such_walker', Pos = { 0.5, 0.5 }, Size = { 0.3, 0.2 } },\n"
      "} }");
  ASSERT_EQ(scene_->Above.size(), 4u);
  auto* held = static_cast<BGPartSys*>(scene_->Above[0].get());
  ASSERT_NE(held->System, nullptr);
  for (size_t i = 1; i < 3; ++i) EXPECT_EQ(static_cast<BGPartSys*>(scene_->Above[i].get())->System, nullptr);
  auto* biped = static_cast<BGBiped*>(scene_->Above[3].get());
  EXPECT_EQ(biped->Instance, nullptr);
  EXPECT_FLOAT_EQ(biped->Size.x, 0.3f);
  EXPECT_TRUE(log().Contains("no_such_walker")) << log().All();
  EXPECT_TRUE(log().Contains("fx/none.p2d")) << log().All();

  for (int frame = 0; frame < 10; ++frame) scene_->Update(1.0f / 30.0f);
  gfx().ClearRecords();
  scene_->DrawAbove(1.0f);
  EXPECT_GT(DrawsOfWidth(kDotWidth), 0);
  EXPECT_EQ(gfx().draws.size(), static_cast<size_t>(DrawsOfWidth(kDotWidth)));

  // The element's death hands its system back; the next request gets it again, cleared.
  part2d::Part2D* system = held->System;
  scene_.reset();
  part2d::Part2D* again = part2d::Part2DCache::GetInstance().GetSystem("fx/dots.p2d");
  EXPECT_EQ(again, system);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetGroup(0)->GetLiveCount(), 0);
  part2d::Part2DCache::GetInstance().ReleaseSystem(again);
}

// The sample beach with the game's own splash effect and islander animation.
TEST_F(LinkedSceneTest, SampleBeachShowsTheSplashAndTheIslander) {
  const fs::path content = fs::path(VELANDRA_SOURCE_DIR) / "content/game";
  for (const char* file : {"scenes/beach.lua", "effects/splash.p2d", "anim/islander_idle.sbp"}) {
    std::ifstream in(content / file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty()) << file;
    WriteFile(file, text.str());
  }
  bones::GetBipedAnimations().LoadScript("anim/islander_idle.sbp");
  constexpr int kPuffWidth = 24, kIslanderWidth = 20;
  gfx().AddImageFile("effects/puff.png", kPuffWidth, kPuffWidth);
  for (const char* part : {"head", "torso", "arm", "leg"})
    gfx().AddImageFile(std::string("anim/img/islander_") + part + ".png", kIslanderWidth, 48);

  scene_ = std::make_unique<BGScene>();
  ASSERT_TRUE(scene_->Load("scenes/beach.lua"));
  BGPartSys* splash = nullptr;
  BGBiped* islander = nullptr;
  for (auto* list : {&scene_->Below, &scene_->Above})
    for (const auto& element : *list) {
      if (auto* p = dynamic_cast<BGPartSys*>(element.get())) splash = p;
      if (auto* b = dynamic_cast<BGBiped*>(element.get())) islander = b;
    }
  ASSERT_NE(splash, nullptr);
  ASSERT_NE(islander, nullptr);
  ASSERT_NE(splash->System, nullptr) << log().All();
  ASSERT_NE(islander->Instance, nullptr) << log().All();
  EXPECT_EQ(splash->System->GroupC(), 2);

  for (int frame = 0; frame < 60; ++frame) scene_->Update(1.0f / 60.0f);
  gfx().ClearRecords();
  scene_->DrawBelow(1.0f);
  scene_->DrawAbove(1.0f);
  EXPECT_GT(DrawsOfWidth(kPuffWidth), 0);
  EXPECT_EQ(DrawsOfWidth(kIslanderWidth), 6);  // every bone of the figure
  EXPECT_FALSE(log().Contains("not a loaded animation")) << log().All();
  EXPECT_FALSE(log().Contains("invalid part2d")) << log().All();
}

}  // namespace
}  // namespace scene_test
