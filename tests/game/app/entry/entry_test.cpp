// The velandra executable end to end: it starts in its base folder, writes its log, runs frames, and ends cleanly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <regex>
#include <string>
#include <vector>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "game/economy/profile_store.h"
#include "tests/game/app/game_process.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/read_only_folder.h"

namespace {

namespace fs = std::filesystem;

using namespace shell_test;

class Entry : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kGame)) << kGame;
    root = fs::temp_directory_path() / ("velandra_entry_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "base");
    std::ofstream(root / "base/config.ini") << "Config = { SaveFile = 'entrytest' }\n";
  }
  void TearDown() override {
    for (const pid_t pid : std::vector<pid_t>(g_started)) {
      kill(pid, SIGKILL);
      Wait(pid);
    }
    fs::remove_all(root);
  }
  fs::path root;
};

// The system asks the program to end: a service stop or the session's end (SIGTERM), Ctrl+C
// (SIGINT), the terminal it was started from closed or a logout (SIGHUP). Each ends through the
// game's own quit, which saves; a SIGHUP that whoever started the game chose to ignore (nohup)
// stays ignored.
TEST_F(Entry, RunsFramesUntilAskedToEndThenSavesAndExits) {
  struct Case {
    const char* name;
    int signal;
    bool hangUpIgnored;
  };
  for (const Case& c : {Case{"SIGTERM", SIGTERM, false}, Case{"SIGINT", SIGINT, false}, Case{"SIGHUP", SIGHUP, false},
                        Case{"SIGHUP under nohup", SIGHUP, true}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root / "data");
    const pid_t pid = Start(root / "base", root / "data", fs::path(), {}, [&] {
      signal(SIGHUP, c.hangUpIgnored ? SIG_IGN : SIG_DFL);
      signal(SIGINT, SIG_DFL);
    });
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitFor(root / "data/Tamblex/velandra.log", "Input initializes"));
    kill(pid, c.signal);
    if (c.hangUpIgnored) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the game ended on an ignored hang-up";
      kill(pid, SIGTERM);
    }
    EXPECT_EQ(Wait(pid), kRunEnded);
    const std::string log = Read(root / "data/Tamblex/velandra.log");
    EXPECT_NE(log.find("Logfile created"), std::string::npos);
    EXPECT_NE(log.find("Starting up application Velandra"), std::string::npos);
    EXPECT_NE(log.find("Server connection shutdown"), std::string::npos);
    EXPECT_TRUE(fs::exists(root / "data/Tamblex/velandra_entrytest.rms"));
  }
}

std::vector<std::string> ErrorsAndWarnings(const std::string& log) {
  std::vector<std::string> found;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    if (line.find("[MSG_ERROR]") != std::string::npos || line.find("[MSG_WARNING]") != std::string::npos ||
        line.find("[MSG_FATAL]") != std::string::npos || line.find("Unable to load") != std::string::npos)
      found.push_back(line);
  return found;
}

std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A normal start on the built sample content, boot pages (with the intro clip) included, up to
// the main menu with its movie panel: not one error or warning, nothing that failed to load, and
// the bone animations read once from their built binary form.
TEST_F(Entry, ACleanStartLogsNoErrorAndNoWarning) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  CopyGameFolder(root / "base");
  const pid_t pid = Start(root / "base", root / "data", fs::path(), {{"VELANDRA_QUIT_AFTER_FRAMES", "30"}});
  ASSERT_GT(pid, 0);
  ASSERT_EQ(Wait(pid), kRunEnded);
  const std::string log = Read(root / "data/Tamblex/velandra.log");
  ASSERT_NE(log.find("Game loaded"), std::string::npos) << log;
  EXPECT_NE(log.find("Loading AVI file videos/island_intro.avi"), std::string::npos) << "the intro clip played";
  EXPECT_NE(log.find("UI panel FlashSample loaded"), std::string::npos);
  const std::vector<std::string> bad = ErrorsAndWarnings(log);
  EXPECT_TRUE(bad.empty()) << bad.size() << " lines, the first: " << (bad.empty() ? "" : bad.front());
  EXPECT_FALSE(fs::exists(root / "base/anim")) << "nothing is written beside the game";
  EXPECT_FALSE(fs::exists(root / "base/velandra.log")) << "the log lies in the application-data folder";
}

// A machine without a sound output (a server, a container) is an ordinary place to start: the
// game plays silently, says so in a comment, and logs no error or warning.
TEST_F(Entry, WithoutASoundOutputTheGameStartsSilentlyAndCleanly) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  CopyGameFolder(root / "base");
  const pid_t pid = Start(root / "base", root / "data", fs::path(),
                          {{"VELANDRA_QUIT_AFTER_FRAMES", "30"}, {"SDL_AUDIODRIVER", "nosuchdriver"}});
  ASSERT_GT(pid, 0);
  ASSERT_EQ(Wait(pid), kRunEnded);
  const std::string log = Read(root / "data/Tamblex/velandra.log");
  ASSERT_NE(log.find("Game loaded"), std::string::npos) << log;
  EXPECT_NE(log.find("No sound output"), std::string::npos) << log;
  const std::vector<std::string> bad = ErrorsAndWarnings(log);
  EXPECT_TRUE(bad.empty()) << bad.size() << " lines, the first: " << (bad.empty() ? "" : bad.front());
}

// Installed for everyone, the game folder cannot be written: the game starts all the same without
// an error and leaves the folder as it was (root ignores the modes, so the listing is compared too).
TEST_F(Entry, AReadOnlyGameFolderIsNoError) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  CopyGameFolder(root / "base");
  fs::remove(root / "base/config.ini");
  std::ofstream(root / "base/config.ini") << "Config = { SaveFile = 'entrytest' }\n";
  const std::vector<std::string> before = Listing(root / "base");
  for (const auto& entry : fs::recursive_directory_iterator(root / "base"))
    fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  fs::permissions(root / "base", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const pid_t pid = Start(root / "base", root / "data", fs::path(),
                          {{"VELANDRA_SKIP_BOOT_PAGES", "1"}, {"VELANDRA_QUIT_AFTER_FRAMES", "5"}});
  ASSERT_GT(pid, 0);
  const int status = Wait(pid);
  fs::permissions(root / "base", fs::perms::owner_all, fs::perm_options::add);
  for (const auto& entry : fs::recursive_directory_iterator(root / "base"))
    fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
  ASSERT_EQ(status, kRunEnded);
  const std::string log = Read(root / "data/Tamblex/velandra.log");
  ASSERT_NE(log.find("Game loaded"), std::string::npos) << log;
  const std::vector<std::string> bad = ErrorsAndWarnings(log);
  EXPECT_TRUE(bad.empty()) << bad.size() << " lines, the first: " << (bad.empty() ? "" : bad.front());
  EXPECT_EQ(Listing(root / "base"), before);
}

// A headless run on the sample content with the boot pages skipped: the engine starts in order,
// the loading bar ends full, frames run until the quit the test asks for, and everything stops
// in order with the log last and the store saved.
TEST_F(Entry, StartsInOrderLoadsWithAFullBarAndShutsDownInOrder) {
  const fs::path archive = VELANDRA_BINARY_DIR "/game/velandra.arc";
  if (!fs::exists(archive)) GTEST_SKIP() << "no packed content";
  fs::copy_file(archive, root / "base/velandra.arc");
  const pid_t pid = Start(root / "base", root / "data", fs::path(),
                          {{"VELANDRA_SKIP_BOOT_PAGES", "1"}, {"VELANDRA_QUIT_AFTER_FRAMES", "3"}, {"LC_ALL", "C"}});
  ASSERT_GT(pid, 0);
  ASSERT_EQ(Wait(pid), kRunEnded);
  const std::string log = Read(root / "data/Tamblex/velandra.log");
  size_t at = 0;
  for (const char* line : {"Logfile created",
                           "Language: ",
                           "Mounted velandra.arc",
                           "Graphics initialized ok!",
                           "Input initializes",
                           "Font manager initialized",
                           "LUA Script loaded from scripts/console.lua",
                           "Console initialized",
                           "LUA Script loaded from scripts/swear.lua",
                           "LUA Script loaded from ui_img/loadingsprites.lua",
                           "UI panel Loading loaded from file ui/loading.ui",
                           "Camera created",
                           "Loading units : ",
                           "Game loaded, 1700 of 1700 loading units",
                           "Server connection shutdown",
                           "Gameflow manager shutdown",
                           "Audio shutdown",
                           "Font manager shutdown",
                           "Console shutdown",
                           "UI shutdown",
                           "Graphics shutdown",
                           "Shutting down"}) {
    const size_t next = log.find(line, at);
    ASSERT_NE(next, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = next;
  }
  EXPECT_EQ(log.find('\n', log.find('\n', at) + 1), std::string::npos) << "the log ends with the shutdown";
  EXPECT_EQ(log.find("distro/studio.png"), std::string::npos) << "no boot page was shown";
  // The game's own store: the engine's alone would take the file for another version.
  VDAGameRMS store((root / "data/Tamblex/velandra_entrytest.rms").string());
  store.Load();
  EXPECT_TRUE(store.IsLoaded());
  EXPECT_EQ(store.GetLanguage(), "english");
}

// The log of a run with what differs between two identical runs taken out: the session's date
// and time, wall-clock durations, pointers, and the run's own folder.
std::vector<std::string> ComparableLines(const std::string& log, const std::string& folder) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(" Date : ") != std::string::npos) continue;
    for (size_t at = line.find(folder); at != std::string::npos; at = line.find(folder, at))
      line.replace(at, folder.size(), "<run>");
    static const std::regex kDuration(R"([0-9]+(\.[0-9]+)? ms)");
    line = std::regex_replace(line, kDuration, "? ms");
    for (size_t at = line.find("0x"); at != std::string::npos; at = line.find("0x", at + 1)) {
      size_t end = at + 2;
      while (end < line.size() && std::isxdigit(static_cast<unsigned char>(line[end]))) ++end;
      line.replace(at, end - at, "0x?");
    }
    lines.push_back(line);
  }
  return lines;
}

