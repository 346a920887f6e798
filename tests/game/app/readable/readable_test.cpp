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

// A screenshot the game saved, read as 0xRRGGBB by pixel counted from the top.
struct Shot {
  std::string bytes;
  int width = 0, height = 0, bytesPerPixel = 0;
  size_t offset = 0, stride = 0;
  uint32_t At(int x, int y) const {
    const size_t i = offset + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x * bytesPerPixel);
    auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + k])); };
    return (byte(2) << 16) | (byte(1) << 8) | byte(0);
  }
};

Shot ReadShot(const fs::path& path) {
  Shot s;
  s.bytes = Read(path);
  if (s.bytes.size() < 54 || s.bytes.compare(0, 2, "BM") != 0) return s;
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(s.bytes[at + static_cast<size_t>(k)]);
    return v;
  };
  s.offset = u32(10);
  s.width = static_cast<int>(u32(18));
  s.height = static_cast<int>(u32(22));
  s.bytesPerPixel = (static_cast<unsigned char>(s.bytes[28]) | static_cast<unsigned char>(s.bytes[29]) << 8) / 8;
  s.stride = (static_cast<size_t>(s.width * s.bytesPerPixel) + 3) & ~size_t(3);
  if (s.bytesPerPixel < 3 || s.bytes.size() < s.offset + s.stride * static_cast<size_t>(s.height)) s.width = 0;
  return s;
}

struct Region {
  const char* name;
  int x0, y0, x1, y1;
};

// Pixels of the region whose brightness lies at least a quarter of the scale from the region's
// commonest brightness (its background): the ink of a readable text. White letters on cream
// stay below that.
int InkPixels(const Shot& shot, const Region& r) {
  std::map<int, int> histogram;
  std::vector<int> levels;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      const uint32_t p = shot.At(x, y);
      const int level = static_cast<int>(0.299 * (p >> 16 & 0xFF) + 0.587 * (p >> 8 & 0xFF) + 0.114 * (p & 0xFF));
      levels.push_back(level);
      ++histogram[level / 8];
    }
  int background = 0, most = 0;
  for (const auto& [bucket, count] : histogram)
    if (count > most) most = count, background = bucket * 8 + 4;
  int ink = 0;
  for (const int v : levels) ink += std::abs(v - background) >= 64;
  return ink;
}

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
    const Shot shot = ReadShot(shotFile);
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
