// The island's script class "VDAGlade", and "VDACritter", the critters the island hands to scripts.
// Methods that reach the display, the notices or the goals act through the island's hooks; an
// island without one logs the call and does nothing.
#include <luabind/luabind.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/base/log/log.h"
#include "engine/core/services/input/input.h"
#include "game/buildings/building.h"
#include "game/buildings/building_lua.h"
#include "game/tables/building_data.h"
#include "game/economy/blueprints.h"
#include "game/economy/consultants.h"
#include "game/economy/game_mode.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"
#include "game/economy/upgrades.h"
#include "game/world/glade.h"
#include "game/world/critter.h"
#include "game/world/glade_save.h"
#include "game/world/tile.h"
#include "engine/script/scripthelper.h"
#include "lua.hpp"

namespace {

using G = VDAGlade;

void Missing(const char* method) {
  LOG_COMMENT("VDAGlade:" << method << " has nothing to act on yet; ignored");
}

// A 1-based index from a script: whole numbers 1..count only; anything else is logged.
int SlotFromScript(const char* method, double index, int count) {
  // The test is written as a negated "inside the range", because a NaN fails both comparisons and
  // so is refused too. Callers take the index as a double so that a fraction reaches this check
  // instead of being cut off in conversion. With count 6, 6 gives 5, while 0, 7 and 2.5 are
  // logged.
  if (!(index >= 1.0 && index <= count) || std::floor(index) != index) {
    LOG_WARNING("VDAGlade:" << method << ": index " << std::to_string(index) << " is not 1.." << count << "; ignored");
    // Accepted indices start at 0, so callers can treat any negative result as a refusal.
    return -1;
  }
  return static_cast<int>(index) - 1;
}

// These shared bodies let a script call resolve and get a fixed answer without a log line. luabind
// matches a call against the C++ parameters, hence one body for each argument shape and result
// type.
void Nothing(G&) {}
void NothingS(G&, const std::string&) {}
void NothingSS(G&, const std::string&, const std::string&) {}
bool FalseS(G&, const std::string&) { return false; }
bool False(G&) { return false; }
int Zero(G&) { return 0; }

// The level editor saves through this into the developer folder.
bool BindSave(G& g, const std::string& file) {
  // The short circuit keeps Save from running at all unless the write check accepts the file name.
  return script::MayWriteFromScript(file, "Save", true) && g.Save(file);
}
bool BindLoad(G& g, const std::string& file) { return g.Load(file); }
std::string BindLevelName(G& g) { return g.LevelData() ? g.LevelData()->Name : std::string(); }
std::string WinMessage(G& g) { return g.LevelData() ? g.LevelData()->WinText : std::string(); }
// Without level data the music falls back to a named theme, where the name and win message fall
// back to an empty string.
std::string LevelMusic(G& g) { return g.LevelData() ? g.LevelData()->Music : std::string("theme_main"); }

void BindStartNewDay(G& g) { g.StartNewDay(); }
void BindOnLevelComplete(G& g, const std::string& next) { g.OnLevelComplete(next); }
void BindOnLevelSummaryComplete(G& g) { g.OnLevelSummaryComplete(); }
void BindBuildBuilding(G& g, const std::string& name) { g.BuildBuilding(name); }
void BindPlantJungles(G& g, const std::string& name) { g.PlantJungles(name); }
void BindStartTilling(G& g) { g.StartTilling(); }
void BindPlant(G& g, const std::string& crop) { g.Plant(crop); }
void BindSetDestroyBrush(G& g) { g.SetDestroyBrush(); }
void BindSetUprootBrush(G& g) { g.SetUprootBrush(); }
void BindSetChopWoodBrush(G& g) { g.SetChopWoodBrush(); }
void BindSetHarvestBrush(G& g) { g.SetHarvestBrush(); }
void BindSetRoadBrush(G& g) { g.SetRoadBrush(); }
void BindSetClearRoadBrush(G& g) { g.SetClearRoadBrush(); }

bool BindCheckBuildingReq(G& g, const std::string& name) { return g.CheckBuildingReq(name); }
bool BindCheckStaffingReq(G& g, const std::string& job) { return g.CheckStaffingReq(job); }
int BindGetBuildingCount(G& g, const std::string& name, const std::string& type, bool finished, bool upgrades) {
  return g.GetBuildingCount(name, type, finished, upgrades);
}
luabind::object GetCurrentBuilding(G& g, lua_State* L) {
  VDABuilding* b = g.CurrentBuilding();
  return b ? luabind::object(L, MakeScriptBuilding(*b)) : luabind::object();
}

bool UpgradeCurrentBuilding(G& g, const std::string& upgrade) {
  VDABuilding* b = g.CurrentBuilding();
  if (!b) return false;
  const bool done = UpgradeBuilding(*b, upgrade);
  // The upgrade can leave the building in a state where its staffing and coverage no longer hold,
  // so both are worked out again before the selection is rebuilt. Any other outcome leaves the
  // selection alone.
  if (b->removed || b->constructing || b->demolishing) {
    g.AssignWorkers();
    g.UpdateServiceCoverage(true);
    g.ClearSelection();
    // The selection was just cleared, and b is selected and clicked again only if the island still
    // lists it.
    if (g.HasBuilding(b)) {
      g.SelectObject(b);
      b->OnClick();
    }
  }
  return done;
}

// A critter as scripts hold it: its island and handle, looked up on every call, so one that has
// left the map answers nothing (logged) instead of being touched.
struct ScriptCritter {
  // A plain pointer that may outlive its island, so Get checks it before following it.
  VDAGlade* island = nullptr;
  util::Handle<VDAObject> handle;
  VDACritter* Get(const char* method) const {
    // The island check comes first: the handle table belongs to the island and may be read only
    // while that island is still the scripts' own.
    VDAObject* o = IsScriptIsland(island) ? island->ObjectHandles().Resolve(handle) : nullptr;
    if (!o) LOG_WARNING("VDACritter:" << method << "() -- the critter is gone; nothing done");
    // The cast needs no type test because GetCritter fills the handle from a VDACritter. A null
    // stays null through it, so every caller must test the result.
    return static_cast<VDACritter*>(o);
  }
};
std::string ScriptCritterName(const ScriptCritter& s) {
  const VDACritter* c = s.Get("GetName");
  return c ? c->name : std::string();
}
std::string ScriptCritterKind(const ScriptCritter& s) {
  const VDACritter* c = s.Get("GetKind");
  return c ? CritterKindName(c->critterKind) : std::string();
}
bool ScriptCritterRemoved(const ScriptCritter& s) {
  const VDACritter* c = s.Get("IsRemoved");
  // A critter that can no longer be resolved counts as removed, so a script waiting for it to
  // leave gets its answer.
  return !c || c->removed;
}

// The first critter of the kind that name gives; an unknown name finds none.
VDACritter* FirstOfKind(G& g, const std::string& name) {
  const int32_t kind = CritterKindFromName(name);
  if (kind == kCritterNone) return nullptr;
  // The removed flag is not looked at here, so a critter that FireCritter has marked is still
  // found by name for as long as it stays in the island's list.
  for (VDACritter* c : g.Critters())
    if (c->critterKind == kind) return c;
  return nullptr;
}

bool CritterExists(G& g, const std::string& name) { return FirstOfKind(g, name) != nullptr; }
void FireCritter(G& g, const std::string& name) {
  // Only the flag is set; nothing is erased or deleted here, so lists and handles stay intact
  // during the script call.
  if (VDACritter* c = FirstOfKind(g, name)) c->removed = true;
}
luabind::object GetCritter(G& g, const std::string& name, lua_State* L) {
  VDACritter* c = FirstOfKind(g, name);
  // The script receives the island and a handle, not the critter's address, which is what lets
  // ScriptCritter::Get notice a critter that has left.
  return c ? luabind::object(L, ScriptCritter{&g, c->handle}) : luabind::object();
}
// Selects the object and lets it answer the click, as a click on the map would.
void SelectAndClick(G& g, VDAObject& object) {
  g.ClearSelection(false);
  // The click is answered only when the island accepts the selection, and after it, so OnClick
  // runs with the object already selected.
  if (g.SelectObject(&object)) object.OnClick();
}
void GoToThatCritter(G& g, VDACritter& c, bool select) {
  // Aims at the middle of the critter rather than its corner: tileX 10 with width 2 gives tile 11.
  g.GoToPos(c.tileX + c.width / 2, c.tileY + c.height / 2);
  if (select) SelectAndClick(g, c);
}
// Shares its script name with GoToCritterById. luabind chooses by the arguments: a name and a flag
// come here, and a further id goes there.
void GoToCritter(G& g, const std::string& name, bool select) {
  if (VDACritter* c = FirstOfKind(g, name)) GoToThatCritter(g, *c, select);
}
// A portrait's own critter, by id. One that left since its portrait was drawn is not there to
// find, and no other critter of its kind stands in for it.
void GoToCritterById(G& g, const std::string& name, bool select, int id) {
  // The kind is checked along with the id, so an id that belongs to a critter of another kind does
  // not match.
  const int32_t kind = CritterKindFromName(name);
  for (VDACritter* c : g.Critters())
    if (c->critterKind == kind && !c->removed && id > 0 && c->id == static_cast<uint32_t>(id)) {
      GoToThatCritter(g, *c, select);
      return;
    }
  LOG_COMMENT("GoToCritter: no " << name << " with id " << id << " on the island");
}
void BindGoToPos(G& g, int x, int y) { g.GoToPos(x, y); }
void GoToBuildingPos(G& g, int x, int y, bool select) {
  VDABuilding* b = g.GetBuildingAt(x, y, false, select);
  if (!b) return;
  const math::Vec2 tile = g.TileSize();
  // The view is one world unit across, so taking 0.5 from the building's centre puts that centre
  // in the middle of the screen. With tileX 20, width 4 and tiles 0.05 wide, the centre is 22 *
  // 0.05 = 1.1 and the camera goes to 0.6, showing 0.6 to 1.6.
  g.SetCameraTarget(math::Vec2((static_cast<float>(b->tileX) + static_cast<float>(b->width) * 0.5f) * tile.x - 0.5f,
                               (static_cast<float>(b->tileY) + static_cast<float>(b->height) * 0.5f) * tile.y - 0.5f));
  if (select) SelectAndClick(g, *b);
}

// The fifth argument is accepted so that five-argument script calls match, and is then dropped.
void BindAddEvent(G& g, const std::string& kind, const std::string& click, const std::string& text,
              const std::string& icon, const std::string&) {
  g.AddEvent(kind, click, text, icon);
}
// The notice under the pointer: a click runs its script, a close only takes it away. The pointer is
// read where the click came from: the island's own copy stands still while something holds the
// island, and the notices are there to be clicked all the same.
void TakeNotice(G& g, bool runScript, const char* method) {
  if (NoticeSink* notices = g.Hooks().notices) {
    const math::Vec2 pointer = input::MouseManager::Instance().position;
    notices->TakeNoticeAt(pointer, runScript);
  } else {
    Missing(method);
  }
}
void EventClicked(G& g) { TakeNotice(g, true, "EventClicked"); }
void EventClosed(G& g) { TakeNotice(g, false, "EventClosed"); }

void OnMaxCapacityReached(G& g, const std::string& resource, int amount, int x, int y) {
  const int k = ResourceFromString(resource);
  const VDAResourceData* data = g.Resources().FindEntry(resource);
  // Both look-ups must know the resource, as the notice needs the kind to choose its text and the
  // data for its icon. An unknown name raises no notice.
  if (k == kResourceUnknown || !data) return;
  std::string click;
  // A -1 in either coordinate means there is no place to show, and the click then only opens the
  // prompt.
  if (x != -1 && y != -1) click = "GetGlade():GoToPos(" + std::to_string(x) + "," + std::to_string(y) + ");";
  VDAResource& r = g.Resources();
  // Wood gets its own text only when this amount would fill the store: 490 held plus 20 against a
  // capacity of 500 does, 400 plus 20 does not. The cast makes the sum 64-bit, so a large amount
  // cannot overflow it.
  const bool wood = k == kResourceWood &&
                    static_cast<int64_t>(amount) + r.GetResourceC(data->Name) >= r.GetWoodCapacity();
  const std::string key = wood ? "MAX_WOOD_REACHED" : "MAX_CAPACITY_REACHED";
  // The click is a Lua snippet, with any camera move ahead of the prompt. For ordinary goods at
  // 12, 7 it reads GetGlade():GoToPos(12,7);CreatePrompt('MAX_CAPACITY_REACHED_INFO', '').
  click += "CreatePrompt('" + key + "_INFO', '')";
  g.AddEvent("info", click, key, data->Icon);
}

bool AddUpgrade(G& g, const std::string& name) {
  const bool learned = GetUpgrades().AddUpgrade(name);
  // Only an upgrade that was really added touches the map. One of this type also ends the growth
  // delay already running on every tile, so its effect does not wait for old delays to run out.
  if (learned && ParseUpgradeType(name) == 3 && g.Tiles()) {
    VDATile* tiles = g.Tiles();
    for (int32_t i = 0; i < g.GridWidth() * g.GridHeight(); ++i) tiles[i].growthDelay = 0.0f;
  }
  return learned;
}

void SetupConsultantsUI(G& g) { g.Consultants().SetupConsultantsUI(); }
void DismissConsultant(G& g, double slot) {
  // The check here is for range and logging alone. The manager is passed the script's own 1-based
  // number, not the converted index.
  if (SlotFromScript("DismissConsultant", slot, VDAConsultantManager::kSlotCount) >= 0)
    g.Consultants().DismissFromScript(slot);
}
float GetConsultantDiscount(G& g, const std::string& name) { return g.Consultants().GetConsultantDiscount(name); }
// Build options: the scripts count the buttons 1..6, the HUD 0..5.
void ClearSelectBuildingUI(G& g) {
  if (IslandHud* hud = g.Hooks().hud)
    hud->ResetOptionButtons();
  else
    Missing("ClearSelectBuildingUI");
}
void SetSelectBuildingUI(G& g, double slot, const std::string& name) {
  constexpr int kOptionButtons = 6;
  // Turns the script's 1..6 into the HUD's 0..5 before the HUD is looked up, so a bad slot is
  // reported even on an island without one.
  const int index = SlotFromScript("SetSelectBuildingUI", slot, kOptionButtons);
  if (index < 0) return;
  if (IslandHud* hud = g.Hooks().hud)
    hud->SetOptionButton(index, name);
  else
    Missing("SetSelectBuildingUI");
}
bool BuildingNeedsBlueprint(G& g, const std::string& name) {
  // The answer is the reverse of ownership: true means the player still lacks the blueprint.
  // Without level data the base level is passed as -1.
  return !GetBlueprints().IsOwned(name, g.LevelData() ? g.LevelData()->BaseLevel : -1);
}
bool CheckBuildingCountLimit(G& g, const std::string& name) { return GetBuildingData().BelowMaxCount(name, g); }
bool BindIsDragging(G& g) { return g.IsDragging(); }
void BindSetGameSpeed(G& g, int speed) { g.SetGameSpeed(speed); }
int BindGetGameSpeed(G& g) { return g.GetGameSpeed(); }
void BindToggleGameSpeed(G& g) { g.ToggleGameSpeed(); }
bool BindCheckAvailableWorkers(G& g, int n, bool freeOnly) { return g.CheckAvailableWorkers(n, freeOnly); }
bool BindToggleRenderSpecialTiles(G& g) { return g.ToggleRenderSpecialTiles(); }
// A HUD goal line: the advisor explains that goal while it is open.
void GoalClicked(G& g, double line) {
  // The goal lines of the heads-up display; the largest stage has this many goals.
  constexpr int kGoalLines = 16;
  const int index = SlotFromScript("GoalClicked", line, kGoalLines);
  if (index < 0) return;
  IslandAdvisor* advisor = g.FrameHooks().advisor;
  // All three are needed: the goals supply the text, the advisor shows it, and the HUD holds the
  // line that was clicked. The test must stay ahead of the dereference of Goals() below.
  if (!g.Goals() || !g.Hooks().hud || !advisor) {
    Missing("GoalClicked");
    return;
  }
  const std::string advice = GoalLineAdvice(*g.Goals(), index);
  // A goal line that has no advice leaves the advisor as it was.
  if (!advice.empty()) advisor->ShowGoalAdvice(advice);
}
void EndTutorial(G& g) {
  // Quiet without an advisor: unlike GoalClicked, this writes no log line.
  if (IslandAdvisor* advisor = g.FrameHooks().advisor) advisor->EndTutorial();
}
void BindSetGameMode(G& g, const std::string& name) {
  if (IslandSaveBook* book = g.SaveBook())
    book->ReplaceGameMode(GameModeFromString(name));
  else
    Missing("SetGameMode");
}
void BindSetupLevelStart(G& g, bool fresh) { g.SetupLevelStart(fresh); }

}  // namespace

