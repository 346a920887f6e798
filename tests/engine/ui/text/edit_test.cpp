// Editing a text element: typing, edit keys, selection, clipboard, fitting and the caret.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/services/console/console.h"
#include "engine/core/services/filter/word_filter.h"
#include "engine/core/services/input/key_codes.h"
#include "engine/ui/text/ui_text.h"
#include "tests/support/gl/test_window.h"
#include "tests/engine/ui/text/text_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/synthetic_input.h"

namespace {

using testing_support::PressKey;
using testing_support::PressKeyWith;
using testing_support::TypeText;
using ui_text_test::TextTest;

namespace key = input::key;
constexpr int kBackspace = key::Back, kEnter = key::Return, kShift = key::Shift, kCtrl = key::Control, kEnd = key::End,
              kHome = key::Home, kLeft = key::Left, kRight = key::Right, kInsert = key::Insert, kDelete = key::Delete;

// Steps: "#n" presses key n, "@s-e" sets the selection, anything else is typed.
struct EditCase {
  const char* name;
  const char16_t* start;
  std::vector<std::string> steps;
  const char16_t* text;
  int selStart, selEnd;
  int maxLength = 256;
};

TEST_F(TextTest, EditSessions) {
  const EditCase cases[] = {
      {"max length stops typing", u"", {"abcdefg"}, u"abcde", 5, 5, 5},
      {"backspace at 0 changes nothing", u"abc", {"@0-0", "#8"}, u"abc", 0, 0},
      {"backspace removes a selection", u"abcd", {"@0-2", "#8"}, u"cd", 0, 0},
      {"backspace removes the character before the caret", u"abcd", {"@2-2", "#8"}, u"acd", 1, 1},
      {"left collapses a selection to its start", u"abcdefg", {"@2-5", "#37"}, u"abcdefg", 2, 2},
      {"right collapses a selection to its end", u"abcdefg", {"@2-5", "#39"}, u"abcdefg", 5, 5},
      {"left stops at 0", u"ab", {"@0-0", "#37"}, u"ab", 0, 0},
      {"right stops at the end", u"ab", {"#39", "#39"}, u"ab", 2, 2},
      {"home and end", u"abc", {"#36"}, u"abc", 0, 0},
      {"end", u"abc", {"@1-1", "#35"}, u"abc", 3, 3},
      {"delete removes a selection", u"abcdef", {"@1-4", "#46"}, u"aef", 1, 1},
      {"delete removes the character at the caret", u"abc", {"@1-1", "#46"}, u"ac", 1, 1},
      {"delete at the end changes nothing", u"abc", {"#46"}, u"abc", 3, 3},
      {"typing replaces a selection", u"abcdef", {"@1-3", "X"}, u"aXdef", 2, 2},
      {"typing inserts at the caret", u"ac", {"@1-1", "b"}, u"abc", 2, 2},
      {"a caret past the end is held to the text", u"abc", {"@7-9", "#8"}, u"ab", 2, 2},
      {"a selection past the end is held to the text", u"abc", {"@1-40", "#46"}, u"a", 1, 1},
      {"a non-BMP character takes two units", u"a", {"\xF0\x9F\x98\x80"}, u"a\U0001F600", 3, 3},
      // The caret and the edit keys take such a character whole: half of it would be no character.
      {"backspace removes a non-BMP character whole", u"a\U0001F334", {"#8"}, u"a", 1, 1},
      {"backspace before a non-BMP character", u"a\U0001F334b", {"#37", "#8", "#8"}, u"b", 0, 0},
      {"delete removes a non-BMP character whole", u"\U0001F334b", {"#36", "#46"}, u"b", 0, 0},
      {"left steps over a non-BMP character", u"a\U0001F334", {"#37", "X"}, u"aX\U0001F334", 2, 2},
      {"right steps over a non-BMP character", u"\U0001F334a", {"#36", "#39", "X"}, u"\U0001F334Xa", 3, 3},
      {"accented, Japanese and combining marks are one unit each",
       u"\u00E9\u540De\u0301",
       {"#8", "#8", "#8"},
       u"\u00E9",
       1,
       1},
      {"a single line keeps what passes 97% of the width out",
       u"",
       {std::string(50, 'w')},
       u"wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
       46,
       46},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    ui::UIText& t = Edit();
    t.maxLength = c.maxLength;
    t.SetText(c.start);
    for (const std::string& step : c.steps) {
      if (step[0] == '#') {
        PressKey(std::stoi(step.substr(1)));
      } else if (step[0] == '@') {
        const size_t dash = step.find('-');
        t.selStart = std::stoi(step.substr(1, dash - 1));
        t.selEnd = std::stoi(step.substr(dash + 1));
      } else {
        TypeText(step);
      }
    }
    EXPECT_EQ(t.shownText, c.text);
    EXPECT_EQ(t.sourceText, t.shownText);
    EXPECT_EQ(t.selStart, c.selStart);
    EXPECT_EQ(t.selEnd, c.selEnd);
  }
}

TEST_F(TextTest, SetTextPutsTheCaretAtTheEnd) {
  ui::UIText& t = Edit();
  t.SetText(u"hello");
  EXPECT_EQ(t.selStart, 5);
  EXPECT_EQ(t.selEnd, 5);
  // The caret bar sits right after the last character: border + 50 pixels - 1 pixel.
  EXPECT_NEAR(t.caretOffset.x, 0.005f + 0.05f - 0.001f, 1e-6f);
  EXPECT_NEAR(t.caretSize.x, 0.002f, 1e-6f);
  EXPECT_NEAR(t.caretSize.y, 0.025f, 1e-6f);
}

TEST_F(TextTest, CharacterAndWordFiltersApplyToTyping) {
  ui::UIText& t = Edit();
  t.charFilter = [](char16_t c) { return (c >= u'a' && c <= u'z') || c == u' '; };
  TypeText("a1b2 c!");
  EXPECT_EQ(t.shownText, u"ab c");

  SwearFilter::Instance().Clear();
  SwearFilter::Instance().AddRule({{u"darn"}, u"****"});
  t.charFilter = nullptr;
  t.wordFilter = true;
  t.SetText(u"");
  TypeText("oh darn");
  EXPECT_EQ(t.shownText, u"oh ****");
  SwearFilter::Instance().Clear();
}

TEST_F(TextTest, KeysPlayTheTextboxSoundExceptShiftAndCtrl) {
  Edit().SetText(u"abc");
  for (int key : {kLeft, kShift, kCtrl, kBackspace, int('A'), kEnter}) PressKey(key);
  EXPECT_EQ(sound.played, std::vector<std::string>(4, "textbox_new_text"));
  for (float gain : sound.gains) EXPECT_EQ(gain, 0.0f);
}

TEST_F(TextTest, EnterFiresTextEnterOnlyWhenTheOwnerIsStill) {
  ui_text_test::FakeOwner owner;
  ui::UIText& t = Edit();
  t.SetOwner(&owner);
  PressKey(kEnter);
  EXPECT_EQ(owner.events, (std::vector<int32_t>{ui::kEventTextEnter, ui::kEventTextInput}));
  owner.events.clear();
  owner.movers = true;
  PressKey(kEnter);
  EXPECT_EQ(owner.events, std::vector<int32_t>{ui::kEventTextInput});
}

TEST_F(TextTest, AnEnterHandlerMayDeleteTheText) {
  ui_text_test::FakeOwner owner;
  auto doomed = std::make_unique<ui::UIText>();
  Setup(*doomed, true);
  doomed->SetOwner(&owner);
  ui::GetUIMan().SetEditTextElement(doomed.get());
  owner.onEvent = [&](int32_t event) {
    if (event == ui::kEventTextEnter) doomed.reset();
  };
  PressKey(kEnter);
  EXPECT_EQ(doomed, nullptr);
  EXPECT_EQ(ui::UIText::GetEditText(), nullptr);
  EXPECT_EQ(owner.events, std::vector<int32_t>{ui::kEventTextEnter});
}

// Texts the UI keeps without owning them (the edit text, registered text elements) may go at any
// time; what the UI kept must then resolve to nothing. Meant to run under ASan.
TEST_F(TextTest, KeptTextsThatGoAreForgotten) {
  ui::UIManager& m = ui::GetUIMan();
  struct Case {
    const char* name;
    bool edit;       // made the edit text
    bool register_;  // registered as a text element
  };
  for (const Case& c : {Case{"edit text", true, false}, Case{"text element", false, true}, Case{"both", true, true}}) {
    SCOPED_TRACE(c.name);
    auto kept = std::make_unique<ui::UIText>();
    Setup(*kept, true);
    kept->SetText(u"kept");
    ui::UIText survivor(*kept);  // a copy is a text of its own and outlives the original
    if (c.edit) m.SetEditTextElement(kept.get());
    if (c.register_) {
      m.RegisterTextElement(kept.get());
      m.RegisterTextElement(&survivor);
    }
    const ui::TextHandle handle = kept->GetHandle();
    ASSERT_EQ(ui::ResolveText(handle), kept.get());
    EXPECT_NE(handle, survivor.GetHandle());
    kept.reset();
    EXPECT_EQ(ui::ResolveText(handle), nullptr);
    EXPECT_EQ(m.GetEditText(), nullptr);
    PressKey(kEnd);
    testing_support::TypeText("x");
    m.RefreshTexts();
    m.RefreshFonts();
    EXPECT_EQ(survivor.shownText, u"kept");
    m.UnregisterTextElement(&survivor);
  }
}

TEST_F(TextTest, KeysAreIgnoredWhileTheConsoleIsOpen) {
  ui::UIText& t = Edit();
  t.SetText(u"abc");
  console::Console console;
  PressKey(console::Console::kKeyToggle);  // F11 reaches the text too, before the console opens
  ASSERT_TRUE(console.IsOpen());
  sound.played.clear();
  PressKey(kBackspace);
  EXPECT_EQ(t.shownText, u"abc");
  EXPECT_TRUE(sound.played.empty());
}

TEST_F(TextTest, PasswordDrawsXAndMeasuresTheCaretAgainstThem) {
  ui::UIText& t = Edit();
  font->GetGlyph('i')->w = 4;
  t.password = true;
  t.SetText(u"iiii");
  EXPECT_NEAR(t.caretOffset.x, 0.005f + 0.04f - 0.001f, 1e-6f);  // four X of 10 pixels
  ASSERT_TRUE(t.Draw());
  ASSERT_EQ(font->draws.size(), 1u);
  EXPECT_EQ(font->draws[0].text, u"XXXX");
}

TEST_F(TextTest, CaretBarAndSelectionBoxLayout) {
  struct Case {
    const char* name;
    int hAlign;
    int s, e;
    float offsetX, sizeX;
  };
  // "abc" is 30 pixels; centred in the 490-pixel box it starts 230 pixels in.
  const Case cases[] = {
      {"bar, left", 1, 1, 1, 0.005f + 0.01f - 0.001f, 0.002f},
      {"bar, centred", 0, 1, 1, 0.005f + 0.01f + 0.23f - 0.001f, 0.002f},
      {"bar, right", 2, 0, 0, 0.005f + 0.46f - 0.001f, 0.002f},
      {"box, left", 1, 1, 3, 0.005f + 0.01f, 0.02f},
      {"box, centred", 0, 0, 2, 0.005f + 0.23f, 0.02f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::UIText& t = Edit();
    t.hAlign = c.hAlign;
    t.SetText(u"abc");
    t.selStart = c.s;
    t.selEnd = c.e;
    t.LayoutCaret();
    EXPECT_NEAR(t.caretOffset.x, c.offsetX, 1e-5f);
    EXPECT_NEAR(t.caretSize.x, c.sizeX, 1e-5f);
    EXPECT_NEAR(t.caretSize.y, 0.025f, 1e-6f);
    EXPECT_EQ(t.layoutStart, c.s);
    EXPECT_EQ(t.layoutEnd, c.e);
  }
}

TEST_F(TextTest, CaretKerningCorrection) {
  ui::UIText& t = Edit();
  font->GetGlyph('b')->offset = 4;  // the metric of the character at the caret
  t.SetText(u"ab");
  t.selStart = t.selEnd = 1;
  t.LayoutCaret();
  // Half of 4 pixels right of the plain position.
  EXPECT_NEAR(t.caretOffset.x, 0.005f + 0.01f - 0.001f + 0.002f, 1e-5f);

  // The second metric of the character before it counts against it; that metric also
  // moves the whole text 2 pixels right.
  font->GetGlyph('a')->preOffset = 2;
  t.SetText(u"ab");
  t.selStart = t.selEnd = 1;
  t.LayoutCaret();
  EXPECT_NEAR(t.caretOffset.x, 0.005f + 0.01f + 0.002f - 0.001f + 0.001f, 1e-5f);
}

TEST_F(TextTest, ClickingPlacesTheCaretAtTheCharacterUnderThePointer) {
  ui::UIText& t = Edit();
  t.SetText(u"abcdef");  // starts at x 0.105, 0.01 per character
  const std::pair<float, int> clicks[] = {
      {0.09f, 0}, {0.2f, 6}, {0.1075f, 0}, {0.1275f, 2}, {0.1625f, 5}, {0.115f + 0.0001f, 1},
  };
  for (const auto& [x, index] : clicks) {
    testing_support::Click(math::Vec2(x, 0.12f));
    EXPECT_EQ(t.selStart, index) << x;
    EXPECT_EQ(t.selEnd, index) << x;
  }
}

// A character of two units is one place for the caret: a click or a drag in its second half takes
// all of it, and what is typed there goes before it, not between its halves.
TEST_F(TextTest, ClickingOrDraggingOverANonBmpCharacterTakesItWhole) {
  // The font measures each unit of the palm as a character of its own, as it does a glyph it has.
  font->AddGlyph(0xD83C);
  font->AddGlyph(0xDF34);
  ui::UIText& t = Edit();
  t.SetText(u"a\U0001F334b");  // units at x 0.105, 0.115 and 0.125 (the palm), 0.135
  testing_support::Click(math::Vec2(0.13f, 0.12f));
  EXPECT_EQ(t.selStart, 1);
  TypeText("X");
  EXPECT_EQ(t.shownText, u"aX\U0001F334b");

  t.SetText(u"a\U0001F334b");
  t.DragSelect(math::Vec2(0.13f, 0.12f), math::Vec2(0.14f, 0.12f));
  EXPECT_EQ(t.selStart, 1);
  EXPECT_EQ(t.selEnd, 4);
  t.DragSelect(math::Vec2(0.11f, 0.12f), math::Vec2(0.12f, 0.12f));
  EXPECT_EQ(t.selStart, 0);
  EXPECT_EQ(t.selEnd, 3);
}

TEST_F(TextTest, DraggingSelectsTheCharactersUnderBothPoints) {
  ui::UIText& t = Edit();
  t.SetText(u"abcdef");
  t.DragSelect(math::Vec2(0.1175f, 0.12f), math::Vec2(0.1375f, 0.12f));  // from 'b' to 'd'
  EXPECT_EQ(t.selStart, 1);
  EXPECT_EQ(t.selEnd, 4);
  t.DragSelect(math::Vec2(0.1375f, 0.12f), math::Vec2(0.1175f, 0.12f));  // backwards
  EXPECT_EQ(t.selStart, 1);
  EXPECT_EQ(t.selEnd, 4);
  t.DragSelect(math::Vec2(0.12f, 0.12f), math::Vec2(0.5f, 0.12f));  // past the end
  EXPECT_EQ(t.selStart, 1);
  EXPECT_EQ(t.selEnd, 6);
  t.SelectAll();
  EXPECT_EQ(t.selStart, 0);
  EXPECT_EQ(t.selEnd, 6);
  EXPECT_NEAR(t.caretSize.x, 0.06f, 1e-5f);
}

TEST_F(TextTest, MultiLineTextKeepsTheLinesThatFitItsHeight) {
  ui::UIText& t = Edit();
  t.multiLine = true;
  t.SetText(u"l1\nl2\nl3");
  EXPECT_FALSE(t.FitInput());  // 60 of 68 pixels
  t.SetText(u"l1\nl2\nl3\nl4");
  EXPECT_TRUE(t.FitInput());
  EXPECT_EQ(t.shownText, u"l1\nl2\nl3\n");
  EXPECT_EQ(t.sourceText, t.shownText);
}

class ClipboardTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    std::string error;
    ASSERT_TRUE(window.Open(16, 16, error)) << error;
  }
  void TearDown() override {
    input::SetClipboardText(u"");
    TextTest::TearDown();
  }
  void Paste(const std::u16string& clip) {
    input::SetClipboardText(clip);
    PressKeyWith(kShift, kInsert);
  }
  testing_support::TestWindow window;
};

