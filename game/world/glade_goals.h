// What the island does with its goal manager, reachable without the goals' header.
#pragma once

#include <string>

#include "game/world/island_hooks.h"

class VDAGoalManager;

struct GoalManagerDeleter {
  void operator()(VDAGoalManager* goals) const;
};

void PollGoals(VDAGoalManager& goals, float dt);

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
