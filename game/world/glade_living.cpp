// The running island's living parts.
#include "game/world/glade_living.h"

#include <algorithm>
#include <functional>

#include "engine/script/table_readers.h"
#include "engine/core/base/util/random.h"
#include "game/buildings/building_kinds.h"

#include "engine/core/base/log/log.h"
#include "game/buildings/building.h"
#include "game/world/critter.h"
#include "game/world/critter_tourist.h"
#include "game/world/glade.h"
#include "game/world/save_skips.h"
#include "game/world/trash.h"
#include "game/world/wildlife.h"

namespace {
constexpr size_t kResidentsCell = 0, kStaysCell = 1, kVisitorsCell = 0;
// Saved counts are outside input; a damaged one must not make thousands of guests. Service and
// consultants are not known while the island is restored, so the bound is a fixed one: guests
// beyond a building's room leave through the overpopulation check.
constexpr int32_t kMostGuests = 256;
}  // namespace

GladeLiving::GladeLiving(VDAGlade& island)
    : island_(island),
      wildlifeHost_(MakeGladeWildlifeHost(island)),
      wildlife_(std::make_unique<VDAWildlifeMan>(wildlifeHost_.get())) {
  island_.FrameHooks().living = this;
  island_.FrameHooks().incidents = this;
  // A display with slots of its own keeps them; without one, as many incidents run as it would show.
  if (!island_.Hooks().incidentSlots) island_.Hooks().incidentSlots = this;
  island_.spawnStartTourist = [this](int32_t x, int32_t y, VDABuilding& home) {
    return SpawnStartTourist(island_, x, y, home);
  };
}

GladeLiving::~GladeLiving() {
  if (island_.FrameHooks().living == this) island_.FrameHooks().living = nullptr;
  if (island_.FrameHooks().incidents == this) island_.FrameHooks().incidents = nullptr;
  if (island_.Hooks().incidentSlots == this) island_.Hooks().incidentSlots = nullptr;
  island_.spawnStartTourist = nullptr;
}

void GladeLiving::UpdateCritters(float dt) { island_.UpdateCritters(dt); }

void GladeLiving::UpdateTrash(float dt) { island_.UpdateTrash(dt); }

// The manager moves its marine bodies in its own update, so they are not moved twice a frame.
void GladeLiving::UpdateWildlifeBodies(float /*dt*/) {}

void GladeLiving::UpdateWildlifeManager(float dt) { wildlife_->Update(dt); }

void GladeLiving::Pause() {
  for (VDACritter* c : island_.Critters()) c->OnPause();
  for (VDATrash* t : island_.TrashList()) t->OnPause();
  for (const auto& a : wildlife_->Animals())
    if (VDAObject* body = a->GetObject()) body->OnPause();
}

void GladeLiving::Resume() {
  for (VDACritter* c : island_.Critters()) c->OnResume();
  for (VDATrash* t : island_.TrashList()) t->OnResume();
  for (const auto& a : wildlife_->Animals())
    if (VDAObject* body = a->GetObject()) body->OnResume();
}

int32_t GladeLiving::CheckOverpopulation(int32_t max) { return island_.CheckOverpopulation(max); }

// Marine animals are drawn with the island's objects, in depth order.
void GladeLiving::RenderWildlife(const math::Vec2& camera) { wildlife_->ForEachLand(camera); }

bool GladeLiving::TryRandomBuildingEvent() { return StartRandomIncident(island_) != nullptr; }

bool GladeLiving::HasFreeSlot() const { return CollectIncidents(island_).size() < kIncidentSlots; }