// A recorded click sequence (Play to the map and back, then Options and back to the main menu),
// replayed through the window's event queue with a fixed seed and frame time, takes the real click
// path and gives the same log on a second run.
TEST_F(Entry, ReplayedClicksGiveTheSameLogTwice) {
  const fs::path archive = VELANDRA_BINARY_DIR "/game/velandra.arc";
  if (!fs::exists(archive)) GTEST_SKIP() << "no packed content";
  std::vector<std::vector<std::string>> logs;
  for (const char* run : {"run1", "run2"}) {
    const fs::path folder = root / run;
    fs::create_directories(folder / "base");
    fs::copy_file(archive, folder / "base/velandra.arc");
    fs::copy_file(root / "base/config.ini", folder / "base/config.ini");
    std::ofstream(folder / "base/clicks.txt") << "# Play, Back on the map, Options, then Back on the Options screen\n"
                                                 "5 move 512 238\n"
                                                 "8 click 512 238\n"
                                                 "10 move 512 438\n"
                                                 "12 click 512 438\n"
                                                 "14 move 512 346\n"
                                                 "16 click 512 346\n"
                                                 "118 move 512 292\n"
                                                 "120 click 512 292\n"
                                                 "130 bogus line\n";
    const pid_t pid = Start(folder / "base", folder / "data", fs::path(),
                            {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                             {"VELANDRA_QUIT_AFTER_FRAMES", "200"},
                             {"VELANDRA_SEED", "1234"},
                             {"VELANDRA_FRAME_TIME", "0.02"},
                             {"VELANDRA_INPUT_FILE", "clicks.txt"},
                             {"LC_ALL", "C"}});
    ASSERT_GT(pid, 0);
    ASSERT_EQ(Wait(pid), kRunEnded) << run;
    const std::string log = Read(folder / "data/Tamblex/velandra.log");
    size_t at = 0;
    for (const char* line :
         {"Start seed fixed at 1234", "Frame time fixed at 0.02 s", "clicks.txt line 10 skipped",
          "Input file clicks.txt: 12 events, 1 lines skipped", "Game loaded", "Entering game state MainMenu",
          "Exiting game state MainMenu", "Entering game state map", "Exiting game state map",
          "Entering game state MainMenu", "Exiting game state MainMenu", "Entering game state Options",
          "Exiting game state Options", "Entering game state MainMenu", "Shutting down"}) {
      const size_t next = log.find(line, at);
      ASSERT_NE(next, std::string::npos) << run << ": missing or out of order: " << line << "\n" << log;
      at = next;
    }
    logs.push_back(ComparableLines(log, folder.string()));
  }
  EXPECT_EQ(logs[0], logs[1]);
}

// Pixels whose colours differ by more than a rounding step in some channel.
int DifferingPixels(const Bitmap& a, const Bitmap& b) {
  int count = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const uint32_t p = a.At(x, y), q = b.At(x, y);
      for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF);
        if (d > 2 || d < -2) {
          ++count;
          break;
        }
      }
    }
  return count;
}

