// The running island's living parts.
#include "game/world/glade_living.h"

#include "engine/core/base/log/log.h"
#include "game/buildings/building.h"
#include "game/world/critter.h"
#include "game/world/critter_tourist.h"
#include "game/world/glade.h"
#include "game/world/trash.h"
#include "game/world/wildlife.h"

GladeLiving::GladeLiving(VDAGlade& island)
    : island_(island),
      wildlifeHost_(MakeGladeWildlifeHost(island)),
      wildlife_(std::make_unique<VDAWildlifeMan>(wildlifeHost_.get())) {
  island_.FrameHooks().living = this;
  island_.FrameHooks().incidents = this;
  island_.Hooks().incidentSlots = this;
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

void GladeLiving::RenderWildlife(const math::Vec2& camera) {
  wildlife_->RenderMarine(camera);
  wildlife_->ForEachLand(camera);
}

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

void GladeLiving::SaveCritters(VDAGlade& island, std::vector<saves::CritterSaveEntry>& out) {
  for (const VDACritter* c : island.Critters()) {
    if (c->removed || !c->placed) continue;
    saves::CritterSaveEntry e;
    e.kind = c->critterKind;
    e.x = c->tileX;
    e.y = c->tileY;
    e.mode = c->mode;
    if (const VDABuilding* target = c->Target(); target && island.HasBuilding(target)) {
      e.targetName = target->name;
      e.targetX = target->tileX;
      e.targetY = target->tileY;
    }
    c->SaveState(e.classData.data(), static_cast<int32_t>(e.classData.size()));
    out.push_back(std::move(e));
  }
}

void GladeLiving::RestoreCritters(VDAGlade& island, const std::vector<saves::CritterSaveEntry>& entries) {
  island.RemoveAllCritters();
  for (const saves::CritterSaveEntry& e : entries) {
    std::unique_ptr<VDACritter> made = VDACritterData::Instance().CreateCritter(e.kind, &island);
    if (!made) {
      LOG_WARNING("Saved island: no critter of kind " << e.kind << " can be made; skipped");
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
