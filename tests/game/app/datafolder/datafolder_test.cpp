// The player's data folder changed by another program while the real game runs: a cleanup that
// removes the whole folder (on the menu, on an island, in the middle of a save), and a tool that
// removes, empties or swaps the log. The game is stopped at a known point of its input, the folder
// is changed, and the game goes on: nothing the player did is lost, and the log goes on in a file
// of its own at its path.
#include <gtest/gtest.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "tests/game/app/game_run_fixture.h"
#include "tests/game/app/rename_filter.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

const char* kSaveFile = "foldertest";

// Frames of 0.1 s. Play and Palm Cove (the game makes a first player, "Player", on the way), the
// island left by the HUD's Menu; then the players' popup over the menu and Nora made there.
const char* kIslandThenNora =
    "5 move 512 238\n8 click 512 238\n12 move 512 238\n14 click 512 238\n"
    "444 move 970 685\n446 click 970 685\n"
    "492 move 512 454\n494 click 512 454\n"
    "515 move 517 637\n517 click 517 637\n520 text Nora\n522 key 13\n";
constexpr int kIslandThenNoraFrames = 640;

// Frames of 0.1 s on the menu: a while later the players' popup, and Nora made there.
const char* kMenuThenNora =
    "200 move 512 454\n202 click 512 454\n"
    "225 move 517 637\n227 click 517 637\n230 text Nora\n232 key 13\n";
constexpr int kMenuThenNoraFrames = 300;

// The players a store holds, and whether the first of them has a saved Palm Cove.
struct Players {
  int count = -1;
  std::string first, second;
  bool firstHasIsland = false;
};

Players PlayersIn(const fs::path& store) {
  Players p;
  if (!fs::is_regular_file(store)) return p;
  VDAGameRMS rms(store.string());
  rms.Load();
  p.count = rms.GetProfileC();
  p.first = rms.GetNameFromID(0);
  p.second = rms.GetNameFromID(1);
  if (p.count > 0) {
    rms.SetProfile(0);
    p.firstHasIsland = rms.FindLevelRecord("level_1") != nullptr;
  }
  return p;
}

class DataFolder : public GameRunTest {
 protected:
  DataFolder() : GameRunTest("datafolder") {}

  fs::path Tamblex() const { return folder_ / "data/Tamblex"; }
  fs::path Store() const { return StoreOf(folder_, kSaveFile); }
  fs::path LogFile() const { return Tamblex() / "velandra.log"; }
  // Every line the game logged, wherever its log file went: its error output.
  std::string Err() const { return Read(folder_ / "game.err"); }

  // The run folder and the game started in it at frames of 0.1 s, its error output kept;
  // `inChild` as for Start.
  pid_t StartRun(const std::string& run, const std::string& input, int frames,
                 const std::function<void()>& inChild = {}) {
    folder_ = PrepareRunFolder(root, run, kSaveFile, input);
    return StartScripted(folder_, frames, 7, "0.1", inChild, folder_ / "game.err");
  }

