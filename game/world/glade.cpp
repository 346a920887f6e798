/*
 * Keeps the island's grid, buildings and plants, and moves them between level files and memory.
 * Buildings are owned by one list, while the draw, selection, hover and occupancy structures hold
 * plain pointers, so each removal has to clear those before the owner lets go. Load empties the
 * island, rebuilds the grid from the screen size, places tiles and then buildings, and only
 * afterwards derives tile marks, road shapes, occupancy and service coverage. During a frame's
 * update removals are merely flagged, and a pass after it carries them out and frees what was
 * queued. The remaining methods answer look-ups over the building list or pass events on to the
 * display, goals and notices when those are present.
 */
#include "game/world/glade.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "engine/anim/scenes/bg_scene.h"
#include "engine/core/app/profile/game_rms.h"
#include "engine/core/base/log/log.h"
#include "engine/render/graphics.h"
#include "game/buildings/building.h"
#include "game/buildings/building_lua.h"
#include "engine/sprites/sprite_batch.h"
#include "engine/sprites/ui_sprite.h"
#include "game/world/object_selection.h"
#include "game/world/tile.h"
#include "game/world/trash.h"
#include "game/buildings/incident.h"
#include "game/economy/blueprints.h"
#include "game/economy/consultants.h"
#include "game/tables/building_types.h"
#include "game/economy/game_mode.h"
#include "game/world/glade_economy.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"
#include "game/shell/player_level.h"
#include "game/world/glade_save.h"
#include "game/world/critter.h"
#include "game/world/level_file.h"
#include "game/world/level_snapshot.h"
#include "game/world/path_graph.h"
#include "game/world/road_shapes.h"
#include "game/world/trash.h"
#include "game/world/text_fx.h"
#include "game/world/tools/brush.h"

