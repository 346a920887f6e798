// Scaffolding pieces around footprints of several sizes, its stages (restored ones included)
// and the progress bar's clipped fill.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/buildings/scaffolding.h"
#include "tests/game/world/world_fixture.h"

namespace {

using world_test::FakeGlade;
using world_test::TestObject;

// Draws scaffolding and a progress bar through a recording graphics object, then checks the quads
// that were recorded. The scaffolding tests set a stage before drawing, because nothing is drawn
// outside stages 1 to 3, and clear the records before each draw they measure. Pieces() turns the
// remaining quads into tile names in draw order, so an expected list fixes both the places and the
// sequence. The bar test reads pixel bounds directly instead.
class Scaffold : public world_test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    // The pieces differ in width and the side ones are taller than a 32-pixel tile, so a quad's
    // tile can be told only from its centre and lower edge, not from its top left corner.
    AddSprite("yellowline_front", 32, 8);
    AddSprite("yellowline_left", 6, 40);
    AddSprite("yellowline_right", 8, 40);
    AddSprite("progress_empty", 64, 8);
    AddSprite("progress_full", 64, 8);
  }
  // Each draw as "piece@column,row", read back from where its quad landed in 32-pixel tiles.
  std::vector<std::string> Pieces() const {
    std::vector<std::string> out;
    const char* names[] = {"yellowline_front", "yellowline_left", "yellowline_right"};
    for (const auto& d : graphics->draws) {
      for (const char* name : names) {
        ui::SpriteInstance* s = ui::SpriteSet::Get().GetSprite(name);
        // A draw is matched to its sprite by image pointer; draws of other textures match no name
        // and are left out.
        if (d.texture != s->image.get()) continue;
        float l, t, r, b;
        // Bounds come back half a pixel low, hence the 0.5 added below. A lower edge at 160 gives
        // 160 / 32 - 1 = row 4, since a piece in row 4 stands on the line where row 5 begins.
        d.Bounds(l, t, r, b);
        // Centred across its tile and standing on the tile's lower edge.
        const float centre = (l + r) * 0.5f + 0.5f, bottom = b + 0.5f;
        EXPECT_NEAR(std::fmod(centre, 32.0f), 16.0f, 0.01f) << name;
        EXPECT_NEAR(std::fmod(bottom, 32.0f), 0.0f, 0.01f) << name;
        // Skips the 11 characters of "yellowline_", leaving "front", "left" or "right".
        out.push_back(std::string(name + 11) + "@" + std::to_string(static_cast<int>(centre / 32)) + "," +
                      std::to_string(static_cast<int>(bottom / 32) - 1));
      }
    }
    return out;
  }
  FakeGlade glade{20, 20};
};

TEST_F(Scaffold, PiecesStandAroundTheFootprint) {
  struct Row {
    int32_t x, y, w, h;
    std::vector<std::string> back, front;
  };
  // The back pass runs along the row above the footprint from right to left, then down its right
  // column; the front pass goes down the left column, then along the bottom row from right to
  // left. For 2x3 at 5,2 the right column is 5 + 2 - 1 = 6 and the bottom row 2 + 3 - 1 = 4.
  const Row rows[] = {
      {3, 4, 1, 1, {"front@3,3", "right@3,4"}, {"left@3,4", "front@3,4"}},
      {5, 2, 2, 3,
       {"front@6,1", "front@5,1", "right@6,2", "right@6,3", "right@6,4"},
       {"left@5,2", "left@5,3", "left@5,4", "front@6,4", "front@5,4"}},
      {1, 6, 4, 2,
       {"front@4,5", "front@3,5", "front@2,5", "front@1,5", "right@4,6", "right@4,7"},
       {"left@1,6", "left@1,7", "front@4,7", "front@3,7", "front@2,7", "front@1,7"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h));
    TestObject building(&glade, "b");
    building.tileX = r.x;
    building.tileY = r.y;
    building.width = r.w;
    building.height = r.h;
    VDAScaffolding scaffolding(&building);
    scaffolding.SetStage(VDAScaffolding::kStanding);
    graphics->ClearRecords();
    scaffolding.DrawBack();
    EXPECT_EQ(Pieces(), r.back);
    graphics->ClearRecords();
    scaffolding.DrawFront();
    EXPECT_EQ(Pieces(), r.front);
  }
}

