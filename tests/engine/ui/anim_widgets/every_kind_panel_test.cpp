// One panel file naming every widget kind with every key the kind reads: saving, loading the
// saved file and saving again writes the same text, and each kind's keys are in it. The movie
// widget keeps its keys only with a video, which the recording renderer does not make; its round
// trip runs on the GL renderer in the movie widget's own tests.
#include <iterator>
#include <string>

#include "tests/engine/ui/anim_widgets/anim_widgets_fixture.h"

namespace anim_widgets_test {
namespace {

// Each widget of the fixture and the keys its saved entry must hold.
struct KindKeys {
  const char* name;
  const char* keys;  // space-separated
};

const KindKeys kKinds[] = {
    {"Plain", "Type Text Color TextColor MouseOff Tip"},
    {"Bar", "ProgressFull ProgressEmpty Progress HorizProgress ProgressType Flipped FlipFade"},
    {"OldBar", "Progress HorizProgress ProgressType Flipped"},
    {"Slide", "SliderValue SliderSize SliderIcon"},
    {"VSlide", "SliderValue SliderSize SliderIcon"},
    {"Choose", "DropButton DropBG CoversCompletely Options"},
    {"Lines", "Text Color"},
    {"Tick", "IsChecked CheckedImg UncheckedImg"},
    {"Swf", "FlashMovie Looping"},
    {"Smoke", "Partsys ForceOnTop"},
    {"Month", "WeeksCount WeekDayCellImage EvenMonthCellImage OddMonthCellImage CurDayHightlightImage"},
    {"Chart",
     "HeightSpeed HeightAxeleration TLOffset BROffset RangeAuto Range Nodes ZeroHeight GraphFillImage GraphFillColor "
     "GraphFillAdditive GraphPointImage GraphPointColor GraphPointAdditive GraphPointSize GraphColumnImage "
     "GraphColumnColor GraphColumnWidth GraphColumnEvery GraphColumnAdditive GraphLevelImage GraphLevelHeight "
     "GraphLevelYShift GraphMarkImage GraphMarkSize"},
    {"Wire", "LineWidth Points SegmentImage SegmentColor SegmentAdditive"},
    {"Glow", "Type"},
    {"GridBar", "SliderValue SliderSize"},
    {"Table",
     "ListType RowSpacing ColumnSpacing DataFont DataColor ColumnFont ColumnColor ColumnHeaders CanScrollVert "
     "CanScrollHorz CanSort AutoRowHeight RowHeight AutoColumnWidth EnableMultiSelect VariableHeight ColumnC "
     "VertScrollBar HorzScrollBar ColumnTitle1 ColumnTitle2 ColumnWidth1 ColumnWidth2 ColumnAlignH1 ColumnAlignV1 "
     "ColumnAlignH2 ColumnAlignV2"},
    {"Icons",
     "ListType RowSpacing ColumnSpacing DataFont DataColor CanScrollVert VertScrollBar CanSort AutoRowHeight RowHeight "
     "EnableMultiSelect DisableText"},
    {"Walker", "Biped BipedOffset BipedScale CenterBiped"},
    {"Grip", "StartDragScript EndDragScript DoNotPushToFront"},
};

// Values the first save must hold as the fixture gave them, where a kind could lose them on the
// way: its own text, a value a list's scroll bar would reset, names of files and animations.
struct KeptValue {
  const char* name;
  const char* key;
  const char* value;  // a Lua expression
};

const KeptValue kKept[] = {
    {"Lines", "Text", "'Two words'"},          {"Plain", "Text", "'Plain'"},
    {"VSlide", "SliderValue", "0.125"},        {"Slide", "SliderValue", "0.75"},
    {"Bar", "Progress", "0.25"},               {"Bar", "ProgressType", "'fade_horz'"},
    {"Swf", "FlashMovie", "'swf/not_there.swf'"}, {"Smoke", "Partsys", "'effects/smoke.p2d'"},
    {"Walker", "Biped", "'islander_walk'"},    {"Walker", "BipedScale", "0.5"},
    {"Month", "WeeksCount", "6"},              {"Chart", "GraphColumnEvery", "2"},
    {"Table", "ColumnTitle2", "'Room'"},       {"Icons", "VertScrollBar", "'GridBar'"},
    {"Grip", "EndDragScript", "'dragging = 0'"},
};

class EveryKindPanelTest : public AnimWidgetsTest {
 protected:
  void SetUp() override {
    AnimWidgetsTest::SetUp();
    for (const char* image : {"off", "full", "empty", "thumb", "drop", "dropbg", "checked", "unchecked", "weekday", "even",
                              "odd", "today", "fill", "point", "column", "level", "mark", "segment"})
      graphics.AddImageFile(std::string("ui_img/") + image + ".png", 16, 16);
  }
  // The saved file's entry of each fixture widget holds that kind's keys.
  void ExpectKeys(const std::string& saved) {
    Run(saved);
    Run("missing, checked = '', 0 "
        "local function find(t, name) "
        "  if t.Name == name then return t end "
        "  for _, c in ipairs(t.Children or {}) do local f = find(c, name) if f then return f end end "
        "end "
        "function check(name, keys) "
        "  local entry = find(Panel, name) "
        "  if not entry then missing = missing .. name .. ' (no entry) ' return end "
        "  for key in string.gmatch(keys, '%S+') do "
        "    if entry[key] == nil then missing = missing .. name .. '.' .. key .. ' ' end "
        "  end "
        "  checked = checked + 1 "
        "end "
        "function value(name, key, want) "
        "  local entry = find(Panel, name) or {} "
        "  local got = entry[key] "
        "  local same = got == want or (type(got) == 'number' and type(want) == 'number' and math.abs(got - want) < 1e-5) "
        "  if not same then missing = missing .. name .. '.' .. key .. '=' .. tostring(got) .. ' ' end "
        "  checked = checked + 1 "
        "end");
    for (const KindKeys& kind : kKinds)
      Run(std::string("check('") + kind.name + "', '" + kind.keys + "')");
    for (const KeptValue& kept : kKept)
      Run(std::string("value('") + kept.name + "', '" + kept.key + "', " + kept.value + ")");
    EXPECT_EQ(String("missing"), "") << saved;
    EXPECT_EQ(Number("checked"), static_cast<double>(std::size(kKinds) + std::size(kKept))) << log->All();
  }
};

TEST_F(EveryKindPanelTest, EveryKindsKeysSurviveSaveLoadSave) {
  ui::UIManager& m = ui::GetUIMan();
  ui::UIWidget* panel = Panel("every_kind.ui", ReadSource("tests/engine/ui/anim_widgets/fixtures/every_kind.ui"));
  ASSERT_NE(panel, nullptr) << log->All();
  // Each kind was built from its keyword.
  for (const KindKeys& kind : kKinds) ASSERT_NE(panel->GetWidgetByName(kind.name), nullptr) << kind.name;
  EXPECT_EQ(panel->GetWidgetByName("Month")->GetType(), "calendar");
  EXPECT_EQ(panel->GetWidgetByName("Grip")->GetType(), "drag");
  EXPECT_EQ(panel->GetWidgetByName("Glow")->GetType(), "flexeffect");
  m.Tick(0.0f);  // lists find their scroll bars, drag handles their windows

  m.SavePanel(panel, "ui/saved.ui");
  const std::string saved = ReadFile("ui/saved.ui");
  ASSERT_FALSE(saved.empty());
  ExpectKeys(saved);

  ASSERT_TRUE(m.RemovePanel(panel));
  m.Tick(0.0f);
  ui::UIWidget* again = m.AddPanel("ui/saved.ui");
  ASSERT_NE(again, nullptr) << log->All();
  m.Tick(0.0f);
  m.SavePanel(again, "ui/saved_again.ui");
  EXPECT_EQ(ReadFile("ui/saved_again.ui"), saved);
}

}  // namespace
}  // namespace anim_widgets_test