// A rectangle of the 1024 x 768 game area, in pixels.
struct Region {
  std::string name;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Overlaps(const Region& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

Region RegionAt(const std::string& name, float x, float y, float w, float h) {
  return Region{name, static_cast<int>(std::lround(x * 1024.0f)), static_cast<int>(std::lround(y * 768.0f)),
                static_cast<int>(std::lround((x + w) * 1024.0f)), static_cast<int>(std::lround((y + h) * 768.0f))};
}

// The widgets of a sample panel file by name, where they stand on the screen (a child's place is
// counted from its parent's, the panel's own widgets' from the panel's), and the panel's own widgets that show
// something: an image, a bar, a check box or a text (a text the game writes at run time included).
struct PanelRegions {
  std::map<std::string, Region> regions;
  std::vector<std::string> shown;
};

void CollectRegions(const luakit::Object& widget, float px, float py, bool top, PanelRegions& out) {
  if (!widget.IsTable()) return;
  const math::Vec2 pos = script::GetVec2(widget, "Pos", math::Vec2(0.0f, 0.0f));
  const math::Vec2 size = script::GetVec2(widget, "Size", math::Vec2(0.0f, 0.0f));
  const std::string name = script::GetString(widget, "Name", "");
  out.regions[name] = RegionAt(name, px + pos.x, py + pos.y, size.x, size.y);
  const std::string type = script::GetString(widget, "Type", "");
  if (top && (!script::GetString(widget, "MouseOff", "").empty() || type == "progress" || type == "checkbox" ||
              !script::GetField(widget, "Text").IsNil()))
    out.shown.push_back(name);
  const luakit::Object children = script::GetField(widget, "Children");
  if (children.IsTable())
    for (int i = 1; i <= children.GetCount(); ++i)
      CollectRegions(children.GetByIndex(i), px + pos.x, py + pos.y, false, out);
}

PanelRegions ReadPanel(const std::string& file) {
  PanelRegions panel;
  script::StatePtr state = script::CreateState();
  std::string error;
  if (state->RunString(Read(fs::path(VELANDRA_SOURCE_DIR "/content/game/ui") / file), &error) !=
      luakit::RunResult::Ok) {
    ADD_FAILURE() << file << ": " << error;
    return panel;
  }
  const luakit::Object root = script::GetGlobal(state.get(), "Panel");
  const math::Vec2 at = script::GetVec2(root, "Pos", math::Vec2(0.0f, 0.0f));
  const luakit::Object children = script::GetField(root, "Children");
  for (int i = 1; i <= children.GetCount(); ++i) CollectRegions(children.GetByIndex(i), at.x, at.y, true, panel);
  return panel;
}

// Pixels of the region, two pixels in from its edge, that stand out from its background: the ink
// of a readable text.
int InkPixels(const Bitmap& shot, const Region& r) { return InkPixels(shot, r.x0 + 2, r.y0 + 2, r.x1 - 2, r.y1 - 2); }

// Play on the main menu, the first island on the map: the level's screen comes up with its HUD
// showing the level's name and starting gold; the HUD's speed button turns the island fast and
// shows it, its pause button pauses and resumes and the consultants panel opens and closes (the
// speed stays through both), its menu button ends the level
// and brings the main menu back. There the settings switch the game to Japanese and the island
// is played again, and the game ends cleanly. The run has the profiler on, and its log ends with
// the island's section times.
//
// The HUD is read from its screenshots in both languages: the regions its panel file gives its
// widgets, the day timeline above its bar, the advisor's popup where it comes to rest and the
// notices' stack do not overlap and lie on the screen; each figure, caption and button shows its
// text readably on what is behind it; the portrait slots show faces; the speed button changes
// with the speed. Every language has its default font from the start: the log never lacks one.
TEST_F(Entry, PlaysTheFirstLevelInBothLanguagesAndLeavesItAgain) {
  const fs::path archive = VELANDRA_BINARY_DIR "/game/velandra.arc";
  if (!fs::exists(archive)) GTEST_SKIP() << "no packed content";
  const fs::path base = root / "base";
  fs::copy_file(archive, base / "velandra.arc");
  fs::copy(VELANDRA_BINARY_DIR "/game/localization", base / "localization", fs::copy_options::recursive);
  const PanelRegions hud = ReadPanel("game_screen.ui");
  const PanelRegions advisor = ReadPanel("advisor.ui");
  const PanelRegions notices = ReadPanel("events.ui");
  auto middle = [](const Region& r) {
    return std::to_string((r.x0 + r.x1) / 2) + " " + std::to_string((r.y0 + r.y1) / 2);
  };
  auto centre = [&](const std::string& name) { return middle(hud.regions.at(name)); };
  const Region consultantsClose = ReadPanel("consultants.ui").regions.at("btn_close");
  std::ofstream(base / "clicks.txt")
      << "# Play, the first island; speed, pause twice, the menu button\n"
         "5 move 512 238\n8 click 512 238\n12 move 512 238\n14 click 512 238\n"
         "40 move 10 400\n60 screenshot hud_english\n"
      << "62 move " << centre("gamespeed_3") << "\n64 click " << centre("gamespeed_3") << "\n"
      << "70 move 10 400\n74 screenshot hud_fast\n"
      << "80 move " << centre("PauseBtn") << "\n82 click " << centre("PauseBtn") << "\n"
      << "90 move " << centre("PauseBtn") << "\n92 click " << centre("PauseBtn") << "\n"
      << "96 move " << centre("ConsultantsBtn") << "\n98 click " << centre("ConsultantsBtn") << "\n"
      << "102 move 10 400\n104 screenshot consultants_open\n"
      << "106 move " << middle(consultantsClose) << "\n108 click " << middle(consultantsClose) << "\n"
      << "116 move 10 400\n120 screenshot hud_resumed\n"
      << "126 move " << centre("MenuBtn") << "\n128 click " << centre("MenuBtn") << "\n"
      << "# Settings, Language, Japanese, OK, Resume; Play and the island again, the menu button\n"
         "180 move 512 292\n182 click 512 292\n230 move 512 577\n232 click 512 577\n"
         "280 move 512 445\n282 click 512 445\n320 move 512 684\n322 click 512 684\n"
         "360 move 512 684\n362 click 512 684\n410 move 512 238\n412 click 512 238\n"
         "440 move 512 238\n442 click 512 238\n480 move 10 400\n600 screenshot hud_japanese\n"
      << "610 move " << centre("MenuBtn") << "\n612 click " << centre("MenuBtn") << "\n";
  const pid_t pid = Start(base, root / "data", fs::path(),
                          {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                           {"VELANDRA_QUIT_AFTER_FRAMES", "660"},
                           {"VELANDRA_SEED", "99"},
                           {"VELANDRA_FRAME_TIME", "0.05"},
                           {"VELANDRA_INPUT_FILE", "clicks.txt"},
                           {"VELANDRA_PROFILE", "1"},
                           {"VELANDRA_PROFILE_FRAMES", "frames.txt"},
                           {"LC_ALL", "C"}});
  ASSERT_GT(pid, 0);
  ASSERT_EQ(Wait(pid), kRunEnded);
  const std::string log = Read(root / "data/Tamblex/velandra.log");
  // The island update's CPU time, frame by frame: one line for each profiled frame, the island's
  // frames above 0, the menus' 0.
  {
    std::ifstream frames(base / "frames.txt");
    std::vector<double> ms;
    for (double v = 0.0; frames >> v;) ms.push_back(v);
    EXPECT_GE(ms.size(), 600u);
    EXPECT_LE(ms.size(), 661u);
    const auto island = std::count_if(ms.begin(), ms.end(), [](double v) { return v > 0.0; });
    EXPECT_GT(island, 100);
    EXPECT_LT(static_cast<size_t>(island), ms.size()) << "the menus' frames count as 0";
  }
  // The profiler was on: the island's update and draw have their times in the log at exit, and
  // the GL renderer's draw calls are counted, the island's among the frame's.
  EXPECT_NE(log.find("Profiler on"), std::string::npos) << log;
  EXPECT_TRUE(std::regex_search(log, std::regex("Profile over [0-9]+ frames")));
  for (const char* section : {"IslandUpdate: ", "IslandDraw: "})
    EXPECT_NE(log.find(section, log.find("Profile over")), std::string::npos) << section;
  std::smatch counts;
  ASSERT_TRUE(std::regex_search(log, counts,
                                std::regex("Counts over [0-9]+ frames \\(total, per frame, peak\\)\n"
                                           "  DrawCalls: ([0-9]+), [0-9.]+, [0-9]+\n"
                                           "(?:  [A-Za-z]+: [^\n]*\n)*"
                                           "  IslandDrawCalls: ([0-9]+), [0-9.]+, [0-9]+")))
      << log;
  EXPECT_GT(std::stoll(counts[2]), 0);
  EXPECT_GT(std::stoll(counts[1]), std::stoll(counts[2])) << "the HUD draws beside the island";
  size_t at = 0;
  // The HUD shows the level's name and the island's gold in its grouped form.
  EXPECT_TRUE(std::regex_search(
      log, std::regex("Level level_1 loaded; the HUD shows Palm Cove with [0-9]{1,3}(,[0-9]{3})* gold")))
      << log;
  for (const char* line :
       {"Entering game state MainMenu", "Entering game state map", "Level level_1 loaded", "Entering game state game",
        "Game paused: true", "Game paused: false", "Exiting game state game", "Entering game state MainMenu",
        "Level level_1 loaded", "Entering game state game", "Exiting game state game", "Shutting down"}) {
    const size_t next = log.find(line, at);
    ASSERT_NE(next, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = next;
  }
  EXPECT_EQ(log.find("attempt to"), std::string::npos) << "no script failed";
  EXPECT_EQ(log.find("Invalid default font!"), std::string::npos) << "each language has its default font";

  // The regions: the HUD's widgets that show something, less the ones that stand over the island
  // where it points (the info button) or show only while the view scrolls; the two info panels
  // share their place and show one at a time.
  std::vector<Region> regions;
  for (const std::string& name : hud.shown)
    if (name.rfind("scrollarrow_", 0) != 0 && name != "info_button_bg" && name != "info_tourist")
      regions.push_back(hud.regions.at(name));
  ASSERT_GT(regions.size(), 40u) << "the HUD's panel file was read";
  // The day timeline draws its ticks and medal marks (32 pixels wide) in the 48 pixels above its bar.
  const Region bar = hud.regions.at("daygoal_box");
  for (Region& r : regions)
    if (r.name == "daygoal_box") r = Region{"day timeline", bar.x0 - 16, bar.y0 - 48, bar.x1 + 16, bar.y1};
  // The advisor's popup comes to rest against the right edge.
  Region popup = advisor.regions.at("advisor_bg");
  popup = Region{"advisor popup", 1024 - (popup.x1 - popup.x0), popup.y0, 1024, popup.y1};
  regions.push_back(popup);
  // Notices stack upwards from 520 pixels across and 0.7967 of the height, five at most.
  const Region notice = notices.regions.at("event_1");
  const int noticeHeight = notice.y1 - notice.y0, noticeTop = static_cast<int>(std::lround(0.7967 * 768));
  regions.push_back(Region{"notices", 520, noticeTop - 5 * noticeHeight, 520 + notice.x1 - notice.x0, noticeTop});
  for (size_t i = 0; i < regions.size(); ++i) {
    const Region& r = regions[i];
    EXPECT_TRUE(r.x0 >= 0 && r.y0 >= 0 && r.x1 <= 1024 && r.y1 <= 768) << r.name << " runs off the screen";
    for (size_t j = i + 1; j < regions.size(); ++j)
      EXPECT_FALSE(r.Overlaps(regions[j])) << r.name << " overlaps " << regions[j].name;
  }

  const Bitmap english = ReadBitmap(base / "hud_english.bmp");
  const Bitmap fast = ReadBitmap(base / "hud_fast.bmp");
  const Bitmap resumed = ReadBitmap(base / "hud_resumed.bmp");
  const Bitmap japanese = ReadBitmap(base / "hud_japanese.bmp");
  for (const Bitmap* shot : {&english, &fast, &resumed, &japanese}) {
    ASSERT_EQ(shot->width, 1024);
    ASSERT_EQ(shot->height, 768);
  }
  auto pixels = [](const Bitmap& shot, const Region& r) {
    std::vector<uint32_t> all;
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x) all.push_back(shot.At(x, y));
    return all;
  };
  for (const auto& [language, shot] :
       {std::pair<const char*, const Bitmap*>{"english", &english}, {"japanese", &japanese}}) {
    SCOPED_TRACE(language);
    for (const char* name : {"level_name",
                             "gold_amount",
                             "wood_amount",
                             "daycurrent_box",
                             "fun_txt",
                             "fun_box",
                             "refreshment_txt",
                             "refreshment_box",
                             "eco_txt",
                             "eco_box",
                             "popularity_txt",
                             "popularity_box",
                             "population_txt",
                             "population_box",
                             "occupancy_txt",
                             "occupancy_box",
                             "jungles_txt",
                             "jungles_box",
                             "staffing_housekeeping_txt",
                             "staffing_housekeeping_box",
                             "staffing_kitchen_txt",
                             "staffing_kitchen_box",
                             "staffing_service_txt",
                             "staffing_service_box",
                             "PauseBtn",
                             "MenuBtn"})
      EXPECT_GE(InkPixels(*shot, hud.regions.at(name)), 6) << name << " cannot be read";
    // A tourist's face (its skin) in the first portrait slot.
    const std::vector<uint32_t> slot = pixels(*shot, hud.regions.at("Slot_1"));
    EXPECT_TRUE(std::any_of(slot.begin(), slot.end(), [](uint32_t p) {
      return std::abs(static_cast<int>(p >> 16 & 0xFF) - 224) < 12 &&
             std::abs(static_cast<int>(p >> 8 & 0xFF) - 172) < 12;
    })) << "the first portrait slot is empty";
  }
  // The captions changed language; the speed button shows the speed, and pausing keeps it.
  EXPECT_NE(pixels(english, hud.regions.at("fun_txt")), pixels(japanese, hud.regions.at("fun_txt")));
  const Region speed = hud.regions.at("gamespeed_3");
  EXPECT_NE(pixels(english, speed), pixels(fast, speed));
  EXPECT_EQ(pixels(fast, speed), pixels(resumed, speed));
  // The consultants panel was open, and its close button shut it.
  const Bitmap consultants = ReadBitmap(base / "consultants_open.bmp");
  ASSERT_EQ(consultants.width, 1024);
  EXPECT_NE(pixels(consultants, consultantsClose), pixels(resumed, consultantsClose));
}

// Settings, then ten times Credits and Back: the popup comes back whole every time, its panel
// drawn behind its widgets (a closing fade once left the panel transparent for an opening
// animation that does not fade in), so each return shows the same pixels.
TEST_F(Entry, TheSettingsPopupComesBackWholeFromTheCreditsEveryTime) {
  const fs::path archive = VELANDRA_BINARY_DIR "/game/velandra.arc";
  if (!fs::exists(archive)) GTEST_SKIP() << "no packed content";
  fs::copy_file(archive, root / "base/velandra.arc");
  // Frames of a tenth of a second: each transition takes about ten, and the credits stay up long
  // enough for the popup's closing animation to end.
  const int kTrips = 10, kTripFrames = 70;
  std::ostringstream clicks;
  clicks << "1 move 10 10\n2 screenshot menu\n"
         << "5 move 512 292\n6 click 512 292\n";  // Settings
  for (int trip = 0; trip < kTrips; ++trip) {
    const int f = 15 + trip * kTripFrames;
    clicks << f << " move 512 622\n"
           << f + 1 << " click 512 622\n"  // Credits, in the popup
           << f + 30 << " move 945 722\n"
           << f + 31 << " click 945 722\n"  // Back, on the credits screen
           << f + 60 << " move 10 10\n"
           << f + 66 << " screenshot trip" << trip << "\n";
  }
  std::ofstream(root / "base/clicks.txt") << clicks.str();
  const pid_t pid = Start(root / "base", root / "data", fs::path(),
                          {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                           {"VELANDRA_QUIT_AFTER_FRAMES", std::to_string(20 + kTrips * kTripFrames)},
                           {"VELANDRA_SEED", "1"},
                           {"VELANDRA_FRAME_TIME", "0.1"},
                           {"VELANDRA_INPUT_FILE", "clicks.txt"}});
  ASSERT_GT(pid, 0);
  ASSERT_EQ(Wait(pid), kRunEnded);
  const std::string log = Read(root / "data/Tamblex/velandra.log");
  size_t credits = 0;
  for (size_t at = log.find("Entering game state credits"); at != std::string::npos;
       at = log.find("Entering game state credits", at + 1))
    ++credits;
  ASSERT_EQ(credits, static_cast<size_t>(kTrips)) << log;

  const Bitmap menu = ReadBitmap(root / "base/menu.bmp");
  ASSERT_EQ(menu.width, 1024);
  ASSERT_EQ(menu.height, 768);
  const Bitmap first = ReadBitmap(root / "base/trip0.bmp");
  ASSERT_EQ(first.width, 1024);
  ASSERT_EQ(first.height, 768);
  // Below the main menu's panel and inside the popup's: the popup's panel hides the beach there.
  EXPECT_NE(first.At(330, 700), menu.At(330, 700));
  for (int trip = 1; trip < kTrips; ++trip) {
    SCOPED_TRACE("round trip " + std::to_string(trip + 1));
    const Bitmap shot = ReadBitmap(root / ("base/trip" + std::to_string(trip) + ".bmp"));
    ASSERT_EQ(shot.width, 1024);
    ASSERT_EQ(shot.height, 768);
    EXPECT_EQ(DifferingPixels(shot, first), 0);
  }
}

// Frames of a tenth of a second, the largest step. Settings; once the popup has slid in, the
// music slider is pressed, dragged and released within one frame, and the sound slider is
// clicked with its press and release in one frame; then Resume. Each acts as over many frames:
// the music ends where the pointer was released, the sound where it was clicked, and the store
// keeps both. The sliders run from 389 to 645 pixels across.
TEST_F(Entry, TheSettingsSlidersTakeADragOrAClickThatFallsInOneSlowFrame) {
  const fs::path archive = VELANDRA_BINARY_DIR "/game/velandra.arc";
  if (!fs::exists(archive)) GTEST_SKIP() << "no packed content";
  fs::copy_file(archive, root / "base/velandra.arc");
  std::ofstream(root / "base/clicks.txt") << "5 move 512 292\n6 click 512 292\n"
                                             "20 move 420 469\n20 down left 420 469\n20 move 480 469\n"
                                             "20 move 560 472\n20 move 620 469\n20 up left 620 469\n"
                                             "24 move 440 531\n25 down left 440 531\n25 up left 440 531\n"
                                             "30 move 512 684\n32 click 512 684\n";
  const pid_t pid = Start(root / "base", root / "data", fs::path(),
                          {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                           {"VELANDRA_QUIT_AFTER_FRAMES", "45"},
                           {"VELANDRA_SEED", "1"},
                           {"VELANDRA_FRAME_TIME", "0.1"},
                           {"VELANDRA_INPUT_FILE", "clicks.txt"}});
  ASSERT_GT(pid, 0);
  ASSERT_EQ(Wait(pid), kRunEnded);
  VDAGameRMS store((root / "data/Tamblex/velandra_entrytest.rms").string());
  store.Load();
  ASSERT_TRUE(store.IsLoaded());
  EXPECT_NEAR(store.GetMusicVolume(), (620.0f / 1024.0f - 0.38f) / 0.25f * 100.0f, 0.5f);
  EXPECT_NEAR(store.GetSoundVolume(), (440.0f / 1024.0f - 0.38f) / 0.25f * 100.0f, 0.5f);
}

// Seam values that do not read cost a line each and leave the run as it would be without them.
TEST_F(Entry, BadSeamValuesAreLoggedAndIgnored) {
  const pid_t pid = Start(root / "base", root / "data", fs::path(),
                          {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                           {"VELANDRA_QUIT_AFTER_FRAMES", "2"},
                           {"VELANDRA_SEED", "-5"},
                           {"VELANDRA_FRAME_TIME", "5"},
                           {"VELANDRA_INPUT_FILE", "absent.txt"},
                           {"LC_ALL", "C"}});
  ASSERT_GT(pid, 0);
  ASSERT_EQ(Wait(pid), kRunEnded);
  const std::string log = Read(root / "data/Tamblex/velandra.log");
  for (const char* line : {"VELANDRA_SEED=-5 is no number", "VELANDRA_FRAME_TIME=5 is no step",
                           "Unable to read the input file absent.txt; nothing is replayed", "Shutting down"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(log.find("Start seed fixed"), std::string::npos);
  EXPECT_EQ(log.find("Frame time fixed"), std::string::npos);
}

// The second copy, started from the same game folder, is turned away before
// it opens (and so truncates) the log the first copy is writing.
TEST_F(Entry, SecondInstanceEndsAtOnceWithoutFramesAndLeavesTheLogAlone) {
  const pid_t first = Start(root / "base", root / "data");
  ASSERT_TRUE(WaitFor(root / "data/Tamblex/velandra.log", "Input initializes"));
  const std::string before = Read(root / "data/Tamblex/velandra.log");
  const pid_t second = Start(root / "base", root / "data", root / "second.err");
  EXPECT_EQ(Wait(second), kNoWindow);
  const std::string err = Read(root / "second.err");
  EXPECT_NE(err.find("Already one instance of game running!"), std::string::npos) << err;
  EXPECT_EQ(err.find("Input initializes"), std::string::npos) << err;
  const std::string after = Read(root / "data/Tamblex/velandra.log");
  EXPECT_EQ(after.substr(0, before.size()), before);
  EXPECT_EQ(after.find("Already one instance"), std::string::npos);
  EXPECT_EQ(after.find("SESSION STARTING", after.find("SESSION STARTING") + 1), std::string::npos)
      << "one session in the log";
  kill(first, SIGTERM);
  EXPECT_EQ(Wait(first), kRunEnded);
}

}  // namespace

namespace {

// With the developer switch on, F2 opens the background editor on the main menu; a waypoint
// placed there and saved over the scene's file in the developer folder is what the next run
// reads (its second save still holds the waypoint, which the packed scene has not).
TEST_F(Entry, WithTheSwitchOnTheMainMenuSceneIsEditedSavedAndReadNextTime) {
  const fs::path archive = VELANDRA_BINARY_DIR "/game/velandra.arc";
  if (!fs::exists(archive)) GTEST_SKIP() << "no packed content";
  fs::copy_file(archive, root / "base/velandra.arc");
  const fs::path dev = root / "data/Tamblex/dev";
  fs::create_directories(dev / "ui");
  std::ofstream(dev / "dev.lua") << "DEV_DATA = { EnableEditor = true }\n";
  // The chooser lists the folder's files: the scene's own name is there to pick.
  fs::copy_file(fs::path(VELANDRA_SOURCE_DIR) / "content/game/ui/main_menu.lua", dev / "ui/main_menu.lua");
  const Env env = {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                   {"VELANDRA_QUIT_AFTER_FRAMES", "90"},
                   {"VELANDRA_FRAME_TIME", "0.02"},
                   {"VELANDRA_INPUT_FILE", "edit.txt"}};
  // F2, the waypoint brush (W), a click, then F9 with Down and Enter in the chooser.
  std::ofstream(root / "base/edit.txt") << "30 key 113\n35 key 87\n40 move 300 300\n42 click 300 300\n"
                                           "50 key 120\n56 key 40\n60 key 13\n";
  pid_t pid = Start(root / "base", root / "data", fs::path(), env);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(Wait(pid), kRunEnded);
  EXPECT_TRUE(fs::exists(dev / "autosave/auto_000"));
  const std::string first = Read(dev / "ui/main_menu.lua");
  ASSERT_NE(first.find("Waypoints"), std::string::npos) << first << Read(root / "data/Tamblex/velandra.log");

  std::ofstream(root / "base/edit.txt") << "30 key 113\n50 key 120\n56 key 40\n60 key 13\n";
  pid = Start(root / "base", root / "data", fs::path(), env);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(Wait(pid), kRunEnded);
  EXPECT_NE(Read(dev / "ui/main_menu.lua").find("Waypoints"), std::string::npos);

  // Switched off, the key opens nothing and nothing is written.
  std::ofstream(dev / "dev.lua") << "DEV_DATA = { EnableEditor = false }\n";
  fs::remove_all(dev / "autosave");
  pid = Start(root / "base", root / "data", fs::path(), env);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(Wait(pid), kRunEnded);
  EXPECT_FALSE(fs::exists(dev / "autosave"));
}

// Clicks and keys meant for something over an edited scene never edit it: the side panel's Exit
// button and an empty row of a list hide the panel after their release, so that release does not
// reach the brush as a placement under the button; the keys of a command typed in the console (a
// typed 'w' is the waypoint brush's key as well) belong to the console; and the keys typed into
// the file chooser run neither the console's bound commands nor the island's own keys. Each run
// ends with F9 and a typed name, so the saved scene tells what was placed, and where it lands: the
// chooser lists one folder and cannot leave it, so the story's scene must be saved where the
// story reads it.
TEST_F(Entry, EditedScenesTakeOnlyWhatIsMeantForThemAndAreSavedWhereTheirScreenReadsThem) {
  const fs::path archive = VELANDRA_BINARY_DIR "/game/velandra.arc";
  if (!fs::exists(archive)) GTEST_SKIP() << "no packed content";
  fs::copy_file(archive, root / "base/velandra.arc");
  const fs::path dev = root / "data/Tamblex/dev";
  struct Case {
    const char* name;
    const char* input;   // F9 comes at frame 80
    const char* absent;  // in the saved scene
    size_t waypoints;
    const char* folder = "ui";  // of the developer folder, where the scene is saved
    const char* open = "30 key 113\n";
  };
  const Case cases[] = {
      {"decal_panel_exit", "32 key 49\n34 move 973 445\n35 click 973 445\n38 key 32\n", "decal", 0},
      {"particle_list_exit", "32 key 51\n34 move 973 660\n35 click 973 660\n", "partsys", 0},
      {"biped_list_empty_row", "32 key 52\n34 move 870 600\n35 click 870 600\n", "biped", 0},
      // Typed in the console, 'w' picks no brush; typed after it is closed, it does.
      {"console_typing",
       "32 key 122\n34 key 87\n35 text w\n36 key 85\n37 text u\n38 key 122\n40 move 150 200\n41 click 150 200\n"
       "44 key 87\n46 move 300 300\n47 click 300 300\n",
       nullptr, 1},
      // Escape cancels the file chooser and nothing more: no quit box has slid in under the click
      // that lands where its Yes would be.
      {"chooser_escape", "32 key 120\n35 key 27\n60 move 443 454\n61 click 443 454\n", nullptr, 0},
      // The story's first page, taken through the console.
      {"shore", "20 key 122\n22 text GoState('story',0)\n23 key 13\n24 key 122\n", nullptr, 0, "cutscene"},
      // On the island (Play, its first level, then F2) Escape cancels the chooser without pausing
      // the island, whose pause would also hold back the editor's frames.
      {"island_chooser_escape",
       "5 move 512 238\n6 click 512 238\n30 move 512 238\n31 click 512 238\n50 key 113\n52 key 120\n55 key 27\n",
       nullptr, 0, "maps", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root / "data");
    fs::create_directories(dev);
    std::ofstream(dev / "dev.lua") << "DEV_DATA = { EnableEditor = true }\n";
    std::ofstream(root / "base/edit.txt") << c.open << c.input << "80 key 120\n82 text " << c.name << "\n84 key 13\n";
    const pid_t pid = Start(root / "base", root / "data", fs::path(),
                            {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                             {"VELANDRA_QUIT_AFTER_FRAMES", "90"},
                             {"VELANDRA_FRAME_TIME", "0.02"},
                             {"VELANDRA_INPUT_FILE", "edit.txt"}});
    ASSERT_GT(pid, 0);
    ASSERT_EQ(Wait(pid), kRunEnded);
    const fs::path saved = dev / c.folder / (std::string(c.name) + ".lua");
    if (!fs::exists(saved)) {
      ADD_FAILURE() << "nothing saved\n" << Read(root / "data/Tamblex/velandra.log");
      continue;
    }
    const std::string scene = Read(saved);
    EXPECT_NE(scene.find("tiles/sand.png"), std::string::npos) << "the screen's own scene\n" << scene;
    if (c.absent) {
      EXPECT_EQ(scene.find(c.absent), std::string::npos) << scene;
    }
    const size_t waypoints = scene.find("Waypoints");
    size_t count = 0;
    if (waypoints != std::string::npos)
      for (size_t at = scene.find("ID =", waypoints); at != std::string::npos; at = scene.find("ID =", at + 1)) ++count;
    EXPECT_EQ(count, c.waypoints) << scene;
  }
}

}  // namespace

namespace {

// Where the first of lines is missing or out of order in the log; empty when all are there in order.
std::string FirstOutOfOrder(const std::string& log, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t next = log.find(line, at);
    if (next == std::string::npos) return line;
    at = next;
  }
  return std::string();
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Files in the developer folder of the application data, which the game reads before its archive.
// The developer folder is read as content only with its switch on, so a file put there comes
// with a dev.lua that turns it on (unless the test writes its own).
void DeveloperFile(const fs::path& data, const std::string& name, const std::string& text) {
  const fs::path file = data / "Tamblex/dev" / name;
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
  const fs::path sw = data / "Tamblex/dev/dev.lua";
  if (!fs::exists(sw)) std::ofstream(sw) << "DEV_DATA = { EnableEditor = true }\n";
}

// The start on the sample content reaches the main menu with the nine screens made in their order,
// after the fonts and the loading, with the console kept hidden from a player.
TEST_F(Entry, StartsToTheMainMenuWithTheNineScreens) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  CopyGameFolder(root / "base");
  const pid_t pid = Start(root / "base", root / "data", fs::path(),
                          {{"VELANDRA_SKIP_BOOT_PAGES", "1"}, {"VELANDRA_QUIT_AFTER_FRAMES", "5"}, {"LC_ALL", "C"}});
  ASSERT_GT(pid, 0);
  ASSERT_EQ(Wait(pid), kRunEnded);
  const std::string log = Read(root / "data/Tamblex/velandra.log");
  EXPECT_EQ(FirstOutOfOrder(
                log, {"Font manager initialized", "Console initialized", "Loading units : ",
                      "Game screens: loading, MainMenu, map, help, story, trophy, credits, highscore, game",
                      "UI panel Loading2 loaded from file ui/loading2.ui", "Game loaded, 1700 of 1700 loading units",
                      "Entering game state MainMenu", "Shutting down"}),
            "")
      << log;
  EXPECT_EQ(log.find("Duplicating the same game name"), std::string::npos) << "each screen is made once";
  EXPECT_EQ(log.find("Console available to the developer"), std::string::npos);
  EXPECT_EQ(log.find("attempt to"), std::string::npos) << "no script failed";
  EXPECT_EQ(log.find("[MSG_ERROR]"), std::string::npos) << log;
}

// A quit during the boot pages: the rest of start-up makes no screen, the loop ends at once, and the
// profile store is saved all the same.
TEST_F(Entry, AQuitDuringTheBootPagesMakesNoScreenAndStillSavesTheStore) {
  const fs::path archive = VELANDRA_BINARY_DIR "/game/velandra.arc";
  if (!fs::exists(archive)) GTEST_SKIP() << "no packed content";
  CopyGameFolder(root / "base");
  fs::remove(root / "base/config.ini");
  std::ofstream(root / "base/config.ini") << "Config = { SaveFile = 'entrytest' }\n";
  const pid_t pid = Start(root / "base", root / "data");
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitFor(root / "data/Tamblex/velandra.log", "distro/studio.png"));
  kill(pid, SIGTERM);
  EXPECT_EQ(Wait(pid), kRunEnded);
  const std::string log = Read(root / "data/Tamblex/velandra.log");
  EXPECT_EQ(log.find("Game screens:"), std::string::npos) << log;
  EXPECT_EQ(log.find("Entering game state"), std::string::npos);
  EXPECT_EQ(log.find("Loading units : "), std::string::npos);
  EXPECT_EQ(FirstOutOfOrder(log, {"Trace: first frame", "Trace: frame loop ended", "Trace: profile store saved"}), "")
      << log;
  EXPECT_TRUE(fs::exists(root / "data/Tamblex/velandra_entrytest.rms"));
}

// The quit question on the main menu, asked by the Quit game button or by Escape: Yes ends the game
// there and then, before the run's own end, and leaves the store saved; No leaves it running. Frames
// of 0.05 s: the box stands with Yes at (423, 454) and No at (602, 454) well before frame 30.
TEST_F(Entry, TheQuitQuestionsYesEndsTheGameFromTheButtonAndFromEscape) {
  const fs::path archive = VELANDRA_BINARY_DIR "/game/velandra.arc";
  if (!fs::exists(archive)) GTEST_SKIP() << "no packed content";
  struct Case {
    const char* name;
    const char* ask;
    const char* answer;
    bool ends;
  };
  const Case cases[] = {
      {"button_yes", "5 move 512 507\n7 click 512 507\n", "30 move 423 454\n32 click 423 454\n", true},
      {"escape_yes", "5 key 27\n", "30 move 423 454\n32 click 423 454\n", true},
      {"escape_no", "5 key 27\n", "30 move 602 454\n32 click 602 454\n", false},
  };
  for (const Case& c : cases) {
    const fs::path folder =
        PrepareRunFolder(root, c.name, "quit", std::string(c.ask) + c.answer + "90 screenshot late\n");
    const pid_t pid = Start(folder / "base", folder / "data", fs::path(),
                            {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                             {"VELANDRA_QUIT_AFTER_FRAMES", "100"},
                             {"VELANDRA_SEED", "1"},
                             {"VELANDRA_FRAME_TIME", "0.05"},
                             {"VELANDRA_INPUT_FILE", "clicks.txt"}});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid), kRunEnded) << c.name;
    const std::string log = Read(folder / "data/Tamblex/velandra.log");
    EXPECT_EQ(log.find("Saving screenshot at late") == std::string::npos, c.ends) << c.name << "\n" << log;
    EXPECT_EQ(log.find("attempt to"), std::string::npos) << c.name << ": no script failed\n" << log;
    EXPECT_TRUE(fs::exists(folder / "data/Tamblex/velandra_quit.rms")) << c.name;
  }
}

