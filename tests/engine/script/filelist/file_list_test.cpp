// Tests of directory listings: patterns, order, attributes, name parts, numeric sort, script class.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/base/log/content_lines.h"
#include "engine/core/base/text/script_quote.h"
#include "engine/script/file_list.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "tests/support/log_capture.h"

namespace {

namespace fs = std::filesystem;
using script::FileList;

// A scratch folder made current for the test, so patterns can be relative.
class FileListTest : public ::testing::Test {
 protected:
  // The folder carries the test's name, so different tests do not share files, and anything left
  // by an interrupted run is removed first.
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("velandra_filelist_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "maps");
    fs::create_directories(root_ / "fonts");
    fs::create_directories(root_ / "Sub");
    for (const char* name :
         {"maps/level10.lua", "maps/level2.lua", "maps/intro.lua", "maps/level1.lua", "maps/level", "fonts/b.ttf",
          "fonts/A.TTF", "fonts/c.txt", "README", ".hidden", "readonly.txt", "z.lua", "a.lua"})
      Touch(name);
    chmod((root_ / "readonly.txt").c_str(), 0444);
    // The current folder belongs to the whole process, so it is saved here for TearDown to
    // restore.
    previous_ = fs::current_path();
    fs::current_path(root_);
  }
  // The process leaves the scratch folder before it is deleted; otherwise later tests would start
  // in a folder that no longer exists.
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
  // The ASSERT ends only this helper; the calling test goes on after a failure.
  void Touch(const std::string& name) {
    FILE* f = std::fopen((root_ / name).c_str(), "w");
    ASSERT_NE(f, nullptr) << name;
    std::fclose(f);
  }
  // Reads the list through its public accessors, so the order compared is the order callers see.
  static std::vector<std::string> Paths(const FileList& list) {
    std::vector<std::string> paths;
    for (int32_t i = 0; i < list.GetFileC(); ++i) paths.push_back(list.GetFileName(i));
    return paths;
  }

