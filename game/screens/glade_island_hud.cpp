// What the running island tells the HUD's event slots: its incidents, by building id.
#include "engine/script/table_readers.h"
#include "game/buildings/building.h"
#include "game/buildings/building_kinds.h"
#include "game/tables/building_data.h"
#include "game/tables/building_types.h"
#include "game/shell/player_level.h"
#include "game/world/critter_tourist.h"
#include "game/world/tools/brush.h"
#include "game/buildings/incident.h"
#include "game/economy/table_util.h"
#include "game/screens/advisor.h"
#include "game/screens/glade_island.h"
#include "game/screens/island_advisor.h"

// Answers the HUD's questions about the island and carries a few requests back to it. The HUD
// holds ids rather than pointers, so a reader finds its building or tourist again on every call,
// treats a removed one as absent and copies its figures into a plain struct. An id of 0 stands for
// nothing selected or nothing to replace. A reader that returns false has not touched its out
// parameter. Incident lookups also demand an incident that has not finished, which is why reading
// and dispatching share one search.
VDABuilding* GladeIsland::BuildingWithIncident(uint32_t id) const {
  if (id == 0) return nullptr;
  for (VDABuilding* b : glade_.Buildings())
    if (b->id == id && !b->removed && b->incident && !b->incident->finished) return b;
  return nullptr;
}

// Resolves the handles in the order they are collected and drops one whose building no longer
// resolves. A listed id may still be refused by ReadIncident, which makes its own test for an
// unfinished incident, so callers must check its result.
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
  out.serial = e.serial;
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
  // Only the front of the hover list counts: if that object is null or removed, the default answer
  // goes back and the objects behind it are not tried.
  if (hover.empty() || !hover.front() || hover.front()->removed) return out;
  out.id = hover.front()->id;
  out.kind = hover.front()->kind;
  out.selected = glade_.IsSelected(hover.front());
  return out;
}

// ---- info panels

namespace {

// Scans the island's buildings and gives null for 0, an unknown id or a removed building.
// PreviewBuilding relies on that null to mean that nothing is being replaced.
VDABuilding* LiveBuilding(const VDAGlade& island, uint32_t id) {
  if (id == 0) return nullptr;
  for (VDABuilding* b : island.Buildings())
    if (b->id == id && !b->removed) return b;
  return nullptr;
}

}  // namespace

uint32_t GladeIsland::CurrentBuilding() const {
  const VDABuilding* b = glade_.CurrentBuilding();
  return b && !b->removed ? b->id : 0;
}

bool GladeIsland::ReadBuilding(uint32_t id, BuildingInfo& out) const {
  const VDABuilding* b = LiveBuilding(glade_, id);
  if (!b) return false;
  const VDABuildingData& data = GetBuildingData();
  // During an upgrade the description comes from the table entry of upgradeSource; without a
  // source the building's own descKey is used.
  out.name = b->upgrading && !b->upgradeSource.empty() ? data.GetDesc(b->upgradeSource) : b->descKey;
  out.typeName = b->TypeName();
  // The order decides: an upgrade's text wins over a demolition's, and construction text is the
  // fallback for everything else, finished buildings included.
  out.progressText = b->upgrading     ? b->GetUpgradeText()
                     : b->demolishing ? b->GetDemolitionText()
                                      : b->GetConstructionText();
  out.lodging = b->IsLodging();
  out.attractor = b->IsAttractor();
  out.stall = b->type == kBuildingStall;
  out.workshop = b->type == kBuildingWorkshop;
  const VDA_BUILDING_DATA* record = data.Find(b->name);
  // A building whose name has no record simply counts as not decor.
  out.decor = record && record->IsDecor >= 1;
  out.complete = b->IsComplete();
  out.constructing = b->constructing;
  out.demolishing = b->demolishing;
  out.removed = b->removed;
  out.upgrading = b->upgrading;
  out.roadConnected = b->connectionCount > 0;
  out.hasIncident = b->hasIncident;
  out.occupancy = b->GetStat(kStatOccupancy, false);
  out.fun = b->GetStat(kStatFun, true);
  out.refreshment = b->GetStat(kStatRefreshment, true);
  out.eco = b->GetStat(kStatEco, true);
  out.revenue = b->GetStat(kStatRevenue, true);
  out.revenueBase = b->GetStat(kStatRevenue, false);
  // Guests are written for lodgings only, and free slots below for workshops only. For other kinds
  // both fields keep what the caller passed in, so read them together with the lodging and
  // workshop flags.
  if (const auto* lodging = dynamic_cast<const VDABuildingLodging*>(b)) out.guests = lodging->residents;
  if (const auto* workshop = dynamic_cast<const VDABuildingWorkshop*>(b)) out.freeSlots = workshop->FreeSlots();
  // Cleared first, so a reused struct cannot carry over an old upgrade. Cost and workers are
  // written only inside the branch below and mean nothing while this name is empty.
  out.upgradeName.clear();
  if (b->IsOperational() && b->HasUpgradeAtLevel()) {
    out.upgradeName = data.GetUpgradeName(b->name, shell::PlayerLevel());
    // The cast is needed because ConsultantDiscount is not const while this reader is. The
    // discount is looked up by the type of the standing building, then applied to the gold cost of
    // its upgrade.
    const float discount = const_cast<GladeIsland*>(this)->ConsultantDiscount(out.typeName);
    out.upgradeCost = econ::Scaled(data.GetGoldCost(out.upgradeName), discount);
    out.upgradeWorkers = data.GetMaxWorkers(out.upgradeName);
  }
  b->GetProgress(out.progressCode, out.progressFraction);
  out.buildTime = static_cast<float>(b->buildTime);
  const math::Vec2 corner = glade_.TileToWorld(b->tileX, b->tileY);
  const math::Vec2 below = glade_.TileToWorld(b->tileX, b->tileY + b->height);
  // Takes x from the building's own tile and y from the tile one building height further down.
  // With corner.y 100 and below.y 164 the anchor's y is 100 + 64 = 164.
  out.anchor = math::Vec2(corner.x, corner.y + (below.y - corner.y));
  return true;
}

