// The consultants of "info/consultant_data.lua": who can be hired, at what price, from which player
// level, how likely each is to be offered, and the effects each has while hired.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base/named_set/named_set.h"
#include "engine/script/state_holder.h"

namespace luakit {
class Object;
}

// Effect kinds; kNone (10) ends a consultant's list of effects.
enum ConsultantEffect : int {
  kEffectBuildTime = 0,
  kEffectBuildCost = 1,
  kEffectEvent = 2,
  kEffectRevenue = 3,
  kEffectStatistic = 4,
  kEffectEventChance = 5,
  kEffectTourist = 6,
  kEffectEco = 7,
  kEffectPollution = 8,
  kEffectNone = 10,
};

// The kind's name; "invalid" outside 0..8.
std::string ConsultantEffectToString(int kind);
// Ignoring case; kEffectNone for any other name.
int ConsultantEffectFromString(std::string_view name);

struct CONSULTANT_EFFECT {
  int kind = kEffectNone;
  std::string Param;  // "all", a name, or empty
  float Value = 0.0f;
};

struct CONSULTANT_DATA {
  std::string Name;
  std::string Desc;
  std::string Portrait;
  std::string Icon;
  int32_t HireCost = 0;
  int32_t UpkeepCost = 0;
  int32_t MinLevel = 0;
  int32_t Weight = 1;  // at least 1
  CONSULTANT_EFFECT Effects[4];
};

// The string-table key of the consultant's display name, the same wherever it is shown.
std::string ConsultantNameKey(const CONSULTANT_DATA& consultant);

class VDAConsultantData : public script::StateHolder {
 public:
  explicit VDAConsultantData(std::string_view file = "info/consultant_data.lua");
  virtual ~VDAConsultantData();

  CONSULTANT_DATA* Find(std::string_view name) const { return byName_.Find(name); }
  // File order.
  const std::vector<std::unique_ptr<CONSULTANT_DATA>>& Records() const { return records_; }
  int Count() const { return static_cast<int>(records_.size()); }

 private:
  void ReadEntry(const luakit::Object& entry);

  std::vector<std::unique_ptr<CONSULTANT_DATA>> records_;
  num::NamedSet<CONSULTANT_DATA> byName_{false, true};
};

VDAConsultantData& GetConsultantData();
void DestroyConsultantData();
