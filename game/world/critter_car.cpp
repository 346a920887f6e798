// The trips of the island's cars.
#include "game/world/critter_car.h"

#include <algorithm>

#include "engine/core/base/log/log.h"
#include "game/buildings/building.h"
#include "game/buildings/building_kinds.h"
#include "game/buildings/incident.h"
#include "game/world/glade.h"
#include "game/world/path_graph.h"
#include "game/world/tile.h"

// Runs the one round trip each car makes: from its home building to a site, the work there, and
// back. Home and site are held as handles and resolved again whenever needed, since either
// building can vanish during the trip, and the returning flag tells which leg is under way.
// ChooseDestination and OnArrive steer the driving, and reaching the site's border switches the
// car to inside mode, where UpdateInside does the work until the car turns for home. Work cars
// share a site as a crew, while event cars advance its incident. SetRoute starts a trip, and
// LoadState restores a saved one.
std::string_view VDACritterCar::GetAnimName(int32_t anim) const {
  if (anim == kAnimIdle) return FacingAnimName("idle_", facing);
  return VDACritter::GetAnimName(anim);
}

VDABuilding* VDACritterCar::Home() const { return island_ ? island_->Resolve(home) : nullptr; }
VDABuilding* VDACritterCar::Site() const { return island_ ? island_->Resolve(site) : nullptr; }

// Needs home and site set first, because the starting tile comes from the path between them. While
// the island loads it returns early, which leaves a restored car on its saved tile.
void VDACritterCar::PlaceForRoute(const char* source) {
  VDABuilding* h = Home();
  VDABuilding* s = Site();
  if (!h || !island_ || island_->IsLoading()) return;
  TilePos from{-1, -1};
  // PathDistanceTo reports the road tile at the home end through from; a negative distance means
  // no path, and the car then starts on the home building's own tile.
  if (s && h->PathDistanceTo(*s, true, &from, nullptr) >= 0 && island_->GetTile(from.x, from.y)) {
    PlaceAt(from.x, from.y);
    return;
  }
  LOG_COMMENT(source << ": No valid tiles to spawn worker car; spawning on building instead !!!");
  PlaceAt(h->tileX, h->tileY);
}

// On the way home this returns true even when the car is removed, so false only ever means that
// the outward leg failed. Callers rely on that to decide when to turn back.
bool VDACritterCar::HeadOnward() {
  if (returning) {
    VDABuilding* h = Home();
    if (h && h->IsBorderTileConnected(tileX, tileY))
      DriveTo(h);
    else
      removed = true;
    return true;
  }
  VDABuilding* s = Site();
  if (!s || !s->IsBorderTileConnected(tileX, tileY)) return false;
  DriveTo(s);
  return true;
}

bool VDACritterCar::DriveTo(VDABuilding* building) { return building && TryEnterBuilding(*building); }

bool VDACritterCar::PathEndsAt(VDABuilding& building) const {
  const VDATile* last = path_ ? path_->GetLastNode() : nullptr;
  if (!last) return true;  // an empty path is left to the idle decisions
  std::vector<TilePos> border;
  // A building without border tiles can't be entered, so the path counts as missing it and the
  // caller turns the car back.
  if (!building.CollectBorderTiles(border)) return false;
  return std::any_of(border.begin(), border.end(), [&](const TilePos& t) { return t.x == last->x && t.y == last->y; });
}

// ---------------------------------------------------------------------------------------------

VDACritterWorkcar::VDACritterWorkcar(VDAGlade* island) : VDACritterCar(island) {
  if (island_) island_->WorkCars().push_back(this);
}

VDACritterWorkcar::~VDACritterWorkcar() {
  if (!island_) return;
  auto& cars = island_->WorkCars();
  // The list holds WorkCarView pointers, and that base sits beside the critter base, so the cast
  // makes the comparison use the same address the constructor stored.
  cars.erase(std::remove(cars.begin(), cars.end(), static_cast<WorkCarView*>(this)), cars.end());
}

void VDACritterWorkcar::SetRoute(VDABuilding* homeIn, VDABuilding* siteIn) {
  home = homeIn ? homeIn->handle : util::Handle<VDABuilding>();
  site = siteIn ? siteIn->handle : util::Handle<VDABuilding>();
  PlaceForRoute("vda_critter_workcar");
}

// Reachability is tested from the car's current tile before anything changes, so a refused site
// leaves the present trip as it was.
bool VDACritterWorkcar::Redirect(VDABuilding* newSite) {
  if (!newSite || !newSite->IsBorderTileConnected(tileX, tileY)) return false;
  // The next tile belongs to the old route, so both are dropped together; otherwise the car would
  // still head for a node of the cleared path.
  if (nextTile_) {
    if (path_) path_->Clear();
    nextTile_ = nullptr;
  }
  SetMode(kCritterWalking);
  site = newSite->handle;
  returning = false;
  return true;
}

