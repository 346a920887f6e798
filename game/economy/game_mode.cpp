// The game modes: day counting, the timed summary, and their saved form.
#include "game/economy/game_mode.h"

#include <algorithm>
#include <limits>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_widget.h"
#include "game/economy/economy_hooks.h"
#include "game/economy/highscore.h"
#include "game/economy/level_data.h"
#include "game/economy/profile_store.h"
#include "game/economy/statistics.h"
#include "game/economy/table_util.h"
#include "game/shell/constants.h"

namespace {

// Creates the mode an island is played in, counts its days and converts it to and from a saved
// record. CreateGameMode constructs a mode and runs Init, which the timed mode needs before
// anything else because it sets the number of days. After that the timed mode stores one profit at
// each day end, ends the level from Update once all days are done, and fills the summary panel
// from the stored profits. Modes reach the level, widgets, scores and scripts through Island(),
// which falls back to a shared stand-alone island. The names here are indexed by GameModeKind and
// must keep its order.
constexpr const char* kModeNames[] = {"normal", "timed", "timeless"};
// The day count and one profit for each possible day, 1 + 9 = 10 values; it sizes the saved block
// and caps what is read back.
constexpr int kMaxStateValues = 1 + VDAGameModeTimed::kMaxDays;

using econ::Saturate;

void SetCaption(ui::UIWidget* w, const char* text) {
  if (!w) return;
  w->SetText(text);
  w->SetIsActive(false);
}

// A mode made without an island has no level, never cheats, and has no level to end: that end is
// logged once.
class DetachedModeIsland : public VDAModeIsland {
 public:
  // The empty name also makes KeepBestScore return false, so a mode without an island records no
  // score.
  std::string LevelName() const override { return {}; }
  bool IsCheating() const override { return false; }
  void OnLevelComplete(const std::string&) override {
    if (logged_) return;
    logged_ = true;
    LOG_WARNING("Game mode: no island to end the level of");
  }

 private:
  bool logged_ = false;
};

VDAModeIsland& DefaultIsland() {
  // One object serves every mode without an island, so its warning appears once per program run.
  static DetachedModeIsland island;
  return island;
}

}  // namespace

std::string GameModeToString(int kind) { return econ::NameOf(kModeNames, kind); }

int GameModeFromString(std::string_view name) { return econ::ValueOf(kModeNames, name, -1); }

ui::UIWidget* VDAModeIsland::FindWidget(const std::string& panel, const std::string& name) const {
  ui::UIWidget* p = ui::GetUIMan().GetPanel(panel);
  if (!p) return nullptr;
  // An empty name asks for the panel itself, which ShowSummary uses to test that the panel exists.
  return name.empty() ? p : p->GetWidgetByName(name);
}

void VDAModeIsland::RunScript(const std::string& text) { econ::RunScript(text); }

void VDAModeIsland::SubmitScore(int32_t score, int mode, int levelId) {
  GetHighscore().SubmitScore(score, mode, levelId);
}

void ClearGameModeLine(VDAModeIsland& island) {
  SetCaption(island.FindWidget("game_screen", "current_goal_txt"), "");
  SetCaption(island.FindWidget("game_screen", "current_goal"), "");
}

void VDAGameMode::Init() { ClearGameModeLine(Island()); }

bool VDAModeIsland::KeepBestScore(int32_t score, int32_t& best) {
  VDAGameRMS* store = GetGameRMS();
  const std::string level = LevelName();
  // On failure best is left as the caller set it, so the result must be tested before best is
  // shown.
  if (!store || !store->ProfileValid() || level.empty()) return false;
  store->RecordHighScore(level, score);
  // Taking the larger of the two keeps the best from ever being below the run just finished.
  best = std::max(store->BestScore(level), score);
  return true;
}

VDAModeIsland& VDAGameMode::Island() const { return island_ ? *island_ : DefaultIsland(); }

