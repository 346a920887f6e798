// The particle and biped widgets' script classes: found by the typed lookups of "Widget" and
// wherever a script is handed such a widget, answering their own methods and those of "Widget",
// bringing script numbers into range, and failing softly once their widget is gone.
#include <cfloat>
#include <filesystem>
#include <string>

#include "engine/core/app/game_script.h"
#include "engine/ui/manager/ui_lua.h"
#include "tests/engine/ui/anim_widgets/anim_widgets_fixture.h"

namespace anim_widgets_test {
namespace {

// Runs Lua snippets against a panel holding a particle widget, a biped widget and a plain one, and
// compares what the scripts see with the C++ widgets behind them. SetUp writes the effect file,
// builds the panel and stores it in the Lua global p, which the tests start from. Snippets hand
// results back through globals, read with Flag, Number and String, so a value declared local in a
// snippet cannot be checked from C++.
class AnimWidgetsLuaTest : public AnimWidgetsTest {
 protected:
  // "Vec2" comes with the engine's own classes, the UI's with them.
  void RegisterScripts(luakit::State* state) override { GameScript::RegisterScript(state); }
  void SetUp() override {
    AnimWidgetsTest::SetUp();
    // Written before the panel is built, since the panel's Fx widget names this file. The group
    // holds at most 40 particles, the limit the huge trigger count runs into later.
    WriteParticles("fx.p2d", {{1000.0f, 40, false}});
    panel = Panel("anim.ui", R"(
Panel = { Name = 'P', Size = { 1, 1 }, Children = {
  { Name = 'Fx', Type = 'part2d', Pos = { 0.1, 0.1 }, Size = { 0.2, 0.2 }, Partsys = 'fx.p2d' },
  { Name = 'Walker', Type = 'biped', Pos = { 0.5, 0.5 }, Size = { 0.2, 0.3 }, Biped = 'islander_walk' },
  { Name = 'Plain' },
} }
)");
    ASSERT_NE(panel, nullptr);
    Run("p = GetUIMan():GetPanel('P')");
  }
  // Runs a script and fails the test with the error it raised.
  void Script(const std::string& text) {
    // Cleared first because globals survive between snippets, and an old error would fail the next
    // one.
    Run("scriptError = nil");
    // The line breaks around the text keep a trailing Lua comment in a snippet from swallowing the
    // closing end.
    Run("local ok, err = pcall(function()\n" + text + "\nend) if not ok then scriptError = tostring(err) end");
    // A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_TRUE(IsNil("scriptError")) << String("scriptError") << "\nin:\n" << text;
  }
  bool Flag(const char* name) { return console->GetState()->GetGlobal(name).GetBoolean(); }

