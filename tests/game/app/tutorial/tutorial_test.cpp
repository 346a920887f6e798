// The first island's tutorial when the player does not follow it: a new player who leaves Palm
// Cove by the HUD's Menu, closes the game or has it ended by a signal while a step is queued or
// on screen, and comes back to the island. The advisor greets the player and the tutorial goes on
// at the step it was at: the finished steps are not shown again, the unfinished ones all come, in
// their order, once each.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "game/economy/profile_store.h"
#include "tests/game/app/game_run_fixture.h"
#include "tests/game/app/input_steps.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

const char* kSaveFile = "tutorialtest";

// The HUD's Menu button.
constexpr int kMenuX = 970, kMenuY = 685;

// The first island's tutorial, in its order. At frames of 0.1 s a new player who does nothing
// meets them at about 12, 26, 48, 72 and 92 seconds.
const std::vector<std::string> kChain = {"TUT_L1_BUILD", "TUT_L1_ROAD", "TUT_L1_CABIN", "TUT_L1_CONSULTANTS",
                                         "TUT_L1_UPGRADE"};

// Play, and the map's first island: a new player's profile is made on the way, or the player's
// saved island comes back.
void EnterPalmCove(InputSteps& steps, int frame) {
  steps.Click(frame, 512, 238);
  steps.Click(frame + 12, 512, 238);
}

// The keys the advisor showed, in order, from `from` on.
std::vector<std::string> Shown(const std::string& log, size_t from = 0) {
  std::vector<std::string> keys;
  const std::string mark = "Advisor shows ";
  for (size_t at = log.find(mark, from); at != std::string::npos; at = log.find(mark, at + 1)) {
    const size_t begin = at + mark.size();
    keys.push_back(log.substr(begin, log.find_first_of(" \n", begin) - begin));
  }
  return keys;
}

std::string Joined(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& k : keys) out += k + " ";
  return out;
}

// The island came back with its greeting, then the tutorial from the step that had not finished
// (`from`, an index into kChain) to its end, each step once and in order; no finished step again.
void ExpectTutorialGoesOn(const std::vector<std::string>& afterReturn, size_t from, const std::string& what) {
  ASSERT_FALSE(afterReturn.empty()) << what;
  EXPECT_EQ(afterReturn.front(), "WELCOME_BACK") << what << ": " << Joined(afterReturn);
  std::vector<std::string> steps;
  for (const std::string& k : afterReturn)
    if (k.rfind("TUT_L1_", 0) == 0) steps.push_back(k);
  const std::vector<std::string> rest(kChain.begin() + static_cast<std::ptrdiff_t>(from), kChain.end());
  EXPECT_EQ(steps, rest) << what << ": " << Joined(afterReturn);
}

class Tutorial : public GameRunTest {
 protected:
  Tutorial() : GameRunTest("tutorial") {}
};

// Left by the HUD's Menu while each step of the tutorial is on screen, and taken up again from the
// map: each run is its own new player, the runs play side by side.
TEST_F(Tutorial, LeftByTheMenuAtEachStepTheTutorialGoesOnWhereItWas) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  struct Case {
    int leaveFrame;
    size_t onScreen;  // the step on screen when the player leaves
  };
  const Case cases[] = {{200, 0}, {400, 1}, {640, 2}, {820, 3}, {960, 4}};
  struct Run {
    Case c;
    fs::path folder;
    pid_t pid;
  };
  std::vector<Run> runs;
  for (const Case& c : cases) {
    InputSteps steps;
    EnterPalmCove(steps, 3);
    // The upgrade step selects the cabin, whose upgrade tip opens over the island: the first
    // click closes the tip.
    if (c.onScreen == 4) steps.Click(c.leaveFrame - 10, kMenuX, kMenuY);
    steps.Click(c.leaveFrame, kMenuX, kMenuY);
    EnterPalmCove(steps, c.leaveFrame + 30);
    const std::string name = "menu_" + std::to_string(c.leaveFrame);
    const fs::path folder = PrepareRunFolder(root, name, kSaveFile, steps.Text());
    runs.push_back({c, folder, StartScripted(folder, c.leaveFrame + 1100, 7, "0.1")});
  }
  for (const Run& run : runs) {
    const std::string what = "left at frame " + std::to_string(run.c.leaveFrame);
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(Wait(run.pid), kRunEnded) << what;
    const std::string log = Read(run.folder / "data/Tamblex/velandra.log");
    EXPECT_EQ(log.find("attempt to"), std::string::npos) << what << ": no script failed";
    const size_t left = log.find("Entering game state MainMenu", log.find("Entering game state game"));
    const size_t back = log.find("Level level_1 loaded", left);
    ASSERT_NE(back, std::string::npos) << what << "\n" << log;
    // The player had met the tutorial up to the step on screen.
    const std::vector<std::string> before = Shown(log.substr(0, left));
    ASSERT_FALSE(before.empty()) << what;
    EXPECT_EQ(before.back(), kChain[run.c.onScreen]) << what << ": " << Joined(before);
    ExpectTutorialGoesOn(Shown(log, back), run.c.onScreen, what);
  }
}

