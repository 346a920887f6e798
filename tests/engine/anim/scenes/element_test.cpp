// Scene elements: kinds and names, the cull test, per-kind loading, motion and drawing,
// restoring, cloning, and the particle and biped elements through fake links.
#include <cmath>

#include "engine/anim/scenes/bg_element.h"
#include "engine/script/scripthelper.h"
#include "tests/engine/anim/scenes/scene_fixture.h"

namespace scene_test {
namespace {

using background::BGElement;
using background::BGScene;

class ElementTest : public SceneTest {
 protected:
  // The first element of a one-element scene file.
  BGElement* LoadOne(const std::string& fields) {
    scene_ = LoadText("BGScene = { Background = { { " + fields + " } } }");
    if (!scene_->Above.empty()) return scene_->Above[0].get();
    if (!scene_->Below.empty()) return scene_->Below[0].get();
    return nullptr;
  }
  std::unique_ptr<BGScene> scene_;
};

TEST_F(ElementTest, KindNamesAndCreation) {
  struct Case {
    const char* name;
    int code;
  } cases[] = {{"partsys", 0},  {"PartSys", 0},  {"PARTSYS", 0},   {"decal", 1},    {"uvdecal", 2},
               {"bobdecal", 3}, {"RotDecal", 4}, {"glowdecal", 5}, {"pandecal", 6}, {"biped", 7},
               {"unknown", 10}, {"", 10},        {"decals", 10}};
  BGScene scene;
  for (const Case& c : cases) {
    EXPECT_EQ(background::ElementTypeFromName(c.name), c.code) << c.name;
    auto element = background::CreateElement(&scene, c.name);
    if (c.code <= 7) {
      ASSERT_NE(element, nullptr) << c.name;
      EXPECT_EQ(element->Type, c.code);
      EXPECT_EQ(element->TypeName(), background::ElementTypeName(c.code));
    } else {
      EXPECT_EQ(element, nullptr) << c.name;
    }
  }
  EXPECT_EQ(background::ElementTypeName(8), "unknown");
  EXPECT_EQ(background::ElementTypeName(-1), "unknown");
  EXPECT_EQ(background::ElementTypeName(9), "unknown");
}

TEST_F(ElementTest, VisibilityMarginIsFiveHundredthsOfAScreen) {
  BGScene scene;
  background::BGDecal decal(&scene);
  decal.CullRadius = math::Vec2(0.0f, 0.0f);
  decal.Pos = math::Vec2(1.04f, 0.5f);
  EXPECT_TRUE(decal.IsVisible(math::Vec2(0.0f, 0.0f), 1.0f));
  decal.Pos = math::Vec2(1.06f, 0.5f);
  EXPECT_FALSE(decal.IsVisible(math::Vec2(0.0f, 0.0f), 1.0f));
  decal.Pos = math::Vec2(-0.06f, 0.5f);
  EXPECT_FALSE(decal.IsVisible(math::Vec2(0.0f, 0.0f), 1.0f));
  // The camera moves the view, the zoom scales the distance.
  EXPECT_TRUE(decal.IsVisible(math::Vec2(-0.5f, 0.0f), 1.0f));
  decal.Pos = math::Vec2(0.6f, 0.5f);
  EXPECT_FALSE(decal.IsVisible(math::Vec2(0.0f, 0.0f), 2.0f));
  decal.Pos = math::Vec2(std::nanf(""), 0.5f);
  EXPECT_FALSE(decal.IsVisible(math::Vec2(0.0f, 0.0f), 1.0f));
}

TEST_F(ElementTest, DecalLoadingRules) {
  gfx().AddImageFile("decals/palm.png", 128, 64);
  // A number other than 0 reads as a set flag.
  BGElement* e = LoadOne("Type = 'decal', SpriteImg = 'decals/palm.png', Additive = 1, Pos = { 0.5, 0.25 }");
  ASSERT_NE(e, nullptr);
  auto* decal = static_cast<background::BGDecal*>(e);
  EXPECT_TRUE(decal->Additive);
  EXPECT_TRUE(decal->Sprite.additive);
  EXPECT_FLOAT_EQ(decal->Size.x, 0.125f);
  EXPECT_FLOAT_EQ(decal->Size.y, 64.0f / 768.0f);
  EXPECT_FLOAT_EQ(decal->CullRadius.x, 0.0625f);
  EXPECT_FLOAT_EQ(decal->StartPos.x, 0.5f);

  // A file Size wins over the image size; the cull radius stays the image's.
  e = LoadOne("Type = 'decal', SpriteImg = 'decals/palm.png', Additive = 0, Size = { 0.5, 0.5 }");
  decal = static_cast<background::BGDecal*>(e);
  EXPECT_FALSE(decal->Additive);
  EXPECT_FLOAT_EQ(decal->Size.x, 0.5f);
  EXPECT_FLOAT_EQ(decal->CullRadius.x, 0.0625f);

  // A missing image leaves a decal without sprite that still loads and draws nothing.
  e = LoadOne("Type = 'decal', SpriteImg = 'decals/none.png', Pos = { 0.1, 0.1 }, Sort = -2");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(scene_->Below.size(), 1u);
  gfx().ClearRecords();
  scene_->DrawBelow(1.0f);
  EXPECT_TRUE(gfx().draws.empty());
}

TEST_F(ElementTest, DecalDrawsCentredWithAlphaHeldToAByte) {
  gfx().AddImageFile("decals/palm.png", 128, 64);
  BGElement* e = LoadOne("Type = 'decal', SpriteImg = 'decals/palm.png', Pos = { 0.25, 0.25 }, Alpha = 1.5");
  ASSERT_NE(e, nullptr);
  gfx().ClearRecords();
  scene_->DrawAbove(1.0f);
  ASSERT_EQ(gfx().draws.size(), 1u);
  float l, t, r, b;
  gfx().draws[0].Bounds(l, t, r, b);
  EXPECT_NEAR((l + r) / 2, (0.25f + 0.0625f) * 1024, 1.0f);
  EXPECT_NEAR(r - l, 128.0f, 1.0f);
  // An alpha above 1 is full, not wrapped round to a faint one.
  EXPECT_EQ(gfx().draws[0].vertices[0].color >> 24, 0xFFu);
  static_cast<background::BGDecal*>(e)->Alpha = -3.0f;
  gfx().ClearRecords();
  scene_->DrawAbove(1.0f);
  EXPECT_EQ(gfx().draws[0].vertices[0].color >> 24, 0u);
}

TEST_F(ElementTest, MotionLaws) {
  gfx().AddImageFile("d.png", 64, 64);
  BGScene scene;
  // Rotation: (Dir.x + Dir.y) * 300 degrees per second.
  background::BGRotDecal rot(&scene);
  rot.Dir = math::Vec2(0.1f, 0.2f);
  for (int i = 0; i < 10; ++i) rot.Update(0.1f);
  EXPECT_NEAR(rot.Rotation, 90.0f, 1e-3);

  // Glow: the alpha swings with the phase and is stored; drawn additive whatever the flag.
  background::BGGlowDecal glow(&scene);
  glow.SetSprite("d.png");
  glow.Phase = 0.0f;
  glow.Pos = math::Vec2(0.4f, 0.4f);
  glow.Update(1.0f);
  gfx().ClearRecords();
  glow.Render(scene.Camera, 1.0f);
  EXPECT_NEAR(glow.Alpha, std::sin(1.57f) * 0.25f + 0.75f, 1e-5);
  ASSERT_EQ(gfx().draws.size(), 1u);
  EXPECT_TRUE(gfx().draws[0].Additive());
  EXPECT_FALSE(glow.Additive);

  // Bob: shifted by sin(Phase) * Dir * 0.1 * zoom.
  background::BGBobDecal bob(&scene);
  bob.SetSprite("d.png");
  bob.Phase = 0.0f;
  bob.Dir = math::Vec2(1.0f, 0.0f);
  bob.Pos = math::Vec2(0.4f, 0.4f);
  gfx().ClearRecords();
  bob.Render(scene.Camera, 1.0f);
  float l0, t0, r0, b0;
  gfx().draws[0].Bounds(l0, t0, r0, b0);
  bob.Update(std::acos(0.0f));  // Phase = pi / 2, sin = 1
  gfx().ClearRecords();
  bob.Render(scene.Camera, 1.0f);
  float l1, t1, r1, b1;
  gfx().draws[0].Bounds(l1, t1, r1, b1);
  EXPECT_NEAR(l1 - l0, 0.1f * 1024, 0.5f);
  EXPECT_NEAR(t1, t0, 0.5f);

  // UV: both corners move by Dir * 2 * Phase for the draw, and back afterwards.
  background::BGUVDecal uv(&scene);
  uv.SetSprite("d.png");
  uv.Phase = 0.0f;
  uv.Dir = math::Vec2(0.25f, 0.0f);
  uv.Pos = math::Vec2(0.4f, 0.4f);
  uv.Update(0.5f);
  gfx().ClearRecords();
  uv.Render(scene.Camera, 1.0f);
  float umin = 1e9f, umax = -1e9f;
  for (const ScreenVertex& v : gfx().draws[0].vertices) {
    umin = std::min(umin, v.u);
    umax = std::max(umax, v.u);
  }
  EXPECT_NEAR(umin, 0.25f, 1e-5);
  EXPECT_NEAR(umax, 1.25f, 1e-5);
  EXPECT_FLOAT_EQ(uv.Sprite.uvMin.x, 0.0f);
  EXPECT_FLOAT_EQ(uv.Sprite.uvMax.x, 1.0f);
}

TEST_F(ElementTest, PanDecalsReenterOnTheFarSide) {
  BGScene scene;
  scene.Camera = math::Vec2(0.0f, 0.0f);
  background::BGPanDecal right(&scene);
  right.Size = math::Vec2(0.1f, 0.1f);
  right.CullRadius = math::Vec2(0.05f, 0.05f);
  right.StartPos = math::Vec2(0.5f, 0.3f);
  right.Pos = math::Vec2(1.0f, 0.35f);
  right.Dir = math::Vec2(0.5f, 0.01f);
  right.Update(0.1f);  // still visible
  EXPECT_NEAR(right.Pos.x, 1.05f, 1e-6);
  right.Update(0.1f);                   // out on the right
  EXPECT_FLOAT_EQ(right.Pos.x, -0.1f);  // right edge at the view's left edge
  EXPECT_FLOAT_EQ(right.Pos.y, 0.3f);

  background::BGPanDecal down(&scene);
  down.Size = math::Vec2(0.1f, 0.2f);
  down.CullRadius = math::Vec2(0.1f, 0.1f);
  down.StartPos = math::Vec2(0.4f, 0.0f);
  down.Pos = math::Vec2(0.45f, 1.2f);
  down.Dir = math::Vec2(0.0f, 1.0f);
  down.Update(0.1f);
  EXPECT_FLOAT_EQ(down.Pos.y, -0.2f);  // just above the view
  EXPECT_FLOAT_EQ(down.Pos.x, 0.4f);

  background::BGPanDecal left(&scene);
  left.CullRadius = math::Vec2(0.0f, 0.0f);
  left.StartPos = math::Vec2(0.0f, 0.6f);
  left.Pos = math::Vec2(-0.2f, 0.5f);
  left.Dir = math::Vec2(-1.0f, 0.0f);
  left.Update(0.1f);
  EXPECT_FLOAT_EQ(left.Pos.x, 1.0f);
  EXPECT_FLOAT_EQ(left.Pos.y, 0.6f);
}

TEST_F(ElementTest, RestoreBringsBackTheLoadedState) {
  gfx().AddImageFile("d.png", 64, 64);
  BGElement* e = LoadOne(
      "Type = 'glowdecal', SpriteImg = 'd.png', Pos = { 0.2, 0.3 }, Dir = { 0.1, 0 }, "
      "Rotation = 10, Alpha = 0.6");
  auto* glow = static_cast<background::BGGlowDecal*>(e);
  glow->Update(0.3f);
  scene_->DrawAbove(1.0f);
  glow->Pos = math::Vec2(0.9f, 0.9f);
  glow->Rotation = 45.0f;
  EXPECT_NE(glow->Alpha, 0.6f);
  scene_->Reset();
  EXPECT_FLOAT_EQ(glow->Alpha, 0.6f);
  EXPECT_FLOAT_EQ(glow->Pos.x, 0.2f);
  EXPECT_FLOAT_EQ(glow->Rotation, 10.0f);

  // Never loaded: left alone.
  BGScene scene;
  background::BGDecal fresh(&scene);
  fresh.Pos = math::Vec2(0.7f, 0.7f);
  fresh.Restore();
  EXPECT_FLOAT_EQ(fresh.Pos.x, 0.7f);
}

TEST_F(ElementTest, ClonesKeepTheirSize) {
  gfx().AddImageFile("d.png", 64, 64);
  BGElement* e = LoadOne(
      "Type = 'rotdecal', SpriteImg = 'd.png', Pos = { 0.2, 0.3 }, Dir = { 0.1, 0.2 }, "
      "Sort = 3, Rotation = 12, Size = { 0.3, 0.2 }");
  auto clone = e->Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->Type, background::kRotDecal);
  EXPECT_FLOAT_EQ(clone->Pos.x, 0.2f);
  EXPECT_FLOAT_EQ(clone->Dir.y, 0.2f);
  EXPECT_FLOAT_EQ(clone->Sort, 3.0f);
  EXPECT_FLOAT_EQ(clone->Rotation, 12.0f);
  // A prefab saved from clones must not hold invisible elements.
  EXPECT_FLOAT_EQ(clone->Size.x, 0.3f);
  EXPECT_FLOAT_EQ(clone->Size.y, 0.2f);
  auto* decal = static_cast<background::BGDecal*>(clone.get());
  EXPECT_EQ(decal->SpriteImg, "d.png");
  EXPECT_FALSE(decal->Sprite.HasImage());
}

TEST_F(ElementTest, CustomKindsComeFromTheRegistry) {
  auto kind = std::make_unique<background::CreateComponentData>();
  kind->Name = "Crab";
  kind->Key = 67;
  kind->Create = [](BGScene* s) -> BGElement* { return new background::BGDecal(s); };
  ASSERT_TRUE(background::CustomComponentFactory::Instance().Register(std::move(kind)));
  BGElement* e = LoadOne("Type = 'crab', Pos = { 0.1, 0.1 }");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Type, background::kCustom);
  EXPECT_EQ(e->CustomName, "crab");
  EXPECT_EQ(e->TypeName(), "crab");
  EXPECT_NE(e->Clone(), nullptr);
  background::CustomComponentFactory::Instance().Clear();
  EXPECT_EQ(e->Clone(), nullptr);  // the kind has gone
  // Without a Type, or with a name of nothing, no element results.
  scene_ = LoadText("BGScene = { Background = { { Pos = { 0.1, 0.1 } }, { Type = 'crab' }, 5, 'decal' } }");
  EXPECT_TRUE(scene_->Above.empty());
}

