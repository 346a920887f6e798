// The multi-line text widget: localised or plain text, wrapping within its box by the language's
// line-break rule (Japanese included), texts longer than one font layout, scrolling a window of
// lines, the widget colour, clones, and typed input going to its text element.
#include <cmath>
#include <string>

#include "engine/core/base/strings/line_break.h"
#include "engine/core/base/strings/str_man.h"
#include "engine/ui/widgets/ui_multiline.h"
#include "tests/engine/ui/lists/lists_fixture.h"
#include "tests/support/synthetic_input.h"

namespace {

using math::Vec2;
using ui::UIMultiLine;
using ui_test::ListsTest;

// Four glyph quads of six vertices each make no text: the recording graphics sees one draw of
// 6 x characters per frame for the lines in view.
size_t GlyphsDrawn(const testing_support::RecordingGraphics& g) {
  size_t n = 0;
  for (const auto& d : g.draws) n += d.vertices.size() / 6;
  return n;
}

class MultiLineTest : public ListsTest {
 protected:
  void SetUp() override {
    ListsTest::SetUp();
    language_ = lang::Rules::Instance().GetLanguage();
    panel = Panel("text.ui", R"(
Panel = { Name = 'P', Size = { 1, 1 }, Children = {
  { Name = 'M', Type = 'multiline', Pos = { 0.1, 0.1 }, Size = { 0.25, 0.2 }, Color = { 1, 0, 0, 1 },
    Text = 'UI_STORY' },
} }
)");
    ASSERT_NE(panel, nullptr);
    text = dynamic_cast<UIMultiLine*>(panel->GetWidgetByName("M"));
    ASSERT_NE(text, nullptr);
  }
  void TearDown() override {
    lang::StrMan::Instance().Remove("UI_STORY", true);
    lang::Rules::Instance().SetLanguage(language_);
    ListsTest::TearDown();
  }
  // The text of each laid-out line.
  std::vector<std::u16string> Lines() const {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < text->lineCount; ++i) {
      const Font::TextLine* line = text->LineAt(i);
      out.push_back(text->GetShownText().substr(static_cast<size_t>(line->first),
                                                static_cast<size_t>(line->end - line->first)));
    }
    return out;
  }

  ui::UIWidget* panel = nullptr;
  UIMultiLine* text = nullptr;
  std::string language_;
};

TEST_F(MultiLineTest, ShowsTheLocalisedTextOfAKeyOrTheTextItself) {
  EXPECT_EQ(text->GetShownText(), u"UI_STORY");
  lang::StrMan::Instance().Add("UI_STORY", new lang::StrEntry{u"Once upon a time"});
  text->RefreshText();
  EXPECT_EQ(text->GetShownText(), u"Once upon a time");
  EXPECT_EQ(text->sourceText, u"UI_STORY");
}

TEST_F(MultiLineTest, WrapsWithinTheBoxLessItsBorders) {
  // 0.25 of 800 pixels less two 4-pixel borders: 192 pixels, nineteen 10-pixel characters.
  text->SetText("alpha beta gamma delta epsilon zeta eta theta");
  const std::vector<std::u16string> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], u"alpha beta gamma");
  EXPECT_EQ(lines[1], u"delta epsilon zeta");
  EXPECT_EQ(lines[2], u"eta theta");
  graphics.ClearRecords();
  ASSERT_TRUE(text->Render(false));
  ASSERT_FALSE(graphics.draws.empty());
  // Drawn in the widget colour ("Color"), not the text colour.
  EXPECT_EQ(graphics.draws.back().vertices.front().color, 0xFFFF0000u);
}

TEST_F(MultiLineTest, JapaneseWrapsByKinsokuRules) {
  lang::Rules::Instance().SetLanguage("japanese");
  for (char16_t c : {u'漢', u'あ', u'。', u'「', u'」'}) font->AddGlyph(c);
  // Alternating scripts may break anywhere except before a closing mark or after an opening one;
  // 150 repetitions also make the text longer than one font layout.
  std::u16string story;
  for (int i = 0; i < 150; ++i) story += u"漢あ漢あ「漢あ」漢。";
  text->SetWideText(story);
  const std::vector<std::u16string> lines = Lines();
  ASSERT_GT(lines.size(), 70u);
  std::u16string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(lines[i].empty());
    EXPECT_LE(lines[i].size(), 19u);
    EXPECT_NE(lines[i].front(), u'。');
    EXPECT_NE(lines[i].front(), u'」');
    EXPECT_NE(lines[i].back(), u'「');
    joined += lines[i];
  }
  EXPECT_EQ(joined, story);  // nothing lost at the layout pieces' seams
}

TEST_F(MultiLineTest, TextsBeyondTheFontsLimitsAreLaidOutWhole) {
  struct Case {
    const char* what;
    std::string text;
    int32_t lines;
  };
  std::string many, longLine;
  for (int i = 0; i < 150; ++i) many += "line " + std::to_string(i) + "\n";
  many += "end";
  for (int i = 0; i < 300; ++i) longLine += "word ";
  const Case cases[] = {
      {"150 short lines", many, 151},
      {"1500 characters of words", longLine, 75},  // four words to a line of 19 characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    text->SetText(c.text);
    EXPECT_EQ(text->lineCount, c.lines);
    EXPECT_EQ(text->charCount, static_cast<int32_t>(c.text.size()));
  }
  const std::vector<std::u16string> lines = Lines();
  for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i], u"word word word word") << i;
  EXPECT_EQ(lines.back(), u"word word word word ");
}

