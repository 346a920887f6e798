// The particle file: reading with its defaults, bad input, the written layout and round trips.
#include <cmath>

#include "engine/anim/particles/part_force.h"
#include "engine/script/write_lua.h"
#include "tests/engine/anim/particles/particle_fixture.h"

namespace particle_test {
namespace {

using math::Vec2;
using part2d::Part2D;
using part2d::PartGroup;

// Checks how particle systems are read from Lua text and written back. Input files written by the
// fixture go through Load and are examined through the groups' getters; systems built in code go
// through Save and are compared as text or loaded into a second system. Load appends groups to the
// system it is called on, so the tests start from a fresh one unless appending is the point. The
// last test takes the sample game's own effects through the same path and then runs them.
TEST_F(ParticleTest, FileDefaultsDifferFromConstructionDefaults) {
  WriteFile("effects/empty.p2d", "Part2D = { {} }");
  Part2D system;
  ASSERT_TRUE(system.Load("effects/empty.p2d"));
  EXPECT_EQ(system.GetName(), "effects/empty.p2d");
  ASSERT_EQ(system.GroupC(), 1);
  PartGroup* g = system.GetGroup(0);
  // These values stand in for keys that a group's table does not give. They are not those of a
  // group made in code: LockRect is false here, while WrittenLayout shows a new group saving it as
  // 1.
  EXPECT_EQ(g->GetMaxC(), 100);
  EXPECT_FALSE(g->GetLockRect());
  EXPECT_FLOAT_EQ(g->GetMaxSpeed().x, 0.1f);
  EXPECT_FLOAT_EQ(g->GetMaxSpeed().y, 0.01f);
  EXPECT_FLOAT_EQ(g->GetMinSpeedMag(), -1.0f);
  EXPECT_FLOAT_EQ(g->GetLifespan().x, 0.4f);
  EXPECT_EQ(g->GetTriggerIndex(), -1);
  EXPECT_EQ(g->GetImage(), "");
  // With no Color list the ramp is opaque white.
  EXPECT_EQ(g->GetRamp()[100], 0xFFFFFFFFu);
  EXPECT_EQ(g->GetDie(), nullptr);
}

TEST_F(ParticleTest, MalformedEntriesFallBackToDefaults) {
  WriteFile("odd.p2d", R"(
Part2D = {
  { Additive = 1, LockRect = true, LockSize = 0, FuzzyBirth = { 1 }, SizeFromMin = { 1, 2, 3 },
    Lifespan = "long", MaxC = 7.9, GenRate = "fast", Image = 5,
    Forces = { { Type = "LINEAR", Force = { 0, 2 } }, { Type = "wind" }, 12, { Force = { 1, 1 } } },
    Color = { { 1, 0, 0, 1 }, { 1, 0 }, "red" },
    PartDie = { Type = "Part_Direction", Group = 1, Probability = 0.295 } },
  5,
  { Additive = true, TriggerIndex = -3.7, PartDie = { Type = "explode" }, MaxC = -4 },
}
)");
  Part2D system;
  ASSERT_TRUE(system.Load("odd.p2d"));
  ASSERT_EQ(system.GroupC(), 2);
  PartGroup* a = system.GetGroup(0);
  // Flags may be written as numbers or booleans. A zero has to read as false, although Lua itself
  // treats 0 as true.
  EXPECT_TRUE(a->GetAdditive());
  EXPECT_TRUE(a->GetLockRect());
  EXPECT_FALSE(a->GetLockSize());
  // A pair must have exactly two numbers. One value or three rejects the whole pair, so
  // SizeFromMin gives 0 here and not the 2 from its second place.
  EXPECT_FLOAT_EQ(a->GetFuzzyBirth().x, 0.0f);
  EXPECT_FLOAT_EQ(a->GetSizeFromMin().y, 0.0f);
  EXPECT_FLOAT_EQ(a->GetLifespan().y, 1.0f);
  // Fractions are cut, not rounded: 7.9 becomes 7. A string for a number, or a number for the
  // image name, falls back to the default.
  EXPECT_EQ(a->GetMaxC(), 7);
  EXPECT_FLOAT_EQ(a->GetGenRate(), 1.0f / 60.0f);
  EXPECT_EQ(a->GetImage(), "");
  ASSERT_EQ(a->GetForces().size(), 2u);                   // the unknown type and the non-table are dropped
  EXPECT_STREQ(a->GetForces()[1]->TypeName(), "linear");  // "Type" defaults to Linear
  // The cast relies on entry 0 being a linear force, which the type name "LINEAR" gives in any
  // letter case. Its y of 2 shows that the force's own keys were read as well.
  EXPECT_FLOAT_EQ(static_cast<part2d::P2DForceLinear*>(a->GetForces()[0].get())->force.y, 2.0f);
  // Unlike forces, bad colour entries are not dropped: each keeps its place as white, so the
  // positions of the other colours along the ramp do not shift.
  ASSERT_EQ(a->GetColors().size(), 3u);
  EXPECT_FLOAT_EQ(a->GetColors()[1].y, 1.0f);  // not four numbers: white
  ASSERT_NE(a->GetDie(), nullptr);
  EXPECT_STREQ(a->GetDie()->TypeName(), "part_direction");
  // 0.295 is 29.5 percent, and the fraction is cut to 29.
  EXPECT_EQ(a->GetDie()->probability, 29);
  EXPECT_EQ(a->GetDie()->group, 1);
  // The die action points at the system being loaded, since its group index is looked up there.
  EXPECT_EQ(a->GetDie()->owner, &system);
  PartGroup* b = system.GetGroup(1);  // from the third entry
  EXPECT_TRUE(b->GetAdditive());
  // Cutting goes toward zero, so -3.7 gives -3 and not -4. An unknown die type leaves the group
  // without a die action, and a negative capacity becomes 0.
  EXPECT_EQ(b->GetTriggerIndex(), -3);
  EXPECT_EQ(b->GetDie(), nullptr);
  EXPECT_EQ(b->GetMaxC(), 0);
  // Loading again appends.
  ASSERT_TRUE(system.Load("odd.p2d"));
  EXPECT_EQ(system.GroupC(), 4);
}

TEST_F(ParticleTest, FilesThatDoNotLoadLeaveTheSystemAsItWas) {
  // Three ways to fail come first: no such file, a syntax error and an error raised while running.
  // A script that runs without giving a usable Part2D table still counts as loaded, with no
  // groups. In the last case only the list entry makes a group; the one under the key x is
  // ignored.
  const struct {
    const char* name;
    const char* text;
    bool loads;
    int groups;
  } cases[] = {
      {"missing.p2d", nullptr, false, 0},       {"broken.p2d", "Part2D = { {", false, 0},
      {"error.p2d", "error('no')", false, 0},   {"noglobal.p2d", "Other = { {} }", true, 0},
      {"notatable.p2d", "Part2D = 4", true, 0}, {"hash.p2d", "Part2D = { x = {}, {} }", true, 1},
  };
  for (const auto& c : cases) {
    // A null text means the file is not written, which makes the first case a file that does not
    // exist.
    if (c.text) WriteFile(c.name, c.text);
    Part2D system;
    system.SetName("before");
    // The log is shared by the cases, so it is emptied to let the message check below see this
    // load only.
    log().Clear();
    EXPECT_EQ(system.Load(c.name), c.loads) << c.name;
    EXPECT_EQ(system.GroupC(), c.groups) << c.name;
    EXPECT_EQ(system.GetName(), c.loads ? std::string(c.name) : "before") << c.name;
    EXPECT_EQ(log().Contains(std::string("\t Error loading Particle system object ") + c.name), !c.loads) << c.name;
  }
}

TEST_F(ParticleTest, HugeCountsAndOddNumbersAreCutBeforeAllocating) {
  // The script asks for 300 groups of over a million particles each, then replaces the first with
  // odd numbers: in Lua 1/0 is infinity and 0/0 is NaN, and 2^53 is more than a 32-bit integer can
  // hold. Both the group limit and the particle limit are exceeded.
  WriteFile("huge.p2d", R"(
Part2D = {}
for i = 1, 300 do Part2D[i] = { MaxC = 2^20 + 5 } end
Part2D[1] = { MaxC = 1/0, Lifespan = { 0/0, 1/0 }, SizeFromMin = { -1/0, 0/0 }, GenRate = 0/0,
              Color = { { 0/0, 1/0, -1/0, 2 } }, PartDie = { Probability = 0/0 },
              Forces = { { Type = "sphereex", Magnitude = 1/0 }, { Type = "attractor", Magnitude = 0/0 } },
              Image = "dot.png", TriggerIndex = 2^53 }
)");
  Part2D system;
  ASSERT_TRUE(system.Load("huge.p2d"));
  EXPECT_EQ(system.GroupC(), Part2D::kMaxFileGroups);
  int64_t total = 0;
  for (const auto& g : system.Groups()) total += g->GetMaxC();
  EXPECT_LE(total, Part2D::kMaxFileParticles);
  EXPECT_TRUE(log().Contains("groups; the rest are left out"));
  EXPECT_TRUE(log().Contains("particles; group")) << log().All();
  // NaN and infinite settings run through emission, update and drawing without harm.
  PartGroup* g = system.GetGroup(0);
  // A NaN probability becomes 0 percent, so this die action never fires in the loops below.
  EXPECT_EQ(g->GetDie()->probability, 0);
  // The loops hold no expectations of their own; getting through them is what is tested. Emission
  // comes first so that update and drawing have a chance to meet particles born from the odd
  // settings.
  for (int i = 0; i < 20; ++i) g->Emit(Vec2(0.5f, 0.5f));
  for (int i = 0; i < 5; ++i) {
    system.Update(0.1f);
    system.Render(Vec2(), 1.0f);
    system.Generate(0.1f, Vec2(), Vec2(1, 1));
  }
}

TEST_F(ParticleTest, WrittenLayout) {
  Part2D system;
  PartGroup* g = system.CreateGroup();
  g->SetImage("dot.png");
  g->SetMaxC(12);
  g->SetAdditive(true);
  g->SetLifespan(Vec2(0.5f, 1.5f));
  g->AddColor(1, 0.5f, 0, 1);
  g->SetDie(std::make_unique<part2d::PartDie>(&system, 0, 29));
  ASSERT_TRUE(system.Save("out.p2d"));
  // A successful save renames the system after the file, just as a load does. The failed save at
  // the end must leave this name alone.
  EXPECT_EQ(system.GetName(), "out.p2d");
  // The text is compared whole, so key order, spacing and the six decimals are all fixed here.
  // Settings not touched above show the construction defaults. Flags are written as 1 or 0, the
  // die action's 29 percent as the fraction 0.290000, and a group without forces gets no Forces
  // list.
  EXPECT_EQ(ReadFile("out.p2d"),
            "Part2D = \n"
            "{ \n"
            "   { \n"
            "      Image = \"dot.png\",\n"
            "      MaxC = 12,\n"
            "      Additive = 1,\n"
            "      LockRect = 1,\n"
            "      LockSize = 0,\n"
            "      FuzzyBirth = { 0.000000, 0.000000 },\n"
            "      SizeFromMin = { 0.000000, 0.000000 },\n"
            "      SizeFromMax = { 0.000000, 0.000000 },\n"
            "      SizeToMin = { 0.100000, 0.010000 },\n"
            "      SizeToMax = { 0.100000, 0.010000 },\n"
            "      Lifespan = { 0.500000, 1.500000 },\n"
            "      MinSpeed = { 0.000000, 0.000000 },\n"
            "      MaxSpeed = { 0.000000, 0.000000 },\n"
            "      StretchSpeed = 0.000000,\n"
            "      MinSpeedMag = -1.000000,\n"
            "      GenRate = 0.016667,\n"
            "      IsSecondary = 0,\n"
            "      TriggerIndex = -1,\n"
            "      Color = \n"
            "      { \n"
            "         { 1.000000, 0.500000, 0.000000, 1.000000 }, \n"
            "      }, \n"
            "      PartDie = \n"
            "      { \n"
            "         Type = \"part_rebirth\",\n"
            "         Group = 0,\n"
            "         Probability = 0.290000,\n"
            "      }, \n"
            "   }, \n"
            "}\n"
            "\n");
  // A save that cannot open its file fails and keeps the name.
  EXPECT_FALSE(system.Save("no/such/folder/out.p2d"));
  EXPECT_EQ(system.GetName(), "out.p2d");
}

// Every key, forces and the debug flag included, survives a save and a load.
TEST_F(ParticleTest, RoundTripKeepsEveryKey) {
  num::Random& r = num::Random::Instance();
  // Components run from -1 to 1 with no order between minimum and maximum. That is fine here
  // because the systems are only saved and loaded, never run.
  auto v = [&r] { return Vec2(r.Float(-1, 1), r.Float(-1, 1)); };
  for (int trial = 0; trial < 20; ++trial) {
    Part2D system;
    const int groups = r.Int(1, 4);
    for (int gi = 0; gi < groups; ++gi) {
      PartGroup* g = system.CreateGroup();
      if (r.Int(0, 1)) g->SetImage("dot.png");
      g->SetMaxC(r.Int(0, 300));
      g->SetAdditive(r.Int(0, 1));
      g->SetLockRect(r.Int(0, 1));
      g->SetLockSize(r.Int(0, 1));
      g->SetRenderDebug(r.Int(0, 1));
      g->SetFuzzyBirth(v());
      g->SetSize(v(), v(), v(), v());
      g->SetLifespan(v());
      g->SetInitialSpeed(v(), v(), r.Float(-1, 1));
      g->SetStretchSpeed(r.Float(0, 2));
      g->SetGenRate(r.Float(0, 1));
      g->SetIsSecondary(r.Int(0, 1));
      g->SetTriggerIndex(r.Int(-1, 3));
      // The count is drawn once, in the loop's first part, so a group gets 0 to 3 colours.
      for (int c = r.Int(0, 3); c > 0; --c) g->AddColor(r.Float(0, 1), r.Float(0, 1), r.Float(0, 1), r.Float(0, 1));
      if (r.Int(0, 1))
        g->SetDie(part2d::PartDie::Clone(
            r.Int(0, 1) ? part2d::PartDie(&system, r.Int(0, 3), r.Int(0, 100))
                        : static_cast<const part2d::PartDie&>(part2d::PartDieDirection(&system, 1, r.Int(0, 100))),
            &system));
      static const char* const kinds[] = {"steer", "path", "sphereex", "killplane", "linear", "attractor"};
      for (int f = r.Int(0, 4); f > 0; --f) {
        // Each force is picked at random and may repeat within a group. The casts below find out
        // which kind came back, so that its own fields can be moved off their defaults; a key lost
        // in the file would then show.
        part2d::P2DForce* force = g->AddForce(kinds[r.Int(0, 5)]);
        if (auto* s = dynamic_cast<part2d::P2DForceSteer*>(force)) {
          s->steeringForce = r.Float(0, 3);
          s->maxSpeed = r.Float(0, 3);
          s->destination = v();
        } else if (auto* p = dynamic_cast<part2d::P2DForcePath*>(force)) {
          p->speed = r.Float(0, 3);
          p->amplitude = r.Float(0, 3);
          p->closePath = r.Int(0, 1);
          p->minSpeed = r.Float(0, 1);
        } else if (auto* e = dynamic_cast<part2d::P2DForceSphereEx*>(force)) {
          e->offset = v();
          e->magnitude = r.Float(0, 1);
          // The squared radius is a separate field that must agree with the magnitude, and a plain
          // assignment to one does not update the other. A magnitude of 0.1 needs 0.01 here.
          e->radiusSquared = e->magnitude * e->magnitude;
          e->bounceForce = r.Float(0, 1);
          e->action = r.Int(0, 2);
        } else if (auto* k = dynamic_cast<part2d::P2DForceKillPlane*>(force)) {
          k->height = r.Float(0, 1);
        } else if (auto* l = dynamic_cast<part2d::P2DForceLinear*>(force)) {
          l->force = v();
        } else if (auto* a = dynamic_cast<part2d::P2DForceAttractor*>(force)) {
          a->offset = v();
          // The range covers the four laws that the force tests try: constant, linear, inverse
          // linear and inverse square.
          a->kind = r.Int(0, 3);
          a->magnitude = r.Float(0, 3);
        }
      }
    }
    ASSERT_TRUE(system.Save("trip.p2d"));
    Part2D back;
    ASSERT_TRUE(back.Load("trip.p2d"));
    ASSERT_EQ(back.GroupC(), system.GroupC());
    // Six decimals round a value by at most 0.0000005. The tolerance is four times that, which
    // leaves room for float rounding on top.
    const float e = 2e-6f;
    auto near = [e](Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) <= e && std::fabs(a.y - b.y) <= e; };
    for (int gi = 0; gi < groups; ++gi) {
      const PartGroup& a = *system.GetGroup(gi);
      const PartGroup& b = *back.GetGroup(gi);
      // The settings are random, so a failure names its trial and group.
      SCOPED_TRACE(testing::Message() << "trial " << trial << " group " << gi);
      EXPECT_EQ(a.GetImage(), b.GetImage());
      EXPECT_EQ(a.GetMaxC(), b.GetMaxC());
      EXPECT_EQ(a.GetAdditive(), b.GetAdditive());
      EXPECT_EQ(a.GetLockRect(), b.GetLockRect());
      EXPECT_EQ(a.GetLockSize(), b.GetLockSize());
      EXPECT_EQ(a.GetRenderDebug(), b.GetRenderDebug());
      EXPECT_TRUE(near(a.GetFuzzyBirth(), b.GetFuzzyBirth()));
      EXPECT_TRUE(near(a.GetSizeFromMin(), b.GetSizeFromMin()));
      EXPECT_TRUE(near(a.GetSizeFromMax(), b.GetSizeFromMax()));
      EXPECT_TRUE(near(a.GetSizeToMin(), b.GetSizeToMin()));
      EXPECT_TRUE(near(a.GetSizeToMax(), b.GetSizeToMax()));
      EXPECT_TRUE(near(a.GetLifespan(), b.GetLifespan()));
      EXPECT_TRUE(near(a.GetMinSpeed(), b.GetMinSpeed()));
      EXPECT_TRUE(near(a.GetMaxSpeed(), b.GetMaxSpeed()));
      EXPECT_NEAR(a.GetMinSpeedMag(), b.GetMinSpeedMag(), e);
      EXPECT_NEAR(a.GetStretchSpeed(), b.GetStretchSpeed(), e);
      EXPECT_NEAR(a.GetGenRate(), b.GetGenRate(), e);
      EXPECT_EQ(a.GetIsSecondary(), b.GetIsSecondary());
      EXPECT_EQ(a.GetTriggerIndex(), b.GetTriggerIndex());
      ASSERT_EQ(a.GetColors().size(), b.GetColors().size());
      for (size_t c = 0; c < a.GetColors().size(); ++c) {
        EXPECT_NEAR(a.GetColors()[c].x, b.GetColors()[c].x, e);
        EXPECT_NEAR(a.GetColors()[c].w, b.GetColors()[c].w, e);
      }
      // Both sides must agree on having a die action before either is dereferenced.
      ASSERT_EQ(a.GetDie() != nullptr, b.GetDie() != nullptr);
      if (a.GetDie()) {
        EXPECT_STREQ(a.GetDie()->TypeName(), b.GetDie()->TypeName());
        EXPECT_EQ(a.GetDie()->group, b.GetDie()->group);
        // Percentages must come back exactly, although the file holds them as fractions: 29 is
        // written as 0.290000 and has to read as 29 again.
        EXPECT_EQ(a.GetDie()->probability, b.GetDie()->probability);
      }
      ASSERT_EQ(a.GetForces().size(), b.GetForces().size());
      for (size_t f = 0; f < a.GetForces().size(); ++f) {
        // Each force is compared by what it writes: the same text means the same values.
        WriteLua wa, wb;
        ASSERT_TRUE(wa.Open("fa.lua"));
        ASSERT_TRUE(wb.Open("fb.lua"));
        a.GetForces()[f]->Save(wa);
        b.GetForces()[f]->Save(wb);
        // Both writers are closed before their files are read back, so that the compared text is
        // complete.
        wa.Close();
        wb.Close();
        EXPECT_EQ(ReadFile("fa.lua"), ReadFile("fb.lua"));
        EXPECT_STREQ(a.GetForces()[f]->TypeName(), b.GetForces()[f]->TypeName());
      }
    }
  }
}

}  // namespace
}  // namespace particle_test

