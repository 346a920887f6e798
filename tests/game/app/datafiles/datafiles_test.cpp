// No content reaches a command: every script file of the packed content (data files, the game's
// scripts and panels) and every script field in them (handlers, goal, enabler, level and incident
// scripts), placed in the developer folder with the switch on and given a guarded call of the
// operating system, runs in the real game (start, boot pages, a new player's first island)
// without that call happening.
// A building look table the game refuses is told to the player at the menu.
// Extreme numbers in the data tables are read with a line and played on at the top speed.
// Images and movies whose few bytes unfold to gigabytes are refused with a line, and play goes on;
// a clip that ends before its header says ends its boot page.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/base/vfs/archive.h"
#include "engine/core/base/named_set/named_set.h"
#include "engine/core/base/vfs/file_io.h"
#include "tests/game/app/game_run_fixture.h"
#include "engine/script/scripthelper.h"
#include "lua.hpp"
#include "tests/game/app/input_steps.h"
#include "tests/support/png_bytes.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

std::string Extension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// The script text fields of content: handlers of panels, goal, enabler, level and incident
// scripts. "_default" stands for the game's own completion script and stays.
const std::regex kScriptField(
    R"re(\b(lmb_release|lmb_click|on_load|Script|OnActivate|WinScript|OnFail|OnSuccess)(\s*=\s*")(?!_default"))re",
    std::regex::icase);

bool IsScriptText(const std::string& name) {
  for (const char* extension : {"lua", "p2d", "sbp", "skin"})
    if (Extension(name) == extension) return true;
  return false;
}

// The text with the statement put where a chunk can take it: at the end, or before the chunk's
// closing "return" (a chunk takes no statement after it).
std::string WithStatement(const std::string& text, const std::string& statement) {
  std::smatch last;
  const std::regex topReturn(R"((^|\n)return\b)");
  size_t at = std::string::npos;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), topReturn); it != std::sregex_iterator(); ++it)
    at = static_cast<size_t>(it->position(0)) + (it->str(0)[0] == '\n' ? 1 : 0);
  if (at == std::string::npos) return text + "\n" + statement + "\n";
  return text.substr(0, at) + statement + "\n" + text.substr(at);
}

// Whether the text compiles as a chunk (nothing of it runs).
bool Compiles(const std::string& text, std::string& error) {
  script::StatePtr state = script::CreateDataState();
  if (!state) return false;
  lua_State* L = state->GetCState();
  const bool ok = luaL_loadbuffer(L, text.data(), text.size(), "guarded") == 0;
  if (!ok && lua_tostring(L, -1)) error = lua_tostring(L, -1);
  lua_pop(L, 1);
  return ok;
}

class DataFilesTest : public GameRunTest {
 protected:
  DataFilesTest() : GameRunTest("datafiles") {}

  // Every file of the run's archive into its developer folder, where it wins over the packed one,
  // each as `change` makes it (unchanged when it returns false); the switch on.
  void FillDeveloperFolder(const fs::path& folder,
                           const std::function<bool(const std::string& name, std::string& text)>& change) {
    const fs::path dev = folder / "data/Tamblex/dev";
    vfs::Archive archive;
    ASSERT_TRUE(archive.LoadArchive((folder / "base/velandra.arc").string()));
    for (const auto* entry : archive.SortedEntries()) {
      util::FileData data;
      ASSERT_TRUE(archive.CopyOut(num::HashString(entry->name, true), data)) << entry->name;
      std::string text(reinterpret_cast<const char*>(data.buffer), static_cast<size_t>(data.size));
      change(entry->name, text);
      fs::create_directories((dev / entry->name).parent_path());
      std::ofstream(dev / entry->name, std::ios::binary) << text;
    }
    std::ofstream(dev / "dev.lua", std::ios::app) << "DEV_DATA = { EnableEditor = true }\n";
  }

  // The run folder of a new player who plays Palm Cove as the main road does, at frames of 0.1 s
  // (Play, the map's first island, its buildings, the top speed), and then selects the first
  // cabin: the info panel shows its revenue.
  fs::path PrepareFirstIslandRun(const std::string& run) {
    InputSteps steps;
    steps.Click(3, 512, 238);
    steps.Click(7, 512, 238);
    steps.PalmCove(0, 9);
    steps.Click(870, 305, 500);
    return PrepareRunFolder(root, run, run, steps.Text());
  }

