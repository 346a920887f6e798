// The script classes "Part2D" and "PartGroup" on a script state.
#include <luabind/luabind.hpp>

#include "engine/anim/particles/part2d_lua.h"
#include "engine/script/scripthelper.h"
#include "tests/engine/anim/particles/particle_fixture.h"

namespace particle_test {
namespace {

// Runs one script against a C++ particle system that is exposed to it as a global, then checks
// from C++ that the edits reached the same object. The classes must be registered before the
// system is put into the globals, and the global is cleared before the system goes out of scope.
TEST_F(ParticleTest, ScriptsInspectAndEditASystem) {
  WriteFile("fx.p2d", "Part2D = { { MaxC = 8, Image = \"dot.png\" } }");
  script::StatePtr state = script::CreateState();
  lua_State* L = state->GetCState();
  luabind::open(L);
  part2d::RegisterPart2DScript(L);
  // The UI registers the classes again on the game's state; the second call must be harmless.
  part2d::RegisterPart2DScript(L);
  part2d::Part2D system;
  luabind::globals(L)["sys"] = &system;
  std::string error;
  // Group indices stay 0-based in scripts, while vectors travel as tables read from 1. A value
  // that is no table becomes a zero vector. Values such as 0.25 and 0.5 are exact in a float and
  // compare with ==; 0.1 is not and needs a tolerance.
  const char* script = R"(
assert(sys:Load("fx.p2d"))
assert(sys:GroupC() == 1)
assert(sys:GetGroup(1) == nil)
local g = sys:GetGroup(0)
assert(g:GetMaxC() == 8)
g:SetMaxC(20)
g:SetFuzzyBirth({ 0.1, 0.2 })
local f = g:GetFuzzyBirth()
assert(math.abs(f[1] - 0.1) < 1e-6 and math.abs(f[2] - 0.2) < 1e-6)
g:SetSize({ 1, 2 }, { 3, 4 }, { 5, 6 }, { 7, 8 })
assert(g:GetSizeFromMin()[2] == 2 and g:GetSizeFromMax()[1] == 3)
assert(g:GetSizeToMin()[1] == 5 and g:GetSizeToMax()[2] == 8)
g:SetInitialSpeed({ -1, -2 }, { 1, 2 }, 0.5)
assert(g:GetMinSpeed()[2] == -2 and g:GetMaxSpeed()[1] == 1 and g:GetMinSpeedMag() == 0.5)
g:SetLifespan({ 2, 3 })
assert(g:GetLifespan()[1] == 2)
g:SetLifespan("nonsense")
assert(g:GetLifespan()[1] == 0)
g:SetAdditive(true) assert(g:GetAdditive())
g:SetLockRect(false) assert(not g:GetLockRect())
g:SetLockSize(true) assert(g:GetLockSize())
g:SetStretchSpeed(0.25) assert(g:GetStretchSpeed() == 0.25)
g:SetGenRate(0.5) assert(g:GetGenRate() == 0.5)
g:SetActive(false) assert(not g:IsActive())
g:SetImage("") assert(g:GetImage() == "dot.png")
g:AddColor(1, 0, 0, 1)
g:RecalcColors()
g:ClearColors()
g:ClearParticles()
local n = sys:CreateGroup()
assert(n:GetMaxC() == 100 and sys:GroupC() == 2)
assert(sys:Save("saved.p2d"))
)";
  ASSERT_EQ(state->RunString(script, &error), luakit::RunResult::Ok) << error;
  EXPECT_EQ(system.GetGroup(0)->GetMaxC(), 20);
  EXPECT_FLOAT_EQ(system.GetGroup(0)->GetStretchSpeed(), 0.25f);
  // Saving also renames the system to the file it was written to.
  EXPECT_EQ(system.GetName(), "saved.p2d");
  // The system is declared after the state and so is destroyed first; this drops the state's
  // pointer to it.
  luabind::globals(L)["sys"] = luabind::object();
}

}  // namespace
}  // namespace particle_test
