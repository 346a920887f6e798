// The base of every building: a map object with a footprint on the island grid, made from a
// building record and a sprite record, with its construction, work, upgrade and demolition.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/lifetime/handle_pool.h"
#include "engine/core/base/math/math_counter.h"
#include "game/buildings/building_draw.h"
#include "game/tables/building_data.h"
#include "game/tables/building_types.h"
#include "game/buildings/scaffolding.h"
#include "game/world/map_object.h"
#include "game/world/road_network.h"

class VDAGlade;
class VDAPath;
class VDACritter;
class VDABuildingEvent;
class NoticeSink;
class TileReach;
class VDABuildingLodging;
class ConsultantEffects;

// The island's share of every building's figures, as GetStat reads it: a pass over every
// building reads it once and asks each building with it. The figures are those GetStat gives
// while the hires, the player level and the constants stay as they were read.
struct BuildingStatFactors {
  const ConsultantEffects* consultants = nullptr;
  float eco = 1.0f, pollution = 1.0f;
  int32_t level = 0, ecoLandMinLevel = 0, decorBonusMinLevel = 0;
  static BuildingStatFactors Read(VDAGlade* island);
};

namespace part2d {
class Part2D;
}

struct CostEntry {
  int32_t amount = 0;
  std::string resource;
};

class VDABuilding : public VDAObject {
 public:
  // Progress codes as the saved island stores them.
  enum ProgressCode : int32_t { kUnderConstruction = 0, kComplete = 1, kUnderDemolition = 2 };
  static constexpr float kDemolitionOrderSeconds = 60.0f;

  explicit VDABuilding(VDAGlade* island);
  ~VDABuilding() override;

  // Map object.
  void Update(float dt) override;
  void Render(const math::Vec2& camera) override;
  void GetBounds(math::Vec2& min, math::Vec2& max, bool clipToFootprint) const override;
  void OnClick() override;
  void OnSelect() override;
  bool IsFlat() const override { return walkOn; }
  // While work goes on the label names the work, else the building.
  std::string GetLabelKey() const override {
    if (upgrading) return GetUpgradeText();
    if (demolishing) return GetDemolitionText();
    if (constructing || removed) return GetConstructionText();
    return tooltipKey;
  }

  // Traits the kinds answer for themselves.
  virtual bool IsLookupTarget() const { return true; }
  virtual bool IsPlayerBuildable() const;
  bool IsUpgrade() const { return upgradeDepth > 0; }
  virtual bool IsLodging() const { return false; }
  // This as a lodging (by class, as IsLodging), for the loops over every building that a cast
  // would slow.
  VDABuildingLodging* AsLodging();
  virtual bool IsAttractor() const { return false; }
  virtual bool NeedsStaff() const { return false; }
  virtual bool IsStaffSource() const { return false; }
  virtual bool NeedsRoadToOperate() const { return true; }
  virtual bool UsesScaffolding() const { return true; }
  virtual bool NeedsBuilders() const { return true; }
  virtual bool CanHaveIncident() const { return true; }
  virtual bool IsBuiltInstantly() const { return false; }
  virtual bool IsRemovedInstantly() const { return false; }
  virtual bool HasRandomVariants() const { return false; }
  virtual int32_t GetProgressBarMode() const { return 3; }
  virtual bool UsesPixelHitTest() const { return true; }
  virtual std::string GetEffectFile() const { return "effects/building.p2d"; }
  // Text keys of the work in progress, shown in place of the building's name while it lasts.
  virtual std::string GetConstructionText() const { return "CONSTRUCTION_IN_PROGRESS"; }
  virtual std::string GetUpgradeText() const { return "UPGRADING_IN_PROGRESS"; }
  virtual std::string GetDemolitionText() const { return "DEMOLITION_IN_PROGRESS"; }
  virtual bool CanStaff(const VDABuilding& other) const;
  // The class name, for tables and logs.
  virtual const char* KindName() const { return "VDABuilding"; }

  // Kind hooks.
  virtual void UpdateOperating(float /*dt*/) {}
  virtual void OnTimeUnit() {}
  virtual void OnNewDay() {}
  virtual void OnLevelComplete();
  void OnPause() override;
  void OnResume() override;
  virtual void OnSpriteAnimationDone(float /*dt*/) {}
  // Sends the residents or visitors away before an upgrade in place; the kinds that hold them
  // answer with how many went.
  virtual void EjectOccupants() {}
  // Work cars a workshop sends to a site; the base has none.
  virtual int32_t DispatchWorkers(VDABuilding* /*site*/, int32_t /*count*/) { return 0; }