// The developer's switch shows the console; from the main menu a script takes the player's way to
// the map and starts the first island, which runs. The start-up scripts run in the order the
// application calls them, OnStartUp once when the engine is up and once with the screens in place.
TEST_F(Entry, AScriptFromTheMainMenuStartsTheFirstIsland) {
  const fs::path archive = VELANDRA_BINARY_DIR "/game/velandra.arc";
  if (!fs::exists(archive)) GTEST_SKIP() << "no packed content";
  const fs::path base = root / "base";
  fs::copy_file(archive, base / "velandra.arc");
  fs::copy(VELANDRA_BINARY_DIR "/game/localization", base / "localization", fs::copy_options::recursive);
  DeveloperFile(root / "data", "dev.lua", "DEV_DATA = { EnableEditor = true }\n");
  // The sample's own hooks, with the start-up calls recorded and the way to the island scripted.
  DeveloperFile(root / "data", "scripts/shell.lua",
                Read(fs::path(VELANDRA_SOURCE_DIR) / "content/game/scripts/shell.lua") +
                    "StartCalls = ''\n"
                    "local function Record(name, f)\n"
                    "  return function(...) StartCalls = StartCalls .. name .. ';'; return f(...) end\n"
                    "end\n"
                    "function SetupMainMenuAnim()\n"
                    "  print('Start calls: ' .. StartCalls .. 'SetupMainMenuAnim;')\n"
                    "  DelayScript(\"GoState('map', 0)\", 0.2)\n"
                    "  DelayScript(\"StartLevel('level_1')\", 0.5)\n"
                    "end\n"
                    "function RecordStartCalls()\n"
                    "  OnStartUp = Record('OnStartUp', OnStartUp)\n"
                    "  OnInitUI = Record('OnInitUI', OnInitUI)\n"
                    "  ReloadGame = Record('ReloadGame', ReloadGame)\n"
                    "end\n");
  // Recorded from the first call on: the wrappers go round the sample's own functions, loaded last.
  DeveloperFile(root / "data", "scripts/island.lua",
                Read(fs::path(VELANDRA_SOURCE_DIR) / "content/game/scripts/island.lua") + "\nRecordStartCalls()\n");
  const pid_t pid = Start(base, root / "data", fs::path(),
                          {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                           {"VELANDRA_QUIT_AFTER_FRAMES", "80"},
                           {"VELANDRA_FRAME_TIME", "0.02"},
                           {"LC_ALL", "C"}});
  ASSERT_GT(pid, 0);
  ASSERT_EQ(Wait(pid), kRunEnded);
  const std::string log = Read(root / "data/Tamblex/velandra.log");
  EXPECT_NE(log.find("Start calls: OnStartUp;ReloadGame;ReloadGame;OnInitUI;OnStartUp;SetupMainMenuAnim;"),
            std::string::npos)
      << log;
  EXPECT_EQ(FirstOutOfOrder(
                log, {"Console available to the developer", "Entering game state MainMenu", "Entering game state map",
                      "Level level_1 loaded", "Entering game state game", "Shutting down"}),
            "")
      << log;
  EXPECT_EQ(Count(log, "Entering game state game"), 1u);
  EXPECT_EQ(log.find("attempt to"), std::string::npos) << "no script failed";
}

}  // namespace

