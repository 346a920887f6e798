// The level screen's island as the winning popups see it: figures from the statistics book and the
// store, sounds through the audio manager, scripts on the console, popups on the HUD's stack.
#include <algorithm>
#include <climits>

#include "engine/audio/audio_manager.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/services/console/console.h"
#include "engine/ui/manager/ui_manager.h"
#include "game/tables/building_data.h"
#include "game/economy/level_data.h"
#include "game/economy/profile_store.h"
#include "game/economy/resources.h"
#include "game/economy/trophies.h"
#include "game/screens/glade_island.h"
#include "game/screens/victory.h"
#include "game/world/game_stats.h"

namespace {
// The score's rising tone is the first loop of the game's sound catalogue.
constexpr int kScoreLoop = 0;
constexpr const char* kTrophyPopupPanel = "trophy_popup";
}  // namespace

void GladeIsland::ShowVictory() {
  PushPopup(std::make_unique<VDAVictoryPopup>(this, this, LevelRecord()));
  // The winning move often earns a trophy the moment before: its announcement stays readable and
  // closable in front of the victory instead of fading behind it.
  ui::UIManager& ui = ui::GetUIMan();
  if (ui::UIWidget* trophy = ui.GetPanel(kTrophyPopupPanel); trophy && trophy->GetIsVisible())
    ui.PushPanelToFront(trophy);
}

void GladeIsland::ShowStageSummary(int32_t stage) {
  glade_.RefreshStats();
  PushPopup(std::make_unique<VDAStageSummaryUI>(this, this, stage));
}

int32_t GladeIsland::LevelRevenue() const { return glade_.Stats().totalIncome; }
int32_t GladeIsland::LevelExpense() const { return glade_.Stats().totalExpense; }
int32_t GladeIsland::StatsPollution() const { return glade_.Stats().current[kStatPollution]; }
float GladeIsland::StageElapsed() const { return glade_.Stats().ElapsedTime(); }

int32_t GladeIsland::GoldBonus() const {
  const int64_t bonus = static_cast<int64_t>(glade_.Resources().GetResourceC("Gold")) + glade_.TotalGold();
  return static_cast<int32_t>(std::clamp<int64_t>(bonus, INT32_MIN, INT32_MAX));
}

int32_t GladeIsland::NextStage(int32_t stage) const { return NextGoalStage(stage); }

std::vector<std::string> GladeIsland::StageUnlockDescs(int32_t stage) const {
  std::vector<std::string> descs;
  if (!glade_.Goals()) return descs;
  for (const std::string& name : StageUnlocks(*glade_.Goals(), stage)) {
    // A building the island already offers among its build options could be built before this
    // stage: it is no news of the next one.
    bool offered = false;
    for (int32_t i = 0; hud_ && i < VDAUI::kOptionCount && !offered; ++i)
      offered = EqualsIgnoreCase(hud_->OptionName(i), name);
    if (!offered) descs.push_back(GetBuildingData().GetDesc(name));
  }
  return descs;
}

void GladeIsland::RecordHighScore(const VDA_LEVEL_DATA& level, int32_t score) {
  if (VDAGameRMS* store = GetGameRMS())
    store->RecordHighScore(level.Name, score);
  else
    LOG_WARNING("No profile store to keep the score of " << level.Name);
}

// The trophies are the game's: their values live in the profile.
bool GladeIsland::CheckGameScore(int32_t score) { return GetTrophies().CheckGameScore(score); }
int32_t GladeIsland::PendingTrophy() { return GetTrophies().GetPendingTrophy(false); }
int32_t GladeIsland::TrophyValue(int32_t index) const {
  const VDAGameRMS* store = GetGameRMS();
  return store ? store->GetTrophyValue(index) : 0;
}
void GladeIsland::SetTrophyValue(int32_t index, int32_t value) {
  if (VDAGameRMS* store = GetGameRMS()) store->SetTrophyValue(index, value);
  // The summary marks the trophy it announces with 2 just before its popup.
  if (value == 2) GetTrophies().NoteAnnounced(index + 1);
}
void GladeIsland::CheckWinTrophies() { GetTrophies().CheckWinTrophies(); }

void GladeIsland::RunScript(const std::string& text) {
  if (console::Console* console = console::Console::Active()) console->Do(text);
}

void GladeIsland::QueueSound(int32_t index) { audio::AudioManager::Instance().QueueSound(index, false); }
void GladeIsland::StartScoreLoop() { audio::AudioManager::Instance().PlayLoopIndex(kScoreLoop); }
void GladeIsland::StopScoreLoop(bool all) { audio::AudioManager::Instance().StopLoopIndex(kScoreLoop, all); }
void GladeIsland::PlaySting(int32_t index) { audio::AudioManager::Instance().PlayStingIndex(index); }

void GladeIsland::PushPopup(std::unique_ptr<VDAUIPopup> popup) {
  if (!hud_) {
    LOG_WARNING("No HUD to show a popup on: it is dropped");
    return;
  }
  hud_->PushPopup(std::move(popup));
}
