/*
 * Runs an incident from the strike to its outcome. StartRandomIncident picks a record and a
 * building, and SetBuildingEvent stores the event and starts it. UpdateIncident then counts the
 * time, while a click reaches DispatchResponse through a handle and either sends a car or ends the
 * incident at once. End takes the failure branch when the time has run out and the success branch
 * otherwise. A finished event stays in its building until the next UpdateIncident clears it, and
 * ResolveIncident refuses it in the meantime.
 */
#include "game/buildings/incident.h"

#include <algorithm>

#include "engine/audio/audio_manager.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/script_quote.h"
#include "engine/core/base/util/random.h"
#include "game/buildings/building.h"
#include "game/tables/building_types.h"
#include "game/buildings/incident_table.h"
#include "game/economy/economy_hooks.h"
#include "game/world/glade.h"
#include "game/world/island_hooks.h"

namespace {

// Serials start at 1 so that a default handle never names a live incident.
uint32_t g_nextSerial = 1;

void ToAudioManager(const std::string& name) { audio::AudioManager::Instance().PlaySound(name); }
IncidentSoundSink g_sound = ToAudioManager;

void PlayNamed(const std::string& name) {
  if (!name.empty()) g_sound(name);
}

// Builds the script text for a notice's click: "GoToBuildingPos", 4, 7 and true give
// GetGlade():GoToBuildingPos(4,7,true).
std::string TileScript(const char* call, int32_t x, int32_t y, bool trailingTrue) {
  return std::string("GetGlade():") + call + "(" + std::to_string(x) + "," + std::to_string(y) +
         (trailingTrue ? ",true)" : ")");
}

}  // namespace

void SetIncidentSoundSink(IncidentSoundSink sink) { g_sound = sink ? sink : ToAudioManager; }

void VDAGameEvent::Update(float dt) {
  // With a duration of 0 or less no time is counted, so such an event ends only when something
  // else calls Finish.
  if (duration <= 0.0f || finished || elapsed >= duration) return;
  elapsed += dt;
  // With a duration of 10 and 9.5 elapsed, a dt of 1 brings elapsed to 10.5, and End runs within
  // this same call with TimedOut true.
  if (elapsed >= duration) Finish();
}

void VDAGameEvent::Finish() {
  if (finished) return;
  End();
  finished = true;
}

// Every event takes a fresh serial, so a handle to an earlier incident does not match a later one
// at the same building.
VDABuildingEvent::VDABuildingEvent(VDABuilding& buildingIn, float durationIn)
    : VDAGameEvent(durationIn), building(&buildingIn), serial(g_nextSerial++) {}

IncidentHandle VDABuildingEvent::Handle() const { return IncidentHandle{building->handle, serial}; }

std::string VDABuildingEvent::GoToBuildingScript() const {
  return TileScript("GoToBuildingPos", building->tileX, building->tileY, true);
}

void VDABuildingEvent::Start() {
  if (!record) return;
  if (VDAGlade* island = building->Island())
    island->AddEventLocalized(record->IsDetrimental ? "warning" : "info", GoToBuildingScript(),
                              record->Name + "_DESC", building->descKey, record->Icon);
  PlayNamed(record->OnStartSound);
}

void VDABuildingEvent::End() {
  if (!record) return;
  VDAGlade* island = building->Island();
  // The clock alone decides the outcome: with a duration of 30, a Finish at 12 is a success, while
  // reaching 30 is a failure. An event that never times out can therefore only succeed.
  if (TimedOut()) {
    bool gone = false;
    if (record->IsDetrimental && record->DestroyOnFail && !building->removed) {
      // Through the demolition's own ending, so the goals, paths and coverage hear of it; the
      // failure's notice below tells the player, not the demolition's.
      gone = building->RemoveQuietly();
    }
    // The removal comes first because its result chooses the click target. Once the building is
    // gone, the click goes to the middle of its footprint: tileX 10 and width 3 give 11 by integer
    // division. The building object is still read here, so RemoveQuietly must not free it.
    if (!record->FailMsg.empty() && island) {
      const std::string click =
          gone ? TileScript("GoToPos", building->tileX + building->width / 2, building->tileY + building->height / 2, false)
               : GoToBuildingScript();
      island->AddEventLocalized("warning", click, record->FailMsg, building->descKey, record->Icon);
    }
    PlayNamed(record->OnFailSound);
    // Runs last, so the script finds the building already removed and the notice already posted.
    if (!record->OnFail.empty()) econ::RunScript(record->OnFail);
  } else {
    if (!record->SuccessMsg.empty() && island)
      island->AddEventLocalized("info", GoToBuildingScript(), record->SuccessMsg, building->descKey, record->Icon);
    PlayNamed(record->OnSuccessSound);
    if (!record->OnSuccess.empty()) econ::RunScript(record->OnSuccess);
  }
}

