// The UI's script interface driven from Lua: scripts build and fill panels, click through them
// with synthetic input, animate widgets, and call into widgets that are gone.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/anim/particles/part2d_cache.h"
#include "engine/core/app/game_script.h"
#include "tests/engine/ui/widgets/ui_fixture.h"
#include "tests/support/synthetic_input.h"

namespace {

using math::Vec2;
using testing_support::Click;

// Runs Lua snippets against the live UI and checks the outcome from both sides, with asserts
// inside the script and with C++ reads of widgets and globals. Script wraps each snippet so that a
// Lua error becomes a test failure with its message. Animations advance only when a test calls
// Tick, so the elapsed time is the tick count times the step. Values pass between snippets and
// event scripts through Lua globals, because locals end with their snippet. Deleting widgets from
// their own scripts and calling widgets that are gone are covered as well as ordinary use.
class UIScriptTest : public ui_test::UITest {
 protected:
  // Gives the Lua state the game's script functions in addition to what the base fixture sets up.
  void RegisterScripts(luakit::State* state) override {
    GameScript::RegisterScript(state);
  }
  void TearDown() override {
    UITest::TearDown();
    // The cache is a single instance shared by the whole process, so it is emptied after the
    // base's teardown to keep one test's entries from reaching the next.
    part2d::Part2DCache::GetInstance().Clear();
  }
  // Runs a script and fails the test with the log when it raised an error.
  void Script(const std::string& text) {
    // Clears the result of an earlier snippet, so that an old error cannot fail this one.
    Run("scriptError = nil");
    // The text becomes the body of a function, so its locals vanish when it returns. The line
    // break before "end" keeps a comment on the snippet's last line from swallowing it.
    Run("local ok, err = pcall(function()\n" + text + "\nend) if not ok then scriptError = tostring(err) end");
    // A failed ASSERT leaves only this helper. The calling test goes on with its next statement.
    ASSERT_TRUE(IsNil("scriptError")) << String("scriptError") << "\nin:\n" << text;
  }
};

// A script loads a panel, wires its buttons, and a click through synthetic input changes the
// panel as the scripts say.
TEST_F(UIScriptTest, ScriptBuildsAPanelAndAClickRunsItsScripts) {
  // Child positions count from the panel and sizes from the screen, so Buy covers 0.2 to 0.4
  // across and 0.2 to 0.3 down. The clicks at (0.3, 0.25) hit its centre.
  WriteFile("ui/shop.ui", R"(
Panel = { Name = "Shop", Pos = { 0.1, 0.1 }, Size = { 0.6, 0.6 }, Children = {
  { Name = "Buy", Pos = { 0.1, 0.1 }, Size = { 0.2, 0.1 }, Text = "Buy" },
  { Name = "Price", Pos = { 0.1, 0.3 }, Size = { 0.2, 0.1 }, Text = "10" },
  { Name = "Note", Pos = { 0.4, 0.3 }, Size = { 0.1, 0.1 }, Text = "" },
} }
)");
  // The release script is kept as text and runs later, outside this snippet, so it cannot use the
  // local shop or buy and looks everything up again. It also deletes the button whose event is
  // running.
  Script(R"(
    local ui = GetUIMan()
    local shop = ui:AddPanel("ui/shop.ui")
    assert(shop:GetName() == "Shop" and shop:GetType() == "widget")
    local buy = shop:GetWidgetByName("Buy")
    buy:SetBlockAllEvents(true)
    buy:SetReleaseLMBEvent([[
      local shop = GetUIMan():GetPanel("Shop")
      local price = shop:GetWidgetByName("Price")
      price:SetText(tostring(tonumber(price:GetText()) * 2))
      shop:GetWidgetByName("Note"):AppendText("sold")
      shop:DeleteChild(shop:GetWidgetByName("Buy"), true)
    ]])
  )");
  ui::UIWidget* shop = ui::GetUIMan().GetPanel("Shop");
  ASSERT_NE(shop, nullptr);
  ui::GetUIMan().Tick(0.01f);
  Click(Vec2(0.3f, 0.25f));
  ui::GetUIMan().Tick(0.01f);
  // The script doubled the price once, from 10 to 20.
  EXPECT_EQ(shop->GetWidgetByName("Price")->GetText(), "20");
  EXPECT_EQ(shop->GetWidgetByName("Note")->GetText(), "sold");
  EXPECT_EQ(shop->GetWidgetByName("Buy"), nullptr);
  // A second click lands on nothing: the button went at the end of the tick that clicked it.
  Click(Vec2(0.3f, 0.25f));
  // Had the button still answered, the price would have doubled again to 40.
  EXPECT_EQ(shop->GetWidgetByName("Price")->GetText(), "20");
}

TEST_F(UIScriptTest, LookupsPositionsAndTheManagerAcrossPanels) {
  // The corner of A at (0.2, 0.3) is the offset behind the position checks in the script below.
  Panel("a.ui", R"(Panel = { Name = "A", Pos = { 0.2, 0.3 }, Size = { 0.5, 0.5 }, Children = {
    { Name = "Child", Pos = { 0.1, 0.1 }, Size = { 0.1, 0.1 } } } })");
  Panel("b.ui", R"(Panel = { Name = "B", Pos = { 0, 0 }, Size = { 0.1, 0.1 }, Children = {
    { Name = "Other", Pos = { 0, 0 }, Size = { 0.1, 0.1 } } } })");
  // Mind the two setters: SetPosition(0, 0) on the child reads back as (0.2, 0.3), so it counts
  // from the parent's corner, while SetPositionRelativeToParent(0.25, 0.5) reads back unchanged as
  // a screen position. Moving A from 0.2 to 0.3 then carries the child along, from 0.25 to 0.35.
  // The replace word is filled in when the text is set, so GetText gives "hi Ana".
  Script(R"(
    local ui = GetUIMan()
    local a = ui:GetPanel("A")
    assert(a:GetWidgetByName("Other") == nil)
    assert(ui:GetWidget("Other"):GetName() == "Other")
    assert(ui:GetWidget("Nobody") == nil)
    local child = a:GetWidgetByName("Child")
    assert(child:GetParent():GetName() == "A")
    assert(a:GetParent() == nil)
    child:SetPosition(Vec2(0, 0))
    local p = child:GetPosition()
    assert(math.abs(p.x - 0.2) < 1e-6 and math.abs(p.y - 0.3) < 1e-6)
    child:SetPositionRelativeToParent(Vec2(0.25, 0.5))
    p = child:GetPosition()
    assert(math.abs(p.x - 0.25) < 1e-6 and math.abs(p.y - 0.5) < 1e-6)
    a:SetPosition(Vec2(0.3, 0.3))
    p = child:GetPosition()
    assert(math.abs(p.x - 0.35) < 1e-6 and math.abs(p.y - 0.5) < 1e-6)
    child:SetSize(Vec2(0.2, 0.05))
    assert(math.abs(child:GetSize().x - 0.2) < 1e-6)
    assert(child:RenameWidget("Kid") and a:GetWidgetByName("Kid") ~= nil)
    ui:PushPanelToBack(ui:GetPanel("B"))
    ui:SetFocus(child)
    assert(ui:GetFocus():GetName() == "Kid")
    ui:SetFocus(nil)
    assert(ui:GetFocus() == nil)
    assert(ui:GetDragTarget() == nil)
    ui:AddReplaceWord("who", "Ana")
    child:SetText("hi %who%")
    assert(child:GetText() == "hi Ana", child:GetText())
    ui:ExecuteScript("executed = 1")
    assert(executed == 1)
  )");
  ui::UIManager& m = ui::GetUIMan();
  // B was added after A, so it is first in the list only because the script pushed it to the back.
  EXPECT_EQ(m.PanelAt(0)->GetName(), "B");
}

