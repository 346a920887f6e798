// The island's frame: game speed, time units and days, the objects and managers in their fixed
// order, the once-per-time-unit actions, day ends, level completion and trophy popups.
#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdlib>

#include "engine/anim/scenes/bg_scene.h"
#include "engine/core/app/profile/game_rms.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/timer/profiler.h"
#include "engine/core/base/text/script_quote.h"
#include "engine/core/services/input/input.h"
#include "engine/core/base/util/random.h"
#include "game/buildings/building.h"
#include "game/tables/building_data.h"
#include "game/economy/blueprints.h"
#include "game/economy/consultants.h"
#include "game/economy/game_mode.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"
#include "game/economy/statistics.h"
#include "game/economy/trophies.h"
#include "game/shell/constants.h"
#include "game/world/glade.h"
#include "game/world/path_graph.h"
#include "game/world/text_fx.h"
#include "game/world/tools/brush.h"

namespace {

constexpr int kSandboxValue = 33;
// A frame longer than the frame timer's cap is a stall or a bad clock, never game time.
constexpr float kMaxFrame = 0.1f;

// An island whose owner gave it no window (the world's own tests and tools): focused, windowed
// with the pointer inside, no help tip or score request open. The level screen always gives one.
class NoWindow : public IslandWindow {
 public:
  bool HasFocus() const override { return true; }
  bool IsFullScreen() const override { return false; }
  bool IsPointerInside() const override { return true; }
  bool IsHelpPopupOpen() const override { return false; }
  bool IsScoreRequestRunning() const override { return false; }
};

bool IsSandbox() {
  const GameRMS* store = GameRMS::GetScriptInstance();
  return store && store->GetInt(kSandboxValue) > 0;
}

bool SameTextIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && !b[i];
}

}  // namespace

float VDAGlade::SpeedFactor(int32_t speed) {
  switch (speed) {
    case 0: return 0.0f;
    case 1: return 0.5f;
    case 2: return 1.0f;
    case 3: return 2.0f;
    case 4: return 4.0f;
    default: return 1.0f;
  }
}

void VDAGlade::SetGameSpeed(int32_t speed) {
  gameSpeed_ = speed >= 0 && speed <= 4 ? speed : kDefaultSpeed;
  RefreshSpeedButton();
}

void VDAGlade::ToggleGameSpeed() {
  gameSpeed_ = gameSpeed_ == 2 ? 4 : 2;
  RefreshSpeedButton();
}

void VDAGlade::RefreshSpeedButton() {
  IslandFrameHud* hud = frameHooks_.hud;
  if (!hud) return;
  // The button offers the other speed.
  const char* kind = gameSpeed_ == 2 ? "btn_fourtimes_" : "btn_normal_";
  hud->SetSpeedButton(std::string(kind) + "up", std::string(kind) + "over", std::string(kind) + "down",
                      "GetGlade():ToggleGameSpeed()");
}

void VDAGlade::ClockConstants(float& timeUnit, int32_t& dayUnits) {
  const VDAConstants& constants = GetConstant();
  timeUnit = static_cast<float>(constants.Int(kTimeUnit));
  dayUnits = constants.Int(kDayUnits);
  // Without a constants file both read 0: a tick and a day end on every frame would post a
  // notice, close a statistics period and send a score each frame. The clock stands instead.
  if ((!(timeUnit > 0.0f) || dayUnits <= 0) && !clockWarned_) {
    clockWarned_ = true;
    LOG_ERROR("TimeUnit " << constants.Int(kTimeUnit) << " or DayUnits " << dayUnits
                          << " is not above 0; the island's clock stands still");
  }
  if (timeUnit > 0.0f && timeUnit != timeUnitCounter_.duration) {
    timeUnitCounter_.duration = timeUnit;
    timeUnitCounter_.remaining = timeUnit;
  }
}

float VDAGlade::GetTimeOfDay() const {
  const float unit = timeUnitCounter_.duration;
  if (!(unit > 0.0f)) return 0.0f;
  return static_cast<float>(unitsToday_) * unit + (unit - timeUnitCounter_.remaining);
}

float VDAGlade::UnitProgress() const {
  const float unit = timeUnitCounter_.duration;
  if (!(unit > 0.0f)) return 0.0f;
  return std::clamp(1.0f - timeUnitCounter_.remaining / unit, 0.0f, 1.0f);
}