void VDAGameMode::SubmitDayProfit(int64_t profit, int scoreMode) const {
  // Zero and losses are not sent; OnDayEnd relies on this when it passes 0 for a day past the
  // last.
  if (!UploadHighScore() || profit <= 0 || Island().IsCheating()) return;
  Island().SubmitScore(Saturate(profit), scoreMode, LevelIdFromName(Island().LevelName()));
}

void VDAGameModeTimed::Init() {
  const int wanted = GetConstant().GetInt("TimedModeDuration");
  // The mode keeps one profit per day for at most nine days, and a run of no days would never end.
  days_ = std::clamp(wanted, 1, kMaxDays);
  if (days_ != wanted)
    LOG_WARNING("TimedModeDuration " << wanted << " is outside 1.." << kMaxDays << "; the timed mode runs " << days_
                                     << " days");
  daysDone_ = 0;
  std::fill(std::begin(dayProfit_), std::end(dayProfit_), 0);
  caption_ = Island().FindWidget("game_screen", "current_goal_txt");
  goalLine_ = Island().FindWidget("game_screen", "current_goal");
  SetCaption(caption_, "GAME_MODE_TIMED");
  SetCaption(goalLine_, "");
}

void VDAGameModeTimed::Update(float dt) {
  // Before Init days_ is 0, and without this test a mode with no days would end at once.
  if (days_ <= 0 || finished_ || daysDone_ < days_) return;
  // The countdown starts only after the last day. Neither it nor finished_ is in the saved state,
  // so a run saved after its last day waits again when restored and then ends the level.
  endDelay_ -= dt;
  if (endDelay_ >= 0.0f) return;
  // Set before the call so that the level's end is reported once, even if the island updates the
  // mode again from inside it.
  finished_ = true;
  Island().OnLevelComplete("");
}

bool VDAGameModeTimed::RefreshHUD(void*) {
  if (days_ < 1) return false;
  if (goalLine_) {
    // Shows the running day, not the finished ones: with 2 of 5 days done it reads 3/5, and after
    // the fifth it stays at 5/5.
    const int d = std::min(daysDone_ + 1, days_);
    goalLine_->SetWideText(JoinTexts("DAYS_TXT", std::to_string(d) + "/" + std::to_string(days_), true));
  }
  return true;
}

bool VDAGameModeTimed::OnDayEnd() {
  if (days_ < 1) return false;
  int64_t profit = 0;
  // Keeps the index inside the run's days; a further day end stores nothing and leaves the profit
  // at 0.
  if (daysDone_ < days_) {
    profit = GetStatistics().DayProfit();
    dayProfit_[daysDone_++] = Saturate(profit);
  }
  SubmitDayProfit(profit, kScoreTimed);
  return true;
}

bool VDAGameModeTimed::ShowSummary() {
  if (days_ <= 0) return false;
  // Summed in 64 bits because the days are 32-bit values that together can exceed that range; the
  // sum is saturated only for display and for the score.
  int64_t total = 0;
  for (int i = 0; i < days_; ++i) total += dayProfit_[i];
  if (Island().FindWidget("summary_timed", "")) {
    // The panel has a row for each day the mode can keep: only the island's own days show.
    for (int i = 1; i <= kMaxDays; ++i) {
      const std::string row = "day_" + std::to_string(i);
      ui::UIWidget* figure = Island().FindWidget("summary_timed", row + "_total");
      if (figure && i <= days_) figure->SetText(FormatNumber(dayProfit_[i - 1], false));
      for (ui::UIWidget* w : {Island().FindWidget("summary_timed", row + "_txt"), figure})
        if (w) w->SetIsVisible(i <= days_);
    }
    if (ui::UIWidget* w = Island().FindWidget("summary_timed", "profit_total_val"))
      w->SetText(FormatNumber(Saturate(total), false));
    // The best this player has made on the island, this run included; without a profile to keep
    // it there is no best to show, and the row is left out.
    int32_t best = 0;
    const bool kept = Island().KeepBestScore(Saturate(total), best);
    if (ui::UIWidget* w = Island().FindWidget("summary_timed", "best_score_val")) {
      if (kept) w->SetText(FormatNumber(best, false));
      w->SetIsVisible(kept);
    }
    if (ui::UIWidget* w = Island().FindWidget("summary_timed", "best_score_txt")) w->SetIsVisible(kept);
  }
  // Runs whether or not the panel was found.
  Island().RunScript("StartTimedModeSummary()");
  return true;
}

