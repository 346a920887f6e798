// A tourist's needs, choices and visits.
#include "game/world/critter_tourist.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/base/log/log.h"
#include "engine/core/base/util/weighted_table.h"
#include "game/buildings/building.h"
#include "game/buildings/building_kinds.h"
#include "game/economy/economy_hooks.h"
#include "game/economy/level_data.h"
#include "game/shell/constants.h"
#include "game/world/glade.h"
#include "game/world/path_graph.h"
#include "game/world/tile.h"

namespace {

constexpr int kSoundLitter = 16;

// The remainder runs from 0 to 10000, so both ends can come out. For 0.25 to 0.3, a remainder of
// 5000 gives 0.275.
float RandRange(float lo, float hi) {
  return lo + (hi - lo) * static_cast<float>(std::rand() % 10001) / 10000.0f;
}

// The square of tiles within `half` of a tile, its sides cut back to one tile past the grid: no
// search finds anything beyond, and however large the walking range, no corner overflows. A
// negative half gives the same crossed-over square it always did.
struct Square {
  int32_t x0, y0, x1, y1;
};
Square SquareAround(const VDAGlade& island, int32_t x, int32_t y, int64_t half) {
  // The sums are made in 64 bits and clamped before the cast, so nothing is lost in narrowing. On
  // a grid 32 wide, x 10 with half 40 gives -1 and 32.
  const auto cut = [](int64_t v, int32_t size) { return static_cast<int32_t>(std::clamp<int64_t>(v, -1, size)); };
  const int32_t w = island.GridWidth(), h = island.GridHeight();
  return {cut(int64_t{x} - half, w), cut(int64_t{y} - half, h), cut(int64_t{x} + half, w), cut(int64_t{y} + half, h)};
}

}  // namespace

// All tourists share this one count, so the limit in ChooseDestination holds for the crowd and not
// for each guest.
int32_t VDACritterTourist::s_choicesThisFrame = 0;

// With a null island the result still holds the constants, with needsFactor 1 and pollution 0.
TouristTuning TouristTuning::Read(const VDAGlade* island) {
  const VDAConstants& c = GetConstant();
  TouristTuning t;
  t.hungerRate = c.Float(kHungerRate);
  t.entertainmentRate = c.Float(kEntertainmentRate);
  t.fatigueRate = c.Float(kFatigueRate);
  t.dissIncr = c.Float(kDissatisfactionRateIncr);
  t.dissDecr = c.Float(kDissatisfactionRateDecr);
  t.wasteRate = c.Float(kWasteRate);
  t.ht = static_cast<float>(c.Int(kHungerThreshold));
  t.et = static_cast<float>(c.Int(kEntertainmentThreshold));
  t.ft = static_cast<float>(c.Int(kFatigueThreshold));
  t.dt = static_cast<float>(c.Int(kDissatisfactionThreshold));
  t.wt = static_cast<float>(c.Int(kWasteThreshold));
  t.walkingRange = c.Int(kWalkingRange);
  if (island) {
    const VDA_LEVEL_DATA* level = island->LevelData();
    // Only a factor above zero is taken, because UpdateNeeds and ApplyBuildingVisit divide by it.
    if (level && level->NeedsMod > 0.0f) t.needsFactor = level->NeedsMod;
    t.pollution = static_cast<float>(island->pollutionTotal);
  }
  return t;
}

VDACritterTourist::VDACritterTourist(VDAGlade* island) : VDACritter(island) {
  critterKind = kCritterTourist;
  // The two flags are drawn first because the sign of each jitter part follows from its flag.
  // StartSwim and UpdateSwimming rely on this pairing: a swim moves jitter by 0.55 of a tile,
  // about from 0.275 to -0.275, and then turns the flag over.
  swimLeft = std::rand() % 2 == 0;
  swimUp = std::rand() % 2 == 0;
  const math::Vec2 t = island ? island->TileSize() : math::Vec2(0.0f, 0.0f);
  jitter.x = (swimLeft ? RandRange(0.25f, 0.3f) : RandRange(-0.3f, -0.25f)) * t.x;
  jitter.y = (swimUp ? RandRange(0.25f, 0.3f) : RandRange(-0.3f, -0.25f)) * t.y;
}

void VDACritterTourist::SetNeedSwitches(int32_t level) {
  const VDAConstants& c = GetConstant();
  needsOn = level >= c.Int(kNeedsMinLevel);
  dissatisfactionOn = level >= c.Int(kDissatisfactionMinLevel);
  wasteOn = level >= c.Int(kWasteMinLevel);
  pollutionOn = level >= c.Int(kPollutionMinLevel);
}