namespace {

// Compares two names without regard to letter case. The sizes are compared first, so one index
// serves both strings.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The bytes go through unsigned char because std::tolower is undefined for negative values,
  // which a plain char can hold for non-ASCII text.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The level's name: the file name without folder and extension.
std::string BaseName(const std::string& path) {
  // Both slash styles count, so "maps/level_3.lua" and "maps\level_3.lua" each give "level_3".
  // Only the last dot cuts: "a.b.lua" becomes "a.b", and a name without a dot stays whole.
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// The hired consultants' effects as the buildings ask for them.
class ManagerEffects : public ConsultantEffects {
 public:
  // Holds a plain pointer, so the manager must outlive this object.
  explicit ManagerEffects(const VDAConsultantManager* manager) : manager_(manager) {}
  // The value parameter is this method's own copy: it goes in as the starting number, and the
  // caller's variable is not touched.
  float Multiplier(Effect effect, std::string_view name, float value) const override {
    manager_->GetMultiplier(effect, name, value);
    return value;
  }
  // Answers from a table of factors that is filled in one go and kept until the manager's
  // SlotsChanged figure differs from the one seen at the last fill.
  float StatisticMultiplier(int stat) const override {
    // A number outside the table, negative ones included, skips the table and is asked of the
    // manager directly, so the index below stays in range.
    if (stat < 0 || stat >= kStats) return Multiplier(kEffectStatistic, BuildingStatName(stat), 1.0f);
    // known_ forces the first fill. seen_ starts at 0, and a manager still reporting 0 would
    // otherwise pass for already read and leave the factors at zero.
    if (!known_ || seen_ != manager_->SlotsChanged()) {
      for (int s = 0; s < kStats; ++s)
        factors_[static_cast<size_t>(s)] = Multiplier(kEffectStatistic, BuildingStatName(s), 1.0f);
      seen_ = manager_->SlotsChanged();
      known_ = true;
    }
    return factors_[static_cast<size_t>(stat)];
  }

 private:
  // The table runs from 0 to kStatVisitTime inclusive; a statistic numbered above that would still
  // work, but without being kept.
  static constexpr int kStats = kStatVisitTime + 1;
  const VDAConsultantManager* manager_;
  // The statistics' factors for the hires as they were when the slots last changed.
  mutable std::array<float, kStats> factors_{};
  mutable uint32_t seen_ = 0;
  mutable bool known_ = false;
};

}  // namespace

// Builds the parts in the order they lean on each other: the path graph before the road network
// that is handed it, and the consultant manager before the effects object that reads it. The grid
// stands before the island is registered with the scripts.
VDAGlade::VDAGlade() {
  environmentScene_ = std::make_unique<background::BGScene>();
  levelScene_ = std::make_unique<background::BGScene>();
  graph_ = std::make_unique<VDAGraph>(this);
  roadNetwork_ = std::make_unique<VDARoadNetwork>(this);
  roadNetwork_->SetPathGraph(graph_.get());
  // Made with the island, not at the first hover: its outline surface is a large render
  // target, slow to create in the middle of a frame.
  selectionMarker_ = std::make_unique<VDAObjectSelection>(this);
  consultants_ = std::make_unique<VDAConsultantManager>(this);
  consultantEffects_ = std::make_unique<ManagerEffects>(consultants_.get());
  // The hook only borrows the pointer; consultantEffects_ owns the object.
  hooks_.consultants = consultantEffects_.get();
  MakeStats();
  textFx_ = std::make_unique<VDATextFX>(this, "", "SmallFont", 2.0f, 50, -0.025f, true, true);
  // Makes an empty grid from the screen size, so the island has tiles before any level is loaded.
  // It also replaces the road network made above with a fresh one.
  InitGrid();
  AddScriptIsland(this);
  LinkCritterHooks();
  const GameRMS* rms = GameRMS::GetScriptInstance();
  cheatEnabled_ = rms && rms->IsCheating();
  LinkPlantMaker();
}

// Leaves the scripts' reach first. The save has to come before RemoveEverything, which empties the
// building list, and the flush after it, since removal only queues the objects.
VDAGlade::~VDAGlade() {
  RemoveScriptIsland(this);
  ForgetScriptObjects(this);
  if (!editorOpen_) SaveIntoProfile();
  RemoveEverything();
  deleter_.Flush();
  DropStats();
}

void VDAGlade::SaveIntoProfile() {
  // Leaving a level that never started (its script failed, or the load did) must not write an
  // empty island over the player's saved one.
  if (!started_ || !hooks_.savedIsland) return;
  // Nor may a finished island come back: its end removed it from the profile. Research it went on
  // with after its end is the player's all the same.
  if (completionHandled_) {
    hooks_.savedIsland->SaveResearch();
    return;
  }
  hooks_.savedIsland->SaveLevelState();
}

// Empties the island without the per-building work of RemoveBuildingNow: no tile marks, coverage
// or totals are brought up to date. The tiles themselves stay, so a caller that goes on using the
// island rebuilds the grid, as Load does.
void VDAGlade::RemoveEverything() {
  // The former value is put back at the end, so a call made while a load is already running does
  // not end that state early.
  const bool wasLoading = loading_;
  loading_ = true;
  RemoveAllCritters();
  selection_.clear();
  hover_.clear();
  pointerList_.clear();
  // A tool of the old level must not outlive it.
  brush_.reset();
  // Handles are released while the buildings still exist, because the handle number is read from
  // the building itself.
  for (VDABuilding* b : buildingList_) buildingHandles_.Release(b->handle);
  buildingList_.clear();
  for (std::unique_ptr<VDAPlant>& p : ownedPlants_) {
    // The tile's pointer is cleared only if it still names this plant; another object that has
    // since taken the tile keeps its place.
    if (VDATile* t = GetTile(p->tileX, p->tileY); t && t->object == p.get()) t->object = nullptr;
    deleter_.DeleteLater(std::move(p));
  }
  ownedPlants_.clear();
  drawList_.clear();
  occupancy_.clear();
  // Deleted at the next safe point, not under a frame that may still be walking them.
  for (std::unique_ptr<VDABuilding>& b : owned_) deleter_.DeleteLater(std::move(b));
  owned_.clear();
  loading_ = wasLoading;
}

// ---------------------------------------------------------------------------------------------
// Grid

void VDAGlade::SetupMapSize() {
  // A screen size of 0 counts as 1 to keep the divisions valid. A cell is 512 pixels as a share of
  // the screen: at 1024 pixels wide it is 0.5, and kMapSize / 0.5 rounded up gives the columns, so
  // a partly covered last cell still gets its own.
  const float w = static_cast<float>(g_screenWidth > 0 ? g_screenWidth : 1);
  const float h = static_cast<float>(g_screenHeight > 0 ? g_screenHeight : 1);
  const math::Vec2 cell(512.0f / w, 512.0f / h);
  const int32_t columns = static_cast<int32_t>(std::ceil(kMapSize / cell.x));
  const int32_t rows = static_cast<int32_t>(std::ceil(kMapSize / cell.y));
  environmentScene_->Resize(columns, rows, cell);
  levelScene_->Resize(columns, rows, cell);
}

// Works out the grid from a screen size alone, touching no island state. Tiles are 32 pixels, so a
// larger screen gives more of them over the same map.
void VDAGlade::GridSizeFor(int32_t screenWidth, int32_t screenHeight, int32_t& width, int32_t& height) {
  const float tw = 32.0f / static_cast<float>(screenWidth > 0 ? screenWidth : 1);
  const float th = 32.0f / static_cast<float>(screenHeight > 0 ? screenHeight : 1);
  // Float quotients on purpose: the row count at 768 lines hangs on it (72.0 in float, just
  // under 72 in double).
  const volatile float qw = kMapSize / tw;
  const volatile float qh = kMapSize / th;
  width = static_cast<int32_t>(qw);
  height = static_cast<int32_t>(qh) + 1;
}

// Replaces each per-tile array and the road network, so pointers to old tiles are invalid
// afterwards. Load therefore removes all objects before calling it.
void VDAGlade::InitGrid() {
  tileSize_ = math::Vec2(32.0f / static_cast<float>(g_screenWidth > 0 ? g_screenWidth : 1),
                         32.0f / static_cast<float>(g_screenHeight > 0 ? g_screenHeight : 1));
  GridSizeFor(g_screenWidth, g_screenHeight, width_, height_);
  const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  tiles_.assign(n, VDATile());
  groundVariant_.assign(n, 0);
  if (graph_) graph_->TilesMayHaveChanged();
  roadShape_.assign(n, kNoRoadShape);
  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_; ++x) {
      // Tiles lie row by row: on a grid 96 wide, tile (3, 2) is entry 2 * 96 + 3 = 195. The
      // per-tile arrays in this class share this order and must keep the same size.
      VDATile& t = tiles_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
      t.x = x;
      t.y = y;
    }
  // The ground pattern is drawn anew on each call, so loading the same level again can look
  // different.
  for (int32_t& v : groundVariant_) v = std::rand() % kGroundVariants;
  roadNetwork_ = std::make_unique<VDARoadNetwork>(this);
  roadNetwork_->SetPathGraph(graph_.get());
  roadNetwork_->Init();
  RefreshAllTileSprites();
}

