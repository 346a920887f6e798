// Staff coverage, the island totals, the work-car dispatch and the road network's seeds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "engine/core/base/log/log.h"
#include "game/buildings/building.h"
#include "game/buildings/building_kinds.h"
#include "game/economy/level_data.h"
#include "game/tables/record_limits.h"
#include "game/world/glade.h"
#include "game/world/path_graph.h"

namespace {

int32_t Trunc(float v) {
  if (!std::isfinite(v)) return 0;
  if (v >= 2.0e9f) return 2000000000;
  if (v <= -2.0e9f) return -2000000000;
  return static_cast<int32_t>(v);
}

// Island totals are sums over every building: each building's figure is within range, but
// thousands of large ones are not, so a sum stops at the ends of the range instead of wrapping.
void AddTo(int32_t& total, int64_t value) {
  const int64_t sum = static_cast<int64_t>(total) + value;
  total = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

}  // namespace

int32_t VDAGlade::PopularityOf(int32_t fun, int32_t refreshment) {
  if (fun == refreshment) return static_cast<int32_t>(std::clamp<int64_t>(int64_t{fun} * 2, -2000000000, 2000000000));
  const double hi = std::max(fun, refreshment), lo = std::min(fun, refreshment);
  // Nothing to divide by when neither figure is above zero (incidents can push them below).
  if (hi <= 0.0) return 0;
  const double v = (static_cast<double>(fun) + refreshment) * lo / hi;
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::clamp(v, -2.0e9, 2.0e9));
}

void VDAGlade::DistanceField(const VDABuilding& source, std::vector<int32_t>& field) {
  std::vector<TilePos> seeds;
  source.CollectBorderTiles(seeds);
  FillDistanceField(seeds, field);
}

template <class Steps>
void VDAGlade::FillDistanceField(const std::vector<TilePos>& seeds, std::vector<Steps>& field) {
  // -1 marks a tile not reached: in unsigned steps it is the top value, and a count stops one
  // short of it so that a longer way still reads as reached; a signed count, bounded by the
  // grid's tiles, never stops.
  constexpr Steps kUnreached = static_cast<Steps>(-1);
  constexpr Steps kFarthest =
      std::is_signed_v<Steps> ? std::numeric_limits<Steps>::max() : static_cast<Steps>(kUnreached - 1);
  static_assert(std::is_signed_v<Steps> || (kUnreached == kCoverageUnreached && kFarthest == kCoverageFarthest));
  field.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), kUnreached);
  std::vector<int32_t>& queue = coverageQueue_;
  queue.clear();
  queue.reserve(field.size());
  for (const TilePos& t : seeds) {
    const int32_t i = t.y * width_ + t.x;
    if (field[static_cast<size_t>(i)] == kUnreached) {
      field[static_cast<size_t>(i)] = 0;
      queue.push_back(i);
    }
  }
  for (size_t head = 0; head < queue.size(); ++head) {
    const int32_t i = queue[head];
    const int32_t x = i % width_, y = i / width_;
    const int32_t next[4][2] = {{x, y - 1}, {x + 1, y}, {x, y + 1}, {x - 1, y}};
    for (const auto& n : next) {
      if (n[0] < 0 || n[1] < 0 || n[0] >= width_ || n[1] >= height_) continue;
      const int32_t j = n[1] * width_ + n[0];
      if (field[static_cast<size_t>(j)] != kUnreached || !roadNetwork_->IsPassable(n[0], n[1])) continue;
      const Steps here = field[static_cast<size_t>(i)];
      field[static_cast<size_t>(j)] = here < kFarthest ? static_cast<Steps>(here + 1) : kFarthest;
      queue.push_back(j);
    }
  }
}