void VDACritterTourist::LoadData(const CritterRow& row) {
  VDACritter::LoadData(row);
  int32_t n;
  // The remainder is 0 to 34, so variants above 4 get 36 to 70 and the others 1 to 35. The two
  // ranges never share a number.
  if (variant > 4) {
    n = std::rand() % 35 + 36;
    if (n > 70) {
      LOG_WARNING("invalid tourist: " << descKey);
      n = 70;
    }
  } else {
    n = std::rand() % 35 + 1;
  }
  AppendDecimal(descKey += '_', n);
  LOG_COMMENT("new tourist: " << descKey);
}

// Jitter is subtracted, so a positive jitter.x lowers the drawn x. Code that changes jitter must
// keep this sign in mind.
math::Vec2 VDACritterTourist::GetDrawOffset() const {
  return math::Vec2(drawOffset.x - jitter.x, drawOffset.y - jitter.y);
}

std::string_view VDACritterTourist::GetAnimName(int32_t anim) const {
  // The tile is looked up by depthX and depthY, not by tileX and tileY. On water the action
  // animation still gets its name from the base class.
  const VDATile* t = island_ ? island_->GetTile(depthX, depthY) : nullptr;
  if (t && t->kind == kTileWater && anim != kAnimAction)
    return anim == kAnimWalk ? FacingAnimName("Swim_", facing) : std::string_view("swim_idle");
  return VDACritter::GetAnimName(anim);
}

// A handle that is set decides alone. The home tile is asked only when the handle is empty, as
// after LoadState found no lodging there, and a building of another kind on it gives null.
VDABuilding* VDACritterTourist::HomeLodging() const {
  if (!island_) return nullptr;
  VDABuilding* h = island_->Resolve(home);
  if (!h && !home.IsEmpty()) return nullptr;  // the lodging it was given is gone
  if (!h) h = island_->GetBuildingAt(homeX, homeY);
  return h && h->IsLodging() ? h : nullptr;
}

// The handle and the tile are set together, because SaveState writes only the tile while
// HomeLodging looks at the handle first. Null clears both, the tile to -1, -1.
void VDACritterTourist::SetHome(VDABuilding* lodging) {
  home = lodging ? lodging->handle : util::Handle<VDABuilding>();
  homeX = lodging ? lodging->tileX : -1;
  homeY = lodging ? lodging->tileY : -1;
}

void VDACritterTourist::Update(float dt) {
  VDACritter::Update(dt);
  if (disgusted) {
    disgustTimer.Update(dt);
    if (disgustTimer.IsDone()) {
      disgusted = false;
      // The timer is refilled when it runs out, so it is ready for the next litter the tourist
      // steps on.
      disgustTimer.remaining = disgustTimer.duration;
    }
  }
  // The meters stand still during a scripted move, inside a building, and while the tourist is
  // arriving, leaving or resting.
  if (moveKind == kMoveNone && state == kTouristVisiting && mode != kCritterInside) UpdateNeeds(dt);
  for (Memory& m : memory) {
    if (m.building.IsEmpty()) continue;
    m.age += dt;
    // Resetting the entry empties its handle, which frees the slot for SetTarget and ends the
    // penalty CandidateWeight gives a remembered building.
    if (m.age >= kMemorySeconds) m = Memory{};
  }
}

