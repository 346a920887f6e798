// Script class "GameFlowManager" and the flow's globals: GoState, JumpState, DelayScript,
// GetCurrentState, GetLastState, AddGameScreen and SetTransitionEffect.
#include <luabind/luabind.hpp>

#include <memory>
#include <string>

#include "engine/core/base/log/log.h"
#include "engine/gameflow/game_flow_manager.h"
#include "engine/gameflow/ui_state.h"
#include "lua.hpp"

namespace gameflow {
namespace {

// Script numbers are doubles: NaN and values past a float's range would make the delay meaningless.
float Seconds(double value) {
  if (!(value > 0.0)) return 0.0f;
  return value > 1.0e6 ? 1.0e6f : static_cast<float>(value);
}

void GoState(const std::string& name, double delay) { GameFlowManager::Instance().GoState(name, Seconds(delay)); }
void JumpState(const std::string& name) { GameFlowManager::Instance().GoState(name, 0.0f); }
void DelayScript(const std::string& text, double delay) {
  GameFlowManager::Instance().DelayScript(text, Seconds(delay));
}
std::string GetCurrentState() { return GameFlowManager::Instance().GetCurrentStateName(); }
std::string GetLastState() { return GameFlowManager::Instance().GetLastStateName(); }

void AddGameScreen(const std::string& name, const std::string& panelFile, const std::string& enterScript,
                   const std::string& exitScript) {
  GameFlowManager& flow = GameFlowManager::Instance();
  flow.AddState(name, std::make_unique<UIState>(flow.camera, panelFile, enterScript, exitScript));
  LOG_COMMENT("Adding screen " << name << " from file " << panelFile);
}

void SetTransitionEffect(const std::string& effect, const std::string& nextState, const std::string& text) {
  GameFlowManager::Instance().transitions.Start(effect, nextState, text);
}

}  // namespace

void RegisterGameFlowScript(lua_State* L) {
  // The engine's script registration includes this; luabind refuses a class registered twice.
  if (luabind::type(luabind::globals(L)["GameFlowManager"]) != LUA_TNIL) return;
  using luabind::class_;
  using luabind::def;
  luabind::module(L)[class_<GameFlowManager>("GameFlowManager").def("IsActive", &GameFlowManager::IsActive),
                     def("GoState", &GoState), def("JumpState", &JumpState), def("DelayScript", &DelayScript),
                     def("GetCurrentState", &GetCurrentState), def("GetLastState", &GetLastState),
                     def("AddGameScreen", &AddGameScreen), def("SetTransitionEffect", &SetTransitionEffect)];
}

}  // namespace gameflow
