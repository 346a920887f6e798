// Line-break rules: where each rule allows a line to end, and how FindBreak
// walks back to it.
#include "engine/core/base/strings/line_break.h"

#include <gtest/gtest.h>

namespace {

using lang::Rule_GenericLatin;
using lang::Rule_KinsokuShori;

struct BreakCase {
  const char* name;
  std::u16string text;
  int index;
  bool allowed;
};

TEST(LineBreakLatin, CanBreakAt) {
  const BreakCase cases[] = {
      {"start", u"word", 0, true},
      {"inside a word", u"word", 2, false},
      {"before a space", u"ab cd", 2, true},
      {"after a space", u"ab cd", 3, true},
      {"after a hyphen", u"well-known", 5, true},
      {"before a hyphen", u"well-known", 4, false},
      {"after an en dash", u"1990\u20132000", 5, true},
      {"before an en dash", u"1990\u20132000", 4, false},
      {"inside a number", u"12345", 3, false},
      {"digit after letter", u"a1", 1, true},
      {"accented letters stay together", u"caf\u00e9", 3, false},
      {"Cyrillic letters stay together", u"\u0434\u043e\u043c", 1, false},
      {"after punctuation", u"end.Next", 4, true},
      {"past the end", u"ab", 2, true},
  };
  Rule_GenericLatin rule;
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rule.CanBreakAt(c.text, c.index), c.allowed);
  }
}

TEST(LineBreakKinsoku, CanBreakAt) {
  const BreakCase cases[] = {
      {"ideographic comma never begins a line", u"\u65e5\u3001", 1, false},
      {"ideographic full stop never begins a line", u"\u3042\u3002", 1, false},
      {"small kana never begins a line", u"\u30ab\u30a1", 1, false},
      {"cannot-begin even at the start", u"\u3002", 0, false},
      {"opening bracket never ends a line", u"\u300c\u65e5", 1, false},
      {"two ellipses stay together", u"\u2026\u2026", 1, false},
      {"digits stay with neighbours",
       u"\u65e5"
       "1",
       1, false},
      {"kanji run", u"\u65e5\u672c", 1, false},
      {"katakana run", u"\u30ab\u30bf", 1, false},
      {"hiragana run", u"\u3072\u3089", 1, false},
      {"kanji then neru is refused", u"\u5bdd\u306d\u308b", 1, false},
      {"kanji then other hiragana is allowed", u"\u65e5\u306e", 1, true},
      {"kanji then a lone ne is allowed", u"\u5bdd\u306d", 1, true},
      {"between katakana and kanji", u"\u30ab\u65e5", 1, true},
      {"start of text", u"\u65e5", 0, true},
  };
  Rule_KinsokuShori rule;
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rule.CanBreakAt(c.text, c.index), c.allowed);
  }
}

TEST(LineBreak, FindBreakWalksBackToAnAllowedPlace) {
  Rule_GenericLatin latin;
  const std::u16string text = u"one well-known phrase";
  EXPECT_EQ(latin.FindBreak(text, 0, 12), 9);          // inside "known": after the hyphen
  EXPECT_EQ(latin.FindBreak(text, 0, 7), 4);           // inside "well": at the space
  EXPECT_EQ(latin.FindBreak(text, 4, 7), 7);           // no break after the line start: as found
  EXPECT_EQ(latin.FindBreak(u"1234567890", 0, 6), 6);  // a number never breaks; the font's place stays
  EXPECT_EQ(latin.FindBreak(text, 5, 5), 5);
  EXPECT_EQ(latin.FindBreak(text, 5, 3), 3);

  Rule_KinsokuShori kinsoku;
  // "日本語、テスト": the comma may not begin the next line, nor may the kanji run be split.
  const std::u16string ja = u"\u65e5\u672c\u8a9e\u3001\u30c6\u30b9\u30c8";
  EXPECT_EQ(kinsoku.FindBreak(ja, 0, 3), 3);  // the comma may not begin a line, the kanji stay together: as found
  EXPECT_EQ(kinsoku.FindBreak(ja, 0, 6), 4);  // inside the katakana run: after the comma
}

TEST(LineBreak, RulesFollowTheLanguage) {
  lang::Rules rules;
  EXPECT_EQ(rules.GetRule(), nullptr);
  rules.SetLanguage("English");
  EXPECT_NE(dynamic_cast<Rule_GenericLatin*>(rules.GetRule()), nullptr);
  rules.SetLanguage("JAPANESE");
  auto* first = dynamic_cast<Rule_KinsokuShori*>(rules.GetRule());
  ASSERT_NE(first, nullptr);
  rules.SetLanguage("japanese");
  EXPECT_NE(dynamic_cast<Rule_KinsokuShori*>(rules.GetRule()), nullptr);
  EXPECT_EQ(rules.GetLanguage(), "japanese");
  rules.SetLanguage("french");
  EXPECT_EQ(rules.GetRule(), nullptr);
  EXPECT_EQ(rules.GetLanguage(), "french");
}

}  // namespace