TEST_F(MultiLineTest, ScrollsAWindowOfLinesUpAndDown) {
  std::string story;
  for (int i = 0; i < 12; ++i) story += "line " + std::to_string(100 + i) + "\n";
  text->SetText(story.substr(0, story.size() - 1));
  ASSERT_EQ(text->lineCount, 12);
  // 0.2 of 600 pixels at 20 pixels a line: six lines in view.
  EXPECT_EQ(text->VisibleLines(), 6);
  text->ScrollUp();
  EXPECT_EQ(text->scroll, 0);
  Run("m = GetUIMan():GetPanel('P'):GetMultiLineByName('M')\n"
      "for i = 1, 10 do m:ScrollDown() end\n");
  EXPECT_EQ(text->scroll, 6);  // the last page ends with the last line
  graphics.ClearRecords();
  text->Render(false);
  EXPECT_EQ(GlyphsDrawn(graphics), 6u * 8u);
  Run("m:ScrollUp()");
  EXPECT_EQ(text->scroll, 5);
}

// Heights that no box has, from a panel file or a script, still give a
// window of lines: at least one, at most a million.
TEST_F(MultiLineTest, AHeightThatIsNoNumberStillGivesAWindowOfLines) {
  text->SetText("one\ntwo\nthree");
  const struct {
    float height;
    int32_t lines;
  } cases[] = {
      {std::nanf(""), 1}, {INFINITY, 1000000}, {-INFINITY, 1}, {-0.5f, 1}, {1e30f, 1000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    text->SetSize(Vec2(0.25f, c.height));
    EXPECT_EQ(text->VisibleLines(), c.lines);
    text->ScrollDown();
    text->ScrollUp();
    EXPECT_EQ(text->scroll, 0);
  }
  ui::UIWidget* loaded = Panel("nan.ui", R"(
Panel = { Name = 'N', Size = { 1, 1 }, Children = {
  { Name = 'M', Type = 'multiline', Pos = { 0.1, 0.1 }, Size = { 0.25, 0/0 }, Text = 'a\nb' },
} }
)");
  ASSERT_NE(loaded, nullptr);
  auto* nan = dynamic_cast<UIMultiLine*>(loaded->GetWidgetByName("M"));
  ASSERT_NE(nan, nullptr);
  EXPECT_EQ(nan->VisibleLines(), 1);
  graphics.ClearRecords();
  nan->Render(false);
}

TEST_F(MultiLineTest, WithoutAFontNothingIsLaidOutOrDrawn) {
  text->text.font = nullptr;
  text->text.fontName = "NoSuchFont";
  text->SetText("words");
  EXPECT_EQ(text->lineCount, 0);
  text->text.font = nullptr;
  EXPECT_FALSE(text->Render(false));
}

TEST_F(MultiLineTest, AClonedTextLaysOutTheSameText) {
  text->SetText("alpha beta gamma delta epsilon");
  std::unique_ptr<ui::UIWidget> copy = text->Clone();
  auto* clone = dynamic_cast<UIMultiLine*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetShownText(), text->GetShownText());
  EXPECT_EQ(clone->lineCount, 2);
  ui::GetUIMan().DeleteLater(std::move(copy));
}

// The text the widget lays out is the one its panel file keeps: a key stays a key, a script's text
// is saved, and the text element holding the source draws none of it a second time.
TEST_F(MultiLineTest, ASavedPanelKeepsTheTextAndDrawsItOnce) {
  text->SetText("alpha beta gamma delta epsilon");
  EXPECT_EQ(text->GetRawText(), "alpha beta gamma delta epsilon");
  ui::UIManager& m = ui::GetUIMan();
  graphics.ClearRecords();
  m.Render();
  const size_t drawn = GlyphsDrawn(graphics);
  size_t laidOut = 0;
  for (const std::u16string& line : Lines()) laidOut += line.size();
  EXPECT_EQ(drawn, laidOut);

  m.SavePanel(panel, "ui/saved.ui");
  ASSERT_TRUE(m.RemovePanel(panel));
  m.Tick(0.0f);
  ui::UIWidget* again = m.AddPanel("ui/saved.ui");
  ASSERT_NE(again, nullptr);
  auto* copy = dynamic_cast<UIMultiLine*>(again->GetWidgetByName("M"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->sourceText, u"alpha beta gamma delta epsilon");
  EXPECT_EQ(copy->lineCount, 2);
  graphics.ClearRecords();
  m.Render();
  EXPECT_EQ(GlyphsDrawn(graphics), drawn);
}

TEST_F(MultiLineTest, TypedInputGoesToAnEditableTextElement) {
  ui::UIWidget* p = Panel("edit.ui", R"(
Panel = { Name = 'E', Size = { 1, 1 }, Children = {
  { Name = 'M', Type = 'multiline', Pos = { 0.1, 0.5 }, Size = { 0.25, 0.2 }, Text = 'laid out',
    CanEditMultiline = 1 },
} }
)");
  ASSERT_NE(p, nullptr);
  auto* edit = dynamic_cast<UIMultiLine*>(p->GetWidgetByName("M"));
  ASSERT_NE(edit, nullptr);
  testing_support::Click(Vec2(0.2f, 0.6f));
  ASSERT_EQ(ui::GetUIMan().GetEditWidget(), edit);
  testing_support::TypeText("typed");
  EXPECT_EQ(edit->text.shownText, u"typed");
  EXPECT_EQ(edit->GetShownText(), u"laid out");  // the laid-out block is what SetText gave
}

}  // namespace
