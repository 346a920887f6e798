// The game's main road, played twice by synthetic input on the sample content with a fixed seed and
// frame time: the main menu, the first island with its tutorial, its first stage built through the
// build options and placed on the island, the win, its summary, the next island, and back at the
// menu the high-score and trophy screens. Both runs must tell the same story and leave the same
// profile behind.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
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
// the north road. The tester's Ctrl+D ends the first day a second later, and the new day's notice
// is clicked away. Once they stand the first stage is done: its summary's Next stage starts the
// second, whose stalls, gold and guests the tester's Ctrl+N stands in for. The victory's Continue
// once its text has slid in; a click on the summary skips its count-up, then its Continue loads the
// second island. Its HUD's Menu button leaves for the main menu: HIGHSCORE, Back, TROPHIES, and
// after the trophy's flight Back again; then Play, where the map offers the won island's successor.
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
    "120 keydown 17\n"
    "122 key 68\n"
    "124 keyup 17\n"
    "160 move 642 593\n"
    "164 click 642 593\n"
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
    "1140 move 970 685\n"
    "1145 click 970 685\n"
    "1180 move 512 399\n"
    "1185 click 512 399\n"
    "1230 move 512 630\n"
    "1235 click 512 630\n"
    "1270 move 512 614\n"
    "1275 click 512 614\n"
    "1410 move 512 668\n"
    "1415 click 512 668\n"
    "1440 move 512 238\n"
    "1445 click 512 238\n";
const int kFrames = 1480;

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
  // Of level_1 and level_2.
  std::vector<int> statuses;
};

// The line without the source position in front, which names a file and line of the program.
std::string Milestone(const std::string& line) {
  const size_t mark = line.find(")> ");
  return mark == std::string::npos ? line : line.substr(mark + 3);
}

class MainRoad : public GameRunTest {
 protected:
  MainRoad() : GameRunTest("mainroad") {}

  // A run of the game under way in its own folder; the two runs play side by side, each with
  // its own app-data folder, so that the second does not wait for the first.
  struct Started {
    std::string name;
    fs::path folder;
    pid_t pid = -1;
  };

  Started Begin(const std::string& name) {
    Started started{name, PrepareTesterRun(name, kSaveFile, kMainRoad)};
    // The seed decides where the first guests walk; under this one none stands where the
    // kitchen goes when it is placed (guests in the way refuse a placement).
    started.pid = StartScripted(started.folder, kFrames, 8);
    return started;
  }

  RunRecord Finish(const Started& started) {
    RunRecord run;
    const std::string& name = started.name;
    const fs::path& folder = started.folder;
    const fs::path store = StoreOf(folder, kSaveFile);
    const pid_t pid = started.pid;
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
    for (const char* level : {"level_1", "level_2"}) run.statuses.push_back(saved.GetLevelStatus(level));
    return run;
  }
};

TEST_F(MainRoad, FromTheMenuThroughAWonIslandToTheScoresAndTheTrophyTwiceAlike) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const Started firstRun = Begin("first");
  const Started secondRun = Begin("second");
  const RunRecord first = Finish(firstRun);
  size_t at = 0;
  for (const char* line :
       // The stage summary's panel is read while the level loads, ahead of the goals that open it.
       {"UI panel summary_stage loaded", "Level level_1 loaded", "Entering game state game",
        "Advisor shows LEVEL_1_INTRO", "The HUD shows day 2",
        "Notice NEW_DAY_P%2 clicked", "Advisor shows TUT_L1_BUILD", "Completed Goal: L1_KITCHEN",
        // The second cabin on the road completes the cabins and their connection in one pass.
        "Completed Goal: L1_CONNECT", "Advisor shows LEVEL_1_INTRO_STAGE_1", "CheatNextLevel level_1 level_2", "UI panel victory loaded",
        "UI panel summary_map loaded", "Level summary of level_1", "StartNextLevel level_2", "Level level_2 loaded",
        "Exiting game state game", "High-score table of 1 rows, best", "Trophy 1 has flown into its place",
        "The map offers level_1 level_2  [", "Shutting down"}) {
    const size_t next = first.log.find(line, at);
    ASSERT_NE(next, std::string::npos) << "missing or out of order: " << line << "\n" << first.log;
    at = next;
  }
  EXPECT_EQ(first.log.find("attempt to"), std::string::npos) << "no script failed";
  // Every notice the run showed reads as text: no bare key, no parameter left unfilled.
  const std::regex bareKey("[A-Z0-9_]*[A-Z][A-Z0-9_]*");
  size_t notices = 0;
  std::istringstream lines(first.log);
  for (std::string line; std::getline(lines, line);) {
    const size_t mark = line.find("Notice shows: ");
    if (mark == std::string::npos) continue;
    ++notices;
    // The text, without the log level the line ends with.
    std::string text = line.substr(mark + 14);
    text = text.substr(0, text.rfind("  ["));
    EXPECT_FALSE(std::regex_match(text, bareKey)) << line;
    EXPECT_EQ(text.find("%PARAM%"), std::string::npos) << line;
  }
  EXPECT_GE(notices, 2u) << "a cabin and the kitchen were announced when finished";
  EXPECT_EQ(first.log.find("has no entry in the string table"), std::string::npos);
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
  // The profile keeps the win: the first island won, the second open.
  EXPECT_EQ(first.statuses, (std::vector<int>{2, 1}));

  const RunRecord second = Finish(secondRun);
  EXPECT_EQ(second.milestones, first.milestones);
  EXPECT_EQ(second.ints, first.ints);
  EXPECT_EQ(second.trophies, first.trophies);
  EXPECT_EQ(second.statuses, first.statuses);
  ASSERT_EQ(second.scores.size(), first.scores.size());
  for (size_t i = 0; i < first.scores.size(); ++i) {
    EXPECT_EQ(second.scores[i].levelName, first.scores[i].levelName);
    EXPECT_EQ(second.scores[i].best, first.scores[i].best);
  }
}

}  // namespace
