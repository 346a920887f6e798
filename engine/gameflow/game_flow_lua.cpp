// Script class "GameFlowManager" and the flow's globals: GoState, JumpState, DelayScript,
// GetCurrentState, GetLastState, AddGameScreen and SetTransitionEffect; the content's boxes
// ShowPromptBox and ShowYesNoBox.
#include <luabind/luabind.hpp>

#include <memory>
#include <string>

#include "engine/core/base/log/log.h"
#include "engine/core/base/strings/str_man.h"
#include "engine/core/services/console/console.h"
#include "engine/gameflow/game_flow_manager.h"
#include "engine/gameflow/ui_popup.h"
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

// A box's text key: false with one line when there is none; one line, and the key shown as it
// stands, when the string table lacks it.
bool UsableTextKey(const char* box, const std::string& key) {
  if (key.empty()) {
    LOG_ERROR(box << " box asked for without a text key");
    return false;
  }
  if (!lang::StrMan::Instance().Find(key)) LOG_WARNING(box << " box text key " << key << " is not in the string table");
  return true;
}

// An answer's script text, run on the console as one chunk of its own when the answer is given.
PopupCallback RunOnAnswer(const std::string& script) {
  if (script.empty()) return nullptr;
  return [script](int32_t, ui::UIWidget*) {
    if (console::Console* console = console::Console::Active()) console->Do(script);
  };
}

bool ShowPromptBox(const std::string& key, const std::string& message) {
  if (!UsableTextKey("Prompt", key)) return false;
  return UIPopupManager::Instance().ShowPrompt(key, message, "OK", nullptr);
}

bool ShowYesNoBox(const std::string& key, const std::string& yesScript, const std::string& noScript) {
  if (!UsableTextKey("Yes/No", key)) return false;
  return UIPopupManager::Instance().ShowYesNo(key, RunOnAnswer(yesScript), RunOnAnswer(noScript));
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
                     def("AddGameScreen", &AddGameScreen), def("SetTransitionEffect", &SetTransitionEffect),
                     def("ShowPromptBox", &ShowPromptBox), def("ShowYesNoBox", &ShowYesNoBox)];
}

}  // namespace gameflow
