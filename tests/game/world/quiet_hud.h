// A heads-up display that takes the island's figures and drops them, for tests that watch only
// some of what the island writes to it.
#pragma once

#include <string>

#include "game/world/island_hooks.h"

namespace island_test {

class QuietHud : public IslandHud {
 public:
  void SetPopulationAndOccupancy(int32_t, int32_t) override {}
  void SetFunText(int32_t) override {}
  void SetRefreshmentText(int32_t) override {}
  void SetEcoValue(int32_t) override {}
  void SetPopularityText(int32_t) override {}
  void SetWorkers(int32_t) override {}
  void SetStaffing(int32_t, int32_t, int32_t) override {}
  void SetLevelName(const std::string&) override {}
  void RefreshOptionButtons() override {}
  void ShowBuildingInfo(const std::string&) override {}
  void ForgetCritter(const VDAObject*) override {}
  void RefreshTouristInfo(const VDAObject*) override {}
  void SetPortraitSlot(int32_t, const std::string&, const std::string&, const std::string&, uint32_t) override {}
  void SetOptionButton(int32_t, const std::string&) override {}
  void ResetOptionButtons() override {}
  void SetOptionResearchProgress(const std::string&, float) override {}
  void HighlightOptionButton(const std::string&) override {}
};

}  // namespace island_test