// Quit with the tutorial under way, by the window's close and by SIGTERM, and started again: the
// island comes back with the tutorial at the step it was at.
TEST_F(Tutorial, QuitWithATutorialStepUnderWayTheNextStartGoesOnWithIt) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  InputSteps first;
  EnterPalmCove(first, 3);
  InputSteps again;
  EnterPalmCove(again, 3);

  // Closed while the cabin step is on screen (the run's end closes the window as a player does).
  const fs::path closed = PrepareRunFolder(root, "closed", kSaveFile, first.Text());
  const std::string closedLog = PlayScripted(closed, 600, 7, "0.1");
  std::vector<std::string> before = Shown(closedLog);
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before.back(), "TUT_L1_CABIN") << Joined(before);
  std::ofstream(closed / "base/clicks.txt") << again.Text();
  ExpectTutorialGoesOn(Shown(PlayScripted(closed, 1000, 7, "0.1")), 2, "closed");

  // Ended by SIGTERM while the consultants step is on screen: the pause menu holds the island and
  // its advisor still until the signal comes, whenever that is.
  InputSteps paused = first;
  paused.Key(780, 27);
  const fs::path ended = PrepareRunFolder(root, "sigterm", kSaveFile, paused.Text());
  const pid_t pid = StartScripted(ended, 100000, 7, "0.1");
  ASSERT_GT(pid, 0);
  const fs::path logFile = ended / "data/Tamblex/velandra.log";
  ASSERT_TRUE(WaitFor(logFile, "under the HUD", 2400)) << Read(logFile);
  kill(pid, SIGTERM);
  EXPECT_EQ(Wait(pid), kRunEnded);
  before = Shown(Read(logFile));
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before.back(), "TUT_L1_CONSULTANTS") << Joined(before);
  std::ofstream(ended / "base/clicks.txt") << again.Text();
  ExpectTutorialGoesOn(Shown(PlayScripted(ended, 1000, 7, "0.1")), 3, "SIGTERM");
}

// A second player on the same computer meets the first island's whole tutorial from its intro,
// whatever the first player did of it; the first player, back again, goes on where they left.
TEST_F(Tutorial, EachPlayerKeepsTheirOwnPlaceInTheTutorial) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  InputSteps enter;
  EnterPalmCove(enter, 3);
  const fs::path folder = PrepareRunFolder(root, "players", kSaveFile, enter.Text());
  // The first player, a new one, closes the game while the cabin step is on screen.
  std::vector<std::string> first = Shown(PlayScripted(folder, 600, 7, "0.1"));
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(first.back(), "TUT_L1_CABIN") << Joined(first);

  const std::string store = StoreOf(folder, kSaveFile).string();
  {
    VDAGameRMS rms(store);
    rms.Load();
    ASSERT_TRUE(rms.AddProfile("Second", "english", "Harbour"));
    rms.SetProfile(1);
    ASSERT_TRUE(rms.Save());
  }
  const std::vector<std::string> second = Shown(PlayScripted(folder, 1300, 7, "0.1"));
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second.front(), "LEVEL_1_INTRO") << Joined(second);
  std::vector<std::string> steps;
  for (const std::string& k : second)
    if (k.rfind("TUT_L1_", 0) == 0) steps.push_back(k);
  EXPECT_EQ(steps, kChain) << Joined(second);

  {
    VDAGameRMS rms(store);
    rms.Load();
    rms.SetProfile(0);
    ASSERT_TRUE(rms.Save());
  }
  ExpectTutorialGoesOn(Shown(PlayScripted(folder, 1000, 7, "0.1")), 2, "the first player again");
}

}  // namespace
