// The level start, or the saved island restored in its place, and the island written into the
// player's profile.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/script/table_readers.h"
#include "engine/audio/audio_manager.h"
#include "engine/core/base/log/log.h"
#include "game/buildings/beach_save.h"
#include "game/buildings/building.h"
#include "game/buildings/building_kinds.h"
#include "game/buildings/incident_table.h"
#include "game/economy/blueprints.h"
#include "game/economy/level_data.h"
#include "game/economy/profile_store.h"
#include "game/economy/resources.h"
#include "game/economy/statistics.h"
#include "game/economy/upgrades.h"
#include "game/world/glade.h"
#include "game/world/glade_save.h"
#include "game/world/tile.h"

namespace {

constexpr int32_t kSandboxPlayerLevel = 999;

bool IsSandbox(const VDAGameRMS* store) { return store && store->GetInt(profile_value::kSandbox) > 0; }

void PlayLevelMusic(const VDA_LEVEL_DATA& level) {
  audio::AudioManager& audio = audio::AudioManager::Instance();
  audio.SetTheme(level.Music, false);
  audio.SetSting("sting_" + level.Music);
}

}  // namespace

void VDAGlade::AttachSaveBook(VDAGameRMS* store) {
  if (hooks_.savedIsland == saveBook_.get()) hooks_.savedIsland = nullptr;
  saveBook_.reset();
  if (!store) return;
  saveBook_ = std::make_unique<IslandSaveBook>(store, this);
  // The book saves, restores and replaces the island's own mode, so there is one mode to run.
  saveBook_->SetGameMode(&gameMode_, &ModeIsland());
  saveBook_->SetGoals(goalManager_.get());
  // The research the island runs is the research its profile keeps.
  saveBook_->SetBlueprints(blueprints_);
  // Beach objects: the variant each one shows.
  saveBook_->AddParticipant(&island_save::BeachParticipant());
  hooks_.savedIsland = saveBook_.get();
}

void VDAGlade::SaveToRMS() {
  VDAGameRMS* store = GetGameRMS();
  if (!saveBook_ || !store || !store->ProfileValid()) return;
  // A won island's record is gone; research it finished after its end is the player's all the same.
  if (completionHandled_) {
    saveBook_->SaveResearch();
    return;
  }
  RefreshStats();
  saveBook_->SaveLevelState();
}

void VDAGlade::NoteWaitingStageSummary(int32_t stage) {
  if (VDAGameRMS* store = GetGameRMS(); store && store->ProfileValid())
    store->SetTutorialState(levelName_, kStageSummaryState, 0, stage >= 0 ? stage + 1 : 0);
}

void VDAGlade::LoadFromRMS() {
  VDAGameRMS* store = GetGameRMS();
  if (!saveBook_ || !store || !store->ProfileValid()) {
    LOG_WARNING("Island: no current profile; the level neither starts nor restores");
    return;
  }
  // An island that can have incidents reads their table while its level loads: read at the
  // first incident, it made that frame the island's longest.
  if (frameHooks_.incidents) GetBuildingEventData();
  if (!saveBook_->HasLevelState()) {
    SetupLevelStart(true);
    return;
  }
  buttonDown_ = dragging_ = false;
  ClearSelection(false);
  overpopulationWarned = false;
  for (VDABuilding* b : buildingList_) b->ReleaseWorkers();
  // The level played before must not lend this island its upgrades: the saved island has its own.
  GetUpgrades().ResetAll();
  StatisticsNewMap();
  saveBook_->RestoreLevelState();
  StartLevelGoals(false);
  // Whole pixels, so the restored view draws as the saved one did.
  if (tileSize_.x > 0.0f && tileSize_.y > 0.0f) {
    const float px = tileSize_.x / 32.0f, py = tileSize_.y / 32.0f;
    camera_ = {std::round(camera_.x / px) * px, std::round(camera_.y / py) * py};
  }
  SetCameraPosition(camera_);
  if (IsSandbox(store)) {
    store->SetInt(profile_value::kPlayerLevel, kSandboxPlayerLevel);
    GetBlueprints().ResetFromLevel(kSandboxPlayerLevel);
  }
  // As at a fresh start: the options show this profile's blueprints.
  if (hooks_.hud) hooks_.hud->RefreshOptionButtons();
  RefreshAllTileSprites();
  RebuildOccupancyGrid();
  for (VDATile& t : tiles_) t.growthDelay = 0.0f;
  RefreshAtmCoverage();
  RefreshPortraits();
  // The sandbox's level is set after the tourists came back.
  UpdateTouristUnlocks();
  Resources().RefreshCapacity();
  UpdateServiceCoverage(false);
  if (frameHooks_.advisor) frameHooks_.advisor->Start(false);
  // Its goals went on to the next stage when the last one ended; the summary and the next stage's
  // start wait for the player, who left before reading it.
  waitingStageSummary_ = store->GetTutorialState(levelName_, kStageSummaryState, 0) - 1;
  RebuildRoadNetwork(true);
  if (levelData_) PlayLevelMusic(*levelData_);
  ReportAbsentHooks();
  started_ = true;
  EndIfGoalsWereMet();
}