  // Records.
  virtual void InitFromData(const VDA_BUILDING_DATA& record);
  void SetPosition(int32_t x, int32_t y) {
    tileX = x;
    tileY = y;
  }
  void SetOccupancyState(int32_t count, int32_t capacity);
  bool IsOperational() const { return !removed && !constructing && !demolishing && !incidentStops; }
  bool IsComplete() const { return !removed && !constructing && !demolishing; }
  // Operational, or standing as the old building while its upgrade is built.
  bool Works() const { return IsOperational() || upgrading; }
  // Does not need a road, or has at least one way touching it.
  bool IsConnected() const { return !NeedsRoadToOperate() || connectionCount > 0; }
  int32_t GetCost(const std::string& resource) const;
  // Pays the building's takings in Gold, shown over it in green with the money sound.
  void EarnGold(int32_t amount);
  std::string TypeName() const { return BuildingTypeToString(type); }

  // Life cycle.
  virtual bool StartConstruction(bool pay);
  bool AdvanceProgress(float dt, float rate);
  virtual bool Interact(float dt, VDAObject* worker);
  virtual void FinishConstruction();
  virtual void FinishDemolition();
  virtual bool Destroy();
  // The notices of a finished building, upgrade or demolition.
  virtual void OnBuilt();
  virtual void OnUpgraded();
  virtual void OnDestroyed();
  // Removes the building at once without the demolition's notice, for a loss that posts its own;
  // false when it could not go (still under construction).
  bool RemoveQuietly();
  void SetDemolitionOrdered(bool on);
  // The building differs from the level file from now on: it is saved, and a building of the level
  // file is entered in the saved island as replaced, so a restore takes the file's copy away even
  // once this one is gone.
  void RecordChange();
  void RecordPurchase();
  bool HasUpgradeAtLevel() const;
  // The price factor of the hired consultants for this building's type.
  float CostFactor() const;
  // Every entry affordable at once, entries on the same resource summed.
  bool CanAfford(const std::array<CostEntry, 2>& entries) const;
  bool PayCost(const std::array<CostEntry, 2>& entries);
  bool CanAffordBuild() const;
  // Work done so far, 0..1: 1 when there is no work to do.
  float ProgressFraction() const;
  void GetProgress(int32_t& code, float& fraction) const;
  void SetProgressState(int32_t code, float fraction);
  int32_t GetScaffoldState() const { return scaffolding ? scaffolding->GetStage() : 0; }
  void RestoreScaffolding(int32_t stage);

  // Workers (work cars, held by handle so a car gone is never touched).
  bool AddWorker(util::Handle<VDAObject> car);
  // Also the hook a critter calls when it stops heading here; the kinds drop it from their lists.
  virtual void RemoveWorker(util::Handle<VDAObject> car);
  void ReleaseWorkers();
  bool HasWorker(util::Handle<VDAObject> car) const;
  int32_t WorkerCount() const { return static_cast<int32_t>(workers.size()); }
  // The critter busy here (a crew's car, a guest, a response team) plays its work animation;
  // the building keeps its own image (building_living.cpp).
  void StartWorkAnimation(VDACritter& critter);
  // Puts a critter on a random reachable border tile, free ones first; false when none.
  bool PlaceCritterAtEntrance(VDACritter& critter);
  // The tiles PlaceCritterAtEntrance chooses among (appended to out); false when none. They
  // stay the same while no building or way changes, so a caller placing many critters at once
  // collects them once and places each with PlaceCritterOn.
  bool CollectEntranceChoices(std::vector<TilePos>& out);
  // Puts the critter on one of the tiles (not empty), chosen as PlaceCritterAtEntrance chooses.
  static void PlaceCritterOn(VDACritter& critter, const std::vector<TilePos>& choices);

  // Statistics.
  float GetStat(int32_t kind, bool applyModifiers) const;
  // As GetStat(kind, true), with the island's factors read before (BuildingStatFactors::Read).
  float GetStat(int32_t kind, const BuildingStatFactors& shared) const;
  void CountPrimeLandTiles();
  void CountEcoLandTiles();
  float MaxCashMachineValue() const;
  void ApplyEcoArea();
  void ApplyEcoArea(const BuildingStatFactors& shared);

