/*
 * Carries one island building through its life: a table record fills it, a crew works it up as a
 * site, it operates, and it is torn down and fades out. Crew steps arrive through Interact, which
 * moves one progress counter shared by building and tearing down and ends in the matching finish
 * step, while Update animates and runs the timers. The finish steps write marks and decor values
 * into the island's tile grid, where other buildings' figures and ways read them. Questions about
 * ways start from the border tiles, and several answer no at once while connectionCount is zero,
 * so it must be refreshed first.
 */
#include "game/buildings/building.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "engine/anim/particles/part2d.h"
#include "engine/audio/audio_manager.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/util/random.h"
#include "engine/core/base/text/script_quote.h"
#include "engine/render/graphics.h"
#include "game/tables/building_sprites.h"
#include "game/buildings/incident.h"
#include "game/economy/economy_hooks.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"
#include "game/economy/table_util.h"
#include "game/shell/constants.h"
#include "game/world/glade.h"
#include "game/world/path_graph.h"
#include "game/world/text_fx.h"

namespace {

// Sound events of the catalogue.
constexpr int kSoundSelectBuilding = 7;
constexpr int kSoundConstruction = 8;
constexpr int kSoundEcoBuilt = 9;
constexpr int kSoundUpgrade = 12;
constexpr int kSoundDemolish = 13;
constexpr int kSoundMoneyEarned = 31;

// The cast to unsigned char is needed: std::tolower is undefined for a negative char, which a byte
// outside ASCII can be.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool SameName(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// Entries on the same resource summed (names compared without case), scaled and positive only.
std::map<std::string, int64_t> CostTotals(const std::array<CostEntry, 2>& entries, float factor) {
  std::map<std::string, int64_t> totals;
  for (const CostEntry& e : entries) {
    if (e.resource.empty()) continue;
    // Each entry is scaled on its own before it is added, so any rounding happens per entry. With
    // a factor of 1, entries of 30 "Gold" and 20 "gold" become a single total of 50 under "gold".
    // The 64-bit total cannot overflow from two 32-bit amounts.
    const int32_t n = econ::Scaled(e.amount, factor);
    if (n > 0) totals[Lower(e.resource)] += n;
  }
  return totals;
}

// Cuts toward zero, so 12.9 gives 12 and -3.7 gives -3. The bounds are needed because converting a
// float outside the integer's range is undefined; NaN and infinities give 0.
int32_t TruncStat(float v) {
  if (!std::isfinite(v)) return 0;
  if (v >= 2.0e9f) return 2000000000;
  if (v <= -2.0e9f) return -2000000000;
  return static_cast<int32_t>(v);
}

}  // namespace

// The share of a staff-served figure that is left at a service level: nothing at 0 or below, half
// at 1, three quarters at 2, all of it from 3 on.
float ServiceFactor(int32_t level) {
  if (level <= 0) return 0.0f;
  if (level == 1) return 0.5f;
  if (level == 2) return 0.75f;
  return 1.0f;
}

// The limit itself still counts as near: with a staffArea of 10, a distance of 10 gives level 3
// and 11 gives level 1. A negative distance also passes as near when staffArea is zero or more, so
// a "no route" answer of -1 has to be sorted out by the caller.
int32_t ServiceLevelFromDistance(int32_t distance, int32_t staffArea) { return staffArea < distance ? 1 : 3; }

VDABuilding::VDABuilding(VDAGlade* island) : VDAObject(island), island_(island) {
  kind = kObjectBuilding;
  progressBar = std::make_unique<VDAProgressBar>("progress_full", "progress_empty");
  if (island_) {
    // Both paths are made by the island's graph and go back to it in the destructor. Without an
    // island none is created, which is why several methods test the pointers before use.
    workPath = island_->Graph().CreatePath();
    staffPath = island_->Graph().CreatePath();
  }
}

VDABuilding::~VDABuilding() {
  // Gives back this building's hold on the shared loop; otherwise the loop would go on counting a
  // holder that no longer exists.
  StopLoopSound();
  // The scaffolding was made with a pointer to this building, so it goes while the building is
  // still whole.
  scaffolding.reset();
  if (island_) {
    island_->Graph().DeletePath(workPath);
    island_->Graph().DeletePath(staffPath);
  }
}

// Also run on a standing building by UpgradeBuilding, so it overwrites in place. When the sprite
// table has no entry for the name, the sprite names, the draw offset, the frame count and the
// footprint keep the values they had.
void VDABuilding::InitFromData(const VDA_BUILDING_DATA& record) {
  name = record.Name;
  descKey = record.Desc;
  tooltipKey = "TOOLTIP_" + record.Desc;
  type = BuildingTypeFromString(record.Type);
  staffKind = JobKindFromString(record.StaffType);
  if (const VDABuildingSprites::BUILDING_SPRITES* spriteRecord = GetBuildingSprites().Find(record.Name)) {
    baseSpriteName = spriteRecord->BaseSprite;
    workSpriteName = spriteRecord->WorkSprite;
    constructSpriteName = spriteRecord->ConstructSprite;
    iconName = spriteRecord->Icon;
    // The offset is turned into a fraction of the screen: 64 on a screen 1280 wide becomes -0.05.
    // A screen size not yet set counts as 1, which avoids a division by zero.
    const float w = g_screenWidth > 0 ? static_cast<float>(g_screenWidth) : 1.0f;
    const float h = g_screenHeight > 0 ? static_cast<float>(g_screenHeight) : 1.0f;
    drawOffset = math::Vec2(-spriteRecord->Offset.x / w, -spriteRecord->Offset.y / h);
    constructFrames = std::max(1, spriteRecord->ConstructCount);
    // A footprint is at least one tile each way. UpdateStaffPath clamps to tileX + width - 1, and
    // std::clamp needs an upper bound that is not below the lower one.
    width = std::max(1, spriteRecord->Width);
    height = std::max(1, spriteRecord->Height);
    RebuildLook(*spriteRecord);
  }
  currentSprite = baseSpriteName;
  cost[0] = CostEntry{record.BuildCount1, record.BuildRes1};
  cost[1] = CostEntry{record.BuildCount2, record.BuildRes2};
  buildTime = record.BuildTime;
  // A negative build time becomes a duration of 0 here, while buildTime keeps the raw number for
  // IsPlayerBuildable. With a duration of 0 the first positive step of work already takes the
  // counter below zero.
  progress.duration = progress.remaining = static_cast<float>(std::max(record.BuildTime, 0));
  upgradeSource = record.BuildReq;
  demolishCost = record.DemolishCost;
  walkOn = record.WalkOn;
  onWater = record.BuildOnWater;
  onBeach = record.BuildOnBeach;
  maxWorkers = record.MaxWorkers;
  minLevel = record.MinLevel;
  // GetStat uses the kind as an index into this list, so the order here must match the values of
  // the kStat constants.
  stats = {static_cast<float>(record.Occupancy),   static_cast<float>(record.Fun),
           static_cast<float>(record.Refreshment), static_cast<float>(record.Eco),
           static_cast<float>(record.Staffing),    static_cast<float>(record.Revenue),
           static_cast<float>(record.VisitTime)};
  staffArea = record.StaffArea;
  decorRadius = record.IsDecor;
  upgradeDepth = GetBuildingData().GetUpgradeDepth(name);
}

