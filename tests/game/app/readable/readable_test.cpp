// Texts a player reads in the real game stand out from what is behind them: the hovered trophy's
// name and description on the trophy screen's sand, the high-score screen's tab on its cream
// strip, and on the first island a help tip and the hover text above the build options.
#include <gtest/gtest.h>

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
// while the hover text above the build options names what a click would do.
const char* kTip =
    "5 move 512 238\n8 click 512 238\n12 move 512 238\n14 click 512 238\n"
    "60 move 624 400\n62 click 624 400\n"
    "100 screenshot tip\n";

TEST_F(Readable, AHelpTipAndTheHoverTextStandOutFromTheirBoxes) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path shots = Play("tip", kTip, 105);
  ExpectInk(shots / "tip.bmp", {{"help tip", 420, 450, 790, 535}, {"hover text", 320, 618, 704, 650}});
}

}  // namespace
