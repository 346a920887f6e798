// The text element's shown text, layout and drawing, and the text variables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/strings/str_man.h"
#include "engine/ui/text/text_variables.h"
#include "engine/ui/text/ui_text.h"
#include "tests/engine/ui/text/text_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using ui_text_test::TextTest;

// Follows a text element from the text it is given to what is drawn: keys and variables are
// resolved, the result is cut to the font's limits, measured and placed in its box, then drawn or
// hit-tested. Setup comes before SetText in most tests because the layout needs the font and the
// box. The string table and the element's variables are shared by the process, while the font, the
// renderer and the current edit text come from the fixture.
TEST_F(TextTest, KeysOfTheStringTableShowTheirTextUnlessEditable) {
  lang::StrMan::Instance().Add("UI_GREETING", new lang::StrEntry{u"Hello there"});
  Setup(text, false);
  text.SetText(u"UI_GREETING");
  EXPECT_EQ(text.shownText, u"Hello there");
  EXPECT_EQ(text.sourceText, u"UI_GREETING");
  text.SetText(u"NOT_A_KEY");
  EXPECT_EQ(text.shownText, u"NOT_A_KEY");
  // The added piece is looked up by itself: the joined source would be NOT_A_KEYUI_GREETING, which
  // is no key.
  text.AppendText(u"UI_GREETING");
  EXPECT_EQ(text.shownText, u"NOT_A_KEYHello there");

  ui::UIText edit;
  Setup(edit, true);
  edit.SetText(u"UI_GREETING");
  EXPECT_EQ(edit.shownText, u"UI_GREETING");
  lang::StrMan::Instance().Remove("UI_GREETING", true);
}

TEST_F(TextTest, ALiteralTextIsNeitherLookedUpNorFilledInAndCopiesKeepTheFlag) {
  lang::StrMan::Instance().Add("UI_GREETING", new lang::StrEntry{u"Hello there"});
  ui::TextVariables::Instance().Set("TEXT_TEST_NAME", "Ann");
  Setup(text, false);
  text.literal = true;
  // A key alone, a variable alone and a mix of both must all come out unchanged.
  for (const char16_t* given : {u"UI_GREETING", u"%TEXT_TEST_NAME%", u"UI_GREETING %TEXT_TEST_NAME%"}) {
    text.SetText(given);
    EXPECT_EQ(text.shownText, given);
  }
  ui::UIText copy(text);
  copy.SetText(u"UI_GREETING");
  EXPECT_EQ(copy.shownText, u"UI_GREETING");
  lang::StrMan::Instance().Remove("UI_GREETING", true);
}

TEST_F(TextTest, VariablesAreFilledAtEachLayout) {
  ui::TextVariables::Instance().Set("TEXT_TEST_NAME", "Ann");
  Setup(text, false);
  text.SetText(u"Hi %TEXT_TEST_NAME%, bye %TEXT_TEST_NAME%! %text_test_name%");
  EXPECT_EQ(text.shownText, u"Hi Ann, bye Ann! %text_test_name%");
  ui::TextVariables::Instance().Set("TEXT_TEST_NAME", "Bea");
  EXPECT_EQ(text.shownText, u"Hi Ann, bye Ann! %text_test_name%");  // until the next layout
  text.Refresh();
  EXPECT_EQ(text.shownText, u"Hi Bea, bye Bea! %text_test_name%");
}