// Each setter's effect read back through its getter (or the widget), one row per pair.
TEST_F(UIScriptTest, EveryWidgetMethodActsOnTheWidget) {
  ui::UIWidget* w = Add(nullptr, "W", Vec2(0.1f, 0.1f), Vec2(0.2f, 0.2f));
  // The image is registered with a size only: 8 x 4 pixels gives FitToRect a 2:1 shape to keep.
  graphics.AddImageFile("ui/pic.png", 8, 4);
  // Hiding a widget also makes it read as inactive, although it was set active just before. The
  // event numbers are the ones in the table further down: 8 is the left click and 7 the hover.
  Script(R"(
    local w = GetUIMan():GetWidget("W")
    w:SetColor(1, 0, 0, 1)          assert(w:GetColor() == 0xFFFF0000)
    w:SetTextColor(0, 0, 1, 1)      assert(w:GetTextColor() == 0xFF0000FF)
    w:SetScale(2)                   assert(w:GetScale() == 2)
    w:SetRotation(45)               assert(w:GetRotation() == 45)
    w:SetCanDrag(true)              assert(w:GetCanDrag())
    w:SetIsActive(false)            assert(not w:GetIsActive())
    w:SetIsActive(true)             assert(w:GetIsActive())
    w:SetIsVisible(false)           assert(not w:GetIsVisible() and not w:GetIsActive())
    w:SetIsVisible(true)
    w:SetFont("SmallFont")          assert(w:GetFont() == "SmallFont")
    w:SetText("  padded  ")         w:TrimSpaces() assert(w:GetText() == "padded", w:GetText())
    w:SetText("a")                  w:AppendText("b") assert(w:GetText() == "ab")
    w:SelectAllText()
    w:SetCanEdit(true)              assert(w:GetCanEdit())
    w:SetOverMode(2)                assert(w:GetOverMode() == 2)
    w:SetBlockAllEvents(true)
    assert(w:Tick(0.1) == true)
    w:SetOffImage("ui/pic.png")
    w:SetOverImage("ui/pic.png")
    w:SetClickImage("ui/pic.png")
    w:SetAllImage("ui/pic.png")
    w:FitToRect(Vec2(0.4, 0.4))
    w:SetClickLMBEvent("clicks = 1")
    w:SetTextEnterEvent("entered = 1")
    w:SetMouseHooverEvent("hovered = 1")
    assert(w:FireEvent(8) and clicks == 1)
    assert(w:FireEvent(7) and hovered == 1)
  )");
  EXPECT_TRUE(w->blockAll);
  EXPECT_TRUE(w->images[2].HasImage());
  EXPECT_FLOAT_EQ(w->GetSize().x, 0.4f);
  // On an 800 x 600 screen a width of 0.4 is 320 pixels. The 2:1 image then needs 160 pixels of
  // height, which is about 0.267 of 600.
  EXPECT_FLOAT_EQ(w->GetSize().y, 0.4f * (4.0f / 600.0f) / (8.0f / 800.0f));
  EXPECT_EQ(w->GetEventScript(ui::kEventHoover), "hovered = 1");
  // Pairs each setter with the number of the event slot it must fill.
  const char* events[][2] = {
      {"SetGainFocusEvent", "1"},     {"SetLooseFocusEvent", "2"},   {"SetOnDragEvent", "3"},
      {"SetOnDropEvent", "4"},        {"SetMouseOverEvent", "5"},    {"SetMouseOffEvent", "6"},
      {"SetMouseHooverEvent", "7"},   {"SetClickLMBEvent", "8"},     {"SetDblClickLMBEvent", "9"},
      {"SetRepeatLMBEvent", "10"},    {"SetClickRMBEvent", "11"},    {"SetDblClickRMBEvent", "12"},
      {"SetRepeatRMBEvent", "13"},    {"SetReleaseLMBEvent", "14"},  {"SetReleaseRMBEvent", "15"},
      {"SetClipEndedEvent", "17"},    {"SetTextEnterEvent", "18"},   {"SetTextSelectedEvent", "20"},
  };
  for (const auto& e : events) {
    // Every setter stores a different text, such as 'n5' for event 5, so one that wrote into a
    // wrong slot would be noticed.
    Script(std::string("GetUIMan():GetWidget('W'):") + e[0] + "('n" + e[1] + "')");
    EXPECT_EQ(w->GetEventScript(std::stoi(e[1])), std::string("n") + e[1]) << e[0];
  }
}