// The tests settle the answer in order. A demolishCost of -1 rules the building out, an upgrade
// (depth above 0) is decided by IsRootBuildable alone, and only then do minLevel and buildTime
// count. Without an island the player's level is taken as 0, so any positive minLevel refuses.
bool VDABuilding::IsPlayerBuildable() const {
  if (demolishCost == -1) return false;
  if (upgradeDepth > 0) return GetBuildingData().IsRootBuildable(name, island_ ? island_->PlayerLevel() : 0);
  if (minLevel > 0 && (island_ ? island_->PlayerLevel() : 0) < minLevel) return false;
  return buildTime > 0;
}

// The last test matters because two buildings without a staff kind would otherwise compare as
// equal.
bool VDABuilding::CanStaff(const VDABuilding& other) const {
  return IsStaffSource() && other.NeedsStaff() && staffKind == other.staffKind && staffKind != kJobNone;
}

// 0 is empty, 1 partly filled, 2 full. With a capacity of 8, a count of 5 gives 1 and a count of 8
// gives 2; a capacity of 0 gives 0 whatever the count.
void VDABuilding::SetOccupancyState(int32_t count, int32_t capacity) {
  occupancyState = (count <= 0 || capacity <= 0) ? 0 : (count < capacity ? 1 : 2);
}

// The record's plain amount of the first matching entry, without the consultants' factor that
// CanAfford and PayCost apply. A resource that is not asked for costs 0, as does a negative
// amount.
int32_t VDABuilding::GetCost(const std::string& resource) const {
  for (const CostEntry& e : cost)
    if (SameName(e.resource, resource)) return std::max(0, e.amount);
  return 0;
}

void VDABuilding::EarnGold(int32_t amount) {
  if (!island_) return;
  island_->Resources().IncreaseResource("Gold", amount);
  math::Vec2 min, max;
  GetBounds(min, max, false);
  island_->TextFx().ShowMoneyAt(amount, math::Vec2((min.x + max.x) * 0.5f, min.y), 0xff00ff00u);
  econ::QueueSound(kSoundMoneyEarned);
}

// ---------------------------------------------------------------------------------------------
// Frame

void VDABuilding::Update(float dt) {
  UpdateLook(dt);
  AnimateBase(dt);
  // Once the level is complete only the look and the base sprite still move. Everything below
  // stands still, including the timers, the incident and the loop sound.
  if (island_ && island_->IsLevelComplete()) return;
  AnimateStateIcons(dt);
  if (scaffolding) scaffolding->Animate(dt);
  UpdateBuildFx(dt);
  // True only for the update that served a refresh request. Several requests between two updates
  // make one burst.
  burstShown = false;
  if (refreshRequested) {
    EmitBurst();
    refreshRequested = false;
    burstShown = true;
  }
  if (effect) effect->Update(dt);
  if (constructing) {
    progressBar->SetFraction(ProgressFraction());
  } else if (demolishing) {
    // The bar shows what is left standing: it empties as the crew tears the building down.
    progressBar->SetFraction(1.0f - ProgressFraction());
  }
  if (constructing || demolishing || removed) progressBar->Animate(dt);
  if (removed) {
    fading = true;
    // Two units a second: a fadeValue of 1 reaches 0 after half a second and stays there.
    fadeValue = std::max(0.0f, fadeValue - 2.0f * dt);
  }
  if (IsOperational()) UpdateOperating(dt);
  UpdateIncident(dt);
  // A demolition order runs out only after a minute without any way to the building.
  if (demolitionOrdered && connectionCount < 1) {
    demolitionTimer.Update(dt);
    if (demolitionTimer.remaining < 0.0f) {
      // The timer is rewound so that a later order gets its full time again.
      demolitionTimer.remaining = demolitionTimer.duration;
      SetDemolitionOrdered(false);
      // Only a positive cost is credited: -1 is the mark of a building the player cannot build,
      // not an amount.
      if (demolishCost > 0 && island_) island_->Resources().IncreaseResource("Gold", demolishCost);
    }
  } else {
    // Any update with a connection, or without an order, starts the wait again, so the time
    // without a way must be unbroken.
    demolitionTimer.remaining = demolitionTimer.duration;
  }
  UpdateLoopSound();
}

// The construction noise: while the whole crew works on a site in view. Several sites share the
// one loop, which counts its holders.
void VDABuilding::UpdateLoopSound() {
  // The crew counts as at least one, so a site whose maxWorkers is 0 or -1 stays silent while
  // nobody works on it.
  const bool wanted =
      (constructing || demolishing || removed) && WorkerCount() == std::max(1, maxWorkers) && IsOnScreen();
  // Acts only on a change. The loop counts its holders, so starting it again on every update would
  // pile up holds that a single stop could not release.
  if (wanted == loopPlaying) return;
  if (!wanted) {
    StopLoopSound();
    return;
  }
  loopPlaying = true;
  loopPaused = false;
  audio::AudioManager::Instance().PlayLoopIndex(kConstructionLoop);
}

void VDABuilding::StopLoopSound() {
  if (!loopPlaying) return;
  loopPlaying = false;
  // A pause has already let go of this building's hold on the shared loop.
  if (!loopPaused) audio::AudioManager::Instance().StopLoopIndex(kConstructionLoop, false);
  loopPaused = false;
}

// loopPlaying stays set through a pause. OnResume then knows to take the hold again, and
// StopLoopSound knows from loopPaused that there is none left to give back.
void VDABuilding::OnPause() {
  if (!loopPlaying || loopPaused) return;
  loopPaused = true;
  audio::AudioManager::Instance().StopLoopIndex(kConstructionLoop, false);
}

void VDABuilding::OnResume() {
  if (!loopPlaying || !loopPaused) return;
  loopPaused = false;
  audio::AudioManager::Instance().PlayLoopIndex(kConstructionLoop);
}

// Update returns before UpdateLoopSound on a completed level, so nothing else there would end the
// noise.
void VDABuilding::OnLevelComplete() { StopLoopSound(); }

void VDABuilding::EmitBurst() {
  constexpr int kBurstParticles = 30;
  if (!effectLoaded) {
    // Set before the load, so a file that cannot be loaded is tried once and later bursts are
    // skipped.
    effectLoaded = true;
    effect = std::make_unique<part2d::Part2D>();
    if (!effect->Load(GetEffectFile())) effect.reset();
  }
  if (!effect) return;
  math::Vec2 min, max;
  GetBounds(min, max, false);
  for (int i = 0; i < kBurstParticles; ++i) effect->EmitAt(num::Random::Instance().Vec2(min, max));
}

void VDABuilding::OnClick() {
  if (!island_ || island_->IsEditorOpen() || !IsClickable()) return;
  // The HUD's panel is filled first: the content's script reads it (an upgrade tip points at the
  // upgrade button only when this building offers one).
  if (IslandHud* hud = island_->Hooks().hud) hud->ShowBuildingInfo(name);
  // Quoting keeps a name with quote marks or similar characters from breaking the script call.
  island_->RunConsole("ShowBuildingInfo(" + util::QuoteForScript(name) + ")");
}

void VDABuilding::OnSelect() {
  // The path to the staff source is searched afresh on selection, as the ways may have changed
  // since it was last found.
  if (NeedsStaff() && !IsStaffSource()) UpdateStaffPath(false);
  int sound = kSoundSelectBuilding;
  // Tearing down is tested before construction, and an upgrade before the decor sound, so an
  // upgraded decor building sounds like an upgrade. A finished building keeps the plain selection
  // sound.
  if (demolishing || removed)
    sound = kSoundDemolish;
  else if (constructing)
    sound = upgrading ? kSoundUpgrade : (decorRadius > 0 ? kSoundEcoBuilt : kSoundConstruction);
  econ::QueueSound(sound);
}