void VDACritterTourist::UpdateNeeds(float dt) {
  const TouristTuning t = TouristTuning::Read(island_);
  const float m = t.needsFactor;
  if (needsOn) {
    // Both meters count a lack and rise with time. A high entertainment value means a bored guest,
    // and visits bring it down.
    hunger += m * t.hungerRate * dt;
    entertainment += m * t.entertainmentRate * dt;
    // Growth stops once the threshold is reached, though the last step may pass it a little. With
    // a threshold of 100, tired becomes true above 75, which lets CheckNeeds send the guest to
    // rest early.
    if (fatigue < t.ft) {
      fatigue += m * t.fatigueRate * dt;
      tired = fatigue > 0.75f * t.ft;
    }
  }
  const VDATile* tile = island_ ? island_->GetTile(tileX, tileY) : nullptr;
  // Waste doesn't grow on a beach tile. Without a tile it grows as usual.
  if (wasteOn && waste < t.wt && !(tile && tile->beach)) waste += m * t.wasteRate * dt;
  lastDissatisfactionChange = 0.0f;
  if (dissatisfactionOn) {
    // Pollution becomes a share from 0 to 1, full at a total of 100. A total of 50 gives 0.5,
    // which makes dissatisfaction rise 1.5 times as fast and fall half as fast.
    const float p = pollutionOn ? std::clamp(t.pollution * 0.01f, 0.0f, 1.0f) : 0.0f;
    const bool hungry = hunger > t.ht / 2.0f, bored = entertainment > t.et / 2.0f;
    float d;
    // An unmet need comes before disgust, and recovery happens only without either. Hunger and
    // boredom together count in full, one of them or fatigue alone by half: with dissIncr 0.2, p
    // 0.5 and m 1, a guest who is only hungry gains 0.15 per second.
    if (hungry || bored || fatigue >= t.ft) {
      d = (1.0f + p) * t.dissIncr * (hungry && bored ? 1.0f : 0.5f) * m * dt;
    } else if (disgusted) {
      // Disgust weighs less as its timer advances, so litter upsets most just after it was met.
      d = (1.0f + p) * t.dissIncr * (1.0f - disgustTimer.GetProgress()) * m * dt;
    } else {
      const float e = t.ft > 0.0f ? std::clamp(fatigue / t.ft, 0.0f, 1.0f) : 0.0f;
      // Recovery slows with fatigue and pollution and is divided by the needs factor, where growth
      // is multiplied by it. With fatigue at half its threshold and p 0.5, a quarter of the normal
      // fall is left.
      d = -(1.0f - e) * (1.0f - p) * t.dissDecr * (1.0f / m) * dt;
      // At the floor the change is zeroed too, so the addition below leaves the meter at 0 and
      // lastDissatisfactionChange records no fall.
      if (dissatisfaction + d < 0.0f) dissatisfaction = d = 0.0f;
    }
    dissatisfaction += d;
    lastDissatisfactionChange = d;
  }
  // The inner max keeps the upper bound from going below the lower one, which std::clamp doesn't
  // allow, should a threshold be negative.
  hunger = std::clamp(hunger, 0.0f, std::max(0.0f, t.ht));
  entertainment = std::clamp(entertainment, 0.0f, std::max(0.0f, t.et));
  needsUpdated = true;
}

// The flag lets this run once per UpdateNeeds, so entering several tiles between two updates
// doesn't repeat the random roll for resting.
bool VDACritterTourist::CheckNeeds() {
  if (!needsUpdated) return false;
  needsUpdated = false;
  const TouristTuning t = TouristTuning::Read(island_);
  bool changed = false, redo = false;
  // Leaving goes before resting. A tired guest below the fatigue threshold goes to rest with a
  // chance of one in 20 at each check; at the threshold it goes at once.
  if (dissatisfactionOn && dissatisfaction >= t.dt) {
    state = kTouristLeaving;
    changed = true;
  } else if (needsOn && tired && (fatigue >= t.ft || std::rand() % 20 == 0)) {
    tired = false;
    state = kTouristResting;
    changed = true;
  }
  // DropTrash comes last in the test, so litter is dropped only when the bag is full, and waste is
  // emptied only if the drop succeeded.
  if (wasteOn && waste >= t.wt && island_ && island_->DropTrash(tileX, tileY)) {
    waste = 0.0f;
    econ::QueueSound(kSoundLitter);
    const VDABuilding* target = Target();
    // With waste at 0 a walk to a trash can has lost its purpose, so the destination is chosen
    // again even though the state stayed the same.
    if (target && target->type == kBuildingTrashcan) redo = true;
  }
  if (!changed && !redo) return false;
  SetMode(kCritterWalking, true);
  ChooseDestination();
  // True means that the state or the errand changed. It is returned even when ChooseDestination
  // found nothing or was over its limit.
  return true;
}

bool VDACritterTourist::OnBeforeEnterTile(int32_t x, int32_t y) {
  const VDABuilding* b = island_ ? island_->GetBuildingAt(x, y) : nullptr;
  // The flag is worked out afresh for each tile, so a tourist hidden on a building site shows
  // again on the next ordinary tile.
  hidden = b && (b->removed || b->constructing || b->demolishing);
  return false;
}

bool VDACritterTourist::OnEnterTile(int32_t x, int32_t y) {
  // Each littered tile restarts the full disgust time; it doesn't add to what is left.
  if (island_ && island_->GetTileTrash(x, y) && dissatisfactionOn && pollutionOn) {
    disgusted = true;
    disgustTimer.remaining = disgustTimer.duration;
  }
  const TouristTuning t = TouristTuning::Read(island_);
  // Above three quarters of the waste threshold, say over 15 of 20, the guest turns to a working
  // trash can beside it. The neighbours are tried in the order x-1, x+1, y-1, y+1 and the first
  // match wins. Returning here skips CheckNeeds, whose flag stays set for a later tile.
  if (wasteOn && state == kTouristVisiting && waste > 0.75f * t.wt && island_) {
    const int32_t dx[] = {-1, 1, 0, 0}, dy[] = {0, 0, -1, 1};
    for (int i = 0; i < 4; ++i) {
      VDABuilding* b = island_->GetBuildingAt(x + dx[i], y + dy[i]);
      if (b && b->type == kBuildingTrashcan && b->IsOperational()) {
        SetMode(kCritterWalking);
        SetTargetBuilding(b);
        TryEnterBuilding(*b);
        return true;
      }
    }
  }
  return CheckNeeds();
}

