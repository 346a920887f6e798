// The island of the running level: its tile grid and level file, the buildings standing on it
// with their look-ups, the road network and the services and totals built on them.
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/base/lifetime/deferred_deleter.h"
#include "engine/core/base/lifetime/handle_pool.h"
#include "engine/core/base/math/math_counter.h"
#include "game/tables/building_data.h"
#include "game/economy/economy_hooks.h"
#include "game/world/glade_goals.h"
#include "game/world/glade_view.h"
#include "game/world/island_frame.h"
#include "game/world/island_hooks.h"
#include "game/world/island_input_links.h"
#include "game/world/road_network.h"

namespace background {
class BGScene;
}

class VDABrush;
class VDABuilding;
struct BuildingStatFactors;
class VDACritter;
class VDATrash;
class VDAPlant;
class EventCarDispatch;
class VDAGraph;
class VDATextFX;
class VDAPath;
class VDAResource;
class VDAConsultantManager;
class VDAGameStats;
class VDAGameRMS;
class IslandSaveBook;
struct lua_State;
class StatsSource;
struct VDA_LEVEL_DATA;
class VDAGameMode;
class VDAGoalManager;
class VDAGoalHost;
class VDAModeIsland;
class VDAStatistics;
class VDABlueprints;
class VDATrophies;
class SpriteBatch;
class GladeEconomyAdapters;
class VDAObjectSelection;
namespace ui {
class UISprite;
}

// The statistics book reads the island through a small adapter (glade_stats.cpp): the book's
// counter names and the buildings' statistic names cannot share one translation unit.
class VDAGlade : public GladeView, public BuildingCounter, public VDAIslandHooks {
 public:
  static constexpr float kMapSize = 3.0f;
  // The pointer this close to a screen edge (in pixels) scrolls the island that way.
  static constexpr float kEdgeScrollPixels = 32.0f;
  static constexpr int32_t kJobKinds = 6;
  // The display's portrait slots.
  static constexpr int32_t kPortraitSlots = 12;

  VDAGlade();
  ~VDAGlade() override;
  VDAGlade(const VDAGlade&) = delete;
  VDAGlade& operator=(const VDAGlade&) = delete;

  // GladeView.
  int32_t GridWidth() const override { return width_; }
  int32_t GridHeight() const override { return height_; }
  VDATile* Tiles() override { return tiles_.empty() ? nullptr : tiles_.data(); }
  math::Vec2 TileSize() const override { return tileSize_; }
  math::Vec2 CameraPosition() const override { return camera_; }
  const std::vector<VDAObject*>& HoverList() const override { return hover_; }
  const std::vector<VDAObject*>& SelectionList() const override { return selection_; }

  // What the statistics book reads.
  StatsSource& AsStatsSource() { return *statsSource_; }
  int32_t GoldCount() const;

  // What the economy's stores tell the island.
  void AddEventLocalized(const std::string& kind, const std::string& clickScript, const std::string& textKey,
                         const std::string& paramKey, const std::string& icon) override;
  void AddEvent(const std::string& kind, const std::string& clickScript, const std::string& text,
                const std::string& icon) override;
  void OnResearchProgress(const BLUEPRINT_DATA& blueprint, float fraction) override;
  void OnResearchComplete(const BLUEPRINT_DATA& blueprint) override;
  void OnConsultant(const CONSULTANT_DATA& consultant, bool hired) override;
  void UpdateServiceCoverage() override { UpdateServiceCoverage(true); }
  void AddConsultantCost(int32_t gold) override;
  VDAConsultantManager& Consultants() { return *consultants_; }

  // BuildingCounter.
  int CountStanding(std::string_view name) const override;

