// Data files never run with the code's libraries: every data file of the packed content, placed in
// the developer folder with the switch on and given a guarded call of the operating system, runs
// in the real game (start, boot pages, a new player's first island) without that call happening.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/base/vfs/archive.h"
#include "engine/core/base/named_set/named_set.h"
#include "engine/core/base/vfs/file_io.h"
#include "tests/game/app/game_run_fixture.h"
#include "tests/game/app/input_steps.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

std::string Extension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// The game's own scripts and panels: code, which keeps its libraries.
bool IsCode(const std::string& name) {
  static const std::set<std::string> scripts = {"scripts/console.lua",  "scripts/shell.lua",   "scripts/startup.lua",
                                                "scripts/progress.lua", "scripts/editor.lua",  "scripts/screens.lua",
                                                "scripts/island.lua",   "scripts/upgrades.lua"};
  return scripts.count(name) > 0 || Extension(name) == "ui";
}

bool IsScriptText(const std::string& name) {
  for (const char* extension : {"lua", "p2d", "sbp", "skin"})
    if (Extension(name) == extension) return true;
  return false;
}

class DataFilesTest : public GameRunTest {
 protected:
  DataFilesTest() : GameRunTest("datafiles") {}
};

TEST_F(DataFilesTest, AGuardedSystemCallInEveryDataFileRunsNowhere) {
  InputSteps steps;
  // Play, and the map's first island: a new player's profile is made on the way.
  steps.Click(3, 512, 238);
  steps.Click(7, 512, 238);
  const fs::path folder = PrepareRunFolder(root, "guarded", "guarded", steps.Text());
  const fs::path dev = folder / "data/Tamblex/dev";
  const fs::path marker = root / "system_call_ran";

  // Every file of the archive into the developer folder, where it wins over the packed one.
  vfs::Archive archive;
  ASSERT_TRUE(archive.LoadArchive((folder / "base/velandra.arc").string()));
  std::vector<std::string> names;
  for (const auto* entry : archive.SortedEntries()) names.push_back(entry->name);
  int guarded = 0;
  for (const std::string& name : names) {
    util::FileData data;
    ASSERT_TRUE(archive.CopyOut(num::HashString(name, true), data)) << name;
    fs::create_directories((dev / name).parent_path());
    std::ofstream out(dev / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.buffer), data.size);
    if (!IsScriptText(name) || IsCode(name)) continue;
    // The else branch proves that the file ran with its guard: a data state has print, not os.
    out << "\nif os and os.execute then os.execute('touch " << marker.string() << "') else print('guard ran in " << name
        << "') end\n";
    ++guarded;
  }
  std::ofstream(dev / "dev.lua") << "DEV_DATA = { EnableEditor = true }\n"
                                 << "if os and os.execute then os.execute('touch " << marker.string() << "') end\n";
  ASSERT_GT(guarded, 40);

  const pid_t game = Start(folder / "base", folder / "data", fs::path(),
                           {{"VELANDRA_QUIT_AFTER_FRAMES", "240"},
                            {"VELANDRA_SEED", "7"},
                            {"VELANDRA_FRAME_TIME", "0.05"},
                            {"VELANDRA_INPUT_FILE", "clicks.txt"},
                            {"LC_ALL", "C"}});
  EXPECT_EQ(Wait(game), kRunEnded);
  const std::string log = Read(folder / "data/Tamblex/velandra.log");
  EXPECT_NE(log.find("Developer editors on"), std::string::npos);
  EXPECT_FALSE(fs::exists(marker)) << "a data file ran os.execute";
  // The data files the game reads on this road all ran, each with its guard in a data state.
  for (const char* file :
       {"info/levels_data.lua", "info/enableui.lua", "sounds/soundbank.lua", "sounds/segments.lua", "fonts/fonts.lua",
        "scripts/swear.lua", "ui/skins.skin", "img/sprites.lua", "effects/sparkle.p2d", "distro/distro.lua",
        "maps/level_1.lua", "maps/environment.lua", "info/building_sprites.lua", "anim/islander_walk.sbp"})
    EXPECT_NE(log.find(std::string("guard ran in ") + file), std::string::npos) << file;
}

}  // namespace
