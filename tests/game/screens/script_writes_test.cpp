// The script functions that write a file under a name the script gives, run from script text on
// the console's state as a mod's panel handler or goal script would: a name that leads out of the
// game folder (absolute, "..", a link in the game folder to elsewhere, dangling or not, a NUL)
// writes nothing, and a name inside still writes there.
#include <gtest/gtest.h>
#include <luabind/luabind.hpp>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/particles/part2d_cache.h"
#include "engine/anim/particles/part2d_lua.h"
#include "engine/anim/scenes/bg_scene.h"
#include "engine/core/app/game_script.h"
#include "engine/core/base/vfs/archive.h"
#include "engine/render/graphics.h"
#include "game/screens/game_script.h"
#include "game/world/glade.h"
#include "lua.hpp"
#include "tests/engine/ui/widgets/ui_fixture.h"

namespace {

namespace fs = std::filesystem;

// The name as a Lua string literal, every byte outside plain letters written as an escape.
std::string LuaLiteral(const std::string& name) {
  std::string out = "'";
  for (const unsigned char c : name) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-') {
      out += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%03u", c);
      out += escape;
    }
  }
  return out + "'";
}

// One script function: the script text that writes under NAME (the global "name"), and whether
// it answers false when it refuses (the others answer nothing).
struct Writer {
  const char* label;
  const char* script;
  bool answersFalse;
};

const Writer kWriters[] = {
    {"TakeScreenshot", "TakeScreenshot(name, false)", false},
    {"SavePanel", "GetUIMan():SavePanel(GetUIMan():GetPanel('P'), name)", false},
    {"SavePartFile", "GetUIMan():GetPanel('P'):GetPartWidgetByName('Fx'):SavePartFile(name)", false},
    {"Part2D:Save", "result = GetUIMan():GetPanel('P'):GetPartWidgetByName('Fx'):GetPartsys():Save(name)", true},
    {"BGScene:Save", "result = scene:Save(name)", true},
    {"SaveArchive", "local a = CreateArchive() a:AddFile('ui/writes.ui') result = a:SaveArchive(name)", true},
    {"VDAGlade:Save", "result = glade:Save(name)", true},
};

class ScriptWritesTest : public ui_test::UITest {
 protected:
  // The state a panel handler runs on: the engine's script interface and the game's.
  void RegisterScripts(luakit::State* state) override {
    GameScript::RegisterScript(state);
    RegisterGameScript(state->GetCState());
    part2d::RegisterPart2DScript(state->GetCState());
  }
  void SetUp() override {
    UITest::SetUp();
    // A folder beside the game folder, and a link in the game folder that leads to it.
    outside = fs::current_path().parent_path() / ("outside_" + std::to_string(::getpid()));
    fs::remove_all(outside);
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, "out");
    graphics.AddImageFile("dot.png", 8, 8);
    WriteFile("fx.p2d", "Part2D = { { MaxC = 8, Image = \"dot.png\" } }");
    ASSERT_NE(Panel("writes.ui",
                    "Panel = { Name = 'P', Size = { 1, 1 }, Children = {\n"
                    "  { Name = 'Fx', Type = 'part2d', Size = { 0.2, 0.2 }, Partsys = 'fx.p2d' } } }"),
              nullptr);
    lua_State* L = console->GetState()->GetCState();
    luabind::globals(L)["scene"] = &scene;
    VDAGlade::PushScriptObject(L, &island);
    lua_setglobal(L, "glade");
  }
  void TearDown() override {
    lua_State* L = console->GetState()->GetCState();
    luabind::globals(L)["scene"] = luabind::object();
    lua_pushnil(L);
    lua_setglobal(L, "glade");
    UITest::TearDown();
    part2d::Part2DCache::GetInstance().Clear();
    fs::remove_all(outside);
  }
  // Runs the writer under `name`; the global "result" is what it answered.
  void Write(const Writer& w, const std::string& name) {
    if (Graphics* g = GetGraphics()) g->RequestScreenshot("", false);
    Run("result = nil name = " + LuaLiteral(name) + " " + w.script + " result = tostring(result)");
  }
  std::string Pending() {
    Graphics* g = GetGraphics();
    return g ? g->PendingScreenshot() : std::string();
  }

  fs::path outside;
  background::BGScene scene;
  VDAGlade island;
};