void VDACritterWorkcar::ReturnHome() {
  returning = true;
  // Cleared so that the next site, perhaps given by Redirect on the way home, gets its own
  // drive-in move.
  wentIn = false;
  SetMode(kCritterWalking);
  VDABuilding* h = Home();
  if (!h) {
    removed = true;
    return;
  }
  DriveTo(h);
  if (VDABuilding* s = Site()) {
    // Cars leaving one site together come out one after another.
    int32_t moving = 0;
    // Each other critter on this tile in a scripted move adds 0.25 to the delay: with two already
    // moving, this car waits 0.5.
    for (VDACritter* other : island_->CrittersAt(tileX, tileY))
      if (other != this && other->moveKind != kMoveNone) ++moving;
    MoveTowardBuilding(kMoveComeOut, *s, 0.25f * static_cast<float>(moving));
  }
}

bool VDACritterWorkcar::ChooseDestination() {
  if (!HeadOnward()) ReturnHome();
  return true;
}

void VDACritterWorkcar::OnArrive() {
  VDABuilding* h = Home();
  VDABuilding* s = Site();
  if (!returning) {
    if (!s) {
      returning = true;
      if (h)
        DriveTo(h);
      else
        removed = true;
    } else if (IsOnBorderOf(*s)) {
      SetMode(kCritterInside);
      SetTargetBuilding(s);
    } else {
      DriveTo(s);
      // The path has just been solved again; if it still stops short of the site, the car gives up
      // instead of retrying at every arrival.
      if (!PathEndsAt(*s)) ReturnHome();
    }
    return;
  }
  if (!h) {
    removed = true;
    return;
  }
  if (IsOnBorderOf(*h)) {
    if (auto* shop = dynamic_cast<VDABuildingWorkshop*>(h))
      shop->OnWorkerCarReturned(*this);
    else
      removed = true;
  }
}

void VDACritterWorkcar::UpdateInside(float dt) {
  VDABuilding* s = Site();
  if (!s) {
    site = util::Handle<VDABuilding>();
    ReturnHome();
    return;
  }
  // At least 1, because the frame time is divided by it below.
  const int32_t n = std::max(1, s->maxWorkers);
  // With no building, upgrading or demolition left to do, the car leaves the crew before driving
  // home.
  if (!(s->removed || s->constructing || s->upgrading || s->demolishing || s->demolitionOrdered)) {
    s->RemoveWorker(handle);
    ReturnHome();
    return;
  }
  bool joined = false;
  if (!s->HasWorker(handle)) {
    if (!s->AddWorker(handle)) {
      ReturnHome();
      return;
    }
    joined = true;
  }
  // An ordered demolition begins only once a car has joined the crew; the first one for which
  // Destroy succeeds starts it.
  if (s->demolitionOrdered && !s->demolishing && s->Destroy()) {
    facing = FacingToward(*this, *s);
    s->StartWorkAnimation(*this);
  }
  // Work waits for a full crew, and then each car adds its share of the frame. With maxWorkers 3,
  // two cars idle; once the third joins, each passes dt / 3, so together they give one dt per
  // frame.
  if (s->WorkerCount() < n) {
    if (animKind != kAnimIdle) SetAnimation(kAnimIdle, false);
  } else if (!s->Interact(dt / static_cast<float>(n), this)) {
    ReturnHome();
    // Letting the others go may end this frame's site for them as well.
    for (const util::Handle<VDAObject>& w : std::vector<util::Handle<VDAObject>>(s->workers))
      if (auto* car = dynamic_cast<VDACritter*>(island_->ObjectHandles().Resolve(w)); car && car != this) car->Dismiss();
    s->ReleaseWorkers();
    // Runs after the crew has been released and turned for home, when these cars already report
    // themselves idle to the dispatch.
    island_->AssignWorkers();
    return;
  } else {
    facing = FacingToward(*this, *s);
    s->StartWorkAnimation(*this);
  }
  // The drive-in move plays once per trip, in the frame the car joins the crew.
  if (joined && !wentIn) {
    MoveTowardBuilding(kMoveGoIn, *s, -1.0f);
    wentIn = true;
  }
}

void VDACritterWorkcar::Dismiss() {
  VDACritter::Dismiss();
  // A car already heading home keeps its trip; a second ReturnHome would start the coming-out move
  // again.
  if (!returning) ReturnHome();
}

void VDACritterWorkcar::Render(const math::Vec2& camera) {
  // A removed car is still drawn until its scripted move ends, so it doesn't vanish halfway
  // through.
  if (removed && moveKind == kMoveNone) return;
  VDACritter::Render(camera);
}

