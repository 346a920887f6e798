// Wildlife: the species table, flock paths and followers, and that every animal ends and the
// number alive stays bounded whatever the species data says.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdlib>

#include "engine/core/base/util/random.h"
#include "game/buildings/beach.h"
#include "game/world/wildlife.h"
#include "tests/game/sample_content.h"
#include "tests/game/world/island_fixture.h"
#include "tests/support/log_capture.h"

namespace island_test {
namespace {

// The island's own look-ups, with the jungle buildings given by the test.
class TestHost : public WildlifeHost {
 public:
  // Every look-up but the jungles goes to the host made for the real island, so painted tiles and
  // the island's draw list behave in these tests as they do in the game.
  explicit TestHost(VDAGlade& island) : inner(MakeGladeWildlifeHost(island)) {}
  GladeView& View() override { return inner->View(); }
  void CollectVisibleTiles(int32_t kind, std::vector<TilePos>& out) override { inner->CollectVisibleTiles(kind, out); }
  // Appends to the list and leaves what is already in it. The list is read at call time, so a test
  // may change the jungles between two starts without making a new manager.
  void CollectJungles(std::vector<TilePos>& out) override { out.insert(out.end(), jungles.begin(), jungles.end()); }
  bool BuildingCovers(int32_t x, int32_t y) override { return inner->BuildingCovers(x, y); }
  void ShowInDepthOrder(VDAObject& body, bool shown) override { inner->ShowInDepthOrder(body, shown); }
  std::unique_ptr<WildlifeHost> inner;
  std::vector<TilePos> jungles;
};

// Gives each test a host on the island and the one image its species name as their sprite. The
// manager is made only by Species or by the test itself, because it reads the species file when it
// is constructed.
class WildlifeTest : public IslandTest {
 protected:
  void SetUp() override {
    IslandTest::SetUp();
    gfx().AddImageFile("bird.png", 4, 4);
    host = std::make_unique<TestHost>(*island);
  }
  // Goes in reverse order of construction: the manager was given a plain pointer to the host, and
  // the host was built on the island that the base fixture holds.
  void TearDown() override {
    man.reset();
    host.reset();
    IslandTest::TearDown();
  }
  // Each call replaces the manager and with it the species data, so flocks and data pointers from
  // an earlier call must not be used afterwards. The jungles live in the host and stay. A failed
  // assertion here leaves only this helper; the calling test runs on.
  void Species(const std::string& rows) {
    WriteFile("info/wildlife.lua", "wildlife = {" + rows + "}");
    man = std::make_unique<VDAWildlifeMan>(host.get());
    ASSERT_FALSE(man->Species().empty()) << rows;
  }
  // A row of jungles every `gap` tiles along the top.
  void Jungles(int32_t n, int32_t gap) {
    host->jungles.clear();
    for (int32_t i = 0; i < n; ++i) host->jungles.push_back(TilePos{i * gap, 2});
  }
  std::unique_ptr<TestHost> host;
  std::unique_ptr<VDAWildlifeMan> man;
};

TEST_F(WildlifeTest, SpeciesTableReadsKeysExactly) {
  // Must exist before the table is loaded, because the message checked at the end is logged during
  // loading.
  testing_support::LogCapture log;
  // Five entries give four species, since the bare string is passed over. MaxFlock 2.9 is cut to
  // 2, and in row c the not-a-number speed and the infinite distance both become 0.
  Species(R"(
    { Name = "a", Domain = "water", Facing = "horizontal", Movement = 3, Speed = 0.1, MaxFlock = 2.9 },
    { Name = "b", Domain = "Water", Facing = "Vertical" },
    { Name = "c", Domain = "land", Facing = "vertical", Speed = 0/0, MinTravelDist = 1/0 },
    "skipped", { Name = "d" })");
  ASSERT_EQ(man->Species().size(), 4u);
  struct Case {
    int32_t domain, facing, maxFlock;
    float speed, minTravel;
  };
  // Rows follow the table's order. The last one, from an entry with only a name, shows the
  // defaults: air, rotating, and zero for the numbers.
  const Case cases[] = {{kDomainWater, kFacingHorizontal, 2, 0.1f, 0.0f},
                        {kDomainAir, kFacingRotate, 0, 0.0f, 0.0f},  // the comparison is exact
                        {kDomainLand, kFacingVertical, 0, 0.0f, 0.0f},
                        {kDomainAir, kFacingRotate, 0, 0.0f, 0.0f}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const VDAWildlifeData& d = *man->Species()[i];
    EXPECT_EQ(d.Domain, cases[i].domain);
    EXPECT_EQ(d.Facing, cases[i].facing);
    EXPECT_EQ(d.MaxFlock, cases[i].maxFlock);
    EXPECT_FLOAT_EQ(d.Speed, cases[i].speed);
    EXPECT_FLOAT_EQ(d.MinTravelDist, cases[i].minTravel);
  }
  // Find gives a position, or -1 when nothing matches, so 0 or more means the message was logged.
  // It starts with the species' name, which tells a content author which row to mend.
  EXPECT_GE(log.Find("c: Speed is not a number"), 0);
}

TEST_F(WildlifeTest, SampleSpeciesCoverEveryDomain) {
  testing_support::LogCapture log;
  WriteFile("info/wildlife.lua", testing_support::SampleFile("info/wildlife.lua"));
  man = std::make_unique<VDAWildlifeMan>(host.get());
  ASSERT_EQ(man->Species().size(), 4u);
  std::vector<std::pair<int32_t, int32_t>> kinds;
  for (const auto& d : man->Species()) {
    kinds.emplace_back(d->Domain, d->Movement);
    // A step of one 60 Hz frame stays well inside the waypoint radius.
    EXPECT_LT(d->Speed / 60.0f, 0.01f) << d->Name;
  }
  // The kinds are compared in file order, so moving, adding or removing a row in the sample table
  // means changing this list too.
  EXPECT_EQ(kinds, (std::vector<std::pair<int32_t, int32_t>>{
                       {kDomainAir, 3}, {kDomainLand, 3}, {kDomainWater, 3}, {kDomainWater, 1}}));
  EXPECT_EQ(log.Find("Wildlife"), -1);
}

TEST_F(WildlifeTest, EmptyOrMissingTableNeverCreatesAnything) {
  // The four texts are an empty file, an empty table, a value that is no table, and a file that
  // does not parse.
  for (const char* text : {"", "wildlife = {}", "wildlife = 3", "wildlife = {"}) {
    SCOPED_TRACE(text);
    WriteFile("info/wildlife.lua", text);
    man = std::make_unique<VDAWildlifeMan>(host.get());
    // Ten seconds of 60 Hz frames, to give a timed spawn the chance to happen before the counter
    // is checked.
    for (int i = 0; i < 600; ++i) man->Update(1.0f / 60.0f);
    EXPECT_EQ(man->started, 0);
    EXPECT_EQ(man->CreateAnimal(), nullptr);
  }
}

// The third argument of BuildPath picks the shape: up to 2 a straight line, 3 to 6 a half circle
// on one side, from 7 a half circle on the other. The values tried sit at the edges of these
// ranges.
TEST_F(WildlifeTest, PathGeometry) {
  Species(R"({ Domain = "land", Sprite = "bird.png", Movement = 3, Speed = 0.1 })");
  const math::Vec2 a(0.1f, 0.1f), b(0.5f, 0.3f);
  // A path ends 0.02 past the requested target on both axes. Here that is (0.52, 0.32), so the
  // circle's centre is (0.31, 0.21) and its radius about 0.237.
  const math::Vec2 end = b + math::Vec2(0.02f, 0.02f), mid = (a + end) / 2.0f;
  const float radius = (a - mid).Magnitude();
  float sideOfFirst[2] = {0.0f, 0.0f};
  for (int32_t u : {0, 2, 3, 6, 7, 9}) {
    SCOPED_TRACE(u);
    VDAWildLifeGeneric f(man.get(), man->Species()[0].get());
    f.BuildPath(a, b, u);
    ASSERT_EQ(f.waypoints.size(), 50u);
    EXPECT_FLOAT_EQ(f.waypoints.back().x, end.x);
    EXPECT_FLOAT_EQ(f.waypoints.back().y, end.y);
    EXPECT_FLOAT_EQ(f.position.x, a.x);
    // Waypoint k - 1 lies k fiftieths of the way along, so the start itself is not a waypoint. On
    // the straight line the first is (0.1084, 0.1044). The last one was compared with the end
    // above.
    for (int k = 1; k < 50; ++k) {
      const math::Vec2 p = f.waypoints[static_cast<size_t>(k - 1)];
      if (u <= 2) {
        const math::Vec2 q = a + (end - a) * (0.02f * static_cast<float>(k));
        EXPECT_NEAR(p.x, q.x, 1e-5f);
        EXPECT_NEAR(p.y, q.y, 1e-5f);
      } else {
        EXPECT_NEAR((p - mid).Magnitude(), radius, 1e-4f);
      }
    }
    if (u >= 3) {
      // The two half circles lie on opposite sides of the straight line.
      const math::Vec2 p = f.waypoints[24], d = end - a;
      // The sign of this cross product tells on which side of the line from start to end the point
      // lies. Waypoint 24 is halfway round, where the arc is farthest from the line. Opposite
      // sides give opposite signs, hence the negative product expected below.
      sideOfFirst[u >= 7] = d.x * (p.y - a.y) - d.y * (p.x - a.x);
    }
  }
  EXPECT_LT(sideOfFirst[0] * sideOfFirst[1], 0.0f);
}

TEST_F(WildlifeTest, EndsAreChosenInsideAStrictBand) {
  const float tile = island->TileSize().x;
  Species(R"({ Domain = "air", Sprite = "bird.png", Movement = 3, Speed = 0.1 })");
  // The limits are in world units, like the tile size, and are set on the loaded data before a
  // flock is made from it.
  man->Species()[0]->MinTravelDist = tile * 3.0f;
  man->Species()[0]->MaxTravelDist = tile * 3.5f;
  // Jungles exactly three tiles apart never pair; a pair six apart lies above the band.
  Jungles(2, 3);
  host->jungles[1].y = 2;
  std::srand(1);
  // Start draws its ends at random, so one refusal would prove little; the fixed seed keeps the
  // fifty tries the same on each run.
  for (int i = 0; i < 50; ++i) {
    VDAWildLifeGeneric f(man.get(), man->Species()[0].get());
    EXPECT_FALSE(f.Start());
  }
  // With a single jungle there is no second one to travel to.
  Jungles(1, 3);
  EXPECT_FALSE(VDAWildLifeGeneric(man.get(), man->Species()[0].get()).Start());
  // Reversed limits never accept anything.
  Species(R"({ Domain = "air", Sprite = "bird.png", Movement = 3, Speed = 0.1, MinTravelDist = 1, MaxTravelDist = 0.1 })");
  // The jungles offer many distances, but none can be above 1 and below 0.1 at once.
  Jungles(6, 2);
  EXPECT_FALSE(VDAWildLifeGeneric(man.get(), man->Species()[0].get()).Start());
}

TEST_F(WildlifeTest, FollowersComeInEightOfFourteenFlocksBehindTheLeader) {
  for (int maxFlock : {0, 1}) {
    SCOPED_TRACE(maxFlock);
    Species(R"({ Domain = "land", Sprite = "bird.png", Movement = 3, Speed = 0.1, MinTravelDist = 0,
                 MaxTravelDist = 5, MaxFlock = )" + std::to_string(maxFlock) + " }");
    // Two jungles and a wide distance band let each Start succeed, so all 1400 flocks count
    // towards the share.
    Jungles(2, 10);
    std::srand(21);
    int withFollowers = 0;
    const int n = 1400;
    for (int i = 0; i < n; ++i) {
      VDAWildLifeGeneric f(man.get(), man->Species()[0].get());
      ASSERT_TRUE(f.Start());
      const size_t count = f.members.size();
      EXPECT_LE(count, 8u);
      EXPECT_EQ(f.memberSprites.size(), count);
      withFollowers += count > 0;
      for (const math::Vec2& m : f.members) {
        // Behind the leader: never ahead along the direction of travel.
        EXPECT_LE((m - f.position).Dot(f.step), 1e-6f);
      }
    }
    // A limit of 0 allows no followers at all. With 1, about 800 of the 1400 flocks should have
    // some; the tolerance of 0.04 accepts roughly 744 to 856. Another seed or a changed order of
    // random draws moves the figure within that range.
    if (maxFlock == 0)
      EXPECT_EQ(withFollowers, 0);
    else
      EXPECT_NEAR(withFollowers / static_cast<double>(n), 8.0 / 14.0, 0.04);
  }
}

// A flock ends by reaching its last waypoint or by running out of time. The cases cover ordinary
// speeds, none, a negative one, steps far longer than the gap between waypoints, and very short
// and very long frames.
TEST_F(WildlifeTest, EveryFlockEndsWhateverItsSpeed) {
  Paint({"~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~",
         "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"});
  struct Case {
    const char* domain;
    float speed, dt;
  };
  const Case cases[] = {{"air", 0.15f, 1 / 60.0f}, {"air", 0.0f, 1 / 60.0f},   {"land", -1.0f, 1 / 60.0f},
                        {"land", 50.0f, 1 / 30.0f}, {"water", 1e6f, 1 / 60.0f}, {"air", 0.15f, 1 / 2000.0f},
                        {"water", 0.05f, 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.domain) + " " + std::to_string(c.speed) + " " + std::to_string(c.dt));
    Species(std::string("{ Domain = '") + c.domain + "', Sprite = 'bird.png', Movement = 3, MaxFlock = 1, Speed = " +
            std::to_string(c.speed) + ", MinTravelDist = 0, MaxTravelDist = 5 }");
    Jungles(2, 20);
    std::srand(3);
    VDAWildLifeGeneric f(man.get(), man->Species()[0].get());
    ASSERT_TRUE(f.Start());
    // Adds followers whatever the random draw in Start gave, so the sprite check in the loop has
    // something to look at.
    f.AddMembers(8);
    float t = 0.0f;
    bool done = false;
    int32_t lastIndex = 0;
    // The three seconds beyond the manager's limit leave room for a timed-out flock to finish; the
    // bound keeps a flock that never ends from hanging the test.
    while (!done && t < VDAWildlifeMan::kMaxFlockSeconds + 3.0f) {
      done = f.Update(c.dt);
      t += c.dt;
      // Waypoints are passed in order and never taken back, even when a huge step overshoots
      // several of them.
      EXPECT_GE(f.waypointIndex, lastIndex);
      lastIndex = f.waypointIndex;
      for (const ui::UISprite& s : f.memberSprites) ASSERT_GE(s.animTime, 0.0f);
    }
    EXPECT_TRUE(done);
    // Speeds of 0 and -1 are left out because such flocks cannot arrive; for them it is enough
    // that they end.
    if (c.speed >= 0.05f) { EXPECT_EQ(f.waypointIndex, 50); }  // arrived, not timed out
  }
}

