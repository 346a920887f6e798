#include "game/screens/credits_state.h"

#include <algorithm>

#include "engine/core/base/log/log.h"
#include "engine/script/scripthelper.h"
#include "engine/ui/manager/ui_manager.h"

namespace {
constexpr const char* kCreditsFile = "scripts/credits.lua";
}  // namespace

VDACreditLine ParseCreditLine(const luakit::Object& entry) {
  VDACreditLine line;
  if (!entry.IsString()) return line;
  line.text = entry.GetString();
  if (!line.text.empty() && (line.text[0] == '#' || line.text[0] == '*')) {
    line.size = line.text[0] == '#' ? 2 : 1;
    line.text.erase(0, 1);
  }
  return line;
}

const char* CreditFont(int32_t size) {
  switch (size) {
    case 1:
      return "MediumFont";
    case 2:
      return "BigFont";
    default:
      return "SmallFont";
  }
}

VDACreditsState::VDACreditsState(gameflow::ScreenCamera* camera, const std::string& panelFile,
                                 const std::string& enterScript, const std::string& exitScript)
    : VDAMenuState(camera, panelFile, enterScript, exitScript) {
  ReadCredits(kCreditsFile);
}

void VDACreditsState::ReadCredits(std::string_view file) {
  lines_.clear();
  // The credits are a table of texts: a data state runs them, reaching nothing else.
  script::StatePtr state = script::CreateDataState();
  if (!state || !script::LoadScriptFile(state.get(), file)) {
    LOG_ERROR("Unable to load Credits !");
    return;
  }
  const luakit::Object list = state->GetGlobal("CREDITS");
  if (!list.IsTable() || list.GetCount() < 1) {
    LOG_ERROR("Unable to load Credits ! " << file << " has no CREDITS lines");
    return;
  }
  const int32_t count = list.GetCount();
  for (int32_t i = 1; i <= count; ++i) lines_.push_back(ParseCreditLine(list.GetByIndex(i)));
}

bool VDACreditsState::Enter() {
  nextLine_ = 0;
  const bool entered = VDAMenuState::Enter();
  ui::UIWidget* panel = PanelAt(0);
  if (!panel) return entered;
  for (int32_t i = 0; i < kSlots; ++i) {
    Slot& slot = slots_[static_cast<size_t>(i)];
    ui::UIWidget* widget = panel->GetWidgetByNameF("Credits%i", i);
    slot.widget = widget ? widget->GetHandle() : ui::WidgetHandle();
    slot.timer.duration = kLineSeconds;
    // One step later than an even spread over the whole roll: there the first line would start
    // just above the top edge and leave before it is ever seen. The last slot waits below the
    // bottom edge until its turn.
    slot.timer.remaining = static_cast<float>(i + 2) * kLineSeconds / static_cast<float>(kSlots);
    if (!widget) continue;
    widget->SetPosition(math::Vec2(widget->GetRelativePosition().x, kEnterY));
    AssignLine(i);
  }
  Update(0.0f);
  return entered;
}

void VDACreditsState::AssignLine(int32_t i) {
  if (i < 0 || i >= kSlots || lines_.empty()) return;
  ui::UIWidget* widget = ui::ResolveWidget(slots_[static_cast<size_t>(i)].widget);
  if (!widget) return;
  const VDACreditLine& line = lines_[static_cast<size_t>(nextLine_)];
  widget->SetText(line.text);
  widget->SetFont(CreditFont(line.size));
  if (++nextLine_ >= static_cast<int32_t>(lines_.size())) nextLine_ = 0;
}

bool VDACreditsState::Update(float dt) {
  const bool updated = VDAMenuState::Update(dt);
  for (int32_t i = 0; i < kSlots; ++i) {
    Slot& slot = slots_[static_cast<size_t>(i)];
    ui::UIWidget* widget = ui::ResolveWidget(slot.widget);
    if (!widget) continue;
    slot.timer.Update(dt);
    if (slot.timer.remaining < 0.0f) {
      // Restarted with the time past its end: dropped, that differed from slot to slot with the
      // frames' lengths, and on slow or uneven frames the staggered lines crept together until they
      // were drawn over one another.
      slot.timer.Repeat();
      AssignLine(i);
    }
    const float p = std::clamp(1.0f - slot.timer.remaining / slot.timer.duration, 0.0f, 1.0f);
    widget->SetPosition(math::Vec2(widget->GetRelativePosition().x, kEnterY + p * (kLeaveY - kEnterY)));
  }
  return updated;
}

bool VDACreditsState::Exit() {
  const bool left = VDAMenuState::Exit();
  nextLine_ = 0;
  return left;
}
