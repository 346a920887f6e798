// The trophies of "info/trophies_data.lua": their definitions, the award tests run at the island's
// moments, and the dirty flag that gates the statistic test. What a profile earned lies in its
// trophy values (TrophyID - 1): 0 not earned, 1 earned and not announced, 2 announced.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/state_holder.h"

struct VDA_LEVEL_DATA;
class VDAResource;

namespace luakit {
class Object;
}
enum TrophyType : int {
  kTrophyLevelComplete = 0,
  kTrophyWinTrophies = 1,
  kTrophyStatistic = 2,
  kTrophyRevenue = 3,
  kTrophyProfit = 4,
  kTrophyGameScore = 5,
  kTrophyBuildings = 6,
  kTrophyBuildingName = 7,
  kTrophyBuildingType = 8,
  kTrophyTypeInvalid = 10,
};

enum TrophyStatistic : int {
  kTrophyPopulation = 0,
  kTrophyPollution = 1,
  kTrophyFun = 2,
  kTrophyRefreshment = 3,
  kTrophyFunds = 4,
  kTrophyDay = 5,
  kTrophyMap = 6,
  kTrophyStatisticInvalid = 8,
};

std::string TrophyTypeToString(int type);
int TrophyTypeFromString(std::string_view name);
std::string TrophyStatisticToString(int kind);
int TrophyStatisticFromString(std::string_view name);

struct VDA_TROPHY_DATA {
  int32_t TrophyID = 0;  // 1..1000
  std::string Name;
  std::string Desc;
  std::string BaseImage;
  int Type = kTrophyTypeInvalid;
  std::string Condition = "invalid";
  int ConditionKind = kTrophyStatisticInvalid;
  std::string Param = "0";
  int32_t ParamValue = 0;
};

// The island's statistics block as the money and statistic tests read it. The block registers
// itself when it is made and unregisters when it goes.
class VDATrophyFigures {
 public:
  virtual ~VDATrophyFigures() = default;
  virtual int32_t CurrentRevenue() const = 0;
  virtual int32_t CurrentExpenses() const = 0;
  virtual int32_t MapRevenue() const = 0;
  virtual int32_t MapExpenses() const = 0;
  // -1 for a figure the block does not have.
  virtual int32_t Population() const = 0;
  virtual int32_t Pollution() const = 0;
  virtual int32_t Fun() const = 0;
  virtual int32_t Refreshment() const = 0;
};

// The island's buildings as the building test counts them.
class VDATrophyIsland {
 public:
  virtual ~VDATrophyIsland() = default;
  // Placed, player-buildable buildings bought for at least 1 Gold that are not being removed.
  virtual int CountBoughtBuildings() const = 0;
  // Finished buildings of the name (or of the type name), upgrades of it included.
  virtual int CountFinishedBuildings(const std::string& name, const std::string& typeName) const = 0;
};

// The current profile's trophy values; by default the profile store that scripts see (-1 without one).
class VDATrophyValues {
 public:
  virtual ~VDATrophyValues() = default;
  virtual int Get(int index) const = 0;
  virtual void Set(int index, int value) = 0;
};

class VDATrophies : public script::StateHolder {
 public:
  static constexpr int32_t kMaxTrophyId = 1000;

  explicit VDATrophies(std::string_view file = "info/trophies_data.lua");
  virtual ~VDATrophies();

  const VDA_TROPHY_DATA* FindTrophy(int32_t id) const;
  bool CheckLevelComplete(const VDA_LEVEL_DATA& level);
  bool CheckWinTrophies();
  bool CheckMoneyTrophies();
  bool CheckGameScore(int32_t score);
  bool CheckBuildingTrophies(const VDATrophyIsland& island);
  bool CheckStatisticTrophies();
  // The first earned, unannounced trophy, or 0. With onlyIfDirty the statistic test runs first and a
  // clear flag answers 0; without it the flag is neither read nor cleared.
  int32_t GetPendingTrophy(bool onlyIfDirty = true);

  // An announcement's popup: which trophy it named, and when (the frame clock's total time).
  void NoteAnnounced(int32_t id);
  // A popup that goes within that many seconds of its announcement (its island left in the same
  // frame or just after) was not seen: its trophy becomes earned and unannounced again, so that
  // the next island or the trophy screen announces it. True when one was taken back.
  bool RecallUnseenAnnouncement(double seconds);

  void SetDirty() { dirty_ = true; }
  bool IsDirty() const { return dirty_; }
  // The statistics block; a block clears only its own registration.
  void SetStatistics(const VDATrophyFigures* figures) { figures_ = figures; }
  void ClearStatistics(const VDATrophyFigures* figures);
  const VDATrophyFigures* Statistics() const { return figures_; }
  // Tests and other profile stores; null restores the default. Not owned.
  void SetValues(VDATrophyValues* values);
  VDATrophyValues& Values() const { return *values_; }
  // The store whose Gold the "funds" test reads (not owned; null: the game's).
  void SetResourceStore(const VDAResource* store) { store_ = store; }

  const std::vector<std::unique_ptr<VDA_TROPHY_DATA>>& Records() const { return records_; }

 private:
  void ReadEntry(const luakit::Object& entry);
  int Value(const VDA_TROPHY_DATA& t) const;
  void Award(const VDA_TROPHY_DATA& t);
  bool NotEarned(const VDA_TROPHY_DATA& t) const { return Value(t) == 0; }
  int32_t FirstAnnounceable() const;

  std::vector<std::unique_ptr<VDA_TROPHY_DATA>> records_;  // ascending TrophyID
  const VDATrophyFigures* figures_ = nullptr;
  VDATrophyValues* values_;
  const VDAResource* store_ = nullptr;
  bool dirty_ = true;
  int32_t announcedId_ = 0;
  double announcedAt_ = 0.0;
};

VDATrophies& GetTrophies();
// The game's trophies when they were made, else null: a look that makes nothing.
VDATrophies* ExistingTrophies();
void DestroyTrophies();
