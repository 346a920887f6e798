#include "game/world/glade_save.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/base/timer/profiler.h"
#include "game/buildings/building.h"
#include "game/buildings/incident.h"
#include "game/buildings/incident_table.h"
#include "game/economy/blueprints.h"
#include "game/economy/consultants.h"
#include "game/economy/game_mode.h"
#include "game/economy/profile_store.h"
#include "game/economy/resources.h"
#include "game/economy/upgrades.h"
#include "game/world/glade.h"
#include "game/world/path_graph.h"
#include "game/world/road_shapes.h"
#include "game/world/save_skips.h"
#include "game/world/tile.h"

int32_t SavedCell(int32_t cell, int32_t lo, int32_t hi) { return std::clamp(cell, lo, hi); }

float SavedFloatCell(int32_t cell, float lo, float hi, float fallback) {
  float f;
  std::memcpy(&f, &cell, 4);
  if (!std::isfinite(f)) return fallback;
  return std::clamp(f, lo, hi);
}

int32_t FloatCell(float value) {
  int32_t cell;
  std::memcpy(&cell, &value, 4);
  return cell;
}

void VDAGlade::SetGroundVariant(int32_t x, int32_t y, int32_t variant) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  groundVariant_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = variant;
}

namespace {

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

bool Saved(const VDABuilding& b) { return !b.removed && (b.placed || b.saveFlag); }

}  // namespace

void IslandSaveBook::RemoveParticipant(IslandSaveParticipant* p) {
  participants_.erase(std::remove(participants_.begin(), participants_.end(), p), participants_.end());
}

bool IslandSaveBook::RecordChangedBuilding(const std::string& name, int32_t x, int32_t y) {
  return store_ && island_ && store_->RecordRemovedBuilding(island_->LevelName(), name, x, y);
}

void IslandSaveBook::ReplaceGameMode(int kind) {
  if (!mode_) {
    LOG_COMMENT("Island: no game mode slot; the mode stays as it is");
    return;
  }
  *mode_ = CreateGameMode(kind, modeIsland_);
}

bool IslandSaveBook::HasLevelState() const {
  return store_ && island_ && store_->HasLevelState(island_->LevelName(), island_->LevelUid());
}

void IslandSaveBook::OnLevelFinished(const std::string& level, const std::string& nextLevel, bool sandbox) {
  if (!store_ || !store_->ProfileValid()) return;
  // 2 won, 1 open to play, 3 replayed in the sandbox; a status is never lowered.
  if (store_->GetLevelStatus(level) < 2) store_->SetLevelStatus(level, 2);
  // A won island is played again from its start: resumed with every goal done, it could never end.
  store_->DeleteLevelState(level);
  if (nextLevel.empty()) return;
  if (store_->GetLevelStatus(nextLevel) < 2)
    store_->SetLevelStatus(nextLevel, 1);
  else if (sandbox)
    store_->SetLevelStatus(nextLevel, 3);
  // The next level starts afresh from its file, not from an island left there before.
  store_->DeleteLevelState(nextLevel);
}