bool VDACritterTourist::ChooseDestination() {
  // Searching for a destination is costly, so only 50 are made per frame. A refused tourist keeps
  // its state and can ask again later.
  if (s_choicesThisFrame >= kMaxChoicesPerFrame) return false;
  ++s_choicesThisFrame;
  if (state == kTouristLeaving) return ChooseExit();
  if (state == kTouristResting) return ChooseRest();
  // Arriving guests choose as visiting ones do.
  return ChooseVisit();
}

TileReach VDACritterTourist::ReachFromHere() const {
  // The start is a row by row tile index: on a grid 32 wide, tile 5, 2 is 69. The island is used
  // without a null test, here and in the choices below, so they need one.
  return TileReach(&island_->Graph(), tileY * island_->GridWidth() + tileX);
}

int32_t VDACritterTourist::EntranceDistance(VDABuilding& building, int32_t& outX, int32_t& outY,
                                            TileReach& reach) const {
  // Only an entrance the tourist can walk to counts: a nearer one on a road of its own would
  // lure it to a place it never reaches.
  if (!building.FindEntrance(tileX, tileY, outX, outY, reach)) return -1;
  // The distance counts steps along x and y and not the length of the road: from 3, 4 to an
  // entrance at 6, 2 it is 5.
  return std::abs(outX - tileX) + std::abs(outY - tileY);
}

// The nearest airport wins, and on a tie the first one listed. With no reachable airport the guest
// leaves on the spot, so a cut road can't keep it on the island.
bool VDACritterTourist::ChooseExit() {
  std::vector<VDABuilding*> airports;
  island_->GetBuildingsOfType(kBuildingAirport, airports, true);
  VDABuilding* best = nullptr;
  int32_t bestD = 0;
  TileReach reach = ReachFromHere();
  for (VDABuilding* a : airports) {
    if (!a->IsBorderTileConnected(tileX, tileY, reach)) continue;
    int32_t ex = 0, ey = 0;
    const int32_t d = EntranceDistance(*a, ex, ey, reach);
    if (d < 0) continue;
    if (!best || d < bestD) best = a, bestD = d;
  }
  if (!best) {
    LeaveIsland(nullptr);
    return true;
  }
  SetTargetBuilding(best);
  TryEnterBuilding(*best);
  return true;
}

// The tourist's own lodging comes first. If it fails a test, any lodging with a place within twice
// the walking range is picked at random and becomes the new home. If there is none, the guest
// wanders and stays in the resting state.
bool VDACritterTourist::ChooseRest() {
  auto freeRoom = [](VDABuilding* b) {
    VDABuildingLodging* l = b ? b->AsLodging() : nullptr;
    // A place is free while fewer guests stay than the lodging has residents: 2 stays with 3
    // residents leave one.
    return l && static_cast<int32_t>(l->stays.size()) < l->residents;
  };
  VDABuilding* pick = HomeLodging();
  if (!(pick && pick->IsOperational() && freeRoom(pick) && pick->IsBorderTileConnected(tileX, tileY))) {
    pick = nullptr;
    // The range is widened to 64 bits before it is doubled, so a large constant can't overflow.
    const Square sq = SquareAround(*island_, tileX, tileY, 2 * int64_t{TouristTuning::Read(island_).walkingRange});
    std::vector<VDABuilding*> near, ok;
    island_->GetBuildingsInRect(near, sq.x0, sq.y0, sq.x1, sq.y1, false, false);
    TileReach reach = ReachFromHere();
    for (VDABuilding* b : near)
      if (b->IsOperational() && !b->demolitionOrdered && b->IsLodging() && freeRoom(b) &&
          b->IsBorderTileConnected(tileX, tileY, reach))
        ok.push_back(b);
    if (ok.empty()) return RandomWalk();
    pick = ok[static_cast<size_t>(std::rand()) % ok.size()];
  }
  SetTargetBuilding(pick);
  TryEnterBuilding(*pick);
  SetHome(pick);
  return true;
}

bool VDACritterTourist::InMemory(const VDABuilding* building) const {
  if (!building) return false;
  return std::any_of(memory.begin(), memory.end(),
                     [&](const Memory& m) { return !m.building.IsEmpty() && m.building == building->handle; });
}

