// The script class "VDABuilding": every method on several kinds, and a handle outliving its building.
#include <gtest/gtest.h>

#include <luabind/luabind.hpp>

#include "engine/script/scripthelper.h"
#include "game/buildings/building_lua.h"
#include "tests/game/world/island_fixture.h"

namespace island_test {
namespace {

// Places three ordinary buildings and one typeless one, hands their script handles to a Lua state
// in the global table "list", and compares what the script reads back with fixed strings. The same
// handles are then used again after one building is removed and after the island itself is
// destroyed. The Lua state is shared by all these steps, so the later chunks reuse the handles
// stored at the start.
TEST_F(IslandTest, ScriptClassAnswersForEveryKindAndForgetsGoneBuildings) {
  Paint({"==========", "..........", ".........."});
  VDABuilding* workshop = Place("Workshop", 0, 1);
  VDABuilding* cafe = Place("Cafe", 3, 1);
  VDABuilding* cabin = Place("Cabin", 6, 1);
  auto plain = std::make_unique<VDABuilding>(island.get());  // a record with no valid type
  plain->SetPosition(20, 20);
  VDABuilding* odd = island->AddBuilding(std::move(plain));
  cafe->working = true;
  cabin->constructing = true;
  island->RefreshBuildingStates(true);

  script::StatePtr state = script::CreateState();
  ASSERT_NE(state, nullptr);
  lua_State* L = state->GetCState();
  RegisterBuildingScript(L);
  // Keeps a second reference to the class table, so that rawequal can later tell whether
  // registering again replaced it.
  ASSERT_EQ(state->RunString("Mine = VDABuilding", nullptr), luakit::RunResult::Ok);
  RegisterBuildingScript(L);  // a state that has the class keeps it
  luabind::globals(L)["list"] = luabind::newtable(L);
  int i = 1;
  // Keys start at 1 because ipairs does: workshop is list[1], cafe list[2], cabin list[3], odd
  // list[4].
  for (VDABuilding* b : {workshop, cafe, cabin, odd}) luabind::globals(L)["list"][i++] = MakeScriptBuilding(*b);
  std::string error;
  ASSERT_EQ(state->RunString(R"(
    same = rawequal(Mine, VDABuilding)
    out = {}
    for i, b in ipairs(list) do
      out[i] = table.concat({ b:GetName(), b:GetDesc(), tostring(b:GetCost("Gold")), tostring(b:GetCost("Wood")),
                              b:GetType(), tostring(b:IsComplete()), tostring(b:IsDestroying()),
                              tostring(b:IsWorking()), tostring(b:CheckWorkshopConnection()),
                              tostring(b:CheckWorkforceAvailable(false)) }, "|")
    end
  )",
                             &error),
            luakit::RunResult::Ok)
      << error;
  EXPECT_TRUE(state->GetGlobal("same").GetBoolean());
  luabind::object out = luabind::globals(L)["out"];
  // Fields follow the order of the table.concat call; the cabin's first false comes from
  // constructing, the cafe's third boolean from working.
  const std::string expect[] = {
      "Workshop|WORKSHOP|100|0|workshop|true|false|false|true|true",
      "Cafe|CAFE|40|0|eatery|true|false|true|true|true",
      "Cabin|CABIN|50|0|cabin|false|false|false|true|true",
      "||0|0||true|false|false|false|true",
  };
  for (int k = 0; k < 4; ++k) EXPECT_EQ(luabind::object_cast<std::string>(out[k + 1]), expect[k]) << k;

  // The cafe goes; a script still holding it gets nothing done and a log line, never the old object.
  island->RemoveBuilding(cafe);
  // RemoveBuilding alone can leave the building listed for a while, so the dead are swept before
  // the script asks again.
  island->RemoveDeadObjects();
  ASSERT_EQ(state->RunString(R"(
    local b = list[2]
    gone = b:GetName() .. tostring(b:IsComplete()) .. tostring(b:Destroy()) .. tostring(b:GetCost("Gold"))
  )",
                             &error),
            luakit::RunResult::Ok)
      << error;
  // An empty name, two false results and a cost of 0, joined without separators.
  EXPECT_EQ(state->GetGlobal("gone").GetString(), "falsefalse0");
  EXPECT_EQ(log().Count("the building is gone"), 4);
  // So is a whole island.
  island.reset();
  ASSERT_EQ(state->RunString("after = list[1]:GetType()", &error), luakit::RunResult::Ok) << error;
  EXPECT_EQ(state->GetGlobal("after").GetString(), "");
}

}  // namespace
}  // namespace island_test
