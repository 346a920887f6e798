// The three ways to play a level: normal (the goals end it), timed (a fixed number of days, then its
// own summary) and timeless (never ends by itself). The island owns its mode and calls it each frame,
// at each display refresh, at each day end and at the level's end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class UIWidget;
}

enum GameModeKind : int32_t { kModeNormal = 0, kModeTimed = 1, kModeTimeless = 2 };

std::string GameModeToString(int kind);
// -1 for a name that is no mode's.
int GameModeFromString(std::string_view name);

// What a mode needs of its island. The island answers its level, its cheat flag and the level's
// end itself; the panels, script text and scores go by default to the UI manager, the console and
// the online score table.
class VDAModeIsland {
 public:
  virtual ~VDAModeIsland() = default;
  // The running level's name; empty without one.
  virtual std::string LevelName() const = 0;
  // The tester's profile: its scores are not submitted.
  virtual bool IsCheating() const = 0;
  virtual void OnLevelComplete(const std::string& nextLevel) = 0;
  virtual ui::UIWidget* FindWidget(const std::string& panel, const std::string& name) const;
  virtual void RunScript(const std::string& text);
  virtual void SubmitScore(int32_t score, int mode, int levelId);
  // Keeps the run's score as the player's on this level and gives the best the player has made
  // there; false when no profile keeps scores.
  virtual bool KeepBestScore(int32_t score, int32_t& best);
};

class VDAGameMode {
 public:
  VDAGameMode(VDAModeIsland* island, int kind) : island_(island), kind_(kind) {}
  virtual ~VDAGameMode() = default;

  // The normal mode shows the goals themselves: the level screen's mode line, which outlives the
  // island and may still hold a timed island's day, is emptied.
  virtual void Init();
  virtual void Update(float dt) { (void)dt; }
  // True: the mode did the work and the island skips its own. For OnDayEnd that is only the day's
  // score: the island still advances its day and the statistics period in every mode.
  virtual bool RefreshHUD(void* context) { (void)context; return false; }
  virtual bool OnDayEnd() { return false; }
  virtual bool ShowSummary() { return false; }
  // count is the capacity of values on the way in and the number used on the way out.
  virtual void LoadState(const int32_t* values, int& count) { (void)values; count = 0; }
  virtual void SaveState(int32_t* values, int& count) const { (void)values; count = 0; }

  int Kind() const { return kind_; }
  bool IsFinished() const { return finished_; }
  // No day begins any more: the mode has ended the level, or (timed) its last day is over.
  virtual bool NoDayAhead() const { return finished_; }

 protected:
  VDAModeIsland& Island() const;
  // The day's profit, sent under the score mode when uploads are on, it is above 0 and no cheat.
  void SubmitDayProfit(int64_t profit, int scoreMode) const;

  VDAModeIsland* island_;
  int kind_;
  bool finished_ = false;
};

class VDAGameModeTimed : public VDAGameMode {
 public:
  static constexpr int kMaxDays = 9;
  explicit VDAGameModeTimed(VDAModeIsland* island) : VDAGameMode(island, kModeTimed) {}

  void Init() override;
  void Update(float dt) override;
  bool RefreshHUD(void* context) override;
  bool OnDayEnd() override;
  bool ShowSummary() override;
  void LoadState(const int32_t* values, int& count) override;
  void SaveState(int32_t* values, int& count) const override;
  bool NoDayAhead() const override { return finished_ || (days_ > 0 && daysDone_ >= days_); }

  int Days() const { return days_; }
  int DaysDone() const { return daysDone_; }
  int32_t DayProfit(int day) const { return day >= 0 && day < kMaxDays ? dayProfit_[day] : 0; }

 private:
  int StateCount(int capacity) const;

  int days_ = 0;
  int daysDone_ = 0;
  int32_t dayProfit_[kMaxDays] = {};
  ui::UIWidget* caption_ = nullptr;
  ui::UIWidget* goalLine_ = nullptr;
  float endDelay_ = 1.0f;
};

class VDAGameModeTimeless : public VDAGameMode {
 public:
  explicit VDAGameModeTimeless(VDAModeIsland* island) : VDAGameMode(island, kModeTimeless) {}
  void Init() override;
  bool RefreshHUD(void* context) override;
  bool OnDayEnd() override;

 private:
  ui::UIWidget* caption_ = nullptr;
  ui::UIWidget* goalLine_ = nullptr;
};

// Empties the level screen's mode line (its caption and the line below it) for an island that
// plays without a mode of its own.
void ClearGameModeLine(VDAModeIsland& island);

// A new, initialised mode of the kind; null for any other kind.
std::unique_ptr<VDAGameMode> CreateGameMode(int kind, VDAModeIsland* island);

// A mode as the saved island keeps it: its kind (-1: none) and its state block.
struct VDAGameModeRecord {
  int32_t kind = kModeNormal;
  std::vector<int32_t> block;
};
VDAGameModeRecord SaveGameMode(const VDAGameMode* mode);
// The saved mode again, initialised and with its state; a kind no mode has gives the normal mode
// (logged) so a damaged save still plays.
std::unique_ptr<VDAGameMode> RestoreGameMode(const VDAGameModeRecord& record, VDAModeIsland* island);
