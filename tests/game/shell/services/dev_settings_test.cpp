// The developer switches of "dev.lua": on only when the file says so, off with a log line otherwise.
#include "game/shell/dev_settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

#include "engine/core/base/vfs/own_file.h"
#include "tests/support/content_fixture.h"

namespace {

class DevSettingsTest : public testing_support::ContentTest {
 protected:
  DevSettingsTest() : ContentTest("dev_settings", 64, 64) {}
};

TEST_F(DevSettingsTest, OnlyATableThatTurnsTheEditorOnTurnsItOn) {
  struct Case {
    const char* what;
    const char* text;  // nullptr: no file
    bool on;
    const char* logged;
  };
  const Case cases[] = {
      {"switched on", "DEV_DATA = { EnableEditor = true }", true, "Developer editors on"},
      {"switched off", "DEV_DATA = { EnableEditor = false }", false, "Developer editors off"},
      {"no switch in the table", "DEV_DATA = {}", false, "Developer editors off"},
      {"missing", nullptr, false, "No dev.lua"},
      {"failing", "DEV_DATA = { EnableEditor = ", false, "dev.lua could not be read"},
      {"a runtime error", "error('broken')", false, "dev.lua could not be read"},
      {"no DEV_DATA", "OTHER = { EnableEditor = true }", false, "sets no DEV_DATA table"},
      {"DEV_DATA no table", "DEV_DATA = true", false, "sets no DEV_DATA table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir() / "dev.lua");
    vfs::FileSystem::Instance().ForgetDiskListings();
    if (c.text) WriteFile("dev.lua", c.text);
    log().Clear();
    EXPECT_EQ(LoadDevSettings().enableEditor, c.on);
    EXPECT_GE(log().Find(c.logged), 0);
  }
}

// dev.lua is read at every start: what would hang the library inside one instruction, or crash
// the matcher's stack, leaves the tools off with a line, and what floods the log is cut short.
TEST_F(DevSettingsTest, HostileFilesLeaveTheToolsOffAndTheLogBounded) {
  const std::string on = "DEV_DATA = { EnableEditor = true }\n";
  const struct {
    const char* what;
    const char* tail;
    bool on;
    const char* logged;
  } cases[] = {
      {"backtracking", "string.find(string.rep('a', 40), string.rep('a?', 40) .. string.rep('a', 40))", false,
       "Refused the data file dev.lua: it ran past its step budget"},
      {"a lazy search over a mebibyte", "string.find(string.rep('a', 2^20), '.-b')", false,
       "Refused the data file dev.lua: it ran past its step budget"},
      {"gsub over four mebibytes again and again",
       "local s = string.rep('a', 2^22) for i = 1, 1e5 do s:gsub('b', 'c') end", false,
       "Refused the data file dev.lua: it ran past its step budget"},
      {"inserting at the front two million times", "local t = {} for i = 1, 2e6 do table.insert(t, 1, i) end", false,
       "Refused the data file dev.lua: it ran past its step budget"},
      {"a pattern of 400,000 items", "string.find(string.rep('a', 4e5), string.rep('a?', 4e5))", false,
       "pattern too complex"},
      {"printing 4,000 bytes 100,000 times", "local s = string.rep('p', 4000) for i = 1, 1e5 do print(s) end", true,
       "Dropped the further log lines of the data file dev.lua"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("dev.lua", on + c.tail);
    vfs::FileSystem::Instance().ForgetDiskListings();
    log().Clear();
    EXPECT_EQ(LoadDevSettings().enableEditor, c.on);
    EXPECT_EQ(log().Count(c.logged), 1) << log().All().substr(0, 2000);
    if (!c.on) {
      EXPECT_EQ(log().Count("dev.lua could not be read: developer tools are off"), 1);
    }
  }
}

// The developer folder's own dev.lua wins over the content's; what is no plain file there (a pipe
// would hold the start forever) is set aside, the player is told of it, and the content's is read.
TEST_F(DevSettingsTest, TheDeveloperCopyIsReadOnlyAsAPlainFile) {
  WriteFile("dev.lua", "DEV_DATA = { EnableEditor = false }");
  const std::filesystem::path folder = dir() / "developer";
  const std::string own = (folder / "dev.lua").string();
  struct Case {
    const char* what;
    std::function<bool()> make;
    bool on;
    const char* logged;
  };
  const Case cases[] = {
      {"a plain file",
       [&] {
         std::ofstream(own) << "DEV_DATA = { EnableEditor = true }";
         return true;
       },
       true, "Developer editors on"},
      {"a named pipe", [&] { return ::mkfifo(own.c_str(), 0600) == 0; }, false,
       "is a named pipe, not a file; kept as "},
      {"a folder", [&] { return ::mkdir(own.c_str(), 0700) == 0; }, false, "is a folder, not a file; kept as "},
      {"a link to an endless device", [&] { return ::symlink("/dev/zero", own.c_str()) == 0; }, false,
       "is a character device, not a file; kept as "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(c.make());
    SetDeveloperFolder(folder.string());
    vfs::TakeNotedSetAside();
    log().Clear();
    auto reading = std::async(std::launch::async, [] { return LoadDevSettings().enableEditor; });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // A read stuck opening the pipe is let go by a writer that comes and goes at once.
      const int writer = ::open(own.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
      reading.wait();
      ADD_FAILURE() << "reading the switches waited on the developer's dev.lua";
      continue;
    }
    EXPECT_EQ(reading.get(), c.on);
    EXPECT_GE(log().Find(c.logged), 0) << c.logged;
    const std::vector<std::string> noted = vfs::TakeNotedSetAside();
    if (c.on) {
      EXPECT_TRUE(noted.empty());
      continue;
    }
    EXPECT_EQ(noted, std::vector<std::string>{own + ".bad"}) << "the player is told";
    struct stat st {};
    EXPECT_EQ(::lstat((own + ".bad").c_str(), &st), 0);
    EXPECT_GE(log().Find("Developer editors off"), 0) << "the content's copy is read instead";
  }
  SetDeveloperFolder("");
}

}  // namespace
