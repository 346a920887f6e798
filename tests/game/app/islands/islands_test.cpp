// The islands played one after another in the real game, left by the HUD's Menu and resumed from
// the map: a resumed island offers the build options it offered when it was left, its goals are
// its own (another island played between, with buildings of its own, changes none of them), and a
// building of the level file that the player pulled down after guests had used it stays gone.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "game/economy/profile_records.h"
#include "tests/game/app/game_run_fixture.h"
#include "tests/game/app/input_steps.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

const char* kSaveFile = "islandstest";
constexpr int kPlayX = 512, kPlayY = 238;
constexpr int kPalmCoveY = 238, kCoralBayY = 292;
constexpr int kMenuX = 970, kMenuY = 685;
constexpr int kSpeedX = 850, kSpeedY = 71;
constexpr int kDemolishX = 80, kDemolishY = 713;
constexpr int kHotelX = 430, kHotelY = 400;

class Islands : public GameRunTest {
 protected:
  Islands() : GameRunTest("islands") {}

  // The run folder with the whole built game, its store holding a player who has won Palm Cove
  // and Coral Bay: both are on the map, and each starts afresh when picked. Their goals are saved
  // as winning them left them, every one met.
  fs::path PrepareBothWonRun(const std::string& run, const std::string& input) {
    const fs::path folder = PrepareRunFolder(root, run, kSaveFile, input);
    CopyGameFolder(folder / "base");
    std::ofstream(folder / "base/config.ini") << "Config = { SaveFile = '" << kSaveFile << "' }\n";
    VDAGameRMS store(StoreOf(folder, kSaveFile).string());
    EXPECT_TRUE(store.AddProfile("Islander", "english", "Harbour"));
    store.SetProfile(0);
    store.SetLevelStatus("level_1", 2);
    store.SetLevelStatus("level_2", 2);
    store.CurrentExtra()->goals = {
        {"L1_KITCHEN", {1, 0, 0, 0}},  {"L1_CABINS", {2, 0, 0, 0}},  {"L1_CONNECT", {1, 2, 0, 0}},
        {"L1_BUILDNEW", {2, 0, 0, 0}}, {"L1_EARN", {2000, 0, 0, 0}}, {"L1_TOURISTS", {20, 0, 0, 0}},
        {"L2_HOTEL", {1, 0, 0, 0}},    {"L2_GOLD", {3000, 0, 0, 0}}, {"L2_HARVEST", {3, 0, 0, 0}}};
    EXPECT_TRUE(store.Save());
    return folder;
  }

  // The game played to its end at frames of `frameTime`; its log.
  std::string Play(const fs::path& folder, int frames, const char* frameTime) {
    const pid_t pid = StartScripted(folder, frames, 7, frameTime);
    EXPECT_GT(pid, 0);
    EXPECT_EQ(Wait(pid), kRunEnded);
    return Read(folder / "data/Tamblex/velandra.log");
  }
};

// The player's leave by the HUD's Menu, then Play and an island of the map.
void LeaveAndPick(InputSteps& in, int frame, int mapY) {
  in.Click(frame, kMenuX, kMenuY);
  in.Click(frame + 20, kPlayX, kPlayY);
  in.Click(frame + 30, kPlayX, mapY);
}

// Coral Bay is left as soon as it runs and resumed; the player scrolls the view to its eco site,
// where its fourth build option, the eco hut, goes beside the east road as on a fresh start.
TEST_F(Islands, AResumedCoralBayOffersItsEcoHut) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  // Frames of 0.05 s. Resumed at frame 82, the view and the tool as the eco site's own test plays
  // them from a fresh start at frame 16: the arrow keys scroll the view until tile (45, 31) lies
  // under (523, 504), the fourth option, a click there; the tool put down, and the Menu.
  InputSteps in;
  in.Click(6, kPlayX, kPlayY);
  in.Click(14, kPlayX, kCoralBayY);
  LeaveAndPick(in, 50, kCoralBayY);
  const int r = 82 - 16;
  in.Move(40 + r, 512, 380);
  in.Add(64 + r, "keydown 39");
  in.Add(86 + r, "keyup 39");
  in.Add(88 + r, "keydown 40");
  in.Add(94 + r, "keyup 40");
  in.Click(102 + r, 558, 706);
  in.Move(112 + r, 523, 504);
  in.Add(126 + r, "click 523 504");
  in.Add(140 + r, "down right 523 504");
  in.Add(141 + r, "up right 523 504");
  in.Click(150 + r, kMenuX, kMenuY);
  const fs::path folder = PrepareCoralBayRun("ecohut", kSaveFile, in.Text());
  const std::string log = Play(folder, 240, "0.05");
  ASSERT_NE(log.find("Level level_2 loaded", log.find("Level level_2 loaded") + 1), std::string::npos)
      << "Coral Bay was resumed\n"
      << log;
  EXPECT_EQ(log.find("attempt to"), std::string::npos) << log;

  VDAGameRMS store(StoreOf(folder, kSaveFile).string());
  store.Load();
  store.SetProfile(0);
  const saves::LevelSaveRecord* island = store.FindLevelRecord("level_2");
  ASSERT_NE(island, nullptr);
  std::vector<std::pair<std::string, std::pair<int32_t, int32_t>>> placed;
  for (const saves::BuildingSaveEntry& b : island->buildings)
    if (b.progressState == 0) placed.push_back({b.name, {b.x, b.y}});
  EXPECT_EQ(placed, (std::vector<std::pair<std::string, std::pair<int32_t, int32_t>>>{{"EcoHut", {45, 31}}}));
}

