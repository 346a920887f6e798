// The game's profile and settings store: the engine's store with, per profile, the saved islands,
// goal progress, research states and level statuses, and one local high-score table for all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/app/profile/game_rms.h"
#include "game/economy/profile_records.h"

struct lua_State;
struct VDAScoreRow;

// What the profile values mean to the game.
namespace profile_value {
constexpr int kResourcePriceBase = 2;  // + resource index 0..29
constexpr int kPricedResources = 30;
constexpr int kPlayerLevel = 32;
constexpr int kSandbox = 33;
constexpr int kSecondsPlayed = 34;
constexpr int kAdvertisingTip = 35;
constexpr int kUpgradesTip = 36;
constexpr int kStatisticsBase = 1000;  // + 33 * bank + counter
constexpr int kHintsOn = 2000;
constexpr int kHelpTipShownBase = 2001;  // + tip
}  // namespace profile_value

struct HighscoreRow {
  std::string playerName;
  std::string location;
  std::string levelTitle;
  int rank = 0;
  int score = 0;
};

class VDAGameRMS : public GameRMS {
 public:
  static constexpr uint32_t kVersion = 0x0B000030;

  explicit VDAGameRMS(std::string path);
  ~VDAGameRMS() override;

  // The engine store's hooks.
  void OnProfileAdded(int index) override { ClearProfileExtra(index); }
  bool LoadExtra(std::string_view extra) override;
  bool SaveExtra(std::string& out) override;
  void OnProfileDeleted(int index) override { DeleteProfileExtra(index); }
  void ResetExtra() override { ClearAllExtra(); }
  bool HoldsExtra(int index) const override {
    return index >= 0 && index < saves::kProfileSlots && !data_.profiles[static_cast<size_t>(index)].Empty();
  }
  uint32_t GetVersion() const override { return kVersion; }
  float GetDefaultMusicVolume() const override { return 50.0f; }
  float GetDefaultSoundVolume() const override { return 50.0f; }

  void ClearProfileExtra(int index);
  void DeleteProfileExtra(int index);
  void ClearAllExtra();

  // The current profile's block; null without a valid current profile.
  saves::ProfileExtra* CurrentExtra();
  saves::ProfileExtra& ExtraAt(int index) { return data_.profiles[static_cast<size_t>(index)]; }
  const saves::ExtraData& Extra() const { return data_; }

  // Level records of the current profile, by the level's file name without folder and extension
  // (any letter case).
  static std::string LevelKey(std::string_view levelName);
  saves::LevelSaveRecord* FindLevelRecord(std::string_view levelName);
  // The record, made (empty) when there is none; null without a profile or with a name too long
  // for its field.
  saves::LevelSaveRecord* FindOrAddLevelRecord(std::string_view levelName);
  bool HasLevelState(std::string_view levelName, int32_t levelUid);
  void DeleteLevelState(std::string_view levelName);
  std::string GetLevelMode(std::string_view levelName);
  // True once the level's record holds the entry; false without a record or with a name too long.
  bool RecordRemovedBuilding(std::string_view levelName, const std::string& building, int32_t x, int32_t y);
  int GetTutorialState(std::string_view levelName, std::string_view tutorial, int index);
  void SetTutorialState(std::string_view levelName, std::string_view tutorial, int index, int value);

  int GetLevelStatus(std::string_view levelName);
  void SetLevelStatus(std::string_view levelName, int value);

  // The price of a resource for the current profile: -1 for a name that is no resource or one of
  // index 30 and above.
  int GetResourcePrice(std::string_view resource) const;
  void SetResourcePrice(std::string_view resource, int value);

  void RecordHighScore(const std::string& levelName, int score);
  // The current player's best recorded score on the level; 0 when none is kept.
  int BestScore(std::string_view levelName) const;
  bool FillLocalHighScores(HighscoreRow* rows, int& count);
  // Rows from the score server's table for the mode; false (rows untouched) with uploads off or
  // when the server gives nothing usable.
  bool FillGlobalHighScores(int scoreMode, HighscoreRow* rows, int& count);
  // At most count of the server's rows into `rows`, stopping at the first without a score; the
  // number copied.
  static int CopyScoreRows(const std::vector<VDAScoreRow>& got, HighscoreRow* rows, int count);

  // The profile globals on a script state; a state that has them already is left alone.
  static void RegisterScript(lua_State* state);

 private:
  // The check of the player the image holds in a slot, which that slot's block is tied to.
  uint32_t OwnerOfSlot(int index);
  saves::ExtraData data_;
};

// The application's store as the game's, or null when it is none (or there is none yet).
VDAGameRMS* GetGameRMS();
