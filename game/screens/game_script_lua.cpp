// The game's master script registration: the classes of the game's own code, the class
// "GameState" and the globals that reach the running level.
#include "game/screens/game_script.h"

#include <luabind/luabind.hpp>
#include <string>

#include "engine/anim/scenes/bg_editor.h"
#include "engine/anim/scenes/bg_scene.h"
#include "engine/audio/audio.h"
#include "engine/core/base/log/log.h"
#include "engine/gameflow/game_flow_manager.h"
#include "game/buildings/building_lua.h"
#include "game/economy/blueprints.h"
#include "game/economy/goals.h"
#include "game/economy/resources.h"
#include "game/economy/statistics.h"
#include "game/economy/upgrades.h"
#include "game/screens/game_state.h"
#include "game/screens/help.h"
#include "game/shell/constants.h"
#include "game/world/glade.h"
#include "lua.hpp"

namespace {

// What scripts hold for the game state: nothing but the way to it. Each call looks the state up
// again, so an object kept across anything still reaches the live state or fails softly.
struct GameStateScript {};

// Looks the state up by name through the active flow manager on every call, so the pointer is good
// for the current call only and must not be stored. It may be null, which each caller tests; the
// text passed in serves only the log line.
VDAGameState* Live(const char* call) {
  VDAGameState* game = CurrentGameState();
  if (!game) LOG_WARNING("GameState:" << call << " called without a game state; ignored");
  return game;
}

void SetGameState(const GameStateScript&, const std::string& name) {
  if (VDAGameState* g = Live("SetGameState")) g->SetGameState(name);
}
// Also true while the host reports itself inactive, whatever mode a script last set. Without a
// game state the answer is false, after the warning.
bool IsPaused(const GameStateScript&) {
  VDAGameState* g = Live("IsPaused");
  return g && g->IsPaused();
}
void ShutdownLevel(const GameStateScript&) {
  if (VDAGameState* g = Live("ShutdownLevel")) g->RequestShutdownLevel();
}
// Only queues the name; the state works through its requests in the order made. Either order with
// a shutdown keeps a level that loads: shutdown then load "a" ends with the island of "a", and
// load "a" then shutdown finds the level still fresh, clears that flag and leaves the island
// standing.
void LoadLevel(const GameStateScript&, const std::string& name) {
  if (VDAGameState* g = Live("LoadLevel")) g->RequestLoadLevel(name);
}
// With a game state but no island the call is dropped without a log line, because the warning
// covers only the missing state.
void AddVisiblePanel(const GameStateScript&, const std::string& name, const std::string& command, bool modal) {
  if (VDAGameState* g = Live("AddVisiblePanel")) g->AddVisiblePanel(name, command, modal);
}
void RemoveVisiblePanel(const GameStateScript&, const std::string& name) {
  if (VDAGameState* g = Live("RemoveVisiblePanel")) g->RemoveVisiblePanel(name);
}
void ClearVisiblePanels(const GameStateScript&, bool runCommands) {
  if (VDAGameState* g = Live("ClearVisiblePanels")) g->ClearVisiblePanels(runCommands);
}
void ToggleFPS(const GameStateScript&) {
  if (VDAGameState* g = Live("ToggleFPS")) g->ToggleFPS();
}

// "GetGame": the object while the state exists, nil otherwise.
int GetGame(lua_State* L) {
  if (!CurrentGameState()) {
    lua_pushnil(L);
    return 1;
  }
  // Luabind can push this object only once its class is known to the Lua state, so "GameState" has
  // to be registered before a script calls this.
  luabind::object(L, GameStateScript()).push(L);
  return 1;
}

// A null pointer reaches the script as nil, so scripts can test the result.
audio::Audio* GetAudio() {
  gameflow::GameFlowManager* flow = gameflow::GameFlowManager::Active();
  return flow ? flow->audio : nullptr;
}

background::BGScene* SceneOfGame() {
  IslandView* island = CurrentIsland();
  return island ? island->GetBGScene() : nullptr;
}

// The scene keeps ownership of the editor: the script gets a bare pointer that must not be used
// after the scene has gone.
background::BGEditor* EditorOfGame() {
  background::BGScene* scene = SceneOfGame();
  return scene ? scene->Editor.get() : nullptr;
}

// Returning 1 tells Lua that one value is on the stack, so both branches have to leave exactly one
// there.
int GetGlade(lua_State* L) {
  if (IslandView* island = CurrentIsland())
    island->PushScriptObject(L);
  else
    lua_pushnil(L);
  return 1;
}

int GetGoals(lua_State* L) {
  if (IslandView* island = CurrentIsland())
    island->PushGoals(L);
  else
    lua_pushnil(L);
  return 1;
}

// Reading a missing global gives nil rather than an error. Whatever already holds the name counts
// as registered, not just a class.
bool Registered(lua_State* L, const char* name) { return luabind::type(luabind::globals(L)[name]) != LUA_TNIL; }

}  // namespace

void RegisterGameScript(lua_State* L) {
  if (!L) return;
  VDAResource::Register(L);
  VDAUpgrades::Register(L);
  VDAConstants::Register(L);
  VDAStatistics::Register(L);
  VDAGoalManager::Register(L);
  VDAGlade::RegisterScript(L);
  RegisterHelp(L);
  VDABlueprints::Register(L);
  RegisterBuildingScript(L);
  // The check lets this function run again on the same Lua state without defining the class twice.
  if (!Registered(L, "GameState")) {
    luabind::module(L)[luabind::class_<GameStateScript>("GameState")
                           .def("SetGameState", &SetGameState)
                           .def("IsPaused", &IsPaused)
                           .def("ShutdownLevel", &ShutdownLevel)
                           .def("LoadLevel", &LoadLevel)
                           .def("AddVisiblePanel", &AddVisiblePanel)
                           .def("RemoveVisiblePanel", &RemoveVisiblePanel)
                           .def("ClearVisiblePanels", &ClearVisiblePanels)
                           .def("ToggleFPS", &ToggleFPS)];
  }
  if (!Registered(L, "Audio")) audio::Audio::RegisterLua(L);
  if (!Registered(L, "BGScene")) background::RegisterBGSceneScript(L);
  // The background editor has no script methods; scripts only test it against nil.
  if (!Registered(L, "BGEditor")) luabind::module(L)[luabind::class_<background::BGEditor>("BGEditor")];
  luabind::module(L)[luabind::def("GetAudio", &GetAudio), luabind::def("GetBGSceneFromGame", &SceneOfGame),
                     luabind::def("GetBGEditorFromGame", &EditorOfGame)];
  // These three push their own result, an object or nil, so they are registered as plain Lua C
  // functions instead of through luabind's return conversion.
  lua_register(L, "GetGlade", &GetGlade);
  lua_register(L, "GetGoals", &GetGoals);
  lua_register(L, "GetGame", &GetGame);
}