void VDAGlade::RegisterScript(lua_State* L) {
  if (!L) return;
  // The global's presence marks a state that already has both classes, so a repeated call returns
  // without registering them twice. The value is popped before either way out, leaving the
  // caller's stack as it was.
  lua_getglobal(L, "VDAGlade");
  const bool present = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (present) return;
  luabind::module(L)[luabind::class_<ScriptCritter>("VDACritter")
                         .def("GetName", &ScriptCritterName)
                         .def("GetKind", &ScriptCritterKind)
                         .def("IsRemoved", &ScriptCritterRemoved)];
  // No constructor: scripts reach the running island through GetGlade.
  luabind::module(L)[luabind::class_<VDAGlade>("VDAGlade")
                         .def("Save", &BindSave)
                         .def("Load", &BindLoad)
                         .def("SaveToRMS", &VDAGlade::SaveToRMS)
                         .def("LoadFromRMS", &VDAGlade::LoadFromRMS)
                         .def("SetupLevelStart", &BindSetupLevelStart)
                         .def("ShowLevelIntro", &Nothing)
                         .def("GetCurrentLevelName", &BindLevelName)
                         .def("GetCurrentWinMessage", &WinMessage)
                         .def("GetCurrentLevelMusic", &LevelMusic)
                         .def("StartNewDay", &BindStartNewDay)
                         .def("OnLevelComplete", &BindOnLevelComplete)
                         .def("OnLevelSummaryComplete", &BindOnLevelSummaryComplete)
                         .def("ClearCurrent", &Nothing)
                         .def("BuildBuilding", &BindBuildBuilding)
                         .def("PlantJungles", &BindPlantJungles)
                         .def("SetRecipe", &NothingS)
                         .def("IsResearchingRecipe", &FalseS)
                         .def("StartTilling", &BindStartTilling)
                         .def("Plant", &BindPlant)
                         .def("SetDestroyBrush", &BindSetDestroyBrush)
                         .def("SetUprootBrush", &BindSetUprootBrush)
                         .def("SetChopWoodBrush", &BindSetChopWoodBrush)
                         .def("SetHarvestBrush", &BindSetHarvestBrush)
                         .def("SetRoadBrush", &BindSetRoadBrush)
                         .def("SetClearRoadBrush", &BindSetClearRoadBrush)
                         .def("CheckBuildingReq", &BindCheckBuildingReq)
                         .def("CheckStaffingReq", &BindCheckStaffingReq)
                         .def("GetBuildingCount", &BindGetBuildingCount)
                         .def("GetCurrentBuilding", &GetCurrentBuilding)
                         .def("UpgradeCurrentBuilding", &UpgradeCurrentBuilding)
                         .def("CritterExists", &CritterExists)
                         .def("HireCritter", &FalseS)
                         .def("FireCritter", &FireCritter)
                         .def("GetCritter", &GetCritter)
                         .def("GoToCritter", &GoToCritter)
                         .def("GoToCritter", &GoToCritterById)
                         .def("CountEmptyHouses", &Zero)
                         .def("GoToPos", &BindGoToPos)
                         .def("GoToBuildingPos", &GoToBuildingPos)
                         .def("AddEvent", &BindAddEvent)
                         .def("EventClicked", &EventClicked)
                         .def("EventClosed", &EventClosed)
                         .def("OnMaxCapacityReached", &OnMaxCapacityReached)
                         .def("RefreshCapacity", &Nothing)
                         .def("AddUpgrade", &AddUpgrade)
                         .def("SetupConsultantsUI", &SetupConsultantsUI)
                         .def("DismissConsultant", &DismissConsultant)
                         .def("GetConsultantDiscount", &GetConsultantDiscount)
                         .def("ClearSelectBuildingUI", &ClearSelectBuildingUI)
                         .def("SetSelectBuildingUI", &SetSelectBuildingUI)
                         .def("BuildingNeedsBlueprint", &BuildingNeedsBlueprint)
                         .def("CheckBuildingCountLimit", &CheckBuildingCountLimit)
                         .def("SetTooltipText", &NothingSS)
                         .def("IsDragging", &BindIsDragging)
                         .def("SetGameSpeed", &BindSetGameSpeed)
                         .def("GetGameSpeed", &BindGetGameSpeed)
                         .def("ToggleGameSpeed", &BindToggleGameSpeed)
                         .def("CheckAvailableWorkers", &BindCheckAvailableWorkers)
                         .def("ToggleRenderSpecialTiles", &BindToggleRenderSpecialTiles)
                         .def("GoalClicked", &GoalClicked)
                         .def("HasTutorial", &False)
                         .def("StartTutorial", &Nothing)
                         .def("EndTutorial", &EndTutorial)
                         .def("SetGameMode", &BindSetGameMode)];
}