// Changes one tile and tells the path graph. Road shapes are not recomputed here; that takes a
// call to UpdateTileSprites over the area. Off the grid nothing changes and the result is false.
bool VDAGlade::SetTileKind(int32_t x, int32_t y, int32_t kind, bool edited) {
  VDATile* t = GetTile(x, y);
  if (!t) return false;
  t->kind = kind;
  t->edited = edited ? 1 : 0;
  t->marked = 0;
  graph_->TilesMayHaveChanged();
  return true;
}

// Anything off the grid counts as blocked, so callers may probe past the edge. ignoreBuildings
// skips only the look-up of a standing building: a tile whose kind is a footprint blocks either
// way.
bool VDAGlade::IsTileBlocked(int32_t x, int32_t y, bool ignoreBuildings) const {
  // The cast is there only to reach the non-const GetTile; the tile is just read.
  const VDATile* t = const_cast<VDAGlade*>(this)->GetTile(x, y);
  if (!t) return true;
  switch (t->kind) {
    case kTileBlocked:
    case kTileBuildingFootprint:
    case kTileWater:
    case kTileWaterFootprint:
      return true;
    default:
      break;
  }
  return !ignoreBuildings && GetBuildingAt(x, y) != nullptr;
}

// Counts from scratch over all tiles and buildings. The two flags choose where the result goes,
// and both may be set to write the current and the starting figures together.
void VDAGlade::CountLand(bool current, bool atStart) {
  int32_t land = 0;
  for (const VDATile& t : tiles_) land += IsLandTile(t) ? 1 : 0;
  int32_t jungle = 0;
  for (const VDABuilding* b : buildingList_) jungle += JungleTilesOf(*b);
  SetLandCounts(land, jungle, current, atStart);
}

int32_t VDAGlade::JungleTilesOf(const VDABuilding& b) {
  // Counts the whole footprint or nothing: an operational 3 x 2 building of either type gives 6,
  // and one not operational gives 0.
  return (b.type == kBuildingJungle || b.type == kBuildingJungoal) && b.IsOperational() ? b.width * b.height : 0;
}

void VDAGlade::SetLandCounts(int32_t land, int32_t jungle, bool current, bool atStart) {
  if (current) {
    currentLand = land;
    currentJungle = jungle;
  }
  if (atStart) {
    startLand = land;
    startJungle = jungle;
  }
}

// Recomputes the road shapes in a rectangle whose corners are both included. The corners are
// clamped first, so callers may pass an area grown past the edge; one wholly outside leaves the
// loops empty.
void VDAGlade::UpdateTileSprites(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (width_ <= 0 || height_ <= 0) return;
  x0 = std::max(0, x0);
  y0 = std::max(0, y0);
  x1 = std::min(width_ - 1, x1);
  y1 = std::min(height_ - 1, y1);
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x)
      roadShape_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] =
          ComputeRoadShape(*this, x, y);
}

void VDAGlade::RefreshAllTileSprites() { UpdateTileSprites(0, 0, width_ - 1, height_ - 1); }