void VDAGlade::RestoreClock(float unitProgress, int32_t unitsToday, int32_t day) {
  float timeUnit = 0.0f;
  int32_t dayUnits = 0;
  // The duration first: a counter set before the constants were read would be reset by them.
  ClockConstants(timeUnit, dayUnits);
  const float progress = std::isfinite(unitProgress) ? std::clamp(unitProgress, 0.0f, 1.0f) : 0.0f;
  timeUnitCounter_.remaining = timeUnitCounter_.duration * (1.0f - progress);
  unitsToday_ = std::clamp(unitsToday, 0, std::max(dayUnits, 0));
  day_ = std::max(day, 0);
}

float VDAGlade::LevelSeconds() const {
  const int32_t dayUnits = GetConstant().Int(kDayUnits);
  return static_cast<float>(std::max(dayUnits, 0)) * timeUnitCounter_.duration * static_cast<float>(day_) +
         GetTimeOfDay();
}

void VDAGlade::PauseObjects() {
  for (VDABuilding* b : buildingList_) b->OnPause();
  if (frameHooks_.living) frameHooks_.living->Pause();
}

void VDAGlade::ResumeObjects() {
  for (VDABuilding* b : buildingList_) b->OnResume();
  if (frameHooks_.living) frameHooks_.living->Resume();
}

void VDAGlade::SetHeld(bool held) {
  if (held == held_) return;
  held_ = held;
  // The island's own pause only changes in its updates, which do not run while it is held: under
  // it the objects are already paused and stay so until that pause ends.
  if (paused_) return;
  if (held)
    PauseObjects();
  else
    ResumeObjects();
}

void VDAGlade::PostNotice(const std::string& kind, const std::string& text, const std::string& icon) {
  if (hooks_.notices) hooks_.notices->PostNotice(kind, text, "", icon, "");
}

int32_t VDAGlade::FirstUnannouncedTrophy(bool onlyIfDirty) {
  return trophies_ ? trophies_->GetPendingTrophy(onlyIfDirty) : 0;
}

IslandWindow& VDAGlade::Window() const {
  if (frameHooks_.window) return *frameHooks_.window;
  static NoWindow none;
  static bool told = false;
  if (!told) {
    told = true;
    LOG_WARNING("Island: no window was given to it; it counts as focused with the pointer inside");
  }
  return none;
}