// Scripts can keep the island they were handed past its level. Each state gets one object per
// island, held in the state's registry; when the island goes, that object's methods are swapped
// for ones that log and do nothing, so a kept object never reaches a deleted island.
namespace {

// One row per pair of state and island. Both pointers are borrowed; ref is a registry reference
// that keeps the Lua object alive until ForgetScriptObjects releases it or the state closes.
struct HandedOut {
  lua_State* state;
  VDAGlade* island;
  int ref;
};

std::vector<HandedOut>& Handed() {
  static std::vector<HandedOut> list;
  return list;
}

// Its address keys, in each state's registry, the sentinel whose collection says the state closes.
const char kStateSentinel = 0;

// Runs as the sentinel's finalizer. Dropping the state's rows keeps ForgetScriptObjects from later
// calling into a closed state. The references need no release, since the registry goes with its
// state.
int ForgetState(lua_State* L) {
  std::vector<HandedOut>& list = Handed();
  list.erase(std::remove_if(list.begin(), list.end(), [L](const HandedOut& h) { return h.state == L; }), list.end());
  return 0;
}

// Returns no values, so a script that assigns the result of such a call gets nil.
int GoneMethod(lua_State* /*L*/) {
  LOG_WARNING("VDAGlade: the island is gone; nothing done");
  return 0;
}

int GoneIndex(lua_State* L) {
  // Metamethod look-ups (the finalizer's among them) find nothing.
  const char* key = lua_tostring(L, 2);
  // The second character is read only when the first is an underscore, so a short key is never
  // read past its end. A key that is not a string or number gives a null here and falls through to
  // GoneMethod.
  if (key && key[0] == '_' && key[1] == '_')
    lua_pushnil(L);
  else
    lua_pushcfunction(L, &GoneMethod);
  return 1;
}

void WatchState(lua_State* L) {
  // The key is an address, so no string or reference number in the registry can collide with it.
  lua_pushlightuserdata(L, const_cast<char*>(&kStateSentinel));
  lua_rawget(L, LUA_REGISTRYINDEX);
  const bool watched = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (watched) return;
  lua_pushlightuserdata(L, const_cast<char*>(&kStateSentinel));
  // A full userdata is used because Lua runs __gc for it. The registry holds it strongly, so it is
  // not collected before the state closes.
  lua_newuserdata(L, 1);
  lua_newtable(L);
  lua_pushcfunction(L, &ForgetState);
  // The finalizer must be in the table before lua_setmetatable, as newer Lua versions mark an
  // object for finalizing only if __gc is there at that moment.
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

}  // namespace

// Leaves exactly one value on the stack for any non-null state: nil, the object handed out before,
// or a new one.
void VDAGlade::PushScriptObject(lua_State* L, VDAGlade* island) {
  if (!L) return;
  if (!island) {
    lua_pushnil(L);
    return;
  }
  // Handing back the same object matters twice over: scripts see one identity for the island, and
  // ForgetScriptObjects has a single object per state to disarm.
  for (const HandedOut& h : Handed())
    if (h.state == L && h.island == island) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, h.ref);
      return;
    }
  // The watch is set before the row is added, so no row can be left behind by a state that closes.
  WatchState(L);
  // luabind is given a plain pointer, so the Lua object does not own the island and collecting it
  // deletes nothing.
  luabind::object(L, island).push(L);
  // luaL_ref pops the value it stores, so the copy goes to the registry and the original stays as
  // the result.
  lua_pushvalue(L, -1);
  Handed().push_back(HandedOut{L, island, luaL_ref(L, LUA_REGISTRYINDEX)});
}

