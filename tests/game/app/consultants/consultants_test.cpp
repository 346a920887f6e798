// The consultants panel as a player meets it on Coral Bay, whose level unlocks every consultant of
// the table: opened once, it lists each of them, Saga the gardener among them, whatever the draw.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "game/economy/profile_records.h"
#include "game/economy/profile_store.h"
#include "tests/game/app/game_run_fixture.h"
#include "tests/game/app/input_steps.h"
#include "tests/game/sample_content.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

const char* kSaveFile = "consultants";

class Consultants : public GameRunTest {
 protected:
  Consultants() : GameRunTest("consultants") {}
};

// The consultants of the sample game's table, all of them unlocked on Coral Bay.
std::set<std::string> TableNames() {
  const std::string table = testing_support::SampleFile("info/consultant_data.lua");
  static const std::regex kName(R"re(Name = "([A-Za-z]+)")re");
  std::set<std::string> names;
  for (std::sregex_iterator it(table.begin(), table.end(), kName), end; it != end; ++it) names.insert((*it)[1]);
  return names;
}

// Play, Coral Bay on the map; the HUD's Consultants button, the panel's Close, and the HUD's Menu,
// which keeps the island, its offers with it, in the profile.
InputSteps OpenThePanelAndLeave() {
  InputSteps s;
  s.Click(3, 512, 238);
  s.Click(7, 512, 292);
  s.Click(40, 128, 712);
  s.Click(55, 307, 680);
  s.Click(70, 970, 685);
  return s;
}

TEST_F(Consultants, ThePanelListsEveryConsultantThePlayerHasUnlocked) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  // The draw of the offers follows the seed: each of these draws a different order.
  for (const int seed : {1, 2, 3, 5, 7}) {
    SCOPED_TRACE(seed);
    const fs::path folder =
        PrepareCoralBayRun("seed" + std::to_string(seed), kSaveFile, OpenThePanelAndLeave().Text());
    const std::string log = PlayScripted(folder, 100, seed, "0.1");
    ASSERT_NE(log.find("Level level_2 loaded"), std::string::npos) << log;
    ASSERT_NE(log.find("Exiting game state game"), std::string::npos) << "the island was not left";

    VDAGameRMS store(StoreOf(folder, kSaveFile).string());
    store.Load();
    ASSERT_TRUE(store.IsLoaded());
    store.SetProfile(0);
    const saves::LevelSaveRecord* island = store.FindLevelRecord("level_2");
    ASSERT_NE(island, nullptr) << "Coral Bay was not kept";
    std::set<std::string> listed;
    for (const saves::ConsultantSaveEntry& c : island->consultants) listed.insert(c.name);
    EXPECT_EQ(listed.count("Saga"), 1u) << "Saga the gardener, announced at level 3, is not on the panel";
    EXPECT_EQ(listed, TableNames());
  }
}

}  // namespace