TEST_F(ElementTest, ParticleSystemsCullByTheirWholeBox) {
  // A wide emitter whose centre lies far right of the view but whose box reaches into it.
  BGElement* e = LoadOne("Type = 'partsys', PartSys = 'fx/spray.p2d', Pos = { 0.5, 0.2 }, Size = { 2.0, 0.1 }");
  ASSERT_NE(e, nullptr);
  auto* ps = static_cast<background::BGPartSys*>(e);
  ASSERT_NE(ps->System, nullptr);
  EXPECT_TRUE(ps->IsVisible(scene_->Camera, scene_->Zoom));
  scene_->Update(0.1f);
  FakeSystem* system = FakeParticles::Of(ps->System);
  EXPECT_EQ(system->updates, 1);
  EXPECT_EQ(system->generates, 1);
  EXPECT_FLOAT_EQ(system->corner.x, 0.5f);
  EXPECT_FLOAT_EQ(system->size.x, 2.0f);
  EXPECT_FLOAT_EQ(system->position.x, 1.5f);  // the box's centre on screen
  EXPECT_FLOAT_EQ(ps->CullRadius.x, 2.0f);
  scene_->Reset();
  EXPECT_EQ(system->clears, 1);
  // Changing the file gives the old system back; so does the element's death.
  ps->SetPartSys("missing.p2d");
  EXPECT_EQ(ps->System, nullptr);
  EXPECT_EQ(particles_.live, 0);
  ps->SetPartSys("fx/spray.p2d");
  EXPECT_EQ(particles_.live, 1);
  scene_.reset();
  EXPECT_EQ(particles_.live, 0);
}