void VDABuildingEvent::DispatchResponse() {
  if (finished) return;
  if (!record || record->teamKind == kJobNone) {
    // Nobody is sent: the click itself answers it, and the log says so, notice or none.
    LOG_COMMENT("Incident " << (record ? record->Name : std::string("without a record")) << " at "
                            << building->name << " has no team to send; the click ends it");
    Finish();
    return;
  }
  // A repeated click sends no second car while an earlier one is still on its way or at work.
  if (HasResponders()) return;
  VDAGlade* island = building->Island();
  if (!island) return;
  const std::string team = JobKindToString(record->teamKind);
  std::vector<VDABuilding*> candidates;
  island->GetBuildingsByJob(team, candidates);
  VDABuilding* source = nullptr;
  int32_t best = -1;
  for (VDABuilding* b : candidates) {
    if (b == building || !b->IsOperational() || !b->IsStaffSource()) continue;
    const int32_t d = b->PathDistanceTo(*building, true);
    // A negative distance rules a building out. The test on source is needed because best starts
    // at -1, which would otherwise reject every candidate. Distances 7, -1, 4, 4 select the third
    // building, since a tie keeps the earlier one.
    if (d < 0 || (source && d >= best)) continue;
    source = b;
    best = d;
  }
  // Three cases fall through to the prompt: no source was found, the island has no car dispatch,
  // or the dispatch returned an empty handle. A car is recorded as a responder only once it
  // exists.
  if (source) {
    if (EventCarDispatch* cars = island->Hooks().eventCars) {
      const util::Handle<VDAObject> car = cars->SendEventCar(*source, *building);
      if (!car.IsEmpty()) {
        AddResponder(car);
        return;
      }
    }
  }
  // The key is made from the parsed team name, and quoted, so data text cannot shape the script.
  econ::RunScript("CreatePrompt(" + util::QuoteForScript("NO_RESPONSE_TEAM_" + team) + ",'')");
}

// Progress adds up over calls: with a ResponseTime of 2 and a dt of 0.5, the fourth call returns
// true. It does not finish the incident; the caller has to act on the result.
bool VDABuildingEvent::AdvanceResponse(float dt, int32_t critterKind) {
  constexpr int32_t kEventCar = 2;
  if (critterKind != kEventCar) return false;
  responseProgress += dt;
  return record && responseProgress >= record->ResponseTime;
}

void VDABuildingEvent::AddResponder(util::Handle<VDAObject> car) {
  if (std::find(responders.begin(), responders.end(), car) == responders.end()) responders.push_back(car);
}

void VDABuildingEvent::RemoveResponder(util::Handle<VDAObject> car) {
  responders.erase(std::remove(responders.begin(), responders.end(), car), responders.end());
}

bool VDABuildingEvent::HasResponders() const {
  VDAGlade* island = building->Island();
  for (const util::Handle<VDAObject>& car : responders) {
    // Without an island the handles cannot be resolved, so a listed car counts as present.
    if (!island) return true;
    const VDAObject* o = island->ObjectHandles().Resolve(car);
    if (o && !o->removed) return true;
  }
  return false;
}

float VDABuildingEvent::GetResponseProgress() const {
  if (!record) return 0.0f;
  // The first test also keeps a ResponseTime of 0 away from the division below.
  if (record->ResponseTime <= 0.0f || responseProgress >= record->ResponseTime) return 1.0f;
  return responseProgress / record->ResponseTime;
}

// The inverse of GetResponseProgress: 0.25 with a ResponseTime of 2 restores 0.5, and a fraction
// above 1 stops at 2. The record must be set first, or the value is dropped.
void VDABuildingEvent::SetResponseProgress(float fraction) {
  if (!record) return;
  const float top = std::max(0.0f, record->ResponseTime);
  // NaN from a damaged save compares false everywhere; it restores as no progress.
  const float v = fraction * top;
  responseProgress = (v >= 0.0f) ? std::min(v, top) : 0.0f;
}