// ---------------------------------------------------------------------------------------------
// Paying

float VDABuilding::CostFactor() const {
  const ConsultantEffects* c = island_ ? island_->Hooks().consultants : nullptr;
  return c ? c->Multiplier(kEffectBuildCost, BuildingTypeName(type), 1.0f) : 1.0f;
}

// Works on the totals per resource: two entries of 60 gold against 100 in store are refused,
// although each alone would pass.
bool VDABuilding::CanAfford(const std::array<CostEntry, 2>& entries) const {
  if (!island_) return false;
  for (const auto& [resource, amount] : CostTotals(entries, CostFactor()))
    if (island_->Resources().GetResourceC(resource) < amount) return false;
  return true;
}

// All resources are tested before the first is taken, so a cost is never paid in part.
bool VDABuilding::PayCost(const std::array<CostEntry, 2>& entries) {
  if (!CanAfford(entries)) return false;
  for (const auto& [resource, amount] : CostTotals(entries, CostFactor()))
    island_->Resources().DecreaseResource(resource, amount);
  return true;
}

bool VDABuilding::CanAffordBuild() const { return (island_ && island_->IsEditorOpen()) || CanAfford(cost); }

void VDABuilding::RecordPurchase() {
  if (!island_ || island_->IsEditorOpen() || island_->IsLoading()) return;
  int32_t gold = 0;
  for (const CostEntry& e : cost)
    if (SameName(e.resource, "Gold")) {
      gold = econ::Scaled(e.amount, CostFactor());
      break;
    }
  if (PurchaseLog* log = island_->Hooks().purchases) log->CountBuildingBought(type, gold);
}

// ---------------------------------------------------------------------------------------------
// Construction and demolition

void VDABuilding::ShowConstructSprite(int32_t frame) {
  // Frames are numbered from 1. A building with a single construction sprite uses the name without
  // a number.
  currentSprite = constructFrames > 1 ? constructSpriteName + "_" + std::to_string(frame) : constructSpriteName;
}

void VDABuilding::ReplaceScaffolding() {
  scaffolding = std::make_unique<VDAScaffolding>(this);
  // Only a scaffolding still in its first stage is sent up; any other stage it was made with is
  // kept.
  if (scaffolding->GetStage() == VDAScaffolding::kNew) scaffolding->SetStage(VDAScaffolding::kPutUp);
}

// Returns false only where nothing has changed yet: no island, or a payment asked of a building
// that is not operational or cannot be afforded. With pay false both the check and the charge are
// skipped.
bool VDABuilding::StartConstruction(bool pay) {
  if (!island_) return false;
  // While editing or loading, the building counts as finished at once and costs nothing.
  if (island_->IsEditorOpen() || island_->IsLoading()) {
    constructing = working = upgrading = false;
    upgradeDepth = GetBuildingData().GetUpgradeDepth(name);
    return true;
  }
  if (pay) {
    // Everything is checked before anything is taken: a building that cannot start costs nothing.
    if (!IsOperational() || !CanAfford(cost)) return false;
    // This sum only feeds the island's expense record; PayCost takes the actual amounts, for every
    // resource.
    int32_t gold = 0;
    for (const CostEntry& e : cost)
      if (SameName(e.resource, "Gold")) gold += std::max(0, econ::Scaled(e.amount, CostFactor()));
    PayCost(cost);
    island_->AddBuildingExpense(gold);
  }
  // An upgrade may have brought another footprint with it, so the border is counted again.
  RefreshConnectionCount();
  working = false;
  if (progress.duration < 0.0f) {
    constructing = upgrading = false;
  } else {
    // A record that names a source building is an upgrade. The flag later picks the sound and the
    // notice.
    upgrading = !upgradeSource.empty();
    constructing = true;
    progress.remaining = progress.duration;
  }
  ShowConstructSprite(1);
  scaffolding.reset();
  if (UsesScaffolding()) ReplaceScaffolding();
  // Runs the click again so that an open information panel shows the new state.
  if (island_->CurrentBuilding() == this) OnClick();
  upgradeDepth = GetBuildingData().GetUpgradeDepth(name);
  return true;
}

float VDABuilding::ProgressFraction() const { return progress.GetProgress(); }

// Returns true once the work is over. With scaffolding, time counts only while it stands; when the
// counter drops below zero it is sent down, and the end is reported only after it has gone and
// been dropped. Without scaffolding the end comes as soon as the counter is below zero.
bool VDABuilding::AdvanceProgress(float dt, float rate) {
  if (scaffolding) {
    scaffolding->Advance();
    if (scaffolding->GetStage() >= VDAScaffolding::kGone) scaffolding.reset();
  }
  // A step that is NaN or infinite is ignored. One NaN in the counter would make every later
  // comparison false, and the site would never finish.
  const float step = dt * rate;
  if ((!scaffolding || scaffolding->GetStage() == VDAScaffolding::kStanding) && progress.remaining >= 0.0f &&
      std::isfinite(step))
    progress.remaining -= step;
  // A demolition that is shown in the panel refreshes it on every step of work.
  if (demolishing && island_ && island_->CurrentBuilding() == this) {
    if (IslandHud* hud = island_->Hooks().hud) hud->ShowBuildingInfo(name);
    island_->RunConsole("RefreshBuildingInfo()");
  }
  if (!scaffolding) return progress.remaining < 0.0f;
  if (progress.remaining < 0.0f && scaffolding->GetStage() == VDAScaffolding::kStanding) {
    scaffolding->SetStage(VDAScaffolding::kTakenDown);
    // A finished building shows as its scaffolding comes down; one torn down keeps its last
    // frame rather than standing up whole again before it goes.
    if (constructing) currentSprite = baseSpriteName;
  }
  return false;
}

// One step of work. Each call moves the counter by dt times the rate, so several workers calling
// in the same frame add up. Returns true while there is work left; false means the site has no
// more use for the worker.
bool VDABuilding::Interact(float dt, VDAObject* /*worker*/) {
  if (!removed && !constructing && !demolishing) return false;
  const int32_t n = constructFrames;
  const float before = ProgressFraction();
  float rate = 1.0f;
  if (demolishing) {
    // The constant is added to the normal speed: 0.5 would tear down at 1.5 times the pace. The
    // consultants' build time factor is not applied to demolitions.
    rate = 1.0f + GetConstant().Float(kDestroySpeed);
  } else if (const ConsultantEffects* c = island_ ? island_->Hooks().consultants : nullptr) {
    rate = c->Multiplier(kEffectBuildTime, BuildingTypeName(type), 1.0f);
  }
  if (AdvanceProgress(dt, rate)) {
    if (constructing)
      FinishConstruction();
    else if (demolishing)
      FinishDemolition();
  } else if (n > 1) {
    const float p = ProgressFraction();
    // Changes the sprite when this step crosses a frame boundary. With 4 frames the boundaries are
    // 0.25, 0.5 and 0.75. A step from 0.2 to 0.3 crosses the first, so a construction goes to
    // frame 2 and a demolition to frame 3. Comparing with the progress before the step makes each
    // boundary count once, also when a step ends exactly on it.
    for (int32_t k = n - 1; k >= 1; --k) {
      const float threshold = static_cast<float>(k) / static_cast<float>(n);
      if (p > threshold && threshold >= before) {
        SwitchSpriteAtNextUpdate(constructSpriteName + "_" + std::to_string(constructing ? k + 1 : n - k));
        refreshRequested = true;
      }
    }
  }
  return !removed && (constructing || demolishing);
}

