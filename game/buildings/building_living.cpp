// What the building kinds do with the critters that come to them.
#include <algorithm>

#include <cstdlib>

#include "engine/core/base/log/log.h"
#include "engine/script/table_readers.h"
#include "game/buildings/building_kinds.h"
#include "game/buildings/incident.h"
#include "game/buildings/incident_table.h"
#include "game/economy/consultant_data.h"
#include "game/economy/economy_hooks.h"
#include "game/economy/level_data.h"
#include "game/shell/constants.h"
#include "game/world/critter_car.h"
#include "game/world/critter_tourist.h"
#include "game/world/glade.h"
#include "game/world/tile.h"

namespace {
constexpr int kSoundLitterCleared = 17;
constexpr int kSoundTouristCome = 32;
constexpr int kSoundTouristGo = 33;
}  // namespace

// The check on animKind lets this be called repeatedly during a job without setting the action
// animation again each time.
void VDABuilding::StartWorkAnimation(VDACritter& critter) {
  if (critter.animKind != kAnimAction) critter.SetAnimation(kAnimAction, false);
}

// Staffing less the cars already out. The result goes negative when staffing drops while cars are
// on the road, so callers test for <= 0 rather than == 0.
int32_t VDABuildingWorkshop::FreeSlots() const {
  return script::NumberToInt32(GetStat(kStatStaffing, true) - static_cast<float>(cars.size()));
}

// Cars are held as handles, not pointers. One whose object is gone, or is no critter, fails the
// cast and is skipped.
bool VDABuildingWorkshop::IsServing(const VDABuilding& building) const {
  if (!island_) return false;
  for (const util::Handle<VDAObject>& h : cars)
    if (const auto* car = dynamic_cast<const VDACritter*>(island_->ObjectHandles().Resolve(h)))
      if (car->Target() == &building) return true;
  return false;
}

// Sends work cars from this workshop to a site and returns how many really left. An n of zero or
// less means no limit from the caller; the site's maxWorkers and the free slots still apply.
int32_t VDABuildingWorkshop::DispatchWorkers(VDABuilding* site, int32_t n) {
  if (!site || site == this || !island_ || !IsOperational()) return 0;
  int32_t free = FreeSlots();
  if (free <= 0) return 0;
  // A site that asks for no workers still gets one car. With maxWorkers 4, n 2 and 3 free slots,
  // count drops from 4 to 2 and two cars leave; with n 0 the slots run out first and three leave.
  int32_t count = std::max(1, site->maxWorkers);
  if (n > 0 && n < count) count = n;
  int32_t sent = 0;
  for (int32_t i = 0; i < count && free > 0; ++i) {
    std::unique_ptr<VDACritter> made = VDACritterData::Instance().CreateCritter(kCritterWorkcar, island_);
    auto* car = dynamic_cast<VDACritterWorkcar*>(made.get());
    if (!car) continue;
    // The island takes ownership here, before the route is set. The raw car pointer was taken
    // beforehand because made is empty after the move.
    island_->AddCritter(std::move(made));
    car->SetRoute(this, site);
    car->MoveTowardBuilding(kMoveComeOut, *this, static_cast<float>(i) * 0.25f);
    AddWorkerCar(*car);
    --free;
    ++sent;
  }
  return sent;
}

// The first workshop may stand anywhere the base rules allow. Each further one must also be
// connected to the network, which can be tested only with the building standing on the spot.
bool VDABuildingWorkshop::CanPlaceAt(int32_t x, int32_t y, bool showStaffPath) {
  if (!VDABuilding::CanPlaceAt(x, y, showStaffPath) || !island_) return false;
  std::vector<VDABuilding*> shops;
  island_->GetBuildingsOfType(kBuildingWorkshop, shops, false);
  if (std::none_of(shops.begin(), shops.end(), [this](const VDABuilding* b) { return b != this && !b->removed; }))
    return true;
  // The connection checks read the building's own position, so it is moved to the candidate tile
  // and put back afterwards. An early return between the two SetPosition calls would leave it in
  // the wrong place.
  const int32_t oldX = tileX, oldY = tileY;
  SetPosition(x, y);
  RefreshConnectionCount();
  const bool ok = connectionCount > 0 && island_->IsBuildingConnected(*this, true, false);
  SetPosition(oldX, oldY);
  return ok;
}

// The search keeps a car from being listed twice, which would take two slots from FreeSlots.
// carsOut mirrors the list size and is updated wherever the list changes.
void VDABuildingWorkshop::AddWorkerCar(VDACritter& car) {
  if (std::find(cars.begin(), cars.end(), car.handle) == cars.end()) cars.push_back(car.handle);
  carsOut = static_cast<int32_t>(cars.size());
}

void VDABuildingWorkshop::ForgetCar(util::Handle<VDAObject> car) {
  cars.erase(std::remove(cars.begin(), cars.end(), car), cars.end());
  carsOut = static_cast<int32_t>(cars.size());
}

