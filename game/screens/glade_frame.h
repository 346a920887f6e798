// The HUD as the island's own frame reaches it from the level screen: the pause while popups are
// open, the scroll arrows, the day's roll-over, and the level's and stage's ends, which open the
// victory popup and the stage summary.
#pragma once

#include <cstdint>
#include <string>

#include "game/world/island_frame.h"
#include "game/world/island_input_links.h"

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
  // The HUD's own pointer test: a pointer on its buttons, options and hover elements neither
  // scrolls the island at the screen's edge nor hovers the objects under it.
  bool IsPointerOver(const math::Vec2& point) const override;
  bool HasFreeEventSlot() const override;
  void ShowScrollArrows(bool left, bool right, bool up, bool down) override;
  void SetDayTransition(bool on) override;
  void SetSpeedButton(const std::string& up, const std::string& over, const std::string& down,
                      const std::string& clickScript) override;
  void PushVictoryPopup() override;
  void PushStageSummary(int32_t stage) override;

 private:
  GladeIsland& island_;
};

// The HUD's part in the island's own input: its open popups take the island's clicks and keep it
// from selecting and starting tools; clearing the selection closes the panels listed over the
// game; a camera moved by key or drag takes the widgets over map objects along at once. Before
// the level screen made its HUD, and after it dropped it, the island takes its input alone.
class GladeHudInput : public IslandHudInput {
 public:
  explicit GladeHudInput(GladeIsland& island) : island_(island) {}

  bool LetsIslandTakeInput() const override;
  void ClickPopups(const math::Vec2& position) override;
  void CloseVisiblePanels(bool runScripts) override;
  void UpdateWorldAnchoredWidgets() override;

 private:
  GladeIsland& island_;
};

// The application's window, and the popups that hold the island: an open help tip, and a score
// request while scores are uploaded. No window (headless tools) counts as focused with the
// pointer inside.
class GladeWindow : public IslandWindow {
 public:
  bool HasFocus() const override;
  bool IsFullScreen() const override;
  bool IsPointerInside() const override;
  bool IsHelpPopupOpen() const override;
  bool IsScoreRequestRunning() const override;
};
