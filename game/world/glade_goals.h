// What the island does with its goal manager, reachable without the goals' header.
#pragma once

class VDAGoalManager;

struct GoalManagerDeleter {
  void operator()(VDAGoalManager* goals) const;
};

void PollGoals(VDAGoalManager& goals, float dt);
void RenderGoals(VDAGoalManager& goals);
// One player level more (the tester's cheat).
void LevelUpGoals(VDAGoalManager& goals);
