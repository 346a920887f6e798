// UIEnabler: the enabler table's entries and the level that switches them.
#include "engine/ui/help/ui_enabler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/services/console/console.h"
#include "engine/core/base/log/log.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "engine/ui/manager/ui_manager.h"
#include "platform/lua/script_kit.h"

namespace ui {

// Splits ARGB colours into components and switches a table of widgets by level. Load turns table
// rows into entries and keeps only those whose widget exists at that moment, so the panels have to
// be there first. SetLevel walks the entries, finds each widget through Resolve, and either
// enables and recolours it or disables and greys it. RunActivation runs an entry's script and
// callbacks, which may reload the table in mid-walk; both methods compare generation_ with the
// value it had at the start to notice this.
float ColorGetAlpha(uint32_t argb) { return static_cast<float>((argb >> 24) & 0xFFu) / 255.0f; }
float ColorGetRed(uint32_t argb) { return static_cast<float>((argb >> 16) & 0xFFu) / 255.0f; }
float ColorGetGreen(uint32_t argb) { return static_cast<float>((argb >> 8) & 0xFFu) / 255.0f; }
float ColorGetBlue(uint32_t argb) { return static_cast<float>(argb & 0xFFu) / 255.0f; }

}  // namespace ui

namespace {

ui::UIWidget* FindWidget(const std::string& panelName, const std::string& widgetName) {
  ui::UIWidget* panel = ui::GetUIMan().GetPanel(panelName);
  return panel ? panel->GetWidgetByName(widgetName) : nullptr;
}

void SaveColour(UIEnabler::Entry& entry, const ui::UIWidget& widget) {
  // Half a step above each byte, so that packing the colour again (which truncates) gives the
  // very bytes back.
  const uint32_t c = widget.GetColor();
  // Red, green, blue, alpha: the order in which SetColor is given them. A byte of 128 is kept as
  // 128.5 / 255, about 0.5039, which times 255 truncates to 128 again.
  const uint32_t bytes[4] = {(c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu, c >> 24};
  for (int i = 0; i < 4; ++i) entry.savedColour[i] = (static_cast<float>(bytes[i]) + 0.5f) / 255.0f;
}

}  // namespace

UIEnabler& UIEnabler::Instance() {
  static UIEnabler enabler;
  return enabler;
}

void UIEnabler::Clear() {
  entries_.clear();
  lastLevel_ = -1;
  ++generation_;
}

void UIEnabler::Load(const std::string& fileName, const std::string& tableName) {
  // Clearing comes first, so a file that fails to load leaves an empty table and not the old one.
  Clear();
  script::StatePtr state = script::CreateDataState();
  if (!state || !script::LoadScriptFile(state.get(), fileName)) {
    LOG_ERROR("Unable to load UIEnabler data from file " << fileName << "!");
    return;
  }
  const luakit::Object list = state->GetGlobal(tableName);
  if (!list.IsTable()) return;
  const int count = list.GetLength();
  for (int i = 1; i <= count; ++i) {
    const luakit::Object row = list.GetByIndex(i);
    if (!row.IsTable()) continue;
    Entry entry;
    entry.panelName = script::GetString(row, "Panel", "");
    entry.widgetName = script::GetString(row, "Widget", "");
    entry.minLevel = script::GetInt(row, "MinLevel", -1);
    const float grey = script::GetFloat(row, "DoColor", -1.0f);
    // NaN counts as no colouring; values above 1 as 1.
    entry.greyLevel = grey >= 0.0f ? std::min(grey, 1.0f) : -1.0f;
    entry.enables = script::GetBool(row, "DoEnable", false);
    entry.shows = script::GetBool(row, "DoVisible", false);
    entry.activationScript = script::GetString(row, "OnActivate", "");
    entry.id = script::GetInt(row, "ID", 0);
    // A row without MinLevel got -1 above and is dropped here, as is one that lacks a panel or
    // widget name.
    if (entry.panelName.empty() || entry.widgetName.empty() || entry.minLevel < 0) continue;
    if (!entry.enables && !entry.shows) continue;
    ui::UIWidget* widget = FindWidget(entry.panelName, entry.widgetName);
    if (!widget) continue;
    entry.widget = widget->GetHandle();
    // Taken before SetLevel can grey the widget, so this is the colour to restore.
    if (entry.greyLevel >= 0.0f) SaveColour(entry, *widget);
    entries_.push_back(std::move(entry));
  }
}

ui::UIWidget* UIEnabler::Resolve(Entry& entry) {
  if (ui::UIWidget* widget = ui::ResolveWidget(entry.widget)) return widget;
  ui::UIWidget* widget = FindWidget(entry.panelName, entry.widgetName);
  if (!widget) return nullptr;
  // A reloaded panel: its widget shows the panel file's colour again, which becomes the one to
  // restore.
  entry.widget = widget->GetHandle();
  if (entry.greyLevel >= 0.0f) SaveColour(entry, *widget);
  return widget;
}

void UIEnabler::SetActivateCallback(ActivateFunction function, void* user) {
  activateFunction_ = function;
  activateUser_ = function ? user : nullptr;
}

void UIEnabler::RunActivation(size_t index, uint64_t generation) {
  // Copies: the script may load the table again, which replaces the entry.
  const std::string script = entries_[index].activationScript;
  const int32_t id = entries_[index].id;
  if (!script.empty()) {
    if (console::Console* console = console::Console::Active()) console->Do(script);
  }
  // Checked before entries_ is indexed again: after a reload the index may lie past the end or
  // mean another entry.
  if (generation != generation_) return;
  // The script may have deleted the widget: the callbacks get it only while it lives.
  ui::UIWidget* widget = ui::ResolveWidget(entries_[index].widget);
  if (!widget) return;
  if (activateFunction_) activateFunction_(activateUser_, widget, id);
  if (generation != generation_) return;
  // The plain callback may have deleted the widget too, so the handle is resolved once more.
  widget = ui::ResolveWidget(entries_[index].widget);
  if (widget && activateMethod_) {
    // A copy, because the method may clear or replace activateMethod_ while it is running.
    const ActivateMethod method = activateMethod_;
    method(widget, id);
  }
}

int32_t UIEnabler::SetLevel(int32_t level, bool activate) {
  const uint64_t generation = generation_;
  const int32_t previous = lastLevel_;
  for (size_t i = 0; i < entries_.size() && generation == generation_; ++i) {
    Entry& entry = entries_[i];
    ui::UIWidget* widget = Resolve(entry);
    if (!widget) continue;
    if (level == -1 || level >= entry.minLevel) {
      if (entry.enables) widget->SetIsActive(true);
      if (entry.shows) widget->SetIsVisible(true);
      if (entry.greyLevel >= 0.0f)
        widget->SetColor(entry.savedColour[0], entry.savedColour[1], entry.savedColour[2], entry.savedColour[3]);
      // Activation needs a step up from a locked state. With a minimum of 5, SetLevel(3) clears
      // activated, and SetLevel(5, true) then runs it, as 3 < 5. A newly loaded entry counts as
      // activated, so a first SetLevel(7, true) enables it without running anything.
      const bool runs = activate && !entry.activated && previous < level;
      // Set before the activation runs, because a reload from the script would leave entry
      // referring to a destroyed element.
      entry.activated = true;
      if (runs) RunActivation(i, generation);
    } else {
      if (entry.enables) widget->SetIsActive(false);
      if (entry.shows) widget->SetIsVisible(false);
      if (entry.greyLevel >= 0.0f)
        widget->SetColor(entry.greyLevel, entry.greyLevel, entry.greyLevel, entry.savedColour[3]);
      entry.activated = false;
    }
  }
  if (generation != generation_) {
    // The table was loaded again from an activation: the new table starts with no level.
    return lastLevel_;
  }
  if (lastLevel_ == -1 || level != -1) {
    lastLevel_ = level;
    return level;
  }
  return static_cast<int32_t>(entries_.size());
}
