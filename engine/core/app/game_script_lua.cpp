// Script bindings of the engine's own interface: "Script", the value classes, the engine globals,
// followed by the other engine modules' registrations, so one call equips a state with all of it.
#include <luabind/luabind.hpp>
#include <luabind/operator.hpp>

#include "engine/anim/bones/biped_animation.h"
#include "engine/audio/audio.h"
#include "engine/core/app/game_app.h"
#include "engine/core/app/game_script.h"
#include "engine/gameflow/game_flow_manager.h"
#include "engine/core/app/bindings/archive_lua.h"
#include "engine/core/base/math/math_ramp.h"
#include "engine/core/base/math/math_vector.h"
#include "engine/core/app/profile/game_rms.h"
#include "engine/script/file_list.h"
#include "engine/ui/manager/ui_lua.h"
#include "lua.hpp"

namespace {

// Hands scripts a plain pointer to the static object. luabind does not take ownership of a raw
// pointer returned this way, so garbage collection in the script leaves the object alone.
GameScript* GetScript() { return &GameScript::Get(); }

// Exports the whole shared animation set; a script cannot pick single animations.
void ConvertAnimations() { bones::GetBipedAnimations().ExportAllToBinary(); }
void StartPlayTestSound() {}
void ReloadImages() {}

// Normalising changes the script's own vector and also gives a copy of the result.
math::Vec2 NormalizeVec2(math::Vec2& v) {
  // The reference parameter matters: by value, the script's own vector would stay unnormalised and
  // just the returned copy would change.
  v.Normalize();
  return v;
}
math::Vec3 NormalizeVec3(math::Vec3& v) {
  v.Normalize();
  return v;
}

// luabind needs one signature per name; these pin the ones scripts see.
float MagSqr2(const math::Vec2& v) { return v.MagSqr(); }
float Magnitude2(const math::Vec2& v) { return v.Magnitude(); }
float MagSqr3(const math::Vec3& v) { return v.MagSqr(); }
float Magnitude3(const math::Vec3& v) { return v.Magnitude(); }
void RampAddValue(math::Ramp& ramp, float value, float position) { ramp.AddValue(value, position); }
// The ramp comes first so that luabind can bind a free function as a method: a script's
// ramp:GetValue(0.5) arrives here with the ramp and 0.5. AddValue works likewise and takes the
// value before the position.
float RampGetValue(const math::Ramp& ramp, float position) { return ramp.GetValue(position); }
void RampRecalc(math::Ramp& ramp) { ramp.Recalc(); }

}  // namespace

// Equips one script state with the engine's interface. A null state is ignored. The global
// "Script" serves as the mark that this has run, so a second call on the same state returns before
// any registration, including those of the other modules at the end.
void GameScript::RegisterScript(luakit::State* state) {
  if (!state) return;
  lua_State* L = state->GetCState();
  // luabind refuses a class registered twice on one state.
  if (luabind::type(luabind::globals(L)["Script"]) != LUA_TNIL) return;
  using luabind::class_;
  using luabind::constructor;
  using luabind::def;
  // A module without a name puts everything into the global table. "Script" and "FloatRamp" are
  // bound without constructors, so scripts get the first from GetScript and need a ramp handed to
  // them by the engine. Arithmetic operators are bound for Vec2 alone; adding two Vec3 values in a
  // script is an error. Vec4 can be built and passed on, but its components are not exposed.
  luabind::module(
      L)[class_<GameScript>("Script")
             .def("GetSaveFileEx", &GameScript::GetSaveFileEx)
             .def("GetOpenFileEx", &GameScript::GetOpenFileEx)
             .def("GetSaveFile", &GameScript::GetSaveFile)
             .def("GetOpenFile", &GameScript::GetOpenFile),
         def("GetScript", &GetScript),
         class_<math::Vec2>("Vec2")
             .def(constructor<>())
             .def(constructor<float, float>())
             .def_readwrite("x", &math::Vec2::x)
             .def_readwrite("y", &math::Vec2::y)
             .def(luabind::self + luabind::other<const math::Vec2&>())
             .def(luabind::self - luabind::other<const math::Vec2&>())
             .def(luabind::self * float())
             .def(luabind::self / float())
             .def("Normalize", &NormalizeVec2)
             .def("MagSqr", &MagSqr2)
             .def("Magnitude", &Magnitude2),
         class_<math::Vec3>("Vec3")
             .def(constructor<>())
             .def(constructor<float, float, float>())
             .def_readwrite("x", &math::Vec3::x)
             .def_readwrite("y", &math::Vec3::y)
             .def_readwrite("z", &math::Vec3::z)
             .def("Normalize", &NormalizeVec3)
             .def("MagSqr", &MagSqr3)
             .def("Magnitude", &Magnitude3),
         class_<math::Vec4>("Vec4").def(constructor<>()).def(constructor<float, float, float, float>()),
         class_<math::Ramp>("FloatRamp")
             .def("AddValue", &RampAddValue)
             .def("GetValue", &RampGetValue)
             .def("Recalc", &RampRecalc),
         def("ConvertAnimations", &ConvertAnimations), def("FormatCommaNumber", &GameScript::FormatCommaNumber),
         def("ResetFonts", &GameScript::ResetFonts), def("SetLocale", &GameScript::SetLocale),
         def("ForceRedraw", &GameScript::ForceRedraw), def("StartPlayTestSound", &StartPlayTestSound),
         def("ForceSave", &GameScript::ForceSave), def("ReloadImages", &ReloadImages),
         def("ToggleFilter", &GameScript::ToggleFilter), def("TakeScreenshot", &GameScript::TakeScreenshot),
         def("SetFontColorMask", &GameScript::SetFontColorMask), def("SetFontBorder", &GameScript::SetFontBorder),
         def("ResizeFont", &GameScript::ResizeFont), def("CreateFont", &GameScript::CreateFont),
         def("IsFullscreenMode", &GameScript::IsFullscreenMode), def("WindowedMode", &GameScript::WindowedMode),
         def("FullScreenMode", &GameScript::FullScreenMode), def("HardQuitGame", &GameScript::HardQuitGame),
         def("LoadDefaultLanguage", &GameScript::LoadDefaultLanguage), def("LoadLanguage", &GameScript::LoadLanguage)];

  // The profile store is registered just when an application exists. Create the application before
  // calling this: a later call on the same state stops at the "Script" check and would not add it.
  if (GameApp::Get()) GameRMS::RegisterLua(L);
  // These run after the module above, so the value classes and engine globals are already in the
  // state when the other modules register. Some take the wrapper and some the raw Lua state; both
  // refer to the same one.
  script::RegisterFileList(state);
  ui::RegisterUIManager(state);
  audio::Audio::RegisterLua(L);
  gameflow::RegisterGameFlowScript(L);
  vfs::RegisterArchiveLua(L);
}
