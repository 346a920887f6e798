// Building drawing: colours, state icons, the progress bar, attachments, the construction cloud,
// the hit test and the island's world pass over its objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/sprites/sprite_set.h"
#include "game/buildings/building_draw.h"
#include "game/buildings/building_kinds.h"
#include "game/world/road_shapes.h"
#include "tests/game/world/island_fixture.h"

namespace island_test {
namespace {

namespace bd = building_draw;
using testing_support::RecordedDraw;
using testing_support::RecordingGraphics;

TEST_F(IslandTest, ColourShowsProgressAndFading) {
  VDABuilding* b = Place("Cabin", 10, 10);
  struct Case {
    const char* what;
    bool constructing, demolishing, fading;
    float duration, remaining, fade;
    uint32_t argb;
  };
  // A building site starts at half brightness and brightens as the remaining time runs down: 255 x
  // 0.5 is cut to 0x7F, and at half time 255 x 0.75 = 191.25 gives 0xBF. Fading changes alpha
  // alone, so 0.5 gives 0x7F over white. A duration of zero would divide zero by zero, and counts
  // as finished instead.
  const Case cases[] = {
      {"standing", false, false, false, 8, 8, 1, 0xFFFFFFFFu},
      {"just begun", true, false, false, 8, 8, 1, 0xFF7F7F7Fu},
      {"half built", true, false, false, 8, 4, 1, 0xFFBFBFBFu},
      {"built", true, false, false, 8, 0, 1, 0xFFFFFFFFu},
      {"no build time: never NaN", true, false, false, 0, 0, 1, 0xFFFFFFFFu},
      {"half demolished", false, true, false, 8, 4, 1, 0xFFBFBFBFu},
      {"fading at half", false, false, true, 8, 8, 0.5f, 0x7FFFFFFFu},
      {"faded out", false, false, true, 8, 8, 0, 0x00FFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One building serves all the cases, so every field the colour depends on is set again each
    // time.
    b->constructing = c.constructing;
    b->demolishing = c.demolishing;
    b->fading = c.fading;
    b->fadeValue = c.fade;
    b->progress.duration = c.duration;
    b->progress.remaining = c.remaining;
    EXPECT_EQ(bd::Colour(*b), c.argb);
  }
}

TEST(BuildingDrawRules, WorkerIconRowIsBoundedAndSpaced) {
  struct Case {
    int32_t maxWorkers, count;
    float spacing;
  };
  // The count is held between 0 and 8, so -1 gives no icons and 100000 gives eight. Spacing
  // narrows as the row grows: 0.67 of an icon up to two, 0.5 for three or four and 0.33 from five
  // on.
  const Case cases[] = {{-1, 0, 0.67f}, {1, 1, 0.67f}, {2, 2, 0.67f}, {3, 3, 0.5f},      {4, 4, 0.5f},
                        {5, 5, 0.33f},  {6, 6, 0.33f}, {8, 8, 0.33f}, {100000, 8, 0.33f}};
  for (const Case& c : cases) {
    const int32_t n = bd::WorkerIconCount(c.maxWorkers);
    EXPECT_EQ(n, c.count) << c.maxWorkers;
    // Spacing is worked out from the bounded count, not from the raw number of workers.
    EXPECT_FLOAT_EQ(bd::WorkerIconSpacing(n), c.spacing) << c.maxWorkers;
  }
}

TEST(BuildingDrawRules, AttachmentVisibility) {
  struct Case {
    bool renderWorking, renderBase;
    int32_t population;
    bool working;
    int32_t occupancy;
    bool visible;
  };
  // RenderWorking decides while the building works and RenderBase while it does not. A population
  // of -1 sets no condition; with 2, an occupancy of 1 hides the attachment and 2 or 3 shows it,
  // whichever of the two flags applied.
  const Case cases[] = {
      {true, true, -1, false, 0, true},  {false, true, -1, true, 0, false}, {true, false, -1, true, 0, true},
      {true, false, -1, false, 0, false}, {true, true, 2, true, 1, false},  {true, true, 2, true, 2, true},
      {true, true, 2, false, 3, true},
  };
  for (const Case& c : cases) {
    VDABuildingAttachment a;
    a.RenderWorking = c.renderWorking;
    a.RenderBase = c.renderBase;
    a.RenderPopulation = c.population;
    EXPECT_EQ(bd::AttachmentVisible(a, c.working, c.occupancy), c.visible)
        << c.renderWorking << c.renderBase << c.population << c.working << c.occupancy;
  }
}

// Gives fixed answers to the two virtual questions the drawing rules ask, so each bar mode and the
// need for staff can be tried without a building record.
class ModeBuilding : public VDABuilding {
 public:
  ModeBuilding(VDAGlade* island, int32_t mode) : VDABuilding(island), mode_(mode) {}
  int32_t GetProgressBarMode() const override { return mode_; }
  bool NeedsStaff() const override { return needsStaff; }
  bool needsStaff = false;

 private:
  int32_t mode_;
};

TEST_F(IslandTest, ProgressBarModesAndStateIcons) {
  struct Case {
    int32_t mode;
    bool hovered, selected, constructing;
    int32_t scaffoldStage;  // -1: none
    bool shows;
  };
  // Mode 0 shows no bar, mode 1 shows it when hovered or selected, mode 2 only when selected, and
  // mode 3 without either, as long as the building is under construction. Scaffolding still being
  // put up hides even the mode 3 bar; once it stands the bar is back.
  const Case cases[] = {
      {0, true, true, true, -1, false}, {1, false, false, true, -1, false}, {1, true, false, true, -1, true},
      {1, false, true, true, -1, true}, {2, true, false, true, -1, false},  {2, false, true, true, -1, true},
      {3, false, false, true, -1, true}, {3, false, false, false, -1, false},
      {3, false, false, true, VDAScaffolding::kPutUp, false}, {3, false, false, true, VDAScaffolding::kStanding, true},
  };
  for (const Case& c : cases) {
    // A new building for each row, so that no scaffolding or selection carries over from the row
    // before.
    ModeBuilding b(island.get(), c.mode);
    b.selected = c.selected;
    b.constructing = c.constructing;
    // With -1 the pointer stays null, which is the ordinary case of a building without
    // scaffolding.
    if (c.scaffoldStage >= 0) {
      b.scaffolding = std::make_unique<VDAScaffolding>(&b);
      b.scaffolding->SetStage(c.scaffoldStage);
    }
    EXPECT_EQ(bd::ProgressBarShows(b, c.hovered), c.shows)
        << c.mode << c.hovered << c.selected << c.constructing << c.scaffoldStage;
  }

  // The steps below build on one another to show which icon wins when several reasons hold:
  // demolition before a missing road, and a missing road before missing staff.
  ModeBuilding b(island.get(), 3);
  b.connectionCount = 0;
  b.needsStaff = true;
  EXPECT_EQ(bd::ChooseStateIcon(b), bd::StateIcon::kNoStaff);  // selected or not
  b.selected = true;
  EXPECT_EQ(bd::ChooseStateIcon(b), bd::StateIcon::kNoRoad);  // only while selected
  b.demolitionOrdered = true;
  EXPECT_EQ(bd::ChooseStateIcon(b), bd::StateIcon::kDemolish);
  b.demolitionOrdered = false;
  b.connectionCount = 1;
  // needsStaff is still true and the building still selected; the connection and the served flag
  // together are what leave no icon.
  b.served = true;
  EXPECT_EQ(bd::ChooseStateIcon(b), bd::StateIcon::kNone);
}

// The sprite set is the program's; each test that fills it leaves it empty.
struct SpriteSetScope {
  // Clearing on entry drops whatever was there before. The destructor also runs when an ASSERT
  // returns early from the test, so the set does not stay filled for the next one.
  SpriteSetScope() { ui::SpriteSet::Get().Clear(); }
  ~SpriteSetScope() { ui::SpriteSet::Get().Clear(); }
};

// A sprite-set sprite of one frame over a fake image of that many pixels.
NullSurface& AddSprite(RecordingGraphics& gfx, const std::string& name, int32_t w, int32_t h) {
  // The image is registered before the sprite that names it. The surface is handed back so that a
  // caller can give it an alpha mask.
  NullSurface& surface = gfx.AddImageFile(name + ".png", w, h);
  EXPECT_NE(ui::SpriteSet::Get().AddSprite(name, name + ".png", 1, 0.1f, false, false, 0.0f, 0.0f, false), nullptr);
  return surface;
}

// The draws of one sprite, by texture.
std::vector<const RecordedDraw*> DrawsOf(RecordingGraphics& gfx, const std::string& sprite) {
  // The pointers lead into gfx.draws and are good only until the records are cleared or something
  // more is drawn. A sprite that is not in the set gives an empty list.
  std::vector<const RecordedDraw*> out;
  ui::SpriteInstance* instance = ui::SpriteSet::Get().GetSprite(sprite);
  // Draws are told apart by texture alone, so two sprites sharing one image would be counted
  // together.
  for (const RecordedDraw& d : gfx.draws)
    if (instance && d.texture == instance->image.get()) out.push_back(&d);
  return out;
}

TEST_F(IslandTest, WorkerIconsShowTheCrewAndStarsTheUpgrades) {
  SpriteSetScope sprites;
  AddSprite(gfx(), "Icon_Construction_Worker", 16, 16);
  AddSprite(gfx(), "Icon_Upgrade_Star", 12, 12);
  AddSprite(gfx(), "demolish_marker", 10, 10);
  Paint({"=====", ".....", ".....", "....."});
  VDABuilding* b = Place("Cabin", 0, 1);
  VDABuilding* other = Place("Cafe", 3, 1);
  b->maxWorkers = 4;
  b->constructing = true;
  // One of four places is filled. The worker is named by the handle of another building on the
  // island.
  ASSERT_TRUE(b->AddWorker(island->ObjectHandles().Add(other)));
  // Clearing here means that only what the overlay itself draws is counted.
  gfx().ClearRecords();
  b->RenderOverlay(island->CameraPosition());
  const auto icons = DrawsOf(gfx(), "Icon_Construction_Worker");
  // The row shows the places and not the workers: four icons for one worker.
  ASSERT_EQ(icons.size(), 4u);
  // The icon's width in pixels. Four icons are spaced by half of that, so their left edges lie 0,
  // 8, 16 and 24 pixels from the first.
  const float w = 16.0f;
  float first = 0.0f;
  for (size_t i = 0; i < icons.size(); ++i) {
    float l, t, r, bottom;
    icons[i]->Bounds(l, t, r, bottom);
    if (i == 0) first = l;
    // Half an icon apart, the row starting at the footprint's left edge (column 0).
    EXPECT_NEAR(l - first, static_cast<float>(i) * 0.5f * w, 0.01f) << i;
    EXPECT_LT(first, 1.0f);
    // Filled places come first, in full white; the three empty ones are drawn in grey.
    EXPECT_EQ(icons[i]->vertices[0].color, i == 0 ? 0xFFFFFFFFu : 0xFF808080u) << i;
  }
  // The worker is still on the list, but the row of icons belongs to construction and goes with
  // it. Two upgrades give two stars, and the demolition order adds a single marker.
  b->constructing = false;
  b->upgradeDepth = 2;
  b->demolitionOrdered = true;
  gfx().ClearRecords();
  b->RenderOverlay(island->CameraPosition());
  EXPECT_EQ(DrawsOf(gfx(), "Icon_Construction_Worker").size(), 0u);
  EXPECT_EQ(DrawsOf(gfx(), "Icon_Upgrade_Star").size(), 2u);
  EXPECT_EQ(DrawsOf(gfx(), "demolish_marker").size(), 1u);
}

TEST_F(IslandTest, BuildCloudLayout) {
  struct Case {
    int32_t w, h, step, columns, rows;
  };
  // Step is the width of a cloud cell in tiles and grows with the footprint, but is at least 1.
  // The columns and rows here agree with side / step, rounded to the nearest whole number, plus
  // one: 5 x 4 with step 3 gives 2 + 1 columns and 1 + 1 rows.
  const Case cases[] = {{1, 1, 1, 2, 2}, {2, 2, 1, 3, 3}, {3, 3, 2, 3, 3}, {5, 4, 3, 3, 2}, {6, 6, 4, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    VDABuilding b(island.get());
    b.width = c.w;
    b.height = c.h;
    b.SetPosition(4, 4);
    // The cells are laid out in the constructor, so size and position have to be set before this
    // line.
    VDABuildFX fx(b);
    EXPECT_EQ(fx.Step(), c.step);
    EXPECT_EQ(fx.Columns(), c.columns);
    EXPECT_EQ(fx.Rows(), c.rows);
    ASSERT_EQ(fx.Cells().size(), static_cast<size_t>(c.columns * c.rows));
    const math::Vec2 tile = island->TileSize();
    const math::Vec2 origin = island->TileToWorld(4, 4);
    // The grid's points divide the footprint evenly, whatever the size of a cell. For 5 tiles and
    // 3 columns they are 1.67 tiles apart while a cell is 3 tiles wide, so neighbours overlap and
    // the cloud has no gaps between columns.
    const math::Vec2 spacing(static_cast<float>(c.w) * tile.x / static_cast<float>(c.columns),
                             static_cast<float>(c.h) * tile.y / static_cast<float>(c.rows));
    // Each cell sits within a quarter tile of one of the grid's points.
    for (const VDABuildFX::Cell& cell : fx.Cells()) {
      EXPECT_FLOAT_EQ(cell.sprite.size.x, tile.x * static_cast<float>(c.step));
      // The middle of the cell, measured from the footprint's top left corner.
      const math::Vec2 centre = cell.position + cell.sprite.size * 0.5f - origin;
      // The shift of a cell is random, so the test looks for any grid point within reach. The
      // small addition absorbs float rounding at exactly a quarter tile.
      bool near = false;
      for (int i = 0; i < c.columns && !near; ++i)
        for (int j = 0; j < c.rows && !near; ++j)
          near = std::fabs(centre.x - (static_cast<float>(i) + 0.5f) * spacing.x) <= 0.25f * tile.x + 1e-5f &&
                 std::fabs(centre.y - (static_cast<float>(j) + 0.5f) * spacing.y) <= 0.25f * tile.y + 1e-5f;
      EXPECT_TRUE(near) << centre.x << "," << centre.y;
    }
    // Each bound is asked of its own reshuffle, as the range holds for any of them.
    EXPECT_GE(fx.Reshuffle().duration, 1.5f);
    EXPECT_LE(fx.Reshuffle().duration, 2.5f);
  }
}

TEST_F(IslandTest, HitTestUsesTheImageAlphaOrTheFootprint) {
  SpriteSetScope sprites;
  // An 8 x 8 image whose left half is opaque.
  std::vector<uint8_t> alpha(64, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) alpha[static_cast<size_t>(y * 8 + x)] = 255;
  // The mask is set before the first Render, which is when the image and its alpha are taken up.
  AddSprite(gfx(), "cabin", 8, 8).SetAlpha(alpha);
  VDABuilding* cabin = Place("Cabin", 10, 10);
  cabin->Render(island->CameraPosition());  // loads the image and its mask
  // The image starts at the tile's corner less the draw offset, so pixel positions are counted
  // from here and not from the footprint.
  const math::Vec2 corner = island->TileToWorld(10, 10) - cabin->drawOffset;
  // One pixel in world units, on a screen of 800 x 600 that is one unit wide and high.
  const math::Vec2 px(1.0f / 800.0f, 1.0f / 600.0f);
  // 1.5 pixels in falls in column 1, which is opaque; 6.5 falls in column 6, which is clear. Both
  // points lie on the same row, so only the alpha tells them apart.
  EXPECT_TRUE(cabin->HitTest(corner + math::Vec2(px.x * 1.5f, px.y * 4.0f)));
  EXPECT_FALSE(cabin->HitTest(corner + math::Vec2(px.x * 6.5f, px.y * 4.0f)));

  // Kinds without pixels are hit anywhere in their footprint, edges included, and nowhere else.
  class Flat : public VDABuilding {
   public:
    using VDABuilding::VDABuilding;
    bool UsesPixelHitTest() const override { return false; }
  };
  Flat flat(island.get());
  flat.width = 2;
  flat.height = 1;
  flat.SetPosition(20, 10);
  // The footprint's two opposite corners: 2 x 1 tiles from (20, 10) end at (22, 11).
  const math::Vec2 a = island->TileToWorld(20, 10), b = island->TileToWorld(22, 11);
  EXPECT_TRUE(flat.HitTest(a));
  EXPECT_TRUE(flat.HitTest(b));
  // A single pixel past the far corner is already outside.
  EXPECT_FALSE(flat.HitTest(b + px));
}

// The world pass draws the island's objects by depth, each row's overlays before the next row.
class RecObject : public VDABuilding {
 public:
  // The objects write to one shared list, which they do not own, so it shows the order across
  // objects as well as within one. It has to live as long as they may be drawn.
  RecObject(VDAGlade* island, std::string tag, std::vector<std::string>* calls)
      : VDABuilding(island), tag_(std::move(tag)), calls_(calls) {}
  // Neither override calls the base class, so the objects leave no draws of their own among the
  // records.
  void Render(const math::Vec2&) override { calls_->push_back(tag_ + ":render"); }
  void RenderOverlay(const math::Vec2&) override { calls_->push_back(tag_ + ":overlay"); }

 private:
  std::string tag_;
  std::vector<std::string>* calls_;
};

TEST_F(IslandTest, WorldPassDrawsByDepthAndRoadsOnTheGround) {
  SpriteSetScope sprites;
  std::vector<std::string> calls;
  auto add = [&](const char* tag, int32_t x, int32_t y) {
    auto o = std::make_unique<RecObject>(island.get(), tag, &calls);
    o->SetPosition(x, y);
    // The island takes ownership, so the test keeps no pointer to the object.
    island->AddBuilding(std::move(o));
  };
  // Added in an order other than the expected one, so the result cannot come from insertion order.
  add("low", 3, 8);
  add("high-right", 6, 2);
  add("high-left", 1, 2);
  add("far", 70, 50);  // off screen
  // Registers the sprites for all shapes and ground variants, so the test need not know which one
  // a road tile picks. A name already in the set is not added twice.
  for (int32_t s = 0; s < kRoadShapeCount; ++s)
    for (int32_t v = 0; v < kGroundVariants; ++v) {
      const std::string road = RoadSpriteName(island->RoadPrefix(), s, v);
      if (!ui::SpriteSet::Get().GetSprite(road)) AddSprite(gfx(), road, 32, 32);
    }
  Paint({"", "", "", "", "", "", "", "", "", "", "", "", "===="});
  gfx().ClearRecords();
  island->Render();
  // Three objects on screen with two calls each; the one far off must add none.
  ASSERT_EQ(calls.size(), 6u);
  // On one row the right-hand object is drawn first; both overlays come before the lower row.
  EXPECT_EQ(calls, (std::vector<std::string>{"high-right:render", "high-left:render", "high-right:overlay",
                                              "high-left:overlay", "low:render", "low:overlay"}));
  size_t roadQuads = 0;
  // Several tiles may share one draw, so quads are counted by their six vertices instead of
  // counting draws.
  for (const RecordedDraw& d : gfx().draws)
    if (d.texture && d.texture->name.find("road_") != std::string::npos) roadQuads += d.vertices.size() / 6;

  // One quad for each of the four painted road tiles.
  EXPECT_EQ(roadQuads, 4u);
}

}  // namespace
}  // namespace island_test

namespace island_test {
namespace {

TEST_F(IslandTest, ActionIconsAndDecorPreview) {
  SpriteSetScope sprites;
  for (const char* s : {"Icon_Action_Build", "Icon_Action_Destroy", "fire", "decor_tile", "other"})
    AddSprite(gfx(), s, 32, 32);
  VDABuilding* b = Place("Statue", 10, 10);
  struct Case {
    bool incident, constructing, demolishing;
    const char* icon;  // what the first shows afterwards; "other" when left alone
    bool secondKept;
  };
  // The first row has both an incident and construction, and the incident wins. Whenever the first
  // icon is replaced the second is emptied; with no state set, both keep what they had.
  const Case cases[] = {{true, true, false, "fire", false},
                        {false, true, false, "Icon_Action_Build", false},
                        {false, false, true, "Icon_Action_Destroy", false},
                        {false, false, false, "other", true}};
  for (const Case& c : cases) {
    ui::UISprite icon, second;
    // Both sprites start with an image that is no action icon, so being left alone can be told
    // from being set.
    icon.Create("other", math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
    second.Create("other", math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
    b->hasIncident = c.incident;
    b->constructing = c.constructing;
    b->demolishing = c.demolishing;
    b->RenderActionIcon(icon, second, "fire");
    EXPECT_EQ(icon.GetSpriteInstance(), ui::SpriteSet::Get().GetSprite(c.icon)) << c.icon;
    EXPECT_EQ(second.HasImage(), c.secondKept) << c.icon;
  }
  // Puts the building back to standing before the preview is tried on it.
  b->constructing = b->demolishing = b->hasIncident = false;

  // Radius 1 around a 1 x 1 statue at (5, 5): the eight tiles around it, less one that has decor.
  b->decorRadius = 1;
  b->width = b->height = 1;
  island->GetTile(6, 6)->decorValue = 2;
  gfx().ClearRecords();
  b->RenderAreaPreview(5, 5);
  EXPECT_EQ(DrawsOf(gfx(), "decor_tile").size(), 7u);
  // A radius of zero must draw nothing at all, so the whole record is checked and not just the
  // decor tiles.
  b->decorRadius = 0;
  gfx().ClearRecords();
  b->RenderAreaPreview(5, 5);
  EXPECT_TRUE(gfx().draws.empty());
}

// The eco sites' areas: the tiles around each standing site that lie on screen, drawn by the
// eco structure's placement preview; a bridge's preview draws nothing.
TEST_F(IslandTest, EcoSiteAreasShowInTheEcoStructurePreview) {
  std::string buildings = kBuildings;
  // The last closing brace ends the Lua table. It is replaced by the new records and a brace of
  // their own, which keeps the table well formed.
  buildings.replace(buildings.rfind('}'), 1, R"(
  { Name = 'Site', Desc = 'SITE', Type = 'ecosite', CustomData1 = 1 },
  { Name = 'Hide', Desc = 'HIDE', Type = 'ecostructure' },
  { Name = 'Wide', Desc = 'WIDE', Type = 'ecosite', CustomData1 = 1000000 },
})");
  WriteFile("info/buildings.lua", buildings);
  SpriteSetScope sprites;
  AddSprite(gfx(), "eco_tile", 8, 8);
  auto pieces = [&] {
    size_t n = 0;
    // The areas are drawn in batches, so pieces are counted as quads of six vertices and not as
    // draws.
    for (const RecordedDraw* d : DrawsOf(gfx(), "eco_tile")) n += d->vertices.size() / 6;
    return n;
  };
  auto* site = dynamic_cast<VDABuildingEcosite*>(Place("Site", 10, 10));
  auto* hide = Place("Hide", 30, 30);
  ASSERT_TRUE(site && hide);
  // The size is set after placing, and the preview goes by the size at the time of drawing: 4 x 4
  // less 2 x 2 leaves 12 pieces.
  site->width = site->height = 2;
  const math::Vec2 tile = island->TileSize();
  struct Case {
    const char* what;
    math::Vec2 camera;
    bool constructing;
    size_t pieces;
  };
  // Radius 1 around a 2 x 2 site: a 4 x 4 square less the footprint. The camera placed so that
  // the column left of the site lies past the screen's left edge leaves 12 - 4.
  const Case cases[] = {
      {"in view", {0.0f, 0.0f}, false, 12},
      {"left column off screen", {tile.x * 10.0f - 0.001f, 0.0f}, false, 8},
      {"far away", {5.0f, 5.0f}, false, 0},
      {"under construction", {0.0f, 0.0f}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    site->constructing = c.constructing;
    island->SetCameraPosition(c.camera);
    gfx().ClearRecords();
    // The preview stands at (0, 0), far from the site at (10, 10): the areas lie around the
    // standing sites and not around the building being placed.
    hide->RenderAreaPreview(0, 0);
    EXPECT_EQ(pieces(), c.pieces);
  }
  site->constructing = false;
  island->SetCameraPosition({0.0f, 0.0f});

  // A radius from a damaged record walks the grid only, and one batch holds at most 1000 pieces.
  island->RemoveBuilding(site);
  ASSERT_NE(Place("Wide", 40, 40), nullptr);
  gfx().ClearRecords();
  hide->RenderAreaPreview(0, 0);
  // A huge radius must still show its area, and not be dropped as invalid.
  EXPECT_GT(pieces(), 0u);
  EXPECT_LE(pieces(), 1000u);

  // The pier is created but not placed, which is enough for a preview. The wide site still stands,
  // so the empty record shows that the areas do not appear for every kind of building.
  std::unique_ptr<VDABuilding> pier = CreateBuilding("Pier", island.get());
  ASSERT_NE(pier, nullptr);
  gfx().ClearRecords();
  pier->RenderAreaPreview(0, 0);
  EXPECT_TRUE(gfx().draws.empty());
}

}  // namespace
}  // namespace island_test