size_t VDAGlade::CoverageFieldFor(const VDABuilding& source) {
  coverageSeeds_.clear();
  source.CollectBorderTiles(coverageSeeds_);
  for (size_t k = 0; k < coverageFields_.size(); ++k)
    if (!coverageFields_[k].used && coverageFields_[k].seeds == coverageSeeds_) {
      coverageFields_[k].used = true;
      return k;
    }
  CoverageField& f = coverageFields_.emplace_back();
  f.used = true;
  f.seeds = coverageSeeds_;
  if (!spareFields_.empty()) {
    f.field = std::move(spareFields_.back());
    spareFields_.pop_back();
  }
  FillDistanceField(f.seeds, f.field);
  return coverageFields_.size() - 1;
}

int32_t VDAGlade::DistanceFromField(const VDABuilding& building, const VDABuilding& source,
                                    const std::vector<int32_t>& field) const {
  if (building.connectionCount <= 0 || source.connectionCount <= 0) return -1;
  std::vector<TilePos> tiles;
  building.CollectBorderTiles(tiles);
  int32_t best = -1;
  for (const TilePos& t : tiles) {
    const int32_t d = field[static_cast<size_t>(t.y * width_ + t.x)];
    if (d >= 0 && (best < 0 || d < best)) best = d;
  }
  // A shared border tile is no distance at all; otherwise the path's tiles, both ends
  // included, and one more, as a solved path counts them.
  if (best <= 0) return best;
  return best + 2;
}

void VDAGlade::SetLoading(bool on) {
  loading_ = on;
  recountsHeld_ = on;
  if (on) return;
  if (coverageOwed_)
    UpdateServiceCoverage(true);
  else if (totalsOwed_)
    RecountTotals(true);
}

void VDAGlade::UpdateServiceCoverage(bool notify) {
  if (recountsHeld_) {
    coverageOwed_ = true;
    return;
  }
  coverageOwed_ = false;
  // Fields of a former map of the ways are all stale; their storage serves the new ones.
  const size_t cells = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  coverageWaysNow_.resize(cells);
  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_; ++x)
      coverageWaysNow_[static_cast<size_t>(y * width_ + x)] = roadNetwork_->IsPassable(x, y) ? 1 : 0;
  if (coverageWaysNow_ != coverageWays_) {
    coverageWays_.swap(coverageWaysNow_);
    for (CoverageField& f : coverageFields_) spareFields_.push_back(std::move(f.field));
    coverageFields_.clear();
  }
  for (CoverageField& f : coverageFields_) f.used = false;
  std::vector<VDABuilding*>& sources = coverageSources_;
  sources.clear();
  for (VDABuilding* b : buildingList_)
    if (b->IsStaffSource() && b->Works()) sources.push_back(b);
  // One search per source instead of a path per pair of border tiles: the ways are the same
  // and every step costs one, so the distances are the same. The field of a source whose border
  // and ways are unchanged is the one the last recount made.
  coverageSourceFields_.clear();
  for (VDABuilding* s : sources) coverageSourceFields_.push_back(CoverageFieldFor(*s));
  for (VDABuilding* b : buildingList_) {
    if (!b->NeedsStaff() || b->IsStaffSource()) continue;
    if (b->staffKind == kJobNone) {
      b->served = true;
      b->serviceLevel = 3;
      continue;
    }
    b->served = false;
    VDABuilding* chosen = nullptr;
    int32_t best = 0;
    coverageBorder_.clear();
    if (b->connectionCount > 0) b->CollectBorderTiles(coverageBorder_);
    for (size_t i = 0; i < sources.size(); ++i) {
      VDABuilding* s = sources[i];
      if (!s->CanStaff(*b) || s->connectionCount <= 0 || b->connectionCount <= 0) continue;
      const std::vector<uint16_t>& field = coverageFields_[coverageSourceFields_[i]].field;
      int32_t d = -1;
      for (const TilePos& t : coverageBorder_) {
        const uint16_t v = field[static_cast<size_t>(t.y * width_ + t.x)];
        if (v != kCoverageUnreached && (d < 0 || v < d)) d = v;
      }
      // As DistanceFromField counts: a shared border tile is no distance, else the path's tiles.
      // A field's farthest step is beyond every staff area, as the way it stopped counting is.
      static_assert(kCoverageFarthest + 2 > building_data::kMaxRadius);
      if (d > 0) d += 2;
      if (d < 0) continue;
      b->served = true;
      if (!chosen || d < best) {
        chosen = s;
        best = d;
      }
    }
    b->serviceLevel = chosen ? ServiceLevelFromDistance(best, chosen->staffArea) : 0;
  }
  // Fields no source read this time keep only their storage, for the next field to be made.
  for (size_t k = coverageFields_.size(); k-- > 0;)
    if (!coverageFields_[k].used) {
      spareFields_.push_back(std::move(coverageFields_[k].field));
      coverageFields_.erase(coverageFields_.begin() + static_cast<std::ptrdiff_t>(k));
    }
  if (spareFields_.size() > 4) spareFields_.resize(4);
  RecountTotals(notify);
}