bool GladeIsland::PreviewBuilding(const std::string& name, uint32_t replacing, BuildingPreview& out) const {
  return PreviewBuildingRecord(name, const_cast<VDAGlade*>(&glade_), LiveBuilding(glade_, replacing), out);
}

// Gets its figures by building the real object and asking it, so a preview follows the same stat
// code as a placed building. A null replacing fails the lodging cast below and is therefore
// treated as a new building.
bool PreviewBuildingRecord(const std::string& name, VDAGlade* island, const VDABuilding* replacing,
                           HudSource::BuildingPreview& out) {
  // Made for the island, so that its consultants, player level and staffing weigh in, but never
  // placed, numbered or added: nothing of the island hears of it, and it goes when read.
  std::unique_ptr<VDABuilding> temporary = CreateBuilding(name, island);
  if (!temporary) return false;
  // Off the grid, so that no tile of the island lends it a bonus it would not have where it goes.
  temporary->tileX = -temporary->width - 1;
  // A height of 3 gives tileY -4, so the building covers rows -4 to -2 and stays one row clear of
  // row 0; the width is handled alike.
  temporary->tileY = -temporary->height - 1;
  // Set before any stat is read, so an upgrade is previewed at the service level its predecessor
  // has now, and a new building at 3.
  temporary->serviceLevel = replacing ? replacing->serviceLevel : 3;
  out.lodging = temporary->IsLodging();
  out.attractor = temporary->IsAttractor();
  out.stall = temporary->type == kBuildingStall;
  out.workshop = temporary->type == kBuildingWorkshop;
  out.complete = temporary->IsComplete();
  out.occupancy = temporary->GetStat(kStatOccupancy, false);
  out.fun = temporary->GetStat(kStatFun, false);
  out.refreshment = temporary->GetStat(kStatRefreshment, false);
  out.eco = temporary->GetStat(kStatEco, false);
  out.revenue = script::NumberToInt32(temporary->GetStat(kStatRevenue, true));
  // An upgrade keeps the guests of the lodging it replaces. A new lodging has none yet, so that a day
  // of it would read as nothing earned: it is offered with what it earns full.
  if (const auto* lodging = dynamic_cast<const VDABuildingLodging*>(replacing))
    out.guests = lodging->residents;
  else
    out.guests = out.lodging ? script::NumberToInt32(temporary->GetStat(kStatOccupancy, true)) : 0;
  const auto* workshop = dynamic_cast<const VDABuildingWorkshop*>(temporary.get());
  out.freeSlots = workshop ? workshop->FreeSlots() : 0;
  return true;
}

// Compares ids so that a critter leaving the map closes the panel only if it is the one shown; 0
// empties the panel.
void GladeIsland::ForgetCritter(const VDAObject* critter) {
  if (hud_ && critter && hud_->ShownTourist() == critter->id) hud_->RefreshTouristInfo(0);
}

