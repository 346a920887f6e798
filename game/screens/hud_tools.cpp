// The HUD's tool buttons at the bottom left. The road and demolition buttons carry their island
// scripts in the panel file, so the island's own checks (free workers, the toggle) stay the only
// rules; the consultants button and the goals tab open and close a panel over the game.
#include <iterator>

#include "engine/core/base/log/log.h"
#include "engine/core/services/console/console.h"
#include "engine/ui/manager/ui_manager.h"
#include "game/screens/hud.h"

namespace {

constexpr int32_t kReleaseEvent = 14;

struct PanelButton {
  const char* button;
  const char* panel;
  // Fills the panel each time it opens: the island's figures may have changed while it was shut.
  const char* openScript;
  // Shuts the panel and what was opened over it; empty when hiding the panel is all.
  const char* closeScript;
};

const PanelButton kPanelButtons[] = {
    {"ConsultantsBtn", "consultants", "GetGlade():SetupConsultantsUI()", ""},
    {"tab_goals", "goallist", "GetGoals():RefreshGoalListUI()", "HideGoalList()"},
};
static_assert(std::size(kPanelButtons) == 2, "the HUD keeps one handle per panel button");

}  // namespace

void VDAUI::BindToolButtons(ui::UIWidget* screen) {
  for (size_t i = 0; i < panelButtons_.size(); ++i) {
    panelButtons_[i] = ui::WidgetHandle();
    ui::UIWidget* button = screen->GetWidgetByName(kPanelButtons[i].button);
    if (!button) continue;
    panelButtons_[i] = button->GetHandle();
    const PanelButton& row = kPanelButtons[i];
    button->SetEventHandler(kReleaseEvent, [this, &row](int32_t, ui::UIWidget*) {
      ToggleToolPanel(row.panel, row.openScript, row.closeScript);
    });
    // Loaded now and hidden, so that a tutorial step waiting for the player to open it finds it shut.
    ui::UIManager& manager = ui::GetUIMan();
    if (!manager.GetPanel(row.panel))
      if (ui::UIWidget* panel = manager.AddPanel(std::string("ui/") + row.panel + ".ui")) panel->SetIsVisible(false);
  }
}

void VDAUI::UnbindToolButtons() {
  for (ui::WidgetHandle& handle : panelButtons_) {
    if (ui::UIWidget* button = ui::ResolveWidget(handle)) button->SetEventHandler(kReleaseEvent, nullptr);
    handle = ui::WidgetHandle();
  }
}

bool VDAUI::ToggleToolPanel(const std::string& panelName, const std::string& openScript,
                            const std::string& closeScript) {
  ui::UIManager& manager = ui::GetUIMan();
  ui::UIWidget* panel = manager.GetPanel(panelName);
  if (panel && panel->GetIsVisible()) {
    panel->SetIsVisible(false);
    RemoveVisiblePanel(panelName);
    if (!closeScript.empty())
      if (console::Console* console = console::Console::Active()) console->Do(closeScript);
    return false;
  }
  if (!panel) panel = manager.AddPanel("ui/" + panelName + ".ui");
  if (!panel) {
    LOG_WARNING("The HUD cannot open the panel " << panelName << ": it does not load");
    return false;
  }
  panel->SetIsVisible(true);
  manager.PushPanelToFront(panel);
  // Listed, so that leaving the level or a script clearing the list shuts it with the rest.
  AddVisiblePanel(panelName, "", false);
  if (!openScript.empty())
    if (console::Console* console = console::Console::Active()) console->Do(openScript);
  return true;
}

bool VDAUI::IsOverToolPanel(const math::Vec2& point) const {
  for (const VisiblePanel& entry : visible_) {
    ui::UIWidget* panel = ui::ResolveWidget(entry.panel);
    if (panel && panel->GetIsVisible() && panel->HitTest(point)) return true;
  }
  return false;
}