// ---------------------------------------------------------------------------------------------

bool VDACritterEventcar::SiteHasIncident() const {
  const VDABuilding* s = Site();
  // A finished incident still attached to the building counts as none.
  return s && s->incident && !s->incident->finished;
}

void VDACritterEventcar::SetRoute(VDABuilding* homeIn, VDABuilding* siteIn) {
  home = homeIn ? homeIn->handle : util::Handle<VDABuilding>();
  site = siteIn ? siteIn->handle : util::Handle<VDABuilding>();
  // Registration comes before placing, so the incident knows its responder even when placing
  // returns early.
  if (siteIn && siteIn->incident) siteIn->incident->AddResponder(handle);
  PlaceForRoute("vda_critter_eventcar");
}

// Unlike HeadOnward, this doesn't test whether home is connected to the current tile; only a
// missing home removes the car.
void VDACritterEventcar::TurnBack() {
  returning = true;
  SetMode(kCritterWalking);
  if (VDABuilding* h = Home())
    DriveTo(h);
  else
    removed = true;
}

bool VDACritterEventcar::ChooseDestination() {
  if (!HeadOnward()) {
    returning = true;
    // With returning now set, this second call always settles the matter: the car drives home or
    // is removed.
    HeadOnward();
  }
  return true;
}

void VDACritterEventcar::OnArrive() {
  VDABuilding* h = Home();
  if (returning) {
    if (!h) {
      removed = true;
    } else if (IsOnBorderOf(*h)) {
      removed = true;
      MoveTowardBuilding(kMoveGoIn, *h, -1.0f);
    }
    return;
  }
  VDABuilding* s = Site();
  if (!s || !SiteHasIncident()) {
    TurnBack();
    return;
  }
  if (IsOnBorderOf(*s)) {
    SetMode(kCritterInside);
    SetTargetBuilding(s);
    return;
  }
  DriveTo(s);
  if (!PathEndsAt(*s)) TurnBack();
}

void VDACritterEventcar::UpdateInside(float dt) {
  VDABuilding* s = Site();
  // The incident is read afresh each frame: it may have ended, or been replaced, meanwhile.
  if (s && SiteHasIncident()) {
    // False means the response is still going on, so the car stays and keeps its work animation.
    if (!s->incident->AdvanceResponse(dt, critterKind)) {
      facing = FacingToward(*this, *s);
      s->StartWorkAnimation(*this);
      return;
    }
    // AdvanceResponse may have finished the incident itself, so Finish is called only if it is
    // still open. Other cars at the site then find no active incident and leave too.
    if (!s->incident->finished) s->incident->Finish();
  }
  returning = true;
  SetMode(kCritterWalking);
  ChooseDestination();
}

void VDACritterEventcar::Dismiss() {
  VDACritter::Dismiss();
  if (returning) return;
  returning = true;
  ChooseDestination();
}

// ---------------------------------------------------------------------------------------------
// Saved islands

void VDACritterCar::SaveState(int32_t* data, int32_t count) const {
  // A buffer shorter than kSaveValues is left untouched. Buildings are stored by tile, with -1 for
  // a missing one, and the unused values stay zero.
  if (!data || count < kSaveValues) return;
  std::fill(data, data + count, 0);
  const VDABuilding* h = Home();
  const VDABuilding* s = Site();
  data[0] = returning ? 1 : 0;
  data[1] = h ? h->tileX : -1;
  data[2] = h ? h->tileY : -1;
  data[3] = s ? s->tileX : -1;
  data[4] = s ? s->tileY : -1;
}

void VDACritterWorkcar::LoadState(const int32_t* data, int32_t count) {
  if (!data || count < kSaveValues || !island_) return;
  returning = data[0] > 0;
  home = util::Handle<VDABuilding>();
  // Only a workshop is accepted as home, and the car is added to its list again; with anything
  // else on that tile the home handle stays empty.
  if (auto* shop = dynamic_cast<VDABuildingWorkshop*>(island_->GetBuildingAt(data[1], data[2]))) {
    home = shop->handle;
    shop->AddWorkerCar(*this);
  }
  VDABuilding* s = island_->GetBuildingAt(data[3], data[4]);
  site = s ? s->handle : util::Handle<VDABuilding>();
}

void VDACritterEventcar::LoadState(const int32_t* data, int32_t count) {
  if (!data || count < kSaveValues || !island_) return;
  returning = data[0] > 0;
  VDABuilding* h = island_->GetBuildingAt(data[1], data[2]);
  VDABuilding* s = island_->GetBuildingAt(data[3], data[4]);
  // Registers with the incident again; a car restored while the island loads keeps its tile.
  SetRoute(h, s);
}