namespace {

// The log of a short run (boot pages skipped) in the given base folder with the given config.ini.
std::string ShortRun(const fs::path& base, const fs::path& data, int* status) {
  const pid_t pid =
      Start(base, data, fs::path(), {{"VELANDRA_SKIP_BOOT_PAGES", "1"}, {"VELANDRA_QUIT_AFTER_FRAMES", "2"}});
  *status = pid > 0 ? Wait(pid) : -1;
  return Read(data / "Tamblex/velandra.log");
}

// "UploadHighScore" of config.ini switches score uploads; absent, or in a damaged file, it stays off
// and a damaged file is reported.
TEST_F(Entry, TheConfigurationSwitchesScoreUploadsAndADamagedOneLeavesThemOff) {
  const fs::path archive = VELANDRA_BINARY_DIR "/game/velandra.arc";
  if (!fs::exists(archive)) GTEST_SKIP() << "no packed content";
  fs::copy_file(archive, root / "base/velandra.arc");
  struct Case {
    const char* config;
    const char* upload;
    bool reported;
  };
  const Case cases[] = {
      {"Config = { SaveFile = 'entrytest', UploadHighScore = true }\n", "High-score upload on", false},
      {"Config = { SaveFile = 'entrytest', UploadHighScore = false }\n", "High-score upload off", false},
      {"Config = { SaveFile = 'entrytest' }\n", "High-score upload off", false},
      {"Config = { SaveFile = 'entrytest', UploadHighScore = tru\n", "High-score upload off", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    std::ofstream(root / "base/config.ini") << c.config;
    int status = 0;
    const std::string log = ShortRun(root / "base", root / "data", &status);
    EXPECT_EQ(status, kRunEnded);
    EXPECT_NE(log.find(c.upload), std::string::npos) << log;
    EXPECT_EQ(log.find("Unable to load Script from config.ini") != std::string::npos, c.reported) << log;
    EXPECT_NE(log.find("Entering game state MainMenu"), std::string::npos) << "the game starts all the same";
  }
}

// Started from a folder without the game, the game reads its own folder beside the program, and
// sets its window icon from the content there.
TEST_F(Entry, StartedFromElsewhereTheGameFindsItsFolderAndIcon) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  fs::create_directories(root / "elsewhere");
  int status = 0;
  const std::string log = ShortRun(root / "elsewhere", root / "data", &status);
  EXPECT_EQ(status, kRunEnded);
  const std::string folder = fs::canonical(VELANDRA_BINARY_DIR "/game").string();
  EXPECT_EQ(FirstOutOfOrder(log, {"Game folder " + folder, "Mounted velandra.arc",
                                  "The window shows an icon of 64 x 64", "Entering game state MainMenu"}),
            "")
      << log;
  EXPECT_TRUE(fs::is_empty(root / "elsewhere")) << "nothing is written where it was started";
}

}  // namespace

