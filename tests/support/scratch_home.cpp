// Every test program (and every program it starts, which inherits the
// environment) runs with a home and a data folder of its own, made fresh for
// the process: a test must never read, lock or write a player's data, and two
// test processes running at once must not meet in one data folder either.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

class ScratchHome {
 public:
  ScratchHome() {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(VELANDRA_TEST_HOME_ROOT, error);
    std::string pattern = std::string(VELANDRA_TEST_HOME_ROOT) + "/home-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) {
      // No scratch folder: no data folder at all rather than the real one.
      std::fprintf(stderr, "test home: cannot make a folder under %s; running without HOME\n",
                   VELANDRA_TEST_HOME_ROOT);
      ::unsetenv("HOME");
      ::unsetenv("XDG_DATA_HOME");
      return;
    }
    folder_ = name.data();
    owner_ = ::getpid();
    ::setenv("HOME", folder_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder_ + "/.local/share").c_str(), 1);
  }
  ~ScratchHome() {
    // A forked child that exits normally must not remove its parent's folder.
    if (folder_.empty() || ::getpid() != owner_) return;
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }

 private:
  std::string folder_;
  pid_t owner_ = 0;
};

// Made before any other static object of the program, so nothing reads the
// environment's home first; removed after all of them.
ScratchHome g_home __attribute__((init_priority(101)));

}  // namespace
