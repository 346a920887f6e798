// Name tables of the building types, staff kinds and statistics.
#include "game/tables/building_types.h"

#include "engine/core/base/text/text_util.h"

namespace {
// Translates between enum values and their spellings in the data files through three arrays
// indexed by enum value. Each array must keep the order of its enum in the header, since a name
// inserted in the middle would shift the meaning of those after it. Text to value is a linear
// search that ignores case; value to text is a range check and one array access.
const char* const kTypeNames[] = {"hotel",        "workshop",  "attraction", "cabin",   "housekeeping", "blocker",
                                  "stall",        "airport",   "decor",      "eatery",  "ecosite",      "ecostructure",
                                  "bridge",       "removable", "trashcan",   "jungle",  "jungoal",      "tree",
                                  "plant",        "beachobj",  "beach",      "atm"};
// Comes to 22, so only 0..21 have a name; kBuildingUnused22 and kBuildingInvalid lie past the end
// and get empty text.
constexpr int kNamedTypes = sizeof(kTypeNames) / sizeof(kTypeNames[0]);
const char* const kJobNames[kJobKindCount] = {"none", "housekeeping", "kitchen", "service", "security", "construction"};
// Views, so that a statistic's name costs no length count where it is read every frame.
constexpr std::string_view kStatNames[] = {"Occupancy", "Fun",     "Refreshment", "Eco",
                                           "Staffing",  "Revenue", "VisitTime"};
}  // namespace

BuildingType BuildingTypeFromString(std::string_view name) {
  for (int i = 0; i < kNamedTypes; ++i)
    if (EqualsIgnoreCase(kTypeNames[i], name)) return static_cast<BuildingType>(i);
  return kBuildingInvalid;
}

std::string BuildingTypeToString(int type) { return std::string(BuildingTypeName(type)); }

// The view refers to a string literal and may be kept.
std::string_view BuildingTypeName(int type) { return (type >= 0 && type < kNamedTypes) ? kTypeNames[type] : ""; }

JobKind JobKindFromString(std::string_view name) {
  for (int i = 0; i < kJobKindCount; ++i)
    if (EqualsIgnoreCase(kJobNames[i], name)) return static_cast<JobKind>(i);
  return kJobNone;
}

std::string JobKindToString(int kind) { return kJobNames[(kind >= 0 && kind < kJobKindCount) ? kind : 0]; }

std::string BuildingStatToString(int stat) { return std::string(BuildingStatName(stat)); }

std::string_view BuildingStatName(int stat) {
  return (stat >= 0 && stat <= kStatVisitTime) ? kStatNames[stat] : "unknown";
}
