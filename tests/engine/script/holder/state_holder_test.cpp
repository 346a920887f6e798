// Tests of data tables: loading, the by-name index over an array, and their warnings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/script/state_holder.h"
#include "engine/script/table_readers.h"
#include "tests/support/log_capture.h"

namespace {

using testing_support::LogCapture;

// Loads Lua data files into a StateHolder and checks lookups by name, reads of global tables and
// the wording of the warnings. Loaded runs the usual sequence, Load and then BuildIndex, while
// tests with another table or a generated file drive the holder themselves. Load has to come
// first, because the index is built from the table the file leaves in the state. Where a
// LogCapture is declared decides which lines a test sees, so its place among the other statements
// matters.
const std::string kFixtures = std::string(VELANDRA_SOURCE_DIR) + "/tests/engine/script/holder/fixtures/";

struct Loaded {
  // BuildIndex runs even when the file failed to load, so the tests of bad files also cover
  // indexing without a state.
  explicit Loaded(const char* file) {
    holder.Load(kFixtures + file);
    holder.BuildIndex("Buildings", "Name");
  }
  script::StateHolder holder;
};

TEST(StateHolder, IndexesNamedTableEntriesByPosition) {
  Loaded t("table.lua");
  // Positions count from 1 as in Lua, and -1 means no entry has the name. Hut, HUT and hut all
  // give 1, so the match ignores case.
  struct Case {
    const char* name;
    int32_t index;
  } cases[] = {{"Hut", 1}, {"HUT", 1}, {"hut", 1}, {"Villa", 6}, {"", -1}, {"not a table", -1}, {"Nope", -1}};
  for (const Case& c : cases) EXPECT_EQ(t.holder.FindIndex(c.name), c.index) << c.name;
  // Cost shows which entry came back; the default 0 differs from both expected costs, so a failed
  // read cannot pass.
  EXPECT_EQ(script::GetInt(t.holder.GetEntry("hut"), "Cost", 0), 1) << "the first of two equal names wins";
  EXPECT_EQ(script::GetInt(t.holder.GetEntry("villa"), "Cost", 0), 6);
  EXPECT_EQ(t.holder.TableName(), "Buildings");
  EXPECT_EQ(t.holder.KeyName(), "Name");
}

TEST(StateHolder, WalkStopsAtThePairCountAndSaysSo) {
  // Captured before loading and indexing, so the gap warning is caught.
  LogCapture log;
  script::StateHolder holder;
  holder.Load(kFixtures + "table.lua");
  holder.BuildIndex("Holes", "Name");
  EXPECT_EQ(holder.FindIndex("A"), 1);
  // C lies past the gap and is not reached. With pairs at 1 and 3, for example, a walk of two
  // steps visits positions 1 and 2 and leaves 3 out.
  EXPECT_EQ(holder.FindIndex("C"), -1);
  EXPECT_TRUE(log.Contains("Table Holes has 1 entries after a gap")) << log.All();
}

TEST(StateHolder, ReadsGlobalTables) {
  Loaded t("table.lua");
  // Starts after loading and indexing, so the final check for an empty log covers the reads alone.
  LogCapture log;
  EXPECT_EQ(t.holder.GetString("Config", "Title", "d"), "Velandra");
  EXPECT_EQ(t.holder.GetString("Config", "Number", "d"), "d");
  // With a state present, a missing table and a global that is no table (NotATable is the number
  // 5) both give the default without a warning.
  EXPECT_EQ(t.holder.GetString("Missing", "Title", "d"), "d");
  EXPECT_EQ(t.holder.GetString("NotATable", "Title", "d"), "d");
  EXPECT_TRUE(t.holder.GetBool("Config", "Windowed", false));
  EXPECT_FALSE(t.holder.GetBool("Config", "Missing", false));
  EXPECT_EQ(t.holder.GetGlobal("NotATable").GetNumber(), 5);
  EXPECT_TRUE(log.lines().empty()) << log.All();
}

TEST(StateHolder, GetEntryWarnsInItsOwnWords) {
  Loaded t("table.lua");
  LogCapture log;
  EXPECT_TRUE(t.holder.GetEntry("Castle").IsEmpty());
  // Each cause of failure has its own text. Taking the last line ties the check to the call just
  // made.
  EXPECT_NE(log.lines().back().find("Unable to find Object Castle :  cannot find object   [MSG_WARNING]"),
            std::string::npos)
      << log.All();
  EXPECT_EQ(script::GetInt(t.holder.GetEntry("Castle"), "Cost", -1), -1);

  std::string error;
  // The index still maps Hut to position 1 after its slot is overwritten, so the name is found and
  // the string there is what gets refused.
  ASSERT_EQ(t.holder.GetState()->RunString("Buildings[1] = 'gone'", &error), luakit::RunResult::Ok);
  EXPECT_TRUE(t.holder.GetEntry("Hut").IsEmpty());
  EXPECT_NE(log.lines().back().find("Unable to find Object Hut :  Invalid table entry  [MSG_WARNING]"),
            std::string::npos);

  // The index outlives the table as well. The failure shows that GetEntry looks the global up by
  // name at each call instead of holding on to the old table.
  ASSERT_EQ(t.holder.GetState()->RunString("Buildings = 5", &error), luakit::RunResult::Ok);
  EXPECT_TRUE(t.holder.GetEntry("Villa").IsEmpty());
  EXPECT_NE(log.lines().back().find("Unable to find Object Villa :  Invalid Script Table : Buildings  [MSG_WARNING]"),
            std::string::npos);
}

TEST(StateHolder, BadFilesLeaveAnEmptyHolderThatAnswersWithDefaults) {
  for (const char* file : {"missing.lua", "syntax.lua", "fails.lua", "recursion.lua"}) {
    // Declared before Loaded, whose constructor logs the load error.
    LogCapture log;
    Loaded t(file);
    EXPECT_EQ(t.holder.GetState(), nullptr) << file;
    EXPECT_TRUE(log.Contains("Unable to load Script from " + kFixtures + file + "!  [MSG_ERROR]")) << log.All();
    EXPECT_EQ(t.holder.TableName(), "") << "no state: the names are not recorded";
    EXPECT_EQ(t.holder.FindIndex("Hut"), -1);

    // Drops the lines from loading and indexing, so the warning below must come from GetString.
    log.Clear();
    EXPECT_EQ(t.holder.GetString("Config", "Title", "default"), "default");
    EXPECT_TRUE(log.Contains("Unable to find Object Config : Invalid script file  [MSG_WARNING]")) << log.All();
    EXPECT_FALSE(t.holder.GetBool("Config", "Windowed", false));
    EXPECT_TRUE(t.holder.GetEntry("Hut").IsEmpty());
    EXPECT_TRUE(t.holder.GetGlobal("Config").IsEmpty());
  }
}

TEST(StateHolder, WrongTypesGiveDefaults) {
  LogCapture log;
  Loaded t("wrong_types.lua");
  // Wrong types inside a file that runs are no load failure: the state exists, and only the
  // lookups fall back.
  ASSERT_NE(t.holder.GetState(), nullptr);
  EXPECT_EQ(t.holder.FindIndex("Hut"), -1);
  EXPECT_EQ(t.holder.GetString("Config", "Title", "d"), "d");
  EXPECT_TRUE(t.holder.GetEntry("Hut").IsEmpty());
}

// Writes a generated data file into the temporary folder.
std::string WriteTemp(const char* name, const std::string& text) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
  // Binary mode keeps the bytes as given, and a file left under the same name is replaced. The
  // callers remove the file.
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path.string();
}