float VDACritterTourist::CandidateWeight(VDABuilding& b, int32_t d) const {
  const int32_t r = TouristTuning::Read(island_).walkingRange;
  // With a range of 10, distances up to 5 give 4, 6 to 10 give 1 and farther ones 0.25.
  float w = d > r ? 0.25f : (d > r / 2 ? 1.0f : 4.0f);
  if (b.type == kBuildingTrashcan) return w * waste * 0.5f;
  if (InMemory(&b)) w *= 0.05f;
  const float f = b.GetStat(kStatFun, true), rf = b.GetStat(kStatRefreshment, true);
  // A stat is enough when it covers the whole need. At distance 3, hunger 30 and entertainment 10,
  // a building with refreshment 40 and fun 5 covers only hunger, but that is the greater need, so
  // its weight is 4 times 8, or 32. Serving only the lesser need gives a factor of 4.
  const bool funOk = f >= entertainment, foodOk = rf >= hunger;
  if (funOk && foodOk)
    w *= 15.0f;
  else if (funOk || foodOk)
    w *= ((entertainment >= hunger && f >= rf) || (hunger >= entertainment && rf >= f)) ? 8.0f : 4.0f;
  if (b.NeedsStaff() && !b.served && b.serviceLevel != 3) w *= 0.5f;
  return w;
}

bool VDACritterTourist::ChooseVisit() {
  // A search needs waste above 1, or both hunger and entertainment above 1. Otherwise the guest
  // strolls.
  if (waste <= 1.0f && (hunger <= 1.0f || entertainment <= 1.0f)) return RandomWalk();
  const Square sq = SquareAround(*island_, tileX, tileY, 2 * int64_t{TouristTuning::Read(island_).walkingRange});
  std::vector<VDABuilding*> near, candidates;
  island_->GetBuildingsInRect(near, sq.x0, sq.y0, sq.x1, sq.y1, false, false);
  const VDABuilding* last = island_->Resolve(lastVisited);
  for (VDABuilding* b : near) {
    // The last visited building is left out entirely, while the others in memory only get a lower
    // weight.
    if (!b->IsOperational() || b->demolitionOrdered || b == last) continue;
    bool ok = false;
    if (b->type == kBuildingStall) {
      ok = !b->NeedsStaff() || b->served;
    } else if (b->IsAttractor()) {
      // Only attractors say they are one: the kind's own test, not a cast through the hierarchy
      // for every building near every guest that chooses.
      ok = static_cast<VDABuildingAttractor*>(b)->HasRoom();
    } else if (b->type == kBuildingTrashcan) {
      ok = waste >= 1.0f;
    }
    if (ok) candidates.push_back(b);
  }
  // Table slots and candidates share their index, so the pick leads straight back to its building.
  // A candidate that can't be reached is skipped and its slot gets no weight.
  num::WeightedTable table(static_cast<uint32_t>(candidates.size()));
  bool counted = false;
  // Nothing of a choice changes a tile: the tourist's reach is looked up once for all candidates.
  TileReach reach = ReachFromHere();
  for (size_t i = 0; i < candidates.size(); ++i) {
    VDABuilding* b = candidates[i];
    if (!b->IsBorderTileConnected(tileX, tileY, reach)) continue;
    int32_t ex = 0, ey = 0;
    const int32_t d = EntranceDistance(*b, ex, ey, reach);
    if (d < 0) continue;
    const float w = CandidateWeight(*b, d);
    table.SetWeight(static_cast<uint32_t>(i), w);
    counted = counted || w > 0.0f;
  }
  // The table is asked only if some weight was above zero.
  if (!counted) return RandomWalk();
  const int32_t pick = table.Pick();
  if (pick < 0 || static_cast<size_t>(pick) >= candidates.size()) return RandomWalk();
  VDABuilding* chosen = candidates[static_cast<size_t>(pick)];
  SetTargetBuilding(chosen);
  TryEnterBuilding(*chosen);
  return true;
}

// The weight of a tile is its distance in steps, so far tiles are favoured: one 3 across and 2
// down weighs 5, a neighbour 1. Only the kind of tile is tested here, not whether a path leads to
// it.
bool VDACritterTourist::RandomWalk() {
  const Square sq = SquareAround(*island_, tileX, tileY, TouristTuning::Read(island_).walkingRange);
  std::vector<std::pair<int32_t, int32_t>> tiles;
  num::WeightedTable table;
  std::vector<float> weights;
  for (int32_t y = sq.y0; y <= sq.y1; ++y)
    for (int32_t x = sq.x0; x <= sq.x1; ++x) {
      if (x == tileX && y == tileY) continue;
      const VDATile* t = island_->GetTile(x, y);
      if (!t || !(t->kind == kTileRoad || t->kind == kTileJetty || (t->kind == kTileWalk && t->beach))) continue;
      tiles.emplace_back(x, y);
      weights.push_back(static_cast<float>(std::abs(x - tileX) + std::abs(y - tileY)));
    }
  if (tiles.empty()) return false;
  table.Resize(static_cast<uint32_t>(tiles.size()));
  for (size_t i = 0; i < weights.size(); ++i) table.SetWeight(static_cast<uint32_t>(i), weights[i]);
  const int32_t pick = table.Pick();
  if (pick < 0) return false;
  WalkTo(tiles[static_cast<size_t>(pick)].first, tiles[static_cast<size_t>(pick)].second);
  return true;
}