TEST_F(UIScriptTest, MoverFunctionsGiveNothingAndShowThroughHasAnimation) {
  Add(nullptr, "W", Vec2(0.0f, 0.0f), Vec2(0.2f, 0.2f));
  // Inside the table constructor a call that returns nothing leaves no entry, so next(results) is
  // nil only if none of the twelve functions gave a value. The last line passes nil as the widget,
  // which must neither raise an error nor queue its script.
  Script(R"(
    local w = GetUIMan():GetWidget("W")
    assert(not w:HasAnimation() and not GetUIMan():HasActiveAnimation())
    local results = {
      AddUIMove(w, 0, 0.5, Vec4(0, 0, 0.5, 0.5), "moved = 1"),
      AddUIPan(w, 0, 0.25, Vec2(0.1, 0.1), ""),
      AddUISine(w, Vec3(0.1, 1, 0), Vec3(0, 1, 0)),
      AddUIXFade(w, 0, 0.25, Vec2(1, 0.5), ""),
      UIMoveProgress(w, 0.5, 0, 1, "never = 1"),
      UISetImage(w, 0, "", ""),
      AddUIScript(w, "scripted = 1"),
      AddUIHide(w),
      AddUIPartFade(w, Vec2(0, 0.25), Vec2(0.5, 1), "", ""),
      AddUIPartZoom(w, Vec2(0, 0.25), true, "", ""),
      AddNumCounter(w, Vec2(0, 0.25), 1, 1000, ""),
      AddUIDelayScript(w, 0.25, "delayed = 1"),
    }
    assert(next(results) == nil)
    assert(w:HasAnimation() and GetUIMan():HasActiveAnimation())
    AddUIScript(nil, "never = 1")
  )");
  ui::UIWidget* w = ui::GetUIMan().GetWidget("W");
  // Twelve calls were made on the widget, and all but UIMoveProgress added a mover.
  EXPECT_EQ(w->MoverCount(), 11u);  // no progress mover on a plain widget
  // 60 ticks of 0.125 s make 7.5 s, enough for the whole queue to finish. The step is exact in
  // binary, so no rounding error builds up.
  for (int i = 0; i < 60; ++i) ui::GetUIMan().Tick(0.125f);
  EXPECT_EQ(Number("moved"), 1);
  EXPECT_EQ(Number("scripted"), 1);
  EXPECT_EQ(Number("delayed"), 1);
  EXPECT_TRUE(IsNil("never"));
  // The counter ends on its target value and writes it with a thousands separator.
  EXPECT_EQ(w->GetText(), "1,000");
  // The hide mover's effect remains after the mover itself is gone.
  EXPECT_FALSE(w->GetIsVisible());
  EXPECT_EQ(w->MoverCount(), 0u);
}