// A building that gives or needs staff can change who is served, so the coverage is worked out
// again; for any other a recount of the totals is enough.
void VDABuilding::RefreshCoverage() {
  if (!island_) return;
  if (NeedsStaff() || IsStaffSource())
    island_->UpdateServiceCoverage(true);
  else
    island_->RecountTotals(true);
}

void VDABuilding::RefreshSurroundingTiles() {
  // Takes in one tile all round, as neighbours may draw differently beside the new marks. For a 2
  // by 2 building at 10,10 the corners passed are 9,9 and 12,12.
  island_->UpdateTileSprites(tileX - 1, tileY - 1, tileX + width, tileY + height);
}

void VDABuilding::FinishConstruction() {
  // Kept before the flag is cleared, because the choice between the two notices comes near the
  // end.
  const bool wasUpgrade = upgrading;
  constructing = working = upgrading = false;
  fading = false;
  fadeValue = 1.0f;
  island_->RefreshBuildingStates(true);
  SwitchSpriteAtNextUpdate(baseSpriteName);
  refreshRequested = true;
  IslandHooks& hooks = island_->Hooks();
  if (countsForGoals && hooks.goals) hooks.goals->OnBuildingAdded(name, TypeName());
  RefreshConnectionCount();
  // The land counts give 0 for a building that is not operational, so they must come after the
  // construction flags are cleared.
  CountPrimeLandTiles();
  ApplyEcoArea();
  CountEcoLandTiles();
  RefreshCoverage();
  if (walkOn) {
    // A walk-on building becomes part of the ways only now. The marks go in before the paths are
    // resolved, or the paths would be worked out without the new tiles.
    ApplyTileMarks();
    RefreshSurroundingTiles();
    if (!island_->IsEditorOpen()) {
      island_->Graph().ResolveAllPaths();
      if (hooks.goals) hooks.goals->OnConnectionsChanged();
    }
  }
  if (island_->CurrentBuilding() == this) {
    if (NeedsStaff() && !IsStaffSource()) UpdateStaffPath(false);
    OnClick();
  }
  if (wasUpgrade)
    OnUpgraded();
  else
    OnBuilt();
  if (!island_->IsEditorOpen() && hooks.purchases) {
    const int32_t trophy = hooks.purchases->CheckBuildingTrophies(name);
    if (trophy > 0) island_->SetPendingTrophy(trophy);
  }
  // A workshop drops the first part of the road network and a staff source the second. The tests
  // are separate, so a building that is both drops both.
  if (type == kBuildingWorkshop) island_->RoadNetwork().Invalidate(true, false);
  if (IsStaffSource()) island_->RoadNetwork().Invalidate(false, true);
}

// True means the building is on its way out, also when it already was. False means it is gone
// already, or is a site that cannot vanish at once. Buildings removed instantly finish here; the
// others wait for a crew, whose Interact calls carry the demolition to its end.
bool VDABuilding::Destroy() {
  if (removed) return false;
  if (demolishing) return true;
  if (constructing && !IsRemovedInstantly()) return false;
  RecordChange();
  refreshRequested = true;
  if (IsRemovedInstantly()) {
    island_->AssignWorkers();
    FinishDemolition();
  } else {
    demolishing = true;
    // The order has been carried out, so it is cleared; this also keeps the timeout in Update from
    // crediting its cost later.
    demolitionOrdered = working = false;
    // Construction and demolition share one counter, so it is wound back to the full duration.
    progress.remaining = progress.duration;
    // Demolition plays the construction frames backwards and so begins with the last one.
    ShowConstructSprite(constructFrames);
    if (island_->CurrentBuilding() == this) OnClick();
    if (walkOn) {
      // People can no longer cross a walk-on building once its demolition starts, so its tiles
      // lose their mark here and not at the end.
      ClearTileMarks();
      RefreshSurroundingTiles();
    }
    RefreshCoverage();
    if (selected) island_->ClearSelection();
    if (UsesScaffolding()) ReplaceScaffolding();
    if (PurchaseLog* log = island_->Hooks().purchases) log->CountBuildingDemolished(type);
    island_->AssignWorkers();
  }
  if (type == kBuildingWorkshop) island_->RoadNetwork().Invalidate(true, false);
  if (IsStaffSource()) island_->RoadNetwork().Invalidate(false, true);
  return true;
}

void VDABuilding::FinishDemolition() {
  demolishing = false;
  refreshRequested = true;
  // The object is not deleted here; this flag lets Update fade it out.
  removed = true;
  if (walkOn && !island_->IsEditorOpen()) island_->Graph().ResolveAllPaths();
  RefreshCoverage();
  IslandHooks& hooks = island_->Hooks();
  if (hooks.goals && !island_->IsEditorOpen()) {
    if (countsForGoals) hooks.goals->OnBuildingRemoved(name, TypeName());
    if (walkOn) hooks.goals->OnConnectionsChanged();
  }
  if (announceRemoval_) OnDestroyed();
}

// Takes the building away at once and without a notice, also where a crew would normally be
// needed. The notice switch is set back before returning.
bool VDABuilding::RemoveQuietly() {
  announceRemoval_ = false;
  const bool gone = Destroy();
  // Destroy has already finished a building that is removed instantly. Without the test on
  // removed, the goals would hear of the same removal twice.
  if (gone && !removed) FinishDemolition();
  announceRemoval_ = true;
  return gone;
}

// ---------------------------------------------------------------------------------------------
// Notices (none while the level is edited)

NoticeSink* VDABuilding::Notices() const {
  return island_ && !island_->IsEditorOpen() ? island_->Hooks().notices : nullptr;
}

std::string VDABuilding::GoToBuildingScript() const {
  return "GetGlade():GoToBuildingPos(" + std::to_string(tileX) + "," + std::to_string(tileY) + ",true)";
}

void VDABuilding::OnBuilt() {
  if (NoticeSink* notices = Notices())
    notices->PostNotice("info", "BUILDING_COMPLETE_P", descKey, iconName, GoToBuildingScript());
}

void VDABuilding::OnUpgraded() {
  // The text carries the description of the building that was upgraded, not of the one it became.
  if (NoticeSink* notices = Notices())
    notices->PostNotice("info", "UPGRADE_COMPLETE_P", GetBuildingData().GetDesc(upgradeSource), iconName,
                        GoToBuildingScript());
}

void VDABuilding::OnDestroyed() {
  // No building is left to go to, so the script aims at the middle of the footprint: a 3 by 3
  // building at 10,10 gives 11,11.
  if (NoticeSink* notices = Notices())
    notices->PostNotice(
        "info", "BUILDING_DESTROYED_P", descKey, "Icon_Action_Destroy",
        "GetGlade():GoToPos(" + std::to_string(tileX + width / 2) + "," + std::to_string(tileY + height / 2) + ")");
}

// An order only marks the building and puts up scaffolding. The demolition itself begins in
// Destroy.
void VDABuilding::SetDemolitionOrdered(bool on) {
  demolitionOrdered = on;
  if (on && UsesScaffolding())
    ReplaceScaffolding();
  else
    scaffolding.reset();
}

void VDABuilding::RecordChange() {
  saveFlag = true;
  // A building of the level file has a copy there that a restore must take away, also once this
  // one burnt or was pulled down. Guests set the save flag long before that may happen, so the
  // entry has a flag of its own, set once the store holds it (there is no record before the
  // island's first save).
  if (changeRecorded_ || !island_ || !island_->Hooks().savedIsland) return;
  // A failed record leaves the flag unset, so the next change tries again.
  changeRecorded_ = island_->Hooks().savedIsland->RecordChangedBuilding(name, tileX, tileY);
}