void VDAGlade::RefreshDecor() {
  for (VDATile& t : tiles_) t.decorValue = 0;
  ApplyDecorAreas();
}

void VDAGlade::ApplyDecorAreas() { ApplyDecorAreas(BuildingStatFactors::Read(this)); }

void VDAGlade::ApplyDecorAreas(const BuildingStatFactors& shared) {
  for (VDABuilding* b : buildingList_)
    if (b->decorRadius > 0 && !b->removed && b->Works() && b->IsConnected()) b->ApplyEcoArea(shared);
}

void VDAGlade::RecountTotals(bool /*notify*/) {
  if (recountsHeld_) {
    totalsOwed_ = true;
    return;
  }
  totalsOwed_ = false;
  pollutionTotal = popularity = occupancyTotal = funTotal = refreshmentTotal = ecoTotal = capacity = population = 0;
  staffSupply.fill(0);
  staffDemand.fill(0);
  staffFactor.fill(1.0f);
  // Nothing the recount does changes the hires, the player level or the constants: the factors
  // every building's figures share are read once for all of them.
  const BuildingStatFactors shared = BuildingStatFactors::Read(this);
  for (VDABuilding* b : buildingList_) {
    if (!b->Works() || !b->IsConnected() || b->staffKind < 0 || b->staffKind >= kJobKinds) continue;
    const bool demands = b->NeedsStaff() && b->served, supplies = b->IsStaffSource();
    if (!demands && !supplies) continue;
    const int32_t staffing = Trunc(b->GetStat(kStatStaffing, shared));
    if (demands) AddTo(staffDemand[static_cast<size_t>(b->staffKind)], staffing);
    if (supplies) AddTo(staffSupply[static_cast<size_t>(b->staffKind)], staffing);
  }
  // One pass over the tiles clears the decor and counts the land: nothing below changes a
  // tile's kind.
  int32_t land = 0;
  for (VDATile& t : tiles_) {
    t.decorValue = 0;
    land += IsLandTile(t) ? 1 : 0;
  }
  ApplyDecorAreas(shared);
  int32_t jungle = 0;
  for (VDABuilding* b : buildingList_) {
    jungle += JungleTilesOf(*b);
    const bool live = b->Works() && b->IsConnected();
    // By class, not by type: an upgrade in place may carry a record of another type.
    VDABuildingLodging* lodging = b->AsLodging();
    // Read once: a lodging's beds are its occupancy.
    const int32_t occupancy = live || lodging ? Trunc(b->GetStat(kStatOccupancy, shared)) : 0;
    if (live) {
      AddTo(occupancyTotal, occupancy);
      AddTo(funTotal, Trunc(b->GetStat(kStatFun, shared)));
      AddTo(refreshmentTotal, Trunc(b->GetStat(kStatRefreshment, shared)));
    }
    if (b->decorRadius > 0) {
      if (live) AddTo(ecoTotal, Trunc(b->GetStat(kStatEco, shared)));
    } else {
      AddTo(pollutionTotal, Trunc(b->GetStat(kStatEco, shared)));
    }
    if (lodging) {
      AddTo(population, lodging->residents);
      if (b->Works() && (!b->NeedsStaff() || b->served)) AddTo(capacity, occupancy);
      b->SetOccupancyState(lodging->residents, occupancy);
    }
  }
  SetLandCounts(land, jungle, true, false);
  popularity = PopularityOf(funTotal, refreshmentTotal);
  GetPopularityData().Select(popularity);
  AddTo(pollutionTotal, trashCount);
  if (population <= capacity) overpopulationWarned = false;
  RefreshStats();
  if (IslandHud* hud = hooks_.hud) {
    hud->SetPopulationAndOccupancy(population, capacity);
    hud->SetFunText(funTotal);
    hud->SetRefreshmentText(refreshmentTotal);
    hud->SetEcoValue(pollutionTotal);
    hud->SetPopularityText(popularity);
    int32_t total = 0;
    CountWorkers(total, nullptr, nullptr);
    hud->SetWorkers(total);
    for (int32_t job : {kJobHousekeeping, kJobKitchen, kJobService})
      hud->SetStaffing(job, staffDemand[static_cast<size_t>(job)], staffSupply[static_cast<size_t>(job)]);
  }
}

