// Building types, staff kinds and building statistics, with their names in the data files.
#pragma once

#include <string>
#include <string_view>

enum BuildingType : int {
  kBuildingHotel = 0,
  kBuildingWorkshop,
  kBuildingAttraction,
  kBuildingCabin,
  kBuildingHousekeeping,
  kBuildingBlocker,
  kBuildingStall,
  kBuildingAirport,
  kBuildingDecor,
  kBuildingEatery,
  kBuildingEcosite,
  kBuildingEcostructure,
  kBuildingBridge,
  kBuildingRemovable,
  kBuildingTrashcan,
  kBuildingJungle,
  kBuildingJungoal,
  kBuildingTree,
  kBuildingPlant,
  kBuildingBeachobj,
  kBuildingBeach,
  kBuildingAtm,
  kBuildingUnused22,  // never produced by a name
  kBuildingInvalid,
};

enum JobKind : int { kJobNone = 0, kJobHousekeeping, kJobKitchen, kJobService, kJobSecurity, kJobConstruction };
constexpr int kJobKindCount = 6;

enum BuildingStat : int {
  kStatOccupancy = 0,
  kStatFun,
  kStatRefreshment,
  kStatEco,
  kStatStaffing,
  kStatRevenue,
  kStatVisitTime,
};

// Case-insensitive; an unknown name is kBuildingInvalid.
BuildingType BuildingTypeFromString(std::string_view name);
// Empty text for kBuildingInvalid and anything outside 0..21.
std::string BuildingTypeToString(int type);
// The same name without making a string: for the statistics read many times a frame.
std::string_view BuildingTypeName(int type);
// Case-insensitive; an unknown name is kJobNone.
JobKind JobKindFromString(std::string_view name);
// "none" for anything outside 0..5.
std::string JobKindToString(int kind);
// "unknown" for anything outside 0..6.
std::string BuildingStatToString(int stat);
std::string_view BuildingStatName(int stat);
