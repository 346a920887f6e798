// Application-data folder, user-interface language and the single-instance lock.
#include "platform/sdl/system.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  // A null value removes the variable for the scope, which is not the same as setting it to an
  // empty string.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    if (old) {
      // Tells a variable that was empty from one that was not set, so the destructor restores the
      // right state.
      had_ = true;
      // Copied before the change below, because setenv may make the pointer from getenv invalid.
      old_ = old;
    }
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Scopes on the same variable can nest: the inner one ends first and puts back the outer one's
  // value.
  ~ScopedEnv() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

fs::path TempRoot(const char* name) {
  fs::path p = fs::temp_directory_path() / (std::string("velandra_sys_") + name + "_" + std::to_string(getpid()));
  // The process id keeps test runs apart, but ids are used again, so leftovers of an earlier run
  // are cleared first.
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

TEST(AppDataFolder, FollowsXdgDataHomeThenHome) {
  const fs::path root = TempRoot("appdata");
  {
    // Neither "xdg" nor "deep" exists yet, so the call has to make the whole chain of folders.
    ScopedEnv xdg("XDG_DATA_HOME", (root / "xdg" / "deep").c_str());
    const std::string folder = platform::AppDataFolder();
    EXPECT_EQ(folder, (root / "xdg" / "deep").string() + "/Tamblex/");
    EXPECT_TRUE(fs::is_directory(folder));
  }
  {
    // A relative XDG_DATA_HOME is invalid by the XDG rules and falls back to the home folder.
    ScopedEnv xdg("XDG_DATA_HOME", "relative/path");
    ScopedEnv home("HOME", root.c_str());
    EXPECT_EQ(platform::AppDataFolder(), root.string() + "/.local/share/Tamblex/");
    EXPECT_TRUE(fs::is_directory(root / ".local/share/Tamblex"));
  }
  {
    // With neither variable set there is no folder to name, and the answer is an empty string.
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    EXPECT_EQ(platform::AppDataFolder(), "");
  }
  fs::remove_all(root);
}

TEST(UserInterfaceLanguage, LocaleNamesGiveWindowsLanguageIds) {
  struct Case {
    const char* locale;
    int id;
  };
  // The ids are Windows primary language numbers. Country, encoding and modifier do not count, so
  // "es_ES@euro" gives 10 just as plain Spanish would; names without a known language give 0.
  const Case cases[] = {
      {"de_DE.UTF-8", 7},  {"en_GB", 9},  {"en", 9},     {"es_ES@euro", 10},  {"fr_CA.utf8", 12},
      {"ja_JP.UTF-8", 17}, {"ko_KR", 18}, {"nl_NL", 19}, {"pt_BR.UTF-8", 22}, {"sv_SE", 29},
      {"zh_CN.GB2312", 4}, {"C", 0},      {"POSIX", 0},  {"C.UTF-8", 0},      {"", 0},
      {"xx_YY", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::LanguageIdFromLocaleName(c.locale), c.id) << c.locale;

  // Cleared first, because an LC_ALL from the tester's own environment would win over the two
  // below.
  ScopedEnv all("LC_ALL", nullptr);
  ScopedEnv messages("LC_MESSAGES", "sv_SE.UTF-8");
  ScopedEnv lang("LANG", "de_DE.UTF-8");
  EXPECT_EQ(platform::UserInterfaceLanguageId(), 29);  // LC_MESSAGES before LANG
  {
    ScopedEnv all2("LC_ALL", "ja_JP");
    EXPECT_EQ(platform::UserInterfaceLanguageId(), 17);  // LC_ALL before both
  }
}

// Both locks live in one process, so the lock must hold between two objects too. A lock owned by
// the process as a whole, as with fcntl, would let the second one in.
TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstLetsGo) {
  const fs::path root = TempRoot("lock");
  const std::string path = (root / "velandra.lock").string();
  platform::InstanceLock first, second;
  std::string error;
  ASSERT_TRUE(first.Acquire(path, &error)) << error;
  EXPECT_TRUE(first.Held());
  EXPECT_FALSE(second.Acquire(path, &error));
  EXPECT_FALSE(second.Held());
  EXPECT_NE(error.find("another instance"), std::string::npos);
  first.Release();
  EXPECT_TRUE(second.Acquire(path, &error)) << error;

  // The lock's folder is not made on demand, and the message differs from that of a lock already
  // held.
  platform::InstanceLock nowhere;
  EXPECT_FALSE(nowhere.Acquire((root / "missing" / "x.lock").string(), &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
  fs::remove_all(root);
}

// Whatever stands at the lock's path that is no plain file (a link, dangling or not, a pipe, a
// folder) is neither opened through, made at its target, nor waited on: the lock says what it is
// and leaves it as it was, for the caller to set aside.
TEST(InstanceLock, NothingButAPlainFileOfItsOwnIsOpened) {
  const fs::path root = TempRoot("lock_kinds");
  const fs::path path = root / "velandra.lock";
  const fs::path elsewhere = root / "elsewhere";
  struct Case {
    const char* what;
    // A plain function pointer is enough, as the lambdas capture nothing and get both paths as
    // arguments.
    void (*place)(const fs::path& path, const fs::path& elsewhere);
    const char* kind;
  } cases[] = {
      {"a dangling link", [](const fs::path& p, const fs::path& e) { fs::create_symlink(e / "made.lock", p); },
       "a link"},
      {"a link to a file",
       [](const fs::path& p, const fs::path& e) {
         std::ofstream(e / "notes.txt") << "the player's";
         fs::create_symlink(e / "notes.txt", p);
       },
       "a link"},
      {"a named pipe", [](const fs::path& p, const fs::path&) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       "a named pipe"},
      {"a folder", [](const fs::path& p, const fs::path&) { fs::create_directory(p); }, "a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all takes away a link itself and does not follow it, so each case starts with nothing
    // at the lock's path.
    fs::remove_all(path);
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    c.place(path, elsewhere);
    platform::InstanceLock lock;
    std::string error;
    // Starts as the opposite of the expected answer, so Acquire has to set it; the plain-file
    // check at the end starts it at true for the same reason.
    bool notAFile = false;
    EXPECT_FALSE(lock.Acquire(path.string(), &error, &notAFile));
    EXPECT_FALSE(lock.Held());
    EXPECT_TRUE(notAFile);
    EXPECT_EQ(error, c.kind);
    // Opening a dangling link with leave to create would make the file at the link's target.
    EXPECT_FALSE(fs::exists(elsewhere / "made.lock")) << "made outside the folder";
    if (fs::exists(elsewhere / "notes.txt")) {
      std::ifstream in(elsewhere / "notes.txt");
      // The linked file must keep its text: it may be neither emptied nor written to through the
      // link.
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the player's");
    }
  }
  // The last case leaves a folder here; with it gone, Acquire makes a file of its own.
  fs::remove_all(path);
  platform::InstanceLock lock;
  std::string error;
  bool notAFile = true;
  EXPECT_TRUE(lock.Acquire(path.string(), &error, &notAFile)) << error;
  EXPECT_FALSE(notAFile);
  // symlink_status looks at the path itself, so a link to a plain file would not pass.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
  fs::remove_all(root);
}

TEST(MessageBox, HeadlessNeverBlocks) {
  // The offscreen driver has nobody to answer a box, so ShowMessageBox must return false at once
  // or an unattended run would hang.
  ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
  EXPECT_TRUE(platform::IsHeadless());
  EXPECT_FALSE(platform::ShowMessageBox("caption", "text", nullptr));
}

TEST(MakeFolders, CreatesNestedFoldersAndRefusesFiles) {
  const fs::path root = TempRoot("folders");
  EXPECT_TRUE(platform::MakeFolders((root / "a/b/c").string()));
  EXPECT_TRUE(fs::is_directory(root / "a/b/c"));
  // The folder exists by now and the path ends in a slash; both still count as success.
  EXPECT_TRUE(platform::MakeFolders((root / "a/b/c/").string()));
  {
    FILE* f = fopen((root / "file").c_str(), "w");
    fclose(f);
  }
  // A plain file stands where a parent folder is needed, so nothing can be made below it.
  EXPECT_FALSE(platform::MakeFolders((root / "file/sub").string()));
  EXPECT_FALSE(platform::MakeFolders(""));
  fs::remove_all(root);
}

}  // namespace
