// Work cars carry the crews that build, upgrade and pull down buildings; event cars carry the
// response teams to incidents. Both make one trip from their home building and back.
#pragma once

#include "game/world/critter.h"
#include "game/world/island_hooks.h"

class VDACritterCar : public VDACritter {
 public:
  using VDACritter::VDACritter;
  std::string_view GetAnimName(int32_t anim) const override;

  void SaveState(int32_t* data, int32_t count) const override;
  VDABuilding* Home() const;
  VDABuilding* Site() const;
  // Places the car beside its home on the road toward the site.
  void PlaceForRoute(const char* source);
  // Home when returning (removed when it is gone or out of reach), else to the site; false
  // when the site is gone or out of reach.
  bool HeadOnward();
  // Drives to a building's entrance; false when it has none reachable.
  bool DriveTo(VDABuilding* building);
  // True when the path just solved ends on a border tile of the building.
  bool PathEndsAt(VDABuilding& building) const;

  util::Handle<VDABuilding> home;
  util::Handle<VDABuilding> site;
  bool returning = false;
};

class VDACritterWorkcar : public VDACritterCar, public WorkCarView {
 public:
  explicit VDACritterWorkcar(VDAGlade* island);
  ~VDACritterWorkcar() override;

  void Render(const math::Vec2& camera) override;
  void OnArrive() override;
  bool ChooseDestination() override;
  void Dismiss() override;
  void UpdateInside(float dt) override;
  void LoadState(const int32_t* data, int32_t count) override;

  void SetRoute(VDABuilding* homeIn, VDABuilding* siteIn);
  bool Redirect(VDABuilding* newSite);
  void ReturnHome();

  // What the island's dispatch sees.
  VDABuilding* WorkSite() const override { return Site(); }
  bool IsIdle() const override { return returning; }
  bool AssignToSite(VDABuilding* newSite) override { return Redirect(newSite); }

  bool wentIn = false;
};

class VDACritterEventcar : public VDACritterCar {
 public:
  using VDACritterCar::VDACritterCar;
  void OnArrive() override;
  bool ChooseDestination() override;
  void Dismiss() override;
  void UpdateInside(float dt) override;
  void LoadState(const int32_t* data, int32_t count) override;
  void SetRoute(VDABuilding* homeIn, VDABuilding* siteIn);

 private:
  // The site's incident, read afresh each time: it may end while the car drives.
  bool SiteHasIncident() const;
  void TurnBack();
};
