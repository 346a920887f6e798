// The HUD's event slots: one per building with a running incident, standing over that building
// with the incident's text, icon, time left and response progress, and a trigger that sends a
// response team. A slot keeps only the building's id; everything else is asked of the island
// each time, so an incident that ended or a building that went is never read.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/render/graphics.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_progress.h"
#include "game/screens/advisor.h"
#include "game/screens/hud.h"
#include "game/world/glade.h"

namespace {

constexpr int32_t kReleaseEvent = 14;
constexpr int32_t kClickEvent = 8;
// Rounds of pushing a slot out from under the HUD; the HUD's pieces lie apart, so a few do.
constexpr int kPushRounds = 8;

bool Overlaps(const math::Vec2& at, const math::Vec2& size, const math::Vec2& p, const math::Vec2& s) {
  return at.x < p.x + s.x && at.x + size.x > p.x && at.y < p.y + s.y && at.y + size.y > p.y;
}

// What of the HUD a player sees or presses over the map: a widget that answers a click, or one
// that shows a text, or one holding such a widget. A bare picture (a scroll arrow) is not.
bool Answers(const ui::UIWidget& w) {
  if (!w.GetIsVisible()) return false;
  for (int32_t event : {kClickEvent, kReleaseEvent})
    if (!w.GetEventScript(event).empty() || w.GetEventHandler(event)) return true;
  if (!w.GetRawText().empty()) return true;
  for (size_t i = 0; i < w.ChildCount(); ++i)
    if (const ui::UIWidget* child = w.ChildAt(i); child && Answers(*child)) return true;
  return false;
}

// A part below the slot's own widget, never elsewhere in the panel.
ui::WidgetHandle SlotPart(ui::UIWidget* slot, const std::string& name, bool progress) {
  return BindHudPart(slot, name, progress ? ui::kTypeProgress : -1, "event_building");
}

int32_t SecondsLeft(float duration, float elapsed) {
  const float left = duration - elapsed;
  if (!std::isfinite(left) || left <= 0.0f) return 0;
  if (left >= 2.0e9f) return 2000000000;
  return static_cast<int32_t>(left);
}

void SetTimer(ui::UIWidget* timer, const HudSource::IncidentView& incident) {
  if (!timer) return;
  if (incident.duration > 0.0f) {
    SetTextIfChanged(timer, FormatTime(SecondsLeft(incident.duration, incident.elapsed)));
    timer->SetIsVisible(true);
  } else {
    timer->SetIsVisible(false);
  }
}

}  // namespace

void VDAUI::BindEventSlots(ui::UIWidget* panel) {
  for (int32_t i = 0; i < kEventSlotCount; ++i) {
    EventSlot& slot = eventSlots_[static_cast<size_t>(i)];
    const std::string name = "event_" + std::to_string(i + 1);
    ui::UIWidget* widget = panel ? panel->GetWidgetByName(name) : nullptr;
    slot = EventSlot();
    if (!widget) continue;
    widget->SetIsVisible(false);
    slot.slot = widget->GetHandle();
    slot.info = SlotPart(widget, name + "_info", false);
    slot.icon = SlotPart(widget, name + "_icon", false);
    slot.trigger = SlotPart(widget, name + "_trigger", false);
    slot.timer = SlotPart(widget, name + "_timer", false);
    slot.progress = SlotPart(widget, name + "_progress", true);
    if (ui::UIWidget* trigger = ui::ResolveWidget(slot.trigger)) {
      // The handler holds the slot's index, never the incident: the click asks the island which
      // incident the slot's building has at that moment.
      trigger->SetEventHandler(kReleaseEvent, [this, i](int32_t, ui::UIWidget*) { OnTriggerClicked(i); });
    }
  }
}

bool VDAUI::AddEventSlot(uint32_t building) {
  if (building == 0) return false;
  for (EventSlot& slot : eventSlots_) {
    if (slot.building != 0 || !ui::ResolveWidget(slot.slot)) continue;
    slot.building = building;
    slot.incident = 0;
    HudSource::IncidentView incident;
    if (!island_ || !island_->ReadIncident(building, incident)) return false;
    FillEventSlot(slot, incident);
    return true;
  }
  return false;
}

