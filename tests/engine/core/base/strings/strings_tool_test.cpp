// velandra-strings: readable sources become ".bin" tables that StrMan reads
// back text for text; sources a table could not hold are refused.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "engine/core/base/strings/str_man.h"
#include "engine/core/base/strings/string_table.h"
#include "tools/strings/strings_source.h"

namespace {

// Gives each test a fresh directory for its sources and tables, removed again with its contents
// when the test ends.
class StringsTool : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "velandra_strings_XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable buffer that ends in a zero.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    ASSERT_NE(::mkdtemp(buf.data()), nullptr);
    dir_ = buf.data();
  }
  // The quotes keep a path with blanks in one piece. The "(void)!" drops the result even where the
  // compiler warns about ignoring it.
  void TearDown() override { (void)!::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string dir_;
};

TEST_F(StringsTool, SourceRoundTripsThroughTheTable) {
  // The raw string passes the backslashes on to Lua, which reads \240\159\140\180 as decimal
  // bytes: F0 9F 8C B4, the UTF-8 form of U+1F334.
  const std::string source = Write("test.lua", R"(
Strings = {
  ZEBRA = "last",
  Apple_TXT = "first %PARAM%",
  JA = "日本語のテキスト",
  EMOJI = "palm \240\159\140\180",
  LONG = string.rep("x", 1023),
}
)");
  std::vector<lang::StringTableRecord> records;
  std::string error;
  ASSERT_TRUE(stringtool::ReadSource(source, records, error)) << error;
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].key, u"Apple_TXT");  // sorted by key: the output never depends on Lua's order
  EXPECT_EQ(records[4].key, u"ZEBRA");
  const std::string out = dir_ + "/test.bin";
  ASSERT_TRUE(stringtool::WriteTable(records, out, error)) << error;
  lang::StrMan table;
  ASSERT_TRUE(table.LoadLanguageData(ReadAll(out), "test.bin"));
  // The key was written as "Apple_TXT", so this lookup also shows that case is ignored. The marker
  // comes back unfilled.
  EXPECT_EQ(table.GetText("apple_txt"), u"first %PARAM%");
  EXPECT_EQ(table.GetText("JA"), u"\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8");
  EXPECT_EQ(table.GetText("EMOJI"), u"palm \U0001F334");
  EXPECT_EQ(table.GetText("LONG").size(), 1023u);
  // The same source builds the same bytes.
  ASSERT_TRUE(stringtool::WriteTable(records, dir_ + "/again.bin", error));
  // Compared inside EXPECT_TRUE, so a failure does not print both binary files.
  EXPECT_TRUE(ReadAll(out) == ReadAll(dir_ + "/again.bin"));
}

TEST_F(StringsTool, RefusesSourcesATableCannotHold) {
  // Lua sources with a piece of the expected message. The limit counts UTF-16 units: 512 palm
  // trees are 512 characters but 1024 units, one too many. An entry without a key gets the number
  // 1 from Lua, which is not a string key. Hotel and HOTEL are two keys to Lua but one to the
  // table.
  const std::pair<const char*, const char*> cases[] = {
      {"Strings = { A = string.rep('x', 1024) }", "longer than 1023"},
      {"Strings = { A = string.rep('\\240\\159\\140\\180', 512) }", "longer than 1023"},
      {"Strings = { A = '' }", "empty text"},
      {"Strings = { [''] = 'x' }", "empty key"},
      {"Strings = { A = 5 }", "not a string"},
      {"Strings = { 'no key' }", "not a string"},
      {"Strings = { A = 'bad \\255 byte' }", "not valid UTF-8"},
      {"Strings = { A = 'zero \\0 inside' }", "not valid UTF-8"},
      {"Strings = { Hotel = 'a', HOTEL = 'b' }", "the same to the string table"},
      {"Other = {}", "no table \"Strings\""},
      {"Strings = {", "cannot be run"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    std::vector<lang::StringTableRecord> records;
    std::string error;
    // Every case writes the same file name. Opening it for output empties it first, so nothing of
    // the previous source remains.
    EXPECT_FALSE(stringtool::ReadSource(Write("bad.lua", c.first), records, error));
    EXPECT_NE(error.find(c.second), std::string::npos) << error;
  }
}

TEST(ContentStrings, BuiltTablesLoadWithTheirTexts) {
  for (const char* language : {"english", "japanese"}) {
    SCOPED_TRACE(language);
    std::ifstream in(std::string(VELANDRA_STRINGS_DIR) + "/" + language + ".bin", std::ios::binary);
    ASSERT_TRUE(in.good());
    // The extra parentheses around the first argument keep this line from being parsed as a
    // function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<lang::StringTableRecord> records;
    lang::StringTableReport report;
    ASSERT_TRUE(lang::ReadStringTable(bytes, records, report));
    // Reading succeeds even when records are damaged, so the count of rejected ones needs its own
    // check.
    EXPECT_EQ(report.rejected, 0u);
    lang::StrMan table;
    ASSERT_TRUE(table.LoadLanguageData(bytes, language));
    // StrMan must hold as many texts as the reader found, so none may be lost on the way in.
    EXPECT_EQ(table.Count(), records.size());
    EXPECT_FALSE(table.GetText("QUIT_YESNO").empty());
    EXPECT_FALSE(table.GetText("weekday_sunday").empty());
  }
}

}  // namespace