// Checks the range itself and answers kNoRoadShape outside the grid, so neighbours of edge tiles
// can be asked for freely.
int32_t VDAGlade::RoadShape(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kNoRoadShape;
  return roadShape_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

// Falls back to the first level's prefix when the level's name is not in the level table, which
// also covers the time before any load.
std::string VDAGlade::RoadPrefix() const { return levelData_ ? levelData_->Name + "_" : "level_1_"; }

// Turns a map position into tile numbers; x and y are written only when the result is true.
bool VDAGlade::WorldToTile(const math::Vec2& position, int32_t& x, int32_t& y) const {
  if (!(tileSize_.x > 0.0f) || !(tileSize_.y > 0.0f) || !std::isfinite(position.x) || !std::isfinite(position.y))
    return false;
  // The range is tested on the floats, before the casts. A cast cuts toward zero, so -0.5 would
  // otherwise land on tile 0, and a float too large for the integer would be undefined.
  const float fx = position.x / tileSize_.x, fy = position.y / tileSize_.y;
  if (fx < 0.0f || fy < 0.0f || fx >= static_cast<float>(width_) || fy >= static_cast<float>(height_)) return false;
  x = static_cast<int32_t>(fx);
  y = static_cast<int32_t>(fy);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Level file

bool VDAGlade::Load(const std::string& file) {
  // Level editor: an undo step keeps the level's name and camera (level_snapshot.h).
  LevelSnapshotState& snapshots = LevelSnapshots();
  // The step flag is taken and cleared at once, so a load that fails below cannot leave it set for
  // the next, ordinary load.
  const bool snapshotStep = snapshots.restoreFromSnapshot;
  const bool keepIdentity = snapshotStep && snapshots.undoSnapshot;
  snapshots.restoreFromSnapshot = false;
  LevelFileData data;
  // The file is read completely before anything is removed: when it cannot be read, the present
  // island stays as it was.
  if (!ReadLevelFile(file, data)) {
    LOG_ERROR("Unable to load level " << file << "!");
    if (snapshotStep) snapshots.lastStepResult = 0;
    return false;
  }
  // A second load (the editor's undo) starts from an empty island: nothing of the old level may
  // keep pointing into the grid that is about to be rebuilt.
  RemoveEverything();
  // Inside UpdateObjects the old buildings may still be on the call stack, so they stay queued
  // there and the flush after that update frees them.
  if (!updating_) deleter_.Flush();
  // A snapshot step reads some other file than the level's own, so the kept name is used; the
  // level data below is looked up by this name.
  levelName_ = snapshotStep ? snapshots.keptLevelName : file;
  loading_ = true;
  VDAObject::ResetIdCounter();
  levelData_ = GetLevelData().Find(BaseName(levelName_));
  if (levelData_) ApplyBaseLevel(levelData_->BaseLevel);
  if (levelData_ && hooks_.hud) {
    hooks_.hud->SetLevelName(levelData_->Desc);
    hooks_.hud->RefreshOptionButtons();
  }
  // The level screen outlives its islands: a timed or timeless island played before left its
  // mode line there. This island's own mode, when it gets one, writes the line anew.
  if (!gameMode_) ClearGameModeLine(ModeIsland());
  // An undo step keeps the identity the level already has in place of the one in the snapshot
  // file.
  if (!keepIdentity) levelUid_ = data.uid;
  sceneText_ = data.sceneText;
  // Both scenes from kept runs: loading the level again runs neither file again.
  environmentScene_->LoadRan(RunKeptLevelFile("maps/environment.lua").get(), "maps/environment.lua");
  levelScene_->Clear();
  if (levelData_) {
    // Usually the level file itself, just run for its tables: that run serves without reading
    // the file again.
    const std::string scene = "maps/" + levelData_->Name + ".lua";
    // The shared pointer keeps the run alive until LoadRan has finished with the raw pointer taken
    // from it.
    const std::shared_ptr<luakit::State> run = scene == file ? data.run : RunKeptLevelFile(scene);
    levelScene_->LoadRan(run.get(), scene);
  }
  SetupMapSize();
  InitGrid();

  if (data.outOfRange > 0)
    LOG_WARNING("Level " << file << ": " << data.outOfRange << " entries hold a number that is no whole 32-bit value ("
                         << data.firstOutOfRange << " first); skipped");
  int32_t unknownKinds = 0;
  for (const LevelTileEntry& e : data.tiles) {
    VDATile* t = GetTile(e.x, e.y);
    if (!t) {
      LOG_WARNING("Level " << file << ": tile (" << e.x << ", " << e.y << ") lies off the " << width_ << " x "
                           << height_ << " grid; skipped");
      continue;
    }
    // A tile without an ID keeps -1, as every level file has it; any other kind the game
    // does not know stays a free tile.
    if (e.id < -1 || e.id > kTileWaterFootprint) {
      if (unknownKinds++ == 0)
        LOG_WARNING("Level " << file << ": tile (" << e.x << ", " << e.y << ") has the unknown kind " << e.id
                             << "; such tiles stay free land");
      continue;
    }
    t->kind = e.id;
    t->edited = 0;
    t->prime = e.prime ? 1 : 0;
    t->eco = e.eco ? 1 : 0;
    t->beach = e.beach ? 1 : 0;
  }
  graph_->TilesMayHaveChanged();

  if (unknownKinds > 1) LOG_WARNING("Level " << file << ": " << unknownKinds << " tiles in all have an unknown kind");

  // A building standing on ground another building of the level already covers is left out: a
  // file that piles thousands onto one tile would otherwise slow every frame to a crawl.
  std::vector<uint8_t> covered(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
  // Counts every overlapping building while only the first is logged by name; the total follows
  // after the loop, so a bad file cannot flood the log.
  int32_t stacked = 0;
  auto skipStacked = [&](const LevelBuildingEntry& e) {
    if (stacked++ == 0)
      LOG_WARNING("Level " << file << ": building " << e.name << " at (" << e.x << ", " << e.y
                           << ") stands on ground another building covers; skipped");
  };
  for (const LevelBuildingEntry& e : data.buildings) {
    // Tested before covered is indexed with the corner, since a corner off the grid would read
    // outside the array.
    if (!GetTile(e.x, e.y)) {
      LOG_WARNING("Level " << file << ": building " << e.name << " at (" << e.x << ", " << e.y
                           << ") lies off the grid; skipped");
      continue;
    }
    // The corner is part of every footprint: a building on covered ground goes before it is made.
    if (covered[static_cast<size_t>(e.x + e.y * width_)] != 0) {
      skipStacked(e);
      continue;
    }
    // The building has to be made before the remaining tests, because its width and height are
    // known only from the object. On a skip the unique_ptr simply drops it.
    std::unique_ptr<VDABuilding> b = CreateBuilding(e.name, this);
    if (!b) {
      LOG_WARNING("Level " << file << ": no building named " << e.name << "; skipped");
      continue;
    }
    // The corner is known to lie on the grid, so only the far edges are left to test: on a grid 96
    // wide, a building of width 4 at x = 94 needs 98 columns and is skipped.
    if (e.x + b->width > width_ || e.y + b->height > height_) {
      LOG_WARNING("Level " << file << ": building " << e.name << " at (" << e.x << ", " << e.y
                           << ") reaches over the edge of the grid; skipped");
      continue;
    }
    bool free = true;
    // The whole footprint is tested before any tile of it is marked, so a skipped building leaves
    // no covered tiles behind to push out later ones.
    for (int32_t y = e.y; y < e.y + b->height && free; ++y)
      for (int32_t x = e.x; x < e.x + b->width && free; ++x) free = covered[static_cast<size_t>(x + y * width_)] == 0;
    if (!free) {
      skipStacked(e);
      continue;
    }
    for (int32_t y = e.y; y < e.y + b->height; ++y)
      for (int32_t x = e.x; x < e.x + b->width; ++x) covered[static_cast<size_t>(x + y * width_)] = 1;
    // The position is set before the building joins the lists, as the land, eco and connection
    // steps below work from where it stands.
    b->SetPosition(e.x, e.y);
    VDABuilding* placed = AddBuilding(std::move(b));
    // AddBuilding leaves this call out while loading_ is set, so it is made here.
    placed->SetUniqueId(0);
    placed->StartConstruction(true);
    placed->CountPrimeLandTiles();
    placed->ApplyEcoArea();
    placed->RefreshConnectionCount();
    // Undoes what AddBuilding set: outside the editor it flags a building as placed, and those
    // that come from the file are not to carry that flag.
    placed->placed = false;
  }

  if (stacked > 1) LOG_WARNING("Level " << file << ": " << stacked << " buildings in all overlap others; skipped");

  // Until here AddBuilding skipped the occupancy rebuild for each building; it is done once below
  // for all of them.
  loading_ = false;
  ClearSelection();
  // Footprints marked before the ways are shaped, so roads join walk-on buildings.
  for (VDABuilding* b : buildingList_) b->ApplyTileMarks();
  // Counted a second time, because the first count ran while later buildings of the file were not
  // there yet.
  for (VDABuilding* b : buildingList_) b->RefreshConnectionCount();
  // InitGrid shaped the grid while all its tiles were still fresh; the kinds and marks set since
  // then call for another pass.
  RefreshAllTileSprites();
  RebuildOccupancyGrid();
  // The previous level's tourists leave their slots.
  RefreshPortraits();
  RebuildRoadNetwork(true);
  UpdateServiceCoverage(false);
  if (snapshotStep) {
    camera_ = snapshots.keptCamera;
    snapshots.lastStepResult = 1;
  }
  if (snapshots.resetHistory && snapshots.resetUndo) snapshots.resetUndo();
  return true;
}

// Writes the level's tiles, buildings and scene text. For a snapshot step the level keeps its own
// name although another file is written, and an undo step also keeps its identity.
bool VDAGlade::Save(const std::string& file) {
  LevelSnapshotState& snapshots = LevelSnapshots();
  const bool snapshotStep = snapshots.restoreFromSnapshot;
  const bool keepIdentity = snapshotStep && snapshots.undoSnapshot;
  snapshots.restoreFromSnapshot = false;
  levelName_ = snapshotStep ? snapshots.keptLevelName : file;
  LevelFileData data;
  // A new identity for every save of the level, never 0, which stands for a file without one.
  if (!keepIdentity) {
    do {
      levelUid_ = std::rand();
    } while (levelUid_ == 0);
  }
  data.uid = levelUid_;
  // Tiles are collected column by column, so the entries come out ordered by x and then y, unlike
  // the row order in memory.
  for (int32_t x = 0; x < width_; ++x)
    for (int32_t y = 0; y < height_; ++y) {
      const VDATile& t = tiles_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
      // Any kind other than free land is kept, unknown ones included, so a save never turns a
      // tile the game does not know into free land.
      if (t.prime || t.eco || t.beach || t.kind != kTileWalk)
        data.tiles.push_back(LevelTileEntry{t.kind, x, y, t.prime != 0, t.eco != 0, t.beach != 0});
    }
  // The whole building list, finished or not: one flagged within this frame is still the
  // level's until the removal pass takes it.
  for (const VDABuilding* b : buildingList_) data.buildings.push_back(LevelBuildingEntry{b->name, b->tileX, b->tileY});
  data.sceneText = sceneText_;
  if (!WriteLevelFile(file, data)) {
    LOG_ERROR("Unable to save level " << file << "; the old file is kept");
    if (snapshotStep) snapshots.lastStepResult = 0;
    return false;
  }
  if (snapshotStep) snapshots.lastStepResult = 1;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Objects

VDABuilding* VDAGlade::AddBuilding(std::unique_ptr<VDABuilding> building) {
  // Takes ownership and returns a plain pointer that is valid until the building is removed; null
  // in gives null out. The position should be set beforehand, because outside a load the occupancy
  // grid is rebuilt from it right here.
  if (!building) return nullptr;
  VDABuilding* b = building.get();
  owned_.push_back(std::move(building));
  b->handle = buildingHandles_.Add(b);
  buildingList_.push_back(b);
  drawList_.push_back(b);
  if (!loading_) b->SetUniqueId(0);
  b->placed = !IsEditorOpen();
  buildingsDirty_ = drawListDirty_ = true;
  graph_->TilesMayHaveChanged();
  b->RecordPurchase();
  if (!loading_) RebuildOccupancyGrid();
  return b;
}

// Compares addresses only and never looks into the object, so it can also be asked about a pointer
// whose building is already gone.
bool VDAGlade::HasBuilding(const VDABuilding* building) const {
  return std::find(buildingList_.begin(), buildingList_.end(), building) != buildingList_.end();
}

void VDAGlade::RemoveBuilding(VDABuilding* building) {
  if (!HasBuilding(building)) return;
  if (updating_) {
    // Lists are not changed under a running frame: the removal pass takes it.
    building->removed = true;
    return;
  }
  RemoveBuildingNow(building);
}

// Takes the building out for good, at once. The plain pointer lists are cleared first, then the
// tiles and occupancy, and the owner hands it to the deleter last, so nothing still points to it
// when the deleter frees it.
void VDAGlade::RemoveBuildingNow(VDABuilding* building) {
  selection_.erase(std::remove(selection_.begin(), selection_.end(), building), selection_.end());
  hover_.erase(std::remove(hover_.begin(), hover_.end(), building), hover_.end());
  pointerList_.erase(std::remove(pointerList_.begin(), pointerList_.end(), building), pointerList_.end());
  buildingList_.erase(std::remove(buildingList_.begin(), buildingList_.end(), building), buildingList_.end());
  drawList_.erase(std::remove(drawList_.begin(), drawList_.end(), building), drawList_.end());
  building->ClearTileMarks();
  if (!loading_) RebuildOccupancyGrid();
  buildingHandles_.Release(building->handle);
  // Read before the building is handed over. Losing a building that needs or gives staff changes
  // the service coverage; for others recounting the totals is enough.
  const bool coverage = building->NeedsStaff() || building->IsStaffSource();
  auto it = std::find_if(owned_.begin(), owned_.end(), [building](const auto& p) { return p.get() == building; });
  if (it != owned_.end()) {
    deleter_.DeleteLater(std::move(*it));
    owned_.erase(it);
  }
  if (coverage)
    UpdateServiceCoverage(true);
  else
    RecountTotals(true);
  buildingsDirty_ = drawListDirty_ = true;
  graph_->TilesMayHaveChanged();
  // The tool's valid area and its target follow the island.
  if (brush_) brush_->OnBuildingRemoved();
}

// Each call takes the front building out of the list, which is what ends the loop. It does not
// look at updating_, so it belongs outside the update of a frame.
void VDAGlade::RemoveAllBuildings() {
  while (!buildingList_.empty()) RemoveBuildingNow(buildingList_.front());
  deleter_.Flush();
}

// Rebuilt in full rather than patched. Flagged buildings are left out, so look-ups stop finding
// them from the next rebuild on; where two overlap, the later one in the list holds the tile.
void VDAGlade::RebuildOccupancyGrid() {
  occupancy_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), nullptr);
  for (VDABuilding* b : buildingList_) {
    if (b->removed) continue;
    for (int32_t y = b->tileY; y < b->tileY + b->height; ++y)
      for (int32_t x = b->tileX; x < b->tileX + b->width; ++x)
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
          occupancy_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = b;
  }
}

// Does its work only after something marked the buildings as changed, or when forced, so it is
// cheap to call often.
void VDAGlade::RefreshBuildingStates(bool force) {
  if (force) buildingsDirty_ = true;
  if (!buildingsDirty_) return;
  // Cleared before the work, so a change made during it is kept for the next call.
  buildingsDirty_ = false;
  // Two passes on purpose: all marks are cleared before any are set, so one building's clearing
  // cannot wipe what a neighbour has just marked. The paths come after, since they depend on the
  // finished marks.
  for (VDABuilding* b : buildingList_) b->ClearTileMarks();
  for (VDABuilding* b : buildingList_)
    if (b->KeepsTileMarks()) b->ApplyTileMarks();
  graph_->ResolveAllPaths();
  VDABuilding* current = CurrentBuilding();
  if (current && current->NeedsStaff() && !current->IsStaffSource()) current->UpdateStaffPath(false);
}

void VDAGlade::UpdateObjects(float dt) {
  // While this is set, RemoveBuilding only flags and Load does not flush the deleter. Load can
  // still empty the list from within an Update, which is why the loop tests the size again before
  // each step.
  updating_ = true;
  // Walked by index from the last: members added meanwhile are not updated this frame, and
  // none is taken out until the removal pass.
  for (size_t i = buildingList_.size(); i-- > 0;)
    if (i < buildingList_.size()) buildingList_[i]->Update(dt);
  // Must be off before the removal pass, which really changes the lists and frees the objects.
  updating_ = false;
  RemoveDeadObjects();
}

// Goes from the end, so erasing one entry does not shift those still to be visited. A flagged
// building stays until its fade value has reached zero, which can take many frames.
void VDAGlade::RemoveDeadObjects() {
  for (size_t i = buildingList_.size(); i-- > 0;) {
    VDABuilding* b = buildingList_[i];
    if (b->removed && b->fadeValue <= 0.0f) RemoveBuildingNow(b);
  }
  deleter_.Flush();
  RebuildRoadNetwork(false);
}

// ---------------------------------------------------------------------------------------------
// Look-ups

VDABuilding* VDAGlade::GetBuildingAt(int32_t x, int32_t y, bool lookupFilter, bool clickableFilter) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
  VDABuilding* found = nullptr;
  if (!occupancy_.empty()) {
    found = occupancy_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
  } else {
    // Used while the occupancy grid is empty, as it is during a load. The draw list is searched
    // from its end, so of several overlapping buildings the one added last is found, unless the
    // list has been sorted since.
    for (size_t i = drawList_.size(); i-- > 0 && !found;) {
      VDAObject* o = drawList_[i];
      if (o->kind == kObjectBuilding && x >= o->tileX && y >= o->tileY && x < o->tileX + o->width &&
          y < o->tileY + o->height)
        found = static_cast<VDABuilding*>(o);
    }
  }
  if (!found) return nullptr;
  // A building that fails a requested filter gives null; the search does not go on to another one
  // on the same tile.
  if ((lookupFilter && !found->IsLookupTarget()) || (clickableFilter && !found->IsClickable())) return nullptr;
  return found;
}

// True as soon as one building of that name stands complete: flagged, unfinished and half
// demolished ones do not meet the requirement, and neither does an upgrade under another name.
bool VDAGlade::CheckBuildingReq(std::string_view name) const {
  for (const VDABuilding* b : buildingList_)
    if (SameText(b->name, name) && !b->removed && !b->constructing && !b->demolishing) return true;
  return false;
}

int32_t VDAGlade::GetBuildingCount(std::string_view name, std::string_view typeName, bool finishedOnly,
                                   bool includeUpgrades) const {
  // -1 stands for no type given, and the type >= 0 test below then keeps it from matching
  // anything.
  const int32_t type = typeName.empty() ? -1 : BuildingTypeFromString(typeName);
  int32_t count = 0;
  for (const VDABuilding* b : buildingList_) {
    if (b->removed || (finishedOnly && (b->constructing || b->demolishing))) continue;
    // The name, type and upgrade tests are alternatives, so giving both a name and a type counts
    // buildings that meet either. One that meets several still counts once, and with both texts
    // empty the result is 0.
    if ((!name.empty() && SameText(b->name, name)) || (type >= 0 && b->type == type) ||
        (includeUpgrades && !name.empty() && GetBuildingData().IsSameOrUpgradeOf(name, b->name)))
      ++count;
  }
  return count;
}

// Includes buildings still under construction or being demolished, and upgrades of the named one.
int VDAGlade::CountStanding(std::string_view name) const { return GetBuildingCount(name, "", false, true); }

bool VDAGlade::GetBuildingsByName(std::string_view name, std::vector<VDABuilding*>& out, bool workingOnly,
                                  bool includeUpgrades) const {
  // The list is added to, not cleared, so results of several calls can be gathered in one; the
  // return value tells whether this call added any.
  const size_t before = out.size();
  for (VDABuilding* b : buildingList_) {
    if (b->removed || (workingOnly && !b->Works())) continue;
    if (SameText(b->name, name) || (includeUpgrades && GetBuildingData().IsSameOrUpgradeOf(name, b->name)))
      out.push_back(b);
  }
  return out.size() > before;
}

bool VDAGlade::GetBuildingsOfType(int32_t type, std::vector<VDABuilding*>& out, bool workingOnly) const {
  const size_t before = out.size();
  for (VDABuilding* b : buildingList_)
    if (!b->removed && b->type == type && (!workingOnly || b->Works())) out.push_back(b);
  return out.size() > before;
}

bool VDAGlade::GetBuildingsOfTypeName(std::string_view typeName, std::vector<VDABuilding*>& out,
                                      bool workingOnly) const {
  return GetBuildingsOfType(BuildingTypeFromString(typeName), out, workingOnly);
}

bool VDAGlade::GetBuildingsByJob(std::string_view jobName, std::vector<VDABuilding*>& out) const {
  const size_t before = out.size();
  const int32_t job = JobKindFromString(jobName);
  for (VDABuilding* b : buildingList_)
    if (b->staffKind == job) out.push_back(b);
  return out.size() > before;
}

// Finds buildings whose footprint touches the rectangle, both corners included. One at x = 4 with
// width 3 covers 4 to 6: a rectangle from x = 6 meets it, one from x = 7 does not.
bool VDAGlade::GetBuildingsInRect(std::vector<VDABuilding*>& out, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                  bool lookupFilter, bool clickableFilter) const {
  const size_t before = out.size();
  for (VDABuilding* b : buildingList_) {
    if (b->removed || (lookupFilter && !b->IsLookupTarget()) || (clickableFilter && !b->IsClickable())) continue;
    if (b->tileX <= x1 && b->tileX + b->width - 1 >= x0 && b->tileY <= y1 && b->tileY + b->height - 1 >= y0)
      out.push_back(b);
  }
  return out.size() > before;
}

// Picks the working staff source with the shortest path to the building, not the shortest straight
// line. Without a reachable one the result and *source are null, and outA and outB keep what they
// held.
VDABuilding* VDAGlade::NearestBuilding(const std::vector<VDABuilding*>& list, VDABuilding& building,
                                       VDABuilding** source, TilePos* outA, TilePos* outB) {
  VDABuilding* best = nullptr;
  // Starting at the no-path cost shuts out candidates at or above it. The comparison is strict, so
  // of two equally near ones the earlier in the list wins.
  int32_t bestDistance = VDAPath::kNoPathCost;
  for (VDABuilding* candidate : list) {
    if (candidate == &building || !candidate->Works() || !candidate->IsStaffSource() || !candidate->CanStaff(building))
      continue;
    TilePos a, b;
    const int32_t d = building.PathDistanceTo(*candidate, true, &a, &b);
    if (d < 0 || d >= bestDistance) continue;
    bestDistance = d;
    best = candidate;
    if (outA) *outA = a;
    if (outB) *outB = b;
  }
  if (source) *source = best;
  return best;
}

int32_t VDAGlade::TotalGold() const {
  int32_t total = 0;
  for (const VDABuilding* b : buildingList_)
    if (!b->removed) total += b->GetCost("Gold");
  return total;
}

VDABuilding* VDAGlade::CurrentBuilding() const {
  // Only the first selected object counts; the kind test is what makes the cast below valid.
  if (selection_.empty() || selection_.front()->kind != kObjectBuilding) return nullptr;
  return static_cast<VDABuilding*>(selection_.front());
}

// ---------------------------------------------------------------------------------------------
// What the buildings ask

VDAResource& VDAGlade::Resources() const { return resources_ ? *resources_ : GetResource(); }

int32_t VDAGlade::GoldCount() const { return Resources().GetResourceC("Gold"); }

int VDAGlade::PlayerLevel() const { return shell::PlayerLevel(); }

void VDAGlade::AddEventLocalized(const std::string& kind, const std::string& clickScript, const std::string& textKey,
                                 const std::string& paramKey, const std::string& icon) {
  // The notice takes its arguments in another order than this method does: the click script comes
  // last there.
  if (hooks_.notices) hooks_.notices->PostNotice(kind, textKey, paramKey, icon, clickScript);
}

void VDAGlade::AddEvent(const std::string& kind, const std::string& clickScript, const std::string& text,
                        const std::string& icon) {
  // Uses the same call as the localized form, with the text in the key's place and an empty
  // parameter.
  if (hooks_.notices) hooks_.notices->PostNotice(kind, text, "", icon, clickScript);
}

// Research and consultant events feed the display and the goals, which the island reaches only
// once they exist.
// HUD: the option offering the blueprint's building counts down, and lights up once it is done.
void VDAGlade::OnResearchProgress(const BLUEPRINT_DATA& blueprint, float fraction) {
  if (hooks_.hud) hooks_.hud->SetOptionResearchProgress(blueprint.Name, fraction);
}
void VDAGlade::OnResearchComplete(const BLUEPRINT_DATA& blueprint) {
  // The goals are told before the display is looked for, so research counts toward them even with
  // no HUD attached.
  if (goalManager_) BlueprintGoals(*goalManager_, blueprint.Name);
  if (!hooks_.hud) return;
  hooks_.hud->RefreshOptionButtons();
  hooks_.hud->HighlightOptionButton(blueprint.Name);
}
void VDAGlade::OnConsultant(const CONSULTANT_DATA& consultant, bool hired) {
  if (goalManager_) ConsultantGoals(*goalManager_, consultant.Name, hired);
}

void VDAGlade::RunConsole(const std::string& line) { econ::RunScript(line); }
