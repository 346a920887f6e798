// The real game installed and played where players put it: a game folder and an app-data folder
// whose names hold spaces, letters beyond ASCII, quotes, shell and format characters, a backslash
// or a newline, the game started by its path from another folder; and an app-data folder that
// cannot hold the profile store at all (a plain file where the folder should be, a path longer
// than the system takes), which is a store that is not there, never a damaged one.
#include <gtest/gtest.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "tests/game/app/game_run_fixture.h"
#include "tests/game/app/input_steps.h"
#include "tests/game/app/rename_filter.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

constexpr int kMenuX = 970, kMenuY = 685;

// Play, Palm Cove on the map, a cabin beside the west road, and the HUD's Menu, which saves the
// island; with `build` false only the way in and out again.
std::string PlayAndLeave(bool build) {
  InputSteps r;
  r.Click(3, 512, 238);
  r.Click(7, 512, 238);
  if (build) r.Place(38, 1, {{305, 500}}, 2);
  r.Click(build ? 118 : 78, kMenuX, kMenuY);
  return r.Text();
}

// The game's folder with the build's game in it, its program a link to (or else a copy of) the
// build's, so that the game finds its folder beside itself.
void InstallGame(const fs::path& folder) {
  fs::create_directories(folder);
  CopyGameFolder(folder);
  std::error_code linked;
  fs::create_hard_link(kGame, folder / "velandra", linked);
  if (linked) fs::copy_file(kGame, folder / "velandra");
}

// Each table's case names itself (`what`) in test names; PrintTo says the same in failures.
template <class Case>
std::string NameOf(const ::testing::TestParamInfo<Case>& info) {
  return info.param.what;
}

class Paths : public GameRunTest {
 protected:
  Paths() : GameRunTest("paths") {}

  // The game installed in root/game, its store named by the configuration when a name is given,
  // and an empty folder root/elsewhere to start it from.
  fs::path InstallGameWithSave(const std::string& saveFile) {
    const fs::path game = root / "game";
    InstallGame(game);
    if (!saveFile.empty()) std::ofstream(game / "config.ini") << "Config = { SaveFile = '" << saveFile << "' }\n";
    fs::create_directories(root / "elsewhere");
    return game;
  }

  // The game in `game` started from the working folder `from`, playing the input for that many
  // frames at frames of 0.1 s (`inChild` as for Start); its log as it reached standard error.
  std::string Play(const fs::path& game, const fs::path& from, const fs::path& data, const std::string& input,
                   int frames, Env env = {}, const std::function<void()>& inChild = {}) {
    const fs::path clicks = root / "clicks.txt";
    std::ofstream(clicks) << input;
    const fs::path err = root / "stderr.txt";
    env.insert(env.end(), {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                           {"VELANDRA_QUIT_AFTER_FRAMES", std::to_string(frames)},
                           {"VELANDRA_SEED", "7"},
                           {"VELANDRA_FRAME_TIME", "0.1"},
                           {"VELANDRA_INPUT_FILE", clicks.string()},
                           {"LC_ALL", "C"}});
    const pid_t pid = Start(from, data, err, env, inChild, game / "velandra");
    EXPECT_GT(pid, 0);
    EXPECT_EQ(Wait(pid), kRunEnded);
    return Read(err);
  }
};

struct OddName {
  const char* what;
  const char* name;
};

void PrintTo(const OddName& c, std::ostream* os) { *os << c.what; }

class OddPaths : public Paths, public ::testing::WithParamInterface<OddName> {};

// The game folder and the app-data folder both carry the odd name: the island built and left is
// there again at the next start, and neither run logs an error or a warning.
TEST_P(OddPaths, TheIslandLeftInOneGameIsResumedInTheNext) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const OddName& c = GetParam();
  const fs::path game = root / "games" / c.name;
  const fs::path data = root / "homes" / c.name;
  InstallGame(game);
  fs::create_directories(data);
  fs::create_directories(root / "elsewhere");
  const std::string first = Play(game, root / "elsewhere", data, PlayAndLeave(true), 170);
  const std::string second = Play(game, root / "elsewhere", data, PlayAndLeave(false), 130);
  for (const std::string* log : {&first, &second}) {
    EXPECT_NE(log->find("Game folder " + game.string() + "  [MSG_INIT]"), std::string::npos) << *log;
    EXPECT_EQ(log->find("[MSG_ERROR]"), std::string::npos) << *log;
    EXPECT_EQ(log->find("[MSG_WARNING]"), std::string::npos) << *log;
  }
  EXPECT_NE(first.find("Palm Cove with 1,000 gold"), std::string::npos) << first;
  EXPECT_NE(second.find("Palm Cove with 970 gold"), std::string::npos) << "the cabin paid for is kept\n" << second;
  EXPECT_NE(second.find("Advisor shows WELCOME_BACK"), std::string::npos) << second;
  EXPECT_TRUE(fs::exists(data / "Tamblex/velandra.log"));
  EXPECT_TRUE(fs::is_empty(root / "elsewhere")) << "nothing is written where it was started";
}

