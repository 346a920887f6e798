// The script class "Archive": scripts build, save and reopen archives of their own.
#include "engine/core/app/bindings/archive_lua.h"
#include "engine/core/base/vfs/archive.h"
#include "engine/script/scripthelper.h"
#include "tests/engine/core/base/vfs/vfs_fixture.h"

namespace {

using namespace vfstest;

class ArchiveScript : public VfsTest {
 protected:
  void SetUp() override {
    VfsTest::SetUp();
    state = script::CreateState();
    ASSERT_NE(state, nullptr);
    vfs::RegisterArchiveLua(state->GetCState());
    // A script writes only inside the game folder, the working one.
    old = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(old);
    state.reset();
    VfsTest::TearDown();
  }
  // Runs a chunk that sets the global "r"; returns it as text.
  std::string Run(const std::string& chunk) {
    std::string error;
    if (state->RunString(chunk, &error) != luakit::RunResult::Ok) return "error: " + error;
    return state->GetGlobal("r").GetString();
  }
  script::StatePtr state;
  fs::path old;
};

TEST_F(ArchiveScript, ScriptsPackSaveAndReopen) {
  WriteBytes(dir / "scripts" / "intro.lua", Text("Intro = 1"));
  const std::string src = "scripts/intro.lua";
  const std::string arc = "out.arc";
  EXPECT_EQ(Run("a = CreateArchive() r = tostring(a:AddFile('" + src + "'))"), "true");
  EXPECT_EQ(Run("r = tostring(a:FileExists('scripts/intro.lua'))"), "true");
  EXPECT_EQ(Run("r = tostring(a:SaveArchive('" + arc + "'))"), "true");
  EXPECT_EQ(Run("b = CreateArchive() r = tostring(b:LoadArchive('" + arc + "'))"), "true");
  EXPECT_EQ(
      Run("r = tostring(b:FileExists('SCRIPTS/Intro.lua')) .. ' ' .. tostring(b:FileExists('scripts/outro.lua'))"),
      "true false");
  // Archives the script drops are collected without trouble.
  EXPECT_EQ(Run("a = nil b = nil collectgarbage() r = 'ok'"), "ok");
}

TEST_F(ArchiveScript, FailuresAreFalseNotErrors) {
  WriteBytes(dir / "junk.arc", Text("not an archive at all, just words"));
  // Names in the game folder, so that the archive itself answers (a name outside it is refused
  // before the archive is asked).
  EXPECT_EQ(Run("a = CreateArchive() r = tostring(a:LoadArchive('junk.arc'))"), "false");
  EXPECT_EQ(Run("r = tostring(a:AddFile('missing.lua'))"), "false");
  EXPECT_EQ(Run("r = tostring(a:LoadArchive('nowhere.arc'))"), "false");
}

}  // namespace