void GladeIsland::RefreshTouristInfo(const VDAObject* tourist) {
  if (hud_ && tourist) hud_->RefreshTouristInfo(tourist->id);
}

// Critters that are not tourists answer 0, as does an empty selection, since the cast of a null
// pointer is null.
uint32_t GladeIsland::SelectedTourist() const {
  const VDAObject* o = glade_.GetSelectedCritter();
  const auto* c = dynamic_cast<const VDACritter*>(o);
  return c && !c->removed && c->critterKind == kCritterTourist ? c->id : 0;
}

bool GladeIsland::ReadTourist(uint32_t id, TouristInfo& out) const {
  // Stays null when the id belongs to a critter that is not a tourist, so that case fails just
  // like an unknown id.
  const VDACritterTourist* t = nullptr;
  for (VDAObject* o : glade_.Critters())
    if (o && o->id == id && !o->removed) t = dynamic_cast<const VDACritterTourist*>(o);
  if (!t) return false;
  out.name = t->name;
  out.fatigue = t->fatigue;
  out.entertainment = t->entertainment;
  out.hunger = t->hunger;
  out.dissatisfaction = t->dissatisfaction;
  out.waste = t->waste;
  out.lastDissatisfactionChange = t->lastDissatisfactionChange;
  // The default, kept when there is no target or its type is not listed below. The figures above
  // are filled in first, so the early returns still leave a complete answer.
  out.activity = "TOURIST_IS_IDLE";
  // State outranks mood, and mood outranks target: a disgusted tourist who is already leaving
  // shows LEAVING_THE_ISLAND, not TOURIST_IS_DISGUSTED.
  switch (t->state) {
    case kTouristArriving:
      out.activity = "CHECKING_IN";
      return true;
    case kTouristLeaving:
      out.activity = "LEAVING_THE_ISLAND";
      return true;
    case kTouristResting:
      out.activity = "RETURNING_TO_HOTEL";
      return true;
    default:
      break;
  }
  if (t->disgusted) {
    out.activity = "TOURIST_IS_DISGUSTED";
    return true;
  }
  const VDABuilding* target = t->Target();
  if (!target) return true;
  switch (target->type) {
    case kBuildingHotel:
    case kBuildingCabin:
      out.activity = "RETURNING_TO_HOTEL";
      break;
    case kBuildingAttraction:
      out.activity = "LOOKING_FOR_FUN";
      break;
    case kBuildingStall:
      // A stall can serve either need, so the larger stat decides and a tie goes to food:
      // refreshment 5 against fun 8 reads as fun, 5 against 5 as food.
      out.activity = target->GetStat(kStatRefreshment, true) < target->GetStat(kStatFun, false)
                         ? "LOOKING_FOR_FUN"
                         : "LOOKING_FOR_FOOD";
      break;
    case kBuildingEatery:
      out.activity = "LOOKING_FOR_FOOD";
      break;
    case kBuildingAirport:
      out.activity = "LEAVING_THE_ISLAND";
      break;
    case kBuildingTrashcan:
      out.activity = "LOOKING_FOR_TRASHCAN";
      break;
    case kBuildingBeachobj:
    case kBuildingBeach:
      out.activity = "GOING_TO_BEACH";
      break;
    default:
      break;
  }
  return true;
}

bool GladeIsland::HoldsBuildingTool() const { return dynamic_cast<const VDABuildingBrush*>(glade_.Brush()) != nullptr; }

void GladeIsland::ShowBuildingInfo(const std::string& name) {
  if (!hud_) return;
  const VDABuilding* current = glade_.CurrentBuilding();
  // The match is by record name, not id. A standing building is shown by its id, a blueprint by
  // its name, as it has no id yet.
  if (current && !current->removed && current->name == name)
    hud_->ShowBuildingInfo(current->id);
  else
    hud_->ShowBlueprintInfo(name);
}

// True only if the advisor accepted the message. No advisor, a tutorial step in front or the same
// key already held all give false, and nothing is shown.
bool GladeIsland::AskAdvisor(const std::string& key) {
  VDAAdvisor* advisor = advisor_ ? advisor_->Advisor() : nullptr;
  if (!advisor) return false;
  // A tutorial step on show keeps the advisor; a question already queued is not asked twice.
  VDAAdvisorMsg* current = advisor->GetMessage(0);
  if ((current && current->IsTutorial()) || advisor->HasMessage(key)) return false;
  return advisor->ShowMessage(key, "", true, true) != nullptr;
}
