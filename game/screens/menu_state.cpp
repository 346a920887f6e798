// Menu screens: what every one of the game's panel screens does on entry and per frame.
#include "game/screens/menu_state.h"

#include "engine/core/base/log/log.h"
#include "engine/core/services/console/console.h"
#include "engine/core/services/input/key_codes.h"
#include "engine/ui/manager/ui_manager.h"

bool IsNameChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u' ';
}

namespace {
const char* const kMainMenu = "MainMenu";
}  // namespace

bool VDAMenuState::Enter() {
  const bool entered = gameflow::UIState::Enter();
  if (console::Console* console = console::Console::Active()) console->Do("SetBuildVersion(\"v1.0\")");
  ui::UIManager& manager = ui::GetUIMan();
  // The filter sits on the text element, which sees one UTF-16 character at a time.
  if (ui::UIWidget* name = manager.GetWidget("NAME")) name->text.charFilter = IsNameChar;
  if (ui::UIWidget* watermark = manager.GetPanel("reviewwatermark")) watermark->SetIsVisible(true);
  bool shown = false;
  for (size_t i = 0; i < PanelCount() && !shown; ++i) shown = PanelAt(i) != nullptr;
  if (!shown && name != kMainMenu) {
    if (!missingLogged_) LOG_WARNING("The screen " << name << " has no panel: Escape leads back to the main menu");
    missingLogged_ = true;
    if (console::Console* console = console::Console::Active()) {
      console->BindKey(input::key::Escape, "GoState('MainMenu', 0)");
      escapeToMenu_ = true;
    }
  }
  Update(0.0f);
  return entered;
}

bool VDAMenuState::Exit() {
  if (escapeToMenu_)
    if (console::Console* console = console::Console::Active()) console->BindKey(input::key::Escape, "QuitGame()");
  escapeToMenu_ = false;
  return gameflow::UIState::Exit();
}