// Tells whether the guest must swim around before it can use the building. For a 1 by 1 building
// at 10, 5, a guest with swimLeft set must do so at 11, 5, and one without it at 9, 5.
bool VDACritterTourist::OnSwimSide(const VDABuilding& b) const {
  const bool inRows = tileY >= b.tileY && tileY < b.tileY + b.height;
  const bool inCols = tileX >= b.tileX && tileX < b.tileX + b.width;
  if (inRows && tileX == (swimLeft ? b.tileX + 1 : b.tileX - 1)) return true;
  if (inCols && tileY == (swimUp ? b.tileY + 1 : b.tileY - 1)) return true;
  return false;
}

bool VDACritterTourist::AtTarget(VDABuilding*& target) {
  // The target is written out even when the result is false. A true result means that it isn't
  // null, which OnArrive relies on.
  target = Target();
  if (!target) return false;
  if (!IsOnBorderOf(*target)) return false;
  return target->IsBorderTileConnected(tileX, tileY);
}

void VDACritterTourist::StartSwim(VDABuilding& b) {
  swimAcross = tileY >= b.tileY && tileY < b.tileY + b.height;
  // The starting jitter, building and state are kept because UpdateSwimming measures from the
  // first and restores the other two at the end.
  swimBase = jitter;
  swimBuilding = b.handle;
  stateBeforeSwim = state;
  SetMode(kCritterSwimming);
  // GetAnimName builds the swim name from facing, so facing is set before the animation starts.
  facing = FacingToward(*this, b);
  SetAnimation(kAnimWalk, true);
  swimTimer.duration = swimTimer.remaining = AnimLength() * 0.55f;
}

void VDACritterTourist::UpdateSwimming(float dt) {
  swimTimer.Update(dt);
  const float p = swimTimer.GetProgress();
  const math::Vec2 t = island_->TileSize();
  if (swimAcross)
    jitter.x = swimBase.x + (swimLeft ? -p : p) * 0.55f * t.x;
  else
    jitter.y = swimBase.y + (swimUp ? -p : p) * 0.55f * t.y;
  if (!swimTimer.IsDone()) return;
  // Turning the flag over makes OnSwimSide false on this side of the building, so the OnArrive
  // below goes on with the visit and doesn't start another swim.
  if (swimAcross)
    swimLeft = !swimLeft;
  else
    swimUp = !swimUp;
  state = stateBeforeSwim;
  // The mode must change before OnArrive, which returns at once while swimming.
  SetMode(kCritterWalking);
  VDABuilding* b = island_->Resolve(swimBuilding);
  // The target is set again only if the building still stands; a handle that no longer resolves
  // leaves it alone.
  if (b) SetTargetBuilding(b);
  swimBuilding = util::Handle<VDABuilding>();
  OnArrive();
}

void VDACritterTourist::OnArrive() {
  if (mode == kCritterSwimming) return;
  VDABuilding* target = nullptr;
  const bool at = AtTarget(target);
  switch (state) {
    case kTouristArriving:
      if (at && OnSwimSide(*target)) {
        StartSwim(*target);
        return;
      }
      // An arriving guest gets the effect of the building at once, without going inside, and
      // starts visiting even if it never reached its target.
      if (at) ApplyBuildingVisit(*target);
      state = kTouristVisiting;
      SetMode(kCritterWalking);
      return;
    case kTouristVisiting:
      if (!at) {
        SetTargetBuilding(nullptr);
        return;
      }
      if (OnSwimSide(*target)) {
        StartSwim(*target);
      } else if (auto* a = dynamic_cast<VDABuildingAttractor*>(target)) {
        // The target is cleared before the attractor takes the guest. Other buildings keep it,
        // since UpdateInside needs the target to interact with.
        SetTargetBuilding(nullptr);
        a->AdmitVisitor(*this, 1.0f);
      } else {
        SetMode(kCritterInside);
      }
      return;
    case kTouristLeaving:
      // A lost airport ends in a departure on the spot. With a target not yet reached, nothing
      // happens here.
      if (!Target()) {
        LeaveIsland(nullptr);
      } else if (at) {
        if (OnSwimSide(*target))
          StartSwim(*target);
        else
          LeaveIsland(target);
      }
      return;
    case kTouristResting:
      if (at) {
        if (OnSwimSide(*target)) {
          StartSwim(*target);
          return;
        }
        auto* l = dynamic_cast<VDABuildingLodging*>(target);
        // A successful reservation keeps the target. In the other cases it is dropped, and the
        // state stays resting.
        if (l && static_cast<int32_t>(l->stays.size()) < l->residents && l->Reserve(*this)) return;
      }
      SetTargetBuilding(nullptr);
      return;
    default: return;
  }
}

