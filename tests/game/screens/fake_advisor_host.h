// An advisor host with no island behind it, for the advisor's own tests and benchmark: the level
// record, the sandbox and drag flags, the goals and incident teams the test gives, the sounds
// written down. It runs no tutorial steps: no island, gold, widgets or saved step records.
#pragma once

#include <string>
#include <vector>

#include "game/economy/level_data.h"
#include "game/screens/advisor.h"

namespace screens_test {

class FakeAdvisorHost : public AdvisorHost {
 public:
  const VDA_LEVEL_DATA* LevelRecord() const override { return &level; }
  bool IsSandbox() const override { return sandbox; }
  bool IsDragging() const override { return dragging; }
  bool HasOpenPopups() const override { return false; }
  bool HasGoalManager() const override { return true; }
  std::vector<std::string> OpenGoalAdvisorKeys() const override { return goals; }
  std::vector<std::string> RunningIncidentTeams() const override { return teams; }
  void QueueSound(int index) override { sounds.push_back(index); }
  math::Vec2 CameraPosition() const override { return math::Vec2(0.0f, 0.0f); }
  int32_t GetGold() const override { return 0; }
  void SetGold(int32_t) override {}
  int GetTutorialState(const std::string&) const override { return 0; }
  void SetTutorialState(const std::string&, int) override {}
  VDAGlade* Island() const override { return nullptr; }
  ui::UIWidget* FindOptionButton(const std::string&) const override { return nullptr; }
  bool BuildingNeedsBlueprint(const std::string&) const override { return false; }

  VDA_LEVEL_DATA level;
  bool sandbox = false;
  bool dragging = false;
  std::vector<std::string> goals;
  std::vector<std::string> teams;
  std::vector<int> sounds;
};

}  // namespace screens_test