int VDAGameModeTimed::StateCount(int capacity) const {
  // One value of the capacity is reserved for the day count. With 5 days, a capacity of 10 gives 5
  // profits and a capacity of 3 gives 2.
  return std::max(0, std::min({capacity - 1, days_, kMaxDays}));
}

void VDAGameModeTimed::SaveState(int32_t* values, int& count) const {
  // Nothing fits in no room; the day count needs the first value.
  if (!values || count < 1) {
    count = 0;
    return;
  }
  const int n = StateCount(count);
  values[0] = daysDone_;
  std::copy(dayProfit_, dayProfit_ + n, values + 1);
  count = n + 1;
}

void VDAGameModeTimed::LoadState(const int32_t* values, int& count) {
  if (!values || count < 1) {
    count = 0;
    return;
  }
  const int n = StateCount(count);
  // Clamped to this run's days, which come from the constant and not from the save: a saved 7 in a
  // run of 5 days becomes 5. Init must therefore have run first.
  daysDone_ = std::clamp(values[0], 0, days_);
  // Days the block does not cover keep the zeros Init gave them.
  std::copy(values + 1, values + 1 + n, dayProfit_);
  count = n + 1;
}

void VDAGameModeTimeless::Init() {
  caption_ = Island().FindWidget("game_screen", "current_goal_txt");
  goalLine_ = Island().FindWidget("game_screen", "current_goal");
  SetCaption(caption_, "GAME_MODE_TIMELESS");
  SetCaption(goalLine_, "");
}

bool VDAGameModeTimeless::RefreshHUD(void*) {
  // Together with the true result this keeps the line blank, as the island then skips its own goal
  // text.
  if (goalLine_) goalLine_->SetText("");
  return true;
}

bool VDAGameModeTimeless::OnDayEnd() {
  SubmitDayProfit(GetStatistics().DayProfit(), kScoreTimeless);
  return true;
}

std::unique_ptr<VDAGameMode> CreateGameMode(int kind, VDAModeIsland* island) {
  std::unique_ptr<VDAGameMode> mode;
  switch (kind) {
    case kModeNormal: mode = std::make_unique<VDAGameMode>(island, kModeNormal); break;
    case kModeTimed: mode = std::make_unique<VDAGameModeTimed>(island); break;
    case kModeTimeless: mode = std::make_unique<VDAGameModeTimeless>(island); break;
    default: return nullptr;
  }
  // Called on the finished object, so the override of the chosen mode runs.
  mode->Init();
  return mode;
}

VDAGameModeRecord SaveGameMode(const VDAGameMode* mode) {
  VDAGameModeRecord record;
  if (!mode) {
    record.kind = -1;
    return record;
  }
  record.kind = mode->Kind();
  record.block.resize(kMaxStateValues);
  // Goes in as the room available and comes back as the number used, to which the block is then
  // cut; a mode without state of its own leaves it empty.
  int count = kMaxStateValues;
  mode->SaveState(record.block.data(), count);
  record.block.resize(static_cast<size_t>(count));
  return record;
}

std::unique_ptr<VDAGameMode> RestoreGameMode(const VDAGameModeRecord& record, VDAModeIsland* island) {
  // A saved island without a mode is a valid case, so it returns before the warning for unknown
  // kinds.
  if (record.kind == -1) return nullptr;
  std::unique_ptr<VDAGameMode> mode = CreateGameMode(record.kind, island);
  if (!mode) {
    LOG_WARNING("Saved island: game mode " << record.kind << " is no mode; playing it in the normal mode");
    // The block is dropped here, as its layout belongs to a kind that is not known.
    return CreateGameMode(kModeNormal, island);
  }
  int count = static_cast<int>(std::min<size_t>(record.block.size(), kMaxStateValues));
  mode->LoadState(record.block.data(), count);
  return mode;
}
