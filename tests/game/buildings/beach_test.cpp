// Beaches: the cell map of a footprint across the shore, its placement rules, and the visitor
// figures that walk or swim only on their own kind of cell and always end.
#include <gtest/gtest.h>

#include "engine/core/base/util/random.h"
#include <set>

#include "game/buildings/beach.h"
#include "game/buildings/building_kinds.h"
#include "tests/game/world/island_fixture.h"

namespace island_test {
namespace {

// Adds to the island fixture a way to read a cell map as text, so the expected maps can stand in a
// table beside the painted rows.
class BeachTest : public IslandTest {
 protected:
  // Goes row by row and writes '#' for an unusable cell, otherwise the kind's number as one digit,
  // with '/' closing the row. This holds for kinds 0 to 9 only.
  std::string KindMap(const BeachCellMap& m) {
    std::string out;
    for (int32_t r = 0; r < m.Height(); ++r) {
      for (int32_t c = 0; c < m.Width(); ++c) out += m.KindAt(c, r) == kCellUnusable ? '#' : char('0' + m.KindAt(c, r));
      out += '/';
    }
    return out;
  }
};

TEST_F(BeachTest, CellMapsOfAsciiShores) {
  struct Case {
    std::vector<std::string> rows;
    const char* map;
    std::array<int32_t, 3> counts;
  };
  // The outer ring of a footprint is unusable, so one that is two tiles wide has no cell at all.
  // Land and water cells that meet each other become kind 1, and those further off stay 0 or 2. In
  // the 6 x 6 shore, row 1 is 0, rows 2 and 3 are 1 and row 4 is 2, with four usable cells in a
  // row: counts of 4, 8 and 4.
  const Case cases[] = {
      {{"...", "...", "..."}, "###/#0#/###/", {1, 0, 0}},
      {{"..", "..", ".."}, "##/##/##/", {0, 0, 0}},
      {{"~~~", "~~~", "~~~"}, "###/#2#/###/", {0, 0, 1}},
      {{"......", "......", "......", "~~~~~~", "~~~~~~", "~~~~~~"},
       "######/#0000#/#1111#/#1111#/#2222#/######/", {4, 8, 4}},
      {{"..~~~", "..~~~", "..~~~", "..~~~"}, "#####/#112#/#112#/#####/", {0, 4, 2}},
      {{".....", "..X..", "....."}, "#####/#0#0#/#####/", {2, 0, 0}},  // a blocked tile is unusable
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    Paint(c.rows);
    BeachCellMap m;
    const int32_t w = static_cast<int32_t>(c.rows[0].size()), h = static_cast<int32_t>(c.rows.size());
    m.BuildCells(*island, 0, 0, w, h);
    EXPECT_EQ(KindMap(m), c.map);
    // The counts are indexed by kind and leave unusable cells out: the 3 x 3 land has nine tiles
    // but counts as 1, 0, 0.
    EXPECT_EQ(m.Counts(), c.counts);
    // Marked as a standing beach, a footprint of land and water reads the same.
    bool blocked = false;
    for (const std::string& row : c.rows) blocked = blocked || row.find('X') != std::string::npos;
    if (blocked) continue;
    BeachMarkTiles(*island, 0, 0, w, h, true);
    BeachCellMap marked;
    marked.BuildCells(*island, 0, 0, w, h);
    EXPECT_EQ(KindMap(marked), c.map);
    BeachMarkTiles(*island, 0, 0, w, h, false);
  }
}

TEST_F(BeachTest, PlacementNeedsLandAndWater) {
  Paint({"..~~", "..~~", "....", "~~~~"});
  // The numbers are column, row, width and height. 4 x 2 at (0, 0) covers two columns of land and
  // two of water, while either 2 x 2 half has just one of them.
  EXPECT_TRUE(BeachFootprintSpansShore(*island, 0, 0, 4, 2));
  EXPECT_FALSE(BeachFootprintSpansShore(*island, 0, 0, 2, 2));  // land only
  EXPECT_FALSE(BeachFootprintSpansShore(*island, 2, 0, 2, 2));  // water only
  EXPECT_TRUE(BeachCanBuildOnTile(kTileWalk, false));
  EXPECT_TRUE(BeachCanBuildOnTile(kTileWater, false));
  EXPECT_FALSE(BeachCanBuildOnTile(kTileRoad, false));
  // The flag marks the tile as margin, where the ground's kind is not asked, so a road passes here
  // though it is refused inside the footprint.
  EXPECT_TRUE(BeachCanBuildOnTile(kTileRoad, true));
  // Land and water take different footprint kinds, and lifting the marks must bring each back to
  // its own ground.
  BeachMarkTiles(*island, 0, 0, 4, 2, true);
  EXPECT_EQ(island->GetTile(0, 0)->kind, kTileBuildingFootprint);
  EXPECT_EQ(island->GetTile(3, 0)->kind, kTileWaterFootprint);
  BeachMarkTiles(*island, 0, 0, 4, 2, false);
  EXPECT_EQ(island->GetTile(0, 0)->kind, kTileWalk);
  EXPECT_EQ(island->GetTile(3, 0)->kind, kTileWater);
}

TEST_F(BeachTest, NoFiguresWithoutSandOrWater) {
  Paint({"..", "..", ".."});
  // Two columns are all border, so there is no cell to stand on. Adding a visitor must then leave
  // the list empty rather than make a figure without a place.
  BeachFigures beach(*island, 0, 0, 2, 3);
  beach.OnVisitorAdded(util::Handle<VDAObject>(), "tourist_");
  EXPECT_EQ(beach.FigureCount(), 0u);
}

// Figures walk for ten thousand steps without leaving their kind of cell, with and without
// sprites; once their visitor leaves they are gone within a bounded time.
TEST_F(BeachTest, RandomWalkKeepsCellKindAndLeaversEnd) {
  // Inside the border this leaves two rows of sand, two of shore and two of water, so figures of
  // both kinds have room to move.
  Paint({"........", "........", "........", "........", "~~~~~~~~", "~~~~~~~~", "~~~~~~~~", "~~~~~~~~"});
  for (bool sprites : {false, true}) {
    SCOPED_TRACE(sprites);
    // The pass without images comes first, because images added here stay registered for the rest
    // of the test. Their names are the visitors' prefix "t_" followed by a pose.
    if (sprites)
      for (const char* n : {"idle", "walk_left", "walk_right", "walk_up", "walk_down", "action_2", "swim_idle",
                            "swim_left", "swim_right", "swim_up", "swim_down", "swim_action_2"})
        gfx().AddImageFile(std::string("t_") + n, 2, 2);
    num::Random rng;
    // A fixed seed makes the ten thousand steps the same on every run, so a failure at a given
    // step can be repeated.
    rng.Seed(17);
    BeachFigures beach(*island, 0, 0, 8, 8);
    // The beach holds only a pointer to the generator, which is declared first and so outlives it.
    beach.rng = &rng;
    util::HandlePool<VDAObject> pool;
    std::vector<util::Handle<VDAObject>> visitors;
    std::vector<std::unique_ptr<int>> dummies;
    for (int i = 0; i < 6; ++i) {
      // Behind each handle is a plain int, so the handles serve for identity only and must not be
      // used as objects. The unique_ptr keeps each int at its address while the vector grows.
      visitors.push_back(pool.Add(reinterpret_cast<VDAObject*>(dummies.emplace_back(std::make_unique<int>(i)).get())));
      beach.OnVisitorAdded(visitors.back(), "t_");
    }
    ASSERT_EQ(beach.FigureCount(), 6u);
    // Kinds are kept by index, which works because no visitor leaves during the walk and the list
    // of figures keeps its order.
    std::vector<int32_t> kinds;
    for (auto& f : beach.figures) {
      kinds.push_back(f->CellKind());
      EXPECT_TRUE(kinds.back() == kCellSand || kinds.back() == kCellWater);
    }
    for (int step = 0; step < 10000; ++step) {
      beach.Update(0.05f);
      for (size_t i = 0; i < beach.figures.size(); ++i) {
        ASSERT_EQ(beach.figures[i]->CellKind(), kinds[i]) << "step " << step;
        // The target is checked as well as the present cell, so a step towards the wrong kind is
        // caught when it is chosen and not only on arrival.
        ASSERT_EQ(beach.cells.KindAt(beach.figures[i]->targetX, beach.figures[i]->targetY), kinds[i]);
      }
    }
    beach.Render(math::Vec2(0.0f, 0.0f));
    for (const auto& v : visitors) beach.OnVisitorRemoved(v);
    float t = 0.0f;
    // The ten-second limit, about 200 updates, ends the loop even if a figure stays for good; the
    // count below then fails.
    while (beach.FigureCount() > 0 && t < 10.0f) {
      beach.Update(0.05f);
      t += 0.05f;
    }
    EXPECT_EQ(beach.FigureCount(), 0u);
    // A figure fading at the slowest rate needs 1 / kMinFadeRate seconds; the extra 0.1 allows for
    // two update steps.
    EXPECT_LE(t, 1.0f / VDABeachCritter::kMinFadeRate + 0.1f);
  }
}

TEST_F(BeachTest, RestoreMakesOneFigurePerVisitorInside) {
  Paint({"......", "......", "......", "~~~~~~", "~~~~~~", "~~~~~~"});
  BeachFigures beach(*island, 0, 0, 6, 6);
  util::HandlePool<VDAObject> pool;
  int a = 0, b = 0;
  const auto ha = pool.Add(reinterpret_cast<VDAObject*>(&a)), hb = pool.Add(reinterpret_cast<VDAObject*>(&b));
  beach.Rebuild({{ha, "t_"}, {hb, "t_"}});
  EXPECT_EQ(beach.FigureCount(), 2u);
  EXPECT_TRUE(beach.cells.Built());
  // A departure is matched by handle only.
  beach.OnVisitorRemoved(util::Handle<VDAObject>());
  // The empty handle belongs to neither visitor, so neither figure may start to leave.
  for (auto& f : beach.figures) EXPECT_NE(f->state, VDABeachCritter::kLeaving);
}

TEST_F(BeachTest, DrawOrderIsStrict) {
  Paint({"......", "......", "......", "~~~~~~", "~~~~~~", "~~~~~~"});
  BeachFigures beach(*island, 0, 0, 6, 6);
  beach.OnVisitorAdded(util::Handle<VDAObject>(), "t_");
  beach.OnVisitorAdded(util::Handle<VDAObject>(), "t_");
  // No Update follows, so these references stay good and the figures keep the cells and jitter set
  // below.
  VDABeachCritter& p = *beach.figures[0];
  VDABeachCritter& q = *beach.figures[1];
  struct Case {
    int32_t px, py, qx, qy;
    float pjx, pjy, qjx, qjy;
    bool pFirst, qFirst;
  };
  const Case cases[] = {
      {1, 1, 2, 2, 0, 0, 0, 0, true, false},      // smaller row first
      {1, 1, 2, 1, 0, 0, 0, 0, false, true},      // same row: greater column first
      {1, 1, 1, 1, 0, -0.1f, 0, 0, true, false},  // same cell: smaller vertical jitter first
      {1, 1, 1, 1, 0.1f, 0, 0, 0, true, false},   // then greater horizontal jitter
      {1, 1, 1, 1, 0, 0, 0, 0, false, false},     // equal: neither
  };
  for (const Case& c : cases) {
    p.cellX = c.px, p.cellY = c.py, q.cellX = c.qx, q.cellY = c.qy;
    p.jitter = math::Vec2(c.pjx, c.pjy);
    q.jitter = math::Vec2(c.qjx, c.qjy);
    // A strict order says false both ways for equal figures, so both directions are asked.
    EXPECT_EQ(p.IsDrawnBefore(q), c.pFirst);
    EXPECT_EQ(q.IsDrawnBefore(p), c.qFirst);
  }
}

TEST_F(BeachTest, BeachObjectShowsOneOfItsVariants) {
  struct Case {
    float customData1;
    std::set<std::string> sprites;
  };
  // The whole part of CustomData1 is the number of variants, counted from 1: 3.0 gives 1 to 3 and
  // 1.9 gives 1 alone. Zero or less leaves the plain name without a number.
  const Case cases[] = {{3.0f, {"parasol1", "parasol2", "parasol3"}},
                        {0.0f, {"parasol"}},
                        {-2.0f, {"parasol"}},
                        {1.9f, {"parasol1"}}};
  WriteFile("info/building_sprites.lua", "BuildingSprites = { { Name = 'Parasol', BaseSprite = 'parasol' } }");
  // Drops any sprite table loaded earlier, so that the records come from the file just written.
  DestroyBuildingSprites();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.customData1);
    VDA_BUILDING_DATA record;
    record.Name = "Parasol";
    record.Type = "beachobj";
    record.CustomData1 = c.customData1;
    std::set<std::string> seen;
    // With three equally likely variants, 60 tries miss one of them about once in ten billion
    // runs.
    for (int i = 0; i < 60; ++i) {
      VDABuildingBeachObj parasol(island.get());
      parasol.InitFromData(record);
      seen.insert(parasol.currentSprite);
      EXPECT_EQ(parasol.baseSpriteName, parasol.currentSprite);
    }
    // Comparing whole sets catches both a variant that does not turn up and a number out of range.
    EXPECT_EQ(seen, c.sprites);
  }
  VDABuildingBeachObj parasol(island.get());
  // The variant's number is appended to whatever base name is asked for; variant 0 adds nothing.
  parasol.SetVariant(2);
  EXPECT_EQ(parasol.SpriteNameFor("base"), "base2");
  parasol.SetVariant(0);
  EXPECT_EQ(parasol.variant, 0);
  EXPECT_EQ(parasol.SpriteNameFor("base"), "base");
}

}  // namespace
}  // namespace island_test