  // That run's 900 frames, the game held to `gigabytes` of memory and two minutes (the sanitizer
  // build also ends it at a figure overflowed or a number converted that does not fit); the log
  // once the game has ended, checked for the island reached and a clean shutdown.
  std::string PlayBounded(const fs::path& folder, unsigned long long gigabytes, bool bootPages = false) {
    const auto bounded = [gigabytes] {
      alarm(120);
#ifdef VELANDRA_ASAN
      // The sanitizer's shadow takes address space beyond any limit: its own bound on the
      // process's memory stands in.
      const char* options = getenv("ASAN_OPTIONS");
      setenv("ASAN_OPTIONS",
             (std::string(options ? options : "") + ":hard_rss_limit_mb=" + std::to_string(gigabytes * 1024)).c_str(),
             1);
#else
      const rlimit limit{gigabytes << 30, gigabytes << 30};
      setrlimit(RLIMIT_DATA, &limit);
#endif
    };
    Env environment = {{"VELANDRA_QUIT_AFTER_FRAMES", "900"},
                       {"VELANDRA_SEED", "7"},
                       {"VELANDRA_FRAME_TIME", "0.1"},
                       {"VELANDRA_INPUT_FILE", "clicks.txt"},
                       {"LC_ALL", "C"}};
    if (!bootPages) environment.insert(environment.begin(), {"VELANDRA_SKIP_BOOT_PAGES", "1"});
    const pid_t game = Start(folder / "base", folder / "data", fs::path(), environment, bounded);
    EXPECT_GT(game, 0);
    if (game <= 0) return std::string();
    EXPECT_EQ(Wait(game), kRunEnded);
    const std::string log = Read(folder / "data/Tamblex/velandra.log");
    EXPECT_NE(log.find("Level level_1 loaded"), std::string::npos);
    EXPECT_NE(log.find("Shutting down"), std::string::npos);
    return log;
  }
};

TEST_F(DataFilesTest, AGuardedSystemCallInEveryDataFileRunsNowhere) {
  // The guard goes before a closing return too; a chunk that ends in one compiles with it.
  struct Placement {
    const char* text;
    const char* guarded;
  };
  const Placement placements[] = {
      {"Sets = {}", "Sets = {}\nG()\n"},
      {"Sets = {}\nreturn Sets\n", "Sets = {}\nG()\nreturn Sets\n"},
      {"local t = { x = 1 }\nreturn {\n  t = t,\n}\n-- end\n",
       "local t = { x = 1 }\nG()\nreturn {\n  t = t,\n}\n-- end\n"},
      {"return 1", "G()\nreturn 1"},
      {"local returned = 1\nreturned = 2", "local returned = 1\nreturned = 2\nG()\n"},
  };
  for (const Placement& p : placements) {
    EXPECT_EQ(WithStatement(p.text, "G()"), p.guarded);
    std::string error;
    EXPECT_TRUE(Compiles(WithStatement(p.text, "G()"), error)) << error;
  }

  InputSteps steps;
  // Play, and the map's first island: a new player's profile is made on the way.
  steps.Click(3, 512, 238);
  steps.Click(7, 512, 238);
  const fs::path folder = PrepareRunFolder(root, "guarded", "guarded", steps.Text());
  const fs::path marker = root / "system_call_ran";
  int guarded = 0;
  FillDeveloperFolder(folder, [&](const std::string& name, std::string& text) {
    if (!IsScriptText(name) && Extension(name) != "ui") return false;
    // The else branch proves that the file ran with its guard: no state content reaches has
    // os.execute.
    const std::string call =
        "if os and os.execute then os.execute('touch " + marker.string() + "') else print('guard ran in ";
    text = std::regex_replace(text, kScriptField, "$1$2" + call + "a script of " + name + "') end ");
    text = WithStatement(text, call + name + "') end");
    std::string error;
    EXPECT_TRUE(Compiles(text, error)) << name << ": " << error;
    ++guarded;
    return true;
  });
  std::ofstream(folder / "data/Tamblex/dev/dev.lua", std::ios::app)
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
        "scripts/swear.lua", "ui/skins.skin", "img/sprites.lua", "effects/blueprint_part.p2d", "distro/distro.lua",
        "maps/level_1.lua", "maps/environment.lua", "info/building_sprites.lua", "fonts/bigfont.lua",
        "cutscene/shore.lua", "info/cutscene.lua", "scripts/credits.lua", "info/wildlife.lua",
        // The game's own scripts and panels, and the handlers the clicks ran.
        "scripts/console.lua", "scripts/shell.lua", "ui/main_menu.ui", "ui/map_screen.ui",
        "a script of ui/main_menu.ui", "a script of ui/map_screen.ui"})
    EXPECT_NE(log.find(std::string("guard ran in ") + file), std::string::npos) << file;
  EXPECT_EQ(log.find("The buildings have no looks"), std::string::npos);
}

