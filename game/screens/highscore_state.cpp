/*
 * Fills the ten-row high-score table from local scores or from a server fetch. RefreshHighscore
 * ends any earlier fetch, then shows local rows at once or starts a request and raises the
 * connecting panel. Update polls that request and passes the rows to ShowRows or a failure to the
 * prompt, while Exit and the destructor cancel it. Widgets are held as handles and resolved at
 * each use, so a missing one is skipped. The source class at the end maps these steps onto the
 * score client and a local table callback.
 */
#include "game/screens/highscore_state.h"

#include <algorithm>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/services/console/console.h"
#include "engine/ui/manager/ui_manager.h"
#include "game/economy/game_mode.h"
#include "game/economy/highscore.h"
#include "game/economy/profile_store.h"
#include "game/screens/summary.h"

namespace {
// The order must match enum Column, since both index the same five cells of a row.
const char* const kColumns[] = {"_pos", "_name", "_location", "_score", "_level"};
constexpr int kColumnCount = 5;
enum Column { kPos, kName, kLocation, kScore, kLevel };

void ShowLiteral(ui::UIWidget* widget, const std::string& text) {
  if (!widget) return;
  // Set on every write, because the same cell may have held a text key for an earlier table.
  widget->text.literal = true;
  widget->SetText(text);
}

// The player hears of a failed fetch through the scripts' prompt; without a console the log says it.
void PromptConnectionError() {
  if (console::Console* console = console::Console::Active())
    console->Do("CreatePrompt('SERVER_CONNECTION_ERROR','')");
  else
    LOG_WARNING("The online high scores could not be fetched (SERVER_CONNECTION_ERROR); no console to prompt");
}
}  // namespace

// The handle table gets its full 10 x 5 = 50 empty entries here, so ShowRows can index it even
// before OnEnter has bound anything. The source is a plain pointer that this class does not
// delete, and it may be null.
VDAHighscoreState::VDAHighscoreState(gameflow::ScreenCamera* camera, const std::string& panelFile,
                                     const std::string& enterScript, const std::string& exitScript,
                                     VDAHighscoreSource* source)
    : VDAMenuState(camera, panelFile, enterScript, exitScript), source_(source), rows_(kRows * kColumnCount) {}

VDAHighscoreState::~VDAHighscoreState() { EndFetch(); }

std::string VDAHighscoreState::FormatPosition(int32_t position) {
  return position >= 100 ? "99+" : std::to_string(position);
}

const char* VDAHighscoreState::LocalTab() const { return UploadHighScore() ? "hstab_2" : "hstab_0"; }

void VDAHighscoreState::SetTab(const char* image) {
  if (ui::UIWidget* tabs = ui::ResolveWidget(tabs_)) tabs->SetOffImage(image);
}

bool VDAHighscoreState::OnEnter() {
  ui::UIManager& manager = ui::GetUIMan();
  if (ui::UIWidget* panel = manager.GetPanel("highscore")) {
    for (int row = 0; row < kRows; ++row)
      for (int column = 0; column < kColumnCount; ++column) {
        // Widget names count rows from 1, the table from 0: row 2, column 1 looks up entry_3_name
        // and stores it at index 2 * 5 + 1 = 11.
        ui::UIWidget* widget = FindInPanel(panel, "entry_" + std::to_string(row + 1) + kColumns[column]);
        rows_[row * kColumnCount + column] = widget ? widget->GetHandle() : ui::WidgetHandle();
      }
    auto bind = [panel](const char* name) {
      ui::UIWidget* widget = FindInPanel(panel, name);
      return widget ? widget->GetHandle() : ui::WidgetHandle();
    };
    tabs_ = bind("hs_tabs");
    localButton_ = bind("btn_local");
    globalButton_ = bind("btn_global");
    const bool online = UploadHighScore();
    SetTab(LocalTab());
    if (ui::UIWidget* button = ui::ResolveWidget(localButton_)) button->SetIsActive(online);
    if (ui::UIWidget* button = ui::ResolveWidget(globalButton_)) button->SetIsVisible(online);
    // Set only when the panel exists; without it, fetched rows are not shown and connection errors
    // are not prompted.
    entered_ = true;
  } else {
    LOG_WARNING("The high-score screen has no panel highscore: its table stays empty");
  }
  // The panel is taken from the held handle, then from the loaded panels, and only then loaded
  // from its file, so entering again does not load it twice.
  ui::UIWidget* connecting = ui::ResolveWidget(connecting_);
  if (!connecting) connecting = manager.GetPanel("connecting");
  if (!connecting) connecting = manager.AddPanel("ui/connecting.ui");
  if (connecting) {
    connecting->SetIsVisible(false);
    connecting_ = connecting->GetHandle();
  }
  // The base runs last, so anything it starts finds the cells bound and entered_ set.
  return VDAMenuState::OnEnter();
}