// The screens' hooks are optional for the island's own tests and tools, and each step that needs one
// skips it silently; a level screen that forgot one would run a silent island, so a started island
// names the hooks it lacks, once.
void VDAGlade::ReportAbsentHooks() {
  if (absentHooksReported_) return;
  absentHooksReported_ = true;
  const struct {
    bool present;
    const char* hook;
    const char* skipped;
  } hooks[] = {
      {hooks_.hud != nullptr, "a HUD", "its figures, build options, building info and portraits"},
      {hooks_.notices != nullptr, "a notice sink", "its notices"},
      {hooks_.incidentSlots != nullptr, "incident slots", "random incidents"},
      {frameHooks_.hud != nullptr, "a frame HUD", "the HUD's pause, scroll arrows, day roll-over and victory popups"},
      {frameHooks_.advisor != nullptr, "an advisor", "its guidance and tutorials"},
      {frameHooks_.living != nullptr, "living parts", "the critters' and wildlife's updates"},
      {frameHooks_.incidents != nullptr, "an incident source", "random incidents"},
  };
  for (const auto& h : hooks)
    if (!h.present) LOG_WARNING("Island: started without " << h.hook << "; " << h.skipped << " are skipped");
}

void VDAGlade::SetupLevelStart(bool fresh) {
  if (!levelData_) return;
  VDAGameRMS* store = GetGameRMS();
  if (fresh && store) store->DeleteLevelState(levelName_);
  GetUpgrades().ResetAll();
  VDAResource& resources = Resources();
  resources.ResetAll();
  GetRecipes().ResetResources(resources);
  for (int k = 0; k < 5 && !levelData_->Res[k].empty(); ++k) resources.SetResourceC(levelData_->Res[k], levelData_->Count[k]);
  // The sandbox's first resource takes the second count, as the level table was written for.
  if (IsSandbox(store) && !levelData_->Res[0].empty()) resources.SetResourceC(levelData_->Res[0], levelData_->Count[1]);
  resources.RefreshCapacity();
  if (saveBook_) saveBook_->RestoreBlueprints();
  if (IsSandbox(store)) {
    store->SetInt(profile_value::kPlayerLevel, kSandboxPlayerLevel);
    GetBlueprints().ResetFromLevel(kSandboxPlayerLevel);
  } else if (fresh) {
    GetBlueprints().ResetFromLevel(PlayerLevel());
  }
  // The options were filled while the level loaded, from the blueprints of whoever played last.
  if (hooks_.hud) hooks_.hud->RefreshOptionButtons();
  StartLevelGoals(fresh);
  StatisticsNewMap();
  CountLand(false, true);
  UpdateServiceCoverage(false);
  PopulateStart(levelData_->StartPopulation);
  UpdateTouristUnlocks();
  startEco = ecoTotal;
  startPollution = pollutionTotal;
  island_save::ResetStats(*this);
  CenterCameraOnStart();
  if (frameHooks_.advisor) frameHooks_.advisor->Start(true);
  ReportAbsentHooks();
  started_ = true;
  SaveToRMS();
  RebuildRoadNetwork(true);
  PlayLevelMusic(*levelData_);
}

