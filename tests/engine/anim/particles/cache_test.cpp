// The particle cache's copies and the group pools' lending and settings copy.
#include "engine/anim/particles/part2d_cache.h"
#include "tests/engine/anim/particles/particle_fixture.h"

namespace particle_test {
namespace {

using math::Vec2;
using part2d::Part2D;
using part2d::Part2DCache;
using part2d::PartGroup;
using part2d::PartGroupPool;

// Runs the particle cache and the group pool through lending, return and settings copies. The
// cache tests write a small Lua effect through the fixture, take systems by file name, change
// them, give them back and look at what the next caller receives. The pool tests work on groups
// directly and tell slots apart by pointer, so the order of their Acquire and Release calls
// matters. Owner systems are declared ahead of the pools and groups that point at them, and so are
// destroyed after them.
const char* const kEffect = "Part2D = { { Image = \"dot.png\", MaxC = 5, Lifespan = { 2, 2 } } }";

TEST_F(ParticleTest, CacheHandsOutCopiesAndTakesThemBack) {
  WriteFile("effects/ui_show.p2d", kEffect);
  Part2DCache cache;
  Part2D* a = cache.GetSystem("effects/ui_show.p2d");
  // The same file in other letter case finds the same entry, which the single load message below
  // confirms. Both systems are out at once, so they have to be different objects.
  Part2D* b = cache.GetSystem("EFFECTS/UI_SHOW.P2D");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(log().Count("LUA Script loaded from"), 1);  // one template load
  EXPECT_EQ(a->GroupC(), 1);
  // A live particle, an accumulator and a position are left behind on purpose: the first two must
  // be gone when the copy is lent again, the position must still be there.
  a->EmitAt(Vec2(0.5f, 0.5f));
  a->GetGroup(0)->SetAccumulator(0.01f);
  a->SetPosition(Vec2(0.2f, 0.2f));
  cache.ReleaseSystem(a);
  Part2D* again = cache.GetSystem("effects/ui_show.p2d");
  EXPECT_EQ(again, a);
  EXPECT_EQ(again->GetGroup(0)->GetLiveCount(), 0);
  EXPECT_EQ(again->GetGroup(0)->GetAccumulator(), 0.0f);
  EXPECT_FLOAT_EQ(again->GetPosition().x, 0.2f);  // the rest stays with the copy
  cache.ReleaseSystem(again);
  cache.ReleaseSystem(b);
  cache.ReleaseSystem(nullptr);
  // A system that is not a cached file's copy is deleted (the leak checker sees it otherwise).
  auto* stray = new Part2D();
  // The name matches no file this cache has loaded, and nothing here deletes the system after the
  // release, because the cache takes it over.
  stray->SetName("elsewhere.p2d");
  cache.ReleaseSystem(stray);
}

TEST_F(ParticleTest, CacheWarnsOnceForAFileThatDoesNotLoad) {
  Part2DCache cache;
  EXPECT_EQ(cache.GetSystem("effects/none.p2d"), nullptr);
  EXPECT_EQ(log().Count("Attempt to cache invalid part2d file effects/none.p2d ! "), 1);
  // The failure is remembered: a second request gives null again without adding another warning.
  EXPECT_EQ(cache.GetSystem("effects/none.p2d"), nullptr);
  EXPECT_EQ(log().Count("Attempt to cache invalid part2d file"), 1);
  auto* named = new Part2D();
  // This name does have an entry in the cache, but one marked as not loaded, so a known name alone
  // does not turn a system into a spare copy.
  named->SetName("effects/none.p2d");
  cache.ReleaseSystem(named);  // deleted
}

TEST_F(ParticleTest, CacheRefillsToThePoolSize) {
  WriteFile("fx.p2d", kEffect);
  Part2DCache cache;
  // Three copies are made ready in advance. Lending one leaves 2, and its return brings the list
  // back to 3.
  Part2DCache::PART_CACHE* entry = cache.CacheFile("fx.p2d", 3);
  ASSERT_TRUE(entry->valid);
  EXPECT_EQ(entry->ready.size(), 3u);
  EXPECT_EQ(entry->templateSystem.GetName(), "fx.p2d");
  Part2D* s = cache.GetSystem("fx.p2d");
  EXPECT_EQ(entry->ready.size(), 2u);
  cache.ReleaseSystem(s);
  EXPECT_EQ(entry->ready.size(), 3u);
}

TEST_F(ParticleTest, PoolGrowsByBlocksAndFindsReleasedSlots) {
  Part2D owner, other;
  PartGroupPool pool(&owner, 4);
  std::vector<PartGroup*> first;
  // Four loans fill the first block exactly, so the fifth below has to open a second one.
  for (int i = 0; i < 4; ++i) first.push_back(pool.Acquire(nullptr, nullptr, 0));
  EXPECT_EQ(pool.BlockCount(), 1);
  PartGroup* fifth = pool.Acquire(&other, nullptr, 0);
  EXPECT_EQ(pool.BlockCount(), 2);
  EXPECT_EQ(fifth, pool.GetBlock(1).groups[0].get());
  EXPECT_EQ(fifth->GetOwner(), &other);
  // Release reports whether the group was on loan from this pool: a second return of the same
  // group and a group the pool never made both give false.
  EXPECT_TRUE(pool.Release(first[2]));
  EXPECT_FALSE(pool.Release(first[2]));
  PartGroup stranger(&owner);
  EXPECT_FALSE(pool.Release(&stranger));
  EXPECT_TRUE(pool.Release(fifth));
  EXPECT_EQ(fifth->GetOwner(), &owner);
  // Slots are free in both blocks now, and the one in the earlier block is lent first.
  EXPECT_EQ(pool.Acquire(nullptr, nullptr, 0), first[2]);
  EXPECT_EQ(pool.GetBlock(0).count, 4);
  // A block of one wraps its slot search.
  PartGroupPool single(&owner, 1, "linear", 30, true);
  PartGroup* a = single.Acquire(nullptr, nullptr, 0);
  PartGroup* b = single.Acquire(nullptr, nullptr, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->GetMaxC(), 30);
  ASSERT_EQ(a->GetForces().size(), 1u);
  single.Release(a);
  EXPECT_EQ(single.Acquire(nullptr, nullptr, 0), a);
}

TEST_F(ParticleTest, PoolSettingsCopyByFlag) {
  Part2D owner, templateOwner;
  // The template differs from the receiving groups built below in each setting the table checks,
  // so a copied value cannot be mistaken for one that was kept.
  PartGroup t(&templateOwner);
  t.SetImage("dot.png");
  t.SetMaxC(9);
  t.AddColor(1, 0, 0, 1);
  t.AddForce("attractor");
  t.SetDie(std::make_unique<part2d::PartDie>(&templateOwner, 0, 40));
  t.SetGenRate(0.5f);
  t.SetTriggerIndex(2);
  t.SetActive(false);
  struct Case {
    int flags;
    bool image, colours, forces, die, ownerFromTemplate;
    int maxC, live;
  };
  // Without flags the group keeps its capacity of 4 and its 2 live particles. Copying the capacity
  // gives 9 and also drops the particles; clearing drops them but leaves 4.
  const Case cases[] = {
      {0, false, false, false, false, false, 4, 2},
      {PartGroupPool::kImage, true, false, false, false, false, 4, 2},
      {PartGroupPool::kColors, false, true, false, false, false, 4, 2},
      {PartGroupPool::kForces, false, false, true, false, false, 4, 2},
      {PartGroupPool::kDie, false, false, false, true, false, 4, 2},
      {PartGroupPool::kCapacity, false, false, false, false, false, 9, 0},
      {PartGroupPool::kClear, false, false, false, false, false, 4, 0},
      {PartGroupPool::kCapacity | PartGroupPool::kClear, false, false, false, false, false, 9, 0},
      {PartGroupPool::kOwner, false, false, false, false, true, 4, 2},
  };
  for (const Case& c : cases) {
    PartGroup g(&owner);
    g.SetMaxC(4);
    g.AddColor(0, 0, 1, 1);
    g.AddForce("linear");
    g.Emit(Vec2());
    g.Emit(Vec2());
    PartGroupPool::CopySettings(g, t, c.flags);
    SCOPED_TRACE(c.flags);
    // Rate and trigger index arrive whatever the flags are, while the template's inactive state
    // does not.
    EXPECT_FLOAT_EQ(g.GetGenRate(), 0.5f);
    EXPECT_EQ(g.GetTriggerIndex(), 2);
    EXPECT_TRUE(g.IsActive());
    EXPECT_EQ(g.GetImage(), c.image ? "dot.png" : "");
    EXPECT_EQ(g.GetRamp()[0], c.colours ? 0xFFFF0000u : 0xFF0000FFu);
    ASSERT_EQ(g.GetForces().size(), 1u);
    EXPECT_STREQ(g.GetForces()[0]->TypeName(), c.forces ? "attractor" : "linear");
    EXPECT_EQ(g.GetDie() != nullptr, c.die);
    if (c.die) {
      // The copied die action is tied to the receiving group's owner, not to the template's, so
      // its group index refers to the right system.
      EXPECT_EQ(g.GetDie()->owner, &owner);
    }
    EXPECT_EQ(g.GetOwner(), c.ownerFromTemplate ? &templateOwner : &owner);
    EXPECT_EQ(g.GetMaxC(), c.maxC);
    EXPECT_EQ(g.GetLiveCount(), c.live);
  }
  // The colour copy replaces: twice is the same as once.
  PartGroup g(&owner);
  PartGroupPool::CopySettings(g, t, PartGroupPool::kColors);
  PartGroupPool::CopySettings(g, t, PartGroupPool::kColors);
  EXPECT_EQ(g.GetColors().size(), 1u);
  // Acquire with an owner drops the owner flag.
  PartGroupPool pool(&owner, 2);
  Part2D mine;
  // Left in force, the owner flag would have replaced the requested owner with the template's.
  PartGroup* got = pool.Acquire(&mine, &t, PartGroupPool::kOwner | PartGroupPool::kImage);
  EXPECT_EQ(got->GetOwner(), &mine);
  EXPECT_EQ(got->GetImage(), "dot.png");
}

}  // namespace
}  // namespace particle_test
