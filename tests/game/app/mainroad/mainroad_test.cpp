// The game's main road, played twice by synthetic input on the sample content with a fixed seed and
// frame time: the main menu, the first island with its tutorial, its first stage built through the
// build options and placed on the island, the win, its summary, the next island, and back at the
// menu the high-score and trophy screens. Both runs must tell the same story and leave the same
// profile behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/app/game_run_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

const char* kSaveFile = "mainroad";

// Frames at 0.05 s each. Play twice (the map's first island). The advisor opens with the island's
// intro, then points at the first build option. The first option (the cabin) is armed and a cabin
// placed beside the west road, twice; the fourth (the kitchen) is armed and the kitchen placed above
// the north road. Once they stand the first stage is done: its summary's Next stage starts the
// second, whose stalls, gold and guests the tester's Ctrl+N stands in for. The victory's Continue
// once its text has slid in; a click on the summary skips its count-up, then its Continue loads the
// second island. Its HUD's Menu button leaves for the main menu: HIGHSCORE, Back, TROPHIES, and
// after the trophy's flight Back again.
const char* kMainRoad =
    "5 move 512 238\n"
    "8 click 512 238\n"
    "12 move 512 238\n"
    "14 click 512 238\n"
    "60 move 251 706\n"
    "62 click 251 706\n"
    "70 move 305 500\n"
    "74 click 305 500\n"
    "80 move 251 706\n"
    "82 click 251 706\n"
    "88 move 210 500\n"
    "92 click 210 500\n"
    "100 move 558 706\n"
    "102 click 558 706\n"
    "110 move 300 272\n"
    "114 click 300 272\n"
    "700 move 512 669\n"
    "702 click 512 669\n"
    "760 move 600 200\n"
    "764 keydown 17\n"
    "766 key 78\n"
    "770 keyup 17\n"
    "920 move 512 369\n"
    "925 click 512 369\n"
    "980 move 512 400\n"
    "982 click 512 400\n"
    "1020 move 512 646\n"
    "1080 click 512 646\n"
    "1140 move 845 23\n"
    "1145 click 845 23\n"
    "1180 move 512 399\n"
    "1185 click 512 399\n"
    "1230 move 512 630\n"
    "1235 click 512 630\n"
    "1270 move 512 614\n"
    "1275 click 512 614\n"
    "1410 move 512 668\n"
    "1415 click 512 668\n";
const int kFrames = 1440;

// The log lines that tell a run's story, in the order they came.
const char* const kMilestoneMarks[] = {
    "Advisor shows", "Completed Goal", "OnGoalComplete", "CheatNextLevel", "ShowTrophyPopup", "Level summary of",
    "StartNextLevel", "Level level_", "Entering", "Exiting", "High-score table", "has flown into its place",
};

struct RunRecord {
  std::string log;
  std::vector<std::string> milestones;
  std::vector<int> ints;
  std::vector<int> trophies;
  std::vector<saves::LocalHighscoreEntry> scores;
};

// The line without the source position in front, which names a file and line of the program.
std::string Milestone(const std::string& line) {
  const size_t mark = line.find(")> ");
  return mark == std::string::npos ? line : line.substr(mark + 3);
}

class MainRoad : public GameRunTest {
 protected:
  MainRoad() : GameRunTest("mainroad") {}

  RunRecord Play(const std::string& name) {
    RunRecord run;
    const fs::path folder = PrepareTesterRun(name, kSaveFile, kMainRoad);
    const fs::path store = StoreOf(folder, kSaveFile);
    const pid_t pid = StartScripted(folder, kFrames);
    EXPECT_GT(pid, 0);
    if (pid <= 0) return run;
    EXPECT_EQ(Wait(pid), kRunEnded);
    run.log = Read(folder / "data/Tamblex/velandra.log");
    std::istringstream lines(run.log);
    for (std::string line; std::getline(lines, line);)
      for (const char* mark : kMilestoneMarks)
        if (line.find(mark) != std::string::npos) {
          run.milestones.push_back(Milestone(line));
          break;
        }
    VDAGameRMS saved(store.string());
    saved.Load();
    EXPECT_TRUE(saved.ProfileValid()) << name;
    for (int i = 0; i < rms::kValueCount; ++i) run.ints.push_back(saved.GetInt(i));
    for (int i = 0; i < rms::kTrophyCount; ++i) run.trophies.push_back(saved.GetTrophyValue(i));
    run.scores = saved.Extra().highscores;
    return run;
  }
};

TEST_F(MainRoad, FromTheMenuThroughAWonIslandToTheScoresAndTheTrophyTwiceAlike) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const RunRecord first = Play("first");
  size_t at = 0;
  for (const char* line :
       {"Level level_1 loaded", "Entering game state game", "Advisor shows LEVEL_1_INTRO", "Advisor shows TUT_L1_BUILD",
        "Completed Goal: L1_KITCHEN", "Completed Goal: L1_CABINS", "UI panel summary_stage loaded",
        "Advisor shows LEVEL_1_INTRO_STAGE_1", "CheatNextLevel level_1 level_2", "UI panel victory loaded",
        "UI panel summary_map loaded", "Level summary of level_1", "StartNextLevel level_2", "Level level_2 loaded",
        "Exiting game state game", "High-score table of 1 rows, best", "Trophy 1 has flown into its place",
        "Shutting down"}) {
    const size_t next = first.log.find(line, at);
    ASSERT_NE(next, std::string::npos) << "missing or out of order: " << line << "\n" << first.log;
    at = next;
  }
  EXPECT_EQ(first.log.find("attempt to"), std::string::npos) << "no script failed";
  // The summary is an ordinary step of the game, not something gone wrong.
  const size_t summary = first.log.find("Level summary of level_1");
  EXPECT_NE(first.log.find("[MSG_COMMENT]", summary), std::string::npos);
  EXPECT_LT(first.log.find("[MSG_COMMENT]", summary), first.log.find('\n', summary));

  // The score the summary recorded is the one the high-score screen showed.
  ASSERT_EQ(first.scores.size(), 1u);
  EXPECT_EQ(first.scores[0].levelName, "level_1");
  EXPECT_GT(first.scores[0].best, 0);
  EXPECT_NE(first.log.find("High-score table of 1 rows, best " + std::to_string(first.scores[0].best) +
                           " on LEVEL_1_NAME"),
            std::string::npos);
  // The trophy of the first win was announced over the level and has since flown into its place.
  EXPECT_EQ(first.trophies[0], 3);

  const RunRecord second = Play("second");
  EXPECT_EQ(second.milestones, first.milestones);
  EXPECT_EQ(second.ints, first.ints);
  EXPECT_EQ(second.trophies, first.trophies);
  ASSERT_EQ(second.scores.size(), first.scores.size());
  for (size_t i = 0; i < first.scores.size(); ++i) {
    EXPECT_EQ(second.scores[i].levelName, first.scores[i].levelName);
    EXPECT_EQ(second.scores[i].best, first.scores[i].best);
  }
}

}  // namespace
