// Script classes "Part2D" and "PartGroup": inspection and editing of loaded particle systems.
#include "engine/anim/particles/part2d_lua.h"

#include <luabind/luabind.hpp>
#include <luabind/object.hpp>

#include "engine/anim/particles/part2d.h"
#include "engine/script/scripthelper.h"

namespace part2d {
namespace {

// Lets Lua scripts read and change particle systems and their groups through luabind. Simple
// members are bound directly; those that take or return vectors go through small wrappers, where
// ToVec2 and FromVec2 convert from and to tables. Neither class gets a constructor, so scripts
// work on objects handed to them by C++. luabind must be opened on the state before either
// registration runs.
math::Vec2 ToVec2(const luabind::object& o) {
  if (luabind::type(o) != LUA_TTABLE) return math::Vec2();
  const luabind::object x = o[1], y = o[2];
  // Both must be real numbers: {1} or {1, "2"} gives the default vector as a whole, not a
  // half-filled one, and no error reaches the script.
  if (luabind::type(x) != LUA_TNUMBER || luabind::type(y) != LUA_TNUMBER) return math::Vec2();
  return math::Vec2(luabind::object_cast<float>(x), luabind::object_cast<float>(y));
}

// The path check runs first and && stops there on a refusal, so no file is written. Scripts must
// get this function and not Part2D::Save itself, which would skip the check.
bool SaveInGameFolder(Part2D& system, const std::string& path) {
  return script::MayWriteFromScript(path, "Part2D:Save") && system.Save(path);
}

// Builds a new table on each call, so a script that edits the table changes nothing in the group
// until it passes it to the setter.
luabind::object FromVec2(lua_State* L, const math::Vec2& v) {
  luabind::object t = luabind::newtable(L);
  t[1] = v.x;
  t[2] = v.y;
  return t;
}

void SetFuzzyBirth(PartGroup& g, const luabind::object& v) { g.SetFuzzyBirth(ToVec2(v)); }
// luabind fills in the lua_State argument itself; scripts call this with the group alone.
luabind::object GetFuzzyBirth(lua_State* L, const PartGroup& g) { return FromVec2(L, g.GetFuzzyBirth()); }
// The order is from-min, from-max, to-min, to-max. All four are replaced together, so to change
// one a script reads the other three and passes them back.
void SetSize(PartGroup& g, const luabind::object& a, const luabind::object& b, const luabind::object& c,
             const luabind::object& d) {
  g.SetSize(ToVec2(a), ToVec2(b), ToVec2(c), ToVec2(d));
}
luabind::object GetSizeFromMin(lua_State* L, const PartGroup& g) { return FromVec2(L, g.GetSizeFromMin()); }
luabind::object GetSizeFromMax(lua_State* L, const PartGroup& g) { return FromVec2(L, g.GetSizeFromMax()); }
luabind::object GetSizeToMin(lua_State* L, const PartGroup& g) { return FromVec2(L, g.GetSizeToMin()); }
luabind::object GetSizeToMax(lua_State* L, const PartGroup& g) { return FromVec2(L, g.GetSizeToMax()); }
void SetInitialSpeed(PartGroup& g, const luabind::object& minSpeed, const luabind::object& maxSpeed, float mag) {
  g.SetInitialSpeed(ToVec2(minSpeed), ToVec2(maxSpeed), mag);
}
luabind::object GetMinSpeed(lua_State* L, const PartGroup& g) { return FromVec2(L, g.GetMinSpeed()); }
luabind::object GetMaxSpeed(lua_State* L, const PartGroup& g) { return FromVec2(L, g.GetMaxSpeed()); }
void SetLifespan(PartGroup& g, const luabind::object& v) { g.SetLifespan(ToVec2(v)); }
luabind::object GetLifespan(lua_State* L, const PartGroup& g) { return FromVec2(L, g.GetLifespan()); }
std::string GetImage(const PartGroup& g) { return g.GetImage(); }

}  // namespace

// Has no guard against a second call; RegisterPart2DScript makes that test for both classes.
void RegisterPartGroupScript(lua_State* L) {
  using luabind::class_;
  // A free function whose first parameter is the group becomes a method, so g:SetLifespan({1, 2})
  // reaches the wrapper with g as its first argument.
  luabind::module(L)[class_<PartGroup>("PartGroup")
                         .def("SetMaxC", &PartGroup::SetMaxC)
                         .def("GetMaxC", &PartGroup::GetMaxC)
                         .def("SetFuzzyBirth", &SetFuzzyBirth)
                         .def("GetFuzzyBirth", &GetFuzzyBirth)
                         .def("SetSize", &SetSize)
                         .def("GetSizeFromMin", &GetSizeFromMin)
                         .def("GetSizeFromMax", &GetSizeFromMax)
                         .def("GetSizeToMin", &GetSizeToMin)
                         .def("GetSizeToMax", &GetSizeToMax)
                         .def("SetInitialSpeed", &SetInitialSpeed)
                         .def("GetMinSpeed", &GetMinSpeed)
                         .def("GetMaxSpeed", &GetMaxSpeed)
                         .def("GetMinSpeedMag", &PartGroup::GetMinSpeedMag)
                         .def("SetLifespan", &SetLifespan)
                         .def("GetLifespan", &GetLifespan)
                         .def("SetAdditive", &PartGroup::SetAdditive)
                         .def("GetAdditive", &PartGroup::GetAdditive)
                         .def("SetLockRect", &PartGroup::SetLockRect)
                         .def("GetLockRect", &PartGroup::GetLockRect)
                         .def("SetLockSize", &PartGroup::SetLockSize)
                         .def("GetLockSize", &PartGroup::GetLockSize)
                         .def("SetStretchSpeed", &PartGroup::SetStretchSpeed)
                         .def("GetStretchSpeed", &PartGroup::GetStretchSpeed)
                         .def("SetGenRate", &PartGroup::SetGenRate)
                         .def("GetGenRate", &PartGroup::GetGenRate)
                         .def("SetActive", &PartGroup::SetActive)
                         .def("IsActive", &PartGroup::IsActive)
                         .def("SetImage", &PartGroup::SetImage)
                         .def("GetImage", &GetImage)
                         .def("AddColor", &PartGroup::AddColor)
                         .def("ClearColors", &PartGroup::ClearColors)
                         .def("RecalcColors", &PartGroup::RecalcColors)
                         .def("ClearParticles", &PartGroup::ClearParticles)];
}

void RegisterPart2DScript(lua_State* L) {
  // The UI's particle widget class registers these too; luabind refuses a class registered twice.
  if (luabind::type(luabind::globals(L)["Part2D"]) != LUA_TNIL) return;
  // GetGroup hands scripts a PartGroup, which they can use only when that class is registered as
  // well.
  RegisterPartGroupScript(L);
  using luabind::class_;
  // Groups from GetGroup stay owned by C++; a script must not use one after its system has gone.
  luabind::module(L)[class_<Part2D>("Part2D")
                         .def("Load", &Part2D::Load)
                         .def("Save", &SaveInGameFolder)
                         .def("GetGroup", &Part2D::GetGroup)
                         .def("GroupC", &Part2D::GroupC)
                         .def("CreateGroup", &Part2D::CreateGroup)];
}

}  // namespace part2d