// The critter need not be one of the cars: ForgetCar leaves the list as it is when the handle
// isn't there.
void VDABuildingWorkshop::RemoveWorker(util::Handle<VDAObject> critter) {
  VDABuilding::RemoveWorker(critter);
  ForgetCar(critter);
}

// The car is forgotten before AssignWorkers runs, so its slot already counts as free when the
// island hands out work again.
void VDABuildingWorkshop::OnWorkerCarReturned(VDACritterWorkcar& car) {
  ForgetCar(car.handle);
  car.removed = true;
  car.MoveTowardBuilding(kMoveGoIn, *this, -1.0f);
  if (island_) island_->AssignWorkers();
}

// ---------------------------------------------------------------------------------------------
// Entrances

bool VDABuilding::CollectEntranceChoices(std::vector<TilePos>& out) {
  // Appends to out the tiles where a critter can appear, preferring those without a building. If
  // every reachable border tile has one, all of them are offered instead. The result is false when
  // no border tile is reachable, and out is then untouched.
  if (!island_) return false;
  static thread_local std::vector<TilePos> tiles;
  tiles.clear();
  if (!CollectReachableBorderTiles(tiles)) return false;
  // out may already hold entries from the caller, so the fallback compares sizes instead of
  // testing whether out is empty.
  const size_t before = out.size();
  for (const TilePos& t : tiles)
    if (!island_->GetBuildingAt(t.x, t.y)) out.push_back(t);
  if (out.size() == before) out.insert(out.end(), tiles.begin(), tiles.end());
  return true;
}

// choices must not be empty, as its size is the divisor. Callers go on only when
// CollectEntranceChoices returned true.
void VDABuilding::PlaceCritterOn(VDACritter& critter, const std::vector<TilePos>& choices) {
  const TilePos t = choices[static_cast<size_t>(std::rand()) % choices.size()];
  critter.PlaceAt(t.x, t.y);
}

bool VDABuilding::PlaceCritterAtEntrance(VDACritter& critter) {
  // The buffer is kept between calls to spare an allocation for each critter, so it has to be
  // cleared before use.
  static thread_local std::vector<TilePos> choices;
  choices.clear();
  if (!CollectEntranceChoices(choices)) return false;
  PlaceCritterOn(critter, choices);
  return true;
}