TEST_F(TextTest, TextVariablesTable) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> sets;
    std::u16string in, out;
  };
  // Variables are applied one after another in the order they were first set, each in a single
  // pass over the text. With A as "%B%!" set before B as "b", "%A%" becomes "%B%!" and then "b!".
  // With B set first, its pass finds nothing, and the "%B%!" that A brings in later stays.
  const Case cases[] = {
      {"every occurrence", {{"A", "1"}}, u"%A%+%A%=%B%", u"1+1=%B%"},
      {"names keep their case", {{"Name", "x"}}, u"%NAME% %Name%", u"%NAME% x"},
      {"a value holding its own placeholder is not expanded again", {{"A", "<%A%>"}}, u"%A%%A%", u"<%A%><%A%>"},
      {"a value equal to its placeholder changes nothing", {{"A", "%A%"}}, u"x%A%", u"x%A%"},
      {"a later variable is filled into an earlier value", {{"A", "%B%!"}, {"B", "b"}}, u"%A%", u"b!"},
      {"an earlier variable is not filled into a later value", {{"B", "b"}, {"A", "%B%!"}}, u"%A%", u"%B%!"},
      {"setting again replaces the value in place", {{"A", "1"}, {"B", "%A%"}, {"A", "2"}}, u"%B%", u"%A%"},
      {"an empty name replaces every pair of percent signs", {{"", "P"}}, u"50%% %%%", u"50P P%"},
      {"UTF-8 values", {{"E", "\xE2\x82\xAC"}}, u"%E%5", u"\u20AC5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A local table starts empty, so no case sees the variables of another or of the shared table.
    ui::TextVariables table;
    for (const auto& [name, value] : c.sets) table.Set(name, value);
    std::u16string text = c.in;
    table.Apply(text);
    EXPECT_EQ(text, c.out);
  }
  ui::TextVariables table;
  table.Set("A", "1");
  table.Set("B", "2");
  table.Set("A", "3");
  // Setting A again keeps its first slot, which also keeps its place in the order of filling. The
  // key is stored with its percent signs.
  ASSERT_EQ(table.Entries().size(), 2u);
  EXPECT_EQ(table.Entries()[0].key, u"%A%");
  EXPECT_EQ(table.Entries()[0].value, u"3");
}

TEST_F(TextTest, TextsPastTheFontLimitsAreCutWithOneLogLine) {
  testing_support::LogCapture log;
  Setup(text, false);
  text.SetText(std::u16string(3000, u'a'));
  EXPECT_EQ(text.shownText.size(), 1024u);
  // This text is too long as well, but a second cut on the same element adds no log line.
  text.SetText(std::u16string(2000, u'b'));
  EXPECT_EQ(text.shownText.size(), 1024u);
  EXPECT_EQ(log.Count("characters cut to"), 1);

  ui::UIText lines;
  Setup(lines, false);
  std::u16string many;
  // These are 300 characters, far below 1024, so it is the limit on lines that cuts here.
  for (int i = 0; i < 150; ++i) many += u"x\n";
  lines.SetText(many);
  EXPECT_EQ(std::count(lines.shownText.begin(), lines.shownText.end(), u'\n'), 98);

  // A surrogate pair at the limit is not split.
  ui::UIText pairs;
  Setup(pairs, false);
  // The text has 1025 units. A plain cut at 1024 would keep the first half of the pair, so the
  // whole pair goes and 1023 remain.
  pairs.SetText(std::u16string(1023, u'a') + u"\U0001F600");
  EXPECT_EQ(pairs.shownText.size(), 1023u);
}

// Left and top start 0.005 inside the box. Centring adds half of the free inner space to the box's
// corner, 0.1 + (0.49 - 0.03) / 2 = 0.33 across, and right alignment gives 0.555. A value out of
// range, such as 7, is placed like left and top.
TEST_F(TextTest, AlignPlacesTheOriginInsideTheBox) {
  struct Case {
    int h, v;
    float x, y;
  };
  // Box at (0.1, 0.1), inner 0.49 by 0.09; "abc" measures 0.03 by 0.025.
  const Case cases[] = {
      {1, 1, 0.105f, 0.105f},
      {0, 0, 0.1f + (0.49f - 0.03f) / 2, 0.1f + (0.09f - 0.025f) / 2},
      {2, 2, 0.1f + 0.49f - 0.03f - 0.005f, 0.1f + 0.09f - 0.025f - 0.005f},
      {7, 7, 0.105f, 0.105f},
  };
  for (const Case& c : cases) {
    Setup(text, false);
    text.hAlign = c.h;
    text.vAlign = c.v;
    text.SetText(u"abc");
    EXPECT_NEAR(text.textSize.x, 0.03f, 1e-6f);
    EXPECT_NEAR(text.textSize.y, 0.025f, 1e-6f);
    EXPECT_NEAR(text.origin.x, c.x, 1e-6f) << c.h;
    EXPECT_NEAR(text.origin.y, c.y, 1e-6f) << c.v;
  }
}