TEST(StateHolder, HugeAndDeeplyNestedFiles) {
  std::string huge = "Buildings = {\n";
  // Entry i is named B followed by i and costs i, so position, name and cost can be checked
  // against each other: b20000 must be at 20000.
  for (int i = 1; i <= 20000; ++i)
    huge += "{ Name = \"B" + std::to_string(i) + "\", Cost = " + std::to_string(i) + " },\n";
  huge += "}\n";
  const std::string hugePath = WriteTemp("velandra_holder_huge.lua", huge);
  {
    // The inner block destroys the holder before its file is removed.
    script::StateHolder holder;
    holder.Load(hugePath);
    holder.BuildIndex("Buildings", "Name");
    EXPECT_EQ(holder.FindIndex("b20000"), 20000);
    EXPECT_EQ(script::GetInt(holder.GetEntry("B777"), "Cost", 0), 777);
  }
  std::filesystem::remove(hugePath);

  // The 5000 braces are balanced, so it is the depth of nesting that the parser refuses, not a
  // missing brace.
  std::string deep = "Buildings = ";
  for (int i = 0; i < 5000; ++i) deep += "{";
  for (int i = 0; i < 5000; ++i) deep += "}";
  const std::string deepPath = WriteTemp("velandra_holder_deep.lua", deep);
  {
    LogCapture log;
    script::StateHolder holder;
    holder.Load(deepPath);
    EXPECT_EQ(holder.GetState(), nullptr);
    EXPECT_TRUE(log.Contains("Unable to parse script file")) << log.All();
  }
  std::filesystem::remove(deepPath);
}

}  // namespace

namespace {

// A table is data: it reaches nothing outside its state, and one that would never finish stops
// with a line instead of holding up the start of the game.
TEST(StateHolder, TablesAreDataThatCannotRunCommandsOrHang) {
  // The process id keeps runs at the same time out of each other's folder.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("velandra_holder_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The file the first two cases would create if their calls worked; its absence is checked after
  // every case.
  const std::string marker = (dir / "ran").string();
  struct Case {
    const char* what;
    std::string text;
    const char* logged;
  };
  const Case cases[] = {
      {"a command", "os.execute('touch " + marker + "') Buildings = {}", "global 'os'"},
      {"a file written", "io.open('" + marker + "', 'w') Buildings = {}", "global 'io'"},
      {"a module loaded", "require('os') Buildings = {}", "global 'require'"},
      {"an endless loop", "while true do end", "ran past its step budget"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = (dir / "table.lua").string();
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(c.text.c_str(), f);
    std::fclose(f);
    LogCapture log;
    script::StateHolder holder;
    holder.Load(file);
    // An error partway leaves no state at all, not one holding what ran before it.
    EXPECT_EQ(holder.GetState(), nullptr);
    EXPECT_TRUE(log.Contains(c.logged)) << log.All();
    EXPECT_TRUE(log.Contains("Unable to load Script from")) << log.All();
    EXPECT_FALSE(std::filesystem::exists(marker));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
