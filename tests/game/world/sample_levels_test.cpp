// The sample game's further levels: Coral Bay (level_2, the level after the first) and the timed
// Seven Days (level_3) load from their files with their records, backdrops, roads and buildings
// finished and connected, and every text they show is in both string tables.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "engine/anim/scenes/bg_scene.h"
#include "engine/script/scripthelper.h"
#include "tests/game/sample_content.h"
#include "tests/game/world/island_fixture.h"

namespace island_test {
namespace {

std::string StringTable(const char* language) {
  std::ifstream in(std::string(VELANDRA_SOURCE_DIR) + "/content/strings/" + language + ".lua", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The Desc of every goal of the group, read from the sample goal table.
std::vector<std::string> GoalTexts(const std::string& group) {
  std::vector<std::string> out;
  const std::string table = testing_support::SampleFile("info/goals.lua");
  const std::regex goal("Desc = \"([A-Z0-9_]+)\"[^}]*GroupID = \"" + group + "\"");
  for (auto it = std::sregex_iterator(table.begin(), table.end(), goal); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

TEST_F(SampleLevelTest, TheFurtherLevelsStandFinishedAndConnected) {
  struct Case {
    const char* level;
    size_t buildings;
    int32_t capacity;       // of the lodgings standing at the start
    size_t goals;           // of the level's group in the goal table
    int32_t jettyX, jettyY; // a jetty tile, or -1
  };
  const Case cases[] = {
      // Its cabins wait for the housekeepers of a hotel; an eco site, a bridge and five cliffs
      // stand beside the fifteen buildings it is played with.
      {"level_2", 22, 0, 4, 64, 20},
      // Timed: the days end it, no goal. The hotel's housekeepers reach the cabin on the avenue
      // from further off: it keeps two of its four beds.
      {"level_3", 14, 10 + 4 + 4 + 2, 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    log().Clear();
    island = std::make_unique<VDAGlade>();
    ASSERT_TRUE(island->Load(std::string("maps/") + c.level + ".lua"));
    ASSERT_NE(island->LevelData(), nullptr);
    EXPECT_EQ(island->LevelData()->Name, c.level);
    EXPECT_EQ(island->RoadPrefix(), std::string(c.level) + "_");
    EXPECT_NE(island->LevelUid(), 0);
    EXPECT_EQ(log().Count("skipped"), 0) << log().All();
    EXPECT_TRUE(island->LevelScene().HasGrid());
    EXPECT_EQ(island->LevelScene().Width, 6);
    ASSERT_EQ(island->Buildings().size(), c.buildings);
    for (VDABuilding* b : island->Buildings()) {
      SCOPED_TRACE(b->name);
      EXPECT_TRUE(b->IsComplete());
      if (!b->NeedsRoadToOperate()) continue;
      EXPECT_GT(b->connectionCount, 0);
      EXPECT_TRUE(island->IsBuildingConnected(*b, true, false)) << "the workshop's cars reach it";
    }
    EXPECT_EQ(island->capacity, c.capacity);
    // The level's own staffed buildings may be placed: a housekeeping building is on the roads.
    EXPECT_GT(island->GetBuildingCount("", "housekeeping", true, false), 0);
    if (c.jettyX >= 0) {
      EXPECT_EQ(island->GetTile(c.jettyX, c.jettyY)->kind, kTileJetty);
      EXPECT_EQ(island->RoadShape(c.jettyX, c.jettyY), 9) << "a straight jetty piece between its neighbours";
    }

    const std::vector<std::string> goals = GoalTexts(c.level);
    EXPECT_EQ(goals.size(), c.goals);
    std::vector<std::string> keys = goals;
    for (const std::string* key : {&island->LevelData()->Desc, &island->LevelData()->IntroText, &island->LevelData()->WinText}) keys.push_back(*key);
    for (const char* language : {"english", "japanese"}) {
      const std::string table = StringTable(language);
      for (const std::string& key : keys)
        EXPECT_TRUE(std::regex_search(table, std::regex("\\n\\s*" + key + " = \""))) << language << ": " << key;
    }
  }
}

}  // namespace
}  // namespace island_test
