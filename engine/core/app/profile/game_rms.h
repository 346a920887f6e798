// GameRMS: the profile and settings store, one file in the app-data folder
// holding the settings and up to 7 player profiles.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <string_view>

struct lua_State;

// The file layout, little-endian, no padding: the image below, then the
// game's own data.
namespace rms {
constexpr uint32_t kMagic = 0x64666C74;  // bytes "tlfd"
constexpr uint32_t kVersion = 48;
constexpr int kMaxProfiles = 7;
constexpr int kLevelCount = 2000;
constexpr int kValueCount = 3000;
constexpr int kTrophyCount = 1000;
constexpr std::size_t kTextBytes = 250;  // 249 characters and a zero
constexpr std::size_t kMaxTextLength = kTextBytes - 1;
constexpr std::size_t kLevelRecordSize = 12;
constexpr std::size_t kProfileSize =
    3 * kTextBytes + kLevelCount * kLevelRecordSize + kValueCount * 4 + kTrophyCount * 4 + 1;  // 40751
constexpr std::size_t kHeaderSize = 280;
constexpr std::size_t kImageSize = kHeaderSize + kMaxProfiles * kProfileSize;  // 285537
// No store the game writes comes near this (the image and every profile's saved islands): a
// larger file is damage, refused before it is read.
constexpr std::size_t kMaxFileBytes = 64u << 20;
constexpr int32_t kResetRank = 10000;
// The current-profile index the store keeps when nobody plays (the first player deleted while
// playing leaves it); any other index outside the players is damage.
constexpr int32_t kNoProfile = -1;
static_assert(kProfileSize == 40751, "profile record size");
static_assert(kImageSize == 285537, "store image size");
}  // namespace rms

struct RmsLevelRecord {
  int32_t state = 0;  // 0 closed, 1 open, above 1 cleared
  int32_t score = 0;
  int32_t rank = 0;
};

struct RmsProfile {
  std::string name;
  std::string language;
  std::string location;
  std::array<RmsLevelRecord, rms::kLevelCount> levels;
  std::array<int32_t, rms::kValueCount> values;
  std::array<int32_t, rms::kTrophyCount> trophies;
  bool cheat = false;

  RmsProfile() { Clear(0); }
  // Every field zero, every level record ranked `rank`.
  void Clear(int32_t rank);
  // As a reset or a deletion leaves it: nothing but ranks of 0 or the reset rank.
  bool IsEmpty() const;
};

class GameRMS {
 public:
  // `path` is the app-data folder plus the save-file name.
  explicit GameRMS(std::string path);
  virtual ~GameRMS();
  GameRMS(const GameRMS&) = delete;
  GameRMS& operator=(const GameRMS&) = delete;

  // Virtual slots the game overrides.
  virtual bool AddProfile(const std::string& name, const std::string& language, const std::string& location);
  virtual bool IsValidProfileName(const std::string& name);
  virtual bool IsValidProfileNameW(const std::u16string& name);
  virtual void OnProfileAdded(int index);
  // The game's data after the image. LoadExtra gets exactly those bytes and
  // returns false when they are damaged; SaveExtra appends to `out` and
  // returns false when it cannot produce them.
  virtual bool LoadExtra(std::string_view extra);
  virtual bool SaveExtra(std::string& out);
  virtual void OnProfileDeleted(int index);
  virtual void ResetExtra();
  // True when the game's data holds anything of the profile at `index`.
  virtual bool HoldsExtra(int index) const;
  virtual uint32_t GetMagic() const { return rms::kMagic; }
  virtual uint32_t GetVersion() const { return rms::kVersion; }
  virtual float GetDefaultMusicVolume() const { return 100.0f; }
  virtual float GetDefaultSoundVolume() const { return 100.0f; }

  // Reads the file. A missing file gives a fresh store, saved at once; a
  // file that cannot be read whole and checked is moved aside to
  // path + ".bad", logged, and replaced by a fresh saved store. When it cannot be moved
  // aside (every such name taken, a read-only folder) it stays in place and this run saves
  // nothing (SaveHeld). Players no one could have made are mended: an empty slot the count
  // covers is left out, a name adding a player would refuse is cut or replaced. A store naming a
  // player it does not hold (neither one of its players nor kNoProfile) gets its first one playing.
  void Load();
  // Writes a temporary file beside it, flushes it to disk and renames it over the file,
  // so a crash leaves either the old or the new store. False (logged) on
  // any failure, with the old file untouched.
  bool Save();
  // True when the file is a damaged store kept in place: no save of this run writes over it.
  bool SaveHeld() const { return saveHeld_; }
  // True once after a save asked for since the load failed to write the file (a save held back
  // was told at the load): the game tells the player, and this forgets it. A later save that
  // works forgets it too.
  bool SaveRefused() const { return saveRefused_; }
  bool TakeSaveRefused() { return std::exchange(saveRefused_, false); }
  void Reset();

  // The whole file as Save writes it, and the check Load makes of it.
  std::string Serialize();
  // False with `why` set when the bytes are not a store this object can read.
  bool Deserialize(std::string_view bytes, std::string& why);

