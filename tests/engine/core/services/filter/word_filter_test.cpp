// SwearFilter: matching and replacing, rule order, termination for every
// rule set, and loading rules from a script file.
#include "engine/core/services/filter/word_filter.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/base/log/log.h"

namespace {

using Rule = SwearFilter::Rule;

// Checks SwearFilter with rules built in code and passed to AddRule, and with rules read from Lua
// scripts through Load. The table test runs its rows through Filter and compares the text. The
// load tests share a fixture that makes a temporary directory for scripts and sends log text into
// a static list, through a hook that SetUp puts on the shared Log instance and TearDown takes off.
// GetRules then shows which entries were kept.
struct FilterCase {
  const char* name;
  std::vector<Rule> rules;
  std::u16string input;
  std::u16string output;
};

TEST(SwearFilterApply, Table) {
  // In the joined-matches row "ddarnarnarn" becomes "ddarnarn", then "ddarn", then "dd", since
  // each "d" put in joins the "arn" after it.
  const FilterCase cases[] = {
      {"plain word, any case", {{{u"darn"}, u"-"}}, u"Darn it", u"- it"},
      {"back to back", {{{u"darn"}, u"-"}}, u"DARNDARN", u"--"},
      {"wildcard", {{{u"d?rn"}, u"-"}}, u"dirn and durn", u"- and -"},
      {"no match", {{{u"darn"}, u"-"}}, u"a clean text", u"a clean text"},
      {"empty text", {{{u"darn"}, u"-"}}, u"", u""},
      {"word longer than the text", {{{u"darnation"}, u"-"}}, u"darn", u"darn"},
      {"several words of a rule", {{{u"heck", u"darn"}, u"#"}}, u"heck, darn", u"#, #"},
      {"rules apply in order", {{{u"ab"}, u"c"}, {{u"cd"}, u"X"}}, u"abd", u"X"},
      {"a later rule does not feed an earlier one", {{{u"cd"}, u"X"}, {{u"ab"}, u"c"}}, u"abd", u"cd"},
      // A replacement shorter than the word: matches made by joining the
      // replacement with its neighbours are found again, as if the search
      // restarted from the beginning.
      {"joined matches are found", {{{u"darn"}, u"d"}}, u"ddarnarnarn", u"dd"},
      {"only ASCII letters fold", {{{u"\u00e9t\u00e9"}, u"-"}}, u"\u00c9T\u00c9 \u00e9t\u00e9", u"\u00c9T\u00c9 -"},
      {"surrogate pairs pass through", {{{u"x"}, u"-"}}, u"\U0001F600x", u"\U0001F600-"},
      // Rule sets that would never end if each replacement were searched again.
      {"replacement holds its word", {{{u"darn"}, u"darn!"}}, u"darn darn", u"darn! darn!"},
      {"default hyphen with a hyphen word", {{{u"-"}, u"-"}}, u"a-b--c", u"a-b--c"},
      {"one wildcard", {{{u"?"}, u"*"}}, u"abc", u"***"},
      {"replacement grows into another match", {{{u"a"}, u"aa"}}, u"banana", u"baanaanaa"},
      {"empty replacement", {{{u"?"}, u""}}, u"gone", u""},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new filter for each row, because AddRule accumulates and one row's rules would change the
    // next row's result.
    SwearFilter filter;
    for (const Rule& r : c.rules) filter.AddRule(r);
    EXPECT_EQ(filter.Filter(c.input), c.output);
  }
}

TEST(SwearFilterApply, Utf8AndEmptyWords) {
  SwearFilter filter;
  // The empty word is dropped and the rule lives on with "heck" alone.
  filter.AddRule({{u"", u"heck"}, u"h*ck"});
  filter.AddRule({{u""}, u"never"});  // nothing usable: no rule
  // Fatal on a mismatch, because the next line indexes the first rule.
  ASSERT_EQ(filter.GetRules().size(), 1u);
  EXPECT_EQ(filter.GetRules()[0].words.size(), 1u);
  EXPECT_EQ(filter.FilterUtf8("Caf\xC3\xA9 HECK"), "Caf\xC3\xA9 h*ck");
}

class SwearFilterLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "velandra_swear_XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable buffer with its own
    // terminating zero.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    ASSERT_NE(::mkdtemp(buf.data()), nullptr);
    dir_ = buf.data();
    // The list is static and outlives each fixture object, so lines of an earlier test must go.
    Lines().clear();
    util::Log::Instance().hook = &Hook;
  }
  void TearDown() override {
    util::Log::Instance().hook = nullptr;
    (void)!::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static bool Logged(const std::string& part) {
    for (auto& l : Lines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // Static so that Hook, a plain function with no fixture object, can reach it.
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Hook(const char* text) { Lines().emplace_back(text); }
  std::string dir_;
};

TEST_F(SwearFilterLoad, ReadsUsableEntriesInOrder) {
  // The raw string leaves \195\169 for Lua to decode, as the two UTF-8 bytes of é. Of the eight
  // entries three have a usable word; in the second, the empty string and 42 are skipped and its
  // other words stay.
  const std::string path = Write("swear.lua", R"(
Swear = {
  { From = "darn" },
  { From = { "heck", "", 42, "h?ck" }, To = "h*ck" },
  { From = "" },
  { From = 7 },
  { To = "orphan" },
  "not a table",
  { From = { "", "" } },
  { From = "caf\195\169", To = 5 },
}
)");
  SwearFilter filter;
  ASSERT_TRUE(filter.Load(path));
  const auto& rules = filter.GetRules();
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0].words, std::vector<std::u16string>{u"darn"});
  EXPECT_EQ(rules[0].replacement, u"-");
  EXPECT_EQ(rules[1].words, (std::vector<std::u16string>{u"heck", u"h?ck"}));
  EXPECT_EQ(rules[1].replacement, u"h*ck");
  EXPECT_EQ(rules[2].words, std::vector<std::u16string>{u"caf\u00e9"});
  EXPECT_EQ(rules[2].replacement, u"-");  // a "To" that is not a string
  // "Darn" falls to the first rule, while "HICK" matches "h?ck" with the wildcard standing for the
  // I.
  EXPECT_EQ(filter.Filter(u"Darn, HICK!"), u"-, h*ck!");
}

