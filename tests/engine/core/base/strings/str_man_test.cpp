// lang::StrMan: lookups by key in any letter case, first record wins, a
// failed load leaves the table empty, damaged records are logged.
#include "engine/core/base/strings/str_man.h"

#include <gtest/gtest.h>

#include "engine/core/base/log/log.h"
#include "engine/core/base/strings/string_table.h"
#include "engine/core/base/text/text_util.h"

namespace {

// Language tables are built in memory, loaded into a string manager and looked up again, with the
// log captured to check what is reported. The fixture points the log hook at g_lines for the
// length of each test, Table turns records into loadable bytes, and Logged searches the captured
// lines. The last test fills the shared instance instead of a local one, because ReplaceParam
// takes its texts from there.
std::vector<std::string> g_lines;
void Capture(const char* text) { g_lines.emplace_back(text); }

class StrManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_lines.clear();
    util::Log::Instance().hook = &Capture;
  }
  void TearDown() override { util::Log::Instance().hook = nullptr; }

  static std::string Table(const std::vector<lang::StringTableRecord>& records) {
    std::string bytes, error;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in void
    // functions.
    EXPECT_TRUE(lang::WriteStringTable(records, bytes, error)) << error;
    return bytes;
  }
  static bool Logged(const std::string& part) {
    for (auto& l : g_lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(StrManTest, LooksUpIgnoringCaseAndKeepsTheFirstOfAKey) {
  lang::StrMan table;
  ASSERT_TRUE(table.LoadLanguageData(Table({{u"Hotel_TXT", u"Hotel"}, {u"HOTEL_txt", u"second"}, {u"B", u"bee"}}),
                                     "english.bin"));
  // Hotel_TXT and HOTEL_txt are one key when case is ignored, so three records leave two entries.
  EXPECT_EQ(table.Count(), 2u);
  EXPECT_EQ(table.GetText("hotel_TXT"), u"Hotel");
  EXPECT_EQ(table.GetTextW(u"HOTEL_TXT"), u"Hotel");
  EXPECT_EQ(table.GetText("b"), u"bee");
  // Missing or empty keys give an empty text, never the key.
  EXPECT_EQ(table.GetText("MISSING_TXT"), u"");
  EXPECT_EQ(table.GetText(""), u"");
  EXPECT_EQ(table.GetTextW(u""), u"");
  // Comparing addresses shows that misses share one empty text, returned by reference.
  EXPECT_EQ(&table.GetText("MISSING_TXT"), &table.GetText("OTHER_MISSING"));
}

TEST_F(StrManTest, NonAsciiKeysAreFoundThroughTheirUtf8Form) {
  lang::StrMan table;
  ASSERT_TRUE(table.LoadLanguageData(Table({{u"CAF\u00C9", u"caf\u00E9"}}), "x.bin"));
  // Narrow keys are UTF-8, where U+00C9 is the two bytes C3 89; the wide lookup below must reach
  // the same entry.
  EXPECT_EQ(table.GetText("CAF\xC3\x89"), u"caf\u00E9");
  EXPECT_EQ(table.GetTextW(u"CAF\u00C9"), u"caf\u00E9");
}

TEST_F(StrManTest, ABadFileEmptiesTheTableAndSaysSo) {
  lang::StrMan table;
  ASSERT_TRUE(table.LoadLanguageData(Table({{u"A", u"1"}}), "english.bin"));
  g_lines.clear();
  EXPECT_FALSE(table.LoadLanguageData("nope", "french.bin"));
  // The texts of the earlier load are gone too: a failed load does not fall back to the old
  // language.
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_EQ(table.GetText("A"), u"");
  EXPECT_TRUE(Logged("Unable to load Language file french.bin!"));
}

TEST_F(StrManTest, MissingFileEmptiesTheTable) {
  lang::StrMan table;
  ASSERT_TRUE(table.LoadLanguageData(Table({{u"A", u"1"}}), "english.bin"));
  EXPECT_FALSE(table.LoadLanguageFile("localization/no_such_language.bin"));
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_TRUE(Logged("Unable to load Language file localization/no_such_language.bin!"));
}

TEST_F(StrManTest, DamagedRecordsAreLoggedOnceEachUpToALimit) {
  std::string bytes = Table({{u"GOOD", u"yes"}});
  // Twenty records with a lone surrogate: the log names a few and a count.
  for (int i = 0; i < 20; ++i) {
    // The explicit sizes, 18 and 2, keep the zero bytes, at which a plain C string would end.
    bytes += std::string("\x01\0\0\0\0\0\0\0K\0\x01\0\0\0\0\0\0\0", 18);
    bytes += std::string("\x01\xD8", 2);
  }
  lang::StrMan table;
  ASSERT_TRUE(table.LoadLanguageData(bytes, "damaged.bin"));
  EXPECT_EQ(table.GetText("GOOD"), u"yes");
  EXPECT_EQ(table.Count(), 1u);
  EXPECT_TRUE(Logged("lone surrogate"));
  // With 20 damaged records, 12 in the summary means 8 were named one by one; 8 + 1 = 9 lines stay
  // within the limit below.
  EXPECT_TRUE(Logged("12 more damaged records"));
  EXPECT_LE(g_lines.size(), 10u);
}

TEST_F(StrManTest, InstanceFeedsTheTextHelpers) {
  lang::StrMan& table = lang::StrMan::Instance();
  ASSERT_TRUE(table.LoadLanguageData(Table({{u"GREETING", u"Hello %PARAM%!"}}), "english.bin"));
  std::string who = "Ann";
  EXPECT_EQ(ReplaceParam("GREETING", &who, 1), u"Hello Ann!");
  // The instance outlives this test, so its texts are removed for whichever test runs next.
  table.Clear();
}

}  // namespace
