// Runs the built velandra-pack on temp folders: pack, list, extract, bad input.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/base/vfs/archive.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  // The tool's own exit code. It is -1 when the pipe could not be made or the child did not exit
  // normally, such as death by a signal, and 127 when execv failed.
  int exitCode;
  std::string out;
};

// Runs the tool with arguments (no shell), capturing stdout; stderr passes through.
Result RunTool(const std::vector<std::string>& args) {
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return {-1, ""};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFd[1], 1);
    close(pipeFd[0]);
    close(pipeFd[1]);
    // These pointers borrow from args, which stays alive until execv replaces the process. The
    // list must end with a null pointer.
    std::vector<char*> argv{const_cast<char*>(VELANDRA_PACK_TOOL)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(VELANDRA_PACK_TOOL, argv.data());
    // _exit skips the exit handlers and stdio buffers inherited from the test process, which exit
    // would run and flush a second time.
    _exit(127);
  }
  // While the parent holds a write end, read never reports end of file and the loop below would
  // hang.
  close(pipeFd[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(pipeFd[0], buf, sizeof(buf))) > 0) out.append(buf, static_cast<size_t>(n));
  close(pipeFd[0]);
  int status = 0;
  // Waiting comes after draining the pipe: a child blocked on a full pipe would never exit.
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void WriteFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  // The temporary stream closes at the end of this statement, so the bytes are written before the
  // tool runs.
  std::ofstream(p, std::ios::binary) << text;
}

class PackTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("velandra_pack_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(PackTool, PacksListsAndExtracts) {
  const std::string big(30000, 'q');
  WriteFile(dir / "in" / "config.ini", "Config = {}\n");
  WriteFile(dir / "in" / "scripts" / "startup.lua", "function OnStartUp() end\n");
  // Entries keep only the last folder and the file name, so this one is listed as "ui/panel.ui".
  WriteFile(dir / "in" / "deep" / "ui" / "panel.ui", big);
  WriteFile(dir / "in" / "text" / "empty.txt", "");
  const std::string arc = (dir / "out.arc").string();
  ASSERT_EQ(RunTool({"pack", (dir / "in").string(), arc}).exitCode, 0);

  const Result list = RunTool({"list", arc});
  ASSERT_EQ(list.exitCode, 0);
  vfs::Archive archive;
  ASSERT_TRUE(archive.LoadArchive(arc));
  // The packed size is read back from the archive, so the listing check doesn't depend on an exact
  // compression result.
  const uint32_t packedPanel = archive.FindEntry("ui/panel.ui")->storedSize;
  EXPECT_LT(packedPanel, 1000u);
  EXPECT_EQ(list.out,
            "config.ini\t12\t12\t2\n"
            "scripts/startup.lua\t25\t25\t2\n"
            "text/empty.txt\t0\t0\t2\n"
            "ui/panel.ui\t" +
                std::to_string(packedPanel) + "\t30000\t1\n");

  // Lookup accepts backslashes and capitals.
  ASSERT_EQ(RunTool({"extract", arc, "UI\\Panel.UI", (dir / "panel.copy").string()}).exitCode, 0);
  EXPECT_EQ(ReadFile(dir / "panel.copy"), big);

  // Without OUT the entry lands in the working folder under its file name.
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  const int code = RunTool({"extract", arc, "../../scripts/startup.lua"}).exitCode;
  // Restored before the assertion, which returns on failure and would leave the process inside a
  // folder that TearDown deletes.
  fs::current_path(old);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(ReadFile(dir / "startup.lua"), "function OnStartUp() end\n");

  EXPECT_NE(RunTool({"extract", arc, "ui/none.ui", (dir / "x").string()}).exitCode, 0);
  EXPECT_FALSE(fs::exists(dir / "x"));
}

TEST_F(PackTool, SamePackTwiceGivesTheSameBytes) {
  // Sizes run from 0 to 39 * 97 = 3783 bytes over four folders, and the names stay unique.
  for (int i = 0; i < 40; ++i)
    WriteFile(dir / "in" / ("d" + std::to_string(i % 4)) / ("f" + std::to_string(i)),
              std::string(i * 97, 'a' + i % 26));
  ASSERT_EQ(RunTool({"pack", (dir / "in").string(), (dir / "a.arc").string()}).exitCode, 0);
  ASSERT_EQ(RunTool({"pack", (dir / "in").string(), (dir / "b.arc").string()}).exitCode, 0);
  EXPECT_EQ(ReadFile(dir / "a.arc"), ReadFile(dir / "b.arc"));
}

TEST_F(PackTool, RefusesBadInput) {
  // Two files that would become the same entry.
  WriteFile(dir / "clash" / "a" / "ui" / "x.lua", "1");
  // Both paths reduce to "ui/x.lua" once the case is folded.
  WriteFile(dir / "clash" / "b" / "UI" / "X.lua", "2");
  EXPECT_EQ(RunTool({"pack", (dir / "clash").string(), (dir / "c.arc").string()}).exitCode, 1);
  EXPECT_FALSE(fs::exists(dir / "c.arc"));

  fs::create_directories(dir / "empty");
  EXPECT_EQ(RunTool({"pack", (dir / "empty").string(), (dir / "e.arc").string()}).exitCode, 1);
  EXPECT_EQ(RunTool({"pack", (dir / "missing").string(), (dir / "m.arc").string()}).exitCode, 1);

  // The explicit length 8 keeps the zero bytes; without it the string would end after "\1".
  WriteFile(dir / "bad.arc", std::string("CRAD\1\0\0\0", 8) + std::string(100, '\xff'));
  EXPECT_EQ(RunTool({"list", (dir / "bad.arc").string()}).exitCode, 1);
  EXPECT_EQ(RunTool({"extract", (dir / "bad.arc").string(), "a/b"}).exitCode, 1);
  EXPECT_EQ(RunTool({"list", (dir / "absent.arc").string()}).exitCode, 1);

  // Usage errors exit with 2, failed work with 1.
  EXPECT_EQ(RunTool({}).exitCode, 2);
  EXPECT_EQ(RunTool({"unpack", "x"}).exitCode, 2);
  EXPECT_EQ(RunTool({"list"}).exitCode, 2);
}

}  // namespace