void VDAGlade::Update(float dt) {
  ProfileScope profile("IslandUpdate");
  if (!(dt > 0.0f)) dt = 0.0f;
  if (dt > kMaxFrame) dt = kMaxFrame;
  // Tools, the editor and the last frame may have changed tiles directly.
  {
    ProfileScope tiles("IslandUpdateTiles");
    graph_->TilesMayHaveChanged();
  }
  IslandWindow& window = Window();
  IslandFrameHud* hud = frameHooks_.hud;
  IslandAdvisor* advisor = frameHooks_.advisor;
  // A resumed island's waiting stage summary opens in its first frame, as a popup of a running level.
  if (waitingStageSummary_ >= 0) {
    const int32_t stage = waitingStageSummary_;
    waitingStageSummary_ = -1;
    ShowStageSummary(stage);
  }

  // 1-2: speed, frozen under the editor, the pause menu while the window is away.
  const bool frozen = IsEditorOpen();
  const float factor = frozen ? 0.0f : SpeedFactor(gameSpeed_);
  if (!window.HasFocus() && !complete_) RunConsole("ShowPauseMenu()");

  // 3: the pointer has left the game area.
  const input::MouseManager& mouse = input::MouseManager::Instance();
  mousePos_ = mouse.position;
  if ((!window.IsFullScreen() && !window.IsPointerInside()) || mousePos_.x <= 0.0f || mousePos_.x >= 1.0f ||
      mousePos_.y <= 0.0f || mousePos_.y >= 1.0f) {
    buttonDown_ = false;
    dragging_ = false;
  }

  // 4-7: what pauses the simulation, and its edges.
  const bool tipOpen = window.IsHelpPopupOpen();
  bool paused = tipOpen || window.IsScoreRequestRunning();
  bool hudBlocks = false;
  if (hud) {
    ProfileScope hudScope("IslandUpdateHud");
    hud->SetResourceCounts(GoldCount(), Resources().GetResourceC("Wood"));
    hud->Update(dt);
    hudBlocks = hud->IsBlocking();
    if (hudBlocks) paused = true;
  }
  const bool advisorBlocks = advisor && advisor->IsBlocking();
  if (advisorBlocks) paused = true;
  // The edges are logged with the clock, so that a run shows the island standing still under them.
  const auto clockMs = [this] { return static_cast<int64_t>(std::lround(GetTimeOfDay() * 1000.0f)); };
  if (!paused_ && paused) {
    PauseObjects();
    LOG_COMMENT("Island paused on day " << day_ << " at " << clockMs() << " ms" << (tipOpen ? " under a help tip" : "")
                                        << (hudBlocks ? " under the HUD" : "")
                                        << (advisorBlocks ? " under the advisor" : ""));
  }
  if (paused_ && !paused) {
    ResumeObjects();
    LOG_COMMENT("Island runs again on day " << day_ << " at " << clockMs() << " ms");
  }
  paused_ = paused;

  const float scaled = factor * dt;
  // A timed island's time is up once its last day has ended: from then on it stands still (its
  // gold and figures are what its days made), and only the level's end runs on.
  const bool timeUp = modeSummaryShown_ || (gameMode_ && gameMode_->NoDayAhead());
  // 8-10: the game mode, the camera (unscaled), the backdrops.
  {
    ProfileScope scenes("IslandUpdateScenes");
    if (!paused && !frozen && gameMode_) gameMode_->Update(scaled);
    UpdateCamera(dt);
    if (!paused) {
      environmentScene_->Update(scaled);
      levelScene_->Update(scaled);
    }
  }

  float timeUnit = 0.0f;
  int32_t dayUnits = 0;
  ClockConstants(timeUnit, dayUnits);
  bool tick = false;
  if (frozen || (timeUp && !paused)) {
    // The level editor runs its own frame (with the unscaled time) while the island stands; a
    // timed island whose days are over stands as well.
  } else if (paused) {
    if (advisorBlocks) advisor->Update(dt);
    if (frameHooks_.living) frameHooks_.living->UpdateTrash(scaled);
  } else {
    updating_ = true;
    if (timeUnit > 0.0f) {
      timeUnitCounter_.Update(scaled);
      if (timeUnitCounter_.remaining < 0.0f) {
        // One tick per frame at most: the overshoot is dropped.
        timeUnitCounter_.remaining = timeUnitCounter_.duration;
        ++unitsToday_;
        tick = true;
      }
    }
    // The long update frames are told apart by the profile's sections.
    if (frameHooks_.living) {
      ProfileScope critters("IslandUpdateCritters");
      frameHooks_.living->UpdateCritters(scaled);
    }
    // By index from the last: members added meanwhile wait a frame, none leaves before the
    // removal pass.
    {
      ProfileScope buildings("IslandUpdateBuildings");
      for (size_t i = buildingList_.size(); i-- > 0;) {
        if (i >= buildingList_.size()) continue;
        if (i >= kPrefetchAhead) PrefetchObject(buildingList_[i - kPrefetchAhead], sizeof(VDABuilding));
        VDABuilding* b = buildingList_[i];
        b->Update(scaled);
        if (tick) b->OnTimeUnit();
      }
    }
    {
      ProfileScope nature("IslandUpdatePlantsAndTrash");
      UpdatePlants(scaled);
      if (frameHooks_.living) {
        frameHooks_.living->UpdateTrash(scaled);
        frameHooks_.living->UpdateWildlifeBodies(dt);
      }
    }
    if (tick) {
      ProfileScope tickActions("IslandUpdateTick");
      TickActions(scaled);
    } else if (population > capacity) {
      overpopulationCounter_.Update(scaled);
      if (overpopulationCounter_.remaining < 0.0f) {
        overpopulationCounter_.remaining = overpopulationCounter_.duration;
        // The check posts its own warning.
        if (frameHooks_.living) frameHooks_.living->CheckOverpopulation(1);
        if (hooks_.hud) hooks_.hud->SetPopulationAndOccupancy(population, capacity);
      }
    }
    ProfileScope goals("IslandUpdateGoalsAndHelpers");
    if (goalManager_) PollGoals(*goalManager_, scaled);
    consultants_->Update(scaled);
    textFx_->Update(dt);
    if (advisor) advisor->Update(dt);
    if (frameHooks_.living) frameHooks_.living->UpdateWildlifeManager(dt);
    if (blueprints_) blueprints_->UpdateResearch(scaled, this);
    updating_ = false;
  }

  // 15-18: the tool, hover, the states and the removal pass.
  {
    ProfileScope pointer("IslandUpdatePointer");
    UpdateBrush(dt);
    RefreshSelectionMarker();
    if (!paused) TrackHover();
  }
  {
    ProfileScope states("IslandUpdateStates");
    RefreshBuildingStates(false);
    RemoveDeadObjects();
  }

  // 19-23: completion, the day end, trophies.
  if (paused || frozen) return;
  if (complete_) {
    if (CheckLevelCompletion()) return;
  } else {
    if (dayUnits > 0 && unitsToday_ >= dayUnits) {
      StartNewDayInternal();
      return;
    }
    if (tick) return;
  }
  if (pendingTrophy_ != 0)
    ShowPendingTrophy(dt);
  else
    pendingTrophy_ = FirstUnannouncedTrophy(true);
}