bool VDABuilding::HasUpgradeAtLevel() const {
  return !GetBuildingData().GetUpgradeName(name, island_ ? island_->PlayerLevel() : 0).empty();
}

// Gives the pair that SetProgressState takes back. A removed building that is still fading reports
// itself as under demolition, never as complete.
void VDABuilding::GetProgress(int32_t& code, float& fraction) const {
  if (constructing || demolishing || removed) {
    fraction = ProgressFraction();
    code = constructing ? kUnderConstruction : kUnderDemolition;
  } else {
    fraction = 0.0f;
    code = kComplete;
  }
}

// Written as a negated comparison, the lower bound also turns a NaN into 0. A code that is none of
// the three known ones leaves the building as it is.
void VDABuilding::SetProgressState(int32_t code, float fraction) {
  // Saved numbers come from a file: anything that is not a fraction is held to 0..1.
  if (!(fraction >= 0.0f)) fraction = 0.0f;
  if (fraction > 1.0f) fraction = 1.0f;
  if (code == kComplete) {
    constructing = upgrading = demolishing = working = false;
    currentSprite = baseSpriteName;
    progress.remaining = progress.duration;
    return;
  }
  if (code != kUnderConstruction && code != kUnderDemolition) return;
  if (code == kUnderConstruction) {
    constructing = true;
    upgrading = !upgradeSource.empty();
    working = demolishing = false;
  } else {
    demolishing = true;
    constructing = upgrading = working = false;
  }
  const int32_t n = constructFrames;
  if (n < 2) {
    currentSprite = constructSpriteName;
  } else {
    const float f = code == kUnderConstruction ? fraction : 1.0f - fraction;
    // With 4 frames, a construction at 0.6 shows floor(2.4) + 1 = 3. A demolition at 0.6 has 0.4
    // left standing and shows floor(1.6) + 1 = 2. These match the frames Interact picks. The
    // minimum is for a fraction of exactly 1, which would otherwise ask for frame 5.
    const int32_t frame = std::min(n, static_cast<int32_t>(std::floor(f * static_cast<float>(n))) + 1);
    currentSprite = constructSpriteName + "_" + std::to_string(frame);
  }
  progress.remaining = (1.0f - fraction) * progress.duration;
}

// Must follow SetProgressState, since it reads the construction and demolition flags to decide
// whether there is scaffolding at all.
void VDABuilding::RestoreScaffolding(int32_t stage) {
  scaffolding.reset();
  if ((constructing || demolishing) && UsesScaffolding()) {
    scaffolding = std::make_unique<VDAScaffolding>(this);
    scaffolding->SetStage(stage);
  }
}

// ---------------------------------------------------------------------------------------------
// Workers

bool VDABuilding::AddWorker(util::Handle<VDAObject> car) {
  if (HasWorker(car)) return true;
  // The limit applies only to a complete building, and a negative maxWorkers means no limit.
  // Asking again for a worker already on the list succeeds without adding it twice.
  if (IsComplete() && maxWorkers >= 0 && WorkerCount() >= maxWorkers) return false;
  workers.push_back(car);
  return true;
}

void VDABuilding::RemoveWorker(util::Handle<VDAObject> car) {
  workers.erase(std::remove(workers.begin(), workers.end(), car), workers.end());
}

void VDABuilding::ReleaseWorkers() { workers.clear(); }

bool VDABuilding::HasWorker(util::Handle<VDAObject> car) const {
  return !car.IsEmpty() && std::find(workers.begin(), workers.end(), car) != workers.end();
}

// ---------------------------------------------------------------------------------------------
// Statistics

template <class Visit>
void VDABuilding::ForEachFootprintTile(Visit&& visit) const {
  // Read straight from the grid: the island's totals ask this of every building several
  // times a tick, and a change of the ways marks every footprint again. The footprint is
  // clamped to the grid, as a tile lookup would skip the rest.
  VDATile* tiles = glade->Tiles();
  const int32_t w = glade->GridWidth(), h = glade->GridHeight();
  if (!tiles) return;
  // The upper bounds are exclusive. A footprint 3 wide at column -1 visits columns 0 and 1.
  const int32_t x0 = std::max(tileX, 0), x1 = std::min(tileX + width, w);
  const int32_t y0 = std::max(tileY, 0), y1 = std::min(tileY + height, h);
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) visit(tiles[static_cast<int64_t>(y) * w + x]);
}

namespace {

// The island's factors asked as GetStat needs them, each one only when the figure reads it.
class LiveStatFactors {
 public:
  // Without an island or consultants every multiplier is 1 and the level is 0, so figures come out
  // unaided rather than failing.
  explicit LiveStatFactors(VDAGlade* island) : island_(island), c_(island ? island->Hooks().consultants : nullptr) {}
  const ConsultantEffects* Consultants() const { return c_; }
  float Statistic(int32_t kind) const { return c_ ? c_->StatisticMultiplier(kind) : 1.0f; }
  float Eco() const { return c_ ? c_->Multiplier(kEffectEco, "", 1.0f) : 1.0f; }
  float Pollution() const { return c_ ? c_->Multiplier(kEffectPollution, "", 1.0f) : 1.0f; }
  // Read from the profile store, and only the eco and revenue figures need it.
  int32_t Level() const { return island_ ? island_->PlayerLevel() : 0; }
  int32_t EcoLandMinLevel() const { return GetConstant().Int(kEcoLandMinLevel); }
  int32_t DecorBonusMinLevel() const { return GetConstant().Int(kDecorBonusMinLevel); }

 private:
  const VDAGlade* island_;
  const ConsultantEffects* c_;
};

// The same factors as read once for a pass over every building.
class KeptStatFactors {
 public:
  // Holds only a reference, so it must not outlive the factors it was made from.
  explicit KeptStatFactors(const BuildingStatFactors& kept) : kept_(kept) {}
  const ConsultantEffects* Consultants() const { return kept_.consultants; }
  // The consultants keep these themselves while the hires stay.
  float Statistic(int32_t kind) const {
    return kept_.consultants ? kept_.consultants->StatisticMultiplier(kind) : 1.0f;
  }
  float Eco() const { return kept_.eco; }
  float Pollution() const { return kept_.pollution; }
  int32_t Level() const { return kept_.level; }
  int32_t EcoLandMinLevel() const { return kept_.ecoLandMinLevel; }
  int32_t DecorBonusMinLevel() const { return kept_.decorBonusMinLevel; }

 private:
  const BuildingStatFactors& kept_;
};

}  // namespace

// Collects the factors that are the same for every building. Those that depend on the building's
// type are still asked through the consultants pointer, which must therefore stay valid for the
// whole pass.
BuildingStatFactors BuildingStatFactors::Read(VDAGlade* island) {
  const LiveStatFactors live(island);
  BuildingStatFactors f;
  f.consultants = live.Consultants();
  f.eco = live.Eco();
  f.pollution = live.Pollution();
  f.level = live.Level();
  f.ecoLandMinLevel = live.EcoLandMinLevel();
  f.decorBonusMinLevel = live.DecorBonusMinLevel();
  return f;
}

// An unknown kind gives 0. Without modifiers the answer is the record's own number.
float VDABuilding::GetStat(int32_t kind, bool applyModifiers) const {
  if (kind < 0 || kind >= static_cast<int32_t>(stats.size())) return 0.0f;
  if (!applyModifiers) return stats[static_cast<size_t>(kind)];
  return ModifiedStat(kind, LiveStatFactors(island_));
}

