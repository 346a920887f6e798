// The kinds of incident as data ("info/event_data.lua", table "Events"): loaded once, drawn at
// random for the island, matched against buildings, and turned into incidents.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base/named_set/named_set.h"
#include "engine/script/state_holder.h"

class VDABuilding;
class VDABuildingEvent;

namespace num {
class Random;
}

struct BUILDING_EVENT {
  std::string Name, Desc, Icon, SuccessMsg, FailMsg, ResponseTeam, BuildingID, BuildingType;
  float Duration = -1.0f;
  float ResponseTime = 2.0f;
  float Efficiency = 1.0f;
  int32_t Weight = 1;
  int32_t MinLevel = 0;
  bool IsDetrimental = false;
  bool DestroyOnFail = false;
  bool AffectsUpgrade = false;
  std::string OnSuccess, OnFail, OnStartSound, OnSuccessSound, OnFailSound;
  // ResponseTeam parsed once at load: the staff kind, 0 when there is none or it names none.
  int32_t teamKind = 0;
};

class VDABuildingEventData : public script::StateHolder {
 public:
  explicit VDABuildingEventData(std::string_view file = "info/event_data.lua");
  ~VDABuildingEventData();

  // The first record of that name (ignoring case), or null.
  const BUILDING_EVENT* Find(std::string_view name) const;
  const std::vector<std::unique_ptr<BUILDING_EVENT>>& Records() const { return list_; }

  // A record drawn by weight among those the player's level allows (all in sandbox mode);
  // detrimental weights are scaled by factor. Null when none is allowed. rng null: the program's.
  const BUILDING_EVENT* PickRandom(float factor, int32_t level, bool sandbox, num::Random* rng = nullptr) const;
  // The same at the current profile's level and sandbox setting.
  const BUILDING_EVENT* PickRandom(float factor) const;
  static bool Applies(const BUILDING_EVENT& record, const VDABuilding& building);
  // A new incident of exactly that record for the building, not yet started.
  static std::unique_ptr<VDABuildingEvent> CreateEvent(VDABuilding& building, const BUILDING_EVENT& record);
  // The same by name, for restoring a saved island; null (logged) for an unknown name.
  std::unique_ptr<VDABuildingEvent> CreateEvent(VDABuilding& building, std::string_view name) const;
  int32_t CollectForLevel(bool detrimentalOnly, std::vector<const BUILDING_EVENT*>* out, int32_t level,
                          bool sandbox) const;

 private:
  num::NamedSet<BUILDING_EVENT> index_{false, true};  // the list owns the records
  std::vector<std::unique_ptr<BUILDING_EVENT>> list_;
};

VDABuildingEventData& GetBuildingEventData();
// Drops the table; the next GetBuildingEventData loads it again.
void DestroyBuildingEventData();
// The profile's sandbox switch (value 33 above 0); false without a profile store.
bool IsSandboxProfile();
