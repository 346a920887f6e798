// The sample level lived in for ten minutes: tourists arrive, visit and leave, and the same
// seed and frame time give the same island twice.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/base/util/random.h"
#include "engine/core/services/input/input.h"
#include "game/buildings/building_kinds.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"
#include "game/shell/constants.h"
#include "game/world/critter.h"
#include "game/world/critter_tourist.h"
#include "game/world/glade_living.h"
#include "game/world/trash.h"
#include "tests/game/sample_content.h"
#include "tests/game/world/island_fixture.h"

namespace island_test {
namespace {

struct Snapshot {
  int32_t population = 0;
  int64_t gold = 0;
  int32_t trash = 0;
  std::vector<std::pair<int32_t, int32_t>> critters;
  int32_t tourists = 0;
  bool operator==(const Snapshot& o) const {
    return population == o.population && gold == o.gold && trash == o.trash && critters == o.critters;
  }
};

class LivingSampleTest : public IslandTest {
 protected:
  void SetUp() override {
    IslandTest::SetUp();
    island.reset();
    for (const char* f : {"info/buildings.lua", "info/building_sprites.lua", "info/levels_data.lua",
                          "info/constants.lua", "info/resources.lua", "info/popularity_data.lua", "info/critters.lua",
                          "maps/level_1.lua", "maps/environment.lua"})
      WriteFile(f, testing_support::SampleFile(f));
    SetScreenGlobals(1024, 768);
  }
  void TearDown() override {
    living.reset();  // before the island it hooks into
    IslandTest::TearDown();
  }

  // The living parts stepped one by one, with the once-per-time-unit steps; or, with ownFrame,
  // the island's whole frame at normal speed with the running game's living parts.
  Snapshot Live(float seconds, float dt, bool ownFrame = false) {
    num::FixStartSeed(11);
    num::Random::Instance().Seed(num::StartSeed());
    std::srand(11);
    living.reset();
    island = std::make_unique<VDAGlade>();
    if (ownFrame) living = std::make_unique<GladeLiving>(*island);
    EXPECT_TRUE(island->Load("maps/level_1.lua"));
    GetResource().SetResourceC("Gold", 1000);
    const float unit = static_cast<float>(GetConstant().Int(kTimeUnit));
    float clock = 0.0f;
    for (float t = 0.0f; t < seconds; t += dt) {
      if (ownFrame) {
        island->Update(dt);
        continue;
      }
      island->UpdateCritters(dt);
      island->UpdateObjects(dt);
      island->UpdateTrash(dt);
      clock += dt;
      if (clock >= unit) {
        clock -= unit;
        GetPopularityData().Select(island->popularity);
        for (size_t i = island->Buildings().size(); i-- > 0;) island->Buildings()[i]->OnTimeUnit();
        island->AssignWorkers();
      }
    }
    Snapshot s;
    s.population = island->population;
    s.gold = GetResource().GetResourceC("Gold");
    s.trash = island->trashCount;
    for (VDACritter* c : island->Critters()) {
      s.critters.emplace_back(c->tileX, c->tileY);
      if (c->critterKind == kCritterTourist) ++s.tourists;
    }
    return s;
  }

  std::unique_ptr<GladeLiving> living;
};

TEST_F(LivingSampleTest, TenMinutesTwiceGiveTheSameIsland) {
  const Snapshot first = Live(600.0f, 1.0f / 30.0f);
  EXPECT_GT(first.population, 0);
  EXPECT_GT(first.tourists, 0);
  EXPECT_GT(first.gold, 1000);  // lodgings and the eatery earned
  const Snapshot second = Live(600.0f, 1.0f / 30.0f);
  EXPECT_TRUE(first == second) << first.population << " " << first.gold << " " << first.trash << " / "
                               << second.population << " " << second.gold << " " << second.trash;
  EXPECT_EQ(first.critters, second.critters);
  // Counts stay true: the lodgings' residents are the island's population.
  int32_t residents = 0;
  for (VDABuilding* b : island->Buildings())
    if (auto* l = dynamic_cast<VDABuildingLodging*>(b)) residents += l->residents;
  EXPECT_EQ(residents, island->population);
}

// The same through the island's frame with the running game's living parts: it runs the tourists,
// cars and litter the same way twice.
TEST_F(LivingSampleTest, TheIslandsFrameLivesTheSameTwice) {
  input::MouseManager::Instance().position = math::Vec2(0.5f, 0.5f);
  const Snapshot first = Live(600.0f, 1.0f / 30.0f, true);
  EXPECT_GT(first.tourists, 0);
  EXPECT_GT(first.gold, 1000);
  const Snapshot second = Live(600.0f, 1.0f / 30.0f, true);
  EXPECT_TRUE(first == second) << first.population << " " << first.gold << " " << first.trash << " / "
                               << second.population << " " << second.gold << " " << second.trash;
  EXPECT_EQ(first.critters, second.critters);
}

// Every name a critter of the sample table can show has a text in both languages: the cars by
// their row's Desc, tourists by the Desc and the name number they draw (1 to 70 over the variants).
TEST_F(LivingSampleTest, CritterNamesHaveTextsInBothLanguages) {
  island = std::make_unique<VDAGlade>();
  const std::string tables[] = {testing_support::SampleFile("../strings/english.lua"),
                                testing_support::SampleFile("../strings/japanese.lua")};
  std::vector<std::string> keys;
  for (int32_t kind : {kCritterWorkcar, kCritterEventcar}) {
    std::unique_ptr<VDACritter> car = VDACritterData::Instance().CreateCritter(kind, island.get());
    ASSERT_NE(car, nullptr);
    keys.push_back(car->GetLabelKey());
  }
  const CritterRow* row = VDACritterData::Instance().Find("tourist");
  ASSERT_NE(row, nullptr);
  for (int n = 1; n <= 70; ++n) keys.push_back(row->desc + "_" + std::to_string(n));
  for (int i = 0; i < 50; ++i) {
    std::unique_ptr<VDACritter> t = VDACritterData::Instance().CreateCritter(kCritterTourist, island.get());
    ASSERT_NE(t, nullptr);
    keys.push_back(t->GetLabelKey());
  }
  for (const std::string& key : keys)
    for (const std::string& table : tables) EXPECT_NE(table.find("\t" + key + " = "), std::string::npos) << key;
}

}  // namespace
}  // namespace island_test
