// An advisor that takes every call of the island and does nothing, for tests that record only
// some of what the island asks of its advisor.
#pragma once

#include <cstdint>
#include <string>

#include "game/world/island_frame.h"

namespace island_test {

class QuietAdvisor : public IslandAdvisor {
 public:
  bool IsBlocking() const override { return false; }
  void Update(float) override {}
  void FlushAndShowStageIntro(int32_t) override {}
  void Start(bool) override {}
  void OnGoalCompleted(const void*) override {}
  void OnGoalLost(const void*) override {}
  void RenderWorldPointers() override {}
  void UpdateWorldPointers() override {}
  void OnScreenChanged() override {}
  void EndTutorial() override {}
  void OnEditorStarted() override {}
  void ShowGoalAdvice(const std::string&) override {}
};

}  // namespace island_test