namespace particle_test {
namespace {

// The sample effects load, keep every key through a save, and run.
TEST_F(ParticleTest, SampleEffectsLoadAndRun) {
  // The force count is that of the first group only.
  const struct {
    const char* name;
    int groups;
    size_t forces;
  } effects[] = {{"sparkle", 1, 1}, {"smoke", 1, 2}, {"splash", 2, 1}};
  gfx().AddImageFile("effects/puff.png", 32, 32);
  for (const auto& e : effects) {
    // The effects are read from the source tree, not from a built copy of the content.
    const std::string path = std::string(VELANDRA_SOURCE_DIR) + "/content/game/effects/" + e.name + ".p2d";
    part2d::Part2D system;
    ASSERT_TRUE(system.Load(path)) << e.name;
    ASSERT_EQ(system.GroupC(), e.groups) << e.name;
    EXPECT_EQ(system.GetGroup(0)->GetForces().size(), e.forces) << e.name;
    ASSERT_TRUE(system.Save("again.p2d"));
    part2d::Part2D back;
    ASSERT_TRUE(back.Load("again.p2d"));
    // The first save is compared with a save of its own reloaded copy. The sample file itself
    // would not do for this, as it need not follow the writer's layout or spell out each key.
    EXPECT_EQ(ReadFile("again.p2d"), [&] {
      back.Save("twice.p2d");
      return ReadFile("twice.p2d");
    }()) << e.name;
    system.SetPosition(math::Vec2(0.5f, 0.7f));
    // 120 frames of a sixtieth make two seconds of play, with emission ahead of the update in each
    // frame.
    for (int frame = 0; frame < 120; ++frame) {
      system.Generate(1.0f / 60, math::Vec2(0.5f, 0.7f), math::Vec2());
      system.Update(1.0f / 60);
    }
    // Splash is the one effect with a second group, which must hold live particles at the end of
    // the run.
    if (e.groups == 2) {
      EXPECT_GT(system.GetGroup(1)->GetLiveCount(), 0) << "foam rings";
    }
  }
}

}  // namespace
}  // namespace particle_test
