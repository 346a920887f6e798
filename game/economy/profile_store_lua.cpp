// The profile globals scripts use: values, resource prices, player level, sandbox and hint
// switches, level statuses and saved islands of the current profile.
#include <luabind/luabind.hpp>

#include <cmath>

#include "game/economy/profile_store.h"
#include "lua.hpp"

namespace {

// Script numbers are doubles: only whole values 0..2999 name a profile value.
int Index(double index) {
  // The range test is phrased as a positive so that NaN fails it too, and it comes before the cast
  // because converting an out-of-range double to int is undefined. 33.0 gives 33; 2.5 has the
  // floor 2 and gives -1.
  if (!(index >= 0.0 && index < rms::kValueCount) || std::floor(index) != index) return -1;
  return static_cast<int>(index);
}

// Returns 0 without a store, a valid profile or a usable index, so a script cannot tell those
// cases from a stored 0.
int GetValue(double index) {
  VDAGameRMS* s = GetGameRMS();
  const int i = Index(index);
  return s && i >= 0 && s->ProfileValid() ? s->GetInt(i) : 0;
}
void SetValue(double index, int value) {
  VDAGameRMS* s = GetGameRMS();
  const int i = Index(index);
  // A write that fails the tests GetValue makes is dropped without an error to the script.
  if (s && i >= 0 && s->ProfileValid()) s->SetInt(i, value);
}
int GetPrice(const std::string& name) {
  // No store gives -1, the same answer the store has for a name without a price.
  VDAGameRMS* s = GetGameRMS();
  return s ? s->GetResourcePrice(name) : -1;
}
void SetPrice(const std::string& name, int value) {
  if (VDAGameRMS* s = GetGameRMS()) s->SetResourcePrice(name, value);
}
int GetGameLevel() { return GetValue(profile_value::kPlayerLevel); }
void SetGameLevel(int level) { SetValue(profile_value::kPlayerLevel, level); }
bool IsSandbox() { return GetValue(profile_value::kSandbox) > 0; }
void SetSandbox(bool on) { SetValue(profile_value::kSandbox, on ? 1 : 0); }
bool IsHintEnabled() { return GetValue(profile_value::kHintsOn) > 0; }
void SetHintEnabled(bool on) { SetValue(profile_value::kHintsOn, on ? 1 : 0); }
int ScriptGetLevelStatus(const std::string& level) {
  VDAGameRMS* s = GetGameRMS();
  return s ? s->GetLevelStatus(level) : 0;
}
void ScriptSetLevelStatus(const std::string& level, int value) {
  if (VDAGameRMS* s = GetGameRMS()) s->SetLevelStatus(level, value);
}
std::string ScriptGetLevelMode(const std::string& level) {
  VDAGameRMS* s = GetGameRMS();
  return s ? s->GetLevelMode(level) : std::string();
}
void DeleteLevelData(const std::string& level) {
  if (VDAGameRMS* s = GetGameRMS()) s->DeleteLevelState(level);
}

}  // namespace

void VDAGameRMS::RegisterScript(lua_State* L) {
  if (!L) return;
  // This one global stands for the whole set, since a single module call registers them all. The
  // pop takes the looked-up value off again, so the stack is left as it was found.
  lua_getglobal(L, "GetLevelStatus");
  const bool present = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (present) return;
  // A luabind module without a name puts its functions among the script's globals, which is where
  // the lookup above searches.
  luabind::module(L)[luabind::def("GetInt", &GetValue), luabind::def("SetInt", &SetValue),
                     luabind::def("GetResourcePrice", &GetPrice), luabind::def("SetResourcePrice", &SetPrice),
                     luabind::def("GetGameLevel", &GetGameLevel), luabind::def("SetGameLevel", &SetGameLevel),
                     luabind::def("IsSandbox", &IsSandbox), luabind::def("SetSandbox", &SetSandbox),
                     luabind::def("IsHintEnabled", &IsHintEnabled), luabind::def("SetHintEnabled", &SetHintEnabled),
                     luabind::def("GetLevelStatus", &ScriptGetLevelStatus), luabind::def("SetLevelStatus", &ScriptSetLevelStatus),
                     luabind::def("GetLevelMode", &ScriptGetLevelMode), luabind::def("DeleteLevelData", &DeleteLevelData)];
}