// The stay lasts as long as Interact returns true. A false result or a lost target puts the guest
// back to walking.
void VDACritterTourist::UpdateInside(float dt) {
  VDABuilding* b = Target();
  if (b && b->Interact(dt, this)) {
    facing = FacingToward(*this, *b);
    b->StartWorkAnimation(*this);
    return;
  }
  SetMode(kCritterWalking);
}

void VDACritterTourist::ApplyBuildingVisit(VDABuilding& b) {
  const TouristTuning t = TouristTuning::Read(island_);
  if (b.IsLodging()) {
    // Lodging sets the four meters outright and leaves waste alone. A service factor of 1 gives k
    // 0 and clears them; a factor of 0 gives 0.5, half of each threshold.
    const float k = 0.5f - ServiceFactor(b.serviceLevel) * 0.5f;
    hunger = t.ht * k;
    entertainment = t.et * k;
    fatigue = t.ft * k;
    dissatisfaction = t.dt * k;
    return;
  }
  if (!needsOn) return;
  const float m = t.needsFactor;
  // With refreshment 20, fun 40 and a needs factor of 1, hunger falls by 20 and entertainment by
  // 40, while fatigue rises by 20, waste by 10 and dissatisfaction falls by 20. The last three
  // follow the larger stat.
  const float rf = b.GetStat(kStatRefreshment, true), f = b.GetStat(kStatFun, true), big = std::max(rf, f);
  hunger = std::max(0.0f, hunger - rf / m);
  entertainment = std::max(0.0f, entertainment - f / m);
  fatigue = std::min(t.ft, fatigue + big * 0.5f);
  if (wasteOn && b.type != kBuildingBeachobj) waste = std::min(t.wt, waste + big * 0.25f);
  if (dissatisfaction > 0.0f) {
    float fall = big * 0.5f / m;
    if (b.decorRadius > 0) fall *= 1.0f + b.GetStat(kStatEco, true);
    dissatisfaction = std::max(0.0f, dissatisfaction - fall);
  }
}

// Records a visit for the choices to come; it doesn't steer the tourist. A known building has its
// age reset, a new one takes an empty slot or else the oldest. Null clears lastVisited but keeps
// the memory.
void VDACritterTourist::SetTarget(VDABuilding* building) {
  lastVisited = building ? building->handle : util::Handle<VDABuilding>();
  if (!building) return;
  for (Memory& m : memory)
    if (m.building == building->handle) {
      m.age = 0.0f;
      return;
    }
  for (Memory& m : memory)
    if (m.building.IsEmpty()) {
      m = Memory{building->handle, 0.0f};
      return;
    }
  size_t oldest = 0;
  for (size_t i = 1; i < memory.size(); ++i)
    if (memory[i].age > memory[oldest].age) oldest = i;
  // If even the oldest entry has age 0, all five are fresh and none is replaced.
  if (memory[oldest].age > 0.0f) memory[oldest] = Memory{building->handle, 0.0f};
}

