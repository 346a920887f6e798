// The credits screen: the lines file read on every entry, the slots staggered and scrolled.
#include "engine/gameflow/credit_state.h"

#include "engine/core/base/log/log.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "engine/ui/widgets/ui_widget.h"

namespace gameflow {

// Rolls a list of text lines over a fixed set of widgets. Enter reads the lines, binds each slot
// to its widget and spreads the slots' countdowns over one period. Update moves each widget by its
// countdown and, when that runs out, restarts it with the next line. The slots share the nextLine
// cursor, so lines are handed out in the order the slots expire.
CreditState::CreditState(ScreenCamera* cameraIn) : UIState(cameraIn, "ui/credits.ui", "", "") {}

bool CreditState::Enter() {
  nextLine = 0;
  UIState::Enter();
  for (Slot& slot : slots) {
    if (ui::UIWidget* widget = ui::ResolveWidget(slot.widget)) widget->SetText("");
    slot.counter = math::Counter(kLineSeconds);
  }
  lines.clear();
  script::StatePtr state = script::CreateDataState();
  if (!state || !script::LoadScriptFile(state.get(), "scripts/credits.lua")) {
    LOG_ERROR("Unable to load Credits !");
    return false;
  }
  const luakit::Object list = state->GetGlobal("CREDITS");
  if (list.IsTable()) {
    const int32_t count = list.GetCount();
    for (int32_t i = 1; i <= count; ++i) {
      CreditLine line;
      line.text = script::ObjectToString(list.GetByIndex(i), "");
      if (!line.text.empty() && line.text[0] == '*') {
        line.heading = true;
        line.text.erase(0, 1);
      }
      lines.push_back(std::move(line));
    }
  }
  state.reset();
  ui::UIWidget* panel = PanelAt(0);
  if (!panel) return false;
  for (int32_t s = 0; s < kSlots; ++s) {
    Slot& slot = slots[static_cast<size_t>(s)];
    ui::UIWidget* widget = panel->GetWidgetByNameF("Credits%i", s);
    slot.widget = widget ? widget->GetHandle() : ui::WidgetHandle();
    slot.counter.duration = kLineSeconds;
    // The factor is 1/17, one share of the period per slot: slot 1 starts with about 0.41 s left,
    // slot 16 with about 6.59 s. If kSlots changes, this must change with it, or the lines are no
    // longer evenly spaced.
    slot.counter.remaining = static_cast<float>(s) * 0.05882353f * kLineSeconds;
    if (widget) {
      widget->SetPosition(math::Vec2(0.0f, 1.0f));
      NextLine(s);
    }
  }
  return true;
}

void CreditState::NextLine(int32_t s) {
  if (s < 0 || s >= kSlots) return;
  ui::UIWidget* widget = ui::ResolveWidget(slots[static_cast<size_t>(s)].widget);
  // The cursor wraps below, so the bound is there for an empty list. A slot without a widget uses
  // up no line.
  if (!widget || nextLine >= static_cast<int32_t>(lines.size())) return;
  const CreditLine& line = lines[static_cast<size_t>(nextLine)];
  widget->SetText(line.text);
  if (line.heading) {
    widget->SetTextColor(1.0f, 1.0f, 0.5f, 1.0f);
  } else {
    widget->SetTextColor(1.0f, 1.0f, 1.0f, 1.0f);
  }
  if (++nextLine >= static_cast<int32_t>(lines.size())) nextLine = 0;
}

bool CreditState::Update(float dt) {
  UIState::Update(dt);
  for (int32_t s = 0; s < kSlots; ++s) {
    Slot& slot = slots[static_cast<size_t>(s)];
    ui::UIWidget* widget = ui::ResolveWidget(slot.widget);
    if (!widget) continue;
    slot.counter.Update(dt);
    if (slot.counter.remaining < 0.0f) {
      // Restarted with the time past its end: dropped, that differed from slot to slot with the
      // frames' lengths, and on slow or uneven frames the staggered lines crept together until they
      // were drawn over one another.
      slot.counter.Repeat();
      NextLine(s);
    }
    const float p = slot.counter.GetProgress();
    // Only y moves: with the default heights, a progress of 0.25 gives 1 + 0.25 * (0 - 1) = 0.75.
    widget->SetPosition(math::Vec2(widget->GetRelativePosition().x, startHeight + p * (endHeight - startHeight)));
  }
  return true;
}

bool CreditState::Exit() {
  UIState::Exit();
  nextLine = 0;
  return true;
}

}  // namespace gameflow