void VDAGlade::CountWorkers(int32_t& total, int32_t* free, std::vector<VDABuilding*>* workshops) const {
  total = 0;
  int32_t freeCount = 0;
  for (VDABuilding* b : buildingList_) {
    if (b->type != kBuildingWorkshop || !b->IsOperational()) continue;
    const int32_t staffing = Trunc(b->GetStat(kStatStaffing, true));
    AddTo(total, staffing);
    const auto* workshop = dynamic_cast<const VDABuildingWorkshop*>(b);
    AddTo(freeCount, static_cast<int64_t>(staffing) - (workshop ? workshop->carsOut : 0));
    if (workshops) workshops->push_back(b);
  }
  if (free) *free = freeCount;
}

bool VDAGlade::CheckAvailableWorkers(int32_t n, bool freeOnly) const {
  int32_t total = 0, free = 0;
  CountWorkers(total, &free, nullptr);
  return (freeOnly ? free : total) >= n;
}

bool VDAGlade::CheckStaffingReq(std::string_view jobName) const {
  const int32_t job = JobKindFromString(jobName);
  if (job == kJobNone) return true;
  for (const VDABuilding* b : buildingList_)
    if (!b->removed && b->Works() && b->IsStaffSource() && b->staffKind == job) return true;
  return false;
}

bool VDAGlade::GetBuildSites(std::vector<VDABuilding*>& out) const {
  const size_t before = out.size();
  for (VDABuilding* b : buildingList_)
    if (!b->removed && b->connectionCount > 0 && b->NeedsBuilders() &&
        (b->constructing || b->demolishing || b->demolitionOrdered))
      out.push_back(b);
  return out.size() > before;
}

