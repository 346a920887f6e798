// Opening names below a folder: links are followed while they stay inside it and never out of it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/base/vfs/beneath.h"

namespace {

namespace fs = std::filesystem;

// Builds a small tree of folders and links in the temporary folder and checks which names
// vfs::OpenBeneath opens from a descriptor of its game folder. SetUp makes the tree and fd_, the
// tests read through Open or call OpenBeneath directly, and TearDown closes the descriptor and
// deletes the tree. Open turns success and failure alike into a string, so one table can expect a
// file's text in one row and an errno in the next.
class BeneathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("velandra_beneath_" + std::to_string(getpid()));
    // A leftover tree would make the create_symlink calls below throw, because the names would
    // already exist.
    fs::remove_all(root_);
    fs::create_directories(root_ / "game/maps/deep");
    fs::create_directories(root_ / "outside");
    std::ofstream(root_ / "game/maps/level.lua") << "inside";
    std::ofstream(root_ / "game/maps/deep/x.lua") << "deep";
    std::ofstream(root_ / "outside/secret.txt") << "secret";
    // The temporary folder may itself be reached through a link; the canonical path has none, and
    // the absolute link below is built from the same text.
    folder_ = fs::canonical(root_ / "game").string();
    const fs::path game = folder_;
    fs::create_directory_symlink("maps", game / "relative");             // stays inside
    fs::create_directory_symlink(game / "maps", game / "absolute");      // inside, by its whole path
    fs::create_symlink("deep/../level.lua", game / "maps/up.lua");       // climbs, but not out
    fs::create_directory_symlink(root_ / "outside", game / "out");       // leads out
    fs::create_directory_symlink("../../outside", game / "maps/climb");  // climbs out
    fs::create_symlink(root_ / "outside/made.txt", game / "dangling");   // would make a file outside
    fs::create_symlink("maps/new.txt", game / "new-link");               // would make a file inside
    fs::create_symlink("loop-b", game / "loop-a");
    fs::create_symlink("loop-a", game / "loop-b");
    fd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override {
    ::close(fd_);
    fs::remove_all(root_);
  }
  // What the name opens to (its text), or the error.
  std::string Open(const std::string& name, int flags = O_RDONLY) {
    const int fd = vfs::OpenBeneath(fd_, folder_, name, flags, 0644);
    if (fd < 0) return std::string("errno ") + std::to_string(errno);
    // The fixture's longest text has six bytes, so one read into this buffer returns a whole file.
    char buffer[64] = {};
    const ssize_t n = ::read(fd, buffer, sizeof(buffer) - 1);
    ::close(fd);
    return n < 0 ? std::string("read ") + std::to_string(errno) : std::string(buffer, static_cast<size_t>(n));
  }

  fs::path root_;
  std::string folder_;
  int fd_ = -1;
};

TEST_F(BeneathTest, LinksAreFollowedOnlyWhileTheyStayInside) {
  const std::string exdev = "errno " + std::to_string(EXDEV);
  struct Case {
    const char* name;
    std::string expected;
  } cases[] = {
      {"maps/level.lua", "inside"},
      {"./maps//deep/../level.lua", "inside"},
      {"relative/deep/x.lua", "deep"},
      {"absolute/level.lua", "inside"},
      {"maps/up.lua", "inside"},
      {"out/secret.txt", exdev},
      {"maps/climb/secret.txt", exdev},
      {"../outside/secret.txt", exdev},
      {"maps/../../outside/secret.txt", exdev},
      {"/etc/passwd", exdev},
      {"dangling", exdev},
      {"loop-a", "errno " + std::to_string(ELOOP)},
      {"maps/missing.lua", "errno " + std::to_string(ENOENT)},
      {"maps/level.lua/x", "errno " + std::to_string(ENOTDIR)},
  };
  // "dangling" must give EXDEV even though its target does not exist: leaving the folder counts
  // before the missing file does.
  for (const Case& c : cases) EXPECT_EQ(Open(c.name), c.expected) << c.name;
}

TEST_F(BeneathTest, NewFilesAreMadeInsideOnly) {
  EXPECT_EQ(Open("dangling", O_WRONLY | O_CREAT), "errno " + std::to_string(EXDEV));
  // The error alone would not show whether a file was made before the refusal, so the disk is
  // checked too.
  EXPECT_FALSE(fs::exists(root_ / "outside/made.txt"));
  EXPECT_EQ(Open("out/new.txt", O_WRONLY | O_CREAT), "errno " + std::to_string(EXDEV));
  EXPECT_FALSE(fs::exists(root_ / "outside/new.txt"));

  // Open would try to read from this write-only descriptor and report that error, so the call is
  // made directly.
  const int made = vfs::OpenBeneath(fd_, folder_, "new-link", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(made, 0) << errno;
  ::close(made);
  // Creation goes through the link: the target maps/new.txt appears and the link stays a link.
  EXPECT_TRUE(fs::is_regular_file(fs::path(folder_) / "maps/new.txt"));
  EXPECT_TRUE(fs::is_symlink(fs::path(folder_) / "new-link"));
  const int exclusive = vfs::OpenBeneath(fd_, folder_, "maps/level.lua", O_WRONLY | O_CREAT | O_EXCL, 0644);
  EXPECT_EQ(exclusive, -1);
  EXPECT_EQ(errno, EEXIST);
}

}  // namespace
