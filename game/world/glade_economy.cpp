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

namespace {

VDABuilding* FindById(const VDAGlade& island, int id) {
  for (VDABuilding* b : island.Buildings())
    if (!b->removed && static_cast<int>(b->id) == id) return b;
  return nullptr;
}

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

bool GladeGoalHost::IsConnectedTo(int building, int other) const {
  VDABuilding* a = FindById(island_, building);
  VDABuilding* b = FindById(island_, other);
  return a && b && a->IsConnectedTo(*b);
}

bool GladeGoalHost::IsConsultantHired(const std::string& name) const { return island_.Consultants().IsHired(name); }

bool GladeGoalHost::IsBlueprintOwned(const std::string& name) const {
  VDABlueprints* blueprints = island_.Blueprints();
  return !blueprints || blueprints->IsOwned(name, island_.PlayerLevel());
}

VDAGoalFigures GladeGoalHost::Figures() const {
  VDAGoalFigures f;
  f.occupancy = island_.occupancyTotal;
  f.refreshment = island_.refreshmentTotal;
  f.eco = island_.ecoTotal;
  f.fun = island_.funTotal;
  f.popularity = island_.popularity;
  for (int k = 1; k < 6; ++k) f.staff[k] = island_.staffSupply[static_cast<size_t>(k)];
  f.pollution = island_.pollutionTotal + island_.trashCount;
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
  if (IslandAdvisor* advisor = island_.FrameHooks().advisor) advisor->OnGoalCompleted(&goal);
}

void GladeGoalHost::OnGoalLost(const VDAGoal& goal) {
  if (IslandAdvisor* advisor = island_.FrameHooks().advisor) advisor->OnGoalLost(&goal);
}

std::string GladeModeIsland::LevelName() const { return island_.LevelData() ? island_.LevelData()->Name : ""; }

void GladeModeIsland::OnLevelComplete(const std::string& nextLevel) { island_.OnLevelComplete(nextLevel); }

// ---------------------------------------------------------------------------------------------

void VDAGlade::SetEconomy(VDAStatistics* statistics, VDABlueprints* blueprints, VDATrophies* trophies) {
  statistics_ = statistics;
  blueprints_ = blueprints;
  trophies_ = trophies;
  if (statistics_) statistics_->SetLevel(levelData_);
  StatsSetTrophies(trophies);
}

void VDAGlade::UseGlobalEconomy() { SetEconomy(&GetStatistics(), &GetBlueprints(), &GetTrophies()); }

void VDAGlade::SetGameMode(std::unique_ptr<VDAGameMode> mode) { gameMode_ = std::move(mode); }


VDAGoalHost& VDAGlade::GoalHost() {
  if (!economyAdapters_) economyAdapters_ = std::make_unique<GladeEconomyAdapters>(*this);
  return economyAdapters_->goalHost;
}

VDAModeIsland& VDAGlade::ModeIsland() {
  if (!economyAdapters_) economyAdapters_ = std::make_unique<GladeEconomyAdapters>(*this);
  return economyAdapters_->modeIsland;
}