void IslandSaveBook::SaveLevelState() {
  if (!store_ || !island_) return;
  saves::LevelSaveRecord* found = store_->FindOrAddLevelRecord(island_->LevelName());
  if (!found) return;
  saves::LevelSaveRecord& r = *found;
  VDAGlade& g = *island_;
  // Rebuilt whole by each save, except the two lists that grow while the level is played.
  saves::LevelSaveRecord fresh;
  fresh.levelName = r.levelName;
  fresh.replacedBuildings = std::move(r.replacedBuildings);
  fresh.tutorials = std::move(r.tutorials);
  // The long lists are emptied but keep their room: a busy island saves hundreds of critters at
  // every goal it completes. The ground is written whole below.
  fresh.ground = std::move(r.ground);
  fresh.tiles = std::move(r.tiles);
  fresh.tiles.clear();
  fresh.buildings = std::move(r.buildings);
  fresh.buildings.clear();
  fresh.critters = std::move(r.critters);
  fresh.critters.clear();
  r = std::move(fresh);

  if (g.winMessage.size() < saves::kNameBytes)
    r.winMessage = g.winMessage;
  else
    LOG_WARNING("Saved island: the win message of " << r.levelName << " is too long to be kept");
  r.levelUid = g.LevelUid();
  r.cameraX = g.CameraPosition().x;
  r.cameraY = g.CameraPosition().y;
  r.startEco = g.startEco;
  r.startPollution = g.startPollution;
  r.startLand = g.startLand;
  r.startJungle = g.startJungle;
  const int32_t w = g.GridWidth(), h = g.GridHeight();
  const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
  // The grid keeps its variants row by row, as the save writes them: copied whole.
  if (const std::vector<int32_t>& ground = g.GroundVariants(); ground.size() == cells) {
    r.ground.assign(ground.begin(), ground.end());
  } else {
    r.ground.resize(cells);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) r.ground[static_cast<size_t>(y * w + x)] = g.GroundVariant(x, y);
  }
  island_save::SaveStats(g, r.statistics);
  if (mode_ && *mode_) {
    const VDAGameModeRecord mode = SaveGameMode(mode_->get());
    r.gameMode = mode.kind;
    std::copy_n(mode.block.begin(), std::min(mode.block.size(), r.modeState.size()), r.modeState.begin());
  }

  // Row by row in one run over the grid; only the few edited tiles need their place worked out.
  if (VDATile* tiles = g.Tiles())
    for (size_t i = 0; i < cells; ++i) {
      const VDATile& t = tiles[i];
      if (!t.edited) continue;
      const int32_t x = static_cast<int32_t>(i % static_cast<size_t>(w)),
                    y = static_cast<int32_t>(i / static_cast<size_t>(w));
      r.tiles.push_back({t.kind, x, y, t.prime != 0, t.eco != 0, t.trash != nullptr, t.beach != 0});
    }

  for (const VDABuilding* b : g.Buildings()) {
    if (!Saved(*b) || b->name.size() >= saves::kNameBytes) continue;
    saves::BuildingSaveEntry e;
    e.name = b->name;
    e.x = b->tileX;
    e.y = b->tileY;
    b->GetProgress(e.progressState, e.progress);
    e.demolitionOrdered = b->demolitionOrdered;
    if (b->scaffolding) b->scaffolding->GetState(e.scaffold[0], e.scaffold[1], e.scaffold[2]);
    e.countsForGoals = b->countsForGoals;
    if (b->incident && !b->incident->finished && b->incident->record) {
      e.incidentName = b->incident->record->Name;
      e.incidentElapsed = b->incident->elapsed;
      e.incidentResponse = b->incident->GetResponseProgress();
    }
    for (IslandSaveParticipant* p : participants_) p->SaveBuilding(*b, e);
    if (e.incidentName.size() >= saves::kNameBytes) e.incidentName.clear();
    r.buildings.push_back(std::move(e));
  }
  for (IslandSaveParticipant* p : participants_) {
    p->SaveClock(g, r);
    p->SaveCritters(g, r.critters);
  }
  for (auto& c : r.critters)
    if (c.targetName.size() >= saves::kNameBytes) c.targetName.clear();

  VDAResource& resources = g.Resources();
  for (int k = 0; k < 32; ++k) {
    const VDAResourceData* data = resources.FindByIndex(k);
    if (!data) continue;
    r.resources.push_back({k, resources.GetResourceC(data->Name), k < 31 ? store_->GetResourcePrice(data->Name) : 0});
  }
  for (int i = 0; i < VDAConsultantManager::kSlotCount; ++i) {
    std::string name;
    bool hired = false;
    float timer = 0.0f;
    g.Consultants().GetSlot(i, name, hired, timer);
    if (name.empty() || name.size() >= saves::kNameBytes) break;
    r.consultants.push_back({name, hired, static_cast<int32_t>(std::lround(Finite(timer, 0.0f)))});
  }
  // Bought with the island's gold, so they stay with it: a resumed island has what was paid for.
  for (const auto& u : GetUpgrades().Learned())
    if (u->Name.size() < saves::kNameBytes) r.upgrades.push_back(u->Name);
  island_save::SaveFields(g, r.fields);
  island_save::SaveCounters(g, r.counters);

  // Goal progress and research states are the profile's, not the level's: each save replaces
  // them with the island being saved.
  saves::ProfileExtra* profile = store_->CurrentExtra();
  if (goals_) island_save::SaveGoals(*goals_, profile->goals);
  SaveResearch();
}

void IslandSaveBook::SaveResearch() {
  saves::ProfileExtra* profile = store_ ? store_->CurrentExtra() : nullptr;
  if (!profile || !blueprints_) return;
  profile->research.clear();
  const auto states = blueprints_->SaveState();
  for (const BlueprintSaveEntry& e : states)
    if (e.owned) profile->research.push_back({e.name, 0, static_cast<int32_t>(Finite(e.progress, 0.0f))});
  for (const BlueprintSaveEntry& e : states)
    if (!e.owned && e.researching)
      profile->research.push_back({e.name, 1, static_cast<int32_t>(Finite(e.progress, 0.0f))});
}