  bool IsLoaded() const { return loaded_; }
  const std::string& GetPath() const { return path_; }
  // The name the last Load kept a damaged store under (empty when it kept none), so the player
  // can be told once; TakeSetAside gives it and forgets it.
  const std::string& SetAsideCopy() const { return setAside_; }
  std::string TakeSetAside() {
    if (notice_ == LoadNotice::SetAside) notice_ = LoadNotice::None;
    return std::exchange(setAside_, std::string());
  }
  // What the last Load has to tell the player, until TakeNotice gives it and forgets it.
  enum class LoadNotice {
    None,
    SetAside,      // the damaged store was kept aside (SetAsideCopy), a fresh one took its place
    KeptInPlace,   // the damaged store could not be moved: it stays, and nothing is saved
    PlayerChosen,  // the store named a player it does not hold: its first player plays
    PlayersRepaired,  // empty slots among the players were left out, or unusable names replaced
  };
  LoadNotice PendingNotice() const { return notice_; }
  LoadNotice TakeNotice() {
    setAside_.clear();
    return std::exchange(notice_, LoadNotice::None);
  }
  // Typed as a profile name, this name marks the profile as a tester's
  // (any letter case). Empty: none.
  void SetCheatProfileName(const std::string& name) { cheatName_ = name; }

  // Settings.
  bool IsUseFullscreenEnabled() const { return fullscreen_; }
  void SetUseFullscreenEnabled(bool on) { fullscreen_ = on; }
  bool IsHintsEnabled() const { return hints_; }
  void SetHintsEnabled(bool on) { hints_ = on; }
  float GetSoundVolume() const { return soundVolume_; }
  void SetSoundVolume(float v) { soundVolume_ = v; }
  float GetMusicVolume() const { return musicVolume_; }
  void SetMusicVolume(float v) { musicVolume_ = v; }
  const std::string& GetLanguage() const { return language_; }
  const std::string& GetLanguageFromID(int) const { return language_; }
  // Cut to 249 characters; also switches the line-break rules.
  void SetLanguage(const std::string& language);

  // Level records, values and trophies of the current profile.
  int IsOpen(int level) const;
  bool IsCleared(int level) const;
  void SetOpen(int level, int state);
  int GetScore(int level) const;
  void SetScore(int level, int value);
  int GetRank(int level) const;
  void SetRank(int level, int value);
  bool IsCheating() const;
  int GetInt(int index) const;
  void SetInt(int index, int value);
  int GetTrophyValue(int index) const;
  void SetTrophyValue(int index, int value);

  // Profiles.
  void SetProfile(int index);
  void DeleteProfile(int index);
  int GetProfileC() const { return profileCount_; }
  int GetMaxProfileC() const { return rms::kMaxProfiles; }
  int GetCurrentProfile() const { return currentProfile_; }
  bool ProfileValid() const { return currentProfile_ >= 0 && currentProfile_ < profileCount_; }
  std::string GetName() const;
  std::string GetNameFromID(int index) const;
  std::string GetLocation() const;
  std::string GetLocationFromID(int index) const;
  bool ProfileNameExists(const std::string& name, bool caseSensitive) const;

  // Direct access for the game's own store (index 0..6; no range check).
  RmsProfile& ProfileAt(int index) { return profiles_[static_cast<std::size_t>(index)]; }
  const RmsProfile* CurrentProfile() const;
  RmsProfile* CurrentProfile();

  // Registers the script class "GameRMS" and the global GetRMS on a state.
  static void RegisterLua(lua_State* state);
  // The store that GetRMS gives scripts (null: none yet). Not owned.
  static void SetScriptInstance(GameRMS* store);
  static GameRMS* GetScriptInstance();

 private:
  // False when the file could not be moved and stays in place (saving is then held).
  bool MoveAside(const std::string& why);
  // Makes the folder of the file to write when it is missing; true when it made it.
  bool MakeFolderAnew(const std::string& target);
  void MendCurrentPlayer();
  // True when it left out or renamed a player.
  bool MendPlayers();
  // The file a save replaces: the path, or the file it links to when that is the player's own.
  std::string WriteTarget() const;
  // Exchanges everything the image holds (not the path, flags or extra data).
  void SwapImage(GameRMS& other);

  std::string path_;
  // What the last successful save wrote, or the load read: saving the same bytes again while the
  // file is still there is skipped (shutdown saves right after the main loop's save).
  std::string lastSaved_;
  struct FileStamp {
    uint64_t inode = 0, size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileStamp& o) const {
      return inode == o.inode && size == o.size && modifiedNs == o.modifiedNs;
    }
  };
  FileStamp lastSavedStamp_;
  bool loaded_ = false;
  bool saveHeld_ = false;
  bool saveRefused_ = false;
  LoadNotice notice_ = LoadNotice::None;
  std::string setAside_;
  std::string cheatName_;

  uint32_t reserved_ = 0;
  bool fullscreen_ = true;
  bool hints_ = false;
  float soundVolume_ = 100.0f;
  float musicVolume_ = 100.0f;
  std::string language_;
  int32_t profileCount_ = 0;
  int32_t currentProfile_ = 0;
  std::unique_ptr<std::array<RmsProfile, rms::kMaxProfiles>> profilesStorage_;
  std::array<RmsProfile, rms::kMaxProfiles>& profiles_;
};