INSTANTIATE_TEST_SUITE_P(Names, OddPaths,
                         ::testing::Values(OddName{"Space", "with space"}, OddName{"AccentsAndJapanese", "café_日本語"},
                                           OddName{"FormatCharacters", "100%_%s%n"},
                                           OddName{"ShellCharacters", "$HOME_`x`_*?[a]"},
                                           OddName{"SingleQuote", "it's"}, OddName{"DoubleQuotes", "say \"hi\""},
                                           OddName{"Backslash", "back\\slash"}, OddName{"LuaLongBrackets", "]]..[["},
                                           OddName{"Newline", "new\nline"}),
                         NameOf<OddName>);

// Started from a working folder removed since (a shell left standing in it), the game finds its
// own folder beside the program and plays from it.
TEST_F(Paths, FromARemovedWorkingFolderTheGameFindsItsOwnFolder) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path game = InstallGameWithSave("");
  const fs::path gone = root / "gone";
  fs::create_directories(gone);
  const std::string log =
      Play(game, gone, root / "data", PlayAndLeave(true), 170, {}, [&gone] { rmdir(gone.c_str()); });
  EXPECT_NE(log.find("Game folder " + game.string() + "  [MSG_INIT]"), std::string::npos) << log;
  EXPECT_NE(log.find("Mounted velandra.arc"), std::string::npos) << log;
  EXPECT_EQ(log.find("[MSG_ERROR]"), std::string::npos) << log;
  EXPECT_NE(log.find("Palm Cove with 1,000 gold"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(gone));
}

// A second game on the same player folder while the first plays is turned away at once and leaves
// the first's store alone; the first, killed after leaving its island, leaves its lock file behind,
// which holds nothing up: the next game starts and resumes the island.
TEST_F(Paths, TheLockTurnsASecondGameAwayAndOneLeftByAKilledGameHoldsNothingUp) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path game = InstallGameWithSave("locked");
  const fs::path data = root / "data";
  const fs::path log = data / "Tamblex/velandra.log";
  std::ofstream(root / "clicks.txt") << PlayAndLeave(true);
  const Env run = {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                   {"VELANDRA_QUIT_AFTER_FRAMES", "1000000"},
                   {"VELANDRA_SEED", "7"},
                   {"VELANDRA_FRAME_TIME", "0.1"},
                   {"VELANDRA_INPUT_FILE", (root / "clicks.txt").string()},
                   {"LC_ALL", "C"}};
  const pid_t first = Start(root / "elsewhere", data, root / "first.err", run, {}, game / "velandra");
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitFor(log, "Exiting game state game"));
  ASSERT_TRUE(WaitFor(log, "Entering game state MainMenu  [MSG_COMMENT]\n"));
  const pid_t second = Start(root / "elsewhere", data, root / "second.err", run, {}, game / "velandra");
  EXPECT_EQ(Wait(second), kNoWindow);
  EXPECT_NE(Read(root / "second.err").find("Already one instance of game running!"), std::string::npos);
  EXPECT_EQ(Read(log).find("Already one instance"), std::string::npos) << "the first's log is its own";
  kill(first, SIGKILL);
  Wait(first);
  ASSERT_TRUE(fs::exists(data / "Tamblex/velandra.lock"));
  const std::string third = Play(game, root / "elsewhere", data, PlayAndLeave(false), 130);
  EXPECT_EQ(third.find("Already one instance"), std::string::npos) << third;
  EXPECT_NE(third.find("Palm Cove with 970 gold"), std::string::npos) << third;
  EXPECT_NE(third.find("Advisor shows WELCOME_BACK"), std::string::npos) << third;
}

