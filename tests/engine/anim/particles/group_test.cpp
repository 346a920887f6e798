// Emission, the update step, the colour ramp, drawing and copying of particle groups.
#include <cmath>

#include "tests/engine/anim/particles/particle_fixture.h"

namespace particle_test {
namespace {

using math::Vec2;
using part2d::Part2D;
using part2d::PartGroup;
using part2d::Particle;

// Each test builds a particle system with groups of a set capacity, emits by hand or by elapsed
// time, advances the clock and reads the particles, counts, ramp entries or recorded draws.
// Particles sit in fixed slots, so the pointers that emission returns stay readable after an
// update, even once the particle is dead. Randomness is removed by giving ranges equal ends.
// Drawing tests clear the recorder before they render, so that the draw counts belong to that one
// render.
TEST_F(ParticleTest, FullGroupRefusesAndReusesTheSlotOfADeadParticle) {
  Part2D system;
  PartGroup* g = DrawableGroup(system, 3);
  g->SetLifespan(Vec2(1, 1));
  Particle* first = g->Emit(Vec2());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(g->Emit(Vec2()), nullptr);
  ASSERT_NE(g->Emit(Vec2()), nullptr);
  EXPECT_EQ(g->Emit(Vec2()), nullptr);
  EXPECT_EQ(g->GetLiveCount(), 3);
  // Shortens one life by hand so that a step of 0.05 kills this particle alone; the other two
  // still have 0.95 left.
  first->life.remaining = 0.01f;
  g->Update(0.05f);
  EXPECT_EQ(g->GetLiveCount(), 2);
  // The same address comes back because the dead particle's slot is filled again in place.
  EXPECT_EQ(g->Emit(Vec2()), first);
  EXPECT_EQ(g->GetLiveCount(), 3);
}

TEST_F(ParticleTest, TimedEmissionFiresOncePerCallAndKeepsTheRest) {
  Part2D system;
  PartGroup* g = DrawableGroup(system, 100);
  g->SetLifespan(Vec2(1, 1));
  g->SetGenRate(0.1f);
  // Every call adds 0.3 and takes off a single 0.1, though three emissions would fit. The
  // remainder thus grows by 0.2 a call, to 0.8 after four, and is kept for later calls.
  for (int call = 1; call <= 4; ++call) {
    EXPECT_TRUE(g->EmitTimed(0.3f, Vec2(0.2f, 0.2f), Vec2(0.1f, 0.1f)));
    EXPECT_EQ(g->GetLiveCount(), call);
    EXPECT_NEAR(g->GetAccumulator(), 0.2f * call, 1e-5f);
  }
  const Particle& p = g->GetParticles()[0];
  // The two vectors are a corner and a size, not two corners: x is picked between 0.2 and 0.2 +
  // 0.1.
  EXPECT_GE(p.position.x, 0.2f);
  EXPECT_LE(p.position.x, 0.3f);
  // Without an image, or inactive, a group does not emit by time; Emit still works.
  PartGroup* bare = system.CreateGroup();
  // One second is far beyond the default rate of 1/60, so the refusal comes from the absent image
  // and not from too little time.
  EXPECT_FALSE(bare->EmitTimed(1.0f, Vec2(), Vec2()));
  EXPECT_NE(bare->Emit(Vec2()), nullptr);
  g->SetActive(false);
  EXPECT_FALSE(g->EmitTimed(1.0f, Vec2(), Vec2()));
  // A full group still uses up the accumulator and reports the emission.
  PartGroup* full = DrawableGroup(system, 1);
  full->SetGenRate(0.1f);
  // The accumulator goes 0.15 - 0.1 = 0.05, then 0.05 + 0.15 - 0.1 = 0.1. The second call finds
  // the only slot taken, yet it pays for the emission and returns true.
  EXPECT_TRUE(full->EmitTimed(0.15f, Vec2(), Vec2()));
  EXPECT_TRUE(full->EmitTimed(0.15f, Vec2(), Vec2()));
  EXPECT_EQ(full->GetLiveCount(), 1);
  EXPECT_NEAR(full->GetAccumulator(), 0.1f, 1e-5f);
}

TEST_F(ParticleTest, ParticleMovesInTheUpdateInWhichItDies) {
  Part2D system;
  PartGroup* g = DrawableGroup(system, 10);
  g->SetLifespan(Vec2(0.5f, 0.5f));
  Particle* p = g->EmitWithDirection(Vec2(0, 0), Vec2(1, 0));
  ASSERT_NE(p, nullptr);
  // Two steps leave 0.1 of the 0.5 lifespan, so the third step kills. It still moves the particle
  // by the full 0.2, from 0.4 to 0.6, not just by the 0.1 it had left to live.
  g->Update(0.2f);
  g->Update(0.2f);
  EXPECT_TRUE(p->alive);
  EXPECT_NEAR(p->position.x, 0.4f, 1e-5f);
  g->Update(0.2f);
  EXPECT_FALSE(p->alive);
  EXPECT_NEAR(p->position.x, 0.6f, 1e-5f);
  EXPECT_EQ(g->GetLiveCount(), 0);
  // Nothing left alive: the group reports that it did nothing.
  EXPECT_FALSE(g->Update(0.2f));
}

TEST_F(ParticleTest, StartVelocityRules) {
  Part2D system;
  PartGroup* g = DrawableGroup(system, 10);
  // With both ends of the speed range at zero the picked velocity has no direction. The third
  // argument is a minimum speed, so the particle gets speed 0.2 along the fixed direction (0.6,
  // 0.8).
  g->SetInitialSpeed(Vec2(), Vec2(), 0.2f);
  Particle* p = g->Emit(Vec2());
  EXPECT_FLOAT_EQ(p->speed, 0.2f);
  EXPECT_NEAR(p->direction.x, 0.6f, 1e-6f);
  EXPECT_NEAR(p->direction.y, 0.8f, 1e-6f);
  // An explicit zero velocity is not raised to the minimum of 0.2. The speed stays 0, and the
  // direction is the unit diagonal, so it still has length 1.
  Particle* q = g->EmitWithDirection(Vec2(), Vec2());
  EXPECT_FLOAT_EQ(q->speed, 0.0f);
  EXPECT_NEAR(q->direction.x, std::sqrt(0.5f), 1e-6f);
  // A given velocity is split into its length and a unit vector: (0, -3) becomes speed 3 and
  // direction (0, -1).
  Particle* r = g->EmitWithDirection(Vec2(), Vec2(0, -3));
  EXPECT_FLOAT_EQ(r->speed, 3.0f);
  EXPECT_FLOAT_EQ(r->direction.y, -1.0f);
}

TEST_F(ParticleTest, LockRectAndLockSizeShapeTheParticle) {
  Part2D system;
  PartGroup* g = DrawableGroup(system, 10);
  // The pairs are start minimum, start maximum, end minimum and end maximum. Equal ends fix the
  // start at (0.1, 0.5) and the end at (0.3, 0.9).
  g->SetSize(Vec2(0.1f, 0.5f), Vec2(0.1f, 0.5f), Vec2(0.3f, 0.9f), Vec2(0.3f, 0.9f));
  g->SetLockRect(true);
  // The locked rectangle copies x into y for start and end alike, so both axes start at 0.1 and
  // change by 0.3 - 0.1 = 0.2.
  Particle* p = g->Emit(Vec2());
  EXPECT_FLOAT_EQ(p->size.x, 0.1f);
  EXPECT_FLOAT_EQ(p->size.y, 0.1f);
  EXPECT_FLOAT_EQ(p->sizeChange.x, 0.2f);
  EXPECT_FLOAT_EQ(p->sizeChange.y, 0.2f);
  // The rectangle lock has to go first, or y would follow x and hide the start height of 0.5. The
  // size lock keeps the start size and drops the change.
  g->SetLockRect(false);
  g->SetLockSize(true);
  Particle* q = g->Emit(Vec2());
  EXPECT_FLOAT_EQ(q->size.y, 0.5f);
  EXPECT_FLOAT_EQ(q->sizeChange.x, 0.0f);
  EXPECT_FLOAT_EQ(q->sizeChange.y, 0.0f);
}

TEST_F(ParticleTest, ColourRamp) {
  Part2D system;
  PartGroup* g = system.CreateGroup();
  // A group without keys has an all-white ramp, which leaves the image's own colours as they are.
  // Entries are packed as alpha, red, green, blue from the high byte down.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(g->GetRamp()[i], 0xFFFFFFFFu);
  g->AddColor(1, 0, 0, 1);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(g->GetRamp()[i], 0xFFFF0000u) << i;
  g->ClearColors();
  g->AddColor(1, 1, 1, 1);
  g->AddColor(1, 1, 1, 0);
  EXPECT_EQ(g->GetRamp()[0], 0xFFFFFFFFu);
  // Two keys get 256 / 2 = 128 steps each. Entry 64 is halfway from alpha 255 to 0, and 127.5 is
  // cut to 127. From entry 128 on there is no next key to blend towards, so the last one holds.
  EXPECT_EQ(g->GetRamp()[64] >> 24, 127u);
  for (int i = 128; i < 256; ++i) ASSERT_EQ(g->GetRamp()[i], 0x00FFFFFFu) << i;
  // Three keys: 85 steps each, the last entry holds the last key.
  g->ClearColors();
  g->AddColor(0, 0, 0, 1);
  g->AddColor(0, 0, 1, 1);
  g->AddColor(0, 1, 0, 1);
  EXPECT_EQ(g->GetRamp()[85], 0xFF0000FFu);
  EXPECT_EQ(g->GetRamp()[255], 0xFF00FF00u);
  // Out-of-range and NaN components clamp instead of wrapping (1.2 would wrap to 50).
  g->ClearColors();
  g->AddColor(1.2f, -0.5f, std::nanf(""), 1e30f);
  EXPECT_EQ(g->GetRamp()[0], 0xFFFF0000u);
  // More keys than entries: every entry is the last key.
  g->ClearColors();
  // With 301 keys for 256 entries the whole-number step per key is 0, a case the ramp has to
  // handle apart from the blending.
  for (int i = 0; i < 300; ++i) g->AddColor(0, 0, 0, 0);
  g->AddColor(0, 0, 1, 1);
  EXPECT_EQ(g->GetRamp()[0], 0xFF0000FFu);
}

TEST_F(ParticleTest, DrawsABandStretchedBySpeedWithTheRampColour) {
  Part2D system;
  PartGroup* g = DrawableGroup(system, 10);
  g->SetSize(Vec2(0.02f, 0.02f), Vec2(0.02f, 0.02f), Vec2(), Vec2());
  g->SetLockSize(true);
  g->SetStretchSpeed(0.5f);
  g->SetLifespan(Vec2(1, 1));
  g->AddColor(1, 0, 0, 1);
  g->EmitWithDirection(Vec2(0.5f, 0.5f), Vec2(0.4f, 0));
  gfx().ClearRecords();
  EXPECT_TRUE(system.Render(Vec2(), 1.0f));
  ASSERT_EQ(gfx().draws.size(), 1u);
  const auto& draw = gfx().draws[0];
  ASSERT_EQ(draw.vertices.size(), 12u);
  EXPECT_EQ(draw.kind, kPrimTriangleList);
  EXPECT_NE(draw.texture, nullptr);
  EXPECT_FALSE(draw.Additive());
  float left, top, right, bottom;
  draw.Bounds(left, top, right, bottom);
  // The length is size plus speed times stretch: 0.02 + 0.4 * 0.5 = 0.22 of the 800 pixel width,
  // or 176 pixels. It grows evenly to both ends, so the centre stays at 0.5 * 800 = 400.
  EXPECT_NEAR(right - left, 0.22f * 800, 0.6f);
  EXPECT_NEAR((left + right) * 0.5f, 400.0f, 0.6f);
  for (const ScreenVertex& v : draw.vertices) EXPECT_EQ(v.color, 0xFFFF0000u);
  // Additive groups switch the blend for their draw and back after it.
  g->SetAdditive(true);
  gfx().ClearRecords();
  system.Render(Vec2(), 1.0f);
  ASSERT_EQ(gfx().draws.size(), 1u);
  EXPECT_TRUE(gfx().draws[0].Additive());
  EXPECT_NE(gfx().renderStates[kRsDestBlend], kBlendOne);
  // Inactive groups keep their particles but neither update nor draw.
  g->SetActive(false);
  gfx().ClearRecords();
  system.Render(Vec2(), 1.0f);
  EXPECT_TRUE(gfx().draws.empty());
  EXPECT_FALSE(g->Update(0.1f));
  EXPECT_EQ(g->GetLiveCount(), 1);
}

TEST_F(ParticleTest, ManyParticlesAreDrawnInBatchesThatFitTheScratch) {
  struct Case {
    int live;
    std::vector<size_t> sizes;
  };
  // A particle takes 12 vertices, and 1666 of them make 19992; one more would need 20004. For 5000
  // particles, three full batches hold 4998 and the last two give 24 vertices.
  const Case cases[] = {
      {1666, {19992}},
      {1667, {19992, 12}},
      {1700, {19992, 408}},
      {5000, {19992, 19992, 19992, 24}},
  };
  for (const Case& c : cases) {
    Part2D system;
    PartGroup* g = DrawableGroup(system, c.live);
    g->SetLifespan(Vec2(5, 5));
    for (int i = 0; i < c.live; ++i) ASSERT_NE(g->Emit(Vec2(0.5f, 0.5f)), nullptr);
    gfx().ClearRecords();
    system.Render(Vec2(), 1.0f);
    std::vector<size_t> sizes;
    for (const auto& d : gfx().draws) sizes.push_back(d.vertices.size());
    EXPECT_EQ(sizes, c.sizes) << c.live;
  }
}

TEST_F(ParticleTest, TriggerGroupReceivesAParticleWhereOneDies) {
  Part2D system;
  PartGroup* a = DrawableGroup(system, 10);
  PartGroup* b = DrawableGroup(system, 10);
  a->SetLifespan(Vec2(0.1f, 0.1f));
  b->SetLifespan(Vec2(1, 1));
  // Trigger indices count groups from 0 in creation order, so 1 names the second group.
  a->SetTriggerIndex(1);
  a->EmitWithDirection(Vec2(0.5f, 0.5f), Vec2(0, 2));
  system.Update(0.2f);
  ASSERT_EQ(b->GetLiveCount(), 1);
  const Particle& born = b->GetParticles()[0];
  // The new particle inherits the unit direction of the dead one, not its velocity: (0, 2) arrives
  // as (0, 1), hence speed 1.
  EXPECT_FLOAT_EQ(born.speed, 1.0f);
  EXPECT_FLOAT_EQ(born.direction.y, 1.0f);
  // Naming itself, or a group that does not exist, emits nothing.
  for (int index : {0, 7}) {
    a->SetTriggerIndex(index);
    a->Emit(Vec2());
    // The step outlasts the 0.1 lifespan. Had the group triggered itself, its count would be 1
    // here instead of 0.
    system.Update(2.0f);
    EXPECT_EQ(a->GetLiveCount(), 0) << index;
  }
}

// Sums the user values passed to the callback, so it is not a plain count: two deaths with the
// value 5 give 10. Being global, it is reset before use.
int g_deaths = 0;
void OnDeath(Particle* p, int32_t user) {
  // The particle is already marked dead when the callback runs.
  EXPECT_FALSE(p->alive);
  g_deaths += user;
}

TEST_F(ParticleTest, DeathCallbackSeesEveryDeath) {
  Part2D system;
  PartGroup* g = DrawableGroup(system, 10);
  g->SetLifespan(Vec2(0.1f, 0.1f));
  g->SetDeathCallback(&OnDeath, 5);
  g_deaths = 0;
  g->Emit(Vec2());
  g->Emit(Vec2());
  system.Update(0.2f);
  EXPECT_EQ(g_deaths, 10);
  // Clearing kills without callbacks.
  g->Emit(Vec2());
  g->ClearParticles();
  EXPECT_EQ(g_deaths, 10);
  EXPECT_EQ(g->GetLiveCount(), 0);
}

TEST_F(ParticleTest, SystemWideEmissionSkipsSecondaryGroups) {
  Part2D system;
  PartGroup* a = DrawableGroup(system, 10);
  PartGroup* b = DrawableGroup(system, 10);
  b->SetIsSecondary(true);
  system.EmitAt(Vec2(0.5f, 0.5f));
  system.EmitWithDirection(Vec2(0.5f, 0.5f), Vec2(1, 0));
  system.EmitAlong(Vec2(0, 0), Vec2(1, 0));
  EXPECT_EQ(a->GetLiveCount(), 3);
  EXPECT_EQ(b->GetLiveCount(), 0);
  EXPECT_NE(system.EmitFirstGroup(Vec2()), nullptr);
  // Both rates are below the step of 0.02, so the secondary flag is what keeps the second group
  // from emitting.
  b->SetGenRate(0.01f);
  a->SetGenRate(0.01f);
  EXPECT_TRUE(system.Generate(0.02f, Vec2(), Vec2(1, 1)));
  EXPECT_EQ(b->GetLiveCount(), 0);
  Part2D empty;
  EXPECT_FALSE(empty.Update(0.1f));
  EXPECT_EQ(empty.EmitFirstGroup(Vec2()), nullptr);
  EXPECT_EQ(system.GetGroup(2), nullptr);
}

TEST_F(ParticleTest, ConstructionDefaultsAndTheBigSystemWarning) {
  Part2D system;
  for (int i = 0; i < 5; ++i) system.CreateGroup();
  // Checked after five groups to pin the threshold: the sixth one brings the warning.
  EXPECT_FALSE(log().Contains("VERY VERY big"));
  PartGroup* sixth = system.CreateGroup();
  EXPECT_TRUE(log().Contains("VERY VERY big particle system"));
  // Default names count from 1, while group indices count from 0.
  EXPECT_EQ(sixth->GetName(), "GROUP_6");
  EXPECT_EQ(system.GetGroup(0)->GetName(), "GROUP_1");
  EXPECT_EQ(sixth->GetMaxC(), 100);
  EXPECT_TRUE(sixth->GetLockRect());
  EXPECT_FLOAT_EQ(sixth->GetSizeToMin().x, 0.1f);
  EXPECT_FLOAT_EQ(sixth->GetSizeToMax().y, 0.01f);
  EXPECT_FLOAT_EQ(sixth->GetMaxSpeed().x, 0.0f);
  EXPECT_FLOAT_EQ(sixth->GetMinSpeedMag(), -1.0f);
  EXPECT_FLOAT_EQ(sixth->GetGenRate(), 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(sixth->GetLifespan().y, 1.0f);
  // A group built directly, without an owner, starts with capacity 0 and cannot emit, unlike the
  // 100 slots from CreateGroup.
  PartGroup bare(nullptr);
  EXPECT_EQ(bare.GetMaxC(), 0);
  EXPECT_EQ(bare.Emit(Vec2()), nullptr);
  // A capacity too large to be meant is cut, with a log line.
  bare.SetMaxC(1 << 30);
  EXPECT_EQ(bare.GetMaxC(), PartGroup::kMaxCapacity);
  EXPECT_TRUE(log().Contains("particles; it keeps"));
}

TEST_F(ParticleTest, CloneReplacesTheDestinationsGroupsAndKeepsItsPosition) {
  Part2D source;
  source.SetName("effects/a.p2d");
  PartGroup* g = DrawableGroup(source, 7);
  g->AddColor(0, 1, 0, 1);
  g->AddForce("linear");
  g->SetDie(std::make_unique<part2d::PartDie>(&source, 1, 50));
  g->SetGenRate(0.3f);
  g->SetActive(false);
  DrawableGroup(source, 3);
  Part2D dest;
  dest.SetPosition(Vec2(0.3f, 0.4f));
  // Three groups against the source's two show that cloning replaces the old groups and does not
  // append or merge.
  for (int i = 0; i < 3; ++i) dest.CreateGroup();
  EXPECT_EQ(source.Clone(&dest), &dest);
  ASSERT_EQ(dest.GroupC(), 2);
  EXPECT_EQ(dest.GetName(), "effects/a.p2d");
  EXPECT_FLOAT_EQ(dest.GetPosition().x, 0.3f);
  PartGroup* c = dest.GetGroup(0);
  EXPECT_EQ(c->GetMaxC(), 7);
  EXPECT_EQ(c->GetImage(), "dot.png");
  EXPECT_EQ(c->GetRamp()[0], 0xFF00FF00u);
  ASSERT_EQ(c->GetForces().size(), 1u);
  // Forces are copied as new objects, so the two systems share none.
  EXPECT_NE(c->GetForces()[0].get(), g->GetForces()[0].get());
  ASSERT_NE(c->GetDie(), nullptr);
  // The die settings were built with the source as owner; the copy must point at the destination,
  // or it would refer to a system that may be gone.
  EXPECT_EQ(c->GetDie()->owner, &dest);
  EXPECT_EQ(c->GetDie()->probability, 50);
  EXPECT_FLOAT_EQ(c->GetGenRate(), 0.3f);
  EXPECT_TRUE(c->IsActive());  // not copied
  EXPECT_EQ(c->GetOwner(), &dest);
}

}  // namespace
}  // namespace particle_test
