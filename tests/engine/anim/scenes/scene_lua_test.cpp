// The script class "BGScene" on a script state.
#include <gtest/gtest.h>
#include <luabind/luabind.hpp>

#include "engine/anim/scenes/bg_scene.h"
#include "engine/script/scripthelper.h"

namespace {

// The game's interface brings the class and the application registers it again: the second call
// must be harmless, and the class stays usable.
TEST(SceneScript, RegisteringTheClassTwiceIsHarmless) {
  script::StatePtr state = script::CreateState();
  lua_State* L = state->GetCState();
  luabind::open(L);
  background::RegisterBGSceneScript(L);
  background::RegisterBGSceneScript(L);
  EXPECT_EQ(luabind::type(luabind::globals(L)["BGScene"]), LUA_TUSERDATA);
}

}  // namespace
