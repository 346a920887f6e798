/*
 * Connects the island to the goals, the game mode, the trophies and the statistics through small
 * adapters that pass questions and events on to one VDAGlade. The goal side knows buildings by
 * integer id, and each id is looked up again when it is used. EconomyAdapters creates the adapters
 * on first demand, and GoalHost, ModeIsland and SetEconomy reach them through it. SetEconomy
 * stores the pointers to the statistics, blueprints and trophies and decides whether purchases are
 * logged here. Those pointers may be null, and the code that uses them allows for that.
 */
#include "game/world/glade_economy.h"

#include <algorithm>

#include "engine/ui/help/ui_enabler.h"
#include "game/buildings/building.h"
#include "game/economy/blueprints.h"
#include "game/economy/consultants.h"
#include "game/economy/level_data.h"
#include "game/economy/statistics.h"
#include "game/economy/trophies.h"
#include "game/world/glade.h"
#include "game/world/glade_save.h"

namespace {

// An id may outlive its building, so a removed or unknown one gives null and callers have to test
// for it.
VDABuilding* FindById(const VDAGlade& island, int id) {
  for (VDABuilding* b : island.Buildings())
    if (!b->removed && static_cast<int>(b->id) == id) return b;
  return nullptr;
}

// Keeps the order and length of the list. Handing out ids instead of pointers means the goals hold
// nothing that dangles when a building goes.
std::vector<int> Ids(const std::vector<VDABuilding*>& list) {
  std::vector<int> out;
  out.reserve(list.size());
  for (const VDABuilding* b : list) out.push_back(static_cast<int>(b->id));
  return out;
}

}  // namespace

int GladeGoalHost::GetBuildingCount(const std::string& name, const std::string& typeName, bool onlyFinished,
                                    bool withUpgrades) const {
  return island_.GetBuildingCount(name, typeName, onlyFinished, withUpgrades);
}

std::vector<int> GladeGoalHost::GetBuildingsByName(const std::string& name, bool withUpgrades) const {
  std::vector<VDABuilding*> list;
  island_.GetBuildingsByName(name, list, false, withUpgrades);
  return Ids(list);
}

std::vector<int> GladeGoalHost::GetBuildingsOfTypeName(const std::string& typeName) const {
  std::vector<VDABuilding*> list;
  island_.GetBuildingsOfTypeName(typeName, list, false);
  return Ids(list);
}

// If either building is gone, the answer is simply no.
bool GladeGoalHost::IsConnectedTo(int building, int other) const {
  VDABuilding* a = FindById(island_, building);
  VDABuilding* b = FindById(island_, other);
  return a && b && a->IsConnectedTo(*b);
}

bool GladeGoalHost::IsSameOrUpgradeOf(const std::string& name, const std::string& building) const {
  return GetBuildingData().IsSameOrUpgradeOf(name, building);
}

bool GladeGoalHost::IsConsultantHired(const std::string& name) const { return island_.Consultants().IsHired(name); }

bool GladeGoalHost::IsBlueprintOwned(const std::string& name) const {
  VDABlueprints* blueprints = island_.Blueprints();
  // An island without a blueprint collection treats every blueprint as owned.
  return !blueprints || blueprints->IsOwned(name, -1);
}

// Returns a copy of the island's totals as they stand now; later changes need a new call.
VDAGoalFigures GladeGoalHost::Figures() const {
  VDAGoalFigures f;
  f.occupancy = island_.occupancyTotal;
  f.refreshment = island_.refreshmentTotal;
  f.eco = island_.ecoTotal;
  f.fun = island_.funTotal;
  f.popularity = island_.popularity;
  // Copies kinds 1 to 5 only; entry 0 keeps the value VDAGoalFigures starts with.
  for (int k = 1; k < 6; ++k) f.staff[k] = island_.staffSupply[static_cast<size_t>(k)];
  // The island's pollution figure has its litter counted in already.
  f.pollution = island_.pollutionTotal;
  f.jungleArea = island_.currentJungle;
  f.landTiles = island_.currentLand;
  f.population = island_.population;
  return f;
}

const VDA_LEVEL_DATA* GladeGoalHost::LevelRecord() const { return island_.LevelData(); }

void GladeGoalHost::SaveToRMS() { island_.SaveToRMS(); }

void GladeGoalHost::SetUILevel(int level, bool activate) { UIEnabler::Instance().SetLevel(level, activate); }

void GladeGoalHost::ShowStageSummary(int stage) { island_.ShowStageSummary(stage); }

void GladeGoalHost::OnLevelComplete(const std::string& nextLevel) { island_.OnLevelComplete(nextLevel); }

void GladeGoalHost::UpdateTouristUnlocks() { island_.UpdateTouristUnlocks(); }

void GladeGoalHost::OnGoalCompleted(const VDAGoal& goal) {
  // The advisor is optional; without one the event is dropped, and the same goes for a lost goal
  // below.
  if (IslandAdvisor* advisor = island_.FrameHooks().advisor) advisor->OnGoalCompleted(&goal);
}

void GladeGoalHost::OnGoalLost(const VDAGoal& goal) {
  if (IslandAdvisor* advisor = island_.FrameHooks().advisor) advisor->OnGoalLost(&goal);
}

void GladeGoalHost::PostNotice(const std::string& kind, const std::string& text, const std::string& icon) {
  island_.AddEvent(kind, "", text, icon);
}

void GladeGoalHost::HighlightOptionButton(const std::string& name) {
  if (IslandHud* hud = island_.Hooks().hud) hud->HighlightOptionButton(name);
}

