// A level opens at its own player level: loading it sets the profile's player level and the
// level-gated widgets to its record's BaseLevel, whatever level the player had reached before.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/help/ui_enabler.h"
#include "game/economy/profile_store.h"
#include "tests/game/world/island_fixture.h"

namespace island_test {
namespace {

class LevelStartTest : public IslandTest {
 protected:
  void SetUp() override {
    IslandTest::SetUp();
    WriteFile("info/levels_data.lua",
              "Levels = { { Name = 'low', Desc = 'LOW', BaseLevel = 2 }, { Name = 'high', Desc = 'HIGH', BaseLevel = 6 },"
              " { Name = 'plain', Desc = 'PLAIN' } }");
    for (const char* name : {"low", "high", "plain", "stray"})
      WriteFile(std::string("maps/") + name + ".lua", "UID = { Value = 3 }\nTiles = { { ID = 1, X = 1, Y = 1 } }");
    store = std::make_unique<VDAGameRMS>("store.dat");
    store->Load();
    ASSERT_TRUE(store->AddProfile("Ann", "english", "Harbour"));
    store->SetProfile(0);
    GameRMS::SetScriptInstance(store.get());
    UIEnabler::Instance().Clear();
  }
  void TearDown() override {
    island.reset();
    UIEnabler::Instance().Clear();
    GameRMS::SetScriptInstance(nullptr);
    store.reset();
    IslandTest::TearDown();
  }
  std::unique_ptr<VDAGameRMS> store;
};

TEST_F(LevelStartTest, LoadSetsThePlayerLevelAndTheGatedWidgetsToTheLevelsBase) {
  struct Case {
    const char* file;
    int reachedBefore;
    int level;  // after the load
    int enabler;
  };
  const Case cases[] = {
      {"maps/low.lua", 9, 2, 2},    // a player further on comes back down to the level's base
      {"maps/high.lua", 0, 6, 6},   // and one below it goes up
      {"maps/plain.lua", 4, 0, 0},  // a record without BaseLevel opens at 0
      {"maps/stray.lua", 4, 4, -1}, // a level file without a record leaves both alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    UIEnabler::Instance().Clear();
    store->SetInt(profile_value::kPlayerLevel, c.reachedBefore);
    island = std::make_unique<VDAGlade>();
    ASSERT_TRUE(island->Load(c.file));
    EXPECT_EQ(store->GetInt(profile_value::kPlayerLevel), c.level);
    EXPECT_EQ(island->PlayerLevel(), c.level);
    EXPECT_EQ(UIEnabler::Instance().GetLastLevel(), c.enabler);
  }
}

TEST_F(LevelStartTest, AFileThatDoesNotLoadKeepsThePlayerLevel) {
  store->SetInt(profile_value::kPlayerLevel, 4);
  WriteFile("maps/low.lua", "this is not a level");
  EXPECT_FALSE(island->Load("maps/low.lua"));
  EXPECT_EQ(store->GetInt(profile_value::kPlayerLevel), 4);
}

}  // namespace
}  // namespace island_test