  // Grid.
  // The grid size for a screen: trunc(3 / tile) columns and one row more than trunc(3 / tile)
  // rows, the quotients taken in 32-bit float as the tile size is.
  static void GridSizeFor(int32_t screenWidth, int32_t screenHeight, int32_t& width, int32_t& height);
  void InitGrid();
  bool SetTileKind(int32_t x, int32_t y, int32_t kind, bool edited);
  bool IsTileBlocked(int32_t x, int32_t y, bool ignoreBuildings) const;
  void CountLand(bool current, bool atStart);
  void UpdateTileSprites(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void RefreshAllTileSprites();
  int32_t RoadShape(int32_t x, int32_t y) const;
  // Inline: a save copies it for every tile.
  int32_t GroundVariant(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return groundVariant_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
  }
  // Every tile's ground variant, row by row (GroundVariant of each tile of the grid).
  const std::vector<int32_t>& GroundVariants() const { return groundVariant_; }
  std::string RoadPrefix() const;
  bool WorldToTile(const math::Vec2& position, int32_t& x, int32_t& y) const;

  // The backdrops below and above the island: the sea around every island and the level's own.
  background::BGScene& EnvironmentScene() { return *environmentScene_; }
  background::BGScene& LevelScene() { return *levelScene_; }
  // Both backdrops' grids sized to cover the 3 x 3 screens of the map in cells of 512 pixels.
  void SetupMapSize();

  // Level file.
  bool Load(const std::string& file);
  bool Save(const std::string& file);
  const std::string& LevelName() const { return levelName_; }
  int32_t LevelUid() const { return levelUid_; }
  const VDA_LEVEL_DATA* LevelData() const { return levelData_; }
  // Marks the island as holding the player's game (the level start ran, or a saved island was
  // restored); only then does leaving the level write it into the profile.
  void MarkStarted() { started_ = true; }
  bool IsStarted() const { return started_; }

  // Objects.
  VDABuilding* AddBuilding(std::unique_ptr<VDABuilding> building);
  void RemoveBuilding(VDABuilding* building);
  void RemoveAllBuildings();
  VDABuilding* Resolve(util::Handle<VDABuilding> handle) const { return buildingHandles_.Resolve(handle); }
  util::HandlePool<VDAObject>& ObjectHandles() { return objectHandles_; }
  bool HasBuilding(const VDABuilding* building) const;
  const std::vector<VDABuilding*>& Buildings() const { return buildingList_; }
  const std::vector<VDAObject*>& DrawList() const { return drawList_; }
  void RebuildOccupancyGrid();
  void RefreshBuildingStates(bool force);
  // The buildings' frame, from the last to the first, then the removal pass.
  void UpdateObjects(float dt);
  void RemoveDeadObjects();
  bool IsUpdating() const { return updating_; }

  // Look-ups.
  VDABuilding* GetBuildingAt(int32_t x, int32_t y, bool lookupFilter = false, bool clickableFilter = false) const;
  bool CheckBuildingReq(std::string_view name) const;
  int32_t GetBuildingCount(std::string_view name, std::string_view typeName, bool finishedOnly,
                           bool includeUpgrades) const;
  bool GetBuildingsByName(std::string_view name, std::vector<VDABuilding*>& out, bool workingOnly,
                          bool includeUpgrades) const;
  bool GetBuildingsOfType(int32_t type, std::vector<VDABuilding*>& out, bool workingOnly) const;
  bool GetBuildingsOfTypeName(std::string_view typeName, std::vector<VDABuilding*>& out, bool workingOnly) const;
  bool GetBuildingsByJob(std::string_view jobName, std::vector<VDABuilding*>& out) const;
  bool GetBuildingsInRect(std::vector<VDABuilding*>& out, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                          bool lookupFilter, bool clickableFilter) const;
  VDABuilding* NearestBuilding(const std::vector<VDABuilding*>& list, VDABuilding& building, VDABuilding** source,
                               TilePos* outA, TilePos* outB);
  int32_t TotalGold() const;
  VDABuilding* CurrentBuilding() const;

  // Services, workers and ways.
  void UpdateServiceCoverage(bool notify);
  void RecountTotals(bool notify);
  void RefreshDecor();
  void CountWorkers(int32_t& total, int32_t* free, std::vector<VDABuilding*>* workshops) const;
  bool CheckAvailableWorkers(int32_t n, bool freeOnly) const;
  bool CheckStaffingReq(std::string_view jobName) const;
  bool GetBuildSites(std::vector<VDABuilding*>& out) const;
  void AssignWorkers();
  void RefreshAtmCoverage();
  void OnMapChanged(bool assignWorkers, bool any);
  VDARoadNetwork& RoadNetwork() { return *roadNetwork_; }
  void RebuildRoadNetwork(bool force);
  bool IsBuildingConnected(const VDABuilding& building, bool layerOne, bool layerTwo);
  // Road steps from the nearest border tile of source to every tile (-1: not reached), over
  // the same ways paths take; one search answers every building's distance to that source.
  void DistanceField(const VDABuilding& source, std::vector<int32_t>& field);
  // The road distance PathDistanceTo(source, true) gives, read from the source's field.
  int32_t DistanceFromField(const VDABuilding& building, const VDABuilding& source,
                            const std::vector<int32_t>& field) const;
  // Popularity from fun and refreshment.
  static int32_t PopularityOf(int32_t fun, int32_t refreshment);

  // What the buildings ask of the island.
  bool IsEditorOpen() const { return editorOpen_; }
  void SetEditorOpen(bool open) { editorOpen_ = open; }
  bool IsLoading() const { return loading_; }
  bool IsLevelComplete() const { return complete_; }
  VDAGraph& Graph() { return *graph_; }
  VDAResource& Resources() const;
  void SetResources(VDAResource* resources) { resources_ = resources; }
  IslandHooks& Hooks() { return hooks_; }
  // The work cars on the island, in critter-list order.
  std::vector<WorkCarView*>& WorkCars() { return workCars_; }
  // Counts Gold spent on buildings in the running statistics period.
  void AddBuildingExpense(int32_t gold);
  // Counts a building's takings in the running statistics period, by the kind of building.
  enum class IncomeKind { kLodging, kAttraction, kEatery, kOther };
  void AddIncome(IncomeKind kind, int32_t gold);
  // The profile's statistics (income, and sales by kind) count it too; and they start the level
  // afresh, knowing its record, when it starts or comes back.
  void CountIncome(IncomeKind kind, int32_t gold);
  void StatisticsNewMap();
  void AddRoadExpense(int32_t gold);
  VDAGameStats& Stats() { return *stats_; }
  const VDAGameStats& Stats() const { return *stats_; }
  VDATextFX& TextFx() { return *textFx_; }
  void RefreshStats();
  int PlayerLevel() const override;
  // Runs a console line (the interface scripts' building panel).
  void RunConsole(const std::string& line);
  int32_t PendingTrophy() const { return pendingTrophy_; }
  void SetPendingTrophy(int32_t id) { pendingTrophy_ = id; }

  // ---- Clock, frame, camera and drawing (glade_update.cpp, glade_camera.cpp, glade_render.cpp,
  // glade_economy.cpp) ----
  static constexpr int32_t kDefaultSpeed = 2;
  virtual void Update(float dt);
  static float SpeedFactor(int32_t speed);
  void SetGameSpeed(int32_t speed);
  void ToggleGameSpeed();
  int32_t GetGameSpeed() const { return gameSpeed_; }
  float GetTimeOfDay() const;
  // Game seconds since the level began.
  float LevelSeconds() const;
  int32_t Day() const { return day_; }
  int32_t UnitsToday() const { return unitsToday_; }
  // The share of the running time unit passed (0..1), and the clock set again from a saved
  // island; values out of range are brought into it.
  float UnitProgress() const;
  void RestoreClock(float unitProgress, int32_t unitsToday, int32_t day);
  bool IsPaused() const { return paused_; }
  // Held from outside while its updates do not run (the game screen's pause): its objects stop
  // (the construction noise with them) and go on when it is let go, unless the island's own pause
  // still holds them.
  void SetHeld(bool held);
  // The tester's profile was current when the island was made: its scores are not submitted.
  void SetCheatEnabled(bool on) { cheatEnabled_ = on; }
  bool IsCheatEnabled() const { return cheatEnabled_; }
  void StartNewDay();
  void StartNewDayInternal();
  void OnLevelComplete(const std::string& nextLevel);
  bool CheckLevelCompletion();
  void OnLevelSummaryComplete();
  // The stage summary's way on; other callers know it as StopLevel.
  void StartStage(int32_t stage);
  void StopLevel(int32_t stage) { StartStage(stage); }
  void ShowStageSummary(int32_t stage);
  // The saved island's tutorial state that holds the stage whose summary waits for the player
  // (plus one; 0 while none waits): an island left under it shows it again when resumed.
  static constexpr const char* kStageSummaryState = "stage summary";
  // The stage whose summary now waits, or -1 for none.
  void NoteWaitingStageSummary(int32_t stage);
  void SetPendingResult(int32_t id, bool force);
  bool ShowPendingTrophy(float dt);
  void PauseObjects();
  void ResumeObjects();
  void RegrowJungle();
  IslandFrameHooks& FrameHooks() { return frameHooks_; }
  // The economy the frame drives; each may be null (its steps skipped). UseGlobalEconomy wires the
  // game's own stores.
  void SetEconomy(VDAStatistics* statistics, VDABlueprints* blueprints, VDATrophies* trophies);
  void UseGlobalEconomy();
  VDABlueprints* Blueprints() const { return blueprints_; }
  VDAStatistics* Statistics() const { return statistics_; }
  VDATrophies* Trophies() const { return trophies_; }
  void SetGameMode(std::unique_ptr<VDAGameMode> mode);
  VDAGameMode* GameMode() const { return gameMode_.get(); }
  void SetGoalManager(std::unique_ptr<VDAGoalManager, GoalManagerDeleter> goals);
  VDAGoalManager* Goals() const { return goalManager_.get(); }
  VDAGoalHost& GoalHost();
  VDAModeIsland& ModeIsland();
  // ---- levels: the player level a level opens at and the goals it starts with (glade_goals.cpp)
  // Profile value 32 and the widgets gated by player level, both at that level.
  static void ApplyBaseLevel(int32_t level);
  // The level's goal group selected (afresh: its goals from BaseLevel on reset), the player level
  // refreshed from the goals; nothing without a goal manager, a level record or in sandbox mode.
  void StartLevelGoals(bool fresh);
  // A restored island left after meeting every goal but before its end: it ends now.
  void EndIfGoalsWereMet();
  // The level the goals named when the level was completed; empty before.
  const std::string& NextLevel() const { return nextLevel_; }

  // Camera: the view's top-left world position, kept within [0, 2] on both axes.
  void UpdateCamera(float dt);
  // edges: the pointer at a screen edge may scroll, unless it stands over the HUD; keys: the arrows.
  void EdgeScroll(float dt, bool edges, bool keys);
  // The frame's window hook; without one (logged once) a focused window with the pointer inside.
  IslandWindow& Window() const;
  void CameraGlide(float dt);
  void SnapCamera();
  void SetCameraTarget(const math::Vec2& position);
  void CenterOnTile(int32_t x, int32_t y);
  void GoToPos(int32_t x, int32_t y) { CenterOnTile(x, y); }
  void SetCameraPosition(const math::Vec2& position);
  math::Vec2 ScrollTarget() const { return scrollTarget_; }
  bool IsGliding() const { return gliding_; }
  void SetCameraEnabled(bool on) { cameraEnabled_ = on; }
  // Left, right, up, down.
  std::array<bool, 4> EdgeFlags() const { return edges_; }
  math::Vec2 MousePosition() const { return mousePos_; }
  void SetMousePosition(const math::Vec2& position) { mousePos_ = position; }
  static math::Vec2 SnapToPixel(const math::Vec2& position);
  void TrackHover();

  // Drawing.
  virtual void Render();
  // The display over the island, and the markers of the debug view.
  virtual void RenderInterface();
  virtual void RenderDebug();
  void RenderGround();
  bool ToggleRenderSpecialTiles() { return renderSpecialTiles_ = !renderSpecialTiles_; }
  // Roads and jetties, markers, the tool's overlays; filled by the last Render.
  const SpriteBatch* GroundBatch(int32_t i) const { return groundBatches_[static_cast<size_t>(i)].get(); }
  void VisibleRange(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const;

  // Input, selection and tools (glade_input.cpp). The in-game state forwards its keyboard and
  // mouse events here; positions are fractions of the game area.
  void OnMouseDown(int button, const math::Vec2& position);
  void OnMouseUp(int button, const math::Vec2& position);
  void OnMouseMove(const math::Vec2& previous, const math::Vec2& current);
  void OnMouseHeld(int button, const math::Vec2& position);
  void OnMouseWheel(int a, int b);
  void OnMouseEnter();
  void OnMouseLeave();
  void OnKeyDown(int key);
  void OnKeyHeld(int key);
  void ResetMouseState();
  bool SelectObject(VDAObject* object);
  void DeselectObject(VDAObject* object, bool notify, bool pointerToo);
  void ClearSelection(bool silent = false);
  bool IsSelected(const VDAObject* object) const;
  bool HandleClick(int button, const math::Vec2& position);
  VDAObject* FindClickableAt(const math::Vec2& world) const;
  // The building the player sees at a world position: the frontmost whose image is hit, else the
  // one whose footprint holds the tile.
  VDABuilding* BuildingSeenAt(const math::Vec2& world) const;
  VDAObject* GetSelectedCritter() const;
  void SetBrush(std::unique_ptr<VDABrush> brush);
  void ClearBrush();
  VDABrush* Brush() const { return brush_.get(); }
  // The tool's frame; a finished tool is deleted after it.
  void UpdateBrush(float dt);
  // The tool places what it holds; it is deleted only after that, should it be dropped meanwhile.
  void ApplyBrush();
  void DropBrush();
  void StartTilling();
  void Plant(const std::string& crop);
  void SetChopWoodBrush();
  void SetHarvestBrush();
  void SetUprootBrush();
  void SetClearRoadBrush();
  void SetDestroyBrush();
  void SetRoadBrush();
  void BuildBuilding(const std::string& name);
  void PlantJungles(const std::string& name);
  void ApplyTillArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void ApplyUprootArea(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void StartEditor();
  void StartBuildingEditor();
  void StopEditor();
  bool IsButtonDown() const { return buttonDown_; }
  bool IsDragging() const { return dragging_; }
  const std::vector<VDAObject*>& PointerList() const { return pointerList_; }
  IslandInputLinks& InputLinks() { return inputLinks_; }

  // Totals.
  int32_t population = 0;
  int32_t capacity = 0;
  int32_t occupancyTotal = 0;
  int32_t funTotal = 0;
  int32_t refreshmentTotal = 0;
  int32_t ecoTotal = 0;
  int32_t pollutionTotal = 0;
  int32_t popularity = 0;
  int32_t trashCount = 0;
  std::array<int32_t, kJobKinds> staffSupply{};
  std::array<int32_t, kJobKinds> staffDemand{};
  std::array<float, kJobKinds> staffFactor{};
  int32_t startLand = 0, startJungle = 0, currentLand = 0, currentJungle = 0;
  bool overpopulationWarned = false;

  // Saved islands: what a restore sets again (glade_save.cpp).
  std::string winMessage;
  int32_t startEco = 0, startPollution = 0;
  void SetGroundVariant(int32_t x, int32_t y, int32_t variant);
  // A restore adds and removes buildings one by one: their coverage and totals wait until it
  // ends, when one recount sees the whole island.
  void SetLoading(bool on);
  // Level start and the profile (glade_start.cpp). The book binds the island to the game's
  // profile store; without one the island neither restores nor saves.
  void AttachSaveBook(VDAGameRMS* store);
  IslandSaveBook* SaveBook() const { return saveBook_.get(); }
  void LoadFromRMS();
  void SetupLevelStart(bool fresh);
  void SaveToRMS();
  // Tourists placed in the lodgings at the start; the count placed.
  int32_t PopulateStart(int32_t count);
  void CenterCameraOnStart();
  // Places one start tourist on the tile with the lodging as its home; false when none could
  // be made. Set by the critters; without it nobody is placed.
  std::function<bool(int32_t x, int32_t y, VDABuilding& home)> spawnStartTourist;
  // The script class "VDAGlade" (glade_lua.cpp); a state that has it is left alone.
  static void RegisterScript(lua_State* state);
  static void PushScriptObject(lua_State* state, VDAGlade* island);
  // The objects scripts were handed for that island stop reaching it (the island is going).
  static void ForgetScriptObjects(VDAGlade* island);
  // Critters (glade_critters.cpp). The island owns them; handles name them across frames.
  VDACritter* AddCritter(std::unique_ptr<VDACritter> critter);
  // Every critter, from the newest to the oldest, then the removal of those flagged removed.
  void UpdateCritters(float dt);
  void RemoveDeadCritters();
  void RemoveAllCritters();
  // The plants standing on tilled fields leave their tiles.
  void RemoveAllTileObjects();
  // Every tourist on the map takes its need switches from the player level again.
  void UpdateTouristUnlocks();
  // The display's portrait slots: the clickable critters in list order, the rest emptied.
  void RefreshPortraits();
  // While held, the refreshes that adding critters asks for wait for the release, which does
  // one if any was asked for: a crowd added at once fills the slots a single time.
  void HoldPortraits(bool on);
  const std::vector<VDACritter*>& Critters() const { return critterList_; }
  // The critters standing on a tile, in list order.
  std::vector<VDACritter*> CrittersAt(int32_t x, int32_t y) const;
  void MarkDrawListDirty() { drawListDirty_ = true; }
  // Objects the island does not own but draws among its own in depth order (marine animals).
  void AddDrawnObject(VDAObject* object);
  void RemoveDrawnObject(VDAObject* object);
  // The crop takes the tilled field: the island owns it, draws it and grows it every frame.
  VDAPlant* AttachPlant(int32_t x, int32_t y, std::unique_ptr<VDAPlant> plant);
  // The crop on that tile is pulled up and gone; false when there is none.
  bool RemovePlantAt(int32_t x, int32_t y);
  void UpdatePlants(float dt);
  size_t PlantCount() const { return ownedPlants_.size(); }
  // Takes a critter off the map without deleting it (a visitor inside an attraction): out of
  // the critter list, the draw list, the selection and the heads-up display's panels.
  std::unique_ptr<VDACritter> DetachCritter(VDACritter* critter);
  // Sends one tourist away (it fades out where it stands), one of that lodging's own when it
  // has one on the map or inside an attraction, so the room given up is the right one; false
  // when there is no tourist to send.
  bool SendAwayRandomTourist(const VDABuilding* lodging = nullptr);
  // Brings lodgings within their occupancy, at most max evictions (<= 0: all); the count.
  int32_t CheckOverpopulation(int32_t max);
  // Litter: at most one piece per tile; false when the tile has none to take or holds one.
  bool DropTrash(int32_t x, int32_t y);
  VDATrash* GetTileTrash(int32_t x, int32_t y) const;
  VDATrash* AddTrash(std::unique_ptr<VDATrash> trash, int32_t x, int32_t y);
  // The litter, from the last to the first, then the removal of picked-up pieces.
  void UpdateTrash(float dt);
  const std::vector<VDATrash*>& TrashList() const { return trashList_; }

 private:
  static bool IsLandTile(const VDATile& t) {
    // One test of a mask per tile: a recount asks it of every tile.
    constexpr uint32_t kLand =
        1u << kTileWalk | 1u << kTileRoad | 1u << kTileWalkOnFootprint | 1u << kTileBuildingFootprint;
    const uint32_t kind = static_cast<uint32_t>(t.kind);
    return kind < 32 && (kLand >> kind & 1u) != 0;
  }
  // The tiles a building adds to the island's jungle.
  static int32_t JungleTilesOf(const VDABuilding& b);
  // Keeps both counts as the current ones and/or the start's.
  void SetLandCounts(int32_t land, int32_t jungle, bool current, bool atStart);
  void ApplyDecorAreas();
  void ApplyDecorAreas(const BuildingStatFactors& shared);
  VDABuilding* ImageHitAt(const math::Vec2& world) const;
  void RemoveBuildingNow(VDABuilding* building);
  void RemoveEverything();
  void SaveIntoProfile();
  std::vector<TilePos> StaffSeeds(int32_t type);

  // Grid.
  int32_t width_ = 0;
  int32_t height_ = 0;
  math::Vec2 tileSize_{0.0f, 0.0f};
  math::Vec2 camera_{0.0f, 0.0f};
  std::vector<VDATile> tiles_;
  std::vector<int32_t> groundVariant_;
  std::vector<int32_t> roadShape_;
  std::vector<VDABuilding*> occupancy_;
  std::string levelName_;
  // The stage whose summary a resumed island opens in its first frame; -1 for none.
  int32_t waitingStageSummary_ = -1;
  const VDA_LEVEL_DATA* levelData_ = nullptr;
  int32_t levelUid_ = 0;
  std::string sceneText_;

  // Objects. The list owns the buildings; handles name them across frames.
  std::vector<std::unique_ptr<VDABuilding>> owned_;
  std::vector<VDABuilding*> buildingList_;
  std::vector<VDAObject*> drawList_;
  std::vector<VDAObject*> hover_;
  std::vector<VDAObject*> selection_;
  util::HandlePool<VDABuilding> buildingHandles_;
  util::HandlePool<VDAObject> objectHandles_;
  util::DeferredDeleter deleter_;
  bool buildingsDirty_ = true;
  bool drawListDirty_ = true;
  bool loading_ = false;
  bool updating_ = false;
  // Set while a restore runs; the recounts asked for meanwhile are owed at its end.
  bool recountsHeld_ = false;
  bool coverageOwed_ = false;
  bool totalsOwed_ = false;
  bool portraitsHeld_ = false;
  bool portraitsOwed_ = false;
  // The coverage's distance fields, kept between recounts: a field depends only on its source's
  // border tiles and on which tiles are ways, so it stays good until the ways change.
  // Their steps are 16 bits, half the memory of a busy island's fields: a tile holds
  // kCoverageUnreached or at most kCoverageFarthest, which a longer way stops at, so a tile that
  // far is still reached and still beyond every staff area. The game screen's grid has too few
  // tiles for a way that long; a grid for a larger screen can have more.
  static constexpr uint16_t kCoverageUnreached = 0xFFFF;
  static constexpr uint16_t kCoverageFarthest = 0xFFFE;
  struct CoverageField {
    std::vector<TilePos> seeds;
    std::vector<uint16_t> field;
    bool used = false;
  };
  std::vector<CoverageField> coverageFields_;
  std::vector<std::vector<uint16_t>> spareFields_;
  std::vector<uint8_t> coverageWays_, coverageWaysNow_;
  std::vector<VDABuilding*> coverageSources_;
  std::vector<size_t> coverageSourceFields_;
  std::vector<TilePos> coverageSeeds_, coverageBorder_;
  std::vector<int32_t> coverageQueue_;
  // The index in coverageFields_ of the source's field, made when none fits.
  size_t CoverageFieldFor(const VDABuilding& source);
  // Steps of int32_t (DistanceField's exact counts, -1 unreached) or of uint16_t (the kept fields).
  template <class Steps>
  void FillDistanceField(const std::vector<TilePos>& seeds, std::vector<Steps>& field);
  bool editorOpen_ = false;
  bool complete_ = false;
  bool started_ = false;
  // The screens' hooks an island started without were named in the log; each island says so once.
  bool absentHooksReported_ = false;
  void ReportAbsentHooks();
  int32_t pendingTrophy_ = 0;
  std::vector<std::string> warnedSites_;  // sites logged as needing more workers than there are

  std::unique_ptr<background::BGScene> environmentScene_;
  std::unique_ptr<background::BGScene> levelScene_;
  std::unique_ptr<VDAGraph> graph_;
  std::unique_ptr<VDAConsultantManager> consultants_;
  std::unique_ptr<VDATextFX> textFx_;
  std::unique_ptr<ConsultantEffects> consultantEffects_;
  std::unique_ptr<VDARoadNetwork> roadNetwork_;
  // Made and deleted in glade_stats.cpp.
  void MakeStats();
  void DropStats();
  StatsSource* statsSource_ = nullptr;
  VDAGameStats* stats_ = nullptr;
  VDAResource* resources_ = nullptr;
  IslandHooks hooks_;
  std::vector<WorkCarView*> workCars_;
  std::unique_ptr<IslandSaveBook> saveBook_;  // saves
  // Critters.
  std::vector<std::unique_ptr<VDACritter>> ownedCritters_;
  std::vector<VDACritter*> critterList_;
  bool crittersUpdating_ = false;
  void Forget(VDACritter* critter);
  // What input, the tools and the incidents ask of the critters.
  void LinkCritterHooks();
  std::unique_ptr<IslandCritters> critterLinks_;
  std::unique_ptr<EventCarDispatch> eventCarDispatch_;
  std::vector<std::unique_ptr<VDATrash>> ownedTrash_;
  std::vector<VDATrash*> trashList_;
  // Crops on tilled fields, owned here and drawn with the other objects (glade_plants.cpp).
  std::vector<std::unique_ptr<VDAPlant>> ownedPlants_;
  std::unique_ptr<IslandPlants> plantMaker_;
  void LinkPlantMaker();

  // ---- Clock, frame, camera and drawing ----
  void TickActions(float scaled);
  // The statistics book's steps (glade_stats.cpp).
  void StatsEndDay();
  void StatsNewPeriod();
  // The level's end: the running day joins the level's totals unless they hold it already.
  void StatsCloseLevel(bool dayInTotals);
  void StatsSaveStageStart();
  void StatsSetTrophies(VDATrophies* trophies);
  void ClockConstants(float& timeUnit, int32_t& dayUnits);
  void RefreshSpeedButton();
  void PostNotice(const std::string& kind, const std::string& text, const std::string& icon);
  int32_t FirstUnannouncedTrophy(bool onlyIfDirty);
  int32_t gameSpeed_ = kDefaultSpeed;
  math::Counter timeUnitCounter_;
  int32_t unitsToday_ = 0;
  int32_t day_ = 0;
  bool paused_ = false;
  bool held_ = false;
  bool completionHandled_ = false;
  // The game mode showed its own summary at the level's end (the timed island's days).
  bool modeSummaryShown_ = false;
  // The level summary has handed the player on (to the next level or the map): a trophy announced
  // by this island now would be taken down with it in the same frame, unseen.
  bool handedOn_ = false;
  std::string nextLevel_;
  math::Counter trophyPopupCounter_{1.0f};
  math::Counter overpopulationCounter_{2.0f};
  bool cheatEnabled_ = false;
  bool clockWarned_ = false;
  IslandFrameHooks frameHooks_;
  VDAStatistics* statistics_ = nullptr;
  VDABlueprints* blueprints_ = nullptr;
  VDATrophies* trophies_ = nullptr;
  std::unique_ptr<GladeEconomyAdapters> economyAdapters_;
  GladeEconomyAdapters& EconomyAdapters();
  std::unique_ptr<VDAGameMode> gameMode_;
  std::unique_ptr<VDAGoalManager, GoalManagerDeleter> goalManager_;
  // Building and road events of the island forwarded to goalManager_.
  std::unique_ptr<GoalManagerHooks> goalManagerHooks_;
  math::Vec2 scrollTarget_{0.0f, 0.0f};
  math::Vec2 cameraTarget_{0.0f, 0.0f};
  bool gliding_ = false;
  bool cameraEnabled_ = true;
  std::array<bool, 4> edges_{};
  math::Vec2 mousePos_{0.5f, 0.5f};
  bool renderSpecialTiles_ = false;
  std::array<std::unique_ptr<SpriteBatch>, 3> groundBatches_;
  std::unordered_map<std::string, std::unique_ptr<ui::UISprite>> groundSprites_;
  std::unique_ptr<VDAObjectSelection> selectionMarker_;
  // The road and jetty pieces by shape (and ground variant), found by name once for the level's
  // road prefix instead of once a tile each frame; null until first wanted.
  std::string groundPiecesPrefix_;
  std::vector<ui::UISprite*> roadPieces_;
  std::vector<ui::UISprite*> jettyPieces_;
  ui::UISprite* GroundSprite(const std::string& name);
  void QueueCentred(int32_t batch, ui::UISprite* sprite, int32_t x, int32_t y);
  void RefreshSelectionMarker();

  // Input, selection and tools.
  bool TakesInput() const;
  bool BackgroundEditorOpen() const;
  bool MayStartBrush() const;
  bool MayStartEditorTool() const;
  bool HasWorkersElsePrompt() const;
  // Deletes the current tool when it is of that kind (the tool buttons toggle).
  bool ToggledOff(int32_t kind);
  void RunCheatKey(int key, bool ctrl);
  // Cheat keys (glade_cheats.cpp).
  void CheatEndDaySoon();
  void CheatIncident();
  void CheatLevelUp();
  void CheatArrivals();
  std::unique_ptr<VDABrush> brush_;
  // A tool taken away while its own placing runs (the building it places may complete a stage,
  // whose summary drops the tool) waits here until that call has returned.
  std::vector<std::unique_ptr<VDABrush>> retiredBrushes_;
  int32_t brushApplying_ = 0;
  std::vector<VDAObject*> pointerList_;
  IslandInputLinks inputLinks_;
  bool buttonDown_ = false;
  bool dragging_ = false;
  bool freshEditorHistory_ = false;
};
