// What a test reads of a goal manager, kept apart from the goals' header: its statistic kinds
// share names with the buildings'.
#pragma once

#include <string>
#include <vector>

class VDAGoalManager;

// The stage's goals as "NAME+ 2/2" (complete) or "NAME- 1/2" (progress and target of the first
// condition), in stage order.
std::string DescribeStage(const VDAGoalManager& goals);
// The names of the completed goals, in their list's order.
std::vector<std::string> CompletedGoals(const VDAGoalManager& goals);
