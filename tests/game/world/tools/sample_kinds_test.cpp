// The kinds of building Coral Bay (the sample's second island) places for the player to meet: its
// eco site takes eco huts only within its area, its bridge carries the coast road's walkers and
// work cars across the creek, and its cliffs take no building. Played on the island loaded from
// the sample level, with the building tool worked by the pointer and the island's own critters.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/base/util/random.h"
#include "game/buildings/building_kinds.h"
#include "game/world/critter.h"
#include "game/world/critter_tourist.h"
#include "game/world/island_frame.h"
#include "game/world/path_graph.h"
#include "game/world/tile.h"
#include "tests/game/world/tools/input_forwarder.h"
#include "tests/game/world/tools/living_island.h"
#include "tests/game/world/tools/tools_fixture.h"
#include "tests/support/synthetic_input.h"

namespace tools_test {
namespace {

constexpr float kTick = 1.0f / 30.0f;

// Where Coral Bay puts them (maps/level_2.lua).
constexpr int32_t kBridgeX = 54, kBridgeY = 20, kBridgeWidth = 3;
constexpr int32_t kSiteX = 42, kSiteY = 31;    // 2 x 2, its area two tiles around
constexpr int32_t kEastRoadX = 46;             // the loop's road beside the site
constexpr int32_t kCliffX = 53, kCliffY = 21;  // below the coast road, at the bridge's west end

class SampleKindsTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    WriteFile("info/critters.lua", testing_support::SampleFile("info/critters.lua"));
    UseSampleContent();
    num::FixStartSeed(5);
    num::Random::Instance().Seed(num::StartSeed());
    std::srand(5);
    living = std::make_unique<LivingIsland>(*island);
    island->FrameHooks().living = living.get();
    island->FrameHooks().window = &window;
    island->UseGlobalEconomy();
    forward = std::make_unique<IslandInputForwarder>(*island);
    ASSERT_TRUE(island->Load("maps/level_2.lua"));
    GetResource().SetResourceC("Gold", 1500);
  }
  void TearDown() override {
    forward.reset();
    island.reset();
    input::MouseManager::Instance().Reset();
    ToolsTest::TearDown();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      forward->Frame(kTick);
      island->Update(kTick);
      for (const VDACritter* c : island->Critters())
        if (OnBridge(c->tileX, c->tileY)) crossedBy.insert(c->critterKind);
    }
  }

  static bool OnBridge(int32_t x, int32_t y) { return y == kBridgeY && x >= kBridgeX && x < kBridgeX + kBridgeWidth; }

  // The view scrolled so that the tile lies in the middle of the screen, the pointer away from
  // the edges that scroll it.
  void Look(int32_t x, int32_t y) {
    input::MouseManager::Instance().OnMove(math::Vec2(0.5f, 0.4f));
    island->SetCameraPosition(island->TileToWorld(x, y) - math::Vec2(0.5f, 0.4f));
    Frames(1);
  }

  // The player picks the building and, once the tool takes clicks, clicks where its top-left tile
  // goes. The building placed there, or null.
  VDABuilding* PlaceByClick(const std::string& name, int32_t x, int32_t y) {
    Look(x, y);
    island->BuildBuilding(name);
    auto* brush = dynamic_cast<VDABuildingBrush*>(island->Brush());
    if (!brush || !brush->Ghost()) return nullptr;
    Frames(20);  // a fresh tool ignores clicks for half a second
    const math::Vec2 at = GhostPointer(x, y, brush->Ghost()->width, brush->Ghost()->height);
    input::MouseManager::Instance().OnMove(at);
    Frames(2);
    testing_support::Click(at);
    Frames(2);
    island->ClearBrush();
    VDABuilding* b = island->GetBuildingAt(x, y);
    return b && b->name == name && b->tileX == x && b->tileY == y ? b : nullptr;
  }

  size_t Count(const std::string& name) const {
    size_t n = 0;
    for (const VDABuilding* b : island->Buildings())
      if (b->name == name) ++n;
    return n;
  }

  std::unique_ptr<LivingIsland> living;
  std::unique_ptr<IslandInputForwarder> forward;
  FocusedWindow window;
  std::set<int32_t> crossedBy;  // critter kinds seen on the bridge
};