void GladeGoalHost::RunScript(const std::string& text) { island_.RunConsole(text); }

void GladeGoalHost::QueueSound(int index) { econ::QueueSound(index); }

// Before a level is loaded there is no record, and the name is empty.
std::string GladeModeIsland::LevelName() const { return island_.LevelData() ? island_.LevelData()->Name : ""; }

bool GladeModeIsland::IsCheating() const { return island_.IsCheatEnabled(); }

void GladeModeIsland::OnLevelComplete(const std::string& nextLevel) { island_.OnLevelComplete(nextLevel); }

// Asks for the whole grid and then filters. The corners are inclusive, hence the minus one: a grid
// of 40 by 30 runs from (0, 0) to (39, 29). Buildings that cost no gold, cannot be built by the
// player or are being demolished do not count.
int GladeTrophyIsland::CountBoughtBuildings() const {
  std::vector<VDABuilding*> standing;
  island_.GetBuildingsInRect(standing, 0, 0, island_.GridWidth() - 1, island_.GridHeight() - 1, false, true);
  return static_cast<int>(std::count_if(standing.begin(), standing.end(), [](const VDABuilding* b) {
    return !b->demolishing && b->placed && b->IsPlayerBuildable() && b->GetCost("Gold") >= 1;
  }));
}

int GladeTrophyIsland::CountFinishedBuildings(const std::string& name, const std::string& typeName) const {
  return island_.GetBuildingCount(name, typeName, true, true);
}

void GladePurchaseLog::CountBuildingBought(int32_t type, int32_t gold) {
  if (VDAStatistics* statistics = island_.Statistics()) statistics->CountBuildingBought(type, gold);
}

void GladePurchaseLog::CountBuildingDemolished(int32_t type) {
  if (VDAStatistics* statistics = island_.Statistics()) statistics->CountBuildingDemolished(type);
}

// Gives 0 when there are no trophies or the check finds nothing. The pending trophy is fetched
// only after a successful check, and the building's name plays no part.
int32_t GladePurchaseLog::CheckBuildingTrophies(const std::string& /*name*/) {
  VDATrophies* trophies = island_.Trophies();
  if (!trophies || !trophies->CheckBuildingTrophies(trophyIsland_)) return 0;
  return trophies->GetPendingTrophy(false);
}

// ---------------------------------------------------------------------------------------------

void VDAGlade::SetEconomy(VDAStatistics* statistics, VDABlueprints* blueprints, VDATrophies* trophies) {
  statistics_ = statistics;
  blueprints_ = blueprints;
  // The save book may not exist yet, and is told of the blueprints only if it does.
  if (saveBook_) saveBook_->SetBlueprints(blueprints_);
  trophies_ = trophies;
  if (statistics_) statistics_->SetLevel(levelData_);
  StatsSetTrophies(trophies);
  // The purchases reach the statistics and the trophies once there are any; a log someone else
  // set stays theirs.
  PurchaseLog* ours = &EconomyAdapters().purchases;
  // Passing neither statistics nor trophies takes our own log out again, so purchases are not sent
  // to adapters with nowhere to pass them.
  if (!hooks_.purchases || hooks_.purchases == ours) hooks_.purchases = (statistics_ || trophies_) ? ours : nullptr;
}

void VDAGlade::StatisticsNewMap() {
  // Falls back on the shared statistics when SetEconomy has supplied none, so a new map is
  // recorded either way. The level is set after OnNewMap.
  VDAStatistics& statistics = statistics_ ? *statistics_ : GetStatistics();
  statistics.OnNewMap();
  statistics.SetLevel(levelData_);
}

// Books each amount twice: 50 gold from a lodging adds 50 to the lodging sales and 50 to the
// overall income. Amounts of zero or less are ignored, so the counters never go down here.
void VDAGlade::CountIncome(IncomeKind kind, int32_t gold) {
  if (!statistics_ || gold <= 0) return;
  // The sales counters the scripts read as "GetProfitSales": lodging, attractions, eateries, the rest.
  int sales = kCounterSalesOther;
  switch (kind) {
    case IncomeKind::kLodging: sales = kCounterSalesLodging; break;
    case IncomeKind::kAttraction: sales = kCounterSalesAttractions; break;
    case IncomeKind::kEatery: sales = kCounterSalesEateries; break;
    case IncomeKind::kOther: break;
  }
  statistics_->AddCounter(StatisticsValue(kBankAll, sales), gold);
  statistics_->AddCounter(StatisticsValue(kBankAll, kCounterIncome), gold);
}

// The shared objects are not owned by the island, which only keeps pointers to them.
void VDAGlade::UseGlobalEconomy() { SetEconomy(&GetStatistics(), &GetBlueprints(), &GetTrophies()); }

// Takes ownership; the mode held before is destroyed, and null leaves the island without one.
void VDAGlade::SetGameMode(std::unique_ptr<VDAGameMode> mode) { gameMode_ = std::move(mode); }


// Made once and then reused. SetEconomy depends on that, because it recognises its own purchase
// log by address.
GladeEconomyAdapters& VDAGlade::EconomyAdapters() {
  if (!economyAdapters_) economyAdapters_ = std::make_unique<GladeEconomyAdapters>(*this);
  return *economyAdapters_;
}

VDAGoalHost& VDAGlade::GoalHost() { return EconomyAdapters().goalHost; }

VDAModeIsland& VDAGlade::ModeIsland() { return EconomyAdapters().modeIsland; }
