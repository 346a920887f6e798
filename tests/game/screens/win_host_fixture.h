// A win host that hands out set figures and records what the summaries and the victory popup ask.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/screens/summary.h"

namespace screens_test {

// Stands in for the win host in tests of the summary screens. A test sets the plain fields first,
// the screen under test reads them through the const getters, and the calls that would change the
// game only raise a counter or append to a list. The test then compares those counters and lists
// with what it expects, so the lists also keep the order of the calls.
class RecordingWinHost : public VDAWinHost {
 public:
  int32_t LevelRevenue() const override { return revenue; }
  int32_t LevelExpense() const override { return expense; }
  int32_t StatsPollution() const override { return pollution; }
  float StageElapsed() const override { return elapsed; }
  int32_t StartPollution() const override { return startPollution; }
  int32_t GoldBonus() const override { return gold; }
  int32_t NextStage(int32_t stage) const override { return stage + 1; }
  std::vector<std::string> StageUnlockDescs(int32_t stage) const override {
    // Keeps the stage of the latest call only; -1 means the descriptions were not asked for.
    unlockStage = stage;
    return unlocks;
  }
  void StopLevel(int32_t next) override { stagesStarted.push_back(next); }
  void OnLevelSummaryComplete() override { ++summariesCompleted; }
  void RecordHighScore(const VDA_LEVEL_DATA&, int32_t score) override { scores.push_back(score); }
  // The count comes first in the condition, so each call is counted even when awardAfter is 0 and
  // no award is given. With awardAfter 2 the first call returns false, the second and later ones
  // true.
  bool CheckGameScore(int32_t) override { return ++scoreChecks >= awardAfter && awardAfter > 0; }
  int32_t PendingTrophy() override { return pending; }
  int32_t TrophyValue(int32_t index) const override {
    // A lookup with find leaves the map unchanged, so an index that was not set reads 0 and gains
    // no entry.
    auto it = trophyValues.find(index);
    return it == trophyValues.end() ? 0 : it->second;
  }
  void SetTrophyValue(int32_t index, int32_t value) override { trophyValues[index] = value; }
  void CheckWinTrophies() override { ++winChecks; }
  void RunScript(const std::string& text) override { scripts.push_back(text); }
  void QueueSound(int32_t) override { ++sounds; }
  void StartScoreLoop() override { ++loopsStarted; }
  void StopScoreLoop(bool all) override { ++(all ? loopStopsAll : loopStops); }
  void PlaySting(int32_t index) override { stings.push_back(index); }
  // The host takes ownership, so a pushed popup stays alive for the test to inspect.
  void PushPopup(std::unique_ptr<VDAUIPopup> popup) override { pushed.push_back(std::move(popup)); }

  int32_t revenue = 0, expense = 0, pollution = 0, startPollution = 0, gold = 0;
  float elapsed = 0.0f;
  std::vector<std::string> unlocks;
  mutable int32_t unlockStage = -1;
  int awardAfter = 0, scoreChecks = 0, winChecks = 0;
  int32_t pending = 0;
  std::map<int32_t, int32_t> trophyValues;
  std::vector<int32_t> stagesStarted, scores, stings;
  std::vector<std::string> scripts;
  int summariesCompleted = 0, sounds = 0, loopsStarted = 0, loopStops = 0, loopStopsAll = 0;
  std::vector<std::unique_ptr<VDAUIPopup>> pushed;
};

}  // namespace screens_test