TEST_F(ElementTest, BipedsTakeTheAnimationBox) {
  BGElement* e = LoadOne("Type = 'biped', Biped = 'crab_walk', Flipped = 1, Size = { 0.5, 0.5 }");
  auto* biped = static_cast<background::BGBiped*>(e);
  ASSERT_NE(biped->Instance, nullptr);
  EXPECT_FLOAT_EQ(biped->Size.x, 0.2f);
  EXPECT_FLOAT_EQ(biped->Size.y, 0.3f);
  EXPECT_FLOAT_EQ(biped->CullRadius.y, 0.15f);
  EXPECT_TRUE(FakeBipeds::Of(biped->Instance)->mirrored);
  scene_->Update(0.25f);
  EXPECT_FLOAT_EQ(FakeBipeds::Of(biped->Instance)->time, 0.25f);
  scene_->Reset();
  EXPECT_FLOAT_EQ(FakeBipeds::Of(biped->Instance)->time, 0.0f);

  e = LoadOne("Type = 'biped', Size = { 0.5, 0.4 }");
  biped = static_cast<background::BGBiped*>(e);
  EXPECT_EQ(biped->Instance, nullptr);
  EXPECT_FLOAT_EQ(biped->Size.x, 0.5f);
  EXPECT_EQ(bipeds_.live, 0);
}

}  // namespace
}  // namespace scene_test
