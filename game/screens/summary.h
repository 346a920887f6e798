// The popups shown on finishing a stretch of play: the stage summary between stages, and the level
// summary after the victory popup, which grades the level and counts its figures up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/particles/part2d.h"
#include "engine/core/base/math/math_counter.h"
#include "engine/core/base/timer/ticker.h"
#include "game/screens/hud.h"

struct VDA_LEVEL_DATA;

// What the summaries and the victory popup read of the island beyond the HUD's figures, and what
// they ask of it, the profile, the trophies and the sound. The level screen's island answers each.
class VDAWinHost {
 public:
  virtual ~VDAWinHost() = default;

  // The statistics block: the level's money totals, its pollution at the last refresh and the
  // time spent in the current stage.
  virtual int32_t LevelRevenue() const = 0;
  virtual int32_t LevelExpense() const = 0;
  virtual int32_t StatsPollution() const = 0;
  virtual float StageElapsed() const = 0;
  virtual int32_t StartPollution() const = 0;
  // Gold in store plus the Gold value of every standing building.
  virtual int32_t GoldBonus() const = 0;
  virtual int32_t NextStage(int32_t stage) const = 0;
  // The descriptions of the buildings the goals of that stage unlock, in the goals' order.
  virtual std::vector<std::string> StageUnlockDescs(int32_t stage) const = 0;

  // The next stage begins (statistics, advisor, game speed).
  virtual void StopLevel(int32_t nextStage) = 0;
  // The level summary has closed: the island moves on to the next level at its safe point.
  virtual void OnLevelSummaryComplete() = 0;
  virtual void RecordHighScore(const VDA_LEVEL_DATA& level, int32_t score) = 0;

  virtual bool CheckGameScore(int32_t score) = 0;
  // The first earned but unannounced trophy's id (1 based), 0 when none.
  virtual int32_t PendingTrophy() = 0;
  virtual int32_t TrophyValue(int32_t index) const = 0;
  virtual void SetTrophyValue(int32_t index, int32_t value) = 0;
  virtual void CheckWinTrophies() = 0;
  virtual void RunScript(const std::string& text) = 0;

  virtual void QueueSound(int32_t index) = 0;
  virtual void StartScoreLoop() = 0;
  virtual void StopScoreLoop(bool all) = 0;
  virtual void PlaySting(int32_t index) = 0;

  // The HUD's popup stack.
  virtual void PushPopup(std::unique_ptr<VDAUIPopup> popup) = 0;
};

// The first widget of that name anywhere below the root (breadth first), null when none: the
// popups' figures sit inside bodies that animate as one.
ui::UIWidget* FindInPanel(ui::UIWidget* root, std::string_view name);

// The grade of a won level. The total is kept wide: a rich island's score per day times three
// can pass what the profile's 32-bit score field holds, so it is clamped only where stored.
struct VDALevelResult {
  int32_t rating = 0;
  int32_t days = 0;
  int32_t idealDays = 0;
  int32_t bonus = 0;
  int64_t profitPerDay = 0;
  int64_t scorePerDay = 0;
  int64_t totalScore = 0;
};

VDALevelResult ComputeLevelResult(const VDA_LEVEL_DATA& level, int32_t dayCount, int32_t pollution, int64_t revenue,
                                  int64_t expense, int32_t bonus);
// The total as the profile's score field can hold it.
int32_t StoredScore(int64_t total);
// "1,234,567" (negative values keep their sign).
std::string GroupedDigits(int64_t value);

class VDAMapSummaryUI : public VDAUIPopup {
 public:
  static constexpr int32_t kSoundScoreStar = 38;
  static constexpr int32_t kPhaseTrophies = 6;

  VDAMapSummaryUI(HudSource* island, VDAWinHost* host);
  ~VDAMapSummaryUI() override;

  void Open() override;
  void Close() override;
  void Update(float dt) override;
  void Render() override;

  void ComputeResult();
  void EmitBurst(ui::UIWidget* widget, part2d::Part2D& effect, int32_t count);
  static void OnSkipClicked(VDAMapSummaryUI* self);
  static void OnCloseClicked(VDAMapSummaryUI* self);

  const VDALevelResult& Result() const { return result_; }
  int32_t Phase() const { return phase_; }
  int32_t StarStep() const { return starStep_; }
  bool Skipping() const { return skip_; }
  bool TrophyDone() const { return trophyDone_; }

 private:
  void Finish(float nextTarget);
  void Count(float target, float rate);
  void RunStars(bool moving);
  // True when it announced a trophy.
  bool CheckTrophies();
  ui::UIWidget* W(size_t slot) const { return ui::ResolveWidget(widgets_[slot]); }
  void Show(size_t slot, const std::string& text);

  VDAWinHost* host_;
  std::vector<ui::WidgetHandle> widgets_;
  VDALevelResult result_;
  int32_t phase_ = 0;
  math::Counter pause_{1.0f};
  AutoTicker count_;
  int32_t starStep_ = 0;
  bool skip_ = false;
  bool startLoop_ = false;
  bool waiting_ = false;
  bool trophyDone_ = false;
  part2d::Part2D starEffect_;
  part2d::Part2D numberEffect_;
};

class VDAStageSummaryUI : public VDAUIPopup {
 public:
  static constexpr int32_t kUnlockLines = 10;

  VDAStageSummaryUI(HudSource* island, VDAWinHost* host, int32_t stage);
  ~VDAStageSummaryUI() override;
  // Loads the hidden panel and readies the picture its opening zoom is drawn into: a level's
  // goals met at once open the summary in the level's first frame.
  static void Prepare();

  void Open() override;
  void Close() override;
  void Update(float dt) override;
  void Fill();
  static void OnCloseClicked(VDAStageSummaryUI* self);

  int32_t stage;
  int32_t nextStage;

 private:
  ui::UIWidget* Child(const std::string& name) const;
  VDAWinHost* host_;
  ui::WidgetHandle summaryBg_;
  ui::WidgetHandle resultsBg_;
  std::vector<ui::WidgetHandle> times_;
  ui::WidgetHandle closeButton_;
};
