// What the running island tells the HUD's event slots: its incidents, by building id.
#include "game/buildings/building.h"
#include "game/buildings/incident.h"
#include "game/screens/glade_island.h"

VDABuilding* GladeIsland::BuildingWithIncident(uint32_t id) const {
  if (id == 0) return nullptr;
  for (VDABuilding* b : glade_.Buildings())
    if (b->id == id && !b->removed && b->incident && !b->incident->finished) return b;
  return nullptr;
}

std::vector<uint32_t> GladeIsland::IncidentBuildings() const {
  std::vector<uint32_t> out;
  for (const IncidentHandle& handle : CollectIncidents(glade_))
    if (const VDABuilding* b = glade_.Resolve(handle.building)) out.push_back(b->id);
  return out;
}

bool GladeIsland::ReadIncident(uint32_t building, IncidentView& out) const {
  const VDABuilding* b = BuildingWithIncident(building);
  if (!b) return false;
  const VDABuildingEvent& e = *b->incident;
  out.desc = e.GetDesc();
  out.icon = e.GetIconName();
  out.duration = e.duration;
  out.elapsed = e.elapsed;
  // The incident answers 1 for a record that needs no response time; the slot shows progress only
  // once a team has worked, so such an incident keeps its trigger.
  out.responseProgress = e.responseProgress > 0.0f ? e.GetResponseProgress() : 0.0f;
  out.hasResponders = e.HasResponders();
  out.finished = e.finished;
  out.carsOut = !e.responders.empty();
  b->GetSafeBounds(out.boundsMin, out.boundsMax, false);
  return true;
}

void GladeIsland::DispatchIncident(uint32_t building) {
  // Asked at the moment of the click: an incident that ended meanwhile is not there to answer.
  if (VDABuilding* b = BuildingWithIncident(building)) b->incident->DispatchResponse();
}

HudSource::HoveredObject GladeIsland::FirstHoveredObject() const {
  HoveredObject out;
  const std::vector<VDAObject*>& hover = glade_.HoverList();
  if (hover.empty() || !hover.front() || hover.front()->removed) return out;
  out.id = hover.front()->id;
  out.kind = hover.front()->kind;
  out.selected = glade_.IsSelected(hover.front());
  return out;
}
