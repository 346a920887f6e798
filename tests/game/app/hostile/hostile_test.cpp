// The real game on hostile or unusual folders: a game folder made of links to a build reads its
// own files through them, a developer's dev.lua linked out of the developer folder is refused as
// the folder's other files are, and a panel image whose body does not decode draws nothing.
// A named pipe at a path the game reads or writes in its folder holds nothing up.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/app/game_run_fixture.h"
#include "tests/game/app/input_steps.h"
#include "tests/support/png_bytes.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class HostileFolders : public GameRunTest {
 protected:
  HostileFolders() : GameRunTest("hostile") {}

  // A run folder whose game files are links into the build, as a package links its fonts to the
  // system's folder; only the configuration and the input file are its own.
  fs::path PrepareLinkedRun(const std::string& run, const std::string& input) {
    const fs::path folder = root / run;
    fs::create_directories(folder / "base");
    fs::create_directories(folder / "data/Tamblex");
    const fs::path game = VELANDRA_BINARY_DIR "/game";
    for (const char* item : {"velandra.arc", "videos", "swf", "fonts", "localization", "cursors"})
      fs::create_symlink(game / item, folder / "base" / item);
    std::ofstream(folder / "base/config.ini") << "Config = { SaveFile = '" << run << "' }\n";
    std::ofstream(folder / "base/clicks.txt") << input;
    return folder;
  }
};

// The game folder's links are followed: the language file, the font faces and the cursors are
// read, nothing refused. A panel image in the developer folder whose header reads but whose body
// does not decode is absent at the main menu: no white box where the panel's backdrop was, and
// its load lines told once.
TEST_F(HostileFolders, ALinkedGameFolderIsReadAndADamagedPanelImageDrawsNothing) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  InputSteps steps;
  steps.Add(30, "screenshot menu");
  const fs::path folder = PrepareLinkedRun("linked", steps.Text());
  const fs::path dev = folder / "data/Tamblex/dev";
  fs::create_directories(dev / "ui_img");
  std::ofstream(dev / "dev.lua") << "DEV_DATA = { EnableEditor = true }\n";
  std::vector<uint8_t> png = testing_support::EncodePng(64, 64, std::vector<uint32_t>(64 * 64, 0xFF336699));
  for (size_t i = 41; i + 12 < png.size(); ++i) png[i] = static_cast<uint8_t>(i * 37);  // the image data
  std::ofstream(dev / "ui_img/panel_bg.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

  const pid_t game = StartScripted(folder, 34);
  ASSERT_GT(game, 0);
  EXPECT_EQ(Wait(game), kRunEnded);
  const std::string log = Read(folder / "data/Tamblex/velandra.log");
  EXPECT_EQ(log.find("Refused the file"), std::string::npos) << log;
  EXPECT_NE(log.find("Entering game state MainMenu"), std::string::npos) << log;
  EXPECT_NE(log.find("Developer editors on"), std::string::npos);
  EXPECT_EQ(Count(log, "Error loading resource ui_img/panel_bg.png"), 1u) << log;
  EXPECT_EQ(Count(log, "Unable to load image ui_img/panel_bg.png into the UI sprite"), 1u) << log;

  // The main menu's panel stands at 0.3..0.7 of the width, 0.15..0.92 of the height; its left
  // margin holds nothing but its backdrop.
  const Bitmap menu = ReadBitmap(folder / "base/menu.bmp");
  ASSERT_GT(menu.width, 0);
  int white = 0, all = 0;
  for (int y = 200; y < 600; y += 4)
    for (int x = 315; x < 440; x += 4, ++all)
      if (menu.At(x, y) == 0xFFFFFF) ++white;
  EXPECT_LT(white, all / 10) << "the damaged image was drawn as a white box";
}

