// The HUD's island for tests and benchmarks that watch the HUD, not the island: every answer of an
// island with nothing on it yet (no gold, no incidents, nothing under the pointer or selected).
// The figures the HUD always shows stay for the user to give.
#pragma once

#include <string>
#include <vector>

#include "game/screens/glade_island.h"
#include "game/screens/hud.h"

class EmptyIslandSource : public HudSource {
 public:
  void ClearBrush() override {}
  int32_t GoldCount() const override { return 0; }
  float ConsultantDiscount(const std::string&) override { return 1.0f; }
  bool BelowMaxCount(const std::string&) const override { return true; }
  void ArmBuildingTool(const std::string&) override {}
  std::vector<uint32_t> IncidentBuildings() const override { return {}; }
  bool ReadIncident(uint32_t, IncidentView&) const override { return false; }
  void DispatchIncident(uint32_t) override {}
  math::Vec2 CameraPosition() const override { return math::Vec2(0.0f, 0.0f); }
  math::Vec2 PointerPosition() const override { return math::Vec2(-1.0f, -1.0f); }
  HoveredObject FirstHoveredObject() const override { return HoveredObject(); }
  bool AskAdvisor(const std::string&) override { return false; }
  uint32_t CurrentBuilding() const override { return 0; }
  bool ReadBuilding(uint32_t, BuildingInfo&) const override { return false; }
  // Previews read the building records, as for an island whose consultants and level change nothing.
  bool PreviewBuilding(const std::string& name, uint32_t, BuildingPreview& out) const override {
    return PreviewBuildingRecord(name, nullptr, nullptr, out);
  }
  bool HoldsBuildingTool() const override { return false; }
  uint32_t SelectedTourist() const override { return 0; }
  bool ReadTourist(uint32_t, TouristInfo&) const override { return false; }
};
