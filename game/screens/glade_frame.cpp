#include "game/screens/glade_frame.h"

#include "engine/core/app/window/window_handler.h"
#include "game/economy/highscore.h"
#include "game/screens/glade_island.h"
#include "game/screens/help.h"

bool GladeFrameHud::IsBlocking() const {
  const VDAUI* hud = island_.Hud();
  return hud && hud->HasOpenPopups();
}

bool GladeFrameHud::IsPointerOver(const math::Vec2& point) const {
  const VDAUI* hud = island_.Hud();
  return hud && hud->IsPointerOverUI(point);
}

// The HUD's incident slots, not the notices': an incident needs a slot to be answered from.
bool GladeFrameHud::HasFreeEventSlot() const {
  const VDAUI* hud = island_.Hud();
  return hud && hud->HasFreeEventSlot();
}

void GladeFrameHud::ShowScrollArrows(bool left, bool right, bool up, bool down) {
  if (VDAUI* hud = island_.Hud()) hud->SetScrollArrows(left, right, up, down);
}

void GladeFrameHud::SetDayTransition(bool on) {
  if (VDAUI* hud = island_.Hud()) hud->newDay = on;
}

void GladeFrameHud::SetSpeedButton(const std::string& up, const std::string& over, const std::string& down,
                                   const std::string& clickScript) {
  if (VDAUI* hud = island_.Hud()) hud->SetGameSpeedButton(up, over, down, clickScript);
}

void GladeFrameHud::PushVictoryPopup() { island_.ShowVictory(); }
void GladeFrameHud::PushStageSummary(int32_t stage) { island_.ShowStageSummary(stage); }

bool GladeHudInput::LetsIslandTakeInput() const {
  const VDAUI* hud = island_.Hud();
  return !hud || hud->IsIslandInputAllowed();
}

void GladeHudInput::ClickPopups(const math::Vec2& position) {
  if (VDAUI* hud = island_.Hud()) hud->ClickPopups(position);
}

void GladeHudInput::CloseVisiblePanels(bool runScripts) {
  if (VDAUI* hud = island_.Hud()) hud->ClearVisiblePanels(runScripts);
}

void GladeHudInput::UpdateWorldAnchoredWidgets() {
  if (VDAUI* hud = island_.Hud()) hud->UpdateWorldAnchoredWidgets();
}

bool GladeWindow::HasFocus() const {
  // The focus flag, not the idle step's inactive flag: the island stops once the window is
  // inactive, so only the frame between losing the focus and the idle step can see the loss.
  const WindowHandler* w = WindowHandler::Get();
  return !w || w->active;
}
bool GladeWindow::IsFullScreen() const {
  const WindowHandler* w = WindowHandler::Get();
  return w && w->fullscreen;
}
bool GladeWindow::IsPointerInside() const {
  const WindowHandler* w = WindowHandler::Get();
  return !w || w->mouseInside;
}
bool GladeWindow::IsHelpPopupOpen() const { return GetHelp().IsPopupOpen(); }
bool GladeWindow::IsScoreRequestRunning() const { return GetHighscore().PausesIsland(); }