namespace {

// Play time goes into the current profile in whole seconds while the game runs: a run of about four
// and a half seconds of frames adds three or four (the seconds since the last full second of the
// frame clock stay uncounted), a run shorter than a second adds nothing.
TEST_F(Entry, PlayTimeIsAddedToTheCurrentProfileInWholeSeconds) {
  const fs::path archive = VELANDRA_BINARY_DIR "/game/velandra.arc";
  if (!fs::exists(archive)) GTEST_SKIP() << "no packed content";
  fs::copy_file(archive, root / "base/velandra.arc");
  const fs::path storeFile = root / "data/Tamblex/velandra_entrytest.rms";
  fs::create_directories(storeFile.parent_path());
  {
    VDAGameRMS store(storeFile.string());
    store.Load();
    ASSERT_TRUE(store.AddProfile("Ada", "english", "Here"));
    store.SetInt(34, 100);
    ASSERT_TRUE(store.Save());
  }
  struct Case {
    const char* frames;
    int least, most;
  };
  // Fixed frames of 0.05 s; the frame time is smoothed from 0, so the first frames count less.
  for (const Case& c : {Case{"10", 100, 100}, Case{"100", 103, 104}}) {
    SCOPED_TRACE(c.frames);
    const pid_t pid = Start(
        root / "base", root / "data", fs::path(),
        {{"VELANDRA_SKIP_BOOT_PAGES", "1"}, {"VELANDRA_QUIT_AFTER_FRAMES", c.frames}, {"VELANDRA_FRAME_TIME", "0.05"}});
    ASSERT_GT(pid, 0);
    ASSERT_EQ(Wait(pid), kRunEnded);
    VDAGameRMS store(storeFile.string());
    store.Load();
    ASSERT_EQ(store.GetName(), "Ada");
    EXPECT_GE(store.GetInt(34), c.least);
    EXPECT_LE(store.GetInt(34), c.most);
  }
}

}  // namespace

namespace {

// Without a display no window can be made: the game ends at once with its own code, starts nothing
// and says why, which tells it from a second copy turned away.
TEST_F(Entry, WithoutADisplayTheGameEndsWithTheNoWindowCode) {
  const pid_t pid = Start(root / "base", root / "data", root / "err.txt", {{"SDL_VIDEODRIVER", "no_such_driver"}});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid), kNoWindow);
  const std::string log = Read(root / "data/Tamblex/velandra.log");
  EXPECT_NE(log.find("Unable to create class!"), std::string::npos) << log;
  EXPECT_EQ(log.find("Already one instance"), std::string::npos);
  EXPECT_EQ(log.find("Input initializes"), std::string::npos) << "no initialisation";
  EXPECT_EQ(log.find("Server connection shutdown"), std::string::npos) << "nothing to shut down";
}

}  // namespace

namespace {

// A virtual X server of our own, with no window manager, on a display number it picks itself.
class BareXServer {
 public:
  BareXServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // It writes its display number once it takes connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (pid_ > 0 && poll(&p, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~BareXServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Where no window manager runs, no one makes the window full screen, as a new player's settings
// ask: the game says so, stays in its window and draws the whole game area into it, instead of
// laying out the display's size in a window of the game's size, cut off and with the pointer
// landing elsewhere than the picture shows.
TEST_F(Entry, OnAnXDisplayWithoutAWindowManagerTheGameStaysInTheWindowItDrawsInto) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no virtual X server (Xvfb)";
  const BareXServer server;
  ASSERT_FALSE(server.Display().empty()) << "the X server did not start";
  std::ofstream(root / "base/shots.txt") << "10 screenshot shown\n";
  Env env = {{"SDL_VIDEODRIVER", "x11"},
             {"DISPLAY", server.Display()},
             {"VELANDRA_SKIP_BOOT_PAGES", "1"},
             {"VELANDRA_QUIT_AFTER_FRAMES", "20"},
             {"VELANDRA_INPUT_FILE", "shots.txt"}};
  // SDL's x11 driver loads libdbus and unloads it as the game ends; the buffer libdbus keeps is
  // then reported with no module left to match its suppression. Every other run checks the
  // game's own leaks.
  const char* asan = getenv("ASAN_OPTIONS");
  env.emplace_back("ASAN_OPTIONS", (asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0");
  const pid_t pid = Start(root / "base", root / "data", root / "err.txt", env);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid), kRunEnded) << Read(root / "err.txt");
  const std::string log = Read(root / "data/Tamblex/velandra.log");
  EXPECT_NE(log.find("Cannot switch to full screen: no window manager"), std::string::npos) << log;
  // The screenshot holds what the game drew its area into: the window, 1024 x 768.
  const std::string shot = Read(root / "base/shown.bmp");
  ASSERT_GE(shot.size(), 26u) << "no screenshot";
  int32_t width = 0, height = 0;
  std::memcpy(&width, shot.data() + 18, 4);
  std::memcpy(&height, shot.data() + 22, 4);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(std::abs(height), 768);
}

}  // namespace

namespace {

// Broken content the start-up reads (the play-time loading screen, a screen's panel, a bitmap font)
// is reported by its loader and the game still starts to its main menu.
TEST_F(Entry, BrokenPanelsAndFontsAreReportedAndStartUpGoesOn) {
  const fs::path archive = VELANDRA_BINARY_DIR "/game/velandra.arc";
  if (!fs::exists(archive)) GTEST_SKIP() << "no packed content";
  fs::copy_file(archive, root / "base/velandra.arc");
  struct Case {
    const char* file;
    const char* text;
    bool reported;  // false: a sound file (a loading screen without its bar)
  };
  for (const Case& c :
       {Case{"ui/loading2.ui", "Panel = {", true}, Case{"ui/loading2.ui", "Panel = { Name = 'Bare' }", false},
        Case{"ui/trophy_screen.ui", "return nil +", true}, Case{"fonts/TinyFont.lua", "Font = 7", true}}) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.text);
    fs::remove_all(root / "data/Tamblex/dev");
    DeveloperFile(root / "data", c.file, c.text);
    int status = 0;
    const std::string log = ShortRun(root / "base", root / "data", &status);
    EXPECT_EQ(status, kRunEnded);
    bool reported = false;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
      reported = reported ||
                 (line.find(c.file) != std::string::npos &&
                  (line.find("[MSG_ERROR]") != std::string::npos || line.find("[MSG_WARNING]") != std::string::npos));
    EXPECT_EQ(reported, c.reported) << log;
    EXPECT_EQ(FirstOutOfOrder(log, {"Game screens: ", "Game loaded", "Entering game state MainMenu", "Shutting down"}),
              "")
        << log;
  }
}

}  // namespace