namespace {

// Builds a tourist whose needs are set for the player's level. It isn't on the island yet: the
// caller places it and hands it to AddCritter, or lets it be destroyed.
std::unique_ptr<VDACritterTourist> MakeTourist(VDAGlade* island) {
  std::unique_ptr<VDACritter> made = VDACritterData::Instance().CreateCritter(kCritterTourist, island);
  // The type is checked while made still owns the object, so a critter of another type is deleted
  // on return. Ownership is released only once the cast is known to hold.
  if (!dynamic_cast<VDACritterTourist*>(made.get())) return nullptr;
  auto* tourist = static_cast<VDACritterTourist*>(made.release());
  if (island) tourist->SetNeedSwitches(island->PlayerLevel());
  return std::unique_ptr<VDACritterTourist>(tourist);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lodgings

VDABuildingLodging* VDABuilding::AsLodging() { return IsLodging() ? static_cast<VDABuildingLodging*>(this) : nullptr; }

int32_t VDABuildingLodging::Capacity() const { return script::NumberToInt32(GetStat(kStatOccupancy, true)); }

// Use this rather than writing residents directly, or the occupancy display falls behind the
// count.
void VDABuildingLodging::SetResidents(int32_t n) {
  residents = n;
  SetOccupancyState(n, Capacity());
}

// Residents are the tourists who live here, whether inside or out on the island, so the number of
// stays plays no part in vacancy.
bool VDABuildingLodging::HasVacancy() const {
  return (!NeedsStaff() || served) && GetStat(kStatOccupancy, true) > static_cast<float>(residents);
}

void VDABuildingLodging::OnTimeUnit() {
  if (!IsOperational() || residents <= 0) return;
  const float revenue = GetStat(kStatRevenue, true);
  const float day = static_cast<float>(GetConstant().Int(kDayUnits));
  if (revenue <= 0.0f || day <= 0.0f) return;
  // One time unit's share of the daily revenue. With 10 residents, a day of 20 units and a revenue
  // of 50, it is 10 / 20 * 50 = 25. The division is done in floats, since in integers any count
  // below the day length would give 0.
  const int32_t income = script::NumberToInt32(static_cast<float>(residents) / day * revenue);
  EarnGold(income);
  if (island_) island_->AddIncome(VDAGlade::IncomeKind::kLodging, income);
}

// Takes a resident inside. There can't be more stays than residents, so a tourist is refused once
// everyone who lives here is already in.
bool VDABuildingLodging::Reserve(VDACritterTourist& tourist) {
  if (!IsOperational() || static_cast<int32_t>(stays.size()) >= residents || tourist.critterKind != kCritterTourist)
    return false;
  // From here on the guest is just a number, the time spent inside. The critter itself is marked
  // removed, and ReleaseGuest later makes a new tourist in its place.
  stays.push_back(0.0f);
  tourist.SetMode(kCritterWalking);
  tourist.MoveTowardBuilding(kMoveGoIn, *this, -1.0f);
  tourist.removed = true;
  return true;
}

void VDABuildingLodging::Update(float dt) {
  VDABuilding::Update(dt);
  if (!IsOperational()) return;
  const float visit = GetStat(kStatVisitTime, true);
  // Runs backwards because ReleaseGuest erases the entry it lets out. If it fails, for instance
  // with no reachable border tile, the stay remains over its limit and is tried again on the next
  // update.
  for (size_t i = stays.size(); i-- > 0;) {
    if (i >= stays.size()) continue;
    stays[i] += dt;
    if (stays[i] > visit) ReleaseGuest(static_cast<int32_t>(i));
  }
}

// Turns one stay back into a tourist on the island. Everything that can fail comes before the
// erase, so a null result leaves the stays as they were.
VDACritterTourist* VDABuildingLodging::ReleaseGuest(int32_t index) {
  if (stays.empty() || !island_) return nullptr;
  std::unique_ptr<VDACritterTourist> tourist = MakeTourist(island_);
  if (!tourist || !PlaceCritterAtEntrance(*tourist)) return nullptr;
  VDACritterTourist* t = tourist.get();
  island_->AddCritter(std::move(tourist));
  t->SetMode(kCritterWalking);
  t->MoveTowardBuilding(kMoveComeOut, *this, -1.0f);
  t->SetHome(this);
  t->ApplyBuildingVisit(*this);
  // An index out of range, such as the -1 from ReleaseAll, means the first entry. New stays go to
  // the back, so that is the guest who came in earliest.
  const size_t i = index < 0 || static_cast<size_t>(index) >= stays.size() ? 0 : static_cast<size_t>(index);
  stays.erase(stays.begin() + static_cast<std::ptrdiff_t>(i));
  return t;
}

void VDABuildingLodging::ReleaseAll() {
  // A guest with no way out stays inside rather than looping for ever.
  while (!stays.empty())
    if (!ReleaseGuest(-1)) break;
}

bool VDABuildingLodging::PopReservation() {
  if (stays.empty()) return false;
  stays.erase(stays.begin());
  return true;
}

// The base decides first whether the building may go; when it refuses, residents and stays are
// left alone.
bool VDABuildingLodging::Destroy() {
  if (!VDABuilding::Destroy()) return false;
  // Each resident goes: one inside first, else one of this lodging's own tourists is sent
  // away, so no other lodging loses a resident it still has.
  while (residents > 0) {
    // With 5 residents and 2 stays, the first two rounds remove the stays and later ones ask the
    // island to send someone away. The count is lowered on each round whether or not anyone was
    // found, so the loop ends.
    if (!PopReservation() && island_) island_->SendAwayRandomTourist(this);
    SetResidents(residents - 1);
  }
  if (island_) {
    // A lodging that needs or supplies staff affects which buildings are served, so its loss calls
    // for the coverage pass. Otherwise recounting the totals is enough.
    if (NeedsStaff() || IsStaffSource())
      island_->UpdateServiceCoverage(true);
    else
      island_->RecountTotals(true);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Airport

void VDABuildingAirport::Update(float dt) {
  VDABuilding::Update(dt);
  // Credit is dropped while the airport is closed or the island is full. Otherwise it would pile
  // up and land a crowd as soon as room appeared.
  if (!island_ || !IsOperational() || island_->population >= island_->capacity) {
    credit = 0.0f;
    return;
  }
  float pollution = 0.0f, multiplier = 1.0f;
  if (island_->PlayerLevel() >= GetConstant().Int(kPollutionMinLevel))
    pollution = static_cast<float>(island_->pollutionTotal) * 0.01f;
  if (const ConsultantEffects* c = island_->Hooks().consultants) multiplier *= c->Multiplier(kEffectTourist, "", 1.0f);
  pollution = std::clamp(pollution, 0.0f, 1.0f);
  // Credit is the number of tourists due, fractions included. An arrival rate of 2, pollution of
  // 25 (0.25 after scaling), a multiplier of 1.2 and a dt of 0.5 add 2 * 0.75 * 1.2 * 0.5 = 0.9.
  // Pollution of 100 or more stops arrivals altogether.
  credit += GetPopularityData().GetArrivalRate() * (1.0f - pollution) * multiplier * dt;
}

void VDABuildingAirport::OnTimeUnit() {
  // Turns whole points of credit into tourists, each given a home before it lands. The fraction
  // stays for the next time unit: a credit of 3.4 with room for everyone lands three and leaves
  // 0.4.
  if (!island_ || !IsOperational() || credit < 1.0f) return;
  int32_t free = island_->capacity - island_->population;
  if (free <= 0) return;
  RecordChange();
  // A busy island lands a hundred guests in one tick, and nothing they do changes a building
  // or a way: the airport's border and its entrance tiles are looked up once for the whole tick.
  std::vector<TilePos> border;
  CollectBorderTiles(border);
  std::vector<VDABuilding*> list;
  island_->GetBuildingsOfType(kBuildingCabin, list, false);
  island_->GetBuildingsOfType(kBuildingHotel, list, false);
  // Leaves only lodgings that have a vacancy and can be reached from the airport. The loop runs
  // backwards so that erasing doesn't skip an entry. With none left the credit is kept.
  for (size_t i = list.size(); i-- > 0;) {
    VDABuildingLodging* l = list[i]->AsLodging();
    if (!l || !l->HasVacancy() || !l->IsConnectedTo(*this, border))
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (list.empty()) return;
  // Looked up when the first tourist is made, as placing it would.
  std::vector<TilePos> choices;
  bool looked = false, canPlace = false;
  // The arrivals change nothing the portraits show but the list itself: one refresh after them
  // shows what a refresh after each would have left.
  island_->HoldPortraits(true);
  // Leave this loop with break, not return: the portraits are on hold until the call after it.
  while (credit >= 1.0f && free > 0) {
    // Paid before the tourist is made, so a failed creation still uses up credit and the continue
    // below can't loop for ever.
    credit -= 1.0f;
    const size_t pick = static_cast<size_t>(std::rand()) % list.size();
    // The cast relies on the filter above, which dropped every building for which AsLodging gave
    // null.
    auto* lodging = static_cast<VDABuildingLodging*>(list[pick]);
    std::unique_ptr<VDACritterTourist> tourist = MakeTourist(island_);
    if (!tourist) continue;
    if (!looked) {
      looked = true;
      canPlace = CollectEntranceChoices(choices);
    }
    if (!canPlace) break;
    PlaceCritterOn(*tourist, choices);
    VDACritterTourist* t = tourist.get();
    island_->AddCritter(std::move(tourist));
    t->TryEnterBuilding(*lodging);
    t->SetTargetBuilding(lodging);
    t->SetHome(lodging);
    t->state = kTouristArriving;
    t->MoveTowardBuilding(kMoveComeOut, *this, -1.0f);
    lodging->SetResidents(lodging->residents + 1);
    lodging->RecordChange();
    // The island's totals are recounted only after the loop, so this local count is what keeps the
    // arrivals within capacity.
    --free;
    // A lodging that has just filled up leaves the draw at once, so the next pick can't overbook
    // it.
    if (!lodging->HasVacancy()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(pick));
    if (list.empty()) break;
  }
  island_->HoldPortraits(false);
  island_->RecountTotals(true);
  econ::QueueSound(kSoundTouristCome);
  if (HasPrimaryAttachment()) working = true;
}

void VDABuildingAirport::AddArrivals(int32_t n) {
  // Raises the credit to n rather than adding to it: with 5 already due, a call with 3 leaves 5.
  // The landing follows at once, under the same limits of capacity and vacancy as any other.
  credit = std::max(static_cast<float>(n), credit);
  OnTimeUnit();
}

void VDABuildingAirport::OnTouristDeparting(VDACritterTourist& /*tourist*/) {
  // Each departure costs two arrivals' worth of credit, stopping at zero: 3.5 becomes 1.5, and 1.2
  // becomes 0.
  credit = credit > 2.0f ? credit - 2.0f : 0.0f;
  econ::QueueSound(kSoundTouristGo);
  if (HasPrimaryAttachment()) working = true;
}

// ---------------------------------------------------------------------------------------------
// Attractions

VDABuildingAttractor::~VDABuildingAttractor() = default;

bool VDABuildingAttractor::HasRoom() const {
  return (!NeedsStaff() || served) && GetStat(kStatOccupancy, true) > static_cast<float>(visitors.size());
}

void VDABuildingAttractor::RefreshVisitorDisplay() {
  SetOccupancyState(static_cast<int32_t>(visitors.size()), script::NumberToInt32(GetStat(kStatOccupancy, true)));
}

// Moves the tourist from the island into this building, which owns it until EjectVisitor hands it
// back. stayFactor scales the visit time, so 0.5 halves the stay.
bool VDABuildingAttractor::AdmitVisitor(VDACritterTourist& tourist, float stayFactor) {
  if (!IsOperational() || !HasRoom() || !island_) return false;
  const float stay = GetStat(kStatVisitTime, true) * stayFactor;
  std::unique_ptr<VDACritter> taken = island_->DetachCritter(&tourist);
  // Nothing has been changed up to this point, so a tourist the island doesn't give up is refused
  // without being charged.
  if (!taken) return false;
  tourist.ApplyBuildingVisit(*this);
  tourist.SetMode(kCritterWalking);
  tourist.MoveTowardBuilding(kMoveGoIn, *this, -1.0f);
  // The tourist reference stays valid after this move: only ownership passes to the list, the
  // object itself isn't copied.
  visitors.push_back(Visitor{std::move(taken), stay});
  RecordChange();
  working = true;
  const float revenue = GetStat(kStatRevenue, true);
  // Revenue below one gold is neither paid nor recorded.
  if (revenue >= 1.0f) {
    const int32_t income = script::NumberToInt32(revenue);
    EarnGold(income);
    island_->AddIncome(type == kBuildingEatery ? VDAGlade::IncomeKind::kEatery : VDAGlade::IncomeKind::kAttraction,
                       income);
  }
  RefreshVisitorDisplay();
  OnVisitorAdded(tourist);
  return true;
}

void VDABuildingAttractor::Update(float dt) {
  VDABuilding::Update(dt);
  // This doesn't ask for IsOperational, so visitors' time runs on and they can leave even when the
  // building has stopped admitting new ones.
  if (removed || constructing || demolishing) return;
  for (size_t i = visitors.size(); i-- > 0;) {
    if (i >= visitors.size()) continue;
    Visitor& v = visitors[i];
    v.timeLeft -= dt;
    if (v.timeLeft > 0.0f) {
      // The island no longer updates a visitor it has detached, so the building finishes the walk
      // inside. Render draws it for the same reason.
      if (v.critter->moveKind != kMoveNone) v.critter->Update(dt);
      continue;
    }
    std::vector<TilePos> exits;
    // With no exit the visitor stays at zero or less and tries again on each update.
    if (!CollectReachableBorderTiles(exits)) continue;
    const TilePos t = exits[static_cast<size_t>(std::rand()) % exits.size()];
    // The entry is erased in here, so the reference v must not be used afterwards.
    EjectVisitor(i, t.x, t.y);
  }
}

void VDABuildingAttractor::Render(const math::Vec2& camera) {
  VDABuilding::Render(camera);
  for (const Visitor& v : visitors)
    if (v.critter->moveKind != kMoveNone) v.critter->Render(camera);
}

void VDABuildingAttractor::EjectVisitor(size_t index, int32_t x, int32_t y) {
  if (index >= visitors.size() || !island_) return;
  // The critter is taken out before its entry is erased, which would otherwise destroy it.
  // OnVisitorRemoved then sees a list that no longer contains the visitor.
  std::unique_ptr<VDACritter> critter = std::move(visitors[index].critter);
  visitors.erase(visitors.begin() + static_cast<std::ptrdiff_t>(index));
  OnVisitorRemoved(*critter);
  VDACritter* c = critter.get();
  c->removed = false;
  c->PlaceAt(x, y);
  if (auto* t = dynamic_cast<VDACritterTourist*>(c)) t->SetTarget(this);
  c->SetMode(kCritterWalking);
  c->MoveTowardBuilding(kMoveComeOut, *this, -1.0f);
  island_->AddCritter(std::move(critter));
  RefreshVisitorDisplay();
  RecordChange();
  working = !visitors.empty();
}

VDACritter* VDABuildingAttractor::EjectRandomVisitor() {
  if (visitors.empty()) return nullptr;
  std::vector<TilePos> exits;
  if (!CollectReachableBorderTiles(exits)) return nullptr;
  const TilePos t = exits[static_cast<size_t>(std::rand()) % exits.size()];
  const size_t i = static_cast<size_t>(std::rand()) % visitors.size();
  // Fetched before the call because the index is stale afterwards. The pointer stays good, as
  // EjectVisitor passes the object on to the island.
  VDACritter* c = visitors[i].critter.get();
  EjectVisitor(i, t.x, t.y);
  return c;
}

void VDABuildingAttractor::EjectAll() {
  if (visitors.empty()) return;
  std::vector<TilePos> exits;
  CollectReachableBorderTiles(exits);
  for (size_t i = visitors.size(); i-- > 0;) {
    if (!exits.empty()) {
      const TilePos t = exits[static_cast<size_t>(std::rand()) % exits.size()];
      EjectVisitor(i, t.x, t.y);
    } else {
      // No way out: the visitor goes with the building. Its room is given up like a departure.
      OnVisitorRemoved(*visitors[i].critter);
      if (auto* t = dynamic_cast<VDACritterTourist*>(visitors[i].critter.get())) t->GiveUpRoom();
      visitors.erase(visitors.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // EjectVisitor does nothing without an island, so entries can be left over; they are dropped
  // here.
  visitors.clear();
  SetOccupancyState(0, script::NumberToInt32(GetStat(kStatOccupancy, true)));
}

bool VDABuildingAttractor::Destroy() {
  if (!VDABuilding::Destroy()) return false;
  EjectAll();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Stalls

int32_t VDABuildingStall::DrawPatience(int32_t limit) { return std::rand() % limit + 1; }
// Interact draws patience through this pointer, so another function can be put in place of the
// random one. The default gives 1 to limit, both included, and needs a limit above zero.
int32_t (*VDABuildingStall::s_draw)(int32_t) = &VDABuildingStall::DrawPatience;

bool VDABuildingStall::IsQueued(const VDACritter& tourist) const {
  return std::any_of(queue.begin(), queue.end(), [&](const Entry& e) { return e.tourist == tourist.handle; });
}

// Each tourist at the stall calls this on its own update. True means stay and call again, false
// means it is finished here. Only the call from the tourist at the front advances the service; the
// others just add to their waiting time.
bool VDABuildingStall::Interact(float dt, VDAObject* worker) {
  auto* critter = dynamic_cast<VDACritter*>(worker);
  if (IsOperational() && critter && critter->critterKind == kCritterTourist && island_) {
    auto* tourist = static_cast<VDACritterTourist*>(critter);
    // A stall without staff is never marked served by the coverage pass: it serves anyway.
    if (NeedsStaff() && !served) {
      // An unserved stall loses its whole line, and those who were in it get false on their own
      // next call.
      queue.clear();
      working = false;
      return false;
    }
    if (!queue.empty() && queue.front().tourist == tourist->handle) {
      Entry& first = queue.front();
      first.service.Update(dt);
      if (!first.service.IsDone()) return true;
      tourist->SetTarget(this);
      tourist->ApplyBuildingVisit(*this);
      const float revenue = GetStat(kStatRevenue, true);
      if (revenue >= 1.0f) {
        const int32_t income = script::NumberToInt32(revenue);
        EarnGold(income);
        VDAGlade::IncomeKind stat = VDAGlade::IncomeKind::kOther;
        // The income is booked under the kind of staff the stall uses; any other kind of staff
        // falls under kOther.
        if (staffKind == kJobHousekeeping)
          stat = VDAGlade::IncomeKind::kLodging;
        else if (staffKind == kJobKitchen)
          stat = VDAGlade::IncomeKind::kEatery;
        else if (staffKind == kJobService)
          stat = VDAGlade::IncomeKind::kAttraction;
        island_->AddIncome(stat, income);
      }
      queue.erase(queue.begin());
      if (queue.size() > 1) {
        int32_t limit = GetConstant().Int(kStallQueueThreshold);
        if (limit <= 0) limit = 1;
        // After each completed service those behind the new front may give up; the front itself,
        // index 0, is spared. With a limit of 5 and a wait of 3.2, draws of 1, 2 and 3 turn the
        // tourist away, a chance of 3 in 5. A wait of 1 or less is always borne, and one above the
        // limit never is.
        for (size_t i = queue.size(); i-- > 1;) {
          const int32_t r = s_draw(limit);
          if (static_cast<float>(r) < queue[i].waited) {
            // Out of the line first: turning away tells the stall, which would drop it again.
            const util::Handle<VDAObject> who = queue[i].tourist;
            queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
            if (auto* gone = dynamic_cast<VDACritterTourist*>(island_->ObjectHandles().Resolve(who))) {
              // It gives up on this stall for good: walking on, headed nowhere, remembering it.
              gone->SetMode(kCritterWalking);
              gone->SetTargetBuilding(nullptr);
              gone->SetTarget(this);
            }
          }
        }
      }
      working = !queue.empty();
      return false;
    }
    for (Entry& e : queue)
      if (e.tourist == tourist->handle) {
        e.waited += dt;
        // Needs keep changing while the tourist stands in line.
        tourist->UpdateNeeds(dt);
        return true;
      }
    const float visit = GetStat(kStatVisitTime, true);
    Entry e;
    e.tourist = tourist->handle;
    // The service time is fixed on joining but starts to run only at the front, so time spent in
    // line doesn't shorten it.
    e.service.duration = e.service.remaining = visit;
    queue.push_back(e);
    working = true;
    return true;
  }
  // Construction and demolition are the base's, whoever advances them (a crew, or a tool).
  if (!critter || critter->critterKind == kCritterWorkcar) return VDABuilding::Interact(dt, worker);
  // A tourist at a stall that isn't operational ends up here and is told to move on.
  return false;
}

// Also takes out a tourist who leaves the line early. If it stayed at the front, nobody would
// advance its service and the line would stand still.
void VDABuildingStall::RemoveWorker(util::Handle<VDAObject> critter) {
  VDABuilding::RemoveWorker(critter);
  queue.erase(std::remove_if(queue.begin(), queue.end(), [&](const Entry& e) { return e.tourist == critter; }),
              queue.end());
}

bool VDABuildingStall::Destroy() {
  if (!VDABuilding::Destroy()) return false;
  std::vector<Entry> was;
  // The line is emptied before the tourists are set walking, so a RemoveWorker call during the
  // loop would touch the empty queue and not the list being walked.
  was.swap(queue);
  if (island_)
    for (const Entry& e : was)
      if (auto* c = dynamic_cast<VDACritter*>(island_->ObjectHandles().Resolve(e.tourist))) c->SetMode(kCritterWalking);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Trash cans

bool VDABuildingTrashCan::Interact(float dt, VDAObject* worker) {
  // A tourist's visit takes two calls. The first lists it as a user and returns true; the second
  // finds it listed, clears its waste and returns false.
  auto* critter = dynamic_cast<VDACritter*>(worker);
  if (!critter || critter->critterKind != kCritterTourist) return VDABuilding::Interact(dt, worker);
  auto it = std::find(users.begin(), users.end(), critter->handle);
  if (it == users.end()) {
    users.push_back(critter->handle);
    if (HasPrimaryAttachment()) working = true;
    econ::QueueSound(kSoundLitterCleared);
    return true;
  }
  static_cast<VDACritterTourist*>(critter)->waste = 0.0f;
  users.erase(it);
  return false;
}

void VDABuildingTrashCan::RemoveWorker(util::Handle<VDAObject> critter) {
  VDABuilding::RemoveWorker(critter);
  // Without this, a tourist who left between the two calls would still be listed, and its next
  // visit would end on the first call.
  users.erase(std::remove(users.begin(), users.end(), critter), users.end());
}

// ---------------------------------------------------------------------------------------------
// Cash machines, eco sites, bridges, vegetation

namespace {

// A radius from a building record (the table reader has made it a finite number), whole tiles:
// a value no grid could use is held, as a float that large has no integer.
int32_t RecordRadius(float value) {
  constexpr float kLimit = 4096.0f;
  // The cast drops the fraction, so 3.9 gives 3; a value of 5000 is held at 4096.
  return static_cast<int32_t>(std::clamp(value, -kLimit, kLimit));
}

}  // namespace

void VDABuildingATM::InitFromData(const VDA_BUILDING_DATA& record) {
  VDABuilding::InitFromData(record);
  radius = RecordRadius(record.CustomData1);
  value = record.CustomData2;
}

void VDABuildingATM::FinishConstruction() {
  VDABuilding::FinishConstruction();
  // The refresh comes after the base call so that it finds the machine already finished.
  if (island_) island_->RefreshAtmCoverage();
}

bool VDABuildingATM::Destroy() {
  if (!VDABuilding::Destroy()) return false;
  if (island_) island_->RefreshAtmCoverage();
  return true;
}

// A harmful incident may stop the machine, and its ending starts it again: its bonus follows.
void VDABuildingATM::OnIncidentStarted() {
  if (island_ && incident && incident->record && incident->record->IsDetrimental) island_->RefreshAtmCoverage();
}

void VDABuildingATM::OnIncidentEnded() {
  // The incident must still be attached when this is called, since its record decides whether the
  // coverage changes.
  if (island_ && incident && incident->record && incident->record->IsDetrimental) island_->RefreshAtmCoverage();
}

// Overlapping machines don't add up: a tile reached by values 3 and 5 gets 5. As stamping can only
// raise a tile, old values have to be cleared before a machine's loss can show.
void VDABuildingATM::StampArea() {
  // The grid's tiles only, whatever the radius.
  const int32_t y1 = std::min(glade->GridHeight() - 1, tileY + height + radius - 1);
  // The last column included, hence the -1. At tileX 10 with width 2 and radius 3, the area runs
  // from column 7 to 14.
  const int32_t x1 = std::min(glade->GridWidth() - 1, tileX + width + radius - 1);
  for (int32_t y = std::max(0, tileY - radius); y <= y1; ++y)
    for (int32_t x = std::max(0, tileX - radius); x <= x1; ++x)
      if (VDATile* t = glade->GetTile(x, y)) t->atmValue = std::max(t->atmValue, value);
}

void VDABuildingEcosite::InitFromData(const VDA_BUILDING_DATA& record) {
  VDABuilding::InitFromData(record);
  radius = RecordRadius(record.CustomData1);
}

bool VDABuildingEcosite::AreaMeets(int32_t x, int32_t y, int32_t w, int32_t h) const {
  const int32_t x0 = tileX - radius, y0 = tileY - radius;
  const int32_t x1 = tileX + width + radius, y1 = tileY + height + radius;  // exclusive
  // Both rectangles leave out their far edge, so touching isn't meeting. With tileX 10, width 2
  // and radius 3 the columns span 7 up to but not including 15: a building at x 14 meets the area,
  // one at 15 doesn't.
  return x < x1 && x + w > x0 && y < y1 && y + h > y0;
}

void VDABuildingEcosite::RenderArea(const math::Vec2& camera) {
  if (removed || constructing || demolishing || !glade) return;
  if (!areaSprite.HasImage()) {
    // One try: a missing piece is logged by the sprite once and not looked up every frame.
    if (!areaSprite.fileName.empty()) return;
    areaSprite.fileName = "eco_tile";
    if (!areaSprite.Create("eco_tile", math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false)) return;
    areaSprite.size = areaSprite.GetSize(1.0f);
  }
  if (!areaBatch) areaBatch = std::make_unique<SpriteBatch>();
  areaBatch->Clear();
  const math::Vec2 piece = areaSprite.size;
  // Only the tiles of the grid: a radius read from a damaged record cannot run the loop away.
  const int32_t x0 = std::max(0, tileX - radius), y0 = std::max(0, tileY - radius);
  const int32_t x1 = std::min(glade->GridWidth() - 1, tileX + width + radius - 1);
  const int32_t y1 = std::min(glade->GridHeight() - 1, tileY + height + radius - 1);
  for (int32_t y = y0; y <= y1 && !areaBatch->IsFull(); ++y)
    for (int32_t x = x0; x <= x1 && !areaBatch->IsFull(); ++x) {
      // The site's own footprint is left out, so the pieces show just the ring around it.
      if (x >= tileX && x < tileX + width && y >= tileY && y < tileY + height) continue;
      const math::Vec2 at = glade->TileToWorld(x, y) - camera;
      // Skips pieces outside the view, which spans 0 to 1 on both axes. The margin of one piece
      // keeps those partly visible at the left and top edges.
      if (at.x < -piece.x || at.x > 1.0f || at.y < -piece.y || at.y > 1.0f) continue;
      areaBatch->Add(&areaSprite, at);
    }
  areaBatch->Flush(math::Vec2(0.0f, 0.0f), false);
}

void VDABuildingEcostructure::RenderAreaPreview(int32_t /*x*/, int32_t /*y*/) {
  if (!island_) return;
  for (VDABuilding* b : island_->Buildings())
    if (auto* site = dynamic_cast<VDABuildingEcosite*>(b); site && !site->removed)
      site->RenderArea(island_->CameraPosition());
}

// One shared tile with any site's area is enough; the footprint needn't lie wholly inside.
bool VDABuildingEcostructure::CanPlaceAt(int32_t x, int32_t y, bool showStaffPath) {
  if (!VDABuilding::CanPlaceAt(x, y, showStaffPath) || !island_) return false;
  for (VDABuilding* b : island_->Buildings())
    if (auto* site = dynamic_cast<VDABuildingEcosite*>(b);
        site && !site->removed && site->AreaMeets(x, y, width, height))
      return true;
  return false;
}

void VDABuildingBridge::InitFromData(const VDA_BUILDING_DATA& record) {
  VDABuilding::InitFromData(record);
  walkOn = onWater = true;
}

bool VDABuildingBridge::CanPlaceAt(int32_t x, int32_t y, bool showStaffPath) {
  if (!VDABuilding::CanPlaceAt(x, y, showStaffPath)) return false;
  auto land = [this](int32_t cx, int32_t cy) {
    const VDATile* t = glade->GetTile(cx, cy);
    return t && (t->kind == kTileWalk || t->kind == kTileRoad);
  };
  // The longer side gives the direction, and both ends need walkway or road across the full width.
  // A 1 by 3 bridge at (5, 5) checks (5, 4) and (5, 8); a 3 by 1 bridge checks (4, 5) and (8, 5).
  // A square one is tested left and right.
  if (width < height) {
    for (int32_t c = x; c < x + width; ++c)
      if (!land(c, y - 1) || !land(c, y + height)) return false;
  } else {
    for (int32_t r = y; r < y + height; ++r)
      if (!land(x - 1, r) || !land(x + width, r)) return false;
  }
  return true;
}

void VDABuildingJungle::Update(float dt) {
  VDABuilding::Update(dt);
  // Vegetation needs no crew: it calls Interact on itself without a worker to advance its own
  // construction or demolition.
  if (removed || constructing || demolishing) Interact(dt, nullptr);
}

bool VDABuildingJungle::CanBuildOnTile(int32_t x, int32_t y, bool ignoreKind) const {
  const VDATile* t = glade->GetTile(x, y);
  return VDABuilding::CanBuildOnTile(x, y, ignoreKind) && t && !t->beach;
}

bool VDABuildingJungle::CanPlaceAt(int32_t x, int32_t y, bool showStaffPath) {
  if (!VDABuilding::CanPlaceAt(x, y, showStaffPath)) return false;
  if (!island_ || island_->IsEditorOpen()) return true;
  // Vegetation grows only near the island's ways, reached diagonally: the corner blocks of
  // the square the proximity spans around the footprint.
  const int32_t e = GetConstant().Int(kJungleProximity);
  for (int32_t r = y - e; r <= y + height + e - 1; ++r)
    for (int32_t c = x - e; c <= x + width + e - 1; ++c) {
      const bool inCols = c >= x && c < x + width, inRows = r >= y && r < y + height;
      // Tiles straight above, below or beside the footprint don't count. For a 1 by 1 plant at
      // (10, 10) with proximity 2, the scan covers 8 to 12 both ways; a road at (11, 9) qualifies,
      // one at (10, 9) doesn't.
      if (inCols || inRows) continue;
      const VDATile* t = glade->GetTile(c, r);
      if (!t) continue;
      if (t->kind == kTileRoad || t->kind == kTileJetty) return true;
      // A building in a corner block counts as a way only if it has a reachable border tile
      // itself.
      if (t->kind == kTileWalkOnFootprint || t->kind == kTileBuildingFootprint || t->kind == kTileWaterFootprint) {
        VDABuilding* b = island_->GetBuildingAt(c, r);
        std::vector<TilePos> exits;
        if (b && b->CollectReachableBorderTiles(exits)) return true;
      }
    }
  return false;
}