// Gives the same figure as the live version as long as nothing behind the factors has changed
// since they were read.
float VDABuilding::GetStat(int32_t kind, const BuildingStatFactors& shared) const {
  if (kind < 0 || kind >= static_cast<int32_t>(stats.size())) return 0.0f;
  return ModifiedStat(kind, KeptStatFactors(shared));
}

template <class Factors>
float VDABuilding::ModifiedStat(int32_t kind, const Factors& factors) const {
  // The kind is used as an index unchecked; both GetStat versions test its range first.
  const float base = stats[static_cast<size_t>(kind)];
  const ConsultantEffects* c = factors.Consultants();
  const float m = factors.Statistic(kind);
  const float e = hasIncident ? incidentEfficiency : 1.0f;
  // Asked only by the figures staff serve: a lodging reads its visit time every frame.
  const auto s = [this] { return NeedsStaff() && !IsStaffSource() ? ServiceFactor(serviceLevel) : 1.0f; };
  switch (kind) {
    case kStatOccupancy:
    case kStatFun:
    case kStatRefreshment: {
      // A building without a staff kind is touched neither by staffing nor by an incident here.
      if (staffKind == kJobNone) return base * m;
      const float r = island_ && staffKind > 0 && staffKind < VDAGlade::kJobKinds
                          ? island_->staffFactor[static_cast<size_t>(staffKind)]
                          : 1.0f;
      // All factors multiply: a base of 40 at service level 1 (0.5) and an incident efficiency of
      // 0.5 gives 10 when the others are 1.
      return base * m * r * s() * e;
    }
    case kStatEco: {
      if (decorRadius > 0) {
        // One eco tile is enough to double the figure; more make no further difference.
        const float f = ecoTiles > 0 && factors.Level() >= factors.EcoLandMinLevel() ? 2.0f : 1.0f;
        const float eco = factors.Eco();
        return e * f * base * eco * m;
      }
      // For a building that is not decor the figure is its pollution, reduced by the decor values
      // on its own tiles. A base of 12 on four tiles of value 2 leaves 4 with factors of 1. On
      // four tiles of value 4 it is held at 0, so decor can cancel pollution but not turn it
      // negative.
      float sum = 0.0f;
      // A building made for no island stands on no tiles.
      if (glade && factors.Level() >= factors.DecorBonusMinLevel())
        ForEachFootprintTile([&sum](const VDATile& t) { sum += static_cast<float>(t.decorValue); });
      const float p = factors.Pollution();
      return std::max(0.0f, p * base * m - sum);
    }
    case kStatRevenue: {
      const float r = c ? c->Multiplier(kEffectRevenue, BuildingTypeName(type), 1.0f) : 1.0f;
      const float prime = GetPopularityData().GetPrimeBonus(factors.Level());
      // The land and cash machine bonuses are added together before they scale the base. Three
      // prime tiles at 0.1 and a best machine value of 0.2 give 1.5, so a base of 100 earns 150
      // when the other factors are 1.
      return (prime * static_cast<float>(primeTiles) + MaxCashMachineValue() + 1.0f) * r * s() * e * base * m;
    }
    default: return base * m;
  }
}

namespace {

// Footprint tiles carrying a flag; none while the building is not operational.
int32_t CountFootprintFlag(const VDABuilding& b, uint8_t VDATile::*flag) {
  if (!b.IsOperational()) return 0;
  int32_t n = 0;
  for (int32_t y = b.tileY; y < b.tileY + b.height; ++y)
    for (int32_t x = b.tileX; x < b.tileX + b.width; ++x)
      if (const VDATile* t = b.glade->GetTile(x, y)) n += (t->*flag) ? 1 : 0;
  return n;
}

}  // namespace

void VDABuilding::CountPrimeLandTiles() { primeTiles = CountFootprintFlag(*this, &VDATile::prime); }

void VDABuilding::CountEcoLandTiles() { ecoTiles = CountFootprintFlag(*this, &VDATile::eco); }

// The best value on the footprint counts, not the sum, so overlapping machines do not add up.
// Negative values are passed over.
float VDABuilding::MaxCashMachineValue() const {
  float best = 0.0f;
  if (!glade) return best;
  ForEachFootprintTile([&best](const VDATile& t) { best = std::max(best, t.atmValue); });
  return best;
}

void VDABuilding::ApplyEcoArea() { ApplyEcoArea(BuildingStatFactors::Read(island_)); }

void VDABuilding::ApplyEcoArea(const BuildingStatFactors& shared) {
  if (removed || decorRadius <= 0 || !IsOperational()) return;
  // Past the test above this is a decor building, whose eco figure does not read decorValue. The
  // order in which buildings stamp their areas therefore makes no difference.
  const int32_t v = TruncStat(GetStat(kStatEco, shared));
  // The square clamped to the grid, so a large radius from data costs no more than the grid;
  // read straight from the grid, as every recount stamps every decor building again.
  VDATile* tiles = glade->Tiles();
  if (!tiles) return;
  const int32_t w = glade->GridWidth();
  // The radius is measured from the footprint's edge: a 1 by 1 building at 10,10 with a radius of
  // 2 covers 8 to 12 both ways, ends included.
  const int32_t x0 = std::max(0, tileX - decorRadius), y0 = std::max(0, tileY - decorRadius);
  const int32_t x1 = std::min(w - 1, tileX + width - 1 + decorRadius);
  const int32_t y1 = std::min(glade->GridHeight() - 1, tileY + height - 1 + decorRadius);
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      VDATile& t = tiles[static_cast<int64_t>(y) * w + x];
      // Overlapping areas keep the highest value. This can only raise a tile, so a building that
      // went away or lost value shows only once the tiles have been reset and stamped again.
      t.decorValue = std::max(t.decorValue, v);
    }
}

// ---------------------------------------------------------------------------------------------
// Placement and ways

void VDABuilding::ApplyTileMarks() {
  // Being walk-on goes before standing on water: a walk-on building on water is marked as
  // walkable.
  const int32_t mark = walkOn ? kTileWalkOnFootprint : (onWater ? kTileWaterFootprint : kTileBuildingFootprint);
  ForEachFootprintTile([mark](VDATile& t) { t.kind = mark; });
  FootprintTilesChanged();
}

void VDABuilding::ClearTileMarks() {
  const int32_t bare = onWater ? kTileWater : kTileWalk;
  ForEachFootprintTile([bare](VDATile& t) {
    // Only footprint marks are taken back; a tile that has become something else in the meantime,
    // such as a road, is left alone.
    if (t.kind == kTileWalkOnFootprint || t.kind == kTileBuildingFootprint || t.kind == kTileWaterFootprint)
      t.kind = bare;
  });
  FootprintTilesChanged();
}

void VDABuilding::FootprintTilesChanged() {
  // The graph is told after the kinds have changed, by both marking and clearing.
  if (island_) island_->Graph().TilesMayHaveChanged();
}

bool VDABuilding::CanBuildOnTile(int32_t x, int32_t y, bool ignoreKind) const {
  const VDATile* t = glade->GetTile(x, y);
  if (!t) return false;
  // With ignoreKind it is enough that the tile lies on the grid.
  if (ignoreKind) return true;
  if (onWater) return t->kind == kTileWater;
  // Works both ways: a beach building is refused inland, and any other land building is refused on
  // the beach.
  return t->kind == kTileWalk && (t->beach != 0) == onBeach;
}

