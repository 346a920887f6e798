// The story screen's script class and its globals.
#include <luabind/luabind.hpp>

#include "engine/anim/scenes/bg_editor.h"
#include "engine/gameflow/game_flow_manager.h"
#include "game/screens/cutscene_state.h"

namespace {

// Scripts hold a token and reach the screen through the flow on every call: a script keeping it
// past the flow's end reaches nothing.
struct CutSceneScript {};

// Looks the screen up by its flow name "story" on every call. The result is null when no flow is
// active, and also when the state found is of another type, because the cast then fails.
VDACutSceneState* LiveStory() {
  gameflow::GameFlowManager* flow = gameflow::GameFlowManager::Active();
  return flow ? dynamic_cast<VDACutSceneState*>(flow->FindState("story")) : nullptr;
}

void ResetScript(const CutSceneScript&) {
  if (VDACutSceneState* s = LiveStory()) s->Reset();
}
void SetStartPageScript(const CutSceneScript&, const std::string& page) {
  if (VDACutSceneState* s = LiveStory()) s->SetStartPage(page);
}
// False covers three cases alike: no live screen, an empty page name, or a story that did not go
// to the page.
bool SetPageScript(const CutSceneScript&, const std::string& page) {
  VDACutSceneState* s = LiveStory();
  return s && s->SetPage(page);
}
// True means only that there was a story to step. It does not tell whether the page changed, since
// the screen drops no hint of that.
bool NextPageScript(const CutSceneScript&) {
  VDACutSceneState* s = LiveStory();
  return s && s->NextPage();
}
bool PrevPageScript(const CutSceneScript&) {
  VDACutSceneState* s = LiveStory();
  return s && s->PrevPage();
}
void EndSceneScript(const CutSceneScript&) {
  if (VDACutSceneState* s = LiveStory()) s->EndScene();
}

// Pushes exactly one value on either path, the token or nil, which is why the result count is a
// constant 1. Scripts can test for nil before calling methods on it.
int GetCutSceneState(lua_State* L) {
  if (LiveStory())
    luabind::object(L, CutSceneScript()).push(L);
  else
    lua_pushnil(L);
  return 1;
}

// The pointer belongs to the story loaded now. A reload replaces that story, so a script has to
// ask again afterwards.
background::BGEditor* EditorOfStory() {
  VDACutSceneState* s = LiveStory();
  return s && s->Story() ? s->Story()->scene.Editor.get() : nullptr;
}

}  // namespace

void RegisterCutSceneState(lua_State* L) {
  if (!L) return;
  // The class and the editor function are registered together, once per Lua state: a repeated call
  // finds the global set and skips both. The plain function below is simply set again.
  if (luabind::type(luabind::globals(L)["VDACutSceneState"]) == LUA_TNIL)
    luabind::module(L)[luabind::class_<CutSceneScript>("VDACutSceneState")
                           .def("Reset", &ResetScript)
                           .def("SetStartPage", &SetStartPageScript)
                           .def("SetPage", &SetPageScript)
                           .def("NextPage", &NextPageScript)
                           .def("PrevPage", &PrevPageScript)
                           .def("EndScene", &EndSceneScript),
                       luabind::def("GetBGEditorFromCutScene", &EditorOfStory)];
  lua_register(L, "GetCutSceneState", &GetCutSceneState);
}