// Numbers a script passes that no time or index can be: a NaN or infinite delay counts as none
// (it would otherwise hold every mover queued behind it), and indexes out of range do nothing.
TEST_F(UIScriptTest, NumbersOutOfReasonNeitherStallMoversNorBreakCalls) {
  Add(nullptr, "W", Vec2(0.0f, 0.0f), Vec2(0.2f, 0.2f));
  // In Lua 0/0 is NaN and 1/0 is infinity, with no error raised. The after script waits behind
  // both odd delays, so it runs only if neither of them blocks the queue. FireEvent must answer
  // false for a NaN index.
  Script(R"(
    local w = GetUIMan():GetWidget("W")
    AddUIDelayScript(w, 0/0, "first = 1")
    AddUIMove(w, 1/0, 0/0, Vec4(0, 0, 0.1, 0.1), "moved = 1")
    AddUIScript(w, "after = 1")
    AddNumCounter(w, Vec2(0, 0.1), -1e300, 1e300, "")
    assert(not w:FireEvent(0/0))
    w:SetOverMode(1e300)
  )");
  // 2.5 s in total, while the only real duration in the script is the counter's 0.1 s.
  for (int i = 0; i < 20; ++i) ui::GetUIMan().Tick(0.125f);
  EXPECT_EQ(Number("first"), 1);
  EXPECT_EQ(Number("moved"), 1);
  EXPECT_EQ(Number("after"), 1);
  EXPECT_EQ(ui::GetUIMan().GetWidget("W")->MoverCount(), 0u);
}