void VDACritterTourist::GiveUpRoom() {
  if (!island_) return;
  // The room given up is the tourist's own lodging's; only a tourist that was never given one
  // frees a random room, as the island's count holds a resident for it somewhere. A tourist
  // whose lodging was pulled down under it has nothing left to free.
  if (holdsRoom) {
    if (auto* own = dynamic_cast<VDABuildingLodging*>(HomeLodging()); own && own->residents > 0) {
      own->SetResidents(own->residents - 1);
    } else if (home.IsEmpty()) {
      std::vector<VDABuilding*> lodgings;
      island_->GetBuildingsOfType(kBuildingCabin, lodgings, true);
      island_->GetBuildingsOfType(kBuildingHotel, lodgings, true);
      while (!lodgings.empty()) {
        const size_t i = static_cast<size_t>(std::rand()) % lodgings.size();
        auto* l = dynamic_cast<VDABuildingLodging*>(lodgings[i]);
        if (l && l->residents > 0) {
          l->SetResidents(l->residents - 1);
          break;
        }
        // Each failed draw removes its lodging, so the loop ends even when no lodging has a
        // resident.
        lodgings.erase(lodgings.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  // Cleared even if no room was found, so a second call frees nothing.
  holdsRoom = false;
}

void VDACritterTourist::LeaveIsland(VDABuilding* exit) {
  // The removed flag makes a departure happen once, so the room and the airport are not counted
  // twice.
  if (removed || !island_) return;
  GiveUpRoom();
  if (exit) {
    if (auto* airport = dynamic_cast<VDABuildingAirport*>(exit)) airport->OnTouristDeparting(*this);
    MoveTowardBuilding(kMoveGoIn, *exit, -1.0f);
  } else {
    StartScriptedMove(kMoveFadeOut, tileX, tileY, -1.0f);
  }
  removed = true;
  // The recount comes after the room was given up and removed was set, so it can take both into
  // account.
  island_->RecountTotals(true);
}

void VDACritterTourist::UpdateThoughtBubble(int32_t kindIn) {
  // The bubble is touched only when its kind changes, as UpdateAnimation calls this each time it
  // runs.
  if (kindIn == bubbleKind) return;
  bubbleKind = kindIn;
  switch (kindIn) {
    case 2: SetBubble(true, "thought_hungry"); break;
    case 3: SetBubble(true, "thought_bored"); break;
    case 5: SetBubble(true, "thought_mad"); break;
    default: SetBubble(false, ""); break;
  }
}

void VDACritterTourist::UpdateAnimation(float dt) {
  // Of the tuning only the two thresholds matter here, read when asked.
  const VDAConstants& c = GetConstant();
  int32_t want = 0;
  // Every tourist asks every frame: the target is looked up, and its class asked, only when the
  // answer can matter.
  const auto queuedAtStall = [this] {
    const VDABuilding* target = Target();
    if (!target || target->type != kBuildingStall) return false;
    const auto* stall = dynamic_cast<const VDABuildingStall*>(target);
    return stall && stall->IsQueued(*this);
  };
  // The first match wins: leaving hides every other thought, resting or queueing shows none, and
  // hunger goes before boredom. The half thresholds are those UpdateNeeds uses for its hungry and
  // bored tests.
  if (state == kTouristLeaving)
    want = 5;
  else if (state == kTouristResting || queuedAtStall())
    want = 0;
  else if (hunger > static_cast<float>(c.Int(kHungerThreshold)) / 2.0f)
    want = 2;
  else if (entertainment > static_cast<float>(c.Int(kEntertainmentThreshold)) / 2.0f)
    want = 3;
  UpdateThoughtBubble(want);
  VDACritter::UpdateAnimation(dt);
}

// ---------------------------------------------------------------------------------------------
// Saved islands

namespace {

// The bits are copied, not converted, so a meter such as 0.75 keeps its fraction in an integer
// slot.
int32_t FloatBits(float f) {
  int32_t i;
  std::memcpy(&i, &f, sizeof i);
  return i;
}

// A meter read back: bits that are no number give 0.
float BitsFloat(int32_t i) {
  float f;
  std::memcpy(&f, &i, sizeof f);
  return std::isfinite(f) ? f : 0.0f;
}

}  // namespace

void VDACritterTourist::SaveState(int32_t* data, int32_t count) const {
  if (!data || count < kSaveValues) return;
  // Slots past the ten written here stay 0. The last visited building is saved by its tile, as
  // handles are not stored.
  std::fill(data, data + count, 0);
  const VDABuilding* last = island_ ? island_->Resolve(lastVisited) : nullptr;
  data[0] = state;
  data[1] = last ? last->tileX : -1;
  data[2] = last ? last->tileY : -1;
  data[3] = FloatBits(hunger);
  data[4] = FloatBits(entertainment);
  data[5] = FloatBits(fatigue);
  data[6] = homeX;
  data[7] = homeY;
  data[8] = FloatBits(dissatisfaction);
  data[9] = FloatBits(waste);
}

void VDACritterTourist::LoadState(const int32_t* data, int32_t count) {
  if (!data || count < kSaveValues || !island_) return;
  // A state outside the known range becomes visiting.
  state = data[0] >= kTouristArriving && data[0] <= kTouristResting ? data[0] : kTouristVisiting;
  VDABuilding* last = island_->GetBuildingAt(data[1], data[2]);
  lastVisited = last ? last->handle : util::Handle<VDABuilding>();
  hunger = BitsFloat(data[3]);
  entertainment = BitsFloat(data[4]);
  fatigue = BitsFloat(data[5]);
  homeX = data[6];
  homeY = data[7];
  // Buildings are found by tile, so they must be on the island before its tourists load. The home
  // tile is kept even if no lodging stands there.
  VDABuilding* lodging = island_->GetBuildingAt(homeX, homeY);
  home = lodging && lodging->IsLodging() ? lodging->handle : util::Handle<VDABuilding>();
  dissatisfaction = BitsFloat(data[8]);
  waste = BitsFloat(data[9]);
}

void VDACritterTourist::OnRestore(int32_t savedMode, const std::string& buildingName, int32_t x, int32_t y) {
  // A swim is a short detour: a restored tourist walks.
  VDACritter::OnRestore(savedMode == kCritterSwimming ? kCritterWalking : savedMode, buildingName, x, y);
}