// In the started child: the game runs as the first process of a process-id space of its own, as a
// sandbox's launcher starts it, so that every run has the same id. This child stays outside, waits
// for the game and ends as it ended (a signal as 128 + its number); the game goes with it.
void IntoOwnProcessIds() {
  if (unshare(CLONE_NEWPID) != 0) _exit(126);
  const pid_t game = fork();
  if (game < 0) _exit(126);
  if (game == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    return;
  }
  int status = 0;
  pid_t waited = waitpid(game, &status, 0);
  while (waited < 0 && errno == EINTR) waited = waitpid(game, &status, 0);
  if (waited != game) _exit(126);
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

bool MayMakeProcessIdSpaces() {
  const pid_t probe = fork();
  if (probe == 0) _exit(unshare(CLONE_NEWPID) == 0 ? 0 : 1);
  int status = 1;
  waitpid(probe, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// In the started child: the system ends the game at its first rename, as a kill in that moment
// would (the profile store's temporary file written and flushed, not yet in place), and no core
// file is left.
void EndedAtTheFirstRename() {
  std::vector<sock_filter> filter = RenameFilter(SECCOMP_RET_KILL_PROCESS);
  const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
  const rlimit noCore{0, 0};
  if (setrlimit(RLIMIT_CORE, &noCore) != 0 || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0)
    _exit(127);
}

// The files in the folder whose names mark an unfinished save of the store.
std::vector<std::string> Unfinished(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".rms.tmp.") != std::string::npos)
      names.push_back(entry.path().filename().string());
  return names;
}

// In a sandbox every run of the game has the same process id. Games killed as they save leave
// their unfinished files; the next game's first save clears them, though they bear its own id, so
// that they never pile up; the store stays whole and the island left is resumed at the next start.
TEST_F(Paths, InASandboxGamesKilledAsTheySaveLeaveNothingToPileUp) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  if (!MayMakeProcessIdSpaces()) GTEST_SKIP() << "no right to make a process-id space";
  const fs::path game = InstallGameWithSave("sandbox");
  const fs::path data = root / "data";
  const fs::path folder = data / "Tamblex";
  // A new player's games: the first thing each does is save a new store, and there it ends.
  for (int run = 0; run < 3; ++run) {
    const pid_t pid = Start(
        root / "elsewhere", data, root / "killed.err",
        {{"VELANDRA_SKIP_BOOT_PAGES", "1"}, {"VELANDRA_QUIT_AFTER_FRAMES", "40"}},
        [] {
          IntoOwnProcessIds();
          EndedAtTheFirstRename();
        },
        game / "velandra");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(Wait(pid), 128 + SIGSYS) << Read(root / "killed.err");
    ASSERT_FALSE(Unfinished(folder).empty()) << "a killed save leaves its file";
    EXPECT_FALSE(fs::exists(folder / "velandra_sandbox.rms"));
  }
  const std::string played = Play(game, root / "elsewhere", data, PlayAndLeave(true), 170, {}, IntoOwnProcessIds);
  EXPECT_EQ(Unfinished(folder), std::vector<std::string>()) << played;
  const std::string resumed = Play(game, root / "elsewhere", data, PlayAndLeave(false), 130, {}, IntoOwnProcessIds);
  EXPECT_EQ(Unfinished(folder), std::vector<std::string>()) << resumed;
  for (const std::string* log : {&played, &resumed}) {
    EXPECT_EQ(log->find("[MSG_ERROR]"), std::string::npos) << *log;
    EXPECT_EQ(log->find("damaged"), std::string::npos) << *log;
  }
  EXPECT_NE(resumed.find("Palm Cove with 970 gold"), std::string::npos) << resumed;
  EXPECT_NE(resumed.find("Advisor shows WELCOME_BACK"), std::string::npos) << resumed;
}

struct NoHome {
  const char* what;
  const char* xdg;   // nullptr: unset
  const char* home;  // nullptr: unset
};

void PrintTo(const NoHome& c, std::ostream* os) { *os << c.what; }

class NoUsableHome : public Paths, public ::testing::WithParamInterface<NoHome> {};