namespace {

// The game's tester name marks a profile made with it (in any letter case) as a tester's, and no
// other.
TEST_F(Entry, TheTesterNameMarksItsProfileOnly) {
  const fs::path archive = VELANDRA_BINARY_DIR "/game/velandra.arc";
  if (!fs::exists(archive)) GTEST_SKIP() << "no packed content";
  fs::copy_file(archive, root / "base/velandra.arc");
  DeveloperFile(root / "data", "scripts/shell.lua",
                Read(fs::path(VELANDRA_SOURCE_DIR) / "content/game/scripts/shell.lua") +
                    "function SetupMainMenuAnim()\n"
                    "  local store = GetRMS()\n"
                    "  for _, name in ipairs({ 'Ada', 'Harbor_Quilmont', 'harbor_quilmonte' }) do\n"
                    "    store:AddProfile(name, 'english', 'Dock')\n"
                    "    print('Profile ' .. name .. ' tester: ' .. tostring(store:IsCheating()))\n"
                    "  end\n"
                    "end\n");
  int status = 0;
  const std::string log = ShortRun(root / "base", root / "data", &status);
  EXPECT_EQ(status, kRunEnded);
  EXPECT_EQ(FirstOutOfOrder(log, {"Profile Ada tester: false", "Profile Harbor_Quilmont tester: true",
                                  "Profile harbor_quilmonte tester: false"}),
            "")
      << log;
}

}  // namespace

namespace {

// The tool buttons of the level screen in the real game: the road button arms the road tool, a drag
// from the island's road lays a new one, and leaving the level keeps it in the saved island.
constexpr int32_t kRoadTile = 1;

// The saved island's road tiles of level_1, in the profile store the run left behind.
std::vector<std::pair<int32_t, int32_t>> SavedRoads(const fs::path& storeFile) {
  VDAGameRMS store(storeFile.string());
  store.Load();
  std::vector<std::pair<int32_t, int32_t>> roads;
  if (const saves::LevelSaveRecord* record = store.FindLevelRecord("level_1"))
    for (const saves::TileSaveEntry& t : record->tiles)
      if (t.kind == kRoadTile) roads.emplace_back(t.x, t.y);
  return roads;
}

TEST_F(Entry, TheRoadButtonLaysARoadThatTheSavedIslandKeeps) {
  const fs::path archive = VELANDRA_BINARY_DIR "/game/velandra.arc";
  if (!fs::exists(archive)) GTEST_SKIP() << "no packed content";
  const fs::path base = root / "base";
  fs::copy_file(archive, base / "velandra.arc");
  fs::copy(VELANDRA_BINARY_DIR "/game/localization", base / "localization", fs::copy_options::recursive);
  // Play and the first island; then, with or without the road button first, a drag rightwards
  // from the island's road down the left side; then the menu button leaves the level.
  auto run = [&](bool pressRoadButton) {
    fs::remove_all(root / "data");
    std::ofstream(base / "clicks.txt") << "5 move 512 238\n8 click 512 238\n12 move 512 238\n14 click 512 238\n"
                                       << (pressRoadButton ? "40 move 32 712\n42 click 32 712\n" : "")
                                       << "50 move 255 600\n52 down left 255 600\n56 move 320 600\n"
                                          "60 move 400 600\n64 move 450 600\n68 up left 450 600\n"
                                          "80 move 970 685\n82 click 970 685\n";
    const pid_t pid = Start(base, root / "data", fs::path(),
                            {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                             {"VELANDRA_QUIT_AFTER_FRAMES", "100"},
                             {"VELANDRA_SEED", "7"},
                             {"VELANDRA_FRAME_TIME", "0.05"},
                             {"VELANDRA_INPUT_FILE", "clicks.txt"},
                             {"LC_ALL", "C"}});
    EXPECT_GT(pid, 0);
    EXPECT_EQ(Wait(pid), kRunEnded);
    const std::string log = Read(root / "data/Tamblex/velandra.log");
    EXPECT_EQ(FirstOutOfOrder(log, {"Entering game state game", "Exiting game state game"}), "") << log;
    EXPECT_EQ(log.find("attempt to"), std::string::npos) << "no script failed";
    return SavedRoads(root / "data/Tamblex/velandra_entrytest.rms");
  };
  EXPECT_TRUE(run(false).empty()) << "without the tool a drag lays nothing";
  auto roads = run(true);
  // One straight row leading right from the old road, a tile per step, the same as was dragged.
  ASSERT_GE(roads.size(), 5u);
  std::sort(roads.begin(), roads.end());
  for (size_t i = 1; i < roads.size(); ++i) {
    EXPECT_EQ(roads[i].second, roads[0].second);
    EXPECT_EQ(roads[i].first, roads[i - 1].first + 1);
  }
}

}  // namespace

namespace {

// The packed content and the string tables into a run's game folder.
void CopyContent(const fs::path& base) {
  fs::copy_file(VELANDRA_BINARY_DIR "/game/velandra.arc", base / "velandra.arc");
  fs::copy(VELANDRA_BINARY_DIR "/game/localization", base / "localization", fs::copy_options::recursive);
}

// Waits up to a minute for a started game; false (the fixture kills it) when it has not ended.
bool EndsWithin(pid_t pid, int& status) {
  for (int i = 0; i < 1200; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      g_started.erase(std::remove(g_started.begin(), g_started.end(), pid), g_started.end());
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Whatever stands at the log's path that is not a plain file of its own is neither waited on
// (a pipe would hold the start before any window), written through (a link would empty the file
// it points to, or make one outside the folder) nor emptied: it is set aside, told on the error
// output, and the run writes its log into a new file.
TEST_F(Entry, TheLogIsWrittenOnlyIntoAPlainFileOfItsOwn) {
  const fs::path folder = root / "data/Tamblex";
  const fs::path logPath = folder / "velandra.log";
  const fs::path elsewhere = root / "elsewhere";
  const std::string precious = "a file of the player's, not the game's\n";
  struct Case {
    const char* name;
    std::function<void()> place;
    const char* kind;
  };
  const Case cases[] = {
      {"a named pipe", [&] { ASSERT_EQ(mkfifo(logPath.c_str(), 0600), 0); }, "was a named pipe"},
      {"a link to a file elsewhere",
       [&] {
         std::ofstream(elsewhere / "notes.txt") << precious;
         fs::create_symlink(elsewhere / "notes.txt", logPath);
       },
       "was a link"},
      {"a dangling link", [&] { fs::create_symlink(elsewhere / "made.txt", logPath); }, "was a link"},
      {"a link to a pipe",
       [&] {
         ASSERT_EQ(mkfifo((elsewhere / "pipe").c_str(), 0600), 0);
         fs::create_symlink(elsewhere / "pipe", logPath);
       },
       "was a link"},
      {"a file another name shares",
       [&] {
         std::ofstream(elsewhere / "notes.txt") << precious;
         fs::create_hard_link(elsewhere / "notes.txt", logPath);
       },
       "was a file another name links to as well"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root / "data");
    fs::remove_all(elsewhere);
    fs::create_directories(folder);
    fs::create_directories(elsewhere);
    c.place();
    const pid_t pid = Start(root / "base", root / "data", root / "err.txt",
                            {{"VELANDRA_SKIP_BOOT_PAGES", "1"}, {"VELANDRA_QUIT_AFTER_FRAMES", "3"}});
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_TRUE(EndsWithin(pid, status)) << "the game did not end within a minute";
    EXPECT_TRUE(WIFEXITED(status)) << status;
    const std::string err = Read(root / "err.txt");
    EXPECT_NE(err.find("The log " + logPath.string() + " " + c.kind + ", not a file of its own; kept as " +
                       logPath.string() + ".bad"),
              std::string::npos)
        << err.substr(0, 2000);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(logPath)));
    EXPECT_NE(Read(logPath).find("Logfile created"), std::string::npos);
    EXPECT_TRUE(fs::exists(fs::symlink_status(logPath.string() + ".bad")));
    EXPECT_FALSE(fs::exists(elsewhere / "made.txt")) << "nothing made outside the folder";
    if (fs::exists(elsewhere / "notes.txt")) {
      EXPECT_EQ(Read(elsewhere / "notes.txt"), precious);
    }
  }
}

// A link at the single-instance lock's path, dangling or to a file of the player's, is neither
// followed (a dangling one would have the lock made wherever it points) nor written through: it is
// set aside as the log's would be, the lock made anew in its place, and the run goes on.
TEST_F(Entry, TheLockIsMadeOnlyAsAPlainFileOfItsOwn) {
  const fs::path folder = root / "data/Tamblex";
  const fs::path lockPath = folder / "velandra.lock";
  const fs::path elsewhere = root / "elsewhere";
  const std::string precious = "a file of the player's, not the game's\n";
  struct Case {
    const char* name;
    std::function<void()> place;
  };
  const Case cases[] = {
      {"a dangling link", [&] { fs::create_symlink(elsewhere / "made.lock", lockPath); }},
      {"a link to a file elsewhere",
       [&] {
         std::ofstream(elsewhere / "notes.txt") << precious;
         fs::create_symlink(elsewhere / "notes.txt", lockPath);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root / "data");
    fs::remove_all(elsewhere);
    fs::create_directories(folder);
    fs::create_directories(elsewhere);
    c.place();
    const pid_t pid = Start(root / "base", root / "data", root / "err.txt",
                            {{"VELANDRA_SKIP_BOOT_PAGES", "1"}, {"VELANDRA_QUIT_AFTER_FRAMES", "3"}});
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_TRUE(EndsWithin(pid, status)) << "the game did not end within a minute";
    EXPECT_TRUE(WIFEXITED(status)) << status;
    const std::string log = Read(folder / "velandra.log");
    EXPECT_NE(log.find("The lock " + lockPath.string() + " was a link, not a file of its own; kept as " +
                       lockPath.string() + ".bad"),
              std::string::npos)
        << log.substr(0, 3000);
    EXPECT_NE(log.find("Logfile created"), std::string::npos);
    EXPECT_EQ(log.find("No single-instance lock"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lockPath)));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(lockPath.string() + ".bad")));
    EXPECT_FALSE(fs::exists(elsewhere / "made.lock")) << "nothing made outside the folder";
    if (fs::exists(elsewhere / "notes.txt")) {
      EXPECT_EQ(Read(elsewhere / "notes.txt"), precious);
    }
  }
}

