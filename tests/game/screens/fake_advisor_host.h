// An advisor host with no island behind it, for the advisor's own tests and benchmark: the level
// record, the sandbox and drag flags, the goals and incident teams the test gives, the sounds
// written down, the saved island's step states kept by name. It runs no tutorial steps: no island,
// gold or widgets.
#pragma once

#include <map>
#include <set>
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
  int GetTutorialState(const std::string& id) const override {
    const auto it = states.find(id);
    return it == states.end() ? 0 : it->second;
  }
  void SetTutorialState(const std::string& id, int value) override { states[id] = value; }
  bool IsTutorialPending(const std::string& id) const override { return pending.count(id) > 0; }
  void SetTutorialPending(const std::string& id, bool on) override {
    if (on)
      pending.insert(id);
    else
      pending.erase(id);
  }
  VDAGlade* Island() const override { return nullptr; }
  ui::UIWidget* FindOptionButton(const std::string&) const override { return nullptr; }
  bool BuildingNeedsBlueprint(const std::string&) const override { return false; }

  VDA_LEVEL_DATA level;
  bool sandbox = false;
  bool dragging = false;
  std::set<std::string> pending;
  std::vector<std::string> goals;
  std::vector<std::string> teams;
  std::vector<int> sounds;
  std::map<std::string, int> states;
};

}  // namespace screens_test