// With neither variable naming an absolute folder (the XDG rules ignore a relative one), the game
// keeps its log and store in its own folder and says so in words that fit what it found: the
// island left is there again at the next start.
TEST_P(NoUsableHome, TheGameFolderKeepsTheStoreAndTheIslandIsResumed) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const NoHome& c = GetParam();
  const fs::path game = InstallGameWithSave("nohome");
  Env env;
  std::vector<std::string> unset;
  for (const auto& [name, value] : {std::pair{"XDG_DATA_HOME", c.xdg}, std::pair{"HOME", c.home}}) {
    if (value) {
      env.emplace_back(name, value);
    } else {
      unset.emplace_back(name);
    }
  }
  auto play = [&](bool build, int frames) {
    return Play(game, root / "elsewhere", root / "unused", PlayAndLeave(build), frames, env, [&unset] {
      for (const std::string& name : unset) unsetenv(name.c_str());
    });
  };
  const std::string first = play(true, 170);
  const std::string second = play(false, 130);
  for (const std::string* log : {&first, &second}) {
    EXPECT_NE(log->find("No app-data folder (XDG_DATA_HOME and HOME are unset, empty or relative): the profile "
                        "store is kept in " +
                        game.string() + "/velandra_nohome.rms"),
              std::string::npos)
        << *log;
    EXPECT_EQ(log->find("[MSG_ERROR]"), std::string::npos) << *log;
  }
  EXPECT_NE(second.find("Palm Cove with 970 gold"), std::string::npos) << second;
  EXPECT_NE(second.find("Advisor shows WELCOME_BACK"), std::string::npos) << second;
  EXPECT_TRUE(fs::exists(game / "velandra.log"));
  EXPECT_FALSE(fs::exists(root / "unused"));
  EXPECT_TRUE(fs::is_empty(root / "elsewhere")) << "a relative folder is made nowhere";
}

INSTANTIATE_TEST_SUITE_P(Cases, NoUsableHome,
                         ::testing::Values(NoHome{"BothUnset", nullptr, nullptr}, NoHome{"BothEmpty", "", ""},
                                           NoHome{"HomeRelative", nullptr, "relhome"},
                                           NoHome{"BothRelative", "relxdg", "relhome"}),
                         NameOf<NoHome>);

struct Closed {
  const char* what;
  bool input, output, error;  // the standard streams the game starts without
  bool home;                  // an app-data folder (with its lock) or the game folder
};

void PrintTo(const Closed& c, std::ostream* os) { *os << c.what; }

class ClosedStreams : public Paths, public ::testing::WithParamInterface<Closed> {};

// Started by a launcher that closed standard input, output or error, the game writes its log once,
// its lock file stays empty, and the island left is resumed: no file it opens stands in for a
// closed stream.
TEST_P(ClosedStreams, TheLogIsWrittenOnceTheLockStaysEmptyAndTheIslandIsResumed) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const Closed& c = GetParam();
  const fs::path game = InstallGameWithSave("streams");
  const fs::path data = root / "data";
  const fs::path folder = c.home ? data / "Tamblex" : game;
  const Env env = c.home ? Env{} : Env{{"XDG_DATA_HOME", ""}, {"HOME", ""}};
  auto play = [&](bool build, int frames) {
    Play(game, root / "elsewhere", data, PlayAndLeave(build), frames, env, [&c] {
      if (c.input) close(0);
      if (c.output) close(1);
      if (c.error) close(2);
    });
    return Read(folder / "velandra.log");
  };
  for (const bool build : {true, false}) {
    SCOPED_TRACE(build ? "the island built and left" : "the island resumed");
    const std::string log = play(build, build ? 170 : 130);
    size_t sessions = 0;
    for (size_t at = log.find("SESSION STARTING"); at != std::string::npos; at = log.find("SESSION STARTING", at + 1))
      ++sessions;
    EXPECT_EQ(sessions, 1u) << log;
    EXPECT_EQ(log.find("[MSG_ERROR]"), std::string::npos) << log;
    if (c.home) {
      EXPECT_EQ(Read(folder / "velandra.lock"), "") << "the lock file holds nothing";
    }
    if (!build) {
      EXPECT_NE(log.find("Palm Cove with 970 gold"), std::string::npos) << log;
      EXPECT_NE(log.find("Advisor shows WELCOME_BACK"), std::string::npos) << log;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosedStreams,
                         ::testing::Values(Closed{"ErrorClosed", false, false, true, true},
                                           Closed{"AllClosed", true, true, true, true},
                                           Closed{"ErrorClosedWithoutAHome", false, false, true, false}),
                         NameOf<Closed>);

struct NoRoom {
  const char* what;
  // Makes what stands in the way under the root; the environment of the run.
  Env (*make)(const fs::path& root);
  const char* blocked;  // the file or folder, under the root, that the run must leave as it was
};

void PrintTo(const NoRoom& c, std::ostream* os) { *os << c.what; }

class NoRoomForTheStore : public Paths, public ::testing::WithParamInterface<NoRoom> {};

// Where the profile store cannot be, the game plays all the same: it starts a store that it cannot
// save, says why in its log, and tells the player when the island left was not saved. It never
// calls the store damaged (there is none), and leaves whatever stands in the way alone.
TEST_P(NoRoomForTheStore, TheGamePlaysTellsTheIslandIsNotSavedAndCallsNothingDamaged) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const NoRoom& c = GetParam();
  // A save file name as long as the configuration takes, so that the deep folder's store alone
  // is beyond the system's limit while its log and lock are not.
  const fs::path game = InstallGameWithSave(std::string(100, 's'));
  const Env env = c.make(root);
  const std::string log = Play(game, root / "elsewhere", root / "unused", PlayAndLeave(true), 170, env);
  EXPECT_NE(log.find("No profile store at "), std::string::npos) << log;
  EXPECT_NE(log.find("Unable to save profile store: "), std::string::npos) << log;
  EXPECT_NE(log.find("The player is told the island was not saved"), std::string::npos) << log;
  EXPECT_EQ(log.find("damaged"), std::string::npos) << log;
  EXPECT_EQ(log.find("PROFILE_KEPT_IN_PLACE_TXT"), std::string::npos) << log;
  EXPECT_NE(log.find("Palm Cove with 1,000 gold"), std::string::npos) << "the island is played\n" << log;
  const fs::path blocked = root / c.blocked;
  if (fs::is_regular_file(blocked)) {
    EXPECT_EQ(Read(blocked), "a plain file\n");
  }
  EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
}

