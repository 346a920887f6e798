// The map in the real game: which islands it offers for the player's progress, and the timed
// island it starts in the timed mode.
#include <gtest/gtest.h>

#include <string>

#include "game/economy/profile_records.h"
#include "tests/game/app/game_run_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

class Map : public GameRunTest {
 protected:
  Map() : GameRunTest("map") {}

  fs::path StorePath(const fs::path& folder) const { return StoreOf(folder, "maptest"); }

  // A run folder with the packed content and a store holding one profile whose won levels are given.
  fs::path Prepare(const std::string& run, const std::vector<std::string>& won, const std::string& clicks) {
    const fs::path folder = PrepareRunFolder(root, run, "maptest", clicks);
    VDAGameRMS store(StorePath(folder).string());
    EXPECT_TRUE(store.AddProfile("Islander", "english", "Harbour"));
    store.SetProfile(0);
    for (const std::string& level : won) store.SetLevelStatus(level, 2);
    EXPECT_TRUE(store.Save());
    return folder;
  }

  std::string Run(const fs::path& folder, int frames) { return PlayScripted(folder, frames, 5); }
};

// The islands of the map's last announcement, as the log line lists them.
std::string Offered(const std::string& log) {
  const std::string head = "The map offers ";
  const size_t at = log.rfind(head);
  if (at == std::string::npos) return "(no announcement)";
  const size_t from = at + head.size();
  const size_t end = log.find_first_of("\n", from);
  std::string line = log.substr(from, end == std::string::npos ? std::string::npos : end - from);
  // The log's own suffix names the message's kind.
  if (const size_t tag = line.find("  ["); tag != std::string::npos) line.resize(tag);
  return line;
}

// Play on the main menu, then the map's third button, where the timed island sits.
const char* kTimedIslandClicks =
    "5 move 512 238\n"
    "8 click 512 238\n"
    "14 move 512 346\n"
    "16 click 512 346\n";

TEST_F(Map, OffersTheIslandsThePlayerHasReached) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  struct Case {
    const char* run;
    std::vector<std::string> won;
    const char* offered;
  };
  // The second island opens when the first is won, the timed one (which no goal names as next)
  // when the second is.
  const Case cases[] = {
      {"fresh", {}, "level_1"},
      {"first_won", {"level_1"}, "level_1 level_2"},
      {"second_won", {"level_1", "level_2"}, "level_1 level_2 level_3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run);
    const fs::path folder = Prepare(c.run, c.won, "5 move 512 238\n8 click 512 238\n");
    const std::string log = Run(folder, 30);
    EXPECT_EQ(Offered(log), c.offered) << log;
    EXPECT_EQ(log.find("attempt to"), std::string::npos) << "no script failed\n" << log;
  }
}

TEST_F(Map, AHiddenIslandCannotBeStarted) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path folder = Prepare("hidden", {}, kTimedIslandClicks);
  const std::string log = Run(folder, 60);
  EXPECT_NE(log.find("Entering game state map"), std::string::npos) << log;
  EXPECT_EQ(log.find("Level level_3 loaded"), std::string::npos) << log;
  EXPECT_EQ(log.find("Entering game state game"), std::string::npos) << log;
}

TEST_F(Map, TheTimedIslandRunsInTheTimedModeAndStaysSoWhenResumed) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path folder = Prepare("timed", {"level_1", "level_2"}, kTimedIslandClicks);
  std::string log = Run(folder, 80);
  size_t at = 0;
  for (const char* line : {"The map offers level_1 level_2 level_3", "Level level_3 loaded", "Entering game state game",
                           "Level level_3 runs in the timed mode", "Shutting down"}) {
    const size_t next = log.find(line, at);
    ASSERT_NE(next, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = next;
  }
  EXPECT_EQ(log.find("attempt to"), std::string::npos) << "no script failed\n" << log;
  {
    // The player's saved island of it carries the timed mode, with no day ended yet.
    VDAGameRMS store(StorePath(folder).string());
    store.Load();
    store.SetProfile(0);
    const saves::LevelSaveRecord* record = store.FindLevelRecord("level_3");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->gameMode, 1);
    EXPECT_EQ(record->modeState[0], 0);
    EXPECT_EQ(store.GetLevelMode("level_3"), "timed");
  }
  // Picked again, the saved island comes back timed without the mode being set anew.
  log = Run(folder, 80);
  EXPECT_NE(log.find("Level level_3 loaded"), std::string::npos) << log;
  EXPECT_EQ(log.find("runs in the timed mode"), std::string::npos) << log;
  VDAGameRMS store(StorePath(folder).string());
  store.Load();
  store.SetProfile(0);
  EXPECT_EQ(store.GetLevelMode("level_3"), "timed");
}

}  // namespace
