/*
 * Flattens a goal manager's lists into values a test can compare whole; an empty stage gives an
 * empty string, and each goal described leaves a trailing space.
 */
#include "tests/game/world/tools/goal_probe.h"

#include <sstream>

#include "game/economy/goals.h"

std::string DescribeStage(const VDAGoalManager& goals) {
  std::ostringstream out;
  for (const VDAGoal* g : goals.Stage())
    out << g->Name << (g->IsCompleted() ? "+ " : "- ") << g->progress[0] << "/" << g->target[0] << " ";
  return out.str();
}

std::vector<std::string> CompletedGoals(const VDAGoalManager& goals) {
  std::vector<std::string> out;
  for (const VDAGoal* g : goals.Completed()) out.push_back(g->Name);
  return out;
}