Env PlainFileAsDataHome(const fs::path& root) {
  std::ofstream(root / "xdg") << "a plain file\n";
  return {{"XDG_DATA_HOME", (root / "xdg").string()}};
}

Env PlainFileAsHome(const fs::path& root) {
  std::ofstream(root / "home") << "a plain file\n";
  return {{"XDG_DATA_HOME", ""}, {"HOME", (root / "home").string()}};
}

Env PlainFileAsTheAppDataFolder(const fs::path& root) {
  fs::create_directories(root / "xdg");
  std::ofstream(root / "xdg/Tamblex") << "a plain file\n";
  return {{"XDG_DATA_HOME", (root / "xdg").string()}};
}

// A folder 4000 bytes long: the store's name in it passes the 4096 the system takes.
Env DeepDataHome(const fs::path& root) {
  fs::path deep = root / "deep";
  while (deep.string().size() < 3800) deep /= std::string(200, 'd');
  deep /= std::string(std::max<size_t>(4000 - deep.string().size() - 1, 1), 'e');
  fs::create_directories(deep);
  return {{"XDG_DATA_HOME", deep.string()}};
}

INSTANTIATE_TEST_SUITE_P(Cases, NoRoomForTheStore,
                         ::testing::Values(NoRoom{"DataHomeIsAPlainFile", PlainFileAsDataHome, "xdg"},
                                           NoRoom{"HomeIsAPlainFile", PlainFileAsHome, "home"},
                                           NoRoom{"AppDataFolderIsAPlainFile", PlainFileAsTheAppDataFolder,
                                                  "xdg/Tamblex"},
                                           NoRoom{"StorePathTooLong", DeepDataHome, "deep"}),
                         NameOf<NoRoom>);

// Quit on an island whose store cannot be written, the game draws no more frames, so the prompt
// that leaving the island by the HUD's Menu gets would never be seen: the window's message box
// says it before the game ends (headless, in the log).
TEST_F(Paths, QuittingOnAnIslandThatCannotBeSavedSaysSoBeforeTheGameEnds) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path game = InstallGameWithSave("unsaved");
  InputSteps r;
  r.Click(3, 512, 238);
  r.Click(7, 512, 238);
  r.Place(38, 1, {{305, 500}}, 2);
  const std::string log = Play(game, root / "elsewhere", root / "unused", r.Text(), 100, PlainFileAsDataHome(root));
  EXPECT_NE(log.find("Palm Cove with 1,000 gold"), std::string::npos) << "the island is played\n" << log;
  EXPECT_NE(log.find("Island: the profile store could not be written"), std::string::npos) << log;
  EXPECT_NE(log.find("Island not saved: The island could not be saved"), std::string::npos) << log;
  EXPECT_NE(log.find("The player is told the island was not saved, as the game ends"), std::string::npos) << log;
  EXPECT_EQ(log.find("The player is told the island was not saved  ["), std::string::npos)
      << "a prompt no frame will draw\n"
      << log;
}

}  // namespace
