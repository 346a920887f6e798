// The running island's living parts: hooked into the island's frame and out again, the clock and
// the guests the buildings hold in the saved island (damaged counts held in range), the critters
// restored, and the pointer finding the building whose picture it is over.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/sprites/sprite_set.h"
#include "game/buildings/building_kinds.h"
#include "game/buildings/incident_table.h"
#include "game/world/critter.h"
#include "game/world/critter_tourist.h"
#include "game/world/glade_living.h"
#include "game/world/glade_save.h"
#include "tests/game/sample_content.h"
#include "tests/game/world/island_fixture.h"

namespace island_test {
namespace {

// Gives each of its tests a freshly loaded sample island with a GladeLiving hooked into it, driven
// through the island's own frame or by direct calls. For the restores, save entries are filled by
// hand or by a save just before, some with damaged numbers, and the result is read from the
// island's objects; the clock and guest tests also save it again to see that it holds. The island
// has to outlive the GladeLiving, which is therefore built last and dropped first. The pointer
// test uses the plain island fixture and fills the program-wide sprite set instead.
class GladeLivingTest : public IslandTest {
 protected:
  // The base makes the island, and the content and critter script are written before Load, so that
  // both the load and GladeLiving's constructor can find them.
  void SetUp() override {
    IslandTest::SetUp();
    UseSampleContent();
    WriteFile("info/critters.lua", testing_support::SampleFile("info/critters.lua"));
    ASSERT_TRUE(island->Load("maps/level_1.lua"));
    living = std::make_unique<GladeLiving>(*island);
  }
  // GladeLiving's destructor takes its hooks out of the island, so it has to run before the base
  // tears the island down. The incident kinds live outside the fixture and are dropped here so
  // that the next test doesn't inherit them.
  void TearDown() override {
    living.reset();
    DestroyBuildingEventData();
    IslandTest::TearDown();
  }
  // Gives the first building of that name, or null when there is none. The island keeps the
  // building; callers only borrow the pointer.
  VDABuilding* Find(const std::string& name) {
    for (VDABuilding* b : island->Buildings())
      if (b->name == name) return b;
    return nullptr;
  }
  std::unique_ptr<GladeLiving> living;
};

TEST_F(GladeLivingTest, HooksItselfIntoTheIslandAndOutAgain) {
  EXPECT_EQ(island->FrameHooks().living, living.get());
  EXPECT_EQ(island->FrameHooks().incidents, living.get());
  EXPECT_EQ(island->Hooks().incidentSlots, living.get());
  EXPECT_TRUE(static_cast<bool>(island->spawnStartTourist));
  // Destroying the object is what unhooks it. A pointer left behind would be called by the next
  // island frame, which is why a frame is run after these checks.
  living.reset();
  EXPECT_EQ(island->FrameHooks().living, nullptr);
  EXPECT_EQ(island->FrameHooks().incidents, nullptr);
  EXPECT_EQ(island->Hooks().incidentSlots, nullptr);
  EXPECT_FALSE(static_cast<bool>(island->spawnStartTourist));
  // The island's frame runs on without them.
  island->Update(0.05f);

  // Slots the display keeps stay the display's.
  class Slots : public IncidentSlots {
   public:
    bool HasFreeSlot() const override { return false; }
    void RefreshIncidentSlots() override {}
  } slots;
  // Set before GladeLiving is built: it takes the slots hook only when that is empty, and on its
  // way out clears the hook only if it is its own.
  island->Hooks().incidentSlots = &slots;
  living = std::make_unique<GladeLiving>(*island);
  EXPECT_EQ(island->Hooks().incidentSlots, &slots);
  living.reset();
  EXPECT_EQ(island->Hooks().incidentSlots, &slots);
  // The slots object is local to this test while the island lives on until TearDown, so the hook
  // must not keep pointing at it.
  island->Hooks().incidentSlots = nullptr;
}

TEST_F(GladeLivingTest, TheFrameMovesTheCritters) {
  VDABuilding* hotel = Find("Hotel");
  ASSERT_NE(hotel, nullptr);
  ASSERT_TRUE(GladeLiving::SpawnStartTourist(*island, 16, 10, *hotel));
  ASSERT_EQ(island->Critters().size(), 1u);
  auto* tourist = dynamic_cast<VDACritterTourist*>(island->Critters().front());
  ASSERT_NE(tourist, nullptr);
  EXPECT_EQ(tourist->HomeLodging(), hotel);
  const math::Vec2 before = tourist->worldPos;
  // The needs are summed because a tourist may stand still for a while; a change in either the
  // place or this sum proves that the frame reached it.
  const float needs = tourist->hunger + tourist->fatigue + tourist->entertainment;
  for (int i = 0; i < 300; ++i) island->Update(1.0f / 30.0f);
  EXPECT_TRUE(tourist->worldPos.x != before.x || tourist->worldPos.y != before.y ||
              tourist->hunger + tourist->fatigue + tourist->entertainment != needs)
      << "ten seconds of frames left the tourist as it was";
}

TEST_F(GladeLivingTest, RandomIncidentsStopAtFiveRunning) {
  // Without incident kinds nothing starts.
  DestroyBuildingEventData();
  EXPECT_FALSE(living->TryRandomBuildingEvent());
  EXPECT_TRUE(living->HasFreeSlot());

  WriteFile("info/event_data.lua", testing_support::SampleFile("info/event_data.lua"));
  // Dropped again after the file is written, so that the tries below don't go on with the empty
  // state the first try left.
  DestroyBuildingEventData();
  int started = 0;
  // A single try may start nothing, so many are made and only the successes counted. A try that
  // reported success with all slots taken would push the count past kIncidentSlots.
  for (int i = 0; i < 200; ++i) started += living->TryRandomBuildingEvent() ? 1 : 0;
  EXPECT_EQ(started, static_cast<int>(GladeLiving::kIncidentSlots));
  EXPECT_EQ(CollectIncidents(*island).size(), GladeLiving::kIncidentSlots);
  EXPECT_FALSE(living->HasFreeSlot());
}

TEST_F(GladeLivingTest, ClockComesBackAsSavedAndHeldInRange) {
  const int32_t dayUnits = GetConstant().Int(kDayUnits);
  // The first case saves 2 units and expects 2 back, which would prove little if the day were so
  // short that 2 was already its end.
  ASSERT_GT(dayUnits, 2);
  struct Case {
    const char* what;
    float progress;
    int32_t units, day;
    float wantProgress;
    int32_t wantUnits, wantDay;
  };
  // Comparisons with NaN are false, so a clamp built on them alone can let it through; the restore
  // has to turn it into 0.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"as saved", 0.25f, 2, 3, 0.25f, 2, 3},
      {"not a number", nan, 1, 1, 0.0f, 1, 1},
      {"past the ends", 7.0f, 1000, -4, 1.0f, dayUnits, 0},
      {"below the start", -1.0f, -3, 0, 0.0f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    saves::LevelSaveRecord record;
    record.unitProgress = c.progress;
    record.unitsToday = c.units;
    record.day = c.day;
    living->RestoreClock(*island, record);
    EXPECT_NEAR(island->UnitProgress(), c.wantProgress, 1e-4f);
    EXPECT_EQ(island->UnitsToday(), c.wantUnits);
    EXPECT_EQ(island->Day(), c.wantDay);
    saves::LevelSaveRecord again;
    // Saving writes the values as held in range, so a damaged clock is sound again after one load
    // and save: 1000 units go in and dayUnits come out.
    living->SaveClock(*island, again);
    EXPECT_NEAR(again.unitProgress, c.wantProgress, 1e-4f);
    EXPECT_EQ(again.unitsToday, c.wantUnits);
    EXPECT_EQ(again.day, c.wantDay);
  }
}

TEST_F(GladeLivingTest, GuestsInsideBuildingsAreSavedAndDamagedCountsHeldInRange) {
  auto* hotel = dynamic_cast<VDABuildingLodging*>(Find("Hotel"));
  auto* cafe = dynamic_cast<VDABuildingAttractor*>(Find("Cafe"));
  ASSERT_NE(hotel, nullptr);
  ASSERT_NE(cafe, nullptr);
  struct Case {
    const char* what;
    int32_t residents, stays, visitors;
    int32_t wantResidents, wantStays, wantVisitors;
  };
  // Residents are held to 0 to 256 first, and stays can't exceed the residents that result: 2
  // residents with 9 stays give 2 stays. Visitors have the same limit of 256.
  const Case cases[] = {
      {"as saved", 5, 2, 3, 5, 2, 3},
      {"negative", -7, -1, -2, 0, 0, 0},
      {"more resting than living there", 2, 9, 0, 2, 2, 0},
      {"huge", 1 << 30, 1 << 30, 1 << 30, 256, 256, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    saves::BuildingSaveEntry lodging, attraction;
    lodging.classData[0] = c.residents;
    lodging.classData[1] = c.stays;
    attraction.classData[0] = c.visitors;
    // The same two buildings go through all the cases, so a restore has to replace the guests of
    // the case before, as from 3 visitors to none, and not add to them.
    living->RestoreBuilding(*hotel, lodging);
    living->RestoreBuilding(*cafe, attraction);
    EXPECT_EQ(hotel->residents, c.wantResidents);
    EXPECT_EQ(hotel->stays.size(), static_cast<size_t>(c.wantStays));
    ASSERT_EQ(cafe->visitors.size(), static_cast<size_t>(c.wantVisitors));
    // The entry carries only a count, so the visitors are made anew, each with a tourist of its
    // own and a time left strictly between zero and the full visit.
    const float visit = cafe->GetStat(kStatVisitTime, true);
    for (const auto& v : cafe->visitors) {
      ASSERT_NE(v.critter, nullptr);
      EXPECT_EQ(v.critter->critterKind, kCritterTourist);
      EXPECT_GT(v.timeLeft, 0.0f);
      EXPECT_LT(v.timeLeft, visit);
    }
    // What is restored saves again as it is.
    saves::BuildingSaveEntry savedLodging, savedAttraction;
    living->SaveBuilding(*hotel, savedLodging);
    living->SaveBuilding(*cafe, savedAttraction);
    EXPECT_EQ(savedLodging.classData[0], c.wantResidents);
    EXPECT_EQ(savedLodging.classData[1], c.wantStays);
    EXPECT_EQ(savedAttraction.classData[0], c.wantVisitors);
  }
  // Kinds without guests keep nothing.
  saves::BuildingSaveEntry workshop;
  living->SaveBuilding(*Find("Workshop"), workshop);
  EXPECT_EQ(workshop.classData, (std::array<int32_t, saves::kClassCells>{}));
}

TEST_F(GladeLivingTest, CrittersComeBackWithTheirStateAndTarget) {
  VDABuilding* hotel = Find("Hotel");
  ASSERT_NE(hotel, nullptr);
  ASSERT_TRUE(GladeLiving::SpawnStartTourist(*island, 16, 10, *hotel));
  ASSERT_TRUE(GladeLiving::SpawnStartTourist(*island, 20, 10, *hotel));
  auto* first = dynamic_cast<VDACritterTourist*>(island->Critters().front());
  first->hunger = 0.75f;
  // Inside its target: a walking critter drops its target as it takes its mode again.
  first->SetTargetBuilding(hotel);
  first->mode = kCritterInside;
  island->Critters().back()->removed = true;  // leaving: not saved
  std::vector<saves::CritterSaveEntry> saved;
  living->SaveCritters(*island, saved);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].kind, kCritterTourist);
  EXPECT_EQ(saved[0].x, 16);
  EXPECT_EQ(saved[0].y, 10);
  // A pointer means nothing in a save, so the target is written as its name and tile, from which
  // the restore finds the building again.
  EXPECT_EQ(saved[0].targetName, "Hotel");
  EXPECT_EQ(saved[0].targetX, hotel->tileX);
  EXPECT_EQ(saved[0].mode, kCritterInside);