TEST_F(SampleKindsTest, TheLevelPlacesAnEcoSiteABridgeAndCliffsThatStandAsTheirKinds) {
  auto* site = dynamic_cast<VDABuildingEcosite*>(island->GetBuildingAt(kSiteX, kSiteY));
  ASSERT_NE(site, nullptr);
  EXPECT_EQ(site->radius, 2);
  EXPECT_TRUE(island->GetTile(kSiteX, kSiteY)->eco) << "it stands on the bay's eco land";
  EXPECT_TRUE(island->GetTile(kEastRoadX - 1, kSiteY)->eco) << "which reaches the east road";

  auto* bridge = dynamic_cast<VDABuildingBridge*>(island->GetBuildingAt(kBridgeX, kBridgeY));
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(bridge->width, kBridgeWidth);
  EXPECT_TRUE(bridge->IsComplete());
  for (int32_t x = kBridgeX; x < kBridgeX + kBridgeWidth; ++x) {
    EXPECT_EQ(island->GetTile(x, kBridgeY)->kind, kTileWalkOnFootprint) << x;
    EXPECT_EQ(island->GetTile(x, kBridgeY - 1)->kind, kTileWater) << "the creek runs under it at " << x;
    EXPECT_EQ(island->GetTile(x, kBridgeY + 1)->kind, kTileWater) << x;
  }
  // Its ends are the coast road; the road pieces beside it join it.
  EXPECT_EQ(island->GetTile(kBridgeX - 1, kBridgeY)->kind, kTileRoad);
  EXPECT_EQ(island->GetTile(kBridgeX + kBridgeWidth, kBridgeY)->kind, kTileRoad);
  EXPECT_EQ(island->RoadShape(kBridgeX - 1, kBridgeY), 9);
  EXPECT_EQ(island->RoadShape(kBridgeX + kBridgeWidth, kBridgeY), 9);
  EXPECT_TRUE(bridge->CanPlaceAt(kBridgeX, kBridgeY, false)) << "it spans the creek from land to land";

  auto* cliff = dynamic_cast<VDABuildingBlocker*>(island->GetBuildingAt(kCliffX, kCliffY));
  ASSERT_NE(cliff, nullptr);
  EXPECT_EQ(Count("Cliff"), 5u);
  EXPECT_EQ(Count("EcoSite"), 1u);
  EXPECT_EQ(Count("Bridge"), 1u);
}

// The eco hut takes the place only where its footprint meets the site's area: the tiles beside
// the east road from two rows above the site to two below it. Clicked there it is placed; clicked
// a row further it is refused with the invalid sound, and nothing is built or paid.
TEST_F(SampleKindsTest, AnEcoHutIsPlacedWithinTheEcoSitesAreaAndRefusedOutsideIt) {
  Look(kEastRoadX, kSiteY);
  island->BuildBuilding("EcoHut");
  auto* brush = dynamic_cast<VDABuildingBrush*>(island->Brush());
  ASSERT_NE(brush, nullptr);
  const struct {
    int32_t y;
    bool valid;
  } rows[] = {{kSiteY - 3, false}, {kSiteY - 2, true}, {kSiteY, true}, {kSiteY + 3, true}, {kSiteY + 4, false}};
  for (const auto& row : rows) EXPECT_EQ(brush->IsValidAt(kEastRoadX - 1, row.y), row.valid) << "row " << row.y;
  // Elsewhere beside the same road, or anywhere beside the coast road, there is no eco site.
  EXPECT_FALSE(brush->IsValidAt(kEastRoadX - 1, 25));
  EXPECT_FALSE(brush->IsValidAt(40, 21));
  island->ClearBrush();

  auto heard = [](int sound) { return std::count(Sounds().begin(), Sounds().end(), sound); };
  const int32_t gold = Gold();
  Sounds().clear();
  VDABuilding* hut = PlaceByClick("EcoHut", kEastRoadX - 1, kSiteY + 3);
  ASSERT_NE(hut, nullptr) << "placed at the area's last row";
  EXPECT_EQ(Gold(), gold - 35);
  EXPECT_EQ(heard(kSoundBuildingPlaced), 1);

  Sounds().clear();
  EXPECT_EQ(PlaceByClick("EcoHut", kEastRoadX - 1, kSiteY + 4), nullptr) << "one row below the area";
  EXPECT_EQ(heard(kSoundInvalid), 1);
  EXPECT_EQ(heard(kSoundBuildingPlaced), 0);
  EXPECT_EQ(Count("EcoHut"), 1u);
  EXPECT_EQ(Gold(), gold - 35);

  // Built by a work car, the hut stands on the eco land and cleans twice the air.
  for (int seconds = 0; !hut->IsComplete() && seconds < 90; ++seconds) Frames(30);
  ASSERT_TRUE(hut->IsComplete());
  EXPECT_EQ(hut->ecoTiles, 1);
  EXPECT_FLOAT_EQ(hut->GetStat(kStatEco, true), 4.0f);
}