void VDAUI::FillEventSlot(EventSlot& slot, const HudSource::IncidentView& incident) {
  slot.incident = incident.serial;
  SetTextIfChanged(ui::ResolveWidget(slot.info), incident.desc);
  if (ui::UIWidget* icon = ui::ResolveWidget(slot.icon))
    if (icon->images[0].fileName != incident.icon) icon->SetSkinImage(0, incident.icon);
  if (ui::UIWidget* trigger = ui::ResolveWidget(slot.trigger)) trigger->SetIsVisible(true);
  SetTimer(ui::ResolveWidget(slot.timer), incident);
  if (auto* bar = static_cast<ui::UIProgress*>(ui::ResolveWidget(slot.progress))) bar->SetProgress(0.0f);
}

bool VDAUI::HasFreeEventSlot() const {
  for (const EventSlot& slot : eventSlots_)
    if (slot.building == 0 && ui::ResolveWidget(slot.slot)) return true;
  return false;
}

void VDAUI::RefreshEventSlots() {
  if (!island_) return;
  for (uint32_t building : island_->IncidentBuildings()) {
    EventSlot* held = nullptr;
    for (EventSlot& slot : eventSlots_)
      if (slot.building == building) held = &slot;
    if (!held) {
      AddEventSlot(building);
      continue;
    }
    // A new incident at a building whose slot still shows the one before it: the slot is kept
    // (the next frame would only free it) and shows the new one.
    HudSource::IncidentView incident;
    if (island_->ReadIncident(building, incident) && incident.serial != held->incident) FillEventSlot(*held, incident);
  }
}

uint32_t VDAUI::EventSlotBuilding(int32_t index) const {
  if (index < 0 || index >= kEventSlotCount) return 0;
  return eventSlots_[static_cast<size_t>(index)].building;
}

ui::UIWidget* VDAUI::EventSlotWidget(int32_t index) const {
  if (index < 0 || index >= kEventSlotCount) return nullptr;
  return ui::ResolveWidget(eventSlots_[static_cast<size_t>(index)].slot);
}

void VDAUI::UpdateEventSlots() {
  for (EventSlot& slot : eventSlots_) {
    ui::UIWidget* widget = ui::ResolveWidget(slot.slot);
    if (!widget) continue;
    if (slot.building == 0) {
      widget->SetIsVisible(false);
      continue;
    }
    HudSource::IncidentView incident;
    if (!island_ || !island_->ReadIncident(slot.building, incident)) {
      widget->SetIsVisible(false);
      slot.building = 0;
      continue;
    }
    if (incident.serial != slot.incident) FillEventSlot(slot, incident);
    SetTimer(ui::ResolveWidget(slot.timer), incident);
    if (auto* bar = static_cast<ui::UIProgress*>(ui::ResolveWidget(slot.progress)))
      bar->SetProgress(incident.responseProgress);
    widget->SetIsVisible(true);
  }
}

void VDAUI::PlaceEventSlots() {
  if (!island_) return;
  const math::Vec2 camera = island_->CameraPosition();
  for (EventSlot& slot : eventSlots_) {
    ui::UIWidget* widget = ui::ResolveWidget(slot.slot);
    if (!widget || slot.building == 0 || !widget->GetIsVisible()) continue;
    HudSource::IncidentView incident;
    if (!island_->ReadIncident(slot.building, incident)) continue;
    const math::Vec2 size = widget->GetSize();
    // Centred over the building, standing on the top of its sprite.
    const math::Vec2 at((incident.boundsMin.x + incident.boundsMax.x - size.x) * 0.5f - camera.x,
                        incident.boundsMin.y - size.y - camera.y);
    widget->SetPositionRelativeToParent(SlotInView(at, size));
    ui::UIWidget* trigger = ui::ResolveWidget(slot.trigger);
    if (!trigger) continue;
    const auto* bar = static_cast<ui::UIProgress*>(ui::ResolveWidget(slot.progress));
    const bool teamOnTheWay = (bar && bar->GetProgress() > 0.0f) || incident.responseProgress > 0.0f || incident.carsOut;
    trigger->SetIsVisible(!incident.hasResponders && !incident.finished && !teamOnTheWay);
  }
}