TEST_F(ClipboardTest, ShiftInsertAppendsAtTheEndWhateverTheCaret) {
  ui::UIText& t = Edit();
  t.SetText(u"abc");
  t.selStart = t.selEnd = 1;
  Paste(u"XY");
  EXPECT_EQ(t.shownText, u"abcXY");
  EXPECT_EQ(t.selStart, 5);
}

TEST_F(ClipboardTest, PasteGoesThroughTheFiltersAndTheMaximumLength) {
  ui::UIText& t = Edit();
  t.maxLength = 8;
  t.charFilter = [](char16_t c) { return c >= u'a' && c <= u'z'; };
  t.SetText(u"xyz");
  Paste(u"12ab\ncd!ef gh");
  EXPECT_EQ(t.shownText, u"xyzabcde");

  t.maxLength = 256;
  t.charFilter = nullptr;
  SwearFilter::Instance().Clear();
  SwearFilter::Instance().AddRule({{u"darn"}, u"****"});
  t.wordFilter = true;
  t.SetText(u"");
  Paste(u"oh\r\n darn\t!");
  EXPECT_EQ(t.shownText, u"oh ****!");
  SwearFilter::Instance().Clear();
}

TEST_F(ClipboardTest, ALongPasteIsFittedByHalving) {
  testing_support::LogCapture log;
  ui::UIText& t = Edit();
  t.maxLength = 200000;
  const std::u16string big(100000, u'w');
  input::SetClipboardText(big);
  font->measures = 0;
  PressKeyWith(kShift, kInsert);
  EXPECT_EQ(t.shownText, std::u16string(46, u'w'));
  EXPECT_EQ(t.selStart, 46);
  // Cut to the font's 1024 characters once, then about log2(1024) measures to fit.
  EXPECT_LT(font->measures, 40);
  EXPECT_EQ(log.Count("cut to 1024"), 1);
}

TEST_F(ClipboardTest, CtrlInsertCopiesTheSelectionOrTheWholeText) {
  ui::UIText& t = Edit();
  t.SetText(u"hello world");
  PressKeyWith(kCtrl, kInsert);
  std::string clip;
  ASSERT_TRUE(input::GetClipboardText(clip));
  EXPECT_EQ(clip, "hello world");
  t.selStart = 6;
  t.selEnd = 11;
  PressKeyWith(kCtrl, kInsert);
  ASSERT_TRUE(input::GetClipboardText(clip));
  EXPECT_EQ(clip, "world");
}

}  // namespace
