// Help tips in the real game, played by a new player's clicks: with no store at all, Play makes the
// first profile, whose hints are on; a click on the first island's cabin, which can be upgraded,
// brings up the tip on its upgrade button; the island stands still under the tip and runs again
// once a click has closed it. Switched off in the Settings popup first, the hints stay away.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "game/screens/help.h"
#include "tests/game/app/game_run_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

const char* kSaveFile = "tipstest";

// Frames at 0.05 s each. The menu's Play, then the map's first island; the island is up by frame
// 40. The cabin stands at (624, 400); its upgrade button's tip opens half a second after the
// click. A click on the open map at frame 122 closes the tip; Escape at 150 brings the pause
// menu, whose pause tells the clock once more. The screenshots only mark frames in the log.
const char* kNewPlayer =
    "5 move 512 238\n"
    "8 click 512 238\n"
    "12 move 512 238\n"
    "14 click 512 238\n"
    "60 move 624 400\n"
    "62 click 624 400\n"
    "100 screenshot tip_open\n"
    "120 move 300 550\n"
    "121 screenshot tip_before_click\n"
    "122 click 300 550\n"
    "140 screenshot tip_after_click\n"
    "150 key 27\n";

// The menu's Settings; once the popup has slid in, its Hints box and Resume; then as above, the
// island taking the clicks a little later. The cabin's Upgrade button is pressed where the tip
// would have stood, which shows the cabin's panel was open.
const char* kHintsOff =
    "5 move 512 292\n"
    "8 click 512 292\n"
    "24 move 364 408\n"
    "26 click 364 408\n"
    "30 move 512 684\n"
    "32 click 512 684\n"
    "50 move 512 238\n"
    "52 click 512 238\n"
    "58 move 512 238\n"
    "60 click 512 238\n"
    "106 move 624 400\n"
    "108 click 624 400\n"
    "130 move 862 492\n"
    "132 click 862 492\n"
    "150 key 27\n";

const int kFrames = 160;

struct Pause {
  size_t at = std::string::npos;
  int day = -1;
  long clockMs = -1;
  std::string cause;
};

// The island's pause and resume lines, in the order they came.
std::vector<Pause> Pauses(const std::string& log) {
  std::vector<Pause> found;
  const std::regex line("Island (paused|runs again) on day (\\d+) at (\\d+) ms([^\\[\\n]*)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
    Pause p;
    p.at = static_cast<size_t>(it->position(0));
    p.day = std::stoi((*it)[2]);
    p.clockMs = std::stol((*it)[3]);
    p.cause = (*it)[1] == "paused" ? std::string((*it)[4]) : std::string("runs");
    // The log's own padding before the message's kind.
    p.cause.erase(p.cause.find_last_not_of(' ') + 1);
    found.push_back(p);
  }
  return found;
}

class Tips : public GameRunTest {
 protected:
  Tips() : GameRunTest("tips") {}

  struct Played {
    std::string log;
    int hintsOn = -1;
    int upgradeTipSeen = -1;
  };

  // A run with no store: the player is new.
  Played Play(const std::string& run, const std::string& clicks) {
    Played played;
    const fs::path folder = PrepareRunFolder(root, run, kSaveFile, clicks);
    const pid_t pid = StartScripted(folder, kFrames);
    EXPECT_GT(pid, 0);
    if (pid <= 0) return played;
    EXPECT_EQ(Wait(pid), kRunEnded);
    played.log = Read(folder / "data/Tamblex/velandra.log");
    VDAGameRMS store(StoreOf(folder, kSaveFile).string());
    store.Load();
    EXPECT_TRUE(store.ProfileValid()) << run;
    played.hintsOn = store.GetInt(kHintsOnValue);
    played.upgradeTipSeen = store.GetInt(kTipSeenBase + kTipUpgradeBuilding);
    return played;
  }
};

TEST_F(Tips, ANewPlayerMeetsTheUpgradeTipAndTheIslandWaitsUnderIt) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const Played played = Play("new_player", kNewPlayer);
  const std::string& log = played.log;
  EXPECT_NE(log.find("Adding profile Player"), std::string::npos) << "Play made the first profile";
  EXPECT_EQ(log.find("attempt to"), std::string::npos) << "no script failed";

  const std::vector<Pause> pauses = Pauses(log);
  ASSERT_EQ(pauses.size(), 3u) << log;
  const Pause& tip = pauses[0];
  const Pause& resumed = pauses[1];
  const Pause& menu = pauses[2];
  EXPECT_EQ(tip.cause, " under a help tip");
  EXPECT_EQ(resumed.cause, "runs");
  EXPECT_EQ(menu.cause, " under the HUD");
  // The tip held the island from its opening until the click that closed it, and its clock
  // stood still all that time; afterwards the island ran on.
  const size_t open = log.find("Saving screenshot at tip_open");
  const size_t beforeClick = log.find("Saving screenshot at tip_before_click");
  const size_t afterClick = log.find("Saving screenshot at tip_after_click");
  ASSERT_NE(afterClick, std::string::npos);
  EXPECT_LT(tip.at, open);
  EXPECT_LT(beforeClick, resumed.at);
  EXPECT_LT(resumed.at, afterClick);
  EXPECT_EQ(resumed.day, tip.day);
  EXPECT_EQ(resumed.clockMs, tip.clockMs);
  EXPECT_GT(tip.clockMs, 0) << "the island ran before the tip";
  EXPECT_GT(menu.clockMs, resumed.clockMs + 500) << "the island ran again after the tip";

  // The new profile has its hints on, and this tip now counts as seen.
  EXPECT_EQ(played.hintsOn, 1);
  EXPECT_EQ(played.upgradeTipSeen, 1);
}

TEST_F(Tips, HintsSwitchedOffInTheSettingsKeepEveryTipAway) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const Played played = Play("hints_off", kHintsOff);
  const std::string& log = played.log;
  EXPECT_EQ(log.find("attempt to"), std::string::npos) << "no script failed";
  // With no player yet, the box made the first one, as Play would have.
  const size_t off = log.find("Hints off for Player");
  ASSERT_NE(off, std::string::npos) << log;
  EXPECT_LT(log.find("Adding profile Player"), off);
  EXPECT_LT(off, log.find("Entering game state map"));
  // The cabin's panel was open with its Upgrade button, where the tip would have pointed.
  EXPECT_NE(log.find("Upgrade of Cabin to Cabin2 started"), std::string::npos) << log;

  const std::vector<Pause> pauses = Pauses(log);
  ASSERT_EQ(pauses.size(), 1u) << log;
  EXPECT_EQ(pauses[0].cause, " under the HUD") << "only the pause menu held the island";
  EXPECT_EQ(played.hintsOn, 0);
  EXPECT_EQ(played.upgradeTipSeen, 0);
}

}  // namespace
