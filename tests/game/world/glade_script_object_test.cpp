// The island as scripts hold it: one object per island and state, and an object kept past its
// island's end does nothing but say so, whether or not its state closed first.
#include <gtest/gtest.h>
#include <luabind/luabind.hpp>

#include "game/world/glade.h"
#include "lua.hpp"
#include "tests/game/world/island_fixture.h"

namespace island_test {
namespace {

lua_State* NewState() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luabind::open(L);
  VDAGlade::RegisterScript(L);
  return L;
}

bool RunChunk(lua_State* L, const char* text) {
  const bool ok = luaL_dostring(L, text) == 0;
  if (!ok) lua_pop(L, 1);
  return ok;
}

TEST_F(IslandTest, AStateGetsOneObjectPerIsland) {
  lua_State* L = NewState();
  VDAGlade::PushScriptObject(L, island.get());
  VDAGlade::PushScriptObject(L, island.get());
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_pop(L, 2);
  VDAGlade other;
  VDAGlade::PushScriptObject(L, &other);
  VDAGlade::PushScriptObject(L, island.get());
  EXPECT_FALSE(lua_rawequal(L, -1, -2));
  lua_pop(L, 2);
  VDAGlade::PushScriptObject(L, nullptr);
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
  lua_close(L);
}

TEST_F(IslandTest, AnObjectKeptPastItsIslandDoesNothing) {
  lua_State* L = NewState();
  VDAGlade::PushScriptObject(L, island.get());
  lua_setglobal(L, "kept");
  ASSERT_TRUE(RunChunk(L, "speed = kept:GetGameSpeed()"));
  lua_getglobal(L, "speed");
  EXPECT_EQ(lua_tointeger(L, -1), VDAGlade::kDefaultSpeed);
  lua_pop(L, 1);

  island.reset();
  EXPECT_TRUE(RunChunk(L, "speed = kept:GetGameSpeed() kept:ToggleGameSpeed()"));
  lua_getglobal(L, "speed");
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
  EXPECT_TRUE(log().Contains("the island is gone"));
  // A new island is a new object; the kept one stays dead.
  island = std::make_unique<VDAGlade>();
  VDAGlade::PushScriptObject(L, island.get());
  lua_setglobal(L, "fresh");
  ASSERT_TRUE(RunChunk(L, "speed = fresh:GetGameSpeed() same = rawequal(fresh, kept)"));
  lua_getglobal(L, "same");
  EXPECT_FALSE(lua_toboolean(L, -1));
  lua_pop(L, 1);
  lua_close(L);
}

TEST_F(IslandTest, AStateClosedBeforeItsIslandIsLeftAlone) {
  lua_State* L = NewState();
  VDAGlade::PushScriptObject(L, island.get());
  lua_setglobal(L, "kept");
  lua_close(L);
  island.reset();  // reaches no closed state
  lua_State* again = NewState();
  island = std::make_unique<VDAGlade>();
  VDAGlade::PushScriptObject(again, island.get());
  EXPECT_FALSE(lua_isnil(again, -1));
  lua_pop(again, 1);
  lua_close(again);
}

}  // namespace
}  // namespace island_test
