// A widget kind's script class derived from "Widget": objects of that kind reach scripts in their
// own class and still answer every "Widget" method.
#include <gtest/gtest.h>

#include <luabind/luabind.hpp>

#include "engine/core/app/game_script.h"
#include "engine/ui/widgets/widget_ref.h"
#include "tests/engine/ui/widgets/ui_fixture.h"

namespace {

// Adds a script class for check boxes on top of the game's own script classes and runs one script
// against it. The pusher set for the check box type wraps a widget's handle in the derived
// reference, so a lookup by name in Lua yields an object with both the inherited methods and the
// added one. The test then reads the script's globals back from the console's state.
struct KindRef : ui::WidgetRef {};

bool IsKind(const KindRef& ref) { return ui::LiveWidget(ref, "IsKind") != nullptr; }

class WidgetKindLuaTest : public ui_test::UITest {
 protected:
  void RegisterScripts(luakit::State* state) override {
    // luabind must know a base class before a class derived from it is registered.
    GameScript::RegisterScript(state);
    luabind::module(state->GetCState())[luabind::class_<KindRef, ui::WidgetRef>("KindWidget").def("IsKind", &IsKind)];
    ui::SetWidgetPusher(ui::kTypeCheckBox, [](lua_State* L, ui::UIWidget* w) {
      luabind::object(L, KindRef{{w->GetHandle()}}).push(L);
    });
  }
  void TearDown() override {
    // The pusher is kept outside the fixture, so it would otherwise stay set for later tests.
    ui::SetWidgetPusher(ui::kTypeCheckBox, nullptr);
    UITest::TearDown();
  }
};

TEST_F(WidgetKindLuaTest, ObjectsKeepTheirKindsClass) {
  ui::UIWidget* panel = Add(nullptr, "P", math::Vec2(0.0f, 0.0f), math::Vec2(0.5f, 0.5f));
  Add(panel, "Box", math::Vec2(0.0f, 0.0f), math::Vec2(0.1f, 0.1f))->type = ui::kTypeCheckBox;
  Run(R"(
    local box = GetUIMan():GetPanel("P"):GetWidgetByName("Box")
    box:SetText("ticked")
    kind = box:IsKind()
    name = box:GetName()
    parentHasKind = pcall(function() return GetUIMan():GetPanel("P"):IsKind() end)
  )");
  EXPECT_TRUE(console->GetState()->GetGlobal("kind").GetBoolean());
  EXPECT_EQ(String("name"), "Box");
  EXPECT_EQ(panel->GetWidgetByName("Box")->GetText(), "ticked");
  // The panel has another type, so calling the method on it raises a Lua error, which pcall turns
  // into false.
  EXPECT_FALSE(console->GetState()->GetGlobal("parentHasKind").GetBoolean());
}

}  // namespace
