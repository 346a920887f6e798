// Script bindings of the profile store: the class "GameRMS" and the global GetRMS.
#include <luabind/luabind.hpp>

#include "engine/core/app/profile/game_rms.h"
#include "lua.hpp"

namespace {

// luabind needs one signature per name; these pin the ones scripts see.
bool BindAddProfile(GameRMS& store, const std::string& name, const std::string& language, const std::string& location) {
  // Luabind reads the parameter list from the function pointer, and default arguments are not part
  // of a pointer's type. A script therefore has to pass all three strings, as in
  // store:AddProfile(name, language, location); a call with fewer matches no signature and raises
  // a Lua error.
  return store.AddProfile(name, language, location);
}
// The store comes first as a plain reference, which lets luabind register a free function as a
// method: the object before the colon in Lua fills it.
bool BindIsValidProfileName(GameRMS& store, const std::string& name) { return store.IsValidProfileName(name); }
std::string BindGetLanguage(const GameRMS& store) { return store.GetLanguage(); }
// The index goes through as the script gave it, with no range check here, so what an out-of-range
// value yields is decided by GetLanguageFromID alone.
std::string BindGetLanguageFromID(const GameRMS& store, int index) { return store.GetLanguageFromID(index); }

}  // namespace

// Needs a state on which luabind::open has already run, and must come before the first script that
// calls GetRMS. With no name given to module, both entries land in Lua's global table. The quoted
// names are what scripts call, so renaming a C++ method is harmless while changing its string
// breaks them. A method bound directly by its address stops compiling once it gains an overload;
// give it a Bind function above instead.
void GameRMS::RegisterLua(lua_State* L) {
  // A null state registers nothing and reports nothing.
  if (!L) return;
  // No constructor: the application owns the one store, Lua never deletes it.
  luabind::module(L)[luabind::class_<GameRMS>("GameRMS")
                         .def("Load", &GameRMS::Load)
                         .def("Save", &GameRMS::Save)
                         .def("Reset", &GameRMS::Reset)
                         .def("IsUseFullscreenEnabled", &GameRMS::IsUseFullscreenEnabled)
                         .def("SetUseFullscreenEnabled", &GameRMS::SetUseFullscreenEnabled)
                         .def("GetSoundVolume", &GameRMS::GetSoundVolume)
                         .def("SetSoundVolume", &GameRMS::SetSoundVolume)
                         .def("GetMusicVolume", &GameRMS::GetMusicVolume)
                         .def("SetMusicVolume", &GameRMS::SetMusicVolume)
                         .def("IsOpen", &GameRMS::IsOpen)
                         .def("IsCleared", &GameRMS::IsCleared)
                         .def("SetOpen", &GameRMS::SetOpen)
                         .def("GetScore", &GameRMS::GetScore)
                         .def("SetScore", &GameRMS::SetScore)
                         .def("GetRank", &GameRMS::GetRank)
                         .def("SetRank", &GameRMS::SetRank)
                         .def("IsCheating", &GameRMS::IsCheating)
                         .def("GetInt", &GameRMS::GetInt)
                         .def("SetInt", &GameRMS::SetInt)
                         .def("GetTrophyValue", &GameRMS::GetTrophyValue)
                         .def("SetTrophyValue", &GameRMS::SetTrophyValue)
                         .def("AddProfile", &BindAddProfile)
                         .def("SetProfile", &GameRMS::SetProfile)
                         .def("DeleteProfile", &GameRMS::DeleteProfile)
                         .def("GetProfileC", &GameRMS::GetProfileC)
                         .def("GetMaxProfileC", &GameRMS::GetMaxProfileC)
                         .def("GetCurrentProfile", &GameRMS::GetCurrentProfile)
                         .def("ProfileValid", &GameRMS::ProfileValid)
                         .def("GetName", &GameRMS::GetName)
                         .def("GetNameFromID", &GameRMS::GetNameFromID)
                         .def("GetLocation", &GameRMS::GetLocation)
                         .def("GetLocationFromID", &GameRMS::GetLocationFromID)
                         .def("GetLanguage", &BindGetLanguage)
                         .def("GetLanguageFromID", &BindGetLanguageFromID)
                         .def("SetLanguage", &GameRMS::SetLanguage)
                         .def("IsValidProfileName", &BindIsValidProfileName)
                         .def("ProfileNameExists", &GameRMS::ProfileNameExists),
                     luabind::def("GetRMS", &GameRMS::GetScriptInstance)];
}
