// The game's main road: the whole sample played by a new player's clicks alone (no tester's keys,
// no console) on a fresh store with a fixed seed and frame time. The first island is built up and
// won, its victory, trophy and summary lead to the second, where a hotel is built and apples are
// tilled, planted and harvested until it is won too; its summary brings back the map, which now
// offers the timed island. That one is left on its second day and resumed from the map, played at
// top speed to its summary, and back at the main menu the high-score and trophy screens are shown.
// It is played in English and, side by side, in Japanese: the same clicks must tell the same story
// in both and leave the same profile behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/app/game_run_fixture.h"
#include "tests/game/app/input_steps.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

const char* kSaveFile = "mainroad";

// The HUD's buttons.
constexpr int kSpeedX = 850, kSpeedY = 71;
constexpr int kMenuX = 970, kMenuY = 685;

std::string WholeSample(int& frames) {
  InputSteps r;
  // Play, and the map's first island: a new player's profile is made on the way.
  r.Click(3, 512, 238);
  r.Click(7, 512, 238);

  // Palm Cove: its two stages built, then top speed until it has earned its gold and welcomed its
  // guests.
  r.PalmCove(0, 9);
  // The trophy of the first island, the victory, the summary (its count-up skipped by a click on
  // it) and its Continue, which starts Coral Bay.
  r.Click(1500, 512, 461);
  r.Click(1530, 512, 369);
  r.Click(1560, 512, 400);
  r.Click(1590, 512, 646);

  // Coral Bay: the hotel above the coast road.
  const int g = r.Place(1630, 2, {{450, 280}, {600, 280}, {300, 280}}, 9);
  // A strip of land below the road tilled; once the island has turned it into fields (at its next
  // time unit), apples planted on them.
  r.FieldToolOnStrip(g + 5, InputSteps::kTillY);
  r.FieldToolOnStrip(g + 140, InputSteps::kPlantApplesY);
  // Once the apples are ripe, the workshop is selected and its builders harvest three trees.
  const int h = g + 360;
  r.Click(h - 10, 512, 380);
  r.HarvestThree(h);
  r.Click(h + 80, kSpeedX, kSpeedY);
  // With its gold saved the bay is won: two trophies, the victory, the summary, and the map.
  const int v = 3280;
  r.Click(v, 512, 461);
  r.Click(v + 25, 512, 461);
  r.Click(v + 100, 512, 354);
  r.Click(v + 130, 512, 400);
  r.Click(v + 160, 512, 646);

  // The timed island from the map, at top speed; left by the HUD's Menu on its second day, and
  // resumed from the map, where it goes on at its day until the last has passed.
  const int m = v + 200;
  r.Click(m, 512, 346);
  r.Click(m + 30, kSpeedX, kSpeedY);
  r.Click(m + 450, kMenuX, kMenuY);
  r.Click(m + 470, 512, 238);
  r.Click(m + 480, 512, 346);
  r.Click(m + 510, kSpeedX, kSpeedY);
  // Its summary's OK brings the map back; its Back the main menu: HIGHSCORE and Back, TROPHIES
  // and, once the trophies have flown, Back; then Play once more.
  const int e = m + 2500;
  r.Click(e, 512, 615);
  r.Click(e + 30, 512, 438);
  r.Click(e + 50, 512, 399);
  r.Click(e + 75, 512, 630);
  r.Click(e + 95, 512, 614);
  r.Click(e + 165, 512, 668);
  r.Click(e + 180, 512, 238);
  frames = e + 200;
  return r.Text();
}

// The log lines that tell a run's story, in the order they came.
const char* const kMilestoneMarks[] = {
    "Advisor shows",
    "Completed Goal",
    "OnGoalComplete",
    "ShowTrophyPopup",
    "Level summary of",
    "StartNextLevel",
    "Level level_",
    "Entering",
    "Exiting",
    "High-score table",
    "has flown into its place",
    "Timed summary",
};

struct RunRecord {
  std::string log;
  std::vector<std::string> milestones;
  std::vector<int> ints;
  std::vector<int> trophies;
  std::vector<saves::LocalHighscoreEntry> scores;
  // Of level_1, level_2 and level_3.
  std::vector<int> statuses;
};

// The line without the source position in front, which names a file and line of the program, and
// without the HUD's words on a loaded level, which are the language's.
std::string Milestone(const std::string& line) {
  const size_t mark = line.find(")> ");
  std::string text = mark == std::string::npos ? line : line.substr(mark + 3);
  return text.substr(0, text.find("; the HUD shows"));
}

class MainRoad : public GameRunTest {
 protected:
  MainRoad() : GameRunTest("mainroad") {}

  // A run of the game under way in its own folder; the runs play side by side, each with its own
  // app-data folder, so that one does not wait for another.
  struct Started {
    std::string name;
    fs::path folder;
    pid_t pid = -1;
  };