float VDABuildingEvent::GetEfficiency() const { return record ? record->Efficiency : 1.0f; }
std::string VDABuildingEvent::GetDesc() const { return record ? record->Desc : std::string(); }
std::string VDABuildingEvent::GetIconName() const { return record ? record->Icon : std::string(); }
bool VDABuildingEvent::StopsBuilding() const {
  return record && record->IsDetrimental && record->Efficiency <= 0.0f;
}

// ---------------------------------------------------------------------------------------------
// The building's side.

void VDABuilding::SetBuildingEvent(std::unique_ptr<VDABuildingEvent> event) {
  // An incident already held is destroyed here without its End, so passing null clears it with no
  // outcome notice, sound or script.
  incident = std::move(event);
  hasIncident = incident != nullptr;
  incidentEfficiency = incident ? incident->GetEfficiency() : 1.0f;
  incidentStops = false;
  IncidentSlots* slots = island_ ? island_->Hooks().incidentSlots : nullptr;
  if (!incident) {
    if (slots) slots->RefreshIncidentSlots();
    return;
  }
  incident->Start();
  incidentStops = incident->StopsBuilding();
  RefreshCoverage();
  OnIncidentStarted();
  // A level building with an incident differs from the level file: the saved island must keep it.
  RecordChange();
  if (slots) slots->RefreshIncidentSlots();
}

void VDABuilding::UpdateIncident(float dt) {
  if (!incident) return;
  incident->Update(dt);
  // Also catches an incident that DispatchResponse finished between two updates. Until this point
  // hasIncident stays true, which keeps Applies from choosing the building again.
  if (!incident->finished) return;
  hasIncident = false;
  incidentStops = false;
  incidentEfficiency = 1.0f;
  // The flags are already reset but the event still exists, so OnIncidentEnded can read it; it is
  // freed right after.
  OnIncidentEnded();
  incident.reset();
  // A failure with DestroyOnFail may have removed the building during Update above.
  if (!removed) RefreshCoverage();
  if (island_)
    if (IncidentSlots* slots = island_->Hooks().incidentSlots) slots->RefreshIncidentSlots();
}

// ---------------------------------------------------------------------------------------------
// The island's side.

VDABuildingEvent* ResolveIncident(const VDAGlade& island, const IncidentHandle& handle) {
  // The returned pointer lasts only as long as the building keeps this incident, so callers should
  // hold on to the handle and resolve it again.
  VDABuilding* b = island.Resolve(handle.building);
  if (!b || b->removed || !b->incident) return nullptr;
  VDABuildingEvent* e = b->incident.get();
  return (e->serial == handle.serial && !e->finished) ? e : nullptr;
}

// True means that the click reached a running incident, not that a car was sent.
bool DispatchIncident(const VDAGlade& island, const IncidentHandle& handle) {
  VDABuildingEvent* e = ResolveIncident(island, handle);
  if (!e) return false;
  e->DispatchResponse();
  return true;
}

std::vector<IncidentHandle> CollectIncidents(const VDAGlade& island) {
  std::vector<IncidentHandle> out;
  // Applies the same conditions as ResolveIncident, so each handle resolves at the moment it is
  // collected.
  for (VDABuilding* b : island.Buildings())
    if (!b->removed && b->incident && !b->incident->finished) out.push_back(b->incident->Handle());
  return out;
}

VDABuildingEvent* StartRandomIncident(VDAGlade& island) {
  IncidentSlots* slots = island.Hooks().incidentSlots;
  if (!slots || !slots->HasFreeSlot()) return nullptr;
  // The record is drawn before buildings are looked at. If it applies to none of them, nothing
  // starts in this call and no second record is drawn. The factor 1 leaves detrimental weights as
  // they are.
  const BUILDING_EVENT* record = GetBuildingEventData().PickRandom(1.0f);
  if (!record) return nullptr;
  std::vector<VDABuilding*> targets;
  for (VDABuilding* b : island.Buildings())
    if (VDABuildingEventData::Applies(*record, *b)) targets.push_back(b);
  if (targets.empty()) return nullptr;
  VDABuilding* b = targets[static_cast<size_t>(num::Random::Instance().Int(0, static_cast<int32_t>(targets.size()) - 1))];
  b->SetBuildingEvent(VDABuildingEventData::CreateEvent(*b, *record));
  return b->incident.get();
}