  fs::path root_;
  fs::path previous_;
};

using Names = std::vector<std::string>;

TEST_F(FileListTest, PatternsMatchLikeTheEngineExpects) {
  struct Case {
    const char* pattern;
    Names expected;
  } cases[] = {
      {"*.lua", {"a.lua", "z.lua"}},
      {"maps/level?.lua", {"maps/level1.lua", "maps/level2.lua"}},
      {"fonts/*.ttf", {"fonts/A.TTF", "fonts/b.ttf"}},
      {"FONTS/*.TTF", {"FONTS/A.TTF", "FONTS/b.ttf"}},
      {"fonts\\*.ttf", {"fonts\\A.TTF", "fonts\\b.ttf"}},
      {"maps/level.*", {"maps/level", "maps/level.lua"}},
      {"maps/level", {"maps/level"}},
      {"fonts/*.*", {"fonts/.", "fonts/..", "fonts/A.TTF", "fonts/b.ttf", "fonts/c.txt"}},
      {"README.*", {"README"}},
      {"nowhere/*.lua", {}},
      {"*.none", {}},
      {"maps/", {}},
  };
  // Created only here, because the sorting and script tests expect exactly four .lua files in
  // maps.
  Touch("maps/level.lua");
  for (const Case& c : cases) {
    FileList list;
    list.Build(c.pattern);
    EXPECT_EQ(Paths(list), c.expected) << c.pattern;
  }
}

TEST_F(FileListTest, BuildAppendsAndResetEmpties) {
  FileList list;
  list.Build("fonts/*.ttf");
  list.Build("fonts/*.ttf");
  EXPECT_EQ(Paths(list), (Names{"fonts/A.TTF", "fonts/b.ttf", "fonts/A.TTF", "fonts/b.ttf"}));
  // A pattern that finds nothing leaves the earlier entries alone, and duplicates are kept, so the
  // count stays at 4.
  list.Build("nowhere/*");
  EXPECT_EQ(list.GetFileC(), 4);
  list.Reset();
  EXPECT_EQ(list.GetFileC(), 0);
}

TEST_F(FileListTest, LeadingSeparatorOnlyGivesBareNames) {
  FileList list;
  list.Build("/tmp");  // searches "/", but the only separator is the first character
  ASSERT_EQ(Paths(list), Names{"tmp"});
  // The scratch folder has no "tmp" of its own, so the attribute must come from the place searched
  // and not from looking up the bare name again.
  EXPECT_TRUE(list.IsDirectory(0));
}

TEST_F(FileListTest, AttributesFromTheDisk) {
  FileList list;
  list.Build("*");
  const Names paths = Paths(list);
  // Turns a name into the index the accessors take. A missing name is reported and gives -1, an
  // index outside the list.
  auto at = [&](const std::string& name) {
    for (size_t i = 0; i < paths.size(); ++i)
      if (paths[i] == name) return static_cast<int32_t>(i);
    ADD_FAILURE() << name << " not listed";
    return -1;
  };
  EXPECT_EQ(paths.front(), ".") << "dot entries are kept when the pattern matches them";
  EXPECT_TRUE(list.IsDirectory(at(".")));
  // A leading dot alone does not make an entry hidden: ".." is not, while ".hidden" is.
  EXPECT_FALSE(list.IsHidden(at("..")));
  EXPECT_TRUE(list.IsDirectory(at("Sub")));
  EXPECT_FALSE(list.IsArchive(at("Sub")));
  EXPECT_TRUE(list.IsHidden(at(".hidden")));
  EXPECT_TRUE(list.IsArchive(at("README")));
  EXPECT_FALSE(list.IsDirectory(at("README")));
  EXPECT_TRUE(list.IsReadOnly(at("readonly.txt")));
  EXPECT_FALSE(list.IsReadOnly(at("README")));
  EXPECT_FALSE(list.IsSystem(at("README")));
}

// The extension is whatever follows the last dot in the whole path, folders included. With no dot
// it is the full name, and for "./maps/level" the leading dot counts, giving "/maps/level".
// Indexes -1 and 4 lie just outside the four entries and give empty strings.
TEST_F(FileListTest, NamePartsAndPositions) {
  FileList list;
  list.Build("maps/level1?.lua");
  list.Build("README");
  list.Build("./maps/level");
  list.Build("maps\\intro.lua");
  ASSERT_EQ(Paths(list), (Names{"maps/level10.lua", "README", "./maps/level", "maps\\intro.lua"}));
  struct Case {
    int32_t i;
    const char* base;
    const char* extension;
  } cases[] = {
      {0, "level10", "lua"}, {1, "README", "README"}, {2, "level", "/maps/level"}, {3, "intro", "lua"}, {-1, "", ""},
      {4, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list.GetBaseFileName(c.i), c.base) << c.i;
    EXPECT_EQ(list.GetExtension(c.i), c.extension) << c.i;
  }
  EXPECT_EQ(list.GetFileName(-1), "");
  EXPECT_EQ(list.GetFileName(list.GetFileC()), "");
  EXPECT_FALSE(list.IsArchive(-1));
  EXPECT_FALSE(list.IsArchive(list.GetFileC()));
}

TEST_F(FileListTest, SortNumberOrdersByTheFirstNumber) {
  FileList list;
  list.Build("maps/*.lua");
  list.SortNumber();
  // Plain name order would put level10 before level2. The entry without a number goes last.
  EXPECT_EQ(Paths(list), (Names{"maps/level1.lua", "maps/level2.lua", "maps/level10.lua", "maps/intro.lua"}));

  // A digit in the folder ties every entry; the order then stays as listed.
  fs::create_directories("stage7");
  Touch("stage7/b2.lua");
  Touch("stage7/a10.lua");
  FileList tied;
  tied.Build("stage7/*.lua");
  tied.SortNumber();
  EXPECT_EQ(Paths(tied), (Names{"stage7/a10.lua", "stage7/b2.lua"}));

  // Numbers beyond 64 bits still order by value.
  Touch("n99999999999999999999.x");
  Touch("n100000000000000000000.x");
  Touch("n007.x");
  FileList big;
  big.Build("n*.x");
  big.SortNumber();
  // Compared as text, the number starting with 1 would come before the one starting with 9, so
  // this order shows a comparison by value.
  EXPECT_EQ(Paths(big), (Names{"n007.x", "n99999999999999999999.x", "n100000000000000000000.x"}));
}

TEST_F(FileListTest, ScriptsListThroughSearchDir) {
  auto state = script::CreateState();
  ASSERT_NE(state, nullptr);
  script::RegisterFileList(state.get());
  std::string error;
  // Results are left in globals so that the C++ side can read them after the chunk ends. After is
  // 6 because Build adds two fonts to the four maps already listed.
  const char* code =
      "local list = SearchDir('maps/*.lua')\n"
      "list:SortNumber()\n"
      "Count = list:GetFileC()\n"
      "First = list:GetFileName(0)\n"
      "Base = list:GetBaseFileName(0)\n"
      "Ext = list:GetExtension(0)\n"
      "Outside = list:GetFileName(Count)\n"
      "IsDir = list:IsDirectory(0)\n"
      "list:Build('fonts/*.ttf')\n"
      "After = list:GetFileC()\n"
      "list:Reset()\n"
      "Reset = list:GetFileC()\n"
      "list = nil\n"
      "collectgarbage('collect')\n";
  ASSERT_EQ(state->RunString(code, &error), luakit::RunResult::Ok) << error;
  const luakit::Object g = state->GetGlobals();
  EXPECT_EQ(script::GetInt(g, "Count", 0), 4);
  EXPECT_EQ(script::GetString(g, "First", ""), "maps/level1.lua");
  EXPECT_EQ(script::GetString(g, "Base", ""), "level1");
  EXPECT_EQ(script::GetString(g, "Ext", ""), "lua");
  // The fallback differs from the expected value, so a global that was never set cannot pass for
  // an empty name; IsDir and Reset below work the same way.
  EXPECT_EQ(script::GetString(g, "Outside", "x"), "");
  EXPECT_FALSE(script::GetBool(g, "IsDir", true));
  EXPECT_EQ(script::GetInt(g, "After", 0), 6);
  EXPECT_EQ(script::GetInt(g, "Reset", -1), 0);

  // Lists live on after the script dropped them; closing the state frees none.
  FileList* kept = script::SearchDir("fonts/*.ttf");
  state.reset();
  EXPECT_EQ(kept->GetFileC(), 2);
}

// A script lists folders of the game folder only: a pattern naming any other folder (by an absolute
// name, a ".." step, or a link of the game folder that leads out) lists nothing, says so in the
// log, and the folders of the game folder, a link inside it included, list as before.
TEST_F(FileListTest, ScriptsListOnlyFoldersOfTheGameFolder) {
  // A sibling whose path begins with the full text of the game folder's path, so comparing bare
  // string prefixes would wrongly count it as inside. TearDown does not cover it, so the test
  // removes it itself.
  const fs::path outside = root_.string() + "_outside";
  fs::remove_all(outside);
  fs::create_directories(outside);
  std::ofstream(outside / "secret.lua") << "-- not the game's\n";
  fs::create_directory_symlink(outside, root_ / "out");
  // A relative link target is resolved from the link's own folder, so this leads to maps inside
  // the game folder.
  fs::create_directory_symlink("maps", root_ / "inner");
  util::SetContentLineLimits();
  auto state = script::CreateState();
  ASSERT_NE(state, nullptr);
  script::RegisterFileList(state.get());
  // "/tmp" is refused here although LeadingSeparatorOnlyGivesBareNames lists it by calling Build
  // from C++: the limit applies to calls made by scripts.
  struct Case {
    const char* pattern;
    int count;  // -1: refused, nothing listed
  } cases[] = {
      {"/etc/*", -1}, {"/*", -1},           {"/root/*", -1},   {"/proc/self/fd/*", -1},
      {"../*", -1},   {"out/*", -1},        {"OUT/*.lua", -1}, {"maps/../../*", -1},
      {"/tmp", -1},   {"out\\*", -1},       {"maps/*.lua", 4}, {"inner/*.lua", 4},
      {"*.lua", 2},   {"./fonts/*.ttf", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    testing_support::LogCapture log;
    // Quoting keeps the backslash in "out\*" from being read as a Lua escape.
    const std::string pattern = util::QuoteForScript(c.pattern);
    // Both ways in are tried, SearchDir and Build on an existing list. That list starts empty, so
    // Built counts only what the pattern adds.
    const std::string code = "Count = SearchDir(" + pattern + "):GetFileC()\n" +
                             "local built = SearchDir('nowhere/*') built:Build(" + pattern + ")\n" +
                             "Built = built:GetFileC()\n";
    std::string error;
    ASSERT_EQ(state->RunString(code.c_str(), &error), luakit::RunResult::Ok) << error;
    const luakit::Object g = state->GetGlobals();
    EXPECT_EQ(script::GetInt(g, "Count", -2), std::max(c.count, 0));
    EXPECT_EQ(script::GetInt(g, "Built", -2), std::max(c.count, 0));
    // A count of 0 alone could also mean an empty folder, so the log tells a refusal apart: one
    // line from SearchDir and one from Build make 2, and an allowed pattern makes none.
    EXPECT_EQ(log.Count("names no folder inside the game folder; nothing listed"), c.count < 0 ? 2 : 0) << log.All();
  }
  fs::remove_all(outside);
}

// Checks the matcher alone, without the disk. "*.*" accepts a name with no dot, but "*." does not
// accept "readme.txt", whose dot is not at the end. In the last row the name has no c, so a
// matcher that retried every placement of the stars would take very long to say no.
TEST(FilePattern, WildcardTable) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"Level1.LUA", "level?.lua", true},
      {"level10.lua", "level?.lua", false},
      {"a.b.c", "*.c", true},
      {"abc", "a*b*c", true},
      {"abc", "a*b*d", false},
      {"", "*", true},
      {"readme", "*.*", true},
      {"readme", "readme.*", true},
      {"readme.txt", "*.", false},
      {"x", "", false},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(script::MatchFilePattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

}  // namespace
