// The running island written into the current profile's saved-island record and applied again to
// a freshly loaded island of the same level.
//
// The island's own parts (tiles, ground, buildings, resources, consultants, statistics, camera,
// game mode, goals, research) are handled here. What other parts of the island own (the clock,
// the critters, the incidents at buildings, the kinds' ten class-data cells) joins through
// `IslandSaveParticipant`: each registered participant is asked to fill its fields on save and
// to take them back on restore, after the entries have been checked against the grid.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "game/economy/profile_records.h"
#include "game/world/island_hooks.h"

class VDABlueprints;
class VDABuilding;
class VDAGameMode;
class VDAGameRMS;
class VDAGlade;
class VDAGoalManager;
class VDAModeIsland;

class IslandSaveParticipant {
 public:
  virtual ~IslandSaveParticipant() = default;
  // The clock: unit progress, units today, day.
  virtual void SaveClock(const VDAGlade& island, saves::LevelSaveRecord& record) = 0;
  virtual void RestoreClock(VDAGlade& island, const saves::LevelSaveRecord& record) = 0;
  // One building's class data and running incident. On restore the building is on the island
  // already, with its tile, progress and scaffolding set.
  virtual void SaveBuilding(const VDABuilding& building, saves::BuildingSaveEntry& entry) = 0;
  virtual void RestoreBuilding(VDABuilding& building, const saves::BuildingSaveEntry& entry) = 0;
  // Every critter of the island, in list order, and back. The entries handed back have a kind
  // and mode of 0..2 and a tile on the grid; a target that is not on the grid has been cleared.
  // Restore is only called with at least one entry, and removes the island's critters first.
  virtual void SaveCritters(VDAGlade& island, std::vector<saves::CritterSaveEntry>& out) = 0;
  virtual void RestoreCritters(VDAGlade& island, const std::vector<saves::CritterSaveEntry>& entries) = 0;
};

// Class-data cells read back from a file are outside input: these give a cell held to a range,
// a float cell that is not a number reads as `fallback`.
int32_t SavedCell(int32_t cell, int32_t lo, int32_t hi);
float SavedFloatCell(int32_t cell, float lo, float hi, float fallback);
int32_t FloatCell(float value);

// The statistics book and the goals each name their figures in their own headers, which cannot
// share one translation unit with the buildings': their parts of a save live in files of their own.
namespace island_save {
void SaveStats(VDAGlade& island, std::array<uint8_t, saves::kStatisticsBytes>& out);
void LoadStats(VDAGlade& island, const std::array<uint8_t, saves::kStatisticsBytes>& in);
void ResetStats(VDAGlade& island);
// The saved goals of the manager's level (of every level while it has none) replaced by its
// current goals, then its completed ones, each that has progress; other levels' entries stay.
void SaveGoals(const VDAGoalManager& goals, std::vector<saves::GoalSaveEntry>& out);
// The goal table reloaded, then each saved progress set by name.
void RestoreGoals(VDAGoalManager& goals, const std::vector<saves::GoalSaveEntry>& saved);
// The crops on tilled fields and the fields flagged for uprooting, row by row; restored after the
// tiles, onto tiles that are fields again.
void SaveFields(VDAGlade& island, std::vector<saves::FieldSaveEntry>& out);
void RestoreFields(VDAGlade& island, const std::vector<saves::FieldSaveEntry>& saved);
// The statistics counters of the island's level and of its current day.
void SaveCounters(VDAGlade& island, std::vector<saves::CounterSaveEntry>& out);
void RestoreCounters(VDAGlade& island, const std::vector<saves::CounterSaveEntry>& saved);
}  // namespace island_save

// The island's seam to the profile store. Members other than the store may be null or empty.
class IslandSaveBook : public SavedIslandBook {
 public:
  IslandSaveBook(VDAGameRMS* store, VDAGlade* island) : store_(store), island_(island) {}

  void AddParticipant(IslandSaveParticipant* p) { participants_.push_back(p); }
  void RemoveParticipant(IslandSaveParticipant* p);
  void SetGoals(VDAGoalManager* goals) { goals_ = goals; }
  void SetBlueprints(VDABlueprints* blueprints) { blueprints_ = blueprints; }
  // The island's game mode: the saved island keeps its kind and state.
  void SetGameMode(std::unique_ptr<VDAGameMode>* mode, VDAModeIsland* modeIsland) {
    mode_ = mode;
    modeIsland_ = modeIsland;
  }

  // Deletes the island's game mode and makes one of the kind (none for a kind no mode has).
  void ReplaceGameMode(int kind);

  // SavedIslandBook.
  bool RecordChangedBuilding(const std::string& name, int32_t x, int32_t y) override;
  void SaveLevelState() override;
  void SaveResearch() override;
  void OnLevelFinished(const std::string& level, const std::string& nextLevel, bool sandbox) override;

  bool HasLevelState() const;
  // Applies the current profile's record to the island; false (nothing changed) without one
  // whose level UID is the island's.
  bool RestoreLevelState();
  // The profile's goal progress into the goal manager, and its research states into the blueprints.
  void RestoreGoals();
  void RestoreBlueprints();

 private:
  VDAGameRMS* store_;
  VDAGlade* island_;
  VDAGoalManager* goals_ = nullptr;
  VDABlueprints* blueprints_ = nullptr;
  std::unique_ptr<VDAGameMode>* mode_ = nullptr;
  VDAModeIsland* modeIsland_ = nullptr;
  std::vector<IslandSaveParticipant*> participants_;
};