int32_t VDAGlade::PopulateStart(int32_t count) {
  if (count <= 0) return 0;
  std::vector<VDABuilding*> lodgings;
  GetBuildingsOfType(kBuildingHotel, lodgings, false);
  std::vector<VDABuilding*> cabins;
  GetBuildingsOfType(kBuildingCabin, cabins, false);
  lodgings.insert(lodgings.end(), cabins.begin(), cabins.end());
  if (lodgings.empty()) return 0;
  if (!spawnStartTourist) {
    LOG_WARNING("Island: no tourists can be made; the start population of " << count << " is not placed");
    return 0;
  }
  std::vector<TilePos> all, free;
  for (int32_t x = 0; x < width_; ++x)
    for (int32_t y = 0; y < height_; ++y) {
      const int32_t kind = tiles_[static_cast<size_t>(y * width_ + x)].kind;
      if (kind != kTileRoad && kind != kTileJetty) continue;
      for (VDABuilding* l : lodgings)
        if (l->IsBorderTileConnected(x, y)) {
          all.push_back({x, y});
          break;
        }
    }
  free = all;
  int32_t placedCount = 0;
  for (VDABuilding* lodging : lodgings) {
    auto* home = dynamic_cast<VDABuildingLodging*>(lodging);
    if (!home) continue;
    while (count > 0 && !(home->NeedsStaff() && !home->served) &&
           home->GetStat(kStatOccupancy, true) > static_cast<float>(home->residents)) {
      // A lodging without a way to it has no entry tile: nobody can be placed there.
      if (all.empty()) {
        LOG_WARNING("Island: no road or jetty leads to a lodging; the start population is not placed");
        return placedCount;
      }
      std::vector<TilePos>& from = free.empty() ? all : free;
      const size_t pick = static_cast<size_t>(std::rand()) % from.size();
      const TilePos tile = from[pick];
      if (!free.empty()) free.erase(free.begin() + static_cast<std::ptrdiff_t>(pick));
      if (!spawnStartTourist(tile.x, tile.y, *home)) return placedCount;
      ++home->residents;
      home->SetOccupancyState(home->residents, script::NumberToInt32(home->GetStat(kStatOccupancy, true)));
      home->placed = true;
      ++population;
      ++placedCount;
      --count;
    }
    if (count <= 0) break;
  }
  if (hooks_.hud) hooks_.hud->SetPopulationAndOccupancy(population, capacity);
  return placedCount;
}

void VDAGlade::CenterCameraOnStart() {
  std::vector<VDABuilding*> found;
  GetBuildingsOfType(kBuildingHotel, found, false);
  if (found.empty()) GetBuildingsOfType(kBuildingWorkshop, found, false);
  if (found.empty()) {
    std::vector<VDABuilding*> keeping;
    GetBuildingsOfType(kBuildingHousekeeping, keeping, false);
    for (VDABuilding* b : keeping)
      if (b->staffKind == kJobService) found.push_back(b);
  }
  if (found.empty()) GetBuildingsOfType(kBuildingAirport, found, false);
  if (!found.empty()) {
    const VDABuilding& b = *found.front();
    const float cx = (static_cast<float>(b.tileX) + static_cast<float>(b.width) * 0.5f) * tileSize_.x - 0.5f;
    const float cy = (static_cast<float>(b.tileY) + static_cast<float>(b.height) * 0.5f) * tileSize_.y - 0.5f;
    camera_ = {std::clamp(cx, 0.0f, kMapSize - 1.0f), std::clamp(cy, 0.0f, kMapSize - 1.0f)};
  }
  if (tileSize_.x > 0.0f && tileSize_.y > 0.0f) {
    const float px = tileSize_.x / 32.0f, py = tileSize_.y / 32.0f;
    camera_ = {std::round(camera_.x / px) * px, std::round(camera_.y / py) * py};
  }
  // The view stays where it was put: scrolling follows the target, the backdrops the camera.
  SetCameraPosition(camera_);
}