TEST_F(WildlifeTest, WaterFlockFadesOverLandWithoutBeingDrawn) {
  Paint({"~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~~~", "~~~~~~~~~~~~~~~~~~~~"});
  Species(R"({ Domain = "water", Sprite = "bird.png", Movement = 3, Speed = 0.05, MinTravelDist = 0, MaxTravelDist = 5 })");
  VDAWildLifeGeneric f(man.get(), man->Species()[0].get());
  const math::Vec2 ts = island->TileSize();
  // Building the path directly skips the choice of ends in Start. Shape 0 is the straight line,
  // which keeps the flock over the middle row of water.
  f.BuildPath(island->TileToWorld(0, 1), island->TileToWorld(18, 1), 0);
  // Half a second at speed 0.05 covers about 0.025 world units, time enough to fade in.
  for (int i = 0; i < 30; ++i) f.Update(1 / 60.0f);
  EXPECT_FALSE(f.fading);
  EXPECT_GT(f.alpha, 0.8f);
  // Land under it now: capped and fading at the next update.
  int32_t x = static_cast<int32_t>(f.position.x / ts.x), y = static_cast<int32_t>(f.position.y / ts.y);
  island->GetTile(x, y)->kind = kTileWalk;
  // With a zero time step nothing can fade by elapsed time, so the drop from above 0.8 to at most
  // 0.2 must come from the cap. No render call is made, which shows that Update does the check.
  f.Update(0.0f);
  EXPECT_TRUE(f.fading);
  EXPECT_LE(f.alpha, 0.2f);
}