  // A new player: no store at all, so that Play makes the profile as it does on a first start.
  Started Begin(const std::string& name, const std::string& language) {
    int frames = 0;
    const std::string input = WholeSample(frames);
    Started started{name, PrepareRunFolder(root, name, kSaveFile, input)};
    // The whole built game, its faces, cursors and movies among them, as a player has it.
    CopyGameFolder(started.folder / "base");
    std::ofstream(started.folder / "base/config.ini")
        << "Config = { SaveFile = '" << kSaveFile << "', Language = '" << language << "' }\n";
    started.pid = StartScripted(started.folder, frames, 7, "0.1");
    return started;
  }

  RunRecord Finish(const Started& started) {
    RunRecord run;
    EXPECT_GT(started.pid, 0);
    if (started.pid <= 0) return run;
    EXPECT_EQ(Wait(started.pid), kRunEnded) << started.name;
    run.log = Read(started.folder / "data/Tamblex/velandra.log");
    std::istringstream lines(run.log);
    for (std::string line; std::getline(lines, line);)
      for (const char* mark : kMilestoneMarks)
        if (line.find(mark) != std::string::npos) {
          run.milestones.push_back(Milestone(line));
          break;
        }
    VDAGameRMS saved(StoreOf(started.folder, kSaveFile).string());
    saved.Load();
    EXPECT_TRUE(saved.ProfileValid()) << started.name;
    for (int i = 0; i < rms::kValueCount; ++i) run.ints.push_back(saved.GetInt(i));
    for (int i = 0; i < rms::kTrophyCount; ++i) run.trophies.push_back(saved.GetTrophyValue(i));
    run.scores = saved.Extra().highscores;
    for (const char* level : {"level_1", "level_2", "level_3"}) run.statuses.push_back(saved.GetLevelStatus(level));
    return run;
  }
};

// Every line in order, each found after the one before it.
void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines, const std::string& run) {
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t next = log.find(line, at);
    ASSERT_NE(next, std::string::npos) << run << ": missing or out of order: " << line << "\n" << log;
    at = next + line.size();
  }
}

// The text of the first line at or after `from` that holds the mark, up to the line's end.
std::string LineAfter(const std::string& log, const std::string& mark, size_t from = 0) {
  const size_t at = log.find(mark, from);
  if (at == std::string::npos) return "";
  return log.substr(at, log.find('\n', at) - at);
}