void VDAGlade::TickActions(float /*scaled*/) {
  // Incidents: sandbox islands always have them; a record without a chance never does.
  VDA_LEVEL_DATA* level = const_cast<VDA_LEVEL_DATA*>(levelData_);
  if (level && IsSandbox()) level->EventChance = 0.3f;
  float chance = 1.0f;
  if (hooks_.consultants) chance = hooks_.consultants->Multiplier(ConsultantEffect(5), "", chance);
  if (level && level->EventChance > 0.0f) {
    const float r = num::Random::Instance().Float(0.0f, 1.0f);
    if (r <= chance * level->EventChance && frameHooks_.incidents && frameHooks_.hud &&
        frameHooks_.hud->HasFreeEventSlot()) {
      ProfileScope incident("IslandUpdateIncidentStart");
      frameHooks_.incidents->TryRandomBuildingEvent();
    }
  }
  RegrowJungle();
  // The field tools' marks take effect a time unit after the player made them.
  TurnFieldMarks(*this);
  consultants_->PayUpkeep();
  AssignWorkers();
}

void VDAGlade::RegrowJungle() {
  const VDAConstants& constants = GetConstant();
  if (PlayerLevel() < constants.Int(kJungleRegrowMinLevel)) return;
  const int32_t lo = constants.Int(kJungleRegrowMin), hi = constants.Int(kJungleRegrowMax);
  if (hi < lo || hi <= 0) return;
  const int32_t n = num::Random::Instance().Int(lo, hi);
  for (int32_t i = 0; i < n; ++i) {
    std::vector<const VDA_BUILDING_DATA*> jungle;
    for (const auto& r : GetBuildingData().Records())
      if (BuildingTypeFromString(r->Type) == kBuildingJungle) jungle.push_back(r.get());
    if (jungle.empty()) return;
    std::unique_ptr<VDABuilding> b =
        CreateBuilding(jungle[static_cast<size_t>(std::rand()) % jungle.size()]->Name, this);
    if (!b) return;
    std::vector<TilePos> candidates;
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x) {
        bool fits = true;
        for (int32_t fy = 0; fy < b->height && fits; ++fy)
          for (int32_t fx = 0; fx < b->width && fits; ++fx) fits = b->CanBuildOnTile(x + fx, y + fy, false);
        if (!fits) continue;
        bool nearJungle = false;
        for (int32_t ry = y - 1; ry <= y + b->height && !nearJungle; ++ry)
          for (int32_t rx = x - 1; rx <= x + b->width && !nearJungle; ++rx) {
            if (rx >= x && rx < x + b->width && ry >= y && ry < y + b->height) continue;
            const VDABuilding* o = GetBuildingAt(rx, ry);
            nearJungle = o && o->type == kBuildingJungle;
          }
        if (nearJungle) candidates.push_back(TilePos{x, y});
      }
    if (candidates.empty()) return;
    const TilePos at = candidates[static_cast<size_t>(std::rand()) % candidates.size()];
    b->SetPosition(at.x, at.y);
    b->countsForGoals = false;
    VDABuilding* added = AddBuilding(std::move(b));
    if (added) added->StartConstruction(false);
  }
}

void VDAGlade::StartNewDay() {
  ++day_;
  StatsNewPeriod();
  if (statistics_) statistics_->OnNewDay();
  if (frameHooks_.hud) frameHooks_.hud->SetDayTransition(false);
}

void VDAGlade::StartNewDayInternal() {
  unitsToday_ = 0;
  for (VDABuilding* b : buildingList_) b->OnNewDay();
  if (frameHooks_.hud) frameHooks_.hud->SetDayTransition(true);
  consultants_->RerollOffers();
  StatsEndDay();
  if (trophies_ && trophies_->CheckMoneyTrophies() && pendingTrophy_ == 0)
    pendingTrophy_ = FirstUnannouncedTrophy(false);
  // A mode that handles the day end (its own score, or the level's end) replaces only the day's
  // score; the day and its statistics still move on, or the next day would repeat this one.
  const bool handled = gameMode_ && gameMode_->OnDayEnd();
  if (!handled && statistics_) statistics_->SubmitDayScore(cheatEnabled_);
  // After a timed island's last day only its end follows: no day begins, the HUD keeps the last.
  if (gameMode_ && gameMode_->NoDayAhead()) return;
  PostNotice("info", "NEW_DAY_P%" + std::to_string(day_ + 2), "");
  StartNewDay();
}