math::Vec2 VDAUI::SlotInView(math::Vec2 at, const math::Vec2& size) const {
  float top = 0.0f;
  const ui::UIWidget* screen = GameScreen();
  if (screen && !screen->GetIsVisible()) screen = nullptr;
  if (screen) top = screen->GetPosition().y + screen->GetSize().y;
  // Clear of the border where the island scrolls: reaching for the slot must not move the map.
  const Graphics* gfx = GetGraphics();
  const float width = gfx && gfx->ScreenWidth() > 0 ? static_cast<float>(gfx->ScreenWidth()) : 1024.0f;
  const float height = gfx && gfx->ScreenHeight() > 0 ? static_cast<float>(gfx->ScreenHeight()) : 768.0f;
  const math::Vec2 edge(VDAGlade::kEdgeScrollPixels / width, VDAGlade::kEdgeScrollPixels / height);
  const math::Vec2 low(edge.x, std::max(top, edge.y));
  const math::Vec2 high(std::max(low.x, 1.0f - edge.x - size.x), std::max(low.y, 1.0f - edge.y - size.y));
  auto clampIn = [&](math::Vec2 p) {
    return math::Vec2(std::clamp(p.x, low.x, high.x), std::clamp(p.y, low.y, high.y));
  };
  // Out from under a widget by the shortest way that stays in view; false when it covers nothing of
  // the slot or no way leaves it.
  auto leave = [&](const ui::UIWidget& w) {
    const math::Vec2 p = w.GetPosition(), s = w.GetSize();
    if (!Overlaps(at, size, p, s)) return false;
    const math::Vec2 ways[] = {{p.x - size.x, at.y}, {p.x + s.x, at.y}, {at.x, p.y - size.y}, {at.x, p.y + s.y}};
    float best = -1.0f;
    math::Vec2 to = at;
    for (const math::Vec2& way : ways) {
      const math::Vec2 in = clampIn(way);
      if (Overlaps(in, size, p, s)) continue;
      const float d = std::fabs(in.x - at.x) + std::fabs(in.y - at.y);
      if (best < 0.0f || d < best) {
        best = d;
        to = in;
      }
    }
    if (best < 0.0f) return false;
    at = to;
    return true;
  };
  // The slots' panel lies below the game screen's and the advisor's, so whatever of the HUD covers
  // a slot also takes the clicks meant for its trigger. The advisor's popup goes first: a slot it
  // sends down onto an info panel below it is then put beside that panel.
  if (const ui::UIWidget* popup = ui::GetUIMan().GetWidget(kAdvisorPopup); popup && popup->IsVisibleInTree())
    leave(*popup);
  for (const ui::WidgetHandle& handle : infoPanels_) {
    const ui::UIWidget* panel = ui::ResolveWidget(handle);
    if (!panel || !panel->GetIsVisible()) continue;
    if (Overlaps(at, size, panel->GetPosition(), panel->GetSize())) at.x = panel->GetPosition().x - size.x;
  }
  at = clampIn(at);
  const std::vector<const ui::UIWidget*> panels = OpenPanelsOverSlots();
  if (!screen) return panels.empty() ? at : ClearOf(at, size, panels, low, high);
  // Out from under the HUD's pieces below its bar (portraits, tools, goal lines, buttons). The hover
  // text and the selection's info button come and go with the pointer and the selection, and the
  // info panels were dealt with above.
  std::vector<const ui::UIWidget*> pieces;
  const ui::UIWidget* skip[] = {Bound(kInfoTextBg), Info(kInfoButtonBg)};
  for (size_t i = 0; i < screen->ChildCount(); ++i) {
    const ui::UIWidget* w = screen->ChildAt(i);
    if (!w || std::find(std::begin(skip), std::end(skip), w) != std::end(skip)) continue;
    const auto isInfoPanel = [w](const ui::WidgetHandle& h) { return ui::ResolveWidget(h) == w; };
    if (std::any_of(infoPanels_.begin(), infoPanels_.end(), isInfoPanel)) continue;
    if (Answers(*w)) pieces.push_back(w);
  }
  for (int round = 0; round < kPushRounds; ++round) {
    bool moved = false;
    for (const ui::UIWidget* w : pieces) moved = leave(*w) || moved;
    if (!moved) break;
  }
  if (panels.empty()) return at;
  // The panels the player opened (the goal list with the goal's details over it, the
  // consultants...) are wide: one step out from under one of them lands under another or under a
  // piece of the HUD. The nearest place clear of all of them at once is taken.
  std::vector<const ui::UIWidget*> all = panels;
  all.insert(all.end(), pieces.begin(), pieces.end());
  if (const ui::UIWidget* popup = ui::GetUIMan().GetWidget(kAdvisorPopup); popup && popup->IsVisibleInTree())
    all.push_back(popup);
  for (const ui::WidgetHandle& handle : infoPanels_)
    if (const ui::UIWidget* panel = ui::ResolveWidget(handle); panel && panel->GetIsVisible()) all.push_back(panel);
  return ClearOf(at, size, all, low, high);
}

