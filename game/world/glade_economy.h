// The island as the goal manager and the game mode see it.
#pragma once

#include <memory>

#include "game/economy/game_mode.h"
#include "game/economy/goal_host.h"
#include "game/economy/trophies.h"
#include "game/world/island_hooks.h"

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
  bool IsSameOrUpgradeOf(const std::string& name, const std::string& building) const override;
  bool IsConsultantHired(const std::string& name) const override;
  // Owned only once researched (or when the blueprint table has no such blueprint): a goal that
  // asks for a blueprint asks for its research, whatever the player level.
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
  // Unlock notices go on the island's notice stack, and the unlocked buildings' build buttons light.
  void PostNotice(const std::string& kind, const std::string& text, const std::string& icon) override;
  void HighlightOptionButton(const std::string& name) override;
  void RunScript(const std::string& text) override;
  void QueueSound(int index) override;

 private:
  VDAGlade& island_;
};

class GladeModeIsland : public VDAModeIsland {
 public:
  explicit GladeModeIsland(VDAGlade& island) : island_(island) {}
  std::string LevelName() const override;
  // The tester's profile plays, but its scores go nowhere.
  bool IsCheating() const override;
  void OnLevelComplete(const std::string& nextLevel) override;

 private:
  VDAGlade& island_;
};

// The buildings as the trophies count them.
class GladeTrophyIsland : public VDATrophyIsland {
 public:
  explicit GladeTrophyIsland(const VDAGlade& island) : island_(island) {}
  int CountBoughtBuildings() const override;
  int CountFinishedBuildings(const std::string& name, const std::string& typeName) const override;

 private:
  const VDAGlade& island_;
};

// What the buildings report of purchases and demolitions goes to the statistics, and a finished
// building has the building trophies checked.
class GladePurchaseLog : public PurchaseLog {
 public:
  explicit GladePurchaseLog(VDAGlade& island) : island_(island), trophyIsland_(island) {}
  void CountBuildingBought(int32_t type, int32_t gold) override;
  void CountBuildingDemolished(int32_t type) override;
  int32_t CheckBuildingTrophies(const std::string& name) override;

 private:
  VDAGlade& island_;
  GladeTrophyIsland trophyIsland_;
};

class GladeEconomyAdapters {
 public:
  explicit GladeEconomyAdapters(VDAGlade& island) : goalHost(island), modeIsland(island), purchases(island) {}
  GladeGoalHost goalHost;
  GladeModeIsland modeIsland;
  GladePurchaseLog purchases;
};