TEST_F(MainRoad, TheWholeSampleIsPlayedToItsEndByClicksAlikeInEnglishAndJapanese) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const Started firstRun = Begin("english", "english");
  const Started japaneseRun = Begin("japanese", "japanese");
  const RunRecord first = Finish(firstRun);
  const std::string& log = first.log;

  ExpectInOrder(log,
                {"Level level_1 loaded",
                 "Entering game state game",
                 "Advisor shows LEVEL_1_INTRO",
                 "Completed Goal: L1_KITCHEN",
                 "Completed Goal: L1_CONNECT",
                 "Advisor shows LEVEL_1_INTRO_STAGE_1",
                 "UI panel victory loaded",
                 "Level summary of level_1",
                 "StartNextLevel level_2",
                 "Level level_2 loaded",
                 "Completed Goal: L2_HOTEL",
                 "Completed Goal: L2_HARVEST",
                 "Level summary of level_2",
                 "The map offers level_1 level_2 level_3",
                 "Level level_3 loaded",
                 "Level level_3 runs in the timed mode",
                 "Entering game state MainMenu",
                 "Level level_3 loaded",
                 "Advisor shows WELCOME_BACK",
                 "StartTimedModeSummary",
                 "Timed summary: ",
                 "Entering game state map",
                 "Entering game state highscore",
                 "High-score table of 3 rows",
                 "Entering game state trophy",
                 "Trophy 1 has flown into its place",
                 "The map offers level_1 level_2 level_3",
                 "Shutting down"},
                "first");
  // The second stage of Palm Cove and the whole of Coral Bay were won by what was built, earned
  // and harvested: every goal of both islands completed, none by a tester's key.
  const size_t stageTwo = log.find("Advisor shows LEVEL_1_INTRO_STAGE_1");
  const size_t bay = log.find("Level level_2 loaded");
  const size_t bayWon = log.find("Level summary of level_2");
  for (const char* goal : {"L1_BUILDNEW", "L1_EARN", "L1_TOURISTS"}) {
    const size_t done = log.find(std::string("Completed Goal: ") + goal);
    EXPECT_TRUE(done > stageTwo && done < bay) << goal;
  }
  for (const char* goal : {"L2_POLLUTION", "L2_HOTEL", "L2_GOLD", "L2_HARVEST"}) {
    const size_t done = log.find(std::string("Completed Goal: ") + goal);
    EXPECT_TRUE(done > bay && done < bayWon) << goal;
  }
  EXPECT_EQ(log.find("CheatNextLevel"), std::string::npos);

  // The timed island came back as it was left: its gold and its day, not a fresh start.
  const size_t left = log.find("Level level_3 runs in the timed mode");
  const size_t back = log.find("Advisor shows WELCOME_BACK");
  ASSERT_NE(back, std::string::npos);
  const size_t reloaded = log.rfind("Level level_3 loaded", back);
  EXPECT_NE(LineAfter(log, "Level level_3 loaded").find("with 2,000 gold"), std::string::npos)
      << "the timed island starts with its own gold";
  EXPECT_EQ(LineAfter(log, "Level level_3 loaded", reloaded).find("with 2,000 gold"), std::string::npos)
      << "the resumed island keeps what it earned: " << LineAfter(log, "Level level_3 loaded", reloaded);
  const std::string dayLeft =
      log.substr(log.rfind("The HUD shows day", log.find("Entering game state MainMenu", left)), 19);
  EXPECT_EQ(dayLeft, "The HUD shows day 2");
  EXPECT_EQ(LineAfter(log, "The HUD shows day", back).substr(0, 19), dayLeft) << "resumed on the day it was left";

  // Its summary: the island's seven days, each earned, their total, and the best, this first
  // run's.
  std::istringstream summary(LineAfter(log, "Timed summary: ").substr(15));
  std::vector<std::string> words;
  for (std::string w; summary >> w && w.rfind("[MSG", 0) != 0;) words.push_back(w);
  ASSERT_EQ(words.size(), 11u) << LineAfter(log, "Timed summary: ");
  long sum = 0;
  for (int i = 0; i < 7; ++i) {
    EXPECT_GT(std::stol(words[static_cast<size_t>(i)]), 0) << "day " << i + 1;
    sum += std::stol(words[static_cast<size_t>(i)]);
  }
  EXPECT_EQ(words[7], "total");
  EXPECT_EQ(std::stol(words[8]), sum);
  EXPECT_EQ(words[9], "best");
  EXPECT_EQ(std::stol(words[10]), sum);

  EXPECT_EQ(log.find("attempt to"), std::string::npos) << "no script failed";
  // A new player's whole game logs nothing gone wrong: no warning, no error, no raw text.
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.find("[MSG_WARNING]"), std::string::npos) << line;
    EXPECT_EQ(line.find("[MSG_ERROR]"), std::string::npos) << line;
    EXPECT_EQ(line.find("has no entry in the string table"), std::string::npos) << line;
  }
  // Every notice the run showed reads as text: no bare key, no parameter left unfilled.
  const std::regex bareKey("[A-Z0-9_]*[A-Z][A-Z0-9_]*");
  size_t notices = 0;
  std::istringstream noticeLines(log);
  for (std::string line; std::getline(noticeLines, line);) {
    const size_t mark = line.find("Notice shows: ");
    if (mark == std::string::npos) continue;
    ++notices;
    std::string text = line.substr(mark + 14);
    text = text.substr(0, text.rfind("  ["));
    EXPECT_FALSE(std::regex_match(text, bareKey)) << line;
    EXPECT_EQ(text.find("%PARAM%"), std::string::npos) << line;
  }
  EXPECT_GE(notices, 5u) << "the buildings finished and the days begun were announced";

  // The scores the summaries recorded (the two islands won and the timed island's profit) are the
  // ones the high-score screen showed.
  ASSERT_EQ(first.scores.size(), 3u);
  int best = 0;
  for (const saves::LocalHighscoreEntry& s : first.scores) {
    EXPECT_GT(s.best, 0) << s.levelName;
    best = std::max(best, s.best);
  }
  EXPECT_NE(log.find("High-score table of 3 rows, best " + std::to_string(best)), std::string::npos);
  // The first island's trophy was announced over the level and has since flown into its place.
  EXPECT_EQ(first.trophies[0], 3);
  // The profile keeps both wins and the timed island reached.
  EXPECT_EQ(first.statuses[0], 2);
  EXPECT_EQ(first.statuses[1], 2);
  EXPECT_GE(first.statuses[2], 1);

  // In Japanese the same clicks play the same game and leave the same profile, and no text is
  // missing from its table.
  const RunRecord japanese = Finish(japaneseRun);
  EXPECT_NE(japanese.log.find("Language: japanese"), std::string::npos);
  EXPECT_EQ(japanese.milestones, first.milestones);
  EXPECT_EQ(japanese.ints, first.ints);
  EXPECT_EQ(japanese.trophies, first.trophies);
  EXPECT_EQ(japanese.statuses, first.statuses);
  ASSERT_EQ(japanese.scores.size(), first.scores.size());
  for (size_t i = 0; i < first.scores.size(); ++i) {
    EXPECT_EQ(japanese.scores[i].levelName, first.scores[i].levelName);
    EXPECT_EQ(japanese.scores[i].best, first.scores[i].best);
  }
  EXPECT_EQ(japanese.log.find("has no entry in the string table"), std::string::npos);
  EXPECT_EQ(japanese.log.find("[MSG_WARNING]"), std::string::npos);
  EXPECT_EQ(japanese.log.find("[MSG_ERROR]"), std::string::npos);
}

}  // namespace
