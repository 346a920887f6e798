// Menu screens: what every one of the game's panel screens does on entry and per frame.
#include "game/screens/menu_state.h"

#include "engine/core/services/console/console.h"
#include "engine/ui/manager/ui_manager.h"

bool IsNameChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u' ';
}

bool VDAMenuState::Enter() {
  const bool entered = gameflow::UIState::Enter();
  if (console::Console* console = console::Console::Active()) console->Do("SetBuildVersion(\"v1.0\")");
  ui::UIManager& manager = ui::GetUIMan();
  // The filter sits on the text element, which sees one UTF-16 character at a time.
  if (ui::UIWidget* name = manager.GetWidget("NAME")) name->text.charFilter = IsNameChar;
  if (ui::UIWidget* watermark = manager.GetPanel("reviewwatermark")) watermark->SetIsVisible(true);
  Update(0.0f);
  return entered;
}
