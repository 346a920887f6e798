// Texts a player reads in the real game stand out from what is behind them: the hovered trophy's
// name and description on the trophy screen's sand, the high-score screen's tab on its cream
// strip, and on the first island a help tip and the hover text above the build options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/game/app/game_run_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

const char* kSaveFile = "readabletest";

struct Region {
  const char* name;
  int x0, y0, x1, y1;
};

// The ink of a readable text in the region.
int InkPixels(const Bitmap& shot, const Region& r) { return InkPixels(shot, r.x0, r.y0, r.x1, r.y1); }

class Readable : public GameRunTest {
 protected:
  Readable() : GameRunTest("readable") {}

  // A run with no store, at frames of 0.05 s; the folder its screenshots are in.
  fs::path Play(const std::string& run, const std::string& clicks, int frames) {
    const fs::path folder = PrepareRunFolder(root, run, kSaveFile, clicks);
    const pid_t pid = StartScripted(folder, frames);
    EXPECT_GT(pid, 0);
    if (pid > 0) {
      EXPECT_EQ(Wait(pid), kRunEnded);
    }
    return folder / "base";
  }

  static void ExpectInk(const fs::path& shotFile, const std::vector<Region>& regions) {
    const Bitmap shot = ReadBitmap(shotFile);
    ASSERT_EQ(shot.width, 1024) << shotFile;
    // A short word in the sample's small font inks well over a hundred pixels.
    for (const Region& r : regions) EXPECT_GT(InkPixels(shot, r), 100) << r.name;
  }
};

// The main menu's Trophies; the pointer rests on the first trophy, whose name and description show
// below the row; Back, then the menu's High scores.
const char* kScreens =
    "5 move 512 615\n8 click 512 615\n"
    "50 move 129 163\n70 screenshot trophy\n"
    "72 move 512 669\n74 click 512 669\n"
    "110 move 512 400\n112 click 512 400\n"
    "180 screenshot highscore\n";

TEST_F(Readable, TheTrophyAndHighScoreScreensTextsStandOutFromTheirBackground) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path shots = Play("screens", kScreens, 190);
  ExpectInk(shots / "trophy.bmp", {{"trophy name", 205, 515, 819, 553}, {"trophy description", 205, 553, 819, 591}});
  ExpectInk(shots / "highscore.bmp", {{"local tab", 123, 96, 328, 134}});
}

// Play and the first island; a click on its cabin brings up the tip on the cabin's Upgrade button,
// while the hover text above the build options names what a click would do. Then the goal list
// (the list icon among the tools) and its "About the goal".
const char* kTip =
    "5 move 512 238\n8 click 512 238\n12 move 512 238\n14 click 512 238\n"
    "60 move 624 400\n62 click 624 400\n"
    "100 screenshot tip\n"
    "102 move 176 713\n104 click 176 713\n110 move 600 600\n120 screenshot goals\n"
    "122 move 215 516\n124 click 215 516\n130 move 600 600\n140 screenshot goal\n";

TEST_F(Readable, AHelpTipAndTheHoverTextStandOutFromTheirBoxes) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path shots = Play("tip", kTip, 145);
  ExpectInk(shots / "tip.bmp", {{"help tip", 420, 450, 790, 535}, {"hover text", 320, 618, 704, 650}});
  // The goal list of Palm Cove holds its six goals and none of Coral Bay's, left of the advisor's
  // popup; "About the goal" opens the current goal's long text.
  const Bitmap goals = ReadBitmap(shots / "goals.bmp");
  ASSERT_EQ(goals.width, 1024);
  for (int row = 1; row <= 8; ++row) {
    const int y = static_cast<int>((0.2 + 0.05 + 0.04 * (row - 1)) * 768);
    EXPECT_EQ(DarkPixels(goals, 102, y, 133, y + 26) > 20, row <= 6) << "check box of row " << row;
  }
  ExpectInk(shots / "goal.bmp", {{"goal's long text", 143, 230, 480, 262}});
  EXPECT_NE(Read(shots.parent_path() / "data/Tamblex/velandra.log").find("Current goal shown: L1_KITCHEN"),
            std::string::npos);
}

// Pixels of the sand: the menus' beach, on which white letters do not read.
int SandPixels(const Bitmap& shot, int x0, int y0, int x1, int y1) {
  int count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = shot.At(x, y);
      const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF), b = static_cast<int>(p & 0xFF);
      count += r > 200 && g > 170 && b < 190 && r > b + 40;
    }
  return count;
}

// The main menu's Options, and on the options screen Back, the pointer then away from every
// button: back on the menu no button is lit. Then Settings and its Credits: the lines roll up from
// the bottom edge over open sea.
const char* kMenuAndCredits =
    "5 move 512 346\n8 click 512 346\n"
    "50 move 512 292\n52 click 512 292\n"
    "60 move 1000 750\n100 screenshot menu_back\n"
    "102 move 512 292\n104 click 512 292\n"
    "125 move 512 622\n127 click 512 622\n"
    "135 move 1000 750\n200 screenshot credits\n";

TEST_F(Readable, AButtonThePointerLeftIsNotLitAndTheCreditsRollOverTheSea) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path shots = Play("menu_credits", kMenuAndCredits, 205);
  const Bitmap menu = ReadBitmap(shots / "menu_back.bmp"), credits = ReadBitmap(shots / "credits.bmp");
  ASSERT_EQ(menu.width, 1024);
  ASSERT_EQ(credits.width, 1024);
  // Options looks as Play does: at rest.
  EXPECT_NEAR(FaceLevel(menu, 460, 333, 564, 359), FaceLevel(menu, 460, 227, 564, 251), 30);
  EXPECT_EQ(SandPixels(credits, 0, 0, 1024, 768), 0);
  ExpectInk(shots / "credits.bmp", {{"credits", 0, 0, 1024, 768}});
}

}  // namespace
