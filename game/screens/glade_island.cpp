// The level screen's island: the world's island wired to the HUD and the notices.
#include "game/screens/glade_island.h"

#include "engine/anim/scenes/bg_scene.h"
#include "engine/core/base/log/log.h"
#include "engine/render/image.h"
#include "engine/sprites/image_loader.h"
#include "engine/ui/widgets/ui_mover.h"
#include "game/buildings/building.h"
#include "game/tables/building_types.h"
#include "game/tables/building_data.h"
#include "game/economy/blueprints.h"
#include "game/economy/consultant_data.h"
#include "game/economy/consultants.h"
#include "game/economy/economy_hooks.h"
#include "game/economy/level_data.h"
#include "game/economy/profile_store.h"
#include "game/economy/resources.h"
#include "game/economy/statistics.h"
#include "game/screens/help.h"
#include "game/shell/constants.h"
#include "game/world/glade_living.h"
#include "game/world/tools/brush.h"

GladeIsland::GladeIsland() : notices_(std::make_unique<VDAEventManager>(this)) {
  // The tester's help-tips cheat; the island's own cheats need no link.
  glade_.InputLinks().cheats = &cheats_;
  glade_.InputLinks().hud = &hudInput_;

  glade_.Hooks().hud = this;
  glade_.Hooks().notices = this;
  glade_.Hooks().incidentSlots = this;
  // Winning: the island's frame opens the victory popup and the stage summary on the HUD.
  glade_.FrameHooks().hud = &frameHud_;
  glade_.FrameHooks().window = &window_;
  // Guidance.
  advisor_ = std::make_unique<GladeAdvisor>(glade_, [this] { return hud_.get(); });
  glade_.FrameHooks().advisor = advisor_.get();
  WireRunningGame();
}

GladeIsland::~GladeIsland() {
  UnwireRunningGame();
  glade_.FrameHooks().advisor = nullptr;
  advisor_.reset();
  glade_.Hooks().hud = nullptr;
  glade_.Hooks().notices = nullptr;
  glade_.Hooks().incidentSlots = nullptr;
  glade_.FrameHooks().hud = nullptr;
  glade_.FrameHooks().window = nullptr;
  glade_.InputLinks().hud = nullptr;
  DestroyHud();
}

void GladeIsland::CreateHud() {
  if (!hud_) {
    hud_ = std::make_unique<VDAUI>(this);
    hud_->Load();
    // HUD details: the scripts offer the build options once there are buttons to fill.
    RunScript("RefreshBuildingTab()");
  }
  RefreshHud();
}

void GladeIsland::RefreshHud() {
  if (!hud_) return;
  hud_->SetScrollArrows(false, false, false, false);
  hud_->SetFunds(glade_.GoldCount(), true);
  hud_->SetWood(glade_.Resources().GetResourceC("Wood"), true);
  hud_->UpdateGameSpeedButton(glade_.GetGameSpeed());
  if (const VDA_LEVEL_DATA* level = glade_.LevelData()) hud_->SetLevelName(level->Desc);
}

void GladeIsland::DestroyHud() {
  if (notices_) notices_->Clear();
  if (!hud_) return;
  hud_->Hide();
  hud_.reset();
}

bool GladeIsland::Load(const std::string& levelName) {
  // The game's goals, before the level start reads them (the stores are wired with the island).
  if (!glade_.Goals()) glade_.SetGoalManager(MakeGoalManager(&glade_.GoalHost()));
  if (!glade_.Load("maps/" + levelName + ".lua")) return false;
  AttachProfile();
  // The load a script asks for waits for the game's frame, so the level start (or the restore of
  // the player's saved island) follows it here rather than in the script that asked; the level
  // editor works on the level file as it stands.
  if (!glade_.IsEditorOpen()) glade_.LoadFromRMS();
  // The HUD was made before the level was read, when the island named no level: the scripts chose
  // the default build options then. A fresh start asked again only because a goal met at once did.
  if (hud_) RunScript("RefreshBuildingTab()");
  glade_.RecountTotals(true);
  startPollution_ = glade_.pollutionTotal;
  RefreshHud();
  if (hud_) hud_->RefreshTimeWidget();
  // The buildings' images and hit masks (a read back from the renderer) are made now rather than
  // in the level's first frame.
  for (VDABuilding* building : glade_.Buildings()) building->SyncBaseSprite();
  // The level's first frame may open a popup (a stage summary for goals met at once): its panel
  // and the picture its zoom is drawn into are made now, while loading, rather than in that frame.
  if (hud_) {
    VDAStageSummaryUI::Prepare();
    // So are the consultants' icons, which the notices of consultants offered, hired or let go
    // show: the images stay loaded once read.
    for (const auto& consultant : GetConsultantData().Records())
      if (!consultant->Icon.empty()) ui::LoadImageFile(consultant->Icon);
  } else {
    ui::UIPartScale::PrepareCache();
  }
  if (hud_) {
    ui::UIWidget* screen = hud_->GameScreen();
    ui::UIWidget* name = screen ? screen->GetWidgetByName("level_name") : nullptr;
    ui::UIWidget* gold = hud_->Bound(VDAUI::kGoldAmount);
    ui::UIWidget* beds = hud_->Bound(VDAUI::kOccupancyBox);
    LOG_COMMENT("Level " << levelName << " loaded; the HUD shows " << (name ? name->GetText() : std::string("no name"))
                         << " with " << (gold ? gold->GetText() : std::string("no")) << " gold and "
                         << (beds ? beds->GetText() : std::string("no")) << " beds");
  }
  return true;
}

