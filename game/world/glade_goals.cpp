// The goal manager's own translation unit: its statistic kinds share names with the buildings'
// and the statistics book's.
#include "game/economy/goals.h"
#include "game/world/glade_goals.h"

void GoalManagerDeleter::operator()(VDAGoalManager* goals) const { delete goals; }

void PollGoals(VDAGoalManager& goals, float dt) { goals.Poll(dt); }
void RenderGoals(VDAGoalManager& goals) { goals.Render(); }

void LevelUpGoals(VDAGoalManager& goals) { goals.LevelUp(); }