TEST_F(WildlifeTest, MarineAnimalNeedsOpenWaterAndPlaysOnce) {
  Species(R"({ Domain = "water", Sprite = "bird.png", ExitEffect = "bird.png", Movement = 1 })");
  // Only (2, 2) has water on all four sides within the painted block.
  Paint({".....", ".~~~.", ".~~~.", ".~~~.", "....."});
  std::srand(5);
  VDAMarineLife m(man.get(), man->Species()[0].get());
  ASSERT_TRUE(m.Start());
  EXPECT_FLOAT_EQ(m.spawnPos.x, island->TileToWorld(2, 2).x);
  EXPECT_FLOAT_EQ(m.spawnPos.y, island->TileToWorld(2, 2).y);
  // Still images: exiting after the first update, removed after the next.
  m.body.Update(0.1f);
  EXPECT_TRUE(m.exiting);
  EXPECT_FALSE(m.body.removed);
  m.body.Update(0.1f);
  EXPECT_TRUE(m.body.removed);
  // One the manager spawns is drawn with the island's objects, in depth order, until it is gone.
  auto marineDrawn = [&] {
    return std::count_if(island->DrawList().begin(), island->DrawList().end(),
                         [](const VDAObject* o) { return o->kind == 3; });
  };
  // The animal above is already removed, so only the newly spawned one is counted.
  ASSERT_NE(man->Spawn(), nullptr);
  EXPECT_EQ(marineDrawn(), 1);
  // Tile (2, 2) now has water on three sides only, and it was the sole candidate. The animal
  // already out still plays to its end.
  island->GetTile(2, 1)->kind = kTileWalk;  // no more open water: nothing new surfaces
  for (int i = 0; i < 10; ++i) man->Update(0.1f);
  EXPECT_EQ(man->LiveCount(), 0u);
  EXPECT_EQ(marineDrawn(), 0);
  VDAMarineLife none(man.get(), man->Species()[0].get());
  EXPECT_FALSE(none.Start());
}

