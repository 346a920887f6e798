// Tests of number and time formatting, text keys, parameter filling, ASCII case and path separators.
#include "engine/core/base/text/text_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>

namespace {

// Groups are counted from the right and the sign is no digit: -1000 gives "-1,000", and 100000
// gets no separator in front. A separator of 0 or a group size of 0 or less turns grouping off.
// INT_MIN is included because its positive value does not fit in an int32_t, so simply negating it
// would overflow.
TEST(FormatTest, IntWithSeparator) {
  struct Case {
    int32_t value;
    char separator;
    int group;
    const char* text;
  } cases[] = {
      {1234567, ',', 3, "1,234,567"},
      {1000, ',', 3, "1,000"},
      {999, ',', 3, "999"},
      {-1000, ',', 3, "-1,000"},
      {0, ',', 3, "0"},
      {-5, ',', 3, "-5"},
      {100000, ',', 3, "100,000"},
      {123456, '.', 2, "12.34.56"},
      {1234, ',', 1, "1,2,3,4"},
      {1234567, 0, 3, "1234567"},
      {1234567, ',', 0, "1234567"},
      {-1234, ',', -2, "-1234"},
      {INT_MIN, ',', 3, "-2,147,483,648"},
      {INT_MAX, ',', 3, "2,147,483,647"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatIntWithSeparator(c.value, c.separator, c.group), c.text);
}

TEST(FormatTest, NumbersAndTimes) {
  EXPECT_EQ(FormatNumber(0, true), "0");
  EXPECT_EQ(FormatNumber(-5, true), "-5");
  EXPECT_EQ(FormatNumber(1234, false), "1234");
  EXPECT_EQ(FormatNumber(1234, true), "1,234");
  EXPECT_EQ(FormatNumber(INT_MIN, false), "-2147483648");

  // FormatTime never carries minutes into hours: 3661 seconds are 61:01 there and 1:01:01 in
  // FormatTimeHMS. Only the leading field goes without zero padding.
  struct Case {
    int32_t seconds;
    const char* mmss;
    const char* hms;
  } cases[] = {
      {0, "0:00", "0:00:00"},           {59, "0:59", "0:00:59"},    {3599, "59:59", "0:59:59"},
      {3600, "60:00", "1:00:00"},       {3661, "61:01", "1:01:01"}, {86399, "1439:59", "23:59:59"},
      {360000, "6000:00", "100:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatTime(c.seconds), c.mmss);
    EXPECT_EQ(FormatTimeHMS(c.seconds), c.hms);
  }
  // The most extreme values still fit their buffers.
  EXPECT_FALSE(FormatTimeHMS(INT_MIN).empty());
  EXPECT_FALSE(FormatTime(INT_MIN).empty());
}

// Letters become upper case, and a run of blanks or punctuation between words becomes one "_". The
// suffix is added only when the finished key holds no "_": "Hotel" gives HOTEL_TXT, while
// "hotel_2" stays HOTEL_2. A name that leaves nothing gives INVALID_LOC_STRING, with or without
// the suffix.
TEST(MakeTextKeyTest, Table) {
  struct Case {
    // A std::string, not a pointer, because one case holds a zero byte, where the key must end.
    std::string name;
    bool suffix;
    std::string key;
  } cases[] = {
      {"Hotel", true, "HOTEL_TXT"},
      {"Hotel", false, "HOTEL"},
      {"hotel_2", true, "HOTEL_2"},
      {"  Beach", true, "BEACH_TXT"},
      {"!!", true, "INVALID_LOC_STRING"},
      {"", false, "INVALID_LOC_STRING"},
      {"Mr. Bean", true, "MR_BEAN"},
      {"Ice-cream  stand!", true, "ICE_CREAM_STAND"},
      {"hotel_", true, "HOTEL_TXT"},  // the trailing "_" goes, and with it the separator
      {"a__", false, "A"},
      {"caf\xC3\xA9 2", true, "CAF_2"},  // non-ASCII bytes are dropped
      {"tab\there", true, "TAB_HERE"},
      {std::string("cut\0off", 7), true, "CUT_TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MakeTextKey(c.name, c.suffix), c.key);
  }
}

TEST(MakeTextKeyTest, LongNamesUseTheFirst63Bytes) {
  std::string name(70, 'a');
  EXPECT_EQ(MakeTextKey(name, false), std::string(63, 'A'));
  // The limit applies to the name and not to the key: with the suffix the key is 67 characters
  // long.
  EXPECT_EQ(MakeTextKey(name, true), std::string(63, 'A') + "_TXT");
  // A blank as the 63rd byte is the window's last: dropped, not "_".
  std::string edge = std::string(62, 'b') + " cdef";
  EXPECT_EQ(MakeTextKey(edge, true), std::string(62, 'B') + "_TXT");
  // Never ends in "_", whatever the name.
  for (const char* n : {"x_", "x _", "x__ _", "_", "__x__"}) EXPECT_NE(MakeTextKey(n, false).back(), '_') << n;
}

TEST(EqualsIgnoreCaseTest, Table) {
  // "[" and "{" are 0x5B and 0x7B, exactly 0x20 apart like a letter and its partner. Folding by
  // that bit without a range check would make them equal, and \xe9 and \xc9 too.
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"Sounds/Theme.ogg", "SOUNDS/theme.OGG", true},
      {"", "", true},
      {"abc", "abcd", false},
      {"a_b", "A_B", true},
      {"[", "{", false},        // neighbours of the letters do not fold
      {"\xe9", "\xc9", false},  // only ASCII letters fold
  };
  for (const Case& c : cases) EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(AsciiCaseTest, OnlyAsciiLettersFold) {
  // Every byte: letters map to their partner, everything else (the letters'
  // neighbours, UTF-8 bytes) stays, so case folding never touches non-ASCII text.
  for (int i = 0; i < 256; ++i) {
    const char c = static_cast<char>(i);
    // Tested on the int, because where char is signed the bytes from 128 up are negative.
    const bool upper = i >= 'A' && i <= 'Z', lower = i >= 'a' && i <= 'z';
    EXPECT_EQ(ToLowerAscii(c), upper ? static_cast<char>(i + 32) : c) << i;
    EXPECT_EQ(ToUpperAscii(c), lower ? static_cast<char>(i - 32) : c) << i;
  }
  EXPECT_EQ(ToLowerAscii("Data/UI/Panel_2.LUA"), "data/ui/panel_2.lua");
  EXPECT_EQ(ToUpperAscii("caf\xc3\xa9 Bar"), "CAF\xc3\xa9 BAR");
  EXPECT_EQ(ToLowerAscii(std::string("A\0B", 3)), std::string("a\0b", 3));  // the whole text, past a zero
}

TEST(LessIgnoreCaseTest, OrdersLikeLowerCaseBytes) {
  // The direction of the fold matters. "_" is 0x5F, below "a" (0x61) but above "A" (0x41), so
  // folding to upper case would put "aa" before "a_b". Equivalent texts must give false both ways,
  // as sorting and ordered containers require.
  struct Case {
    const char* a;
    const char* b;
    bool less;
  } cases[] = {
      {"apple", "Banana", true}, {"Banana", "apple", false},
      {"MAP", "map", false},     {"map", "MAP", false},   // equivalent both ways
      {"map", "map2", true},     {"map2", "map", false},  // a prefix first
      {"", "a", true},           {"", "", false},
      {"a_b", "aa", true},      // '_' sorts before the letters once they are lower case
      {"[", "Z", true},         // 'Z' compares as 'z', above '['
      {"z", "\xc3\xa9", true},  // bytes above 0x7F compare unsigned, after ASCII
  };
  for (const Case& c : cases) EXPECT_EQ(LessIgnoreCase(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(PathSeparatorTest, BothSeparatorsCount) {
  EXPECT_EQ(ToForwardSlashes("data\\ui\\panel.lua"), "data/ui/panel.lua");
  EXPECT_EQ(ToForwardSlashes("a/b\\c"), "a/b/c");
  EXPECT_EQ(ToForwardSlashes(""), "");
  struct Case {
    const char* path;
    // Index of the last separator of either kind, or npos when there is none. In both mixed paths
    // it is 7, just behind the seven characters of "data" and "ui" with the first separator.
    size_t at;
  } cases[] = {
      {"data/ui\\panel.lua", 7},    {"data\\ui/panel.lua", 7}, {"panel.lua", std::string_view::npos}, {"/", 0},
      {"", std::string_view::npos},
  };
  for (const Case& c : cases) EXPECT_EQ(LastPathSeparator(c.path), c.at) << c.path;
}

// A small fake string table.
std::map<std::string, std::u16string>& FakeTable() {
  // Built on the first call and kept until the program ends. FakeLookup receives only a key, so it
  // has to reach the table this way.
  static std::map<std::string, std::u16string> table;
  return table;
}

std::u16string FakeLookup(std::string_view key) {
  // The map is searched by std::string, so the view is copied first. An absent key returns an
  // empty text, which the functions under test answer with the key itself.
  auto it = FakeTable().find(std::string(key));
  return it == FakeTable().end() ? std::u16string() : it->second;
}

class ParamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The assignment replaces the whole table, so entries never carry over from one test to the
    // next.
    FakeTable() = {
        {"TWO", u"From %PARAM% to %PARAM%."},
        {"ONE", u"Hello %PARAM%!"},
        {"NONE", u"No markers"},
        {"A", u"Sunny"},
        {"B", u"beach"},
    };
    SetLocalisedTextLookup(&FakeLookup);
  }
  // The lookup is shared by the whole program. Without this reset, later tests would still find
  // the fake texts.
  void TearDown() override { SetLocalisedTextLookup(nullptr); }
};

TEST_F(ParamTest, FillsMarkersInOrder) {
  const std::string two[] = {"Lagoon", "Reef"};
  EXPECT_EQ(ReplaceParam("TWO", two, 2), u"From Lagoon to Reef.");
  EXPECT_EQ(ReplaceParam("TWO", two, 1), u"From Lagoon to %PARAM%.");  // surplus marker stays
  const std::string three[] = {"x", "y", "z"};
  EXPECT_EQ(ReplaceParam("ONE", three, 3), u"Hello x!");  // surplus values ignored
  EXPECT_EQ(ReplaceParam("NONE", three, 3), u"No markers");
  // A null array counts as no values, even with a count of 3.
  EXPECT_EQ(ReplaceParam("ONE", nullptr, 3), u"Hello %PARAM%!");
  // Narrow values are UTF-8: the bytes C3 A9 become the single unit U+00E9.
  const std::string utf[] = {"Jos\xC3\xA9"};
  EXPECT_EQ(ReplaceParam("ONE", utf, 1), u"Hello Jos\u00E9!");
}

TEST_F(ParamTest, MissingKeyGivesTheKey) {
  const std::string v[] = {"ignored"};
  // The key contains the marker itself, yet it must come back untouched: filling applies only to
  // texts that were found.
  EXPECT_EQ(ReplaceParam("MISSING_%PARAM%", v, 1), u"MISSING_%PARAM%");
  EXPECT_EQ(ReplaceParamW("MISSING", nullptr, 0), u"MISSING");
}

TEST_F(ParamTest, EmptyValueStopsTheFilling) {
  const std::string v[] = {"", "Reef"};
  // The filling ends at the empty value. "Reef" neither moves up to the first marker nor fills the
  // second.
  EXPECT_EQ(ReplaceParam("TWO", v, 2), u"From %PARAM% to %PARAM%.");
}

TEST_F(ParamTest, ValueHoldingTheMarkerIsNotFilledAgain) {
  // A player may call a profile "%PARAM%": the next value must not land inside it.
  const std::string v[] = {"%PARAM%", "Reef"};
  // The search has to go on behind the inserted value. Starting again at the front would give
  // "From Reef to %PARAM%.".
  EXPECT_EQ(ReplaceParam("TWO", v, 2), u"From %PARAM% to Reef.");
  const std::u16string w[] = {u"%PARAM%", u"Reef"};
  EXPECT_EQ(ReplaceParamW("TWO", w, 2), u"From %PARAM% to Reef.");
}

TEST_F(ParamTest, WideValuesAreTakenAsTheyAre) {
  // The pair must arrive whole, and the second value ends at its zero: of its 8 units 3 are used.
  const std::u16string w[] = {u"\U0001F334", std::u16string(u"cut\0tail", 8)};
  EXPECT_EQ(ReplaceParamW("TWO", w, 2), u"From \U0001F334 to cut.");
}

TEST_F(ParamTest, JoinTexts) {
  EXPECT_EQ(JoinTexts("A", "B", true), u"Sunny beach");
  EXPECT_EQ(JoinTexts("A", "B", false), u"Sunnybeach");
  // A missing key stands in for its own text, in the case it was given.
  EXPECT_EQ(JoinTexts("A", "no_text", true), u"Sunny no_text");
  EXPECT_EQ(JoinTexts("x", "y", false), u"xy");
}

TEST(ParamNoTableTest, WithoutATableEveryKeyIsItsOwnText) {
  // This test has no fixture to set the lookup, so it clears it here and does not depend on what
  // ran before.
  SetLocalisedTextLookup(nullptr);
  const std::string v[] = {"x"};
  EXPECT_EQ(ReplaceParam("KEY", v, 1), u"KEY");
  EXPECT_EQ(JoinTexts("A", "B", true), u"A B");
}

}  // namespace
