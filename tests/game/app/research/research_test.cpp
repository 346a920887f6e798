// A blueprint's research in the real game, bought by a click on its build option: the player leaves
// the island while it runs, and in a second start of the game the island comes back with the
// research where it was left, and finishes it. What the research cost is the day's expense. A
// research that ends on the island after its level was won is not done a second time on the next.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "game/economy/profile_records.h"
#include "game/economy/statistics.h"
#include "tests/game/app/game_run_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

const char* kSaveFile = "research";

// Frames of 0.1 s. Play, then the map's first island. Its second build option offers the hotel,
// which still waits for its blueprint: the click buys the research. Forty seconds of the island's
// time later the HUD's Menu button leaves for the main menu.
const char* kBuyAndLeave =
    "5 move 512 238\n"
    "8 click 512 238\n"
    "12 move 512 238\n"
    "14 click 512 238\n"
    "44 move 353 706\n"
    "46 click 353 706\n"
    "444 move 970 685\n"
    "446 click 970 685\n";
constexpr int kBuyFrames = 480;

// Play and the first island again; then the island runs. The research has 20 s left of its 60: it
// finishes in this run only if it went on from where it was left.
const char* kComeBack =
    "5 move 512 238\n"
    "8 click 512 238\n"
    "12 move 512 238\n"
    "14 click 512 238\n";
constexpr int kComeBackFrames = 330;

class Research : public GameRunTest {
 protected:
  Research() : GameRunTest("research") {}

  std::string Play(const fs::path& folder, const std::string& clicks, int frames) {
    std::ofstream(folder / "base/clicks.txt") << clicks;
    const pid_t pid = StartScripted(folder, frames, 7, "0.1");
    EXPECT_GT(pid, 0);
    if (pid <= 0) return "";
    EXPECT_EQ(Wait(pid), kRunEnded);
    // Taken away, so that the next run's log tells of that run alone.
    const fs::path logFile = folder / "data/Tamblex/velandra.log";
    const std::string log = Read(logFile);
    fs::remove(logFile);
    return log;
  }

  // The research states the store on disk keeps for its player.
  static std::vector<saves::BlueprintStateEntry> SavedResearch(VDAGameRMS& store) {
    saves::ProfileExtra* profile = store.CurrentExtra();
    return profile ? profile->research : std::vector<saves::BlueprintStateEntry>{};
  }
};

TEST_F(Research, AHotelBlueprintBoughtOnTheIslandResearchesOnInTheNextGameAndIsTheDaysExpense) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path folder = PrepareRunFolder(root, "run", kSaveFile, "");
  const fs::path storeFile = StoreOf(folder, kSaveFile);
  {
    VDAGameRMS store(storeFile.string());
    ASSERT_TRUE(store.AddProfile("Ann", "english", "Harbour"));
    ASSERT_TRUE(store.Save());
  }

  const std::string first = Play(folder, kBuyAndLeave, kBuyFrames);
  ASSERT_NE(first.find("Level level_1 loaded; the HUD shows Palm Cove with 1,000 gold"), std::string::npos) << first;
  ASSERT_NE(first.find("Exiting game state game"), std::string::npos) << "the Menu button left the island";
  EXPECT_EQ(first.find("Research done"), std::string::npos);
  {
    VDAGameRMS store(storeFile.string());
    store.Load();
    ASSERT_TRUE(store.ProfileValid());
    const std::vector<saves::BlueprintStateEntry> research = SavedResearch(store);
    ASSERT_EQ(research.size(), 1u);
    EXPECT_EQ(research[0].name, "Hotel");
    EXPECT_EQ(research[0].state, 1) << "under research";
    // Forty seconds of the island's time between the click and the Menu button.
    EXPECT_GE(research[0].progress, 35);
    EXPECT_LE(research[0].progress, 41);
    ASSERT_NE(store.FindLevelRecord("level_1"), nullptr) << "the island was saved";
    // The blueprint's price is the research's spending, of the day as of the map and all time,
    // and of the expense the day's score takes from its income.
    for (int bank : {kBankDay, kBankMap, kBankAll}) {
      SCOPED_TRACE(bank);
      EXPECT_EQ(store.GetInt(StatisticsValue(bank, kCounterResearch)), 200);
      int32_t kinds = 0;
      for (int k = kCounterSupplies; k <= kCounterMisc; ++k) kinds += store.GetInt(StatisticsValue(bank, k));
      EXPECT_EQ(store.GetInt(StatisticsValue(bank, kCounterExpense)), kinds) << "each expense is of a kind";
    }
  }

  const std::string second = Play(folder, kComeBack, kComeBackFrames);
  ASSERT_NE(second.find("Level level_1 loaded"), std::string::npos) << second;
  EXPECT_NE(second.find("Notice shows: Research done: the Hotel can now be built."), std::string::npos) << second;
  VDAGameRMS store(storeFile.string());
  store.Load();
  ASSERT_TRUE(store.ProfileValid());
  const std::vector<saves::BlueprintStateEntry> research = SavedResearch(store);
  ASSERT_EQ(research.size(), 1u);
  EXPECT_EQ(research[0].name, "Hotel");
  EXPECT_EQ(research[0].state, 0) << "owned";
}

// Frames of 0.1 s, a tester's profile. Play, the first island and the hotel's research, as above,
// and top speed; a moment before the research is done, Ctrl+N wins the level. The island runs on
// while its trophy comes up and finishes the research; then the victory's Continue, the summary's
// body and its Continue, which starts Coral Bay.
std::string WinWhileResearching(int win) {
  std::string s =
      "5 move 512 238\n"
      "8 click 512 238\n"
      "12 move 512 238\n"
      "14 click 512 238\n"
      "44 move 353 706\n"
      "46 click 353 706\n"
      "54 move 850 71\n"
      "56 click 850 71\n"
      "60 move 500 400\n";
  for (const auto& [frame, event] : std::vector<std::pair<int, const char*>>{
           {win - 2, "keydown 17"}, {win, "key 78"}, {win + 4, "keyup 17"}, {win + 90, "move 512 369"},
           {win + 92, "click 512 369"}, {win + 120, "move 512 400"}, {win + 122, "click 512 400"},
           {win + 170, "move 512 646"}, {win + 172, "click 512 646"}})
    s += std::to_string(frame) + " " + event + "\n";
  return s;
}
// A few frames before the research ends (by frame 205): it ends while the won island runs on.
constexpr int kWinFrame = 199;
constexpr int kWinWhileResearchingFrames = kWinFrame + 330;

TEST_F(Research, AResearchFinishedAfterTheLevelWasWonIsDoneOnceNotAgainOnTheNextIsland) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path folder = PrepareTesterRun("won", kSaveFile, "");
  const std::string log = Play(folder, WinWhileResearching(kWinFrame), kWinWhileResearchingFrames);
  const size_t won = log.find("CheatNextLevel level_1 level_2");
  const size_t next = log.find("Level level_2 loaded");
  ASSERT_NE(won, std::string::npos) << log;
  ASSERT_NE(next, std::string::npos) << log;
  const char* done = "Notice shows: Research done: the Hotel can now be built.";
  const size_t first = log.find(done);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_GT(first, won) << "the research ended after the win";
  EXPECT_LT(first, next) << "on the won island";
  EXPECT_EQ(log.find(done, first + 1), std::string::npos) << "and not again on Coral Bay";
}

}  // namespace
