/*
 * Makes building objects from a type number or from the name of a data record. The named path
 * finds the record, turns its type text into a number, lets the type switch pick the class and
 * then fills the object from the record. An object taken straight from the switch has not been
 * through InitFromData.
 */
#include "engine/core/base/log/log.h"
#include "game/buildings/building.h"
#include "game/buildings/building_kinds.h"

// Several types share a class, such as attraction and eatery. A type without a case gets a plain
// VDABuilding, so the result is not null.
std::unique_ptr<VDABuilding> CreateBuildingOfType(int32_t type, VDAGlade* island) {
  switch (type) {
    case kBuildingHotel: return std::make_unique<VDABuildingHotel>(island);
    case kBuildingWorkshop: return std::make_unique<VDABuildingWorkshop>(island);
    case kBuildingAttraction:
    case kBuildingEatery: return std::make_unique<VDABuildingAttractor>(island);
    case kBuildingCabin: return std::make_unique<VDABuildingLodging>(island);
    case kBuildingHousekeeping: return std::make_unique<VDABuildingHousekeeping>(island);
    case kBuildingBlocker: return std::make_unique<VDABuildingBlocker>(island);
    case kBuildingStall: return std::make_unique<VDABuildingStall>(island);
    case kBuildingAirport: return std::make_unique<VDABuildingAirport>(island);
    case kBuildingDecor: return std::make_unique<VDABuildingDecor>(island);
    case kBuildingEcosite: return std::make_unique<VDABuildingEcosite>(island);
    case kBuildingEcostructure: return std::make_unique<VDABuildingEcostructure>(island);
    case kBuildingBridge: return std::make_unique<VDABuildingBridge>(island);
    case kBuildingRemovable: return std::make_unique<VDABuildingRemovable>(island);
    case kBuildingTrashcan: return std::make_unique<VDABuildingTrashCan>(island);
    case kBuildingJungle:
    case kBuildingJungoal:
    case kBuildingTree:
    case kBuildingPlant: return std::make_unique<VDABuildingJungle>(island);
    case kBuildingBeachobj: return std::make_unique<VDABuildingBeachObj>(island);
    case kBuildingBeach: return std::make_unique<VDABuildingBeach>(island);
    case kBuildingAtm: return std::make_unique<VDABuildingATM>(island);
    default: return std::make_unique<VDABuilding>(island);
  }
}

// Returns null for an unknown name, so callers must test the result.
std::unique_ptr<VDABuilding> CreateBuilding(const std::string& name, VDAGlade* island) {
  const VDA_BUILDING_DATA* record = GetBuildingData().Find(name);
  if (!record) {
    LOG_WARNING("No building record named " << name);
    return nullptr;
  }
  std::unique_ptr<VDABuilding> building = CreateBuildingOfType(BuildingTypeFromString(record->Type), island);
  // InitFromData is virtual and kinds such as the bridge override it. It runs on the finished
  // object because a base constructor would not reach those overrides.
  building->InitFromData(*record);
  return building;
}
