// Script class "BGScene".
#include <luabind/luabind.hpp>

#include "engine/anim/scenes/bg_scene.h"

namespace background {

void RegisterBGSceneScript(lua_State* L) {
  using luabind::class_;
  luabind::module(L)[class_<BGScene>("BGScene")
                         .def("SetBackground", &BGScene::SetBackground)
                         .def("Save", &BGScene::ScriptSave)
                         .def("Load", &BGScene::ScriptLoad)];
}

}  // namespace background