namespace {

bool IsWayKind(const VDATile* t, bool beachCounts) {
  if (!t) return false;
  if (t->kind == kTileRoad || t->kind == kTileJetty) return true;
  return beachCounts && t->kind == kTileWalk && t->beach;
}

// Wider than the road test above: walk-on buildings and beach tiles also serve as entrances.
bool IsBorderWay(const VDATile* t) {
  return t && (t->kind == kTileRoad || t->kind == kTileWalkOnFootprint || t->kind == kTileJetty ||
               (t->kind == kTileWalk && t->beach));
}

}  // namespace

// Tries the place by moving the building there for the length of a test. The old position is put
// back before each result is acted on, so a refusal leaves the building where it stood.
bool VDABuilding::CanPlaceAt(int32_t x, int32_t y, bool showStaffPath) {
  if (island_->IsEditorOpen()) return true;
  if (NeedsRoadToOperate()) {
    // Beach tiles count as a way above and below the footprint, but not at its sides.
    bool touches = false;
    for (int32_t i = 0; i < width && !touches; ++i)
      touches = IsWayKind(glade->GetTile(x + i, y + height), true) || IsWayKind(glade->GetTile(x + i, y - 1), true);
    for (int32_t j = 0; j < height && !touches; ++j)
      touches = IsWayKind(glade->GetTile(x + width, y + j), false) || IsWayKind(glade->GetTile(x - 1, y + j), false);
    if (!touches) return false;
  }
  const int32_t oldX = tileX, oldY = tileY;
  if (type != kBuildingWorkshop && NeedsBuilders()) {
    // The building tool asks this of every corner of the map: the border is collected once
    // and serves both the count and the connection test.
    SetPosition(x, y);
    std::vector<TilePos> border;
    border.reserve(static_cast<size_t>(2 * (width + height)));
    CollectBorderTiles(border);
    connectionCount = static_cast<int32_t>(border.size());
    bool ok = connectionCount > 0;
    if (ok) {
      island_->RebuildRoadNetwork(false);
      ok = island_->RoadNetwork().AnyConnected(border, true, false);
    }
    SetPosition(oldX, oldY);
    if (!ok) return false;
  }
  if (NeedsStaff() && !IsStaffSource()) {
    SetPosition(x, y);
    RefreshConnectionCount();
    const bool ok = island_->IsBuildingConnected(*this, false, true);
    if (ok && showStaffPath) UpdateStaffPath(true);
    SetPosition(oldX, oldY);
    if (!ok) return false;
  }
  return true;
}

template <class Visit>
bool VDABuilding::ForEachBorderTile(Visit&& visit) const {
  // The grid is read once for the walk (no visit moves it): tourists, arrivals and the island's
  // connections walk borders thousands of times a tick.
  const VDATile* tiles = glade->Tiles();
  const int32_t w = glade->GridWidth(), h = glade->GridHeight();
  const auto way = [tiles, w, h](int32_t x, int32_t y) {
    return tiles && x >= 0 && y >= 0 && x < w && y < h && IsBorderWay(tiles + (static_cast<int64_t>(y) * w + x));
  };
  // Goes from the row below the footprint up to the row above it and leaves out the corners. For a
  // 2 by 1 building at 5,5 that is 5,6 and 6,6, then 4,5 and 7,5, then 5,4 and 6,4. A visit that
  // returns true ends the walk and makes the result true; one that must see every tile returns
  // false.
  for (int32_t row = tileY + height; row >= tileY - 1; --row) {
    if (row == tileY + height || row == tileY - 1) {
      for (int32_t col = tileX; col < tileX + width; ++col)
        if (way(col, row) && visit(TilePos{col, row})) return true;
    } else {
      if (way(tileX - 1, row) && visit(TilePos{tileX - 1, row})) return true;
      if (way(tileX + width, row) && visit(TilePos{tileX + width, row})) return true;
    }
  }
  return false;
}

bool VDABuilding::CollectBorderTiles(std::vector<TilePos>& out) const {
  // The tiles are added behind whatever the list holds, and the result speaks only of those added
  // here.
  const size_t before = out.size();
  ForEachBorderTile([&out](TilePos t) {
    out.push_back(t);
    return false;
  });
  return out.size() > before;
}

// The count is a snapshot. It must be taken again when the building moves or the ways beside it
// change, because the connection tests trust a zero without looking.
void VDABuilding::RefreshConnectionCount() {
  int32_t n = 0;
  ForEachBorderTile([&n](TilePos) {
    ++n;
    return false;
  });
  connectionCount = n;
}

bool VDABuilding::FindEntrance(int32_t x, int32_t y, int32_t& outX, int32_t& outY, bool usePath) {
  // The graph knows tiles by the index y * w + x: on a grid 50 wide, tile 3,2 is 103.
  const int32_t w = glade->GridWidth();
  TileReach reach(usePath && workPath ? workPath->Graph() : nullptr, y * w + x);
  return NearestEntrance(x, y, outX, outY, usePath ? &reach : nullptr);
}

bool VDABuilding::FindEntrance(int32_t x, int32_t y, int32_t& outX, int32_t& outY, TileReach& fromXY) {
  return NearestEntrance(x, y, outX, outY, &fromXY);
}

bool VDABuilding::NearestEntrance(int32_t x, int32_t y, int32_t& outX, int32_t& outY, TileReach* fromXY) {
  int32_t best = std::numeric_limits<int32_t>::max();
  bool found = false;
  const int32_t w = glade->GridWidth();
  ForEachBorderTile([&](TilePos t) {
    const int32_t d = std::abs(t.x - x) + std::abs(t.y - y);
    // Nearness is the grid distance even when reachability is asked for. Of equally near tiles the
    // first one visited wins. Testing the distance first also spares the costlier reach question
    // for tiles that could not win.
    if (d >= best) return false;
    // A distance of 0 means the walker already stands on the entrance, which needs no route.
    if (fromXY && d > 0 && workPath && !fromXY->Reaches(t.y * w + t.x)) return false;
    best = d;
    outX = t.x;
    outY = t.y;
    found = true;
    return false;
  });
  return found;
}

// Returns -1 when no pair of border tiles is joined and 0 when the two borders share a tile.
// Without usePath it is the grid distance: 3,4 to 6,8 gives 7. outA is on this building's border
// and outB on the other's; both stay untouched when the answer is -1.
int32_t VDABuilding::PathDistanceTo(VDABuilding& other, bool usePath, TilePos* outA, TilePos* outB) {
  if (connectionCount <= 0 || other.connectionCount <= 0) return -1;
  std::vector<TilePos> mine, theirs;
  CollectBorderTiles(mine);
  other.CollectBorderTiles(theirs);
  int32_t best = -1;
  for (const TilePos& a : mine)
    for (const TilePos& b : theirs) {
      int32_t d;
      if (a == b) {
        d = 0;
      } else if (usePath) {
        if (!workPath) continue;
        // A route is never shorter than the straight distance: only a pair that could beat the
        // best so far, and that the components say is joined, is searched.
        if (best >= 0 && std::abs(a.x - b.x) + std::abs(a.y - b.y) + 2 >= best) continue;
        if (!CanWalk(a, b)) continue;
        // The search uses this building's own workPath and overwrites it. Afterwards it holds the
        // last pair searched, which need not be the nearest.
        workPath->FindPath(a.x, a.y, b.x, b.y, false);
        if (!workPath->ReachedGoal()) continue;
        d = workPath->NodeCount() + 1;
      } else {
        d = std::abs(a.x - b.x) + std::abs(a.y - b.y);
      }
      if (best < 0 || d < best) {
        best = d;
        if (outA) *outA = a;
        if (outB) *outB = b;
      }
    }
  return best;
}