TEST_F(Scaffold, DrawsOnlyWhileUpAndMovesWithTheCamera) {
  TestObject building(&glade, "b");
  building.tileX = 4;
  building.tileY = 4;
  VDAScaffolding scaffolding(&building);
  for (int32_t stage = 0; stage <= 4; ++stage) {
    scaffolding.SetStage(stage);
    graphics->ClearRecords();
    scaffolding.DrawBack();
    scaffolding.DrawFront();
    // Two back and two front pieces, as for the 1x1 footprint above.
    EXPECT_EQ(graphics->draws.size(), stage >= 1 && stage <= 3 ? 4u : 0u) << stage;
  }
  scaffolding.SetStage(VDAScaffolding::kPutUp);
  // The camera is in fractions of the 800-pixel screen width, so this is one 32-pixel tile and the
  // piece at column 4 lands in column 3.
  glade.camera = math::Vec2(32.0f / 800.0f, 0.0f);
  graphics->ClearRecords();
  scaffolding.DrawFront();
  EXPECT_EQ(Pieces()[0], "left@3,4");
}

TEST_F(Scaffold, StagesAdvanceAndBadSavedStagesAreTakenAsStanding) {
  TestObject building(&glade, "b");
  VDAScaffolding scaffolding(&building);
  struct Row {
    int32_t stage;
    bool advances;
    int32_t after;
  };
  // Only stages 1 and 3 move on by themselves; 0, 2 and 4 stay and report false.
  const Row rows[] = {{0, false, 0}, {1, true, 2}, {2, false, 2}, {3, true, 4}, {4, false, 4}};
  for (const Row& r : rows) {
    scaffolding.SetStage(r.stage);
    EXPECT_EQ(scaffolding.Advance(), r.advances) << r.stage;
    // Starting at -1, an output that GetState left unwritten would fail the checks below.
    int32_t stage = -1, a = -1, b = -1;
    scaffolding.GetState(stage, a, b);
    EXPECT_EQ(stage, r.after);
    EXPECT_EQ(a + b, 0);
  }
  // Created after the valid stages, so the count covers the four bad values alone, one message
  // each.
  testing_support::LogCapture log;
  for (int32_t bad : {-1, 5, 99, INT32_MIN}) {
    scaffolding.SetStage(bad);
    EXPECT_EQ(scaffolding.GetStage(), VDAScaffolding::kStanding) << bad;
  }
  EXPECT_EQ(log.Count("Scaffolding stage"), 4);
  // From standing the work goes on: taken down, then gone.
  scaffolding.SetStage(VDAScaffolding::kTakenDown);
  EXPECT_TRUE(scaffolding.Advance());
  EXPECT_EQ(scaffolding.GetStage(), VDAScaffolding::kGone);
}

TEST_F(Scaffold, ProgressBarFillIsClippedToItsFraction) {
  VDAProgressBar bar("progress_full", "progress_empty");
  EXPECT_NEAR(bar.size.x, 64.0f / 800.0f, 1e-6f);
  bar.position = math::Vec2(0.5f, 0.5f);
  struct Row {
    float fraction;
    size_t fullDraws;
    float fullWidth;
  };
  // Fractions above 1 fill the bar no further than its 64 pixels, and zero or NaN draws no fill at
  // all.
  const Row rows[] = {{0.0f, 0, 0.0f}, {0.5f, 1, 32.0f}, {1.0f, 1, 64.0f}, {2.0f, 1, 64.0f}, {std::nanf(""), 0, 0.0f}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.fraction);
    bar.SetFraction(r.fraction);
    graphics->ClearRecords();
    // With the camera at 0.1, the bar's centre moves from 0.5 to 0.4 of the width, pixel 320.
    bar.Render(math::Vec2(0.1f, 0.0f));
    const auto empty = DrawsOf("progress_empty");
    ASSERT_EQ(empty.size(), 1u);
    float l, t, rr, b;
    empty[0].Bounds(l, t, rr, b);
    EXPECT_NEAR((l + rr) * 0.5f + 0.5f, 0.4f * 800.0f, 0.01f);  // centred on the position minus the camera
    const auto full = DrawsOf("progress_full");
    ASSERT_EQ(full.size(), r.fullDraws);
    if (full.empty()) continue;
    full[0].Bounds(l, t, rr, b);
    EXPECT_NEAR(rr - l, r.fullWidth, 0.01f);
    EXPECT_NEAR(l, 0.4f * 800.0f - 32.0f - 0.5f, 0.01f);  // filled from the left edge
  }
}

}  // namespace