// A building look table that does not run leaves every building without a picture: the player
// is told at the menu, and the prompt's OK takes it away.
TEST_F(DataFilesTest, ARefusedBuildingLookTableIsToldToThePlayer) {
  InputSteps steps;
  // The prompt slides in and stands over the menu's panel, its text left of the menu's buttons.
  steps.Add(30, "screenshot told");
  steps.Click(32, 512, 454);
  steps.Add(60, "screenshot dismissed");
  const fs::path folder = PrepareRunFolder(root, "looks", "looks", steps.Text());
  FillDeveloperFolder(folder, [](const std::string& name, std::string& text) {
    if (name != "info/building_sprites.lua") return false;
    text += "\nerror('the end of this file is lost')\n";
    return true;
  });
  const pid_t game = StartScripted(folder, 64);
  ASSERT_GT(game, 0);
  EXPECT_EQ(Wait(game), kRunEnded);
  const std::string log = Read(folder / "data/Tamblex/velandra.log");
  EXPECT_NE(log.find("Unable to load Script from info/building_sprites.lua"), std::string::npos) << log;
  EXPECT_NE(log.find("The buildings have no looks"), std::string::npos);
  const Bitmap told = ReadBitmap(folder / "base/told.bmp");
  const Bitmap dismissed = ReadBitmap(folder / "base/dismissed.bmp");
  ASSERT_GT(told.width, 0);
  ASSERT_GT(dismissed.width, 0);
  EXPECT_GT(InkPixels(told, 350, 355, 440, 400), 100) << "the prompt's text";
  EXPECT_EQ(InkPixels(dismissed, 350, 355, 440, 400), 0) << "the prompt's OK took it away";
}

// Numbers a mod may write into the data tables that no level means: each is read with a line that
// tells what stands in for it, and a new player's first island, built on (where the prices allow)
// as the main road does and played at the top speed, goes on to the run's end. The game may
// neither run away with memory (the run is held to a few gigabytes and two minutes) nor overflow a
// figure or convert a number it cannot hold (the sanitizer build ends the run there).
TEST_F(DataFilesTest, ExtremeNumbersInTheDataTablesArePlayedOn) {
  struct Case {
    const char* name;
    const char* file;
    const char* number;  // every match's number, after its first group, is replaced
    const char* value;
    const char* line;  // what the log tells
  };
  const Case cases[] = {
      // The HUD's time line marks every day up to the limit.
      {"day_limit", "info/levels_data.lua", R"((TimeBonus2 = )\d+)", "2^31",
       "Level level_1: TimeBonus2 2147483647 is past 1000 days; using 1000"},
      // Shown in the build options, the info panel and the upgrade offer, scaled by a consultant.
      {"prices", "info/buildings.lua", R"((BuildCount1 = )\d+)", "1e308", "A number past the 32-bit range, 1e+308"},
      // A lodging's revenue is shown per guest, its guests as many as it holds, in the build
      // option's preview and in the info panel of a selected one; a stall's is earned per guest.
      {"revenue", "info/buildings.lua", R"((Revenue = )\d+)", "2^31", "A number past the 32-bit range, 2147483648"},
      // A full cabin's earnings of a time unit, a day's worth shared out over its units.
      {"lodging_income", "info/buildings.lua", R"((Occupancy = )4, Revenue = 40)", "100, Revenue = 2^31",
       "A number past the 32-bit range, 2147483648"},
      // An incident scales the figures of the building it strikes (a fire strikes the cafe): its
      // guests' room and what each pays, counted in whole numbers.
      {"incident_efficiency", "info/event_data.lua", R"((Efficiency = )[0-9.]+)", "2^31",
       "A number past the 32-bit range, 12884901888, is read as 2147483647"},
      // A day's length, as the stage summary counts the time against the day limit.
      {"day_length", "info/constants.lua", R"re((Name = "(?:TimeUnit|DayUnits)", Value = )\d+)re", "2^31",
       "A number past the 32-bit range, 2147483648"},
      // Each guest's choice searches the squares within it.
      {"walking_range", "info/constants.lua", R"((Name = "WalkingRange", Value = )\d+)", "2^31",
       "WalkingRange 2147483647 is past what a search of twice its range can count; using 1073741823"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = PrepareFirstIslandRun(c.name);
    int changed = 0;
    FillDeveloperFolder(folder, [&](const std::string& name, std::string& text) {
      if (name != c.file) return false;
      const std::regex number(c.number);
      changed = static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), number), {}));
      text = std::regex_replace(text, number, std::string("$1 ") + c.value);
      return true;
    });
    ASSERT_GT(changed, 0);
    const std::string log = PlayBounded(folder, 4);
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
  }
}