bool GladeLiving::SpawnStartTourist(VDAGlade& island, int32_t x, int32_t y, VDABuilding& home) {
  std::unique_ptr<VDACritter> made = VDACritterData::Instance().CreateCritter(kCritterTourist, &island);
  auto* tourist = dynamic_cast<VDACritterTourist*>(made.get());
  if (!tourist) return false;
  tourist->PlaceAt(x, y);
  island.AddCritter(std::move(made));
  tourist->SetHome(&home);
  tourist->state = kTouristVisiting;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Saved islands

void GladeLiving::SaveClock(const VDAGlade& island, saves::LevelSaveRecord& record) {
  record.unitProgress = island.UnitProgress();
  record.unitsToday = island.UnitsToday();
  record.day = island.Day();
}

void GladeLiving::RestoreClock(VDAGlade& island, const saves::LevelSaveRecord& record) {
  island.RestoreClock(record.unitProgress, record.unitsToday, record.day);
}

// A lodging keeps its residents (cell 0) and how many of them rest inside (cell 1), an attraction
// its visitors (cell 0); the times already spent inside are not kept.
void GladeLiving::SaveBuilding(const VDABuilding& building, saves::BuildingSaveEntry& entry) {
  // By class, as a cast would tell, without the cast's cost for every building of a save.
  if (building.IsLodging()) {
    const auto* lodging = static_cast<const VDABuildingLodging*>(&building);
    entry.classData[kResidentsCell] = lodging->residents;
    entry.classData[kStaysCell] = static_cast<int32_t>(lodging->stays.size());
  } else if (building.IsAttractor()) {
    const auto* attractor = static_cast<const VDABuildingAttractor*>(&building);
    entry.classData[kVisitorsCell] = static_cast<int32_t>(attractor->visitors.size());
  }
}

void GladeLiving::RestoreBuilding(VDABuilding& building, const saves::BuildingSaveEntry& entry) {
  num::Random& random = num::Random::Instance();
  const float visitTime = building.GetStat(kStatVisitTime, true);
  if (auto* lodging = dynamic_cast<VDABuildingLodging*>(&building)) {
    const int32_t residents = SavedCell(entry.classData[kResidentsCell], 0, kMostGuests);
    const int32_t stays = SavedCell(entry.classData[kStaysCell], 0, residents);
    if (residents != entry.classData[kResidentsCell] || stays != entry.classData[kStaysCell])
      SavedIslandSkips::Note("lodgings with more residents or resting guests than they hold, cut", [&] {
        return building.name + " held " + std::to_string(entry.classData[kResidentsCell]) + " residents, " +
               std::to_string(entry.classData[kStaysCell]) + " resting; " + std::to_string(residents) + " and " +
               std::to_string(stays) + " kept";
      });
    lodging->SetResidents(residents);
    lodging->stays.clear();
    for (int32_t i = 0; i < stays; ++i) lodging->stays.push_back(random.Float(0.0f, std::max(visitTime, 0.0f)));
  } else if (auto* attractor = dynamic_cast<VDABuildingAttractor*>(&building)) {
    const int32_t visitors = SavedCell(entry.classData[kVisitorsCell], 0, kMostGuests);
    if (visitors != entry.classData[kVisitorsCell])
      SavedIslandSkips::Note("attractions with more visitors than they hold, cut", [&] {
        return building.name + " held " + std::to_string(entry.classData[kVisitorsCell]) + " visitors; " +
               std::to_string(visitors) + " kept";
      });
    attractor->visitors.clear();
    for (int32_t i = 0; i < visitors; ++i) {
      // Inside the building, off the map until they come out.
      std::unique_ptr<VDACritter> tourist = VDACritterData::Instance().CreateCritter(kCritterTourist, &island_);
      if (!tourist) continue;
      attractor->visitors.push_back(
          VDABuildingAttractor::Visitor{std::move(tourist), random.Float(0.01f, 0.99f) * std::max(visitTime, 0.0f)});
    }
    attractor->SetOccupancyState(static_cast<int32_t>(attractor->visitors.size()),
                                 script::NumberToInt32(attractor->GetStat(kStatOccupancy, true)));
  }
}

void GladeLiving::SaveCritters(VDAGlade& island, std::vector<saves::CritterSaveEntry>& out) {
  for (const VDACritter* c : island.Critters()) {
    if (c->removed || !c->placed) continue;
    // Filled in place: a busy island saves hundreds of critters at every goal it completes.
    saves::CritterSaveEntry& e = out.emplace_back();
    e.kind = c->critterKind;
    e.x = c->tileX;
    e.y = c->tileY;
    e.mode = c->mode;
    // A target is found by its handle, which only a building still on the island answers to.
    if (const VDABuilding* target = c->Target()) {
      e.targetName = target->name;
      e.targetX = target->tileX;
      e.targetY = target->tileY;
    }
    c->SaveState(e.classData.data(), static_cast<int32_t>(e.classData.size()));
  }
}

void GladeLiving::RestoreCritters(VDAGlade& island, const std::vector<saves::CritterSaveEntry>& entries) {
  island.RemoveAllCritters();
  for (const saves::CritterSaveEntry& e : entries) {
    std::unique_ptr<VDACritter> made = VDACritterData::Instance().CreateCritter(e.kind, &island);
    if (!made) {
      SavedIslandSkips::Note("critters of a kind that cannot be made, skipped",
                             [&e] { return "kind " + std::to_string(e.kind); });
      continue;
    }
    // On the island first: a workshop keeps its cars by their handles, given here.
    VDACritter* c = island.AddCritter(std::move(made));
    c->PlaceAt(e.x, e.y);
    c->OnRestore(e.mode, e.targetName, e.targetX, e.targetY);
    c->LoadState(e.classData.data(), static_cast<int32_t>(e.classData.size()));
    c->placed = true;
  }
}