bool VDABuilding::IsConnectedTo(VDABuilding& other) {
  if (connectionCount <= 0 || other.connectionCount <= 0) return false;
  // Kept apart from the lists in the overload below, which receives this one by reference while it
  // fills its own.
  static thread_local std::vector<TilePos> theirs;
  theirs.clear();
  other.CollectBorderTiles(theirs);
  return IsConnectedTo(other, theirs);
}

// The caller hands over the other building's border, so one collected list can serve questions to
// many buildings. A shared tile settles the matter before the graph is asked.
bool VDABuilding::IsConnectedTo(const VDABuilding& other, const std::vector<TilePos>& theirs) {
  if (connectionCount <= 0 || other.connectionCount <= 0) return false;
  // Asked of every lodging at every arrival: the border goes to a scratch list, and the pairs
  // are answered by one look at the components instead of one question each.
  static thread_local std::vector<TilePos> mine;
  static thread_local std::vector<int32_t> from, to;
  mine.clear();
  CollectBorderTiles(mine);
  // Most pairs lie far apart: a tile outside the box around the other's border shares none.
  TilePos lo{0, 0}, hi{-1, -1};
  // With an empty list the box stays at 0,0 to -1,-1, which contains no tile.
  if (!theirs.empty()) lo = hi = theirs.front();
  for (const TilePos& b : theirs) {
    lo = TilePos{std::min(lo.x, b.x), std::min(lo.y, b.y)};
    hi = TilePos{std::max(hi.x, b.x), std::max(hi.y, b.y)};
  }
  for (const TilePos& a : mine) {
    if (a.x < lo.x || a.x > hi.x || a.y < lo.y || a.y > hi.y) continue;
    for (const TilePos& b : theirs)
      if (a == b) return true;
  }
  if (!workPath || mine.empty() || theirs.empty()) return false;
  const int32_t w = glade->GridWidth();
  from.clear();
  to.clear();
  for (const TilePos& a : mine) from.push_back(a.y * w + a.x);
  for (const TilePos& b : theirs) to.push_back(b.y * w + b.x);
  return workPath->Graph()->CanReachAny(from, to);
}

bool VDABuilding::CanWalk(TilePos from, TilePos to) const {
  const int32_t w = glade->GridWidth();
  // workPath must exist here; PathDistanceTo checks it before asking.
  return workPath->Graph()->CanReach(from.y * w + from.x, to.y * w + to.x);
}

bool VDABuilding::IsBorderTileConnected(int32_t x, int32_t y) {
  TileReach reach(workPath ? workPath->Graph() : nullptr, y * glade->GridWidth() + x);
  return IsBorderTileConnected(x, y, reach);
}

// fromXY must have been made for this same x, y, since the tile test and the reach test are taken
// as one answer. Passing it in lets a caller put one starting tile to many buildings.
bool VDABuilding::IsBorderTileConnected(int32_t x, int32_t y, TileReach& fromXY) {
  if (connectionCount <= 0 || !glade->GetTile(x, y)) return false;
  const TilePos at{x, y};
  if (ForEachBorderTile([at](TilePos t) { return t == at; })) return true;
  if (!workPath) return false;
  const int32_t w = glade->GridWidth();
  return ForEachBorderTile([&fromXY, w](TilePos t) { return fromXY.Reaches(t.y * w + t.x); });
}

bool VDABuilding::UpdateStaffPath(bool fromSource) {
  if (!staffPath) return false;
  // Cleared first, so that a failed search leaves no outdated path behind.
  staffPath->Clear();
  VDABuilding* source = nullptr;
  TilePos a, b;
  if (!island_->NearestBuilding(island_->Buildings(), *this, &source, &a, &b) || !source) return false;
  // Pulls a border tile onto the nearest tile of its building, so the path runs from footprint to
  // footprint. For a 2 by 2 building at 5,5 the border tile 7,6 becomes 6,6.
  auto clampInto = [](TilePos p, const VDABuilding& owner) {
    p.x = std::clamp(p.x, owner.tileX, owner.tileX + owner.width - 1);
    p.y = std::clamp(p.y, owner.tileY, owner.tileY + owner.height - 1);
    return p;
  };
  const TilePos mine = clampInto(a, *this), theirs = clampInto(b, *source);
  if (mine == theirs) return true;
  if (fromSource)
    staffPath->FindPath(theirs.x, theirs.y, mine.x, mine.y, true);
  else
    staffPath->FindPath(mine.x, mine.y, theirs.x, theirs.y, true);
  // True says that a source was found, not that the search reached it.
  return true;
}

bool VDABuilding::CollectReachableBorderTiles(std::vector<TilePos>& out) {
  // Scratch lists: every arrival and every guest leaving a building asks this.
  static thread_local std::vector<TilePos> tiles;
  static thread_local std::vector<VDABuilding*> airports;
  tiles.clear();
  if (!CollectBorderTiles(tiles)) return false;
  // Workshops and airports keep all their border tiles. For any other building a tile stays only
  // if it is joined to the road network or to an airport.
  if (type != kBuildingWorkshop && type != kBuildingAirport) {
    island_->RebuildRoadNetwork(false);
    airports.clear();
    island_->GetBuildingsOfType(kBuildingAirport, airports, false);
    // Runs from the back, so erasing a tile does not move those still to be looked at.
    for (size_t i = tiles.size(); i-- > 0;) {
      bool keep = island_->RoadNetwork().IsConnected(tiles[i].x, tiles[i].y, true, false);
      for (size_t k = 0; !keep && k < airports.size(); ++k)
        keep = airports[k]->IsBorderTileConnected(tiles[i].x, tiles[i].y);
      if (!keep) tiles.erase(tiles.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  out.insert(out.end(), tiles.begin(), tiles.end());
  return !tiles.empty();
}

// ---------------------------------------------------------------------------------------------
// Upgrades in place

bool UpgradeBuilding(VDABuilding& building, const std::string& upgradeName) {
  const VDA_BUILDING_DATA* record = GetBuildingData().Find(upgradeName);
  // An upgrade is accepted only from the building its record names as the source.
  if (!record || !SameName(record->BuildReq, building.name)) return false;
  VDAGlade* island = building.Island();
  if (!island) return false;
  // The upgrade is checked whole before the building changes: a refused upgrade leaves the
  // record, the visitors and the guests as they were.
  if (!island->IsEditorOpen() && !island->IsLoading()) {
    if (!building.IsOperational()) return false;
    const ConsultantEffects* c = island->Hooks().consultants;
    // Taken for the upgrade's own type, because CostFactor would still use the type the building
    // has now. After InitFromData both agree, so the sum tested here is the one StartConstruction
    // charges.
    const float factor =
        c ? c->Multiplier(kEffectBuildCost, BuildingTypeToString(BuildingTypeFromString(record->Type)), 1.0f) : 1.0f;
    const std::array<CostEntry, 2> entries{CostEntry{record->BuildCount1, record->BuildRes1},
                                           CostEntry{record->BuildCount2, record->BuildRes2}};
    for (const auto& [resource, amount] : CostTotals(entries, factor))
      if (island->Resources().GetResourceC(resource) < amount) return false;
  }
  building.EjectOccupants();
  // Must come before InitFromData replaces the name: the change is recorded under the name the
  // building has had until now.
  building.RecordChange();
  building.InitFromData(*record);
  // By now the cost is that of the upgrade. It is charged here, except while editing or loading,
  // when the upgrade is finished at once.
  return building.StartConstruction(true);
}
