// The display's portrait slots follow the clickable critters on the map.
#include <gtest/gtest.h>

#include <array>

#include "game/world/critter_tourist.h"
#include "tests/game/world/living_fixture.h"
#include "tests/game/world/quiet_hud.h"

namespace island_test {
namespace {

// Keeps what each portrait slot was last given.
class PortraitHud : public QuietHud {
 public:
  struct Slot {
    std::string nameKey, image, critter;
    uint32_t id = 0;
  };
  void SetPortraitSlot(int32_t index, const std::string& nameKey, const std::string& image,
                       const std::string& critter, uint32_t id) override {
    ASSERT_GE(index, 0);
    ASSERT_LT(index, VDAGlade::kPortraitSlots);
    slots[static_cast<size_t>(index)] = Slot{nameKey, image, critter, id};
  }
  int Filled() const {
    int n = 0;
    for (const Slot& s : slots) n += s.nameKey.empty() ? 0 : 1;
    return n;
  }
  std::array<Slot, VDAGlade::kPortraitSlots> slots;
};

TEST_F(LivingTest, PortraitSlotsFollowTheTouristsOnTheMap) {
  Paint({"=========="});
  PortraitHud hud;
  VDACritterTourist* first = MakeTourist(0, 0);  // before the display exists: nothing to fill, nothing breaks
  island->Hooks().hud = &hud;
  VDACritterTourist* second = MakeTourist(1, 0);
  // Only the tourist who came with the display is announced so far; the first refresh fills
  // every slot in list order.
  ASSERT_EQ(hud.Filled(), 2);
  EXPECT_EQ(hud.slots[0].nameKey, first->descKey);
  EXPECT_EQ(hud.slots[0].critter, "tourist");
  EXPECT_EQ(hud.slots[1].nameKey, second->descKey);
  // Each slot names its own tourist, not only the kind both share.
  EXPECT_EQ(hud.slots[0].id, first->id);
  EXPECT_EQ(hud.slots[1].id, second->id);
  EXPECT_NE(first->id, second->id);
  // A car is no portrait and leaves the slots as they are.
  island->AddCritter(VDACritterData::Instance().CreateCritter(kCritterWorkcar, island.get()));
  EXPECT_EQ(hud.Filled(), 2);
  VDACritterTourist* third = MakeTourist(2, 0);
  EXPECT_EQ(hud.Filled(), 3);

  // Into a building: the slot goes; back out: it comes again.
  std::unique_ptr<VDACritter> inside = island->DetachCritter(second);
  EXPECT_EQ(hud.Filled(), 2);
  island->AddCritter(std::move(inside));
  EXPECT_EQ(hud.Filled(), 3);

  // Gone for good: the slot empties once the island lets it go.
  third->removed = true;
  third->moveKind = kMoveNone;
  island->RemoveDeadCritters();
  EXPECT_EQ(hud.Filled(), 2);

  // Twelve slots: the thirteenth tourist and later ones have none.
  for (int i = 0; i < 12; ++i) MakeTourist(i % 10, 0);
  EXPECT_EQ(hud.Filled(), VDAGlade::kPortraitSlots);
  island->Hooks().hud = nullptr;
}

}  // namespace
}  // namespace island_test
