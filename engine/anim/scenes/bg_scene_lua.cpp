// Script class "BGScene".
#include <luabind/luabind.hpp>

#include "engine/anim/scenes/bg_scene.h"

namespace background {

void RegisterBGSceneScript(lua_State* L) {
  // The game's script interface brings it too; luabind refuses a class registered twice.
  if (luabind::type(luabind::globals(L)["BGScene"]) != LUA_TNIL) return;
  using luabind::class_;
  luabind::module(L)[class_<BGScene>("BGScene")
                         .def("SetBackground", &BGScene::SetBackground)
                         .def("Save", &BGScene::ScriptSave)
                         .def("Load", &BGScene::ScriptLoad)];
}

}  // namespace background