TEST_F(TextTest, AlignmentFlagsAndNames) {
  struct Case {
    int h, v;
    uint32_t flags;
  };
  // The bits 0x440 are present in every case and the alignments add theirs: left 0x2 and top 0x1
  // give 0x443, and a vertical centre in place of top gives 0x452. Values out of range add
  // nothing.
  const Case cases[] = {{0, 0, 0x454}, {1, 1, 0x443}, {2, 2, 0x468}, {1, 0, 0x452}, {3, -1, 0x440}};
  for (const Case& c : cases) {
    text.hAlign = c.h;
    text.vAlign = c.v;
    EXPECT_EQ(text.AlignFlags(), c.flags) << c.h << "," << c.v;
  }
  EXPECT_STREQ(ui::UIText::HAlignName(0), "center");
  EXPECT_STREQ(ui::UIText::HAlignName(1), "left");
  EXPECT_STREQ(ui::UIText::HAlignName(2), "right");
  // Unknown values are named as centred, although the layout places them at the left and top.
  EXPECT_STREQ(ui::UIText::HAlignName(9), "center");
  EXPECT_STREQ(ui::UIText::VAlignName(1), "top");
  EXPECT_STREQ(ui::UIText::VAlignName(2), "bottom");
  EXPECT_STREQ(ui::UIText::VAlignName(-4), "center");
  // Names are matched without regard to case, and an unknown or empty name gives 0, the centre.
  EXPECT_EQ(ui::UIText::HAlignFromName("LEFT"), 1);
  EXPECT_EQ(ui::UIText::HAlignFromName("Right"), 2);
  EXPECT_EQ(ui::UIText::HAlignFromName("middle"), 0);
  EXPECT_EQ(ui::UIText::VAlignFromName("Top"), 1);
  EXPECT_EQ(ui::UIText::VAlignFromName("BOTTOM"), 2);
  EXPECT_EQ(ui::UIText::VAlignFromName(""), 0);
}

TEST_F(TextTest, DrawShowsTheTextAndTheCaretOnlyForTheEditText) {
  graphics.AddImageFile("ui_img/cursor.png", 4, 4);
  EXPECT_FALSE(text.Draw());  // no font, no text

  Setup(text, false);
  EXPECT_FALSE(text.Draw());  // nothing to show
  text.SetText(u"abc");
  text.underline = true;
  text.color = 0xFF112233u;
  ASSERT_TRUE(text.Draw());
  ASSERT_EQ(font->draws.size(), 1u);
  const auto& d = font->draws[0];
  EXPECT_EQ(d.text, u"abc");
  EXPECT_NEAR(d.position.x, 0.105f, 1e-6f);
  EXPECT_NEAR(d.box.x, 0.49f, 1e-6f);
  EXPECT_EQ(d.flags, 0x443u);
  EXPECT_EQ(d.color, 0xFF112233u);
  EXPECT_TRUE(d.underline);
  // Underlining is a setting of the shared font, so it must be off again after the draw or other
  // texts would be underlined too.
  EXPECT_FALSE(font->underline);
  EXPECT_TRUE(graphics.draws.empty());

  Setup(text, true);
  text.SetText(u"");
  EXPECT_TRUE(text.Draw());  // an empty edit field still draws its caret, once it is the edit text
  EXPECT_TRUE(graphics.draws.empty());
  ui::GetUIMan().SetEditTextElement(&text);
  ASSERT_TRUE(text.Draw());
  ASSERT_EQ(graphics.draws.size(), 1u);
  ASSERT_NE(graphics.draws[0].texture, nullptr);
  EXPECT_EQ(graphics.draws[0].texture->name, "ui_img/cursor.png");
  float left = 1e9f, top = 1e9f;
  // The smallest x and y give the quad's top left corner whatever the order of its vertices.
  // Vertices are in pixels and the layout in fractions of the screen, hence the factors 1000 and
  // 800 below.
  for (const ScreenVertex& v : graphics.draws[0].vertices) {
    left = std::min(left, v.x);
    top = std::min(top, v.y);
  }
  EXPECT_NEAR(left, (0.105f + text.caretOffset.x) * 1000.0f, 1.0f);
  EXPECT_NEAR(top, (0.105f + text.caretOffset.y) * 800.0f, 1.0f);
  text.Draw();
  EXPECT_EQ(graphics.loadRequests.size(), 1u);  // the caret image is made once
}