// The same mover script at a fixed frame time gives the same positions, colours and texts frame
// for frame, chains included (a finish script queuing the next step).
TEST_F(UIScriptTest, AMoverScriptAtAFixedFrameTimeRepeatsFrameForFrame) {
  // Builds a panel, animates it and its child for a fixed number of ticks and returns one text
  // line per frame. Only the panel's name differs between the runs.
  auto run = [&](const std::string& name) {
    ui::UIWidget* panel = Add(nullptr, name, Vec2(0.1f, 0.1f), Vec2(0.5f, 0.5f));
    Add(panel, "Child", Vec2(0.2f, 0.2f), Vec2(0.1f, 0.1f));
    // The finish script of the pan finds its widget by the name "Child" across all panels, so only
    // one such widget may exist while it runs.
    Script("local w = GetUIMan():GetPanel('" + name + "'):GetWidgetByName('Child')\n" + R"(
      AddUIMove(w, 0.05, 0.4, Vec4(0.1, 0.1, 0.6, 0.35), "")
      AddUIPan(w, 0, 0.3, Vec2(0.05, 0.3), [[
        local w = GetUIMan():GetWidget("Child")
        AddUIXFade(w, 0.1, 0.5, Vec2(1, 0.25), "")
      ]])
      AddNumCounter(w, Vec2(0, 0.5), 7, 123456, "")
      AddUIXFade(GetUIMan():GetPanel(w:GetParent():GetName()), 0, 0.6, Vec2(1, 0.5), "")
    )");
    ui::UIWidget* child = panel->GetWidgetByName("Child");
    std::vector<std::string> frames;
    // 75 ticks of 1/30 s cover 2.5 s, which leaves time for the fade that the pan's finish script
    // adds.
    for (int i = 0; i < 75; ++i) {
      ui::GetUIMan().Tick(1.0f / 30.0f);
      char line[160];
      // Nine significant digits identify a float exactly, so equal lines mean equal positions, not
      // merely close ones. The line stays far below 160 characters even with the counter's text.
      std::snprintf(line, sizeof(line), "%.9g %.9g %08x %08x %s", child->GetPosition().x, child->GetPosition().y,
                    child->GetColor(), panel->GetColor(), child->GetText().c_str());
      frames.push_back(line);
    }
    EXPECT_FALSE(child->HasAnimation()) << name;
    // A final alpha of 0.25 is 63.75 out of 255, which is cut down to 63, or 0x3F.
    EXPECT_EQ(child->GetColor() >> 24, 0x3Fu) << name;  // the chained fade ran to its end
    EXPECT_TRUE(ui::GetUIMan().RemovePanel(panel));
    // A tick of no length lets the removal finish without moving time on, so the next run does not
    // find this run's "Child".
    ui::GetUIMan().Tick(0.0f);
    return frames;
  };
  const std::vector<std::string> first = run("First");
  const std::vector<std::string> second = run("Second");
  EXPECT_EQ(first, second);
  // Makes the comparison above worth something: two runs in which nothing moved would also be
  // equal.
  EXPECT_NE(first.front(), first.back());
  // Shows that the counter reached its target of 123456.
  EXPECT_NE(first.back().find("123,456"), std::string::npos) << first.back();
}

// Finish scripts that take away what is running them, checked under the sanitizers.
TEST_F(UIScriptTest, FinishScriptsDeleteTheirMoversTheirWidgetAndTheirPanel) {
  // P stays throughout. Self and Movers are its children, while Gone is a panel of its own, so
  // both ways of deleting a widget are covered.
  ui::UIWidget* panel = Add(nullptr, "P", Vec2(0.0f, 0.0f), Vec2(0.5f, 0.5f));
  Add(panel, "Self", Vec2(0.0f, 0.0f), Vec2(0.1f, 0.1f));
  Add(panel, "Movers", Vec2(0.1f, 0.0f), Vec2(0.1f, 0.1f));
  Add(nullptr, "Gone", Vec2(0.0f, 0.0f), Vec2(0.1f, 0.1f));
  // The move's finish script empties its own queue, adds a script and clears the queue again, so
  // neither "lost" nor "requeued" may be set. Self deletes itself with another script still queued
  // behind, and Gone removes its own panel. In both of these the variable is set after the
  // deletion, to show that the running script carries on to its end.
  Script(R"(
    local ui = GetUIMan()
    AddUIMove(ui:GetWidget("Movers"), 0, 0.1, Vec4(0, 0, 0.2, 0.2), [[
      local w = GetUIMan():GetWidget("Movers")
      w:DeleteMovers()
      AddUIScript(w, "requeued = 1")
      w:ClearMovers()
    ]])
    AddUIScript(ui:GetWidget("Movers"), "lost = 1")
    AddUIDelayScript(ui:GetWidget("Self"), 0.1, [[
      local p = GetUIMan():GetPanel("P")
      p:DeleteChild(p:GetWidgetByName("Self"), true)
      selfGone = 1
    ]])
    AddUIScript(ui:GetWidget("Self"), "afterSelf = 1")
    AddUIXFade(ui:GetWidget("Gone"), 0, 0.1, Vec2(1, 0), [[
      local ui = GetUIMan()
      ui:RemovePanel(ui:GetPanel("Gone"))
      gone = 1
    ]])
  )");
  // One second in total, ten times the longest duration used, so a script that should have been
  // dropped would have had time to run.
  for (int i = 0; i < 8; ++i) ui::GetUIMan().Tick(0.125f);
  EXPECT_EQ(Number("selfGone"), 1);
  EXPECT_EQ(Number("gone"), 1);
  EXPECT_TRUE(IsNil("lost"));
  EXPECT_TRUE(IsNil("requeued"));
  // This script was queued on Self behind the one that deleted it, so it goes with the widget.
  EXPECT_TRUE(IsNil("afterSelf"));
  EXPECT_EQ(ui::GetUIMan().GetWidget("Self"), nullptr);
  EXPECT_EQ(ui::GetUIMan().GetPanel("Gone"), nullptr);
  // Movers itself survives and is left with an empty queue.
  EXPECT_EQ(ui::GetUIMan().GetWidget("Movers")->MoverCount(), 0u);
}