  // The restore replaces the island's critters with the saved ones.
  island->UpdateCritters(0.0f);
  // Made by hand with only a kind and a tile, to show that an entry without a target restores too,
  // and that a work car also gets into the island's WorkCars list.
  saves::CritterSaveEntry car;
  car.kind = kCritterWorkcar;
  car.x = 22;
  car.y = 10;
  saved.push_back(car);
  living->RestoreCritters(*island, saved);
  ASSERT_EQ(island->Critters().size(), 2u);
  auto* back = dynamic_cast<VDACritterTourist*>(island->Critters().front());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->tileX, 16);
  EXPECT_EQ(back->tileY, 10);
  EXPECT_FLOAT_EQ(back->hunger, 0.75f);
  EXPECT_EQ(back->HomeLodging(), hotel);
  EXPECT_EQ(back->Target(), hotel);
  EXPECT_EQ(back->mode, kCritterInside);
  EXPECT_TRUE(back->placed);
  EXPECT_EQ(island->Critters().back()->critterKind, kCritterWorkcar);
  EXPECT_EQ(island->WorkCars().size(), 1u);
}

TEST_F(GladeLivingTest, ACritterWhoseTargetHasLeftTheIslandIsSavedWithoutOne) {
  VDABuilding* hotel = Find("Hotel");
  ASSERT_NE(hotel, nullptr);
  ASSERT_TRUE(GladeLiving::SpawnStartTourist(*island, 16, 10, *hotel));
  VDACritter* tourist = island->Critters().front();
  tourist->SetTargetBuilding(hotel);
  tourist->mode = kCritterInside;
  // Off the island, though its object may live on until the frame's deletions.
  island->RemoveBuilding(hotel);
  std::vector<saves::CritterSaveEntry> saved;
  // The tourist still points at the hotel, so saving has to check that the target is on the island
  // before writing its name. The critter itself is saved all the same.
  living->SaveCritters(*island, saved);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_TRUE(saved[0].targetName.empty()) << saved[0].targetName;
  EXPECT_EQ(saved[0].targetX, 0);
  EXPECT_EQ(saved[0].targetY, 0);
}