std::vector<const ui::UIWidget*> VDAUI::OpenPanelsOverSlots() const {
  std::vector<const ui::UIWidget*> open;
  const ui::UIWidget* screen = GameScreen();
  const ui::UIWidget* own = nullptr;
  for (const EventSlot& slot : eventSlots_)
    if (const ui::UIWidget* w = ui::ResolveWidget(slot.slot); w && !own) own = w->GetParent();
  ui::UIManager& manager = ui::GetUIMan();
  for (size_t i = 0; i < manager.PanelCount(); ++i) {
    const ui::UIWidget* panel = manager.PanelAt(i);
    if (!panel || panel == screen || panel == own || !panel->GetIsVisible()) continue;
    // A frame without a face of its own (the advisor's, the notices') covers only by its parts,
    // which are dealt with on their own.
    if (panel->images[0].fileName.empty()) continue;
    open.push_back(panel);
  }
  return open;
}

math::Vec2 VDAUI::ClearOf(const math::Vec2& at, const math::Vec2& size, const std::vector<const ui::UIWidget*>& covers,
                          const math::Vec2& low, const math::Vec2& high) {
  auto free = [&](const math::Vec2& p) {
    return std::none_of(covers.begin(), covers.end(),
                        [&](const ui::UIWidget* w) { return Overlaps(p, size, w->GetPosition(), w->GetSize()); });
  };
  if (free(at)) return at;
  // The places a slot can stand clear of a cover lie along the covers' edges: every pairing of
  // such a column and such a row is tried, and the nearest free one wins.
  std::vector<float> xs{at.x, low.x, high.x}, ys{at.y, low.y, high.y};
  for (const ui::UIWidget* w : covers) {
    const math::Vec2 p = w->GetPosition(), s = w->GetSize();
    xs.push_back(p.x - size.x);
    xs.push_back(p.x + s.x);
    ys.push_back(p.y - size.y);
    ys.push_back(p.y + s.y);
  }
  float best = -1.0f;
  math::Vec2 to = at;
  for (float x : xs) {
    for (float y : ys) {
      const math::Vec2 p(std::clamp(x, low.x, high.x), std::clamp(y, low.y, high.y));
      const float d = std::fabs(p.x - at.x) + std::fabs(p.y - at.y);
      if ((best < 0.0f || d < best) && free(p)) {
        best = d;
        to = p;
      }
    }
  }
  return to;
}

void VDAUI::OnTriggerClicked(int32_t index) {
  if (index < 0 || index >= kEventSlotCount || !island_) return;
  const uint32_t building = eventSlots_[static_cast<size_t>(index)].building;
  if (building != 0) island_->DispatchIncident(building);
}