TEST_F(UIScriptTest, CallsOnADeletedWidgetLogOneLineAndDoNothing) {
  Add(nullptr, "Old", Vec2(0.0f, 0.0f), Vec2(0.1f, 0.1f));
  // old is a global on purpose: the second snippet needs the same handle after the widget is gone.
  Script(R"(
    old = GetUIMan():GetWidget("Old")
    assert(GetUIMan():RemovePanel(old))
    assert(not old:IsValid())
  )");
  // Taken after the removal, so the difference below counts only the calls of the next snippet.
  const int before = log->Count("no longer exists");
  // Calls on the dead handle raise no error but return empty values: "" for the text, 0 for the
  // position and nil for a lookup. The last three calls pass the handle as an argument instead.
  Script(R"(
    old:SetText("x")
    assert(old:GetText() == "")
    assert(old:GetPosition().x == 0)
    assert(old:GetWidgetByName("Old") == nil)
    AddUIMove(old, 0, 1, Vec4(0, 0, 1, 1), "moved = 1")
    assert(not GetUIMan():HasPanel(old))
    GetUIMan():SetFocus(old)
  )");
  // Seven calls use the dead handle but give only five lines, so this total must be worked out
  // again when a call is added to the snippet.
  EXPECT_EQ(log->Count("no longer exists") - before, 5);
  EXPECT_EQ(log->Count("Widget:SetText called on a widget that no longer exists"), 1);
  // The move would have lasted one second, so had it been queued, its finish script would run in
  // this tick.
  ui::GetUIMan().Tick(1.0f);
  EXPECT_TRUE(IsNil("moved"));
}

}  // namespace

namespace {

// Every kind's class derives from "Widget" and must answer every typed lookup, whichever kind's
// file added it.
TEST_F(UIScriptTest, EveryKindsClassAnswersEveryTypedLookup) {
  // Four kinds stand for the rest. The script below asks each of them for all eleven lookups.
  WriteFile("ui/kinds.ui", R"(
Panel = { Name = "Kinds", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {
  { Name = "Slider", Type = "slider", Pos = { 0, 0 }, Size = { 0.2, 0.05 } },
  { Name = "Box", Type = "checkbox", Pos = { 0, 0.1 }, Size = { 0.05, 0.05 } },
  { Name = "List", Type = "list", Pos = { 0, 0.2 }, Size = { 0.3, 0.3 } },
  { Name = "Graph", Type = "graph", Pos = { 0.5, 0.2 }, Size = { 0.3, 0.3 } },
} }
)");
  // The loop only checks that each lookup exists on each object. The last two lines then call two
  // of them, one with a name that matches nothing and one that must give a working slider.
  Script(R"(
    local panel = GetUIMan():AddPanel("ui/kinds.ui")
    local lookups = { "GetSliderByName", "GetProgressByName", "GetCheckBoxByName", "GetListWidgetByName",
                      "GetDropDownByName", "GetMultiLineByName", "GetDragWidgetByName", "GetFlashWidgetByName",
                      "GetPartWidgetByName", "GetBipedWidgetByName", "GetMovieWidgetByName" }
    for _, kind in ipairs({ "Slider", "Box", "List", "Graph" }) do
      local w = panel:GetWidgetByName(kind)
      for _, lookup in ipairs(lookups) do
        assert(w[lookup] ~= nil, kind .. " lacks " .. lookup)
      end
    end
    assert(panel:GetWidgetByName("Slider"):GetListWidgetByName("nothing") == nil)
    assert(panel:GetSliderByName("Slider"):GetSlider() == 0)
  )");
  // Registering again (a game that also registers the UI itself) changes nothing.
  ui::RegisterUIManager(console->GetState());
  // The panel was created before the second registration, so this also shows that widgets already
  // alive keep their methods.
  Script(R"(
    local panel = GetUIMan():GetPanel("Kinds")
    assert(panel:GetWidgetByName("List"):GetSliderByName("nothing") == nil)
    assert(panel:GetSliderByName("Slider"):GetSlider() == 0)
  )");
}

}  // namespace