// The sprite set is the program's; the test that fills it leaves it empty.
struct SpriteSetScope {
  // Cleared on entry as well, in case an earlier test left sprites behind; the destructor also
  // runs when an ASSERT leaves the test early.
  SpriteSetScope() { ui::SpriteSet::Get().Clear(); }
  ~SpriteSetScope() { ui::SpriteSet::Get().Clear(); }
};

TEST_F(IslandTest, ThePointerFindsTheBuildingWhosePictureItIsOver) {
  SpriteSetScope sprites;
  // A cabin's picture two tiles wide and four high over its 2 x 2 footprint: its lower half hangs
  // over the two rows below the footprint; the picture's right column is see-through.
  const int32_t w = 64, h = 128;
  // One byte per pixel, row by row, 255 being solid. The loop below clears columns 56 to 63, so
  // the later points at x = 60 fall on the see-through strip and the one at x = 10 on solid
  // picture.
  std::vector<uint8_t> alpha(static_cast<size_t>(w * h), 255);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = w - 8; x < w; ++x) alpha[static_cast<size_t>(y * w + x)] = 0;
  gfx().AddImageFile("cabin.png", w, h).SetAlpha(alpha);
  ASSERT_NE(ui::SpriteSet::Get().AddSprite("cabin", "cabin.png", 1, 0.1f, false, false, 0.0f, 0.0f, false), nullptr);
  VDABuilding* cabin = Place("Cabin", 10, 10);
  ASSERT_NE(cabin, nullptr);
  island->RebuildOccupancyGrid();
  island->Render();  // loads the picture and its mask
  // One picture pixel in world units, with the 800 x 600 screen spanning 1 x 1.
  const math::Vec2 px(1.0f / 800.0f, 1.0f / 600.0f);
  const math::Vec2 top = island->TileToWorld(10, 10) - cabin->drawOffset;

  // At 32 pixels a tile the footprint covers the first 64 rows of the picture, so 110 pixels down
  // is well below it yet still inside the 128-pixel height.
  const math::Vec2 below = top + math::Vec2(px.x * 10.0f, px.y * 110.0f);
  int32_t tx = 0, ty = 0;
  ASSERT_TRUE(island->WorldToTile(below, tx, ty));
  EXPECT_GE(ty, 12) << "the point lies below the footprint";
  // The occupancy grid knows nothing here, so the cabin found next can only come from its
  // picture's mask.
  EXPECT_EQ(island->GetBuildingAt(tx, ty), nullptr);
  EXPECT_EQ(island->FindClickableAt(below), cabin);
  // See-through beside the footprint: nothing there.
  EXPECT_EQ(island->FindClickableAt(top + math::Vec2(px.x * 60.0f, px.y * 110.0f)), nullptr);
  // Inside the footprint the building is found even where its picture is see-through.
  EXPECT_EQ(island->FindClickableAt(top + math::Vec2(px.x * 60.0f, px.y * 10.0f)), cabin);
}

}  // namespace
}  // namespace island_test
