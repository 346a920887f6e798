// Blueprint records, their research state and the island's research step.
#include "game/economy/blueprints.h"

#include <cmath>

#include "engine/core/base/log/log.h"
#include "engine/script/table_readers.h"
#include "game/tables/building_data.h"
#include "game/tables/building_sprites.h"
#include "game/economy/economy_hooks.h"
#include "game/economy/table_util.h"

namespace {

std::unique_ptr<VDABlueprints> g_blueprints;

void MakeAvailable(BLUEPRINT_DATA& r) {
  r.owned = false;
  r.researching = false;
  r.progress = 0.0f;
}

}  // namespace

VDABlueprints::VDABlueprints(std::string_view file) {
  Load(file);
  econ::ForEachTableEntry(*this, "Blueprints", [this](const luakit::Object& e) {
    auto r = std::make_unique<BLUEPRINT_DATA>();
    r->Name = script::GetString(e, "Name", "");
    r->Cost = script::GetInt(e, "Cost", 0);
    r->MinLevel = script::GetInt(e, "MinLevel", 0);
    r->ResearchTime = script::GetFloat(e, "ResearchTime", 1.0f);
    // A research that never ends (NaN never compares, infinity never is reached) is no research time.
    if (!std::isfinite(r->ResearchTime)) {
      LOG_WARNING("Blueprint " << r->Name << ": ResearchTime is not a finite number; using 1");
      r->ResearchTime = 1.0f;
    }
    // A record dropped here leaves its building without a blueprint, and IsOwned then answers true
    // for it.
    if (r->Name.empty() || r->Cost <= 0) return;
    // The index takes the bare pointer, which stays good after the move because the record itself
    // does not change place; a record the index refuses is freed with r.
    if (byName_.Add(r->Name, r.get())) records_.push_back(std::move(r));
  });
}

VDABlueprints::~VDABlueprints() = default;

void VDABlueprints::ResetAll() {
  for (auto& r : records_) MakeAvailable(*r);
}

// Records below level keep their flags; IsOwned with the same level reports them as owned in
// either case.
void VDABlueprints::ResetFromLevel(int level) {
  for (auto& r : records_)
    if (r->MinLevel >= level) MakeAvailable(*r);
}

bool VDABlueprints::IsOwned(std::string_view name, int level) const {
  const BLUEPRINT_DATA* r = Find(name);
  if (!r || r->owned) return true;
  // A negative level turns the level rule off. With MinLevel 3, level 3 still needs the research
  // while level 4 counts as owned.
  return level >= 0 && r->MinLevel < level;
}

void VDABlueprints::SetOwned(std::string_view name) {
  if (BLUEPRINT_DATA* r = Find(name)) r->owned = true;
}

int32_t VDABlueprints::GetCost(std::string_view name) const {
  const BLUEPRINT_DATA* r = Find(name);
  return r ? r->Cost : 0;
}

int32_t VDABlueprints::GetLevel(std::string_view name) const {
  const BLUEPRINT_DATA* r = Find(name);
  return r ? r->MinLevel : 0;
}

float VDABlueprints::GetResearchTime(std::string_view name) const {
  const BLUEPRINT_DATA* r = Find(name);
  return r ? r->ResearchTime : 0.0f;
}

bool VDABlueprints::IsResearching(std::string_view name) const {
  const BLUEPRINT_DATA* r = Find(name);
  return r && r->researching;
}

bool VDABlueprints::GetResearchProgress(std::string_view name, float* fraction) const {
  const BLUEPRINT_DATA* r = Find(name);
  if (!r || !r->researching || !(r->ResearchTime > 0.0f)) return false;
  if (fraction) *fraction = r->progress / r->ResearchTime;
  return true;
}

void VDABlueprints::SetResearching(std::string_view name) {
  BLUEPRINT_DATA* r = Find(name);
  // A second call for a running research must not get through, or its progress would start again
  // from 0. Paying the cost is not done here.
  if (!r || r->owned || r->researching) return;
  r->researching = true;
  r->progress = 0.0f;
  econ::QueueSound(econ::kSoundBlueprintStart);
}

int VDABlueprints::CollectOwned(std::vector<BLUEPRINT_DATA*>& list) const {
  for (const auto& r : records_)
    if (r->owned) list.push_back(r.get());
  return static_cast<int>(list.size());
}

int VDABlueprints::CollectResearching(std::vector<BLUEPRINT_DATA*>& list) const {
  for (const auto& r : records_)
    if (r->researching) list.push_back(r.get());
  return static_cast<int>(list.size());
}

int VDABlueprints::UpdateResearch(float dt, VDAIslandHooks* island) {
  // A bad frame time would stall every research (NaN) or end them all at once (infinity).
  if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
  // The list is taken before any hook runs, so a research that a hook starts waits for the next
  // step. The pointers stay good because records_ is filled only in the constructor.
  std::vector<BLUEPRINT_DATA*> researching;
  CollectResearching(researching);
  int completed = 0;
  for (BLUEPRINT_DATA* r : researching) {
    r->progress += dt;
    // With ResearchTime 60, progress 59.5 and dt 1, the sum 60.5 completes the research. A
    // ResearchTime of 0 or less completes on the first step, even with dt 0.
    if (r->progress >= r->ResearchTime) {
      // Both flags change before the hooks are called, so the island finds the record already
      // owned.
      r->researching = false;
      r->owned = true;
      ++completed;
      if (island) {
        island->AddEventLocalized("info", "", "BLUEPRINT_COMPLETE_P", GetBuildingData().GetDesc(r->Name),
                                  GetBuildingSprites().GetIcon(r->Name));
        island->OnResearchComplete(*r);
      }
      econ::QueueSound(econ::kSoundBlueprintDone);
    } else if (island) {
      island->OnResearchProgress(*r, r->ResearchTime > 0.0f ? r->progress / r->ResearchTime : 1.0f);
    }
  }
  // Runs once after the loop, however many researches ended in this step.
  if (completed > 0) econ::RunScript("RefreshSelectBuildingUI(false)");
  return completed;
}

// Records in neither state are left out, which works because RestoreState resets the whole table
// before it applies the entries.
std::vector<BlueprintSaveEntry> VDABlueprints::SaveState() const {
  std::vector<BlueprintSaveEntry> out;
  for (const auto& r : records_)
    if (r->owned || r->researching) out.push_back({r->Name, r->owned, r->researching, r->progress});
  return out;
}

void VDABlueprints::RestoreState(const std::vector<BlueprintSaveEntry>& entries) {
  ResetAll();
  for (const BlueprintSaveEntry& e : entries) {
    BLUEPRINT_DATA* r = Find(e.name);
    if (!r) {
      LOG_WARNING("Saved blueprint " << e.name << " is not in the blueprint table; skipped");
      continue;
    }
    r->owned = e.owned;
    r->researching = e.researching;
    // NaN, infinity and negative progress from a save become 0, so the research starts over
    // instead of ending at once or never.
    r->progress = std::isfinite(e.progress) && e.progress > 0.0f ? e.progress : 0.0f;
  }
}

VDABlueprints& GetBlueprints() {
  if (!g_blueprints) g_blueprints = std::make_unique<VDABlueprints>();
  return *g_blueprints;
}

// References and record pointers obtained earlier are dead after this.
void DestroyBlueprints() { g_blueprints.reset(); }