void GladeIsland::Update(float dt) {
  glade_.Update(dt);
  // Notices wait with the simulation, as its other timers do; those posted meanwhile still take
  // their places in the stack.
  if (!glade_.IsEditorOpen()) notices_->Update(glade_.IsPaused() ? 0.0f : dt);
  if (!hud_) return;
  hud_->SetFunds(glade_.GoldCount(), false);
  hud_->SetWood(glade_.Resources().GetResourceC("Wood"), false);
  hud_->Update(dt);
}

void GladeIsland::PushScriptObject(lua_State* L) {
  // Pushing an object of a class the state does not know throws; a state that has it is left alone.
  VDAGlade::RegisterScript(L);
  VDAGlade::PushScriptObject(L, &glade_);
}

void GladeIsland::SetHeld(bool held) { glade_.SetHeld(held); }

void GladeIsland::UpdateBackground(float dt) { glade_.LevelScene().Update(dt); }

void GladeIsland::Render() { glade_.Render(); }

void GladeIsland::RenderInterface() {
  // The island's own interface pass first: the goal lines, before the notices and the HUD.
  glade_.RenderInterface();
  notices_->RefreshAll();
  if (hud_) hud_->Render();
  advisor_->RenderOverlay();
}

void GladeIsland::AddVisiblePanel(const std::string& name, const std::string& command, bool modal) {
  // A panel opened over the game closes the help tip on show.
  if (GetHelp().IsPopupOpen()) GetHelp().RemoveCurrent();
  if (hud_) hud_->AddVisiblePanel(name, command, modal);
}
void GladeIsland::RemoveVisiblePanel(const std::string& name) {
  if (hud_) hud_->RemoveVisiblePanel(name);
}
void GladeIsland::ClearVisiblePanels(bool runCommands) {
  if (hud_) hud_->ClearVisiblePanels(runCommands);
}

// The island refreshes the HUD's speed button through its frame hooks.
void GladeIsland::SetGameSpeed(int32_t speed) { glade_.SetGameSpeed(speed); }

void GladeIsland::SetPopulationAndOccupancy(int32_t population, int32_t capacity) {
  if (hud_) hud_->SetPopulationAndOccupancy(population, capacity);
}
void GladeIsland::SetFunText(int32_t fun) {
  if (hud_) hud_->SetFunText(fun);
}
void GladeIsland::SetRefreshmentText(int32_t refreshment) {
  if (hud_) hud_->SetRefreshmentText(refreshment);
}
void GladeIsland::SetEcoValue(int32_t pollution) {
  if (hud_) hud_->SetEcoValue(pollution);
}
void GladeIsland::SetPopularityText(int32_t popularity) {
  if (hud_) hud_->SetPopularityText(popularity);
}
void GladeIsland::SetWorkers(int32_t workers) {
  if (hud_) hud_->SetJunglesText(workers);
}
void GladeIsland::SetLevelName(const std::string& text) {
  if (hud_) hud_->SetLevelName(text);
}

void GladeIsland::SetStaffing(int32_t jobKind, int32_t demand, int32_t supply) {
  if (!hud_) return;
  switch (jobKind) {
    case kJobHousekeeping:
      hud_->SetHousekeepingStaffing(demand, supply);
      break;
    case kJobKitchen:
      hud_->SetKitchenStaffing(demand, supply);
      break;
    case kJobService:
      hud_->SetServiceStaffing(demand, supply);
      break;
    default:
      break;
  }
}

void GladeIsland::PostNotice(const std::string& kind, const std::string& textKey, const std::string& parameter,
                             const std::string& icon, const std::string& clickScript) {
  notices_->AddNotice(NoticeKindFromString(kind), clickScript, parameter.empty() ? textKey : textKey + "%" + parameter,
                      icon, "");
}

float GladeIsland::ConsultantDiscount(const std::string& typeName) {
  return glade_.Consultants().GetConsultantDiscount(typeName);
}

bool GladeIsland::BelowMaxCount(const std::string& name) const { return GetBuildingData().BelowMaxCount(name, glade_); }

void GladeIsland::StartEditor() { LOG_WARNING("No level editor in this run: the editors are off"); }
void GladeIsland::StartBuildingEditor() { LOG_WARNING("No building-sprite editor in this run: the editors are off"); }

// A building still locked behind its blueprint is not placed: the click buys the blueprint's
// research, which the island then runs on with the game time. Clicks while it runs do nothing.
void GladeIsland::ArmBuildingTool(const std::string& name) {
  if (!BuildingNeedsBlueprint(name)) {
    glade_.BuildBuilding(name);
    return;
  }
  VDABlueprints& blueprints = GetBlueprints();
  if (blueprints.IsResearching(name)) return;
  const int32_t cost = blueprints.GetCost(name);
  if (cost <= 0 || !glade_.Resources().DecreaseResource("Gold", cost)) {
    econ::QueueSound(kSoundInvalid);
    return;
  }
  blueprints.SetResearching(name);
  // The research is the day's expense as any purchase is: the day's score is what it leaves.
  if (VDAStatistics* statistics = glade_.Statistics()) statistics->RecipeSpending(name, cost);
  if (hud_) hud_->RefreshOptionButtons();
}