// A damaged store that cannot be moved aside (every name for a copy taken, or a folder the game
// may not write) stays where it is, byte for byte, through a whole run: the game plays with a
// fresh store, saves nothing over the damaged one, and tells the player with a prompt.
TEST_F(Entry, ADamagedStoreThatCannotBeMovedAsideIsKeptAndThePlayerTold) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  CopyContent(root / "base");
  const fs::path folder = root / "data/Tamblex";
  const fs::path store = folder / "velandra_entrytest.rms";
  const std::string damaged = std::string(400, '\x5a') + " a store no reader takes";
  std::ofstream(root / "base/clicks.txt") << "30 screenshot told\n";
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "a read-only folder" : "every name for a copy taken");
    fs::remove_all(root / "data");
    fs::create_directories(folder);
    std::ofstream(store, std::ios::binary) << damaged;
    if (!readOnly) {
      std::ofstream(store.string() + ".bad") << "an older damaged copy";
      for (int n = 2; n <= 9999; ++n) std::ofstream(store.string() + "." + std::to_string(n) + ".bad");
    } else {
      // The log's file may be written; the folder may not.
      std::ofstream(folder / "velandra.log");
      fs::permissions(folder / "velandra.log", fs::perms::all);
      fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    }
    const pid_t pid = Start(root / "base", root / "data", fs::path(),
                            {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                             {"VELANDRA_QUIT_AFTER_FRAMES", "36"},
                             {"VELANDRA_FRAME_TIME", "0.05"},
                             {"VELANDRA_INPUT_FILE", "clicks.txt"}},
                            [readOnly] {
                              if (readOnly && !testing_support::DropModeOverridesForExec()) _exit(77);
                            });
    ASSERT_GT(pid, 0);
    const int status = Wait(pid);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    if (status == 77) GTEST_SKIP() << "root here cannot give up passing over modes";
    EXPECT_EQ(status, kRunEnded);
    const std::string log = Read(folder / "velandra.log");
    EXPECT_NE(log.find("it stays as it is, and nothing is saved over it in this game"), std::string::npos) << log;
    EXPECT_NE(log.find("The player is told of the profile store: PROFILE_KEPT_IN_PLACE_TXT"), std::string::npos);
    EXPECT_TRUE(Read(store) == damaged) << "the damaged store, untouched";
    EXPECT_EQ(Read(store.string() + ".bad"), readOnly ? "" : "an older damaged copy");
    const Bitmap told = ReadBitmap(root / "base/told.bmp");
    ASSERT_GT(told.width, 0);
    EXPECT_GT(InkPixels(told, 350, 355, 440, 400), 100) << "the prompt's text";
    fs::remove(root / "base/told.bmp");
  }
}

// Leaving an island on a full disk: the save fails, and the player is told, since the next start
// would bring back the island as it was before this game; the store on disk stays whole.
TEST_F(Entry, AnIslandLeftOnAFullDiskIsToldNotSaved) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  CopyContent(root / "base");
  const fs::path folder = root / "data/Tamblex";
  const fs::path store = folder / "velandra_entrytest.rms";
  fs::create_directories(folder);
  {
    VDAGameRMS made(store.string());
    ASSERT_TRUE(made.AddProfile("Islander", "english", "Harbour"));
    ASSERT_TRUE(made.Save());
  }
  const std::string before = Read(store);
  // Play, the first island, then the menu button leaves it for the map.
  std::ofstream(root / "base/clicks.txt") << "5 move 512 238\n8 click 512 238\n12 move 512 238\n14 click 512 238\n"
                                             "80 move 970 685\n82 click 970 685\n";
  const pid_t pid = Start(root / "base", root / "data", fs::path(),
                          {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                           {"VELANDRA_QUIT_AFTER_FRAMES", "100"},
                           {"VELANDRA_SEED", "7"},
                           {"VELANDRA_FRAME_TIME", "0.05"},
                           {"VELANDRA_INPUT_FILE", "clicks.txt"},
                           {"LC_ALL", "C"}},
                          [] {
                            // No file grows to a store's size: the log stays below it.
                            static testing_support::FileSizeLimit full(rms::kImageSize);
                          });
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid), kRunEnded);
  const std::string log = Read(folder / "velandra.log");
  EXPECT_NE(log.find("Exiting game state game"), std::string::npos) << log.substr(0, 3000);
  const size_t failed = log.find("Island: the profile store could not be written");
  ASSERT_NE(failed, std::string::npos) << log.substr(0, 3000);
  EXPECT_NE(log.find("The player is told the island was not saved", failed), std::string::npos);
  EXPECT_TRUE(Read(store) == before) << "the store on disk, whole";
}

// In a data folder the game may not write (as on a full disk), a setting changed at the menu (the
// hints box, which saves at once) cannot be saved: the player is told in a prompt, as for an
// island left unsaved; the game's end, whose save fails as well, says so in the window's message
// box (headless, in the log), once. The store on disk stays whole.
TEST_F(Entry, ASettingChangedAtTheMenuThatCannotBeSavedAndTheEndAreTold) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  CopyContent(root / "base");
  const fs::path folder = root / "data/Tamblex";
  const fs::path store = folder / "velandra_entrytest.rms";
  fs::create_directories(folder);
  {
    VDAGameRMS made(store.string());
    ASSERT_TRUE(made.AddProfile("Islander", "english", "Harbour"));
    ASSERT_TRUE(made.Save());
  }
  const std::string before = Read(store);
  // The log's file may be written; the folder may not.
  std::ofstream(folder / "velandra.log");
  fs::permissions(folder / "velandra.log", fs::perms::all);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // Settings, its Hints box once the popup has slid in; the prompt's OK once it has slid to the
  // middle, then Resume.
  std::ofstream(root / "base/clicks.txt") << "5 move 512 292\n8 click 512 292\n24 move 364 408\n"
                                             "25 screenshot settings\n26 click 364 408\n"
                                             "50 screenshot told\n52 move 512 454\n54 click 512 454\n"
                                             "66 screenshot answered\n68 move 512 684\n70 click 512 684\n";
  const pid_t pid = Start(root / "base", root / "data", fs::path(),
                          {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                           {"VELANDRA_QUIT_AFTER_FRAMES", "85"},
                           {"VELANDRA_FRAME_TIME", "0.05"},
                           {"VELANDRA_INPUT_FILE", "clicks.txt"},
                           {"LC_ALL", "C"}},
                          [] {
                            if (!testing_support::DropModeOverridesForExec()) _exit(77);
                          });
  ASSERT_GT(pid, 0);
  const int status = Wait(pid);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
  if (status == 77) GTEST_SKIP() << "root here cannot give up passing over modes";
  EXPECT_EQ(status, kRunEnded);
  const std::string log = Read(folder / "velandra.log");
  const size_t hints = std::min(log.find("Hints off for Islander"), log.find("Hints on for Islander"));
  ASSERT_NE(hints, std::string::npos) << log.substr(0, 3000);
  const size_t told = log.find("The player is told the players and settings were not saved  [", hints);
  EXPECT_NE(told, std::string::npos) << log.substr(hints, 3000);
  const size_t end = log.find("Players not saved: The players and settings could not be saved", hints);
  EXPECT_NE(end, std::string::npos) << log.substr(hints, 3000);
  EXPECT_GT(end, told);
  const std::string atEnd = "The player is told the players and settings were not saved, as the game ends";
  const size_t endTold = log.find(atEnd);
  EXPECT_NE(endTold, std::string::npos);
  EXPECT_EQ(log.find(atEnd, endTold + 1), std::string::npos) << "told once";
  EXPECT_TRUE(Read(store) == before) << "the store on disk, whole";
  const Bitmap settings = ReadBitmap(root / "base/settings.bmp"), toldShot = ReadBitmap(root / "base/told.bmp");
  const Bitmap answered = ReadBitmap(root / "base/answered.bmp");
  ASSERT_GT(settings.width, 0);
  ASSERT_GT(toldShot.width, 0);
  ASSERT_GT(answered.width, 0);
  // The prompt stands over the Settings popup (wherever its slide has brought it by then); once
  // answered, the Settings show again as they were but for the Hints box the click turned.
  EXPECT_GT(ChangedPixels(toldShot, settings, 310, 120, 715, 500), 5000) << "no prompt over the Settings";
  EXPECT_LT(ChangedPixels(answered, settings, 310, 120, 715, 500), 1500) << "the prompt stayed";
}

// A named pipe at the store's path, and one as the developer's switches: opened to read, either
// would hold the start before any window. The game starts, runs and ends as usual; each pipe is
// kept aside under a ".bad" name and a fresh store takes the store's place.
TEST_F(Entry, NamedPipesInTheAppDataFolderAreSetAsideNotWaitedOn) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  fs::copy_file(VELANDRA_BINARY_DIR "/game/velandra.arc", root / "base/velandra.arc");
  const fs::path folder = root / "data/Tamblex";
  const fs::path store = folder / "velandra_entrytest.rms";
  const fs::path devSwitch = folder / "dev/dev.lua";
  fs::create_directories(devSwitch.parent_path());
  ASSERT_EQ(mkfifo(store.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(devSwitch.c_str(), 0600), 0);
  const pid_t pid = Start(root / "base", root / "data", fs::path(),
                          {{"VELANDRA_SKIP_BOOT_PAGES", "1"}, {"VELANDRA_QUIT_AFTER_FRAMES", "20"}});
  ASSERT_GT(pid, 0);
  bool ended = false;
  for (int i = 0; i < 1200 && !ended; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      g_started.erase(std::remove(g_started.begin(), g_started.end(), pid), g_started.end());
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kRunEnded) << status;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // A game stuck on a pipe is killed by the fixture.
  ASSERT_TRUE(ended) << "the game did not end within a minute";
  const std::string log = Read(folder / "velandra.log");
  EXPECT_NE(log.find("is a named pipe, not a file; kept as " + store.string() + ".bad"), std::string::npos) << log;
  EXPECT_NE(log.find("is a named pipe, not a file; kept as " + devSwitch.string() + ".bad"), std::string::npos) << log;
  EXPECT_TRUE(fs::is_fifo(store.string() + ".bad"));
  EXPECT_TRUE(fs::is_fifo(devSwitch.string() + ".bad"));
  EXPECT_TRUE(fs::is_regular_file(store));
  EXPECT_GE(fs::file_size(store), 285537u);
}

}  // namespace