TEST_F(SwearFilterLoad, LoadsAppendAndFailuresKeepTheRules) {
  SwearFilter filter;
  ASSERT_TRUE(filter.Load(Write("a.lua", "Swear = { { From = 'one' } }")));
  ASSERT_TRUE(filter.Load(Write("b.lua", "Swear = { { From = 'two' } }")));
  EXPECT_EQ(filter.GetRules().size(), 2u);
  // Three ways to fail: no file, a syntax error and an error raised while running. The count of
  // two must survive them all.
  EXPECT_FALSE(filter.Load(dir_ + "/missing.lua"));
  EXPECT_TRUE(Logged("Unable to load swear words " + dir_ + "/missing.lua!"));
  EXPECT_FALSE(filter.Load(Write("broken.lua", "Swear = { From = ")));
  EXPECT_FALSE(filter.Load(Write("raises.lua", "error('no')")));
  EXPECT_EQ(filter.GetRules().size(), 2u);
  // A file without the table runs fine and adds nothing.
  EXPECT_TRUE(filter.Load(Write("empty.lua", "Other = 1")));
  EXPECT_TRUE(filter.Load(Write("wrong.lua", "Swear = 'darn'")));
  EXPECT_EQ(filter.GetRules().size(), 2u);
}

TEST_F(SwearFilterLoad, TheShippedListLoadsAndTerminates) {
  SwearFilter filter;
  // The source directory is a string literal joined to the path, so the working directory does not
  // matter.
  ASSERT_TRUE(filter.Load(VELANDRA_SOURCE_DIR "/content/game/scripts/swear.lua"));
  EXPECT_FALSE(filter.GetRules().empty());
  EXPECT_EQ(filter.Filter(u"Nice island"), u"Nice island");
  EXPECT_NE(filter.Filter(u"darn"), u"darn");
}

}  // namespace