  // Placement and ways.
  // Kinds whose footprint marks its tiles differently (the beach) answer for themselves.
  virtual void ApplyTileMarks();
  virtual void ClearTileMarks();
  // A site being torn down holds its ground until it is gone, so nothing is placed or laid on it
  // meanwhile; only a walk-on one opens its tiles to the ways at once.
  bool KeepsTileMarks() const { return !removed && !(demolishing && walkOn); }
  virtual bool CanBuildOnTile(int32_t x, int32_t y, bool ignoreKind) const;
  virtual bool CanPlaceAt(int32_t x, int32_t y, bool showStaffPath);
  bool CollectBorderTiles(std::vector<TilePos>& out) const;
  void RefreshConnectionCount();
  bool FindEntrance(int32_t x, int32_t y, int32_t& outX, int32_t& outY, bool usePath);
  // The same with a path, for a walker on (x, y) whose reach the caller keeps for many buildings.
  bool FindEntrance(int32_t x, int32_t y, int32_t& outX, int32_t& outY, TileReach& fromXY);
  int32_t PathDistanceTo(VDABuilding& other, bool usePath, TilePos* outA = nullptr, TilePos* outB = nullptr);
  bool IsConnectedTo(VDABuilding& other);
  // The same with the other's border tiles collected by the caller (other.CollectBorderTiles),
  // for one building asked about many.
  bool IsConnectedTo(const VDABuilding& other, const std::vector<TilePos>& theirs);
  bool IsBorderTileConnected(int32_t x, int32_t y);
  bool IsBorderTileConnected(int32_t x, int32_t y, TileReach& fromXY);
  // Whether a walker on one tile reaches the other, from the island's walkable components
  // (no search); needs workPath.
  bool CanWalk(TilePos from, TilePos to) const;
  bool UpdateStaffPath(bool fromSource);
  bool CollectReachableBorderTiles(std::vector<TilePos>& out);

  // ---- Drawing (building_draw.cpp) ----
  void RenderWithScaffold(const math::Vec2& position, uint32_t colour);
  // Draws the foreground sprite.
  void SetHover(const math::Vec2& position, uint32_t colour);
  void RenderOverlay(const math::Vec2& camera) override;
  void RenderHoverHighlight(const math::Vec2& camera) override;
  void RenderSelectHighlight(const math::Vec2& camera) override;
  bool RenderProgressBar(const math::Vec2& camera);
  void UpdateAttachments(float dt);
  void UpdateLook(float dt);
  // The base image: animated, and switched to the pending image when its animation has ended.
  void AnimateBase(float dt);
  void AnimateStateIcons(float dt);
  void UpdateBuildFx(float dt);
  // The image the base switches to at the next update, whatever its animation.
  void SwitchSpriteAtNextUpdate(const std::string& sprite);
  void RebuildLook(const VDABuildingSprites::BUILDING_SPRITES& record);
  // A point in world units; the base image's alpha, or the footprint for kinds without pixels.
  bool HitTest(const math::Vec2& point) const;
  void RenderSelectionBorder(const math::Vec2& camera, uint32_t colour, VDABuilding* other);
  virtual void RenderExtras(const math::Vec2& /*position*/, uint32_t /*colour*/, bool /*front*/) {}
  virtual void OnAttachmentAnimationDone() {}
  // The decor area the building tool previews around a candidate position.
  virtual void RenderAreaPreview(int32_t x, int32_t y);
  // The info panel's action icons: the incident's, building or demolishing; others left alone.
  void RenderActionIcon(ui::UISprite& icon, ui::UISprite& second, const std::string& incidentIcon);
  // The dust still has something to show.
  bool IsEffectActive() const;
  std::unique_ptr<VDABuildingLook> look;
  // Some attachment plays the working animation whose end clears the working flag.
  bool HasPrimaryAttachment() const;

  VDAGlade* Island() const { return island_; }
  util::Handle<VDABuilding> handle;

  // Incidents: the building owns its running incident and deletes it once it has ended.
  void SetBuildingEvent(std::unique_ptr<VDABuildingEvent> event);
  void UpdateIncident(float dt);
  virtual void OnIncidentStarted() {}
  virtual void OnIncidentEnded() {}
  std::unique_ptr<VDABuildingEvent> incident;