namespace {

// Each typed lookup finds its own kind, and gives nil for a missing name and for every other
// kind's widget, so a script can test its result against nil.
TEST_F(UIScriptTest, TypedLookupsGiveTheirKindOrNil) {
  // One widget of each kind, named after it, plus a vertical slider and a plain widget that no
  // typed lookup may return.
  WriteFile("ui/every.ui", R"(
Panel = { Name = "Every", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {
  { Name = "Progress", Type = "progress", Pos = { 0, 0 }, Size = { 0.1, 0.05 } },
  { Name = "Slider", Type = "slider", Pos = { 0, 0.05 }, Size = { 0.1, 0.05 } },
  { Name = "VerSlider", Type = "verslider", Pos = { 0, 0.1 }, Size = { 0.05, 0.1 } },
  { Name = "DropDown", Type = "dropdown", Pos = { 0, 0.2 }, Size = { 0.1, 0.05 } },
  { Name = "MultiLine", Type = "multiline", Pos = { 0, 0.25 }, Size = { 0.1, 0.05 } },
  { Name = "CheckBox", Type = "checkbox", Pos = { 0, 0.3 }, Size = { 0.05, 0.05 } },
  { Name = "Flash", Type = "flash", Pos = { 0, 0.35 }, Size = { 0.1, 0.1 } },
  { Name = "Movie", Type = "movie", Pos = { 0, 0.45 }, Size = { 0.1, 0.1 } },
  { Name = "Part", Type = "part2d", Pos = { 0, 0.55 }, Size = { 0.1, 0.1 } },
  { Name = "List", Type = "list", Pos = { 0.5, 0 }, Size = { 0.3, 0.3 } },
  { Name = "Biped", Type = "biped", Pos = { 0.5, 0.3 }, Size = { 0.1, 0.1 } },
  { Name = "Drag", Type = "drag", Pos = { 0.5, 0.4 }, Size = { 0.1, 0.1 } },
  { Name = "Plain", Pos = { 0.5, 0.5 }, Size = { 0.1, 0.1 } },
} }
)");
  // The names list holds the eleven widgets from the rows plus VerSlider, Plain and Nobody,
  // fourteen in all. Each lookup must find its own name and give nil for the other thirteen, so
  // GetSliderByName has to refuse the vertical slider too. The method column checks that the
  // result has its kind's own class and not just the common one; Drag has no such method, so that
  // check is skipped for it.
  Script(R"(
    local panel = GetUIMan():AddPanel("ui/every.ui")
    -- lookup, the widget it finds, a method only its class has (nil for kinds without a class)
    local rows = {
      { "GetProgressByName", "Progress", "GetProgress" },
      { "GetSliderByName", "Slider", "GetSlider" },
      { "GetDropDownByName", "DropDown", "IsOpen" },
      { "GetMultiLineByName", "MultiLine", "ScrollDown" },
      { "GetCheckBoxByName", "CheckBox", "IsChecked" },
      { "GetFlashWidgetByName", "Flash", "SetFlashClip" },
      { "GetMovieWidgetByName", "Movie", "SetClip" },
      { "GetPartWidgetByName", "Part", "TriggerParticles" },
      { "GetListWidgetByName", "List", "InsertItem" },
      { "GetBipedWidgetByName", "Biped", "SetBipedPaused" },
      { "GetDragWidgetByName", "Drag", nil },
    }
    local names = { "VerSlider", "Plain", "Nobody" }
    for _, row in ipairs(rows) do names[#names + 1] = row[2] end
    for _, row in ipairs(rows) do
      local lookup, own, method = row[1], row[2], row[3]
      local found = panel[lookup](panel, own)
      assert(found ~= nil, lookup .. " misses " .. own)
      assert(found:GetName() == own, lookup)
      if method then assert(found[method] ~= nil, lookup .. " gives an object without " .. method) end
      for _, other in ipairs(names) do
        if other ~= own then
          assert(panel[lookup](panel, other) == nil, lookup .. "('" .. other .. "') is not nil")
        end
      end
    end
  )");
}

}  // namespace
