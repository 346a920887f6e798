// The building kinds with the traits that set them apart. Their own behaviour (guests,
// visitors, work cars, cash machines, jungle regrowth) is added with the tourists, cars and
// tools that use it.
#pragma once

#include <memory>

#include "engine/sprites/sprite_batch.h"
#include "game/buildings/beach.h"
#include "game/buildings/building.h"
#include "game/world/critter.h"

class VDACritterTourist;
class VDACritterWorkcar;

#define VDA_KIND_NAME(cls) \
  const char* KindName() const override { return #cls; }

class VDABuildingLodging : public VDABuilding {
 public:
  using VDABuilding::VDABuilding;
  VDA_KIND_NAME(VDABuildingLodging)
  bool IsLodging() const final { return true; }
  bool NeedsStaff() const override { return staffKind != kJobNone; }
  // Guests (building_living.cpp).
  void Update(float dt) override;
  void OnTimeUnit() override;
  bool Destroy() override;
  void EjectOccupants() override { ReleaseAll(); }
  void SetResidents(int32_t n);
  int32_t Capacity() const;
  bool HasVacancy() const;
  bool Reserve(VDACritterTourist& tourist);
  VDACritterTourist* ReleaseGuest(int32_t index);
  void ReleaseAll();
  bool PopReservation();
  int32_t residents = 0;
  // Seconds each resting guest has been inside.
  std::vector<float> stays;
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
  // A workshop joins the road network of those already standing; the first stands anywhere.
  bool CanPlaceAt(int32_t x, int32_t y, bool showStaffPath) override;
  // Work cars (building_living.cpp).
  int32_t DispatchWorkers(VDABuilding* site, int32_t count) override;
  void OnWorkerCarReturned(VDACritterWorkcar& car);
  void AddWorkerCar(VDACritter& car);
  // A car of this workshop left the island by any way: it is no longer out.
  void ForgetCar(util::Handle<VDAObject> car);
  void RemoveWorker(util::Handle<VDAObject> critter) override;
  int32_t FreeSlots() const;
  bool HasFreeWorkers() const { return FreeSlots() > 0; }
  bool IsServing(const VDABuilding& building) const;
  std::vector<util::Handle<VDAObject>> cars;
  // Work cars out at sites (the size of cars); free workers are the staffing less these.
  int32_t carsOut = 0;
};

class VDABuildingAttractor : public VDABuilding {
 public:
  using VDABuilding::VDABuilding;
  ~VDABuildingAttractor() override;
  VDA_KIND_NAME(VDABuildingAttractor)
  bool IsAttractor() const final { return true; }
  bool NeedsStaff() const override { return staffKind != kJobNone; }
  // Visitors (building_living.cpp).
  void Update(float dt) override;
  void Render(const math::Vec2& camera) override;
  bool Destroy() override;
  void EjectOccupants() override { EjectAll(); }
  virtual void OnVisitorAdded(VDACritter& /*visitor*/) {}
  virtual void OnVisitorRemoved(VDACritter& /*visitor*/) {}
  bool HasRoom() const;
  bool AdmitVisitor(VDACritterTourist& tourist, float stayFactor);
  void EjectVisitor(size_t index, int32_t x, int32_t y);
  VDACritter* EjectRandomVisitor();
  void EjectAll();
  struct Visitor {
    std::unique_ptr<VDACritter> critter;  // off the map while inside
    float timeLeft = 0.0f;
  };
  std::vector<Visitor> visitors;

 private:
  void RefreshVisitorDisplay();
};

class VDABuildingBeach : public VDABuildingAttractor {
 public:
  using VDABuildingAttractor::VDABuildingAttractor;
  ~VDABuildingBeach() override;
  VDA_KIND_NAME(VDABuildingBeach)
  bool IsPlayerBuildable() const override { return false; }
  bool UsesPixelHitTest() const override { return false; }
  // Beaches (beach.cpp): laid across the shore, with a figure on the sand or in the water for
  // each visitor inside.
  void Update(float dt) override;
  void RenderExtras(const math::Vec2& position, uint32_t colour, bool front) override;
  void ApplyTileMarks() override;
  void ClearTileMarks() override;
  bool CanBuildOnTile(int32_t x, int32_t y, bool ignoreKind) const override;
  bool CanPlaceAt(int32_t x, int32_t y, bool showStaffPath) override;
  void OnVisitorAdded(VDACritter& visitor) override;
  void OnVisitorRemoved(VDACritter& visitor) override;
  // The figures of the footprint the beach stands on now; made again when it moved.
  BeachFigures& Figures();
  std::unique_ptr<BeachFigures> figures;

 private:
  // Visitors put inside without an admission (a restored island) get their figures here.
  void AddMissingFigures();
};

class VDABuildingBeachObj : public VDABuildingAttractor {
 public:
  using VDABuildingAttractor::VDABuildingAttractor;
  VDA_KIND_NAME(VDABuildingBeachObj)
  // Beach objects (beach.cpp): one of CustomData1 sprite variants, drawn at random.
  void InitFromData(const VDA_BUILDING_DATA& record) override;
  void SetVariant(int32_t v);
  // A saved variant: the sprite names follow it.
  void RestoreVariant(int32_t v);
  std::string SpriteNameFor(const std::string& base) const { return variant < 1 ? base : base + variantSuffix; }
  int32_t variant = 0;
  std::string variantSuffix;

 private:
  // Every image of the object is drawn in its variant: base, work and construction alike.
  void ApplyVariantNames();
  std::array<std::string, 3> recordNames_;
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
  // The queue (building_living.cpp).
  bool Interact(float dt, VDAObject* worker) override;
  bool Destroy() override;
  void RemoveWorker(util::Handle<VDAObject> critter) override;
  bool IsQueued(const VDACritter& tourist) const;
  // A waiting tourist gives up when a draw in 1..limit is below its wait; tests set the draw.
  static int32_t DrawPatience(int32_t limit);
  static int32_t (*s_draw)(int32_t limit);
  struct Entry {
    util::Handle<VDAObject> tourist;
    math::Counter service;
    float waited = 0.0f;
  };
  std::vector<Entry> queue;
};

class VDABuildingAirport : public VDABuilding {
 public:
  using VDABuilding::VDABuilding;
  VDA_KIND_NAME(VDABuildingAirport)
  // Arrivals and departures (building_living.cpp).
  void Update(float dt) override;
  void OnTimeUnit() override;
  void AddArrivals(int32_t n);
  void OnTouristDeparting(VDACritterTourist& tourist);
  // The plane has flown its round: the airport rests until the next arrivals or departure.
  void OnAttachmentAnimationDone() override { working = false; }
  float credit = 0.0f;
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
  void InitFromData(const VDA_BUILDING_DATA& record) override;
  // The footprint grown by the radius on every side meets that rectangle.
  bool AreaMeets(int32_t x, int32_t y, int32_t w, int32_t h) const;
  // Outlines the area on screen, one piece on each tile around the footprint.
  void RenderArea(const math::Vec2& camera);
  int32_t radius = 1;
  ui::UISprite areaSprite;
  std::unique_ptr<SpriteBatch> areaBatch;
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
  bool CanPlaceAt(int32_t x, int32_t y, bool showStaffPath) override;
  // Where it may stand: the areas of the eco sites.
  void RenderAreaPreview(int32_t x, int32_t y) override;
};

class VDABuildingBridge : public VDABuilding {
 public:
  using VDABuilding::VDABuilding;
  VDA_KIND_NAME(VDABuildingBridge)
  void InitFromData(const VDA_BUILDING_DATA& record) override;
  void RenderAreaPreview(int32_t /*x*/, int32_t /*y*/) override {}
  bool CanPlaceAt(int32_t x, int32_t y, bool showStaffPath) override;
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
  std::string GetEffectFile() const override { return "effects/building_jungle.p2d"; }
  // Nobody builds vegetation: it grows.
  std::string GetConstructionText() const override { return "GROWING_TXT"; }
  // Vegetation comes and goes by itself: no notice for either.
  void OnBuilt() override {}
  void OnDestroyed() override {}
  // Grows and is cleared by itself (building_living.cpp).
  void Update(float dt) override;
  bool CanBuildOnTile(int32_t x, int32_t y, bool ignoreKind) const override;
  bool CanPlaceAt(int32_t x, int32_t y, bool showStaffPath) override;
};

class VDABuildingTrashCan : public VDABuilding {
 public:
  using VDABuilding::VDABuilding;
  VDA_KIND_NAME(VDABuildingTrashCan)
  bool IsLookupTarget() const override { return false; }
  bool CanHaveIncident() const override { return false; }
  // Emptying a tourist's waste takes two contacts (building_living.cpp).
  bool Interact(float dt, VDAObject* worker) override;
  void RemoveWorker(util::Handle<VDAObject> critter) override;
  void OnAttachmentAnimationDone() override { working = false; }
  std::vector<util::Handle<VDAObject>> users;
};

class VDABuildingATM : public VDABuilding {
 public:
  using VDABuilding::VDABuilding;
  VDA_KIND_NAME(VDABuildingATM)
  // Cash machines (building_living.cpp).
  void InitFromData(const VDA_BUILDING_DATA& record) override;
  void FinishConstruction() override;
  bool Destroy() override;
  void OnIncidentStarted() override;
  void OnIncidentEnded() override;
  void StampArea();
  int32_t radius = 1;
  float value = 0.1f;
};

#undef VDA_KIND_NAME
