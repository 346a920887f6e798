// The island tells its advisor of goals met and lost, and a pausing step's click ends through
// the island's script method.
#include <gtest/gtest.h>

#include "game/economy/goals.h"
#include "tests/game/screens/tutorial_island_fixture.h"

namespace screens_test {
namespace {

TEST_F(TutorialIslandTest, GoalNewsReachesTheAdvisor) {
  GladeIsland& island = StartLevel();
  VDAAdvisor& advisor = Advisor(island);
  VDAGoal goal(nullptr, nullptr);
  island.Glade().GoalHost().OnGoalLost(goal);
  island.Glade().GoalHost().OnGoalLost(goal);
  int lost = 0;
  for (int i = 0; advisor.GetMessage(i); ++i) lost += advisor.GetMessage(i)->Key == "UNCOMPLETED_A_GOAL";
  EXPECT_EQ(lost, 1) << "a second loss within ten seconds is not told again";
  // A met goal asks for a hint; the island has no goal manager here, so none comes.
  const size_t before = advisor.QueueSize();
  island.Glade().GoalHost().OnGoalCompleted(goal);
  EXPECT_EQ(advisor.QueueSize(), before);
}

}  // namespace
}  // namespace screens_test