bool IslandSaveBook::RestoreLevelState() {
  if (!HasLevelState()) return false;
  ProfileScope profile("IslandRestore");
  // A copy: nothing the restore sets off may reach into the record being applied.
  const saves::LevelSaveRecord r = *store_->FindLevelRecord(island_->LevelName());
  VDAGlade& g = *island_;
  const int32_t w = g.GridWidth(), h = g.GridHeight();
  auto onGrid = [&](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < w && y < h; };
  g.SetLoading(true);
  // Declared after the copy of the record: its lines are written before that goes.
  SavedIslandSkips skips;

  g.winMessage = r.winMessage;
  g.SetCameraPosition({Finite(r.cameraX, 0.0f), Finite(r.cameraY, 0.0f)});
  g.startEco = r.startEco;
  g.startPollution = r.startPollution;
  g.startLand = r.startLand;
  g.startJungle = r.startJungle;
  if (r.ground.size() == static_cast<size_t>(w) * static_cast<size_t>(h))
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const int32_t v = r.ground[static_cast<size_t>(y * w + x)];
        g.SetGroundVariant(x, y, v >= 0 && v < kGroundVariants ? v : std::rand() % kGroundVariants);
      }
  island_save::LoadStats(g, r.statistics);
  if (mode_) {
    // A timed or timeless level resumed keeps its mode and the days it has counted.
    VDAGameModeRecord mode;
    mode.kind = r.gameMode;
    mode.block.assign(r.modeState.begin(), r.modeState.end());
    *mode_ = RestoreGameMode(mode, modeIsland_);
  }

  if (VDATile* tiles = g.Tiles())
    for (const saves::TileSaveEntry& e : r.tiles) {
      if (!onGrid(e.x, e.y) || e.kind < kTileWalk || e.kind > kTileWaterFootprint) {
        SavedIslandSkips::Note("tile entries off the grid or of no tile kind, skipped", [&e] {
          return "(" + std::to_string(e.x) + ", " + std::to_string(e.y) + ") kind " + std::to_string(e.kind);
        });
        continue;
      }
      VDATile& t = tiles[e.y * w + e.x];
      t.kind = e.kind;
      t.prime = e.prime;
      t.eco = e.eco;
      t.beach = e.beach;
      t.edited = 1;
    }
  g.Graph().TilesMayHaveChanged();

  // The island's own removal: selections and hovers let go of what a saved copy replaces.
  for (const saves::RemovedBuildingEntry& e : r.replacedBuildings) {
    VDABuilding* b = g.GetBuildingAt(e.x, e.y);
    if (b && !b->placed && b->tileX == e.x && b->tileY == e.y && EqualsIgnoreCase(b->name, e.name)) {
      g.RemoveBuilding(b);
      // Look-ups go through the occupancy grid, which a removal while loading leaves as it was.
      g.RebuildOccupancyGrid();
    }
  }

  for (const saves::BuildingSaveEntry& e : r.buildings) {
    std::unique_ptr<VDABuilding> b = CreateBuilding(e.name, &g);
    if (!b) {
      SavedIslandSkips::Note("buildings of no known name, skipped", [&e] { return e.name; });
      continue;
    }
    if (!onGrid(e.x, e.y) || e.x > w - b->width || e.y > h - b->height) {
      SavedIslandSkips::Note("buildings off the grid, skipped", [&e] {
        return e.name + " at (" + std::to_string(e.x) + ", " + std::to_string(e.y) + ")";
      });
      continue;
    }
    std::vector<VDABuilding*> under;
    g.GetBuildingsInRect(under, e.x, e.y, e.x + b->width - 1, e.y + b->height - 1, false, false);
    for (VDABuilding* old : under) {
      // A copy under another name (an upgrade) stands where a building of the level file stood:
      // that one is replaced for good, also once the copy burns or is pulled down. A copy of the
      // same name enters it itself when it changes; stores written before every change was
      // entered may lack an upgraded one.
      if (!old->placed && !EqualsIgnoreCase(old->name, e.name))
        store_->RecordRemovedBuilding(g.LevelName(), old->name, old->tileX, old->tileY);
      g.RemoveBuilding(old);
    }
    b->SetPosition(e.x, e.y);
    b->countsForGoals = e.countsForGoals;
    const int32_t state = SavedCell(e.progressState, VDABuilding::kUnderConstruction, VDABuilding::kUnderDemolition);
    b->SetProgressState(state, Finite(e.progress, 0.0f));
    b->RestoreScaffolding(SavedCell(e.scaffold[0], 0, 1 << 16));
    if (e.demolitionOrdered) b->SetDemolitionOrdered(true);
    b->saveFlag = true;
    VDABuilding* added = g.AddBuilding(std::move(b));
    added->placed = true;
    added->ApplyTileMarks();
    g.RebuildOccupancyGrid();
    if (added->IsComplete()) {
      added->CountPrimeLandTiles();
      added->ApplyEcoArea();
    }
    for (IslandSaveParticipant* p : participants_) p->RestoreBuilding(*added, e);
    // An incident of a kind the table no longer has is left out (logged by the table): the
    // building comes back without it.
    if (!e.incidentName.empty() && added->CanHaveIncident())
      if (std::unique_ptr<VDABuildingEvent> incident = GetBuildingEventData().CreateEvent(*added, e.incidentName)) {
        added->SetBuildingEvent(std::move(incident));
        added->incident->elapsed = std::max(0.0f, Finite(e.incidentElapsed, 0.0f));
        added->incident->SetResponseProgress(std::clamp(Finite(e.incidentResponse, 0.0f), 0.0f, 1.0f));
      }
  }
  g.SetLoading(false);
  g.RebuildOccupancyGrid();
  for (VDABuilding* b : g.Buildings()) b->RefreshConnectionCount();

  std::vector<saves::CritterSaveEntry> critters;
  for (saves::CritterSaveEntry c : r.critters) {
    if (c.kind < 0 || c.kind > 2 || !onGrid(c.x, c.y)) {
      SavedIslandSkips::Note("critters of no kind or off the grid, skipped", [&c] {
        return "kind " + std::to_string(c.kind) + " at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
      });
      continue;
    }
    c.mode = SavedCell(c.mode, 0, 2);
    if (!onGrid(c.targetX, c.targetY)) {
      c.targetX = c.targetY = 0;
      c.targetName.clear();
    }
    critters.push_back(std::move(c));
  }
  for (IslandSaveParticipant* p : participants_) {
    p->RestoreClock(g, r);
    if (!critters.empty()) p->RestoreCritters(g, critters);
  }
  // After the critters: putting them back clears the island's litter with them.
  for (const saves::TileSaveEntry& e : r.tiles)
    if (e.trash && onGrid(e.x, e.y)) g.DropTrash(e.x, e.y);
  island_save::RestoreFields(g, r.fields);

  VDAResource& resources = g.Resources();
  for (const saves::ResourceSaveEntry& e : r.resources)
    if (const VDAResourceData* data = resources.FindByIndex(e.index)) resources.SetResourceC(data->Name, e.amount);
  g.Consultants().ClearSlots();
  for (size_t i = 0; i < r.consultants.size() && i < VDAConsultantManager::kSlotCount; ++i) {
    const saves::ConsultantSaveEntry& e = r.consultants[i];
    g.Consultants().SetSlot(static_cast<int>(i), e.name, e.hired, static_cast<float>(std::max(0, e.timer)));
  }
  // The store forgot every upgrade before the restore; names its table no longer has are counted.
  for (const std::string& name : r.upgrades) {
    if (!GetUpgrades().GetEntry(name).IsTable()) {
      SavedIslandSkips::Note("upgrades the table does not have, left out", [&name] { return name; });
      continue;
    }
    GetUpgrades().AddUpgrade(name);
  }
  // The level's start cleared the counters of the island played before; these are this island's.
  island_save::RestoreCounters(g, r.counters);
  RestoreGoals();
  RestoreBlueprints();
  g.RefreshAllTileSprites();
  g.RebuildRoadNetwork(true);
  g.UpdateServiceCoverage(false);
  g.MarkStarted();
  return true;
}

void IslandSaveBook::RestoreGoals() {
  saves::ProfileExtra* profile = store_ ? store_->CurrentExtra() : nullptr;
  if (goals_ && profile) island_save::RestoreGoals(*goals_, profile->goals);
}

void IslandSaveBook::RestoreBlueprints() {
  saves::ProfileExtra* profile = store_ ? store_->CurrentExtra() : nullptr;
  if (!blueprints_ || !profile) return;
  std::vector<BlueprintSaveEntry> states;
  for (const saves::BlueprintStateEntry& e : profile->research) {
    if (!blueprints_->Find(e.name)) continue;
    states.push_back(
        {e.name, e.state == 0, e.state == 1, e.state == 1 ? static_cast<float>(std::max(0, e.progress)) : 0.0f});
  }
  blueprints_->ResetAll();
  blueprints_->RestoreState(states);
}
