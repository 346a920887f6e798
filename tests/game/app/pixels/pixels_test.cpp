// The pictures of the running game, pinned: the real game on its packed content draws through the
// real GL renderer on a hidden window, and screenshots read back from the back buffer are compared
// with the pixels it drew before the renderer gathered its draws into runs. Every change to how
// the frame is drawn (the order of draws, their states, how their vertices reach GL) must leave
// these pictures exactly as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/game/app/game_run_fixture.h"

namespace {

using namespace shell_test;

// Play, the map's first island, and the stage summary's Continue (its first goal is met at once).
const char* kToTheIsland =
    "5 move 512 238\n8 click 512 238\n12 move 512 238\n14 click 512 238\n"
    "60 move 512 669\n62 click 512 669\n90 move 512 669\n92 click 512 669\n150 move 900 700\n";

struct Shot {
  const char* name;
  int frame;
  uint64_t hash;  // of the pixels the game drew before its draws went in runs
};

// FNV-1a over the colours of every pixel, rows from the top: one number that any changed pixel
// changes.
uint64_t PixelHash(const std::string& bmp, int& width, int& height) {
  width = height = 0;
  if (bmp.size() < 54 || bmp.compare(0, 2, "BM") != 0) return 0;
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bmp[at + static_cast<size_t>(k)]);
    return v;
  };
  const size_t offset = u32(10);
  const int w = static_cast<int>(u32(18)), h = static_cast<int>(u32(22));
  const int bytesPerPixel = (static_cast<unsigned char>(bmp[28]) | static_cast<unsigned char>(bmp[29]) << 8) / 8;
  if (w <= 0 || h <= 0 || (bytesPerPixel != 3 && bytesPerPixel != 4)) return 0;
  const size_t stride = (static_cast<size_t>(w * bytesPerPixel) + 3) & ~static_cast<size_t>(3);
  if (bmp.size() < offset + stride * static_cast<size_t>(h)) return 0;
  uint64_t hash = 1469598103934665603ull;
  for (int y = 0; y < h; ++y) {
    const size_t row = offset + static_cast<size_t>(h - 1 - y) * stride;
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        hash ^= static_cast<unsigned char>(bmp[row + static_cast<size_t>(x * bytesPerPixel + c)]);
        hash *= 1099511628211ull;
      }
  }
  width = w;
  height = h;
  return hash;
}

class Pixels : public GameRunTest {
 protected:
  Pixels() : GameRunTest("pixels") {}

  // Runs the game to the last shot's frame with the developer folder given (or none) and checks
  // every shot's pixels. A shot that differs is kept beside the test for a look. The profiler
  // runs too: log, when given, receives the game's log with its report.
  void CheckRun(const std::string& run, const char* devFolder, const std::vector<Shot>& shots,
                std::string* log = nullptr, const std::string& moreInput = "") {
    const fs::path game = VELANDRA_BINARY_DIR "/game";
    if (!fs::exists(game / "velandra.arc")) GTEST_SKIP() << "no packed content";
    const fs::path folder = root / run;
    fs::create_directories(folder / "base");
    fs::create_directories(folder / "data/Tamblex");
    for (const char* item : {"velandra.arc", "config.ini", "fonts", "localization", "cursors"})
      if (fs::exists(game / item)) fs::copy(game / item, folder / "base" / item, fs::copy_options::recursive);
    if (devFolder)
      fs::copy(fs::path(VELANDRA_SOURCE_DIR) / devFolder, folder / "data/Tamblex/dev", fs::copy_options::recursive);
    std::string input = kToTheIsland + moreInput;
    int last = 0;
    for (const Shot& shot : shots) {
      input += std::to_string(shot.frame) + " screenshot " + shot.name + "\n";
      last = std::max(last, shot.frame);
    }
    std::ofstream(folder / "base/clicks.txt") << input;
    const pid_t pid = Start(folder / "base", folder / "data", fs::path(),
                            {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                             {"VELANDRA_QUIT_AFTER_FRAMES", std::to_string(last + 2)},
                             {"VELANDRA_SEED", "7"},
                             {"VELANDRA_FRAME_TIME", "0.1"},
                             {"VELANDRA_INPUT_FILE", "clicks.txt"},
                             {"VELANDRA_PROFILE", "1"},
                             {"LC_ALL", "C"}});
    ASSERT_GT(pid, 0);
    ASSERT_EQ(Wait(pid), kRunEnded) << Read(folder / "data/Tamblex/velandra.log");
    if (log) *log = Read(folder / "data/Tamblex/velandra.log");
    for (const Shot& shot : shots) {
      SCOPED_TRACE(run + ", " + shot.name + " at frame " + std::to_string(shot.frame));
      const fs::path file = folder / "base" / (std::string(shot.name) + ".bmp");
      int width = 0, height = 0;
      const uint64_t hash = PixelHash(Read(file), width, height);
      ASSERT_EQ(width, 1024);
      ASSERT_EQ(height, 768);
      if (hash != shot.hash) {
        const fs::path kept = fs::path(VELANDRA_BINARY_DIR) / "Testing" / ("pixels_" + run + "_" + shot.name + ".bmp");
        fs::create_directories(kept.parent_path());
        fs::copy_file(file, kept, fs::copy_options::overwrite_existing);
        ADD_FAILURE() << "the picture changed: its pixel hash is 0x" << std::hex << hash << ", was 0x" << shot.hash
                      << "; kept as " << kept;
      }
    }
  }
};