// A dev.lua that is a link to a plain file outside the developer folder is refused, as a link
// there that leads out is for every other file: the developer tools stay off.
TEST_F(HostileFolders, ADevSwitchLinkedOutOfTheDeveloperFolderIsRefused) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path folder = PrepareLinkedRun("devlink", "");
  const fs::path dev = folder / "data/Tamblex/dev";
  fs::create_directories(dev);
  std::ofstream(root / "outside.lua") << "DEV_DATA = { EnableEditor = true }\n";
  fs::create_symlink(root / "outside.lua", dev / "dev.lua");
  const pid_t game = Start(folder / "base", folder / "data", fs::path(),
                           {{"VELANDRA_SKIP_BOOT_PAGES", "1"}, {"VELANDRA_QUIT_AFTER_FRAMES", "2"}, {"LC_ALL", "C"}});
  ASSERT_GT(game, 0);
  EXPECT_EQ(Wait(game), kRunEnded);
  const std::string log = Read(folder / "data/Tamblex/velandra.log");
  EXPECT_NE(log.find("Refused the file " + (dev / "dev.lua").string() + ": it leads out of"), std::string::npos) << log;
  EXPECT_EQ(log.find("Developer editors on"), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(root / "outside.lua")) << "the file it leads to is left alone";
}

// A named pipe in place of a file of the game folder, with nothing at its other end: the game
// neither waits on it nor takes it away, says in its log what it could not read or write there,
// and plays on. The screenshots are F3's (its first free name) and one of the input file's.
TEST_F(HostileFolders, ANamedPipeAtAGamePathHoldsNothingUp) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  struct Case {
    const char* path;  // in the game folder
    const char* input;
    const char* line;  // what the log tells
    const char* locale = "C";
  };
  const Case cases[] = {
      {"config.ini", "", "Unable to load file config.ini: it is a folder, a pipe or a device, not a file"},
      {"velandra.arc", "", "Unable to load archive velandra.arc"},
      // The player's language is looked for before its table is read.
      {"localization/japanese.bin", "", "Language 'japanese' has no string table, using english", "ja_JP.UTF-8"},
      {"localization/english.bin", "",
       "Unable to load file localization/english.bin: it is a folder, a pipe or a device, not a file"},
      {"fonts/faces.lua", "", "Unable to load file fonts/faces.lua: it is a folder, a pipe or a device, not a file"},
      {"fonts/DejaVuSans.ttf", "", "font file fonts/DejaVuSans.ttf is a folder, a pipe or a device, not a file"},
      {"swf/shapes.swf", "", "Can't create a movie Instance from flash file swf/shapes.swf"},
      {"cursors/cursor_Build.ani", "",
       "Unable to load file cursors/cursor_Build.ani: it is a folder, a pipe or a device, not a file"},
      {"screenshot_1.bmp", "10 key 114\n", "Unable to take screenshot: screenshot_1.bmp is a named pipe"},
      {"shot.bmp", "10 screenshot shot\n", "Unable to take screenshot: shot.bmp is a named pipe"},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const fs::path folder = PrepareRunFolder(root, "pipe" + std::to_string(run++), "pipe", c.input);
    CopyGameFolder(folder / "base");
    std::ofstream(folder / "base/config.ini") << "Config = { SaveFile = 'pipe' }\n";
    const fs::path pipe = folder / "base" / c.path;
    fs::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0) << pipe;
    // A game held by the pipe is ended by the alarm, which outlives the exec.
    const pid_t game = Start(folder / "base", folder / "data", fs::path(),
                             {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                              {"VELANDRA_QUIT_AFTER_FRAMES", "30"},
                              {"VELANDRA_FRAME_TIME", "0.05"},
                              {"VELANDRA_INPUT_FILE", "clicks.txt"},
                              {"LC_ALL", c.locale}},
                             [] { alarm(120); });
    ASSERT_GT(game, 0);
    EXPECT_EQ(Wait(game), kRunEnded) << "held by the pipe";
    const std::string log = Read(folder / "data/Tamblex/velandra.log");
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
    EXPECT_NE(log.find("Shutting down"), std::string::npos);
    EXPECT_TRUE(fs::is_fifo(pipe)) << "the pipe is left where it was";
  }
}

}  // namespace