  // Not owned here: the pointer must not be used once the panel has been removed and flushed.
  ui::UIWidget* panel = nullptr;
};

TEST_F(AnimWidgetsLuaTest, TheParticleWidgetsClassRunsItsEffect) {
  ui::UIPart2DWidget* fx = panel->GetPartWidgetByName("Fx");
  ASSERT_NE(fx, nullptr);
  ASSERT_NE(fx->GetPartsys(), nullptr) << log->All();
  Script(R"(
    fx = p:GetPartWidgetByName('Fx')
    name = fx:GetName()
    pausedBefore = fx:IsPaused()
    fx:SetPaused(true)
    pausedAfter = fx:IsPaused()
    fx:TriggerParticles(5)
    local system = fx:GetPartsys()
    groups = system:GroupC()
  )");
  EXPECT_EQ(String("name"), "Fx");
  EXPECT_FALSE(Flag("pausedBefore"));
  EXPECT_TRUE(Flag("pausedAfter"));
  EXPECT_TRUE(fx->IsPaused());
  EXPECT_EQ(Number("groups"), 1.0);
  // The widget was paused before the trigger, so this also shows that a pause does not hold back
  // triggered particles.
  EXPECT_EQ(Live(fx->GetPartsys()), 5);

  // Counts that are no count emit nothing; a huge one fills the group and stops there.
  Script("fx:TriggerParticles(0); fx:TriggerParticles(-3); fx:TriggerParticles(0/0)");
  EXPECT_EQ(Live(fx->GetPartsys()), 5);
  Script("fx:TriggerParticles(1e300)");
  // The five already alive count towards the group's limit, so only 35 are added.
  EXPECT_EQ(Live(fx->GetPartsys()), 40);
  Script("fx:ClearParticles()");
  EXPECT_EQ(Live(fx->GetPartsys()), 0);

  Script("fx:SavePartFile('saved.p2d')");
  EXPECT_TRUE(std::filesystem::exists("saved.p2d"));
  // Looks for a field name in the text, so an empty file would not pass.
  EXPECT_NE(ReadFile("saved.p2d").find("MaxC"), std::string::npos);

  // Without an effect, the methods do nothing and the system is nil.
  Script(R"(
    fx:SetPartFile('')
    noSystem = fx:GetPartsys() == nil
    fx:TriggerParticles(3); fx:ClearParticles(); fx:SavePartFile('none.p2d')
    fx:SetPartFile('fx.p2d')
    back = fx:GetPartsys() ~= nil
  )");
  EXPECT_TRUE(Flag("noSystem"));
  // Saving without an effect must not leave even an empty file behind.
  EXPECT_FALSE(std::filesystem::exists("none.p2d"));
  EXPECT_TRUE(Flag("back"));
  EXPECT_EQ(fx->GetPartFile(), "fx.p2d");
}

TEST_F(AnimWidgetsLuaTest, TheBipedWidgetsClassSetsItsFigure) {
  ui::UIBipedWidget* walker = panel->GetBipedWidgetByName("Walker");
  ASSERT_NE(walker, nullptr);
  ui::GetUIMan().Render();  // lays the figure out
  // The layout has to be clean at this point, or the dirty check after the setters would prove
  // nothing.
  ASSERT_FALSE(walker->IsLayoutDirty());
  Script(R"(
    b = p:GetBipedWidgetByName('Walker')
    local off = b:GetBipedOffset()
    offX, offY = off.x, off.y
    scale = b:GetBipedScale()
    centred, hidden, paused = b:GetIsCentered(), b:GetBipedHidden(), b:GetBipedPaused()
    b:SetBipedOffset(Vec2(0.05, -0.02))
    b:SetIsCentered(true)
    b:SetBipedHidden(true)
    b:SetBipedPaused(true)
    b:SetBipedScale(2.5)
    scale2 = b:GetBipedScale()
    b:SetText('walking')
  )");
  EXPECT_EQ(Number("offX"), 0.0);
  EXPECT_EQ(Number("offY"), 0.0);
  EXPECT_EQ(Number("scale"), 1.0);
  EXPECT_FALSE(Flag("centred"));
  EXPECT_FALSE(Flag("hidden"));
  EXPECT_FALSE(Flag("paused"));
  EXPECT_EQ(Number("scale2"), 2.5);
  EXPECT_FLOAT_EQ(walker->GetBipedOffset().x, 0.05f);
  EXPECT_FLOAT_EQ(walker->GetBipedOffset().y, -0.02f);
  EXPECT_TRUE(walker->GetIsCentered());
  EXPECT_TRUE(walker->GetBipedHidden());
  EXPECT_TRUE(walker->GetBipedPaused());
  // The setters only mark the layout as dirty; no Render has run since to lay the figure out
  // again.
  EXPECT_TRUE(walker->IsLayoutDirty());
  EXPECT_EQ(walker->GetText(), "walking");

  // Scales out of a float's range are brought into it; NaN asks for the measured scale.
  struct Case {
    // Kept as Lua source text, so that 0/0 is worked out by the script and reaches the setter as a
    // real NaN.
    const char* value;
    float expected;
  };
  // 1e300 fits a Lua number but not a float, so it ends at FLT_MAX. The -1 case shows that a
  // negative scale within range passes through unchanged.
  for (const Case& c : {Case{"1e300", FLT_MAX}, Case{"-1e300", -FLT_MAX}, Case{"0/0", 0.0f}, Case{"-1", -1.0f}}) {
    Script(std::string("b:SetBipedScale(") + c.value + ")");
    EXPECT_EQ(walker->GetBipedScale(), c.expected) << c.value;
  }
  // Switches each flag back, since a setter that ignored its argument and always stored true would
  // have passed the checks above.
  Script("b:SetIsCentered(false); b:SetBipedHidden(false); b:SetBipedPaused(false)");
  EXPECT_FALSE(walker->GetIsCentered());
  EXPECT_FALSE(walker->GetBipedHidden());
  EXPECT_FALSE(walker->GetBipedPaused());
}

TEST_F(AnimWidgetsLuaTest, ScriptsGetTheKindsClassWhereverTheyAreHandedOne) {
  Script(R"(
    fxByName = p:GetWidgetByName('Fx').TriggerParticles ~= nil
    bipedByName = p:GetWidgetByName('Walker').SetBipedScale ~= nil
    fxByManager = GetUIMan():GetWidget('Fx').GetPartsys ~= nil
    parentOfFx = p:GetPartWidgetByName('Fx'):GetParent():GetName()
    otherKinds = p:GetPartWidgetByName('Walker') == nil and p:GetBipedWidgetByName('Fx') == nil
    plain = p:GetBipedWidgetByName('Plain') == nil and p:GetPartWidgetByName('Nobody') == nil
    -- The kinds' classes keep every lookup of "Widget", the controls' and the flash widget's too.
    lookups = p:GetPartWidgetByName('Fx').GetSliderByName ~= nil and
              p:GetBipedWidgetByName('Walker').GetFlashWidgetByName ~= nil and
              p:GetPartWidgetByName('Fx').GetBipedWidgetByName ~= nil
  )");
  // These flags come from reading a method without calling it, which gives nil if the object's
  // class lacks it, or from typed lookups that must give nil for a widget of another kind or an
  // unknown name.
  for (const char* flag : {"fxByName", "bipedByName", "fxByManager", "otherKinds", "plain", "lookups"})
    EXPECT_TRUE(Flag(flag)) << flag;
  EXPECT_EQ(String("parentOfFx"), "P");
}

TEST_F(AnimWidgetsLuaTest, CallsOnAWidgetThatIsGoneFailSoftly) {
  // Stored as globals so that the script objects outlive the widgets they refer to.
  Script("fx = p:GetPartWidgetByName('Fx'); b = p:GetBipedWidgetByName('Walker')");
  ui::UIManager& m = ui::GetUIMan();
  ASSERT_TRUE(m.RemovePanel(panel));
  // The flush has to come before the script below, which expects widgets that are really gone and
  // not just taken off the screen.
  m.FlushDeleted();
  // Emptied so that the counts at the end cover only the calls made on the lost widgets.
  log->Clear();
  Script(R"(
    fx:TriggerParticles(3); fx:SetPaused(true)
    gonePaused = fx:IsPaused()
    goneSystem = fx:GetPartsys() == nil
    b:SetBipedScale(2)
    goneScale = b:GetBipedScale()
    goneOffset = b:GetBipedOffset().x
  )");
  EXPECT_FALSE(Flag("gonePaused"));
  EXPECT_TRUE(Flag("goneSystem"));
  EXPECT_EQ(Number("goneScale"), 0.0);
  // The script reads x from the result, so the call must still return a vector; nil would raise an
  // error and fail Script.
  EXPECT_EQ(Number("goneOffset"), 0.0);
  // Each lost call logs its class and method name, and this method was called once.
  EXPECT_EQ(log->Count("Part2DWidget:TriggerParticles called on a widget that no longer exists"), 1) << log->All();
  EXPECT_EQ(log->Count("BipedWidget:GetBipedOffset called on a widget that no longer exists"), 1) << log->All();
}

}  // namespace
}  // namespace anim_widgets_test
