// The building kinds with the traits that set them apart. Their own behaviour (guests,
// visitors, work cars, cash machines, jungle regrowth) is added with the tourists, cars and
// tools that use it.
#pragma once

#include "game/buildings/building.h"

#define VDA_KIND_NAME(cls) \
  const char* KindName() const override { return #cls; }

class VDABuildingLodging : public VDABuilding {
 public:
  using VDABuilding::VDABuilding;
  VDA_KIND_NAME(VDABuildingLodging)
  bool IsLodging() const override { return true; }
  bool NeedsStaff() const override { return staffKind != kJobNone; }
  int32_t residents = 0;
};

class VDABuildingHotel : public VDABuildingLodging {
 public:
  using VDABuildingLodging::VDABuildingLodging;
  VDA_KIND_NAME(VDABuildingHotel)
  bool NeedsStaff() const override { return false; }
  bool IsStaffSource() const override { return true; }
};

class VDABuildingWorkshop : public VDABuilding {
 public:
  using VDABuilding::VDABuilding;
  VDA_KIND_NAME(VDABuildingWorkshop)
  bool IsStaffSource() const override { return true; }
  // Work cars out at sites; free workers are the staffing less these.
  int32_t carsOut = 0;
};

class VDABuildingAttractor : public VDABuilding {
 public:
  using VDABuilding::VDABuilding;
  VDA_KIND_NAME(VDABuildingAttractor)
  bool IsAttractor() const override { return true; }
  bool NeedsStaff() const override { return staffKind != kJobNone; }
};

class VDABuildingBeach : public VDABuildingAttractor {
 public:
  using VDABuildingAttractor::VDABuildingAttractor;
  VDA_KIND_NAME(VDABuildingBeach)
  bool IsPlayerBuildable() const override { return false; }
  bool UsesPixelHitTest() const override { return false; }
};

class VDABuildingBeachObj : public VDABuildingAttractor {
 public:
  using VDABuildingAttractor::VDABuildingAttractor;
  VDA_KIND_NAME(VDABuildingBeachObj)
  // Beach objects (beach.cpp): one of CustomData1 sprite variants, drawn at random.
  void InitFromData(const VDA_BUILDING_DATA& record) override;
  void SetVariant(int32_t v);
  std::string SpriteNameFor(const std::string& base) const { return variant < 1 ? base : base + variantSuffix; }
  int32_t variant = 0;
  std::string variantSuffix;
};

class VDABuildingHousekeeping : public VDABuilding {
 public:
  using VDABuilding::VDABuilding;
  VDA_KIND_NAME(VDABuildingHousekeeping)
  bool IsStaffSource() const override { return true; }
  bool CanHaveIncident() const override { return staffKind != kJobSecurity; }
};

class VDABuildingBlocker : public VDABuilding {
 public:
  using VDABuilding::VDABuilding;
  VDA_KIND_NAME(VDABuildingBlocker)
  bool IsClickable() const override { return false; }
  bool IsLookupTarget() const override { return false; }
  bool IsPlayerBuildable() const override { return false; }
  bool NeedsRoadToOperate() const override { return false; }
  bool CanHaveIncident() const override { return false; }
};

class VDABuildingStall : public VDABuilding {
 public:
  using VDABuilding::VDABuilding;
  VDA_KIND_NAME(VDABuildingStall)
  bool NeedsStaff() const override { return staffKind != kJobNone; }
};

class VDABuildingAirport : public VDABuilding {
 public:
  using VDABuilding::VDABuilding;
  VDA_KIND_NAME(VDABuildingAirport)
  bool IsPlayerBuildable() const override { return false; }
  bool CanHaveIncident() const override { return false; }
};

class VDABuildingDecor : public VDABuilding {
 public:
  using VDABuilding::VDABuilding;
  VDA_KIND_NAME(VDABuildingDecor)
};

class VDABuildingEcosite : public VDABuilding {
 public:
  using VDABuilding::VDABuilding;
  VDA_KIND_NAME(VDABuildingEcosite)
  bool IsClickable() const override { return false; }
  bool IsLookupTarget() const override { return false; }
  bool IsPlayerBuildable() const override { return false; }
  bool NeedsRoadToOperate() const override { return false; }
  bool CanHaveIncident() const override { return false; }
};

class VDABuildingEcostructure : public VDABuilding {
 public:
  using VDABuilding::VDABuilding;
  VDA_KIND_NAME(VDABuildingEcostructure)
};

class VDABuildingBridge : public VDABuilding {
 public:
  using VDABuilding::VDABuilding;
  VDA_KIND_NAME(VDABuildingBridge)
  bool IsFlat() const override { return true; }
  bool IsClickable() const override { return false; }
  bool IsPlayerBuildable() const override { return false; }
  bool CanHaveIncident() const override { return false; }
};

class VDABuildingRemovable : public VDABuilding {
 public:
  using VDABuilding::VDABuilding;
  VDA_KIND_NAME(VDABuildingRemovable)
  bool IsOnTop() const override { return true; }
  bool IsLookupTarget() const override { return false; }
  bool NeedsRoadToOperate() const override { return false; }
  bool CanHaveIncident() const override { return false; }
};

class VDABuildingJungle : public VDABuildingRemovable {
 public:
  using VDABuildingRemovable::VDABuildingRemovable;
  VDA_KIND_NAME(VDABuildingJungle)
  bool IsPlayerBuildable() const override { return true; }
  bool UsesScaffolding() const override { return false; }
  bool NeedsBuilders() const override { return false; }
  bool IsRemovedInstantly() const override { return true; }
  bool HasRandomVariants() const override { return true; }
  int32_t GetProgressBarMode() const override { return 1; }
};

class VDABuildingTrashCan : public VDABuilding {
 public:
  using VDABuilding::VDABuilding;
  VDA_KIND_NAME(VDABuildingTrashCan)
  bool IsLookupTarget() const override { return false; }
  bool CanHaveIncident() const override { return false; }
};

class VDABuildingATM : public VDABuilding {
 public:
  using VDABuilding::VDABuilding;
  VDA_KIND_NAME(VDABuildingATM)
};

#undef VDA_KIND_NAME