// Must be called while the states in the list are still open. It disarms the island's object in
// each of them, then drops the rows.
void VDAGlade::ForgetScriptObjects(VDAGlade* island) {
  std::vector<HandedOut>& list = Handed();
  for (auto it = list.begin(); it != list.end();) {
    if (it->island != island) {
      ++it;
      continue;
    }
    lua_State* L = it->state;
    lua_rawgeti(L, LUA_REGISTRYINDEX, it->ref);
    // Pushes nothing when there is no metatable, so the pops that balance it belong inside this
    // block.
    if (lua_getmetatable(L, -1)) {
      // The object keeps its own finalizer, so what it holds is still freed with it.
      lua_newtable(L);
      // The stack is object, old metatable, new metatable, so -2 is the old one. A new table is
      // built rather than the old one edited, because luabind shares its metatable among instances
      // and other objects would lose their methods.
      lua_getfield(L, -2, "__gc");
      lua_setfield(L, -2, "__gc");
      lua_pushcfunction(L, &GoneIndex);
      lua_setfield(L, -2, "__index");
      // The object is at -3 here. The call pops the new table, the next line pops the old one, and
      // the object itself goes after the block.
      lua_setmetatable(L, -3);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    // With the reference released, the object lives only as long as a script still holds it.
    luaL_unref(L, LUA_REGISTRYINDEX, it->ref);
    it = list.erase(it);
  }
}
