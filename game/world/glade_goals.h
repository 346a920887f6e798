// What the island does with its goal manager, reachable without the goals' header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/world/island_hooks.h"

class VDAGoalManager;

struct GoalManagerDeleter {
  void operator()(VDAGoalManager* goals) const;
};

void PollGoals(VDAGoalManager& goals, float dt);
// The goal lines of the HUD, each interface pass; the debug overlay, each world pass.
void RefreshGoalLines(VDAGoalManager& goals);
// The advisor key of the open goal on HUD goal line (from 0); empty when the line shows none or
// its goal is met.
std::string GoalLineAdvice(const VDAGoalManager& goals, int line);
void RenderGoals(VDAGoalManager& goals);
// One player level more (the tester's cheat).
void LevelUpGoals(VDAGoalManager& goals);
// A blueprint's research finished; a consultant was hired (true) or dismissed.
void BlueprintGoals(VDAGoalManager& goals, const std::string& blueprint);
void ConsultantGoals(VDAGoalManager& goals, const std::string& consultant, bool hired);
// The stage after `stage`, and the names of the base buildings its goals unlock, in table order.
int32_t NextGoalStage(int32_t stage);
std::vector<std::string> StageUnlocks(const VDAGoalManager& goals, int32_t stage);

// The island's building and road events as the goal manager counts them.
class GoalManagerHooks : public GoalHooks {
 public:
  explicit GoalManagerHooks(VDAGoalManager& goals) : goals_(goals) {}
  void OnBuildingAdded(const std::string& name, const std::string& typeName) override;
  void OnBuildingRemoved(const std::string& name, const std::string& typeName) override;
  void OnConnectionsChanged() override;
  void OnPlantAdded(const std::string& name) override;

 private:
  VDAGoalManager& goals_;
};

class VDAGoalHost;

// The game's goal manager over the goal table file, answering to that host.
std::unique_ptr<VDAGoalManager, GoalManagerDeleter> MakeGoalManager(VDAGoalHost* host,
                                                                     const std::string& file = "info/goals.lua");