TEST_F(TextTest, HitTestAsksTheOwnerOrUsesTheTextsBox) {
  Setup(text, false);
  text.SetText(u"abc");  // 0.105 .. 0.135 by 0.105 .. 0.13, edges included
  EXPECT_TRUE(text.HitTest(text.origin));
  EXPECT_TRUE(text.HitTest(math::Vec2(text.origin.x + text.textSize.x, text.origin.y + text.textSize.y)));
  EXPECT_TRUE(text.HitTest(math::Vec2(0.12f, 0.12f)));
  EXPECT_FALSE(text.HitTest(math::Vec2(0.14f, 0.12f)));
  ui_text_test::FakeOwner owner;
  text.SetOwner(&owner);
  // With an owner set, the text's own box no longer counts: this point lies inside it and still
  // misses, and the far point below hits once the owner says so.
  EXPECT_FALSE(text.HitTest(math::Vec2(0.12f, 0.12f)));
  owner.hit = true;
  EXPECT_TRUE(text.HitTest(math::Vec2(0.9f, 0.9f)));
}

TEST_F(TextTest, CopiesKeepTheirOwnOwnerAndCaretImage) {
  graphics.AddImageFile("ui_img/cursor.png", 4, 4);
  ui_text_test::FakeOwner a, b;
  Setup(text, true);
  text.SetOwner(&a);
  text.SetText(u"copied");
  ui::GetUIMan().SetEditTextElement(&text);
  text.Draw();
  ui::UIText copy;
  copy.SetOwner(&b);
  // Assignment takes over the text and the caret but leaves the target's owner alone, while the
  // copy constructor below starts without an owner.
  copy = text;
  EXPECT_EQ(copy.GetOwner(), &b);
  EXPECT_EQ(copy.shownText, u"copied");
  EXPECT_EQ(copy.selStart, 6);
  ui::UIText built(text);
  EXPECT_EQ(built.GetOwner(), nullptr);
  ui::GetUIMan().SetEditTextElement(&copy);
  copy.Draw();
  // One request came from the original's draw and one from the copy's.
  EXPECT_EQ(graphics.loadRequests.size(), 2u);  // the copy made its own
}

// Besides the spaces at both ends, runs inside the text shrink to one space, so "  a   b  "
// becomes "a b"; a text of spaces alone becomes empty.
TEST_F(TextTest, TrimSpaces) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"  a   b  ", u"a b"}, {u"a b", u"a b"}, {u"   ", u""}, {u"", u""}, {u" x", u"x"},
  };
  for (const auto& [in, out] : cases) {
    Setup(text, false);
    text.SetText(in);
    text.TrimSpaces();
    EXPECT_EQ(text.shownText, out);
  }
}

TEST_F(TextTest, NothingIsMeasuredWithoutAFont) {
  // The default font is removed first so that the unknown name has nothing to fall back on.
  FontManager::Instance().SetDefaultFont(nullptr);
  text.SetFont("Missing");
  EXPECT_EQ(text.GetFont(), nullptr);
  text.editable = true;
  text.SetText(u"abc");
  // Typing still works without a font: the character is added at the caret, which SetText left at
  // the end, with no check of the width.
  text.OnChar('d');
  text.PlaceCaret(math::Vec2(0.5f, 0.5f));
  EXPECT_EQ(text.shownText, u"abcd");
  EXPECT_FALSE(text.Draw());
  EXPECT_EQ(font->measures, 0);
}

}  // namespace