bool VDAHighscoreState::Exit() {
  entered_ = false;
  // A reply that comes after the player has left is neither shown nor prompted.
  EndFetch();
  return VDAMenuState::Exit();
}

void VDAHighscoreState::ShowConnecting(bool on) {
  ui::UIWidget* connecting = ui::ResolveWidget(connecting_);
  if (!connecting) return;
  connecting->SetIsVisible(on);
  if (on) ui::GetUIMan().PushPanelToFront(connecting);
}

// Does nothing when no fetch runs, so Exit, the destructor and RefreshHighscore can call it
// without checking first.
void VDAHighscoreState::EndFetch() {
  if (!fetching_) return;
  fetching_ = false;
  if (source_) source_->CancelGlobalFetch();
  ShowConnecting(false);
}

void VDAHighscoreState::RefreshHighscore(const std::string& modeName, bool local) {
  const int mode = GameModeFromString(modeName);
  VDAHighscoreRow rows[kRows];
  int count = kRows;
  // Ends the earlier fetch before anything else, or its late reply could overwrite the table
  // chosen now.
  EndFetch();
  if (local) {
    SetTab(LocalTab());
    // count goes in as the room for rows and comes back as the number filled. If there is no local
    // table, the cells keep their former text.
    if (source_ && source_->FillLocalHighScores(mode, rows, count)) ShowRows(rows, count);
    return;
  }
  SetTab("hstab_1");
  if (!source_ || !source_->StartGlobalFetch(mode, kRows)) {
    if (entered_) PromptConnectionError();
    return;
  }
  fetching_ = true;
  ShowConnecting(true);
}

bool VDAHighscoreState::Update(float dt) {
  const bool result = VDAMenuState::Update(dt);
  if (!fetching_ || !source_) return result;
  VDAHighscoreRow rows[kRows];
  int count = kRows;
  const VDAHighscoreSource::Poll poll = source_->PollGlobalFetch(rows, count);
  if (poll == VDAHighscoreSource::Poll::Running) return result;
  // The source has finished by itself here, so the flag is cleared directly instead of through
  // EndFetch, which would also cancel.
  fetching_ = false;
  ShowConnecting(false);
  if (!entered_) return result;
  if (poll == VDAHighscoreSource::Poll::Done)
    ShowRows(rows, count);
  else
    PromptConnectionError();
  return result;
}

