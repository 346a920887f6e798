// The island as the running game steps it in a test of the sample's levels: its critters and
// trash live, and its window has the focus with the pointer inside it.
#pragma once

#include "game/world/critter_tourist.h"
#include "game/world/glade.h"
#include "game/world/island_frame.h"

namespace tools_test {

// The living island's frame steps, as the running game gives them to the island.
class LivingIsland : public IslandLiving {
 public:
  explicit LivingIsland(VDAGlade& island) : island_(island) {}
  void UpdateCritters(float dt) override {
    VDACritterTourist::s_choicesThisFrame = 0;
    island_.UpdateCritters(dt);
  }
  void UpdateTrash(float dt) override { island_.UpdateTrash(dt); }
  void UpdateWildlifeBodies(float) override {}
  void UpdateWildlifeManager(float) override {}
  void Pause() override {}
  void Resume() override {}
  int32_t CheckOverpopulation(int32_t max) override { return island_.CheckOverpopulation(max); }
  void RenderWildlife(const math::Vec2&) override {}

 private:
  VDAGlade& island_;
};

class FocusedWindow : public IslandWindow {
 public:
  bool HasFocus() const override { return true; }
  bool IsFullScreen() const override { return true; }
  bool IsPointerInside() const override { return true; }
  bool IsHelpPopupOpen() const override { return false; }
  bool IsScoreRequestRunning() const override { return false; }
};

}  // namespace tools_test