  // Record values.
  int32_t type = kBuildingInvalid;
  int32_t staffKind = kJobNone;
  std::string descKey;
  std::string baseSpriteName, workSpriteName, constructSpriteName, iconName;
  std::string currentSprite;  // the image the base sprite shows now
  std::string pendingSprite;  // shown once the current animation has ended
  std::array<CostEntry, 2> cost;
  int32_t buildTime = -1;
  int32_t demolishCost = 0;
  std::string upgradeSource;
  bool walkOn = false;
  bool onWater = false;
  bool onBeach = false;
  int32_t maxWorkers = -1;
  int32_t minLevel = -1;
  std::array<float, 7> stats{};
  int32_t staffArea = 0;
  int32_t decorRadius = 0;
  int32_t constructFrames = 1;

  // State.
  bool constructing = false;
  bool working = false;
  bool upgrading = false;
  bool demolishing = false;
  bool demolitionOrdered = false;
  bool served = false;
  bool saveFlag = false;
  bool countsForGoals = true;
  bool refreshRequested = false;
  bool burstShown = false;
  bool fading = false;
  float fadeValue = 1.0f;
  int32_t serviceLevel = 0;
  int32_t occupancyState = 0;
  int32_t primeTiles = 0;
  int32_t ecoTiles = 0;
  int32_t connectionCount = 0;
  int32_t upgradeDepth = 0;
  // Efficiency of a running incident (1 without one) and whether it stops the building.
  float incidentEfficiency = 1.0f;
  bool hasIncident = false;
  bool incidentStops = false;
  math::Counter progress;
  math::Counter demolitionTimer{kDemolitionOrderSeconds};
  std::unique_ptr<VDAScaffolding> scaffolding;
  std::unique_ptr<VDAProgressBar> progressBar;
  std::vector<util::Handle<VDAObject>> workers;
  // The burst of dust, loaded on its first use.
  std::unique_ptr<part2d::Part2D> effect;
  bool effectLoaded = false;
  bool loopPlaying = false;
  bool loopPaused = false;
  VDAPath* workPath = nullptr;
  VDAPath* staffPath = nullptr;

  // Loads the base sprite (and its hit mask) when the image it should show has changed; the
  // update does it each frame, a level's load ahead of the first.
  void SyncBaseSprite();

 protected:
  static constexpr int kConstructionLoop = 1;
  void UpdateLoopSound();
  void StopLoopSound();
  NoticeSink* Notices() const;
  std::string GoToBuildingScript() const;
  void ShowConstructSprite(int32_t frame);
  void RefreshCoverage();
  void RefreshSurroundingTiles();
  void ReplaceScaffolding();
  void EmitBurst();
  void RenderAttachments(bool background, const math::Vec2& basePosition, uint32_t baseColour);
  void RenderStateIcons(const math::Vec2& camera);
  // The footprint's tiles changed kind: the path graph looks at the walkable tiles again
  // before its next question.
  void FootprintTilesChanged();

  VDAGlade* island_;

 private:
  // Calls visit with each border tile a walker can stand on, in CollectBorderTiles' order,
  // until it answers true; whether one did.
  template <class Visit>
  bool ForEachBorderTile(Visit&& visit) const;
  // Calls visit with each footprint tile on the grid, row by row (needs glade).
  template <class Visit>
  void ForEachFootprintTile(Visit&& visit) const;
  // GetStat's formula over a source of the island's factors, read live or as read before.
  template <class Factors>
  float ModifiedStat(int32_t kind, const Factors& factors) const;
  // FindEntrance; without a reach any border tile counts.
  bool NearestEntrance(int32_t x, int32_t y, int32_t& outX, int32_t& outY, TileReach* fromXY);

  bool announceRemoval_ = true;
  bool changeRecorded_ = false;
};

// Makes the building of that record name for an island: the kind its type names, initialised
// from its records, not yet placed or added. Null (logged) for a name without a record.
std::unique_ptr<VDABuilding> CreateBuilding(const std::string& name, VDAGlade* island);
// The same for a type given by number (23 and anything unknown: a plain building).
std::unique_ptr<VDABuilding> CreateBuildingOfType(int32_t type, VDAGlade* island);
// The service factor of a service level: 0, 0.5, 0.75, then 1.
// Turns a building into its upgrade of that name and starts building it, paid; false (and the
// building untouched) when the name is no upgrade of it, it is not operational or it cannot pay.
bool UpgradeBuilding(VDABuilding& building, const std::string& upgradeName);
float ServiceFactor(int32_t level);
int32_t ServiceLevelFromDistance(int32_t distance, int32_t staffArea);