  // Whether the game has ended; its exit status then goes to `ended`.
  static bool Ended(pid_t pid, int& ended) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid) return false;
    g_started.erase(std::remove(g_started.begin(), g_started.end(), pid), g_started.end());
    ended = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }

  // Plays the input to its end. When the game's output first shows `marker`, the game is stopped,
  // the folder changed, and the game let go on; what it had logged by then goes to atChange_.
  // The exit status.
  int PlayChanging(const std::string& run, const std::string& input, int frames, const std::string& marker,
                   const std::function<void()>& change) {
    const pid_t pid = StartRun(run, input, frames);
    EXPECT_GT(pid, 0);
    if (pid <= 0) return -1;
    bool changed = false;
    int ended = -1;
    while (!Ended(pid, ended)) {
      if (!changed && Err().find(marker) != std::string::npos) {
        kill(pid, SIGSTOP);
        atChange_ = Err();
        change();
        kill(pid, SIGCONT);
        changed = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(changed) << marker << " never came";
    return ended;
  }

  fs::path folder_;
  std::string atChange_;
};

// ---- the whole folder removed ----

struct Removal {
  const char* name;
  const char* input;
  int frames;
  const char* marker;  // the folder goes when the game has logged this
  const char* notYet;  // and before this
  bool onIsland;
};
void PrintTo(const Removal& r, std::ostream* os) { *os << r.name; }

class FolderRemoved : public DataFolder, public ::testing::WithParamInterface<Removal> {};

// A cleanup removes Tamblex/ with the store, the log and the lock in it. The game still holds the
// players (and the island) in memory: its next save makes the folder anew and writes them all, the
// player hears of no failed save, and the log goes on in a new file there.
TEST_P(FolderRemoved, TheNextSaveMakesItAnewWithEverythingAndTheLogGoesOnThere) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const Removal& r = GetParam();
  const int ended = PlayChanging(r.name, r.input, r.frames, r.marker, [&] { fs::remove_all(Tamblex()); });
  const std::string err = Err();
  ASSERT_EQ(ended, kRunEnded) << err;
  ASSERT_EQ(atChange_.find(r.notYet), std::string::npos) << "the folder went too late";

  const Players p = PlayersIn(Store());
  EXPECT_EQ(err.find("The player is told the island was not saved"), std::string::npos);
  EXPECT_EQ(err.find("Unable to save profile store"), std::string::npos) << err;
  if (r.onIsland) {
    ASSERT_EQ(p.count, 2);
    EXPECT_EQ(p.first, "Player");
    EXPECT_TRUE(p.firstHasIsland) << "the island left after the folder went is kept";
    EXPECT_EQ(p.second, "Nora");
  } else {
    ASSERT_EQ(p.count, 1);
    EXPECT_EQ(p.first, "Nora");
  }

  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(LogFile())));
  const std::string log = Read(LogFile());
  EXPECT_NE(log.find("The log file was removed while the game ran"), std::string::npos) << log;
  EXPECT_NE(log.find("was gone; made anew"), std::string::npos) << log;
  if (r.onIsland) {
    EXPECT_NE(log.find("Adding profile Nora"), std::string::npos) << log;
  }
  EXPECT_NE(log.find("Shutting down"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Cleanup, FolderRemoved,
                         ::testing::Values(Removal{"menu", kMenuThenNora, kMenuThenNoraFrames,
                                                   "Entering game state MainMenu", "Adding profile Nora", false},
                                           Removal{"island", kIslandThenNora, kIslandThenNoraFrames,
                                                   "Entering game state game", "Exiting game state game", true}),
                         [](const ::testing::TestParamInfo<Removal>& info) { return std::string(info.param.name); });

// ---- removed in the middle of the save the island's leave makes ----

// The island is left by the HUD's Menu, and its save has written the new store beside the old one:
// just as that file is to be renamed into place, the whole folder goes, the new file with it. The
// save writes it again into the folder made anew, and the player hears of no failure.
TEST_F(DataFolder, RemovedInTheMiddleOfTheIslandsSaveTheSaveIsWrittenAgain) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  int channel[2] = {-1, -1};
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel), 0);
  const pid_t pid =
      StartRun("under_a_save", kIslandThenNora, kIslandThenNoraFrames, [&] { HandRenamesTo(channel[1]); });
  ASSERT_GT(pid, 0);
  close(channel[1]);
  const int listener = ReceiveDescriptor(channel[0]);
  close(channel[0]);
  ASSERT_GE(listener, 0) << "the game's renames could not be held (seccomp)";
  bool removed = false;
  int ended = -1;
  while (!Ended(pid, ended)) {
    pollfd fd{listener, POLLIN, 0};
    if (poll(&fd, 1, 20) <= 0 || !(fd.revents & POLLIN)) continue;
    seccomp_notif call;
    std::memset(&call, 0, sizeof call);
    if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) continue;
    // The first save of the store once the island runs is the one its leave makes.
    if (!removed && RenamedPaths(call).second == Store() &&
        Err().find("Entering game state game") != std::string::npos) {
      atChange_ = Err();
      fs::remove_all(Tamblex());
      removed = true;
    }
    seccomp_notif_resp answer;
    std::memset(&answer, 0, sizeof answer);
    answer.id = call.id;
    answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
  }
  close(listener);
  const std::string err = Err();
  ASSERT_EQ(ended, kRunEnded) << err;
  ASSERT_TRUE(removed);
  EXPECT_EQ(atChange_.find("Exiting game state game"), std::string::npos) << "removed under the leave's save";
  EXPECT_EQ(err.find("The player is told the island was not saved"), std::string::npos) << err;
  const Players p = PlayersIn(Store());
  ASSERT_EQ(p.count, 2);
  EXPECT_TRUE(p.firstHasIsland);
  EXPECT_EQ(p.second, "Nora");
}

// ---- the log removed, emptied or swapped ----

enum class LogChange { Removed, Emptied, Linked };

struct LogCase {
  const char* name;
  LogChange change;
};
void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

class LogChanged : public DataFolder, public ::testing::WithParamInterface<LogCase> {};

// On the menu the log file is removed, emptied, or removed and replaced by a link to another file.
// The game logs on into a plain file at the log's path: after emptying, the new lines start the
// file (no run of zero bytes where the old ones were); after a removal a new file; and the link's
// file is never written through, the link kept aside.
TEST_P(LogChanged, TheGameLogsOnInAFileOfItsOwnAtThePath) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const LogCase& c = GetParam();
  const std::string victimText = "not the game's\n";
  fs::path victim;
  const int ended = PlayChanging(c.name, kMenuThenNora, kMenuThenNoraFrames, "Entering game state MainMenu", [&] {
    victim = folder_ / "victim.txt";
    std::ofstream(victim) << victimText;
    switch (c.change) {
      case LogChange::Removed: fs::remove(LogFile()); break;
      case LogChange::Emptied: fs::resize_file(LogFile(), 0); break;
      case LogChange::Linked:
        fs::remove(LogFile());
        fs::create_symlink(victim, LogFile());
        break;
    }
  });
  ASSERT_EQ(ended, kRunEnded) << Err();
  ASSERT_EQ(atChange_.find("Adding profile Nora"), std::string::npos) << "changed too late";
  EXPECT_EQ(Read(victim), victimText);
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(LogFile())));
  const std::string log = Read(LogFile());
  EXPECT_EQ(log.find('\0'), std::string::npos) << "zero bytes in the log";
  EXPECT_NE(log.find("Adding profile Nora"), std::string::npos);
  EXPECT_NE(log.find("Shutting down"), std::string::npos);
  EXPECT_EQ(log.find("SESSION STARTING"), std::string::npos) << "only the lines after the change";
  if (c.change == LogChange::Linked) {
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Tamblex() / "velandra.log.bad")));
    EXPECT_NE(log.find("was a link"), std::string::npos) << log;
  }
  if (c.change != LogChange::Emptied) {
    EXPECT_EQ(log.rfind("log.cpp(", 0), 0u) << "the new file begins with why it is new";
    EXPECT_NE(log.find("The log file was removed while the game ran"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Tools, LogChanged,
                         ::testing::Values(LogCase{"removed", LogChange::Removed},
                                           LogCase{"emptied", LogChange::Emptied},
                                           LogCase{"linked", LogChange::Linked}),
                         [](const ::testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

}  // namespace
