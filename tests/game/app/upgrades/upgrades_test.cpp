// The upgrade offer in the real game, played by a player's clicks on the first island: the HUD's
// Upgrades button opens it, a row's Buy pays the upgrade's gold and the island learns it, the same
// row again is refused with a prompt, and the statistics of the profile count the one purchase.
#include <gtest/gtest.h>

#include <string>

#include "game/economy/profile_records.h"
#include "game/economy/resources.h"
#include "tests/game/app/game_run_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

class Upgrades : public GameRunTest {
 protected:
  Upgrades() : GameRunTest("upgrades") {}
};

// Play twice (the map's first island). Once the level runs, the HUD's Upgrades button (bottom
// right, under Pause and Menu); the first row's Buy (QuickHands, 200 gold); the same Buy again,
// refused; the prompt's OK; the offer's Close; the Upgrades button again.
const char* kUpgradeClicks =
    "5 move 512 238\n"
    "8 click 512 238\n"
    "12 move 512 238\n"
    "14 click 512 238\n"
    "45 move 922 728\n"
    "47 click 922 728\n"
    "60 move 747 177\n"
    "62 click 747 177\n"
    "70 click 747 177\n"
    "85 move 512 454\n"
    "87 click 512 454\n"
    "95 move 747 580\n"
    "97 click 747 580\n"
    "102 move 922 728\n"
    "104 click 922 728\n";
constexpr int kFrames = 110;

TEST_F(Upgrades, APlayerBuysAnUpgradeFromTheHudAndTheSameOneIsRefusedAfterwards) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path folder = PrepareRunFolder(root, "run", "upgrades", kUpgradeClicks);
  const fs::path store = StoreOf(folder, "upgrades");
  {
    VDAGameRMS rms(store.string());
    ASSERT_TRUE(rms.AddProfile("Ann", "english", "Harbour"));
    ASSERT_TRUE(rms.Save());
  }
  const pid_t pid = StartScripted(folder, kFrames);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(Wait(pid), kRunEnded);
  const std::string log = Read(folder / "data/Tamblex/velandra.log");
  size_t at = 0;
  for (const char* line :
       {"Level level_1 loaded", "with 1,000 gold", "Entering game state game",
        "Upgrades offered with 1000 gold: QuickHands 200 open", "Upgrade QuickHands bought for 200 gold",
        // The offer asks the island, by name, what it has learned.
        "Upgrades offered with 800 gold: QuickHands 200 learned", "Upgrade QuickHands refused: UPGRADE_ALREADY_LEARNED",
        // Opened again, so the prompt and the offer had closed: each blocks the
        // click under it while it is up.
        "Upgrades offered with 800 gold: QuickHands 200 learned", "Shutting down"}) {
    const size_t next = log.find(line, at);
    ASSERT_NE(next, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = next;
  }
  EXPECT_EQ(log.find("attempt to"), std::string::npos) << "no script failed";
  EXPECT_EQ(log.find("has no entry in the string table"), std::string::npos);

  VDAGameRMS saved(store.string());
  saved.Load();
  ASSERT_TRUE(saved.ProfileValid());
  // One upgrade bought for 200, in the day, map and all-time banks; it is the only spending.
  for (const int bank :
       {profile_value::kStatisticsBase + 66, profile_value::kStatisticsBase + 33, profile_value::kStatisticsBase}) {
    SCOPED_TRACE(bank);
    EXPECT_EQ(saved.GetInt(bank + 26), 1);
    EXPECT_EQ(saved.GetInt(bank + 7), 200);
    EXPECT_EQ(saved.GetInt(bank + 1), 200);
  }
  // The island left into the profile with the gold the purchase left: the island waited while the
  // offer was open, and its first seconds earn nothing.
  const saves::ProfileExtra& extra = saved.Extra().profiles[0];
  ASSERT_EQ(extra.records.size(), 1u);
  EXPECT_EQ(extra.records[0].levelName, "level_1");
  int gold = -1;
  for (const saves::ResourceSaveEntry& r : extra.records[0].resources)
    if (r.index == kResourceGold) gold = r.amount;
  EXPECT_EQ(gold, 800);
}

}  // namespace