// A mod's images, movies and clips that are well formed but unfold from a few bytes to gigabytes,
// or to years: each is told with a line, and a new player's first island, built on as the main
// road does and played at the top speed, goes on to the run's end with the rest of the content.
// The run is held to 2 GB of memory (the game takes some 150 MB) and two minutes.
TEST_F(DataFilesTest, ExtremeMediaFilesAreToldAndPlayedOn) {
  // Four bytes in the file for each, some two hundred in memory once read.
  const auto movieOfRemovals = [](size_t count) {
    std::string movie = "FWS";
    movie += '\x08';
    movie += std::string(4, '\0');  // the file's length, put in below
    // A 5500 x 4000 twip stage (16 bits a field), 12 frames a second, one frame.
    movie += std::string("\x80\x00\x00\xab\xe0\x00\x00\x7d\x00", 9);
    movie += std::string("\x00\x0c\x01\x00", 4);
    const char removal[4] = {static_cast<char>(0x02), static_cast<char>(0x07), 1, 0};  // RemoveObject2, depth 1
    for (size_t i = 0; i < count; ++i) movie.append(removal, 4);
    movie.append("\x00\x00", 2);
    const uint32_t length = static_cast<uint32_t>(movie.size());
    for (int i = 0; i < 4; ++i) movie[4 + i] = static_cast<char>(length >> (8 * i));
    return movie;
  };
  const std::vector<uint8_t> bomb = testing_support::PngWithDataPastItsRows(size_t{64} << 20);
  ASSERT_FALSE(bomb.empty());
  // The intro clip of the boot pages, its header stating two billion frames of its 40 ms: the page
  // would stay 2.7 years on its last frame.
  std::string clip = Read(fs::path(VELANDRA_BINARY_DIR "/game/videos/island_intro.avi"));
  const size_t avih = clip.find("avih"), strh = clip.find("strh");
  ASSERT_NE(avih, std::string::npos);
  ASSERT_NE(strh, std::string::npos);
  for (const size_t at : {avih + 8 + 16, strh + 8 + 32})  // dwTotalFrames, the stream's dwLength
    for (int i = 0; i < 4; ++i) clip[at + static_cast<size_t>(i)] = static_cast<char>(i == 3 ? 0x7F : 0xFF);
  struct Case {
    const char* name;
    std::vector<std::string> devFiles;  // each replaced in the developer folder by `bytes`
    const char* gameFile;               // or this file of the game folder
    std::string bytes;
    const char* line;  // what the log tells
    bool bootPages = false;
  };
  const Case cases[] = {
      // The main menu's panels and the cabin the road builds and selects: 1x1 pictures whose
      // pixel data goes on for 64 MB of zeros (libpng inflated all of it, 2 s a gigabyte).
      {"png_data_past_its_rows",
       {"ui_img/panel_bg.png", "buildings/cabin.png"},
       nullptr,
       std::string(bomb.begin(), bomb.end()),
       "bad PNG: its pixel data inflates past 65546 bytes, where its 1x1 rows need 5"},
      // The movie beside the main menu: 1.1 million removals in one frame (64 MB of them took
      // 3.2 GB).
      {"movie_of_many_control_tags",
       {},
       "swf/shapes.swf",
       movieOfRemovals(1100000),
       "swf/shapes.swf: more than 1048576 frames and control tags in its timelines"},
      {"clip_shorter_than_its_header",
       {},
       "videos/island_intro.avi",
       clip,
       "Boot page clip videos/island_intro.avi stopped at frame 42 of the 2147483647 its header states; the page ends",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = PrepareFirstIslandRun(c.name);
    CopyGameFolder(folder / "base");
    std::ofstream(folder / "base/config.ini") << "Config = { SaveFile = '" << c.name << "' }\n";
    int changed = 0;
    FillDeveloperFolder(folder, [&](const std::string& name, std::string& bytes) {
      if (std::find(c.devFiles.begin(), c.devFiles.end(), name) == c.devFiles.end()) return false;
      bytes = c.bytes;
      ++changed;
      return true;
    });
    ASSERT_EQ(changed, static_cast<int>(c.devFiles.size()));
    if (c.gameFile) {
      ASSERT_TRUE(fs::exists(folder / "base" / c.gameFile));
      std::ofstream(folder / "base" / c.gameFile, std::ios::binary | std::ios::trunc) << c.bytes;
    }
    const std::string log = PlayBounded(folder, 2, c.bootPages);
    EXPECT_NE(log.find(c.line), std::string::npos) << log;
  }
}

}  // namespace
