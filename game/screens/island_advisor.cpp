// The running island's advisor and what it reads of the island.
#include "game/screens/island_advisor.h"

#include "engine/audio/audio_manager.h"
#include "game/buildings/building.h"
#include "game/buildings/incident.h"
#include "game/buildings/incident_table.h"
#include "game/economy/blueprints.h"
#include "game/economy/level_data.h"
#include "game/economy/profile_store.h"
#include "game/economy/resources.h"
#include "game/screens/hud.h"
#include "game/screens/tutorial_step.h"
#include "game/world/glade.h"

// The HUD is asked for through the callback at each use and never kept, as it can come and go. The
// step factory is set on the class, not on one advisor, so it is in place before Start makes the
// first.
GladeAdvisor::GladeAdvisor(VDAGlade& island, std::function<VDAUI*()> hud) : island_(island), hud_(std::move(hud)) {
  VDAAdvisor::SetStepFactory(&CreateTutorialStep);
}

GladeAdvisor::~GladeAdvisor() = default;

// Order matters: the old advisor goes, the new one is made and may queue messages, a saved
// tutorial is resumed, and only then is the queue looked at.
void GladeAdvisor::Start(bool newLevel) {
  // The old advisor's panel and handlers go before the new one takes them.
  advisor_.reset();
  // Assignment alone would construct the new advisor before destroying the old one, hence the
  // separate reset.
  advisor_ = std::make_unique<VDAAdvisor>(this, newLevel);
  // A saved island goes on with its tutorial where the player left it, after the greeting.
  if (!newLevel) ResumeTutorial(advisor_.get());
  // The level's own tutorial starts only when neither the advisor's constructor nor the resumed
  // tutorial has queued anything.
  if (advisor_->QueueSize() == 0) StartLevelTutorial(LevelRecord(), advisor_.get(), false);
}

// Until the next Start, the calls forwarded to the advisor do nothing.
void GladeAdvisor::Stop() { advisor_.reset(); }

void GladeAdvisor::Update(float dt) {
  if (advisor_) advisor_->Update(dt);
}

void GladeAdvisor::FlushAndShowStageIntro(int32_t stage) {
  if (!advisor_) return;
  advisor_->Flush(true);
  advisor_->ShowStageIntro(stage, nullptr);
}

void GladeAdvisor::OnGoalCompleted(const void* goal) {
  if (advisor_) advisor_->OnGoalCompleted(goal);
}

void GladeAdvisor::OnGoalLost(const void* goal) {
  if (advisor_) advisor_->OnGoalLost(goal);
}

void GladeAdvisor::RenderWorldPointers() {
  if (advisor_) advisor_->RenderWorldPointers();
}

void GladeAdvisor::RenderOverlay() {
  if (advisor_) advisor_->RenderOverlay();
}

void GladeAdvisor::EndTutorial() {
  if (advisor_) advisor_->EndTutorial();
}

void GladeAdvisor::OnEditorStarted() {
  if (!advisor_) return;
  advisor_->Flush(true);
  advisor_->SetPanelBlocking(false, 0.0f);
}

const VDA_LEVEL_DATA* GladeAdvisor::LevelRecord() const { return island_.LevelData(); }

// Sandbox play is read from the profile, not from the island or its level.
bool GladeAdvisor::IsSandbox() const { return IsSandboxProfile(); }

bool GladeAdvisor::IsDragging() const { return island_.IsDragging(); }

bool GladeAdvisor::HasOpenPopups() const {
  // Calling an empty std::function throws, so the callback is tested before its result. Without a
  // HUD no popup counts as open.
  VDAUI* hud = hud_ ? hud_() : nullptr;
  return hud && hud->HasOpenPopups();
}

// One entry for each building with an incident, in building order. Two fires served by one team
// list that team twice, and an incident without a record adds an empty string, so the size equals
// the number of incidents.
std::vector<std::string> GladeAdvisor::RunningIncidentTeams() const {
  std::vector<std::string> teams;
  for (const VDABuilding* b : island_.Buildings())
    if (b->incident) teams.push_back(b->incident->record ? b->incident->record->ResponseTeam : std::string());
  return teams;
}

void GladeAdvisor::QueueSound(int index) { audio::AudioManager::Instance().QueueSound(index, false); }

math::Vec2 GladeAdvisor::CameraPosition() const { return island_.CameraPosition(); }

int32_t GladeAdvisor::GetGold() const { return island_.Resources().GetResourceC("Gold"); }

void GladeAdvisor::SetGold(int32_t gold) { island_.Resources().SetResourceC("Gold", gold); }

// States are stored per level name, so the same tutorial id on another level is separate. Without
// a store the answer is 0, as for a step not yet shown.
int GladeAdvisor::GetTutorialState(const std::string& tutorialId) const {
  VDAGameRMS* store = GetGameRMS();
  return store ? store->GetTutorialState(island_.LevelName(), tutorialId, 0) : 0;
}

void GladeAdvisor::SetTutorialState(const std::string& tutorialId, int value) {
  if (VDAGameRMS* store = GetGameRMS()) store->SetTutorialState(island_.LevelName(), tutorialId, 0, value);
}

// The step's second value in the saved state; the first tells whether it was shown before.
bool GladeAdvisor::IsTutorialPending(const std::string& tutorialId) const {
  VDAGameRMS* store = GetGameRMS();
  return store && store->GetTutorialState(island_.LevelName(), tutorialId, 1) > 0;
}

// Writes only the value at index 1; the one SetTutorialState keeps at index 0 is untouched.
void GladeAdvisor::SetTutorialPending(const std::string& tutorialId, bool pending) {
  VDAGameRMS* store = GetGameRMS();
  if (!store) return;
  // A step never marked leaves no entry behind.
  if (!pending && store->GetTutorialState(island_.LevelName(), tutorialId, 1) == 0) return;
  store->SetTutorialState(island_.LevelName(), tutorialId, 1, pending ? 1 : 0);
}

ui::UIWidget* GladeAdvisor::FindOptionButton(const std::string& building) const {
  VDAUI* hud = hud_ ? hud_() : nullptr;
  return hud ? hud->FindOptionButton(building) : nullptr;
}

bool GladeAdvisor::BuildingNeedsBlueprint(const std::string& building) const {
  const VDA_LEVEL_DATA* level = LevelRecord();
  // Without a level record, -1 stands in for the base level.
  return !GetBlueprints().IsOwned(building, level ? level->BaseLevel : -1);
}

void GladeAdvisor::ShowGoalAdvice(const std::string& advisorKey) {
  if (!advisor_) return;
  // The current message is dismissed before the advice is shown, so the call cannot close its own
  // message.
  advisor_->Dismiss(true);
  advisor_->ShowMessage(advisorKey, "", true, true);
}