TEST_F(ScriptWritesTest, NamesOutsideTheGameFolderWriteNothing) {
  const std::string leaf = outside.filename().string();
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.label);
    const std::string file = std::string("w_") + std::to_string(&w - kWriters);
    const std::vector<std::string> refused = {
        (outside / file).string(),           // absolute
        "../" + leaf + "/" + file,           // up from the game folder
        "ui/../../" + leaf + "/" + file,     // up from one of its folders
        "out/" + file,                       // through the link
        "dangling_" + file,                  // a link in the game folder to a file not made yet
        file + std::string(1, '\0') + ".x",  // a NUL: a writer would cut the name there
    };
    // TakeScreenshot writes the name with ".bmp" added.
    for (const char* extension : {"", ".bmp"})
      fs::create_symlink(outside / (file + extension), "dangling_" + file + extension);
    for (const std::string& name : refused) {
      SCOPED_TRACE(name);
      log->Clear();
      Write(w, name);
      EXPECT_TRUE(fs::is_empty(outside)) << "written outside the game folder";
      EXPECT_FALSE(fs::exists(file)) << "written under the name cut at its NUL";
      EXPECT_TRUE(Pending().empty());
      if (w.answersFalse) {
        EXPECT_EQ(String("result"), "false");
      }
      EXPECT_EQ(log->Count("not a file inside the game folder"), 1) << log->All();
    }
    // A name in the game folder, also in a folder of it, still writes there.
    const std::string inside = "ui/" + file;
    Write(w, inside);
    if (w.answersFalse) {
      EXPECT_EQ(String("result"), "true") << log->All();
    }
    if (std::string(w.label) == "TakeScreenshot") {
      EXPECT_EQ(Pending(), inside);
    } else {
      EXPECT_TRUE(fs::exists(inside)) << log->All();
    }
  }
}

// The archive's script functions that read the disk under the script's name: a file or an
// archive outside the game folder is not read (a mod could otherwise copy any file the player can
// read into an archive it then saves in the game folder); one inside still is.
TEST_F(ScriptWritesTest, ArchiveReadsOutsideTheGameFolderReadNothing) {
  const std::string leaf = outside.filename().string();
  WriteFile("secret.txt", "the player's own");
  fs::copy_file("secret.txt", outside / "secret.txt");
  {
    vfs::Archive packed;
    ASSERT_TRUE(packed.AddFile("secret.txt"));
    ASSERT_TRUE(packed.SaveArchive((outside / "packed.arc").string()));
    ASSERT_TRUE(packed.SaveArchive("packed.arc"));
  }
  struct Reader {
    const char* label;
    const char* file;
    const char* script;
  };
  const Reader readers[] = {
      {"AddFile", "secret.txt", "local a = CreateArchive() result = a:AddFile(name)"},
      {"LoadArchive", "packed.arc", "local a = CreateArchive() result = a:LoadArchive(name)"},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.label);
    const std::vector<std::string> refused = {
        (outside / r.file).string(),
        "../" + leaf + "/" + r.file,
        "out/" + std::string(r.file),
    };
    for (const std::string& name : refused) {
      SCOPED_TRACE(name);
      log->Clear();
      Run("result = nil name = " + LuaLiteral(name) + " " + r.script + " result = tostring(result)");
      EXPECT_EQ(String("result"), "false");
      EXPECT_EQ(log->Count("is not a file inside the game folder; nothing read"), 1) << log->All();
    }
    Run("result = nil name = " + LuaLiteral(r.file) + " " + r.script + " result = tostring(result)");
    EXPECT_EQ(String("result"), "true") << log->All();
  }
}

}  // namespace
