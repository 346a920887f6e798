// Pasting under X: the CLIPBOARD selection owned by another program (xclip) on a virtual display
// of our own, read through the game's window on the x11 driver.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/system.h"
#include "platform/sdl/window.h"

// Last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace {

bool OnPath(const std::string& program) {
  const char* path = getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    if (access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Runs a program with its output dropped; keepFd stays open in it.
pid_t Spawn(const std::vector<std::string>& args, int keepFd = -1) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  const int null = open("/dev/null", O_RDWR);
  dup2(null, STDIN_FILENO);
  dup2(null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
  for (int fd = 3; fd < 256; ++fd)
    if (fd != keepFd) close(fd);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

void Stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

// Text of the given size: printable lines with some accented letters, so nothing is ASCII-only.
std::string Sample(size_t bytes) {
  const std::string line = "Velandra paste line é ü 0123456789 abcdefghijklmnopqrstuvwxyz\n";
  std::string out;
  out.reserve(bytes + line.size());
  while (out.size() < bytes) out += line;
  return out;
}

class X11Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed, so no X display can be started";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Xvfb picks a free display itself and writes its number once it takes connections.
    xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0", "640x480x24"},
                  fds[1]);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      Stop(xvfb_);
      GTEST_SKIP() << "Xvfb could not start a display here";
    }
    display_ = ":" + number;
    ASSERT_TRUE(OnPath("xclip")) << "xclip is missing: run scripts/setup.sh";
    setenv("DISPLAY", display_.c_str(), 1);
    const char* driver = getenv("SDL_VIDEODRIVER");
    if (driver) oldDriver_ = driver;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    watcher_ = XOpenDisplay(display_.c_str());
    ASSERT_NE(watcher_, nullptr);
    std::string error;
    ASSERT_TRUE(platform::InitVideo(&error)) << error;
    ASSERT_TRUE(window_.Create("Velandra clipboard test", 320, 240, &error)) << error;
    file_ = ::testing::TempDir() + "velandra_clip_" + std::to_string(getpid()) + ".txt";
  }
  void TearDown() override {
    Stop(xclip_);
    window_.Destroy();
    platform::QuitVideo();
    if (watcher_) XCloseDisplay(watcher_);
    Stop(xvfb_);
    if (oldDriver_.empty())
      unsetenv("SDL_VIDEODRIVER");
    else
      setenv("SDL_VIDEODRIVER", oldDriver_.c_str(), 1);
    std::remove(file_.c_str());
  }

  // Another process takes the clipboard with the text; true once it owns it.
  bool OwnElsewhere(const std::string& text) {
    Stop(xclip_);
    std::ofstream(file_, std::ios::binary) << text;
    const Atom clipboard = XInternAtom(watcher_, "CLIPBOARD", False);
    const Window before = XGetSelectionOwner(watcher_, clipboard);
    xclip_ = Spawn({"xclip", "-quiet", "-selection", "clipboard", "-i", file_});
    for (int i = 0; i < 500; ++i) {
      const Window owner = XGetSelectionOwner(watcher_, clipboard);
      if (owner != None && owner != before) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  std::string display_, oldDriver_, file_;
  pid_t xvfb_ = -1, xclip_ = -1;
  Display* watcher_ = nullptr;
  platform::Window window_;
};

// Small texts come in one piece; xclip sends anything above about 1 MB in pieces (INCR).
TEST_F(X11Clipboard, PastesTextOwnedByAnotherProgram) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"a few words", "Ünïcödé ✓ 日本語"},
      {"3 KB", Sample(3 * 1024)},
      {"1 MB", Sample(1 << 20)},
      {"4 MB, sent in pieces", Sample(4 << 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(OwnElsewhere(c.text));
    std::string pasted;
    EXPECT_TRUE(platform::GetClipboardText(pasted));
    EXPECT_EQ(pasted.size(), c.text.size());
    EXPECT_TRUE(pasted == c.text);
  }
}

// Text the game copied itself comes back, and an owner that went away leaves an empty clipboard.
TEST_F(X11Clipboard, OwnCopyComesBackAndAVanishedOwnerGivesNothing) {
  ASSERT_TRUE(platform::SetClipboardText("copied in the game"));
  std::string pasted;
  EXPECT_TRUE(platform::GetClipboardText(pasted));
  EXPECT_EQ(pasted, "copied in the game");

  ASSERT_TRUE(OwnElsewhere("short-lived"));
  Stop(xclip_);
  EXPECT_FALSE(platform::GetClipboardText(pasted));
  EXPECT_TRUE(pasted.empty());
}

}  // namespace