void VDAGlade::OnLevelComplete(const std::string& nextLevel) {
  nextLevel_ = nextLevel;
  complete_ = true;
  for (VDABuilding* b : buildingList_)
    if (!b->removed) b->OnLevelComplete();
  // The day's figures join the level's totals, unless the day already ended: after a timed
  // island's last day no new day began, and its figures are in the totals since that day's end.
  StatsCloseLevel(gameMode_ && gameMode_->NoDayAhead());
  if (GameRMS::GetScriptInstance()) {
    RefreshStats();
    SaveIntoProfile();
  }
  if (trophies_) {
    const bool money = trophies_->CheckMoneyTrophies();
    const bool level = levelData_ && trophies_->CheckLevelComplete(*levelData_);
    if ((money || level) && pendingTrophy_ == 0) pendingTrophy_ = FirstUnannouncedTrophy(false);
  }
}

bool VDAGlade::CheckLevelCompletion() {
  if (!complete_ || pendingTrophy_ != 0) return false;
  pendingTrophy_ = FirstUnannouncedTrophy(false);
  if (pendingTrophy_ != 0) return false;
  if (completionHandled_) return true;
  completionHandled_ = true;
  // The level statuses and the next level's saved island live in the profile store's level book.
  if (hooks_.savedIsland && levelData_) hooks_.savedIsland->OnLevelFinished(levelData_->Name, nextLevel_, IsSandbox());
  if (gameMode_ && gameMode_->ShowSummary()) {
    modeSummaryShown_ = true;
    return true;
  }
  if (statistics_) statistics_->SubmitDayScore(cheatEnabled_);
  if (frameHooks_.hud) frameHooks_.hud->PushVictoryPopup();
  return true;
}

void VDAGlade::OnLevelSummaryComplete() {
  handedOn_ = true;
  const std::string winScript = levelData_ ? levelData_->WinScript : std::string();
  if (!winScript.empty() && !SameTextIgnoringCase(winScript, "_default"))
    RunConsole(winScript);
  else if (!nextLevel_.empty())
    RunConsole("StartNextLevel(" + util::QuoteForScript(nextLevel_) + ")");
  else
    LOG_ERROR("VDAGlade::OnLevelSummaryComplete() -- no valid NextLevel to advance to !!!");
}

void VDAGlade::StartStage(int32_t stage) {
  NoteWaitingStageSummary(-1);
  StatsSaveStageStart();
  if (frameHooks_.advisor) frameHooks_.advisor->FlushAndShowStageIntro(stage);
  gameSpeed_ = kDefaultSpeed;
  RefreshSpeedButton();
}

void VDAGlade::ShowStageSummary(int32_t stage) {
  NoteWaitingStageSummary(stage);
  RefreshStats();
  if (frameHooks_.hud) frameHooks_.hud->PushStageSummary(stage);
}

void VDAGlade::SetPendingResult(int32_t id, bool force) {
  if (pendingTrophy_ == 0 || force) pendingTrophy_ = id;
}

bool VDAGlade::ShowPendingTrophy(float dt) {
  // Left earned but unannounced, it is announced where the player goes next.
  if (handedOn_) return false;
  if (!(trophyPopupCounter_.remaining < 0.0f)) {
    trophyPopupCounter_.Update(dt);
    return false;
  }
  int32_t id = pendingTrophy_;
  pendingTrophy_ = 0;
  trophyPopupCounter_.remaining = trophyPopupCounter_.duration;
  if (id == 0) id = FirstUnannouncedTrophy(false);
  if (id == 0) return false;
  GameRMS* store = GameRMS::GetScriptInstance();
  // Without a profile the trophy cannot be marked announced; showing it would repeat every second.
  if (!store || store->GetTrophyValue(id - 1) >= 2) return false;
  store->SetTrophyValue(id - 1, 2);
  if (trophies_) {
    trophies_->NoteAnnounced(id);
    trophies_->CheckWinTrophies();
  }
  RunConsole("ShowTrophyPopup(" + std::to_string(id) + ")");
  return true;
}
