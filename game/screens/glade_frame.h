// The HUD as the island's own frame reaches it from the level screen: the pause while popups are
// open, the scroll arrows, the day's roll-over, and the level's and stage's ends, which open the
// victory popup and the stage summary.
#pragma once

#include <cstdint>
#include <string>

#include "game/world/island_frame.h"

class GladeIsland;

class GladeFrameHud : public IslandFrameHud {
 public:
  explicit GladeFrameHud(GladeIsland& island) : island_(island) {}

  // The level screen updates and draws the HUD itself around the island's frame, and writes the
  // figures into it after the frame: these three are left to it.
  void SetResourceCounts(int32_t /*gold*/, int32_t /*wood*/) override {}
  void Update(float /*dt*/) override {}
  void Render() override {}
  bool IsBlocking() const override;
  bool IsPointerOver() const override { return false; }
  bool HasFreeEventSlot() const override;
  void ShowScrollArrows(bool left, bool right, bool up, bool down) override;
  void SetDayTransition(bool on) override;
  // The speed button follows the level screen's speed.
  void SetSpeedButton(const std::string& /*up*/, const std::string& /*over*/, const std::string& /*down*/,
                      const std::string& /*clickScript*/) override {}
  void PushVictoryPopup() override;
  void PushStageSummary(int32_t stage) override;

 private:
  GladeIsland& island_;
};