// The stock first island: the main menu's widgets and backdrop, the island's ground, buildings
// and HUD, and a few seconds later its first guests walking.
// Since the game's window lost the depth buffer it never used (its framebuffer was asked for after
// the window was made, so SDL's defaults stood), the software rasteriser takes its faster paths
// (most likely it is no longer cutting triangles at the window's edges first that shows): against
// the pictures drawn with the depth buffer, 4 pixels of "island" and 1 of "guests" differ, all in
// the HUD's top right corner, by one step in one channel. The main menu's note is a frame taller, so
// that both lines of its text stand inside it, and the menu's panel taller, so that the note stands
// inside the panel. The HUD's Upgrades button, under Pause and Menu,
// and the road-clearing, Plants and jungle buttons above the tools are in every level picture. The
// hover text above the build options stands on a box of the deep sea ("island"), and the advisor's
// close mark stands clear of the island's edge-scroll margin. The cabins, the workshop, the
// laundry and the café stand on their own tiles, no longer over the row below ("island", "guests";
// the café's pixels, half behind the build option's preview, are all that changed when it was
// lifted). Since the atlas holds only the seen part of each island image, its images sit elsewhere
// in it: 7 pixels of "guests", in one column of a stretched image, differ by one step in one
// channel. Since GL's viewport reaches past the window's edges, the rasteriser no longer cuts the
// triangles that cross them: 9 pixels of "island" and 4 of "guests" differ by one or two steps, all
// in the HUD's top right corner, where its pieces reach over the edge; the menu is unchanged. The
// kitchen's preview describes the kitchen itself, and its cost row is laid out wider ("island",
// "guests"); the preview's panel is wider, so its revenue and factor share a line.
TEST_F(Pixels, TheSampleLevelLooksAsItDid) {
  CheckRun("sample", nullptr,
           {{"menu", 2, 0x6dfab2509a608040ull},
            {"island", 100, 0x033a34b860ed969full},
            {"guests", 200, 0xc648ae3955f6057cull}});
}

// The busy island of the frame benchmark: 180 buildings along a street grid and guests arriving
// fast, so the island's depth-sorted list, critters and their bones fill the picture. Since the
// island's images share atlas textures, a filtered sample between two texels weighs them by a
// coordinate rounded in the atlas rather than in the image's own texture: against the pictures
// drawn from the images' own textures, 13 pixels of "start" and 1 of "crowd" differ, by at most
// one step in each channel. Without the depth buffer (see above), 2 pixels of "start" and 4 of
// "crowd" differ again by one step in one channel, in the HUD's top right corner and on its
// bottom edge. "start" shows the hover text on its deep-sea box, and both the stalls' goal as
// "Build 2 stall(s)". Its guard houses, kitchens, laundries, cabins, workshop and cafés stand on
// their own tiles, no longer over the street below (the three cafés' columns are all that changed
// when they were lifted). With only the seen parts of the images in the atlas (see above), 2
// pixels of "start" and 3 of "crowd" differ by one step in one channel. With the triangles over
// the window's edges no longer cut (see above), 3 pixels of each differ by one or two steps, in the
// HUD's top right corner and along the window's edges. The kitchen's preview describes the kitchen
// itself, its cost row laid out wider ("start"), and the met goal's box carries a tick ("crowd").
// The notices' stack stands where its panel lays it out, right of the middle: "start" shows two
// notices there.
TEST_F(Pixels, TheBusyLevelLooksAsItDid) {
  std::string log;
  CheckRun("busy", "bench/game/busy/dev",
           {{"start", 100, 0xd82a0a7497ebdd29ull}, {"crowd", 300, 0x2514b0b379139e69ull}}, &log);
  // Hundreds of buildings, guests and bones, yet the island reaches GL in a few runs (ground,
  // objects, text...): it took about 1,100 while each image had a texture of its own.
  std::smatch draws;
  ASSERT_TRUE(std::regex_search(log, draws, std::regex("  IslandDrawCalls: [0-9]+, [0-9.]+, ([0-9]+)"))) << log;
  EXPECT_LE(std::stoi(draws[1]), 30) << "draws in the island's busiest frame";
}

// The camera moves the island's ground under the HUD: while the mouse rests on the right edge the
// view scrolls every frame, and the ground, its roads and the sea are drawn anew each time; once
// the view stands still again, the frames show the copy of them that the renderer keeps. Both
// pictures are those the game drew before it kept any copy. The café stands on its own tiles in
// both, no longer over the row below (its pixels are all that changed when it was lifted). With the
// triangles over the window's edges no longer cut (see above), 8 pixels of "moving" and 7 of
// "standing" differ by one or two steps, in the HUD's top right corner. The kitchen's preview
// describes the kitchen itself, its cost row laid out wider, its panel wider (both).
TEST_F(Pixels, TheIslandLooksAsItDidWhileTheCameraMovesAndOnceItStands) {
  std::string log;
  CheckRun("scroll", nullptr, {{"moving", 166, 0xfd8b2a6fae8dd153ull}, {"standing", 190, 0x5358e857472789d7ull}}, &log,
           "160 move 1023 400\n170 move 512 400\n");
  std::smatch shown;
  ASSERT_TRUE(std::regex_search(log, shown, std::regex("  ShownBackdrops: ([0-9]+),"))) << log;
  EXPECT_GT(std::stoi(shown[1]), 0) << "frames whose ground came from the kept copy";
}

}  // namespace