void VDAGlade::AssignWorkers() {
  std::vector<VDABuilding*> sites;
  if (!GetBuildSites(sites)) return;
  int32_t total = 0, free = 0;
  std::vector<VDABuilding*> workshops;
  CountWorkers(total, &free, &workshops);
  std::vector<WorkCarView*> cars = workCars_;
  std::vector<int32_t> siteField;
  for (size_t s = sites.size(); s-- > 0;) {
    VDABuilding* site = sites[s];
    // A site that asks for no workers is still worked, by one car: otherwise it would stand
    // unfinished for ever.
    int32_t n = std::max(1, site->maxWorkers);
    std::vector<WorkCarView*> idle;
    for (size_t c = cars.size(); c-- > 0;) {
      if (cars[c]->IsIdle()) {
        idle.push_back(cars[c]);
      } else if (cars[c]->WorkSite() == site) {
        cars.erase(cars.begin() + static_cast<std::ptrdiff_t>(c));
        --n;
      }
    }
    if (n <= 0) {
      sites.erase(sites.begin() + static_cast<std::ptrdiff_t>(s));
      continue;
    }
    if (total < n) {
      if (std::find(warnedSites_.begin(), warnedSites_.end(), site->name) == warnedSites_.end()) {
        warnedSites_.push_back(site->name);
        LOG_WARNING("Building " << site->name << " needs " << n << " workers; the island's workshops have " << total);
      }
      continue;
    }
    if (static_cast<int32_t>(idle.size()) + free < n) continue;
    bool servedSite = false;
    for (WorkCarView* car : idle) {
      if (n <= 0) break;
      // Only a car that really took the site counts against the crew still needed.
      if (car->AssignToSite(site)) {
        --n;
        servedSite = true;
      }
    }
    if (n > 0 && !workshops.empty()) {
      // One search from the site answers every workshop's road distance to it.
      DistanceField(*site, siteField);
      std::vector<std::pair<int32_t, VDABuilding*>> byDistance;
      for (VDABuilding* w : workshops) {
        // A workshop without a path of its own counts shared border tiles only, as its own
        // distance does.
        const int32_t d = w == site     ? std::numeric_limits<int32_t>::max()
                          : w->workPath ? DistanceFromField(*w, *site, siteField)
                                        : w->PathDistanceTo(*site, true);
        byDistance.emplace_back(d < 0 ? std::numeric_limits<int32_t>::max() - 1 : d, w);
      }
      std::stable_sort(byDistance.begin(), byDistance.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [d, w] : byDistance) {
        if (n < 1) break;
        if (w != site && !w->IsConnectedTo(*site)) continue;
        const auto* shop = dynamic_cast<const VDABuildingWorkshop*>(w);
        int32_t wFree = Trunc(w->GetStat(kStatStaffing, true)) - (shop ? shop->carsOut : 0);
        while (wFree > 0 && n > 0) {
          const int32_t g = w->DispatchWorkers(site, n);
          if (g < 1) break;
          wFree -= g;
          free -= g;
          n -= g;
          servedSite = true;
        }
        if (wFree <= 0) workshops.erase(std::find(workshops.begin(), workshops.end(), w));
      }
    }
    if (servedSite) sites.erase(sites.begin() + static_cast<std::ptrdiff_t>(s));
  }
  for (size_t s = sites.size(); s-- > 0;)
    if (sites[s]->type == kBuildingWorkshop) sites[s]->DispatchWorkers(sites[s], -1);
}

void VDAGlade::RefreshAtmCoverage() {
  for (VDATile& t : tiles_) t.atmValue = 0.0f;
  for (VDABuilding* b : buildingList_)
    if (auto* atm = dynamic_cast<VDABuildingATM*>(b); atm && atm->Works() && atm->IsConnected()) atm->StampArea();
}

void VDAGlade::OnMapChanged(bool assignWorkers, bool any) {
  if (!assignWorkers && !any) return;
  graph_->ResolveAllPaths();
  for (VDABuilding* b : buildingList_) b->RefreshConnectionCount();
  // A cash machine serves only while a way reaches it.
  RefreshAtmCoverage();
  UpdateServiceCoverage(true);
  VDABuilding* current = CurrentBuilding();
  if (current && current->NeedsStaff() && !current->IsStaffSource() && !current->removed && !current->constructing &&
      !current->demolishing)
    current->UpdateStaffPath(false);
  if (assignWorkers) AssignWorkers();
  if (hooks_.goals) hooks_.goals->OnConnectionsChanged();
  roadNetwork_->Invalidate(true, true);
}

std::vector<TilePos> VDAGlade::StaffSeeds(int32_t type) {
  std::vector<TilePos> seeds;
  for (VDABuilding* b : buildingList_)
    if (b->type == type && b->IsOperational()) b->CollectBorderTiles(seeds);
  return seeds;
}

void VDAGlade::RebuildRoadNetwork(bool force) {
  if (!force && !roadNetwork_->IsDirty(true) && !roadNetwork_->IsDirty(false)) return;
  roadNetwork_->Rebuild(force, StaffSeeds(kBuildingWorkshop), StaffSeeds(kBuildingHousekeeping));
}

bool VDAGlade::IsBuildingConnected(const VDABuilding& building, bool layerOne, bool layerTwo) {
  RebuildRoadNetwork(false);
  std::vector<TilePos> tiles;
  building.CollectBorderTiles(tiles);
  return roadNetwork_->AnyConnected(tiles, layerOne, layerTwo);
}
