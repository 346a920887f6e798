// An island with tourists, the buildings they visit and round tuning numbers.
#pragma once

#include <string>

#include "game/buildings/building_kinds.h"
#include "game/shell/constants.h"
#include "game/world/critter.h"
#include "game/world/critter_tourist.h"
#include "tests/game/world/island_fixture.h"

namespace island_test {

// A whole table that stands alone as info/critters.lua, unlike the building rows below.
// MakeTourist relies on the tourist row being here.
inline const char* kLivingCritters = R"(Critters = {
  { Name = "tourist", BaseSprite = "tourist", Desc = "TOURIST", Variation = 4 },
  { Name = "workcar", BaseSprite = "workcar", Desc = "WORKCAR" },
  { Name = "eventcar", BaseSprite = "eventcar", Desc = "EVENTCAR" },
})";

// Rows only, with no opening of their own: SetUp puts this text in place of the last closing brace
// of kBuildings, so the brace at the end here closes the joined table and has to stay.
inline const char* kLivingBuildings = R"(
  { Name = 'Hut', Desc = 'HUT', Type = 'cabin', Occupancy = 2, Revenue = 40, VisitTime = 5, BuildTime = 2 },
  { Name = 'Inn', Desc = 'INN', Type = 'cabin', StaffType = 'housekeeping', Occupancy = 2, Revenue = 40, BuildTime = 2 },
  { Name = 'Show', Desc = 'SHOW', Type = 'attraction', Occupancy = 3, Fun = 6, Revenue = 12.7, VisitTime = 4 },
  { Name = 'Diner', Desc = 'DINER', Type = 'eatery', Occupancy = 3, Refreshment = 6, Revenue = 12.7, VisitTime = 4 },
  { Name = 'Busy', Desc = 'BUSY', Type = 'attraction', StaffType = 'service', Occupancy = 3, Fun = 6, VisitTime = 4 },
  { Name = 'Kiosk', Desc = 'KIOSK', Type = 'stall', Refreshment = 3, Revenue = 5, VisitTime = 4 },
  { Name = 'Bin', Desc = 'BIN', Type = 'trashcan' },
  { Name = 'Field', Desc = 'FIELD', Type = 'airport', BuildTime = -1 },
  { Name = 'Crop', Desc = 'CROP', Type = 'plant' },
}
)";

// Written as the whole of info/constants.lua, so a constant that a test comes to need must get a
// row here.
inline const char* kLivingConstants = R"(Constants = {
  { Name = "DayUnits", Value = 24 }, { Name = "TimeUnit", Value = 10 },
  { Name = "HungerRate", Value = 1.0 }, { Name = "HungerThreshold", Value = 10 },
  { Name = "EntertainmentRate", Value = 1.0 }, { Name = "EntertainmentThreshold", Value = 10 },
  { Name = "FatigueRate", Value = 1.0 }, { Name = "FatigueThreshold", Value = 20 },
  { Name = "DissatisfactionRateIncr", Value = 2.0 }, { Name = "DissatisfactionRateDecr", Value = 1.0 },
  { Name = "DissatisfactionThreshold", Value = 10 },
  { Name = "WasteRate", Value = 1.0 }, { Name = "WasteThreshold", Value = 8 },
  { Name = "WalkingRange", Value = 4 }, { Name = "StallQueueThreshold", Value = 10 },
  { Name = "NeedsMinLevel", Value = 0 }, { Name = "DissatisfactionMinLevel", Value = 0 },
  { Name = "WasteMinLevel", Value = 0 }, { Name = "PollutionMinLevel", Value = 0 },
})";

class LivingTest : public IslandTest {
 protected:
  void SetUp() override {
    IslandTest::SetUp();
    std::string buildings = kBuildings;
    // Only the final brace is replaced, so the existing rows stay in front of the new ones. Lua
    // needs a separator between rows, so kBuildings has to end its last row with a comma. Without
    // any brace, rfind gives npos and replace throws.
    buildings.replace(buildings.rfind('}'), 1, kLivingBuildings);
    WriteFile("info/buildings.lua", buildings);
    WriteFile("info/critters.lua", kLivingCritters);
    WriteFile("info/constants.lua", kLivingConstants);
    SetGold(100000);
    // A static count outlives each test's island, so it is zeroed here to keep one test's choices
    // from carrying into the next.
    VDACritterTourist::s_choicesThisFrame = 0;
  }

  // The island owns the tourist; the returned pointer is only borrowed and dies with it. On
  // failure the test is marked failed but runs on with nullptr, so callers check before use.
  VDACritterTourist* MakeTourist(int32_t x, int32_t y) {
    std::unique_ptr<VDACritter> c = VDACritterData::Instance().CreateCritter(kCritterTourist, island.get());
    // Taken before the move below empties c; moving a unique_ptr leaves the object at the same
    // address.
    auto* t = dynamic_cast<VDACritterTourist*>(c.get());
    EXPECT_NE(t, nullptr);
    if (!t) return nullptr;
    island->AddCritter(std::move(c));
    t->PlaceAt(x, y);
    return t;
  }

  template <typename T>
  T* PlaceAs(const std::string& name, int32_t x, int32_t y) {
    // Null both when Place gives no building and when the building is not a T.
    auto* b = dynamic_cast<T*>(Place(name, x, y));
    EXPECT_NE(b, nullptr) << name;
    return b;
  }

  int64_t Gold() { return GetResource().GetResourceC("Gold"); }
};

}  // namespace island_test
