// The island as the goal manager and the game mode see it.
#pragma once

#include <memory>

#include "game/economy/game_mode.h"
#include "game/economy/goal_host.h"

class VDAGlade;

// Buildings are named to the goals by their unique id; a goal holding an id of a building that has
// gone finds nothing.
class GladeGoalHost : public VDAGoalHost {
 public:
  explicit GladeGoalHost(VDAGlade& island) : island_(island) {}
  int GetBuildingCount(const std::string& name, const std::string& typeName, bool onlyFinished,
                       bool withUpgrades) const override;
  std::vector<int> GetBuildingsByName(const std::string& name, bool withUpgrades) const override;
  std::vector<int> GetBuildingsOfTypeName(const std::string& typeName) const override;
  bool IsConnectedTo(int building, int other) const override;
  bool IsConsultantHired(const std::string& name) const override;
  bool IsBlueprintOwned(const std::string& name) const override;
  VDAGoalFigures Figures() const override;
  const VDA_LEVEL_DATA* LevelRecord() const override;
  void SaveToRMS() override;
  void SetUILevel(int level, bool activate) override;
  void ShowStageSummary(int stage) override;
  void OnLevelComplete(const std::string& nextLevel) override;
  void UpdateTouristUnlocks() override;
  // The advisor hears of goals met and lost.
  void OnGoalCompleted(const VDAGoal& goal) override;
  void OnGoalLost(const VDAGoal& goal) override;

 private:
  VDAGlade& island_;
};

class GladeModeIsland : public VDAModeIsland {
 public:
  explicit GladeModeIsland(VDAGlade& island) : island_(island) {}
  std::string LevelName() const override;
  void OnLevelComplete(const std::string& nextLevel) override;

 private:
  VDAGlade& island_;
};

class GladeEconomyAdapters {
 public:
  explicit GladeEconomyAdapters(VDAGlade& island) : goalHost(island), modeIsland(island) {}
  GladeGoalHost goalHost;
  GladeModeIsland modeIsland;
};
