/*
 * Loads the incident records from the script table Events, draws them by weight and turns them
 * into events. The constructor fills list_, which owns the records, and index_, which finds them
 * by name. PickRandom chooses among the records the player's level allows, Applies tests one
 * against a building, and CreateEvent ties the two together. An event keeps a plain pointer to its
 * record, so no incident may still be running when DestroyBuildingEventData frees the table.
 */
#include "game/buildings/incident_table.h"

#include <algorithm>
#include <cmath>

#include "engine/core/app/profile/game_rms.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/base/util/random.h"
#include "engine/core/base/util/weighted_table.h"
#include "engine/script/table_readers.h"
#include "game/buildings/building.h"
#include "game/tables/building_types.h"
#include "game/tables/record_limits.h"
#include "game/buildings/incident.h"
#include "game/shell/player_level.h"

namespace {

using building_data::FiniteLogged;

// Weights are summed in float; beyond this the sum loses the small records altogether.
constexpr float kMaxWeight = 1.0e6f;

std::unique_ptr<VDABuildingEventData> g_eventData;

std::unique_ptr<BUILDING_EVENT> ReadRecord(const luakit::Object& e) {
  auto r = std::make_unique<BUILDING_EVENT>();
  r->Name = script::GetString(e, "Name", "");
  // The name is required: it is the look-up key and the stem of the start notice's text. The
  // constructor skips the null returned here.
  if (r->Name.empty()) return nullptr;
  r->Desc = script::GetString(e, "Desc", "");
  r->Icon = script::GetString(e, "Icon", "");
  r->SuccessMsg = script::GetString(e, "SuccessMsg", "");
  r->FailMsg = script::GetString(e, "FailMsg", "");
  r->ResponseTeam = script::GetString(e, "ResponseTeam", "");
  r->BuildingID = script::GetString(e, "BuildingID", "");
  r->BuildingType = script::GetString(e, "BuildingType", "");
  // A record without a Duration gets -1, which never times out, so its incident cannot fail.
  r->Duration = FiniteLogged(script::GetFloat(e, "Duration", -1.0f), -1.0f, r->Name, "Duration");
  r->ResponseTime = FiniteLogged(script::GetFloat(e, "ResponseTime", 2.0f), 2.0f, r->Name, "ResponseTime");
  r->Efficiency = FiniteLogged(script::GetFloat(e, "Efficiency", 1.0f), 1.0f, r->Name, "Efficiency");
  // Read as a number first: a huge value must not go through an int conversion.
  const float weight = FiniteLogged(script::GetFloat(e, "Weight", 1.0f), 1.0f, r->Name, "Weight");
  if (weight > kMaxWeight) LOG_WARNING("Incident " << r->Name << ": Weight capped at one million");
  // The fraction is cut off after clamping: 0.2 becomes 1, 2.9 becomes 2 and 5000000 becomes
  // 1000000. Since the lowest weight is 1, a weight of 0 in the data does not switch a record off.
  r->Weight = static_cast<int32_t>(std::clamp(weight, 1.0f, kMaxWeight));
  r->MinLevel = script::GetInt(e, "MinLevel", 0);
  r->IsDetrimental = script::GetBool(e, "IsDetrimental", false);
  r->DestroyOnFail = script::GetBool(e, "DestroyOnFail", false);
  r->AffectsUpgrade = script::GetBool(e, "AffectsUpgrade", false);
  r->OnSuccess = script::GetString(e, "OnSuccess", "");
  r->OnFail = script::GetString(e, "OnFail", "");
  r->OnStartSound = script::GetString(e, "OnStartSound", "");
  r->OnSuccessSound = script::GetString(e, "OnSuccessSound", "");
  r->OnFailSound = script::GetString(e, "OnFailSound", "");
  if (!r->ResponseTeam.empty()) {
    // An unknown team leaves kJobNone, the same as naming no team, and DispatchResponse then ends
    // the incident itself.
    r->teamKind = JobKindFromString(r->ResponseTeam);
    if (r->teamKind == kJobNone)
      LOG_WARNING("Incident " << r->Name << ": ResponseTeam names no staff kind; it ends on the first click");
  }
  return r;
}

// A sandbox game ignores MinLevel altogether.
bool AllowedAt(const BUILDING_EVENT& r, int32_t level, bool sandbox) { return sandbox || level >= r.MinLevel; }

}  // namespace

VDABuildingEventData::VDABuildingEventData(std::string_view file) {
  Load(file);
  const luakit::Object table = GetGlobal("Events");
  if (GetState() && !table.IsTable()) LOG_WARNING("Incident file " << file << " has no table Events");
  // The list then stays empty, and PickRandom returns null instead of a record.
  if (!table.IsTable()) return;
  const int count = table.GetCount();
  // Lua arrays count from 1, so the last index is count itself.
  for (int i = 1; i <= count; ++i) {
    const luakit::Object entry = table.GetByIndex(i);
    if (!entry.IsTable()) continue;
    std::unique_ptr<BUILDING_EVENT> record = ReadRecord(entry);
    if (!record) continue;
    // The duplicate stays drawable; incidents are made from the drawn record itself.
    if (!index_.Add(record->Name, record.get()))
      LOG_WARNING("Incident " << record->Name << " is listed twice; look-ups by name find the first");
    // The index holds the record's address. That stays valid as list_ grows, because the vector
    // moves only the owning pointers and not the records.
    list_.push_back(std::move(record));
  }
}