// Both islands won: Coral Bay played again from its start and left, Palm Cove (whose hotel stands
// from its start) played again and left, then Coral Bay resumed and left. Coral Bay has no hotel,
// and its hotel goal is as its own island left it: not met.
TEST_F(Islands, AnotherIslandsHotelMeetsNoGoalOfCoralBay) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  InputSteps in;
  in.Click(3, kPlayX, kPlayY);
  in.Click(7, kPlayX, kCoralBayY);
  LeaveAndPick(in, 40, kPalmCoveY);
  LeaveAndPick(in, 110, kCoralBayY);
  in.Click(180, kMenuX, kMenuY);
  const fs::path folder = PrepareBothWonRun("goals", in.Text());
  const std::string log = Play(folder, 200, "0.1");
  const size_t cove = log.find("Level level_1 loaded");
  ASSERT_NE(cove, std::string::npos) << log;
  ASSERT_NE(log.find("Level level_2 loaded", cove), std::string::npos) << "Coral Bay was resumed\n" << log;
  EXPECT_EQ(log.find("attempt to"), std::string::npos) << log;

  VDAGameRMS store(StoreOf(folder, kSaveFile).string());
  store.Load();
  store.SetProfile(0);
  const saves::LevelSaveRecord* island = store.FindLevelRecord("level_2");
  ASSERT_NE(island, nullptr);
  for (const saves::BuildingSaveEntry& b : island->buildings) EXPECT_NE(b.name, "Hotel");
  for (const saves::GoalSaveEntry& g : store.CurrentExtra()->goals) {
    if (g.name == "L2_HOTEL") {
      EXPECT_EQ(g.progress[0], 0) << "Coral Bay's hotel goal counted Palm Cove's hotel";
    }
  }
  // Palm Cove's goals are as its own visit left them: started afresh, without a kitchen yet.
  int kitchens = 0;
  for (const saves::GoalSaveEntry& g : store.CurrentExtra()->goals) {
    if (g.name == "L1_KITCHEN") {
      ++kitchens;
      EXPECT_EQ(g.progress[0], 0) << "Palm Cove's goals are not those of its last visit";
    }
  }
  EXPECT_EQ(kitchens, 1);
}

// Palm Cove played again from the map, at the top speed: once guests have come to fill its hotel,
// the demolition tool and a click on the hotel (where the advisor's tour has put the view by then),
// the tool put down. Pulled down, the hotel leaves the island the four beds of its cabin; left and
// resumed, the island has those four beds still, not the hotel back.
TEST_F(Islands, AHotelPulledDownAfterGuestsUsedItStaysGoneOnResume) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  InputSteps in;
  in.Click(3, kPlayX, kPlayY);
  in.Click(7, kPlayX, kPalmCoveY);
  in.Click(30, kSpeedX, kSpeedY);
  in.Click(330, kDemolishX, kDemolishY);
  in.Click(334, kHotelX, kHotelY);
  in.Move(340, 700, 500);
  in.Add(342, "down right 700 500");
  in.Add(343, "up right 700 500");
  LeaveAndPick(in, 500, kPalmCoveY);
  in.Click(570, kMenuX, kMenuY);
  const fs::path folder = PrepareCoralBayRun("pulleddown", kSaveFile, in.Text());
  const std::string log = Play(folder, 590, "0.1");
  const size_t first = log.find("Level level_1 loaded");
  const size_t again = log.find("Level level_1 loaded", first + 1);
  ASSERT_NE(again, std::string::npos) << "Palm Cove was resumed\n" << log;
  EXPECT_EQ(log.find("attempt to"), std::string::npos) << log;
  const auto line = [&](size_t at) { return log.substr(at, log.find('\n', at) - at); };
  EXPECT_NE(line(first).find(" and 14 beds"), std::string::npos) << line(first);
  EXPECT_NE(line(again).find(" and 4 beds"), std::string::npos) << line(again);
}

}  // namespace
