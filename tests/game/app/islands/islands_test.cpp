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

class Islands : public GameRunTest {
 protected:
  Islands() : GameRunTest("islands") {}

  // The game played to its end at frames of `frameTime`; its log, and the store it left.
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
      << "Coral Bay was resumed\n" << log;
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

}  // namespace