// Drops the index's plain pointers while the records they point to still exist.
VDABuildingEventData::~VDABuildingEventData() { index_.Clear(); }

const BUILDING_EVENT* VDABuildingEventData::Find(std::string_view name) const { return index_.Find(name); }

const BUILDING_EVENT* VDABuildingEventData::PickRandom(float factor, int32_t level, bool sandbox,
                                                       num::Random* rng) const {
  if (list_.empty()) return nullptr;
  // A NaN, infinite or negative factor counts as 0, which takes detrimental records out of the
  // draw.
  if (!std::isfinite(factor) || factor < 0.0f) factor = 0.0f;
  num::WeightedTable table(static_cast<uint32_t>(list_.size()), rng ? rng : &num::Random::Instance());
  bool any = false;
  for (size_t i = 0; i < list_.size(); ++i) {
    const BUILDING_EVENT& r = *list_[i];
    if (!AllowedAt(r, level, sandbox)) continue;
    // Only detrimental weights are scaled: with a factor of 0.5, a harmless record of weight 10
    // and a detrimental one of weight 30 enter as 10 and 15, a chance of 40 to 60 percent. The
    // table uses the positions of list_, so the picked number indexes it directly.
    float w = static_cast<float>(r.Weight);
    if (r.IsDetrimental) w *= factor;
    table.SetWeight(static_cast<uint32_t>(i), w);
    any = any || w > 0.0f;
  }
  // Reached when the level allows no record, or when the factor is 0 and only detrimental ones are
  // allowed; Pick is then not asked to draw from zero weights.
  if (!any) return nullptr;
  const int32_t picked = table.Pick();
  return picked >= 0 ? list_[static_cast<size_t>(picked)].get() : nullptr;
}

const BUILDING_EVENT* VDABuildingEventData::PickRandom(float factor) const {
  return PickRandom(factor, shell::PlayerLevel(), IsSandboxProfile());
}

bool VDABuildingEventData::Applies(const BUILDING_EVENT& r, const VDABuilding& b) {
  if (b.removed || b.demolitionOrdered || b.hasIncident || !b.CanHaveIncident() || !b.IsOperational()) return false;
  if (b.connectionCount < 1) return false;
  if (b.IsAttractor() && !b.NeedsStaff()) return false;
  // A team's own building is not struck by what that team answers.
  if (r.teamKind != kJobNone && b.IsStaffSource() && b.staffKind == r.teamKind) return false;
  // BuildingID takes precedence: a record that has one never looks at its BuildingType. Upgrades
  // of the named building match only with AffectsUpgrade.
  if (!r.BuildingID.empty()) {
    if (EqualsIgnoreCase(r.BuildingID, b.name)) return true;
    return r.AffectsUpgrade && GetBuildingData().IsSameOrUpgradeOf(r.BuildingID, b.name);
  }
  if (!r.BuildingType.empty())
    return EqualsIgnoreCase(r.BuildingType, BuildingTypeName(b.type)) || EqualsIgnoreCase(r.BuildingType, "all");
  // A record with neither BuildingID nor BuildingType applies nowhere; striking every type takes
  // an explicit "all".
  return false;
}

std::unique_ptr<VDABuildingEvent> VDABuildingEventData::CreateEvent(VDABuilding& building,
                                                                    const BUILDING_EVENT& record) {
  auto event = std::make_unique<VDABuildingEvent>(building, record.Duration);
  // Only the address is kept, so the record must outlive the event. Records owned by the table do
  // until it is destroyed.
  event->SetData(&record);
  return event;
}

std::unique_ptr<VDABuildingEvent> VDABuildingEventData::CreateEvent(VDABuilding& building,
                                                                    std::string_view name) const {
  const BUILDING_EVENT* record = Find(name);
  if (!record) {
    LOG_WARNING("No incident named " << name << "; the building keeps none");
    // SetBuildingEvent accepts this null and treats it as no incident.
    return nullptr;
  }
  return CreateEvent(building, *record);
}

int32_t VDABuildingEventData::CollectForLevel(bool detrimentalOnly, std::vector<const BUILDING_EVENT*>* out,
                                              int32_t level, bool sandbox) const {
  int32_t n = 0;
  for (const auto& r : list_) {
    if (!AllowedAt(*r, level, sandbox) || (detrimentalOnly && !r->IsDetrimental)) continue;
    ++n;
    // Records are appended without clearing out first. A null out just gives the count.
    if (out) out->push_back(r.get());
  }
  return n;
}

VDABuildingEventData& GetBuildingEventData() {
  // Loads the table on first use, and again if it is asked for after DestroyBuildingEventData.
  if (!g_eventData) g_eventData = std::make_unique<VDABuildingEventData>();
  return *g_eventData;
}

void DestroyBuildingEventData() { g_eventData.reset(); }

bool IsSandboxProfile() {
  constexpr int kSandboxValue = 33;
  const GameRMS* store = GameRMS::GetScriptInstance();
  // Without a script store the profile counts as a normal one, so the level limits apply.
  return store && store->GetInt(kSandboxValue) > 0;
}