// All ten rows are rewritten each time, with dashes past count, so no line of a longer earlier
// table stays behind.
void VDAHighscoreState::ShowRows(const VDAHighscoreRow* rows, int count) {
  if (count < 0 || count > kRows) {
    LOG_WARNING("The score table gave " << count << " rows; " << kRows << " at most are shown");
    count = count < 0 ? 0 : kRows;
  }
  // The log follows what a player was shown: the table's size, its best score and its ranks.
  if (count > 0)
    LOG_COMMENT("High-score table of " << count << " rows, best " << rows[0].score << " on " << rows[0].level
                                       << ", ranks " << FormatPosition(rows[0].position) << " to "
                                       << FormatPosition(rows[count - 1].position));
  else
    LOG_COMMENT("High-score table empty");
  for (int i = 0; i < kRows; ++i) {
    ui::UIWidget* cells[kColumnCount];
    for (int c = 0; c < kColumnCount; ++c) cells[c] = ui::ResolveWidget(rows_[i * kColumnCount + c]);
    if (i >= count) {
      for (ui::UIWidget* cell : cells)
        if (cell) ShowLiteral(cell, "-");
      continue;
    }
    const VDAHighscoreRow& row = rows[i];
    ShowLiteral(cells[kPos], FormatPosition(row.position));
    // Names, places and levels come from players and the server: shown as they are.
    ShowLiteral(cells[kName], row.name);
    if (row.location.empty()) {
      if (cells[kLocation]) {
        // This text is a key, not a player's words, so the literal flag that an earlier row may
        // have set has to go.
        cells[kLocation]->text.literal = false;
        cells[kLocation]->SetText("DEFAULT_LOCATION");
      }
    } else {
      ShowLiteral(cells[kLocation], row.location);
    }
    // Groups of three digits: 1234567 shows as 1,234,567.
    ShowLiteral(cells[kScore], FormatIntWithSeparator(row.score, ',', 3));
    // The level text is the game's own key.
    if (cells[kLevel]) {
      cells[kLevel]->text.literal = false;
      cells[kLevel]->SetText(row.level);
    }
  }
}

// ---- the game's tables

bool VDAGameHighscores::FillLocalHighScores(int mode, VDAHighscoreRow* rows, int& count) {
  // Calling an empty std::function would throw, so an unset reader is reported as no table.
  if (!localTable) {
    LOG_WARNING("No local score table to show");
    return false;
  }
  return localTable(mode, rows, count);
}

bool VDAGameHighscores::StartGlobalFetch(int mode, int count) {
  if (!UploadHighScore()) return false;
  VDAHighscore& scores = GetHighscore();
  // A reply the screen stopped waiting for is dropped before asking again.
  if (scores.FetchState() != VDAHighscore::Fetch::Running) scores.ResetFetch();
  return scores.FetchScores(count, mode);
}

VDAHighscoreSource::Poll VDAGameHighscores::PollGlobalFetch(VDAHighscoreRow* rows, int& count) {
  VDAHighscore& scores = GetHighscore();
  switch (scores.FetchState()) {
    case VDAHighscore::Fetch::Running:
      return Poll::Running;
    case VDAHighscore::Fetch::Done: {
      // The server's rows are outside input: bounded and checked as the store's own copy of them
      // is, so a padding row (no score) ends the table and a rank below 1 is the row's place.
      std::vector<HighscoreRow> checked(static_cast<size_t>(std::max(count, 0)));
      // The copy returns how many rows it filled, and only those are passed on; entries of rows
      // beyond them are left untouched.
      const int filled = VDAGameRMS::CopyScoreRows(scores.Rows(), checked.data(), count);
      for (int i = 0; i < filled; ++i) {
        HighscoreRow& got = checked[static_cast<size_t>(i)];
        VDAHighscoreRow& row = rows[i];
        row.name = std::move(got.playerName);
        row.location = std::move(got.location);
        row.level = std::move(got.levelTitle);
        row.position = got.rank;
        row.score = got.score;
      }
      count = filled;
      // Reset only after the rows are copied out, which leaves the client ready for the next
      // request.
      scores.ResetFetch();
      return Poll::Done;
    }
    // Any state other than running or done counts as a failure, including a fetch that was never
    // started.
    default:
      scores.ResetFetch();
      return Poll::Failed;
  }
}

void VDAGameHighscores::CancelGlobalFetch() {
  // The request runs on; its answer is dropped when it comes.
  if (GetHighscore().FetchState() != VDAHighscore::Fetch::Running) GetHighscore().ResetFetch();
}
