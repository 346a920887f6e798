#include "game/screens/glade_frame.h"

#include "game/screens/glade_island.h"

bool GladeFrameHud::IsBlocking() const {
  const VDAUI* hud = island_.Hud();
  return hud && hud->HasOpenPopups();
}

bool GladeFrameHud::HasFreeEventSlot() const { return island_.Notices().FreeWidgetCount() > 0; }

void GladeFrameHud::ShowScrollArrows(bool left, bool right, bool up, bool down) {
  if (VDAUI* hud = island_.Hud()) hud->SetScrollArrows(left, right, up, down);
}

void GladeFrameHud::SetDayTransition(bool on) {
  if (VDAUI* hud = island_.Hud()) hud->newDay = on;
}

void GladeFrameHud::PushVictoryPopup() { island_.ShowVictory(); }
void GladeFrameHud::PushStageSummary(int32_t stage) { island_.ShowStageSummary(stage); }