// A stall beyond the creek is built by a work car that drives over the bridge, and a walker sent
// from the airport's road to the far side walks over it. Without the bridge the far side is cut off.
TEST_F(SampleKindsTest, WalkersAndWorkCarsCrossTheCreekOnTheBridge) {
  VDABuilding* stall = PlaceByClick("IceStall", kBridgeX + kBridgeWidth + 1, kBridgeY + 1);
  ASSERT_NE(stall, nullptr);
  for (int seconds = 0; !stall->IsComplete() && seconds < 120; ++seconds) Frames(30);
  ASSERT_TRUE(stall->IsComplete()) << "the builders never came";
  EXPECT_EQ(crossedBy, std::set<int32_t>{kCritterWorkcar});

  std::unique_ptr<VDACritter> made = VDACritterData::Instance().CreateCritter(kCritterTourist, island.get());
  ASSERT_NE(made, nullptr);
  VDACritter* walker = island->AddCritter(std::move(made));
  walker->PlaceAt(40, kBridgeY);
  const int32_t farX = kBridgeX + kBridgeWidth + 3;
  ASSERT_TRUE(walker->WalkTo(farX, kBridgeY));
  bool arrived = false;
  for (int frame = 0; frame < 30 * 30 && !arrived; ++frame) {
    Frames(1);
    arrived = walker->tileX == farX && walker->tileY == kBridgeY;
  }
  EXPECT_TRUE(arrived);
  EXPECT_EQ(crossedBy.count(kCritterTourist), 1u);

  // The island's own path over the same way, before and after the bridge goes.
  VDAPath* path = island->Graph().CreatePath();
  path->FindPath(40, kBridgeY, farX, kBridgeY, false);
  ASSERT_NE(path->GetLastNode(), nullptr);
  EXPECT_EQ(path->GetLastNode()->x, farX);
  island->RemoveBuilding(island->GetBuildingAt(kBridgeX, kBridgeY));
  EXPECT_EQ(island->GetTile(kBridgeX, kBridgeY)->kind, kTileWater);
  path->FindPath(40, kBridgeY, farX, kBridgeY, false);
  ASSERT_NE(path->GetLastNode(), nullptr);
  EXPECT_EQ(path->GetLastNode()->x, kBridgeX - 1) << "the walk ends at the creek";
}

// A cliff takes no building and no click: the tool refuses its tile and takes the one beside it,
// and a click on it selects nothing.
TEST_F(SampleKindsTest, ACliffBlocksBuildingAndIsNotSelected) {
  EXPECT_TRUE(island->IsTileBlocked(kCliffX, kCliffY, false));
  Look(kCliffX, kCliffY);
  island->BuildBuilding("IceStall");
  auto* brush = dynamic_cast<VDABuildingBrush*>(island->Brush());
  ASSERT_NE(brush, nullptr);
  EXPECT_FALSE(brush->IsValidAt(kCliffX, kCliffY));
  EXPECT_TRUE(brush->IsValidAt(kCliffX - 1, kCliffY));
  island->ClearBrush();

  EXPECT_EQ(PlaceByClick("IceStall", kCliffX, kCliffY), nullptr);
  EXPECT_EQ(Count("IceStall"), 1u) << "only the level's own";
  ASSERT_NE(PlaceByClick("IceStall", kCliffX - 1, kCliffY), nullptr);

  island->ClearSelection(false);
  testing_support::Click(TilePointer(kCliffX, kCliffY));
  Frames(2);
  EXPECT_TRUE(island->SelectionList().empty());
  EXPECT_TRUE(island->GetBuildingAt(kCliffX, kCliffY)->IsComplete()) << "and it stays";
}

}  // namespace
}  // namespace tools_test