TEST_F(WildlifeTest, ThirtyMinutesRepeatAndStayUnderTheCap) {
  // The land flock has speed 0 and so never arrives; it holds its place until its time runs out,
  // which presses on the cap.
  const std::string rows = R"(
    { Domain = "air", Sprite = "bird.png", Movement = 3, MaxFlock = 4, Speed = 0.15, MinTravelDist = 0.05, MaxTravelDist = 1.5 },
    { Domain = "land", Sprite = "bird.png", Movement = 3, MaxFlock = 1, Speed = 0, MinTravelDist = 0.05, MaxTravelDist = 1 },
    { Domain = "water", Sprite = "bird.png", Movement = 3, Speed = 0.05, MinTravelDist = 0.05, MaxTravelDist = 0.6 },
    { Domain = "water", Sprite = "bird.png", ExitEffect = "bird.png", Movement = 1 })";
  // Beach visitors beside the animals: one arrives every second at one of three beaches on the
  // shore painted below and stays 20 to 60 seconds.
  Paint({"......~~~~~~~~~~~~~~~~~~~~~~~~", "......~~~~~~~~~~~~~~~~~~~~~~~~", "......~~~~~~~~~~~~~~~~~~~~~~~~",
         "......~~~~~~~~~~~~~~~~~~~~~~~~", "......~~~~~~~~~~~~~~~~~~~~~~~~", "......~~~~~~~~~~~~~~~~~~~~~~~~",
         "......~~~~~~~~~~~~~~~~~~~~~~~~", "......~~~~~~~~~~~~~~~~~~~~~~~~"});
  struct Counts {
    int64_t started = 0, finished = 0, figuresMade = 0, figuresLeft = 0;
    size_t peak = 0;
    // Compares all five counters, so a difference in any of them between the two runs fails the
    // repeat check.
    bool operator==(const Counts& o) const {
      return started == o.started && finished == o.finished && figuresMade == o.figuresMade &&
             figuresLeft == o.figuresLeft && peak == o.peak;
    }
  };
  auto run = [&]() {
    // All the random sources are reset at the start of each run; one left out would carry its
    // state from the first run into the second.
    num::FixStartSeed(99);
    num::Random::Instance().Seed(99);
    std::srand(99);
    // Makes a new manager, so started and finished count from zero in each run.
    Species(rows);
    Jungles(6, 7);
    Counts c;
    std::vector<std::unique_ptr<BeachFigures>> beaches;
    for (int32_t i = 0; i < 3; ++i) beaches.push_back(std::make_unique<BeachFigures>(*island, 3, i * 3, 6, 4));
    util::HandlePool<VDAObject> pool;
    int who = 0;
    struct Stay {
      util::Handle<VDAObject> visitor;
      size_t beach;
      float left;
    };
    std::vector<Stay> stays;
    // 30 minutes of 60 Hz frames, 108000 in all, with 1800 visitors arriving.
    for (int frame = 0; frame < 30 * 60 * 60; ++frame) {
      const float dt = 1.0f / 60.0f;
      man->Update(dt);
      c.peak = std::max(c.peak, man->LiveCount());
      if (frame % 60 == 0) {
        const size_t b = static_cast<size_t>(std::rand()) % beaches.size();
        const size_t before = beaches[b]->FigureCount();
        const util::Handle<VDAObject> v = pool.Add(reinterpret_cast<VDAObject*>(&who));
        beaches[b]->OnVisitorAdded(v, "t_");
        // Counts the change and not the arrival, since a visitor need not get a figure.
        c.figuresMade += static_cast<int64_t>(beaches[b]->FigureCount() - before);
        stays.push_back({v, b, 20.0f + static_cast<float>(std::rand() % 41)});
      }
      // Runs from the back so that erasing an entry shifts only those already handled.
      for (size_t i = stays.size(); i-- > 0;) {
        stays[i].left -= dt;
        if (stays[i].left > 0.0f) continue;
        // The beach is told first, while the visitor's handle is still held in the pool.
        beaches[stays[i].beach]->OnVisitorRemoved(stays[i].visitor);
        pool.Release(stays[i].visitor);
        stays.erase(stays.begin() + static_cast<std::ptrdiff_t>(i));
      }
      for (auto& b : beaches) {
        const size_t before = b->FigureCount();
        b->Update(dt);
        // The count before is read after the removals above, so this sees the figures that go
        // during Update. It relies on Update never adding any.
        c.figuresLeft += static_cast<int64_t>(before - b->FigureCount());
      }
    }
    c.started = man->started;
    c.finished = man->finished;
    // Every figure still shown stands for a visitor still inside.
    size_t shown = 0;
    for (auto& b : beaches) shown += b->FigureCount();
    EXPECT_LE(shown, stays.size());
    return c;
  };
  const Counts first = run();
  const Counts second = run();
  EXPECT_TRUE(first == second);
  EXPECT_GT(first.started, 100);
  EXPECT_GT(first.figuresMade, 1000);
  // One arrival a second and stays of at most 60 seconds leave about 60 visitors inside at the
  // end, which is the shortfall allowed here.
  EXPECT_GE(first.figuresLeft, first.figuresMade - 60);
  EXPECT_LE(first.peak, VDAWildlifeMan::kMaxLive);
  // The manager is the second run's by now; its live count fits the first run's figures because
  // both runs came out equal.
  EXPECT_EQ(first.started - first.finished, static_cast<int64_t>(man->LiveCount()));
}

}  // namespace
}  // namespace island_test
