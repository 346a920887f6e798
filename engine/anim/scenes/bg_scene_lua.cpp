// Script class "BGScene".
#include <luabind/luabind.hpp>

#include "engine/anim/scenes/bg_scene.h"
#include "engine/script/scripthelper.h"

namespace background {
namespace {

bool SaveInGameFolder(BGScene& scene, const std::string& name) {
  return script::MayWriteFromScript(name, "BGScene:Save") && scene.ScriptSave(name);
}

}  // namespace

void RegisterBGSceneScript(lua_State* L) {
  // The game's script interface brings it too; luabind refuses a class registered twice.
  if (luabind::type(luabind::globals(L)["BGScene"]) != LUA_TNIL) return;
  using luabind::class_;
  luabind::module(L)[class_<BGScene>("BGScene")
                         .def("SetBackground", &BGScene::SetBackground)
                         .def("Save", &SaveInGameFolder)
                         .def("Load", &BGScene::ScriptLoad)];
}

}  // namespace background
