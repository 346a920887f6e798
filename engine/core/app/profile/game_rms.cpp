// The profile store's file format (field by field, little-endian), its
// crash-safe save, and the profile operations.
#include "engine/core/app/profile/game_rms.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/base/strings/line_break.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/base/vfs/atomic_file.h"
#include "engine/core/base/vfs/own_file.h"

namespace {

// The file as the last save left it: the same inode, size and time mean no one replaced it since.
template <typename Stamp>
bool StampOf(const std::string& path, Stamp& stamp) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  stamp.inode = static_cast<uint64_t>(st.st_ino);
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

GameRMS* g_scriptInstance = nullptr;

// Serialisation helpers. Writers append; the reader is bounds-checked and
// remembers the first failure.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutI32(std::string& out, int32_t v) { PutU32(out, static_cast<uint32_t>(v)); }
void PutF32(std::string& out, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  PutU32(out, v);
}
void PutByte(std::string& out, bool b) { out += static_cast<char>(b ? 1 : 0); }
void PutText(std::string& out, const std::string& text) {
  std::string field(rms::kTextBytes, '\0');
  field.replace(0, std::min(text.size(), rms::kMaxTextLength), text, 0, rms::kMaxTextLength);
  out += field;
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  uint32_t U32() {
    if (!Need(4)) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + pos_);
    pos_ += 4;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() {
    uint32_t v = U32();
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  bool Byte() {
    if (!Need(1)) return false;
    return bytes_[pos_++] != 0;
  }
  // A zero-terminated text in a fixed field; unterminated is a failure.
  std::string Text(const std::string& what) {
    if (!Need(rms::kTextBytes)) return {};
    std::string_view field = bytes_.substr(pos_, rms::kTextBytes);
    pos_ += rms::kTextBytes;
    std::size_t zero = field.find('\0');
    if (zero == std::string_view::npos) {
      Fail(what + " is not terminated");
      return {};
    }
    return std::string(field.substr(0, zero));
  }
  // True when the next profile record is as a reset or a deletion leaves it (read nothing):
  // every byte zero but the ranks, each 0 or the reset rank.
  bool EmptyProfileNext() const {
    // A record cut short is the reader's failure to report, not this one's.
    if (!ok_ || bytes_.size() - pos_ < rms::kProfileSize) return true;
    const std::string_view record = bytes_.substr(pos_, rms::kProfileSize);
    constexpr std::size_t kLevels = 3 * rms::kTextBytes;
    for (std::size_t i = 0; i < rms::kProfileSize; ++i) {
      const bool inLevels = i >= kLevels && i < kLevels + rms::kLevelCount * rms::kLevelRecordSize;
      if (inLevels && (i - kLevels) % rms::kLevelRecordSize == 8) {
        int32_t rank = 0;
        for (std::size_t b = 0; b < 4; ++b)
          rank |= static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned char>(record[i + b])) << (8 * b));
        if (rank != 0 && rank != rms::kResetRank) return false;
        i += 3;
        continue;
      }
      if (record[i] != '\0') return false;
    }
    return true;
  }
  void Fail(const std::string& why) {
    if (ok_) error_ = why;
    ok_ = false;
  }
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  std::size_t pos() const { return pos_; }

 private:
  bool Need(std::size_t n) {
    if (!ok_) return false;
    if (bytes_.size() - pos_ < n) {
      Fail("the file ends at byte " + std::to_string(bytes_.size()) + ", inside the image");
      return false;
    }
    return true;
  }
  std::string_view bytes_;
  std::size_t pos_ = 0;
  bool ok_ = true;
  std::string error_;
};

// Cuts to at most `limit` bytes without splitting a UTF-8 sequence.
std::string CutUtf8(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

void RmsProfile::Clear(int32_t rank) {
  name.clear();
  language.clear();
  location.clear();
  for (RmsLevelRecord& r : levels) r = RmsLevelRecord{0, 0, rank};
  values.fill(0);
  trophies.fill(0);
  cheat = false;
}

bool RmsProfile::IsEmpty() const {
  if (!name.empty() || !language.empty() || !location.empty() || cheat) return false;
  for (const RmsLevelRecord& r : levels)
    if (r.state != 0 || r.score != 0 || (r.rank != 0 && r.rank != rms::kResetRank)) return false;
  for (int32_t v : values)
    if (v != 0) return false;
  for (int32_t v : trophies)
    if (v != 0) return false;
  return true;
}

GameRMS::GameRMS(std::string path)
    : path_(std::move(path)),
      profilesStorage_(std::make_unique<std::array<RmsProfile, rms::kMaxProfiles>>()),
      profiles_(*profilesStorage_) {}

GameRMS::~GameRMS() {
  if (g_scriptInstance == this) g_scriptInstance = nullptr;
}

bool GameRMS::LoadExtra(std::string_view) { return true; }
bool GameRMS::SaveExtra(std::string&) { return true; }
void GameRMS::OnProfileAdded(int) {}
void GameRMS::OnProfileDeleted(int) {}
void GameRMS::ResetExtra() {}
bool GameRMS::HoldsExtra(int) const { return false; }

void GameRMS::SetScriptInstance(GameRMS* store) { g_scriptInstance = store; }
GameRMS* GameRMS::GetScriptInstance() { return g_scriptInstance; }

void GameRMS::Reset() {
  reserved_ = 0;
  fullscreen_ = true;
  hints_ = false;
  musicVolume_ = GetDefaultMusicVolume();
  soundVolume_ = GetDefaultSoundVolume();
  language_.clear();
  profileCount_ = 0;
  currentProfile_ = 0;
  for (RmsProfile& p : profiles_) p.Clear(rms::kResetRank);
  ResetExtra();
}

std::string GameRMS::Serialize() {
  std::string out;
  out.reserve(rms::kImageSize + 1024);
  PutU32(out, GetMagic());
  PutU32(out, GetVersion());
  PutU32(out, reserved_);
  PutByte(out, fullscreen_);
  PutByte(out, hints_);
  PutF32(out, soundVolume_);
  PutF32(out, musicVolume_);
  PutText(out, language_);
  PutI32(out, profileCount_);
  PutI32(out, currentProfile_);
  for (const RmsProfile& p : profiles_) {
    PutText(out, p.name);
    PutText(out, p.language);
    PutText(out, p.location);
    for (const RmsLevelRecord& r : p.levels) {
      PutI32(out, r.state);
      PutI32(out, r.score);
      PutI32(out, r.rank);
    }
    for (int32_t v : p.values) PutI32(out, v);
    for (int32_t v : p.trophies) PutI32(out, v);
    PutByte(out, p.cheat);
  }
  return out;
}

bool GameRMS::Deserialize(std::string_view bytes, std::string& why) {
  Reader in(bytes);
  const uint32_t magic = in.U32();
  const uint32_t version = in.U32();
  if (!in.ok()) {
    why = in.error();
    return false;
  }
  if (version != GetVersion() || magic != GetMagic()) {
    why = "invalid version# or Magic#";
    return false;
  }
  // Everything is read into a scratch store first: a failure leaves this one as it was.
  GameRMS scratch(path_);
  scratch.reserved_ = in.U32();
  scratch.fullscreen_ = in.Byte();
  scratch.hints_ = in.Byte();
  scratch.soundVolume_ = in.F32();
  scratch.musicVolume_ = in.F32();
  scratch.language_ = in.Text("the language");
  scratch.profileCount_ = in.I32();
  scratch.currentProfile_ = in.I32();
  if (in.ok() && (scratch.profileCount_ < 0 || scratch.profileCount_ > rms::kMaxProfiles)) {
    in.Fail("profile count " + std::to_string(scratch.profileCount_) + " is outside 0.." +
            std::to_string(rms::kMaxProfiles));
  }
  for (int i = 0; i < rms::kMaxProfiles && in.ok(); ++i) {
    RmsProfile& p = scratch.profiles_[static_cast<std::size_t>(i)];
    // A slot past the profile count is free only when nothing is in it: every way of losing a
    // profile clears its slot, so anything left there means the count is damaged, and the
    // next new profile would overwrite that player.
    const bool used = i < scratch.profileCount_;
    if (!used && !in.EmptyProfileNext()) {
      in.Fail("profile count " + std::to_string(scratch.profileCount_) + " disagrees with the slots: slot " +
              std::to_string(i) + " is not empty");
      break;
    }
    const std::string prefix = "profile " + std::to_string(i) + "'s ";
    p.name = in.Text(prefix + "name");
    p.language = in.Text(prefix + "language");
    p.location = in.Text(prefix + "location");
    for (RmsLevelRecord& r : p.levels) {
      r.state = in.I32();
      r.score = in.I32();
      r.rank = in.I32();
    }
    for (int32_t& v : p.values) v = in.I32();
    for (int32_t& v : p.trophies) v = in.I32();
    p.cheat = in.Byte();
  }
  if (!in.ok()) {
    why = in.error();
    return false;
  }
  // The game's data is read against the image just loaded (its profiles,
  // counts and language); when it is refused the old image comes back.
  SwapImage(scratch);
  if (!LoadExtra(bytes.substr(in.pos()))) {
    SwapImage(scratch);
    why = "the game's data after the image is damaged";
    return false;
  }
  return true;
}

void GameRMS::SwapImage(GameRMS& other) {
  std::swap(reserved_, other.reserved_);
  std::swap(fullscreen_, other.fullscreen_);
  std::swap(hints_, other.hints_);
  std::swap(soundVolume_, other.soundVolume_);
  std::swap(musicVolume_, other.musicVolume_);
  std::swap(language_, other.language_);
  std::swap(profileCount_, other.profileCount_);
  std::swap(currentProfile_, other.currentProfile_);
  std::swap(profiles_, other.profiles_);
}

void GameRMS::Load() {
  setAside_.clear();
  notice_ = LoadNotice::None;
  saveHeld_ = false;
  saveRefused_ = false;
  if (path_.find('/') == std::string::npos) {
    // No app-data folder (no absolute XDG_DATA_HOME or HOME): the store
    // lies in the working folder, beside the game, unguarded by the lock.
    char cwd[4096];
    const std::string folder = ::getcwd(cwd, sizeof(cwd)) ? std::string(cwd) + "/" : std::string();
    LOG_WARNING(
        "No app-data folder (XDG_DATA_HOME and HOME are unset, empty or relative): the profile store is "
        "kept in "
        << folder << path_ << ", with no single-instance lock");
  }
  std::string bytes;
  std::string problem;
  const vfs::ReadOutcome read = vfs::ReadOwnFile(path_, rms::kMaxFileBytes, bytes, problem);
  loaded_ = true;
  if (read == vfs::ReadOutcome::Missing) {
    LOG_LOAD("No profile store at " << path_ << "; making a new one");
    Reset();
    Save();
    saveRefused_ = false;
    return;
  }
  std::string why;
  if (read == vfs::ReadOutcome::Ok) {
    if (Deserialize(bytes, why)) {
      // The file already holds these bytes: a run that changes nothing writes nothing at its end.
      if (StampOf(path_, lastSavedStamp_)) lastSaved_ = bytes;
      if (MendPlayers()) notice_ = LoadNotice::PlayersRepaired;
      MendCurrentPlayer();
      return;
    }
    if (why == "invalid version# or Magic#") {
      LOG_ERROR("Unable to load RMS.. invalid version# or Magic#");
    }
  } else if (read == vfs::ReadOutcome::TooLarge) {
    why = "is larger than the " + std::to_string(rms::kMaxFileBytes >> 20) + " MiB a store can be";
  } else {
    why = problem;
  }
  Reset();
  // A damaged store that cannot be kept aside stays where it is, and nothing is saved over it.
  if (MoveAside(why)) Save();
  // A store that cannot be written at the start has a log line; what the player is told of
  // is a change of theirs that is lost.
  saveRefused_ = false;
}

void GameRMS::MendCurrentPlayer() {
  // No player chosen is a state the game makes itself (deleting the player who plays), and stays
  // so until the player chooses: only an index the game never writes is damage.
  if (profileCount_ <= 0 || ProfileValid() || currentProfile_ == rms::kNoProfile) return;
  // The players are all there, but the file names one who is not: the first of them plays, and is
  // told so.
  LOG_WARNING("Profile store " << path_ << " names player " << currentProfile_ << " as playing, of " << profileCount_
                               << " players; " << profiles_[0].name << " (player 0) plays");
  currentProfile_ = 0;
  // Mended players have their own word, which says a player can be chosen as well.
  if (notice_ == LoadNotice::None) notice_ = LoadNotice::PlayerChosen;
}

bool GameRMS::MendPlayers() {
  bool mended = false;
  // A slot counted among the players yet as empty as a deletion leaves it is no player: left
  // out, as deleting it would, and nobody plays when it was the one playing.
  for (int i = profileCount_ - 1; i >= 0; --i) {
    if (!profiles_[static_cast<std::size_t>(i)].IsEmpty() || HoldsExtra(i)) continue;
    LOG_WARNING("Profile store " << path_ << " counts an empty slot, " << i << ", among its " << profileCount_
                                 << " players; it is left out");
    const bool wasPlaying = currentProfile_ == i;
    DeleteProfile(i);
    if (wasPlaying) currentProfile_ = rms::kNoProfile;
    mended = true;
  }
  // A player the list could not show or tell apart keeps their progress under a name that could
  // have been typed: the name cut short when that is enough, else "Player" and a number.
  for (int i = 0; i < profileCount_; ++i) {
    RmsProfile& p = profiles_[static_cast<std::size_t>(i)];
    if (IsValidProfileName(p.name)) continue;
    auto takenByAnother = [&](const std::string& name) {
      for (int j = 0; j < profileCount_; ++j)
        if (j != i && EqualsIgnoreCase(profiles_[static_cast<std::size_t>(j)].name, name)) return true;
      return false;
    };
    std::string name = CutUtf8(p.name, rms::kMaxTextLength - 1);
    for (int n = i + 1; !IsValidProfileName(name) || takenByAnother(name); ++n) name = "Player " + std::to_string(n);
    LOG_WARNING("Profile store " << path_ << " holds player " << i << " under a name of " << p.name.size()
                                 << " bytes that no player could type; renamed " << name);
    p.name = name;
    mended = true;
  }
  return mended;
}

bool GameRMS::MoveAside(const std::string& why) {
  // Every damaged copy keeps its own name: "<store>.bad", then "<store>.2.bad", ...
  std::string problem;
  const std::string bad = vfs::SetFileAside(path_, problem);
  if (bad.empty()) {
    LOG_ERROR("Profile store " << path_ << " " << why << "; " << problem
                               << ": it stays as it is, and nothing is saved over it in this game");
    saveHeld_ = true;
    notice_ = LoadNotice::KeptInPlace;
    return false;
  }
  LOG_ERROR("Profile store " << path_ << " " << why << "; kept as " << bad << ", starting afresh");
  setAside_ = bad;
  notice_ = LoadNotice::SetAside;
  return true;
}

bool GameRMS::Save() {
  if (saveHeld_) {
    LOG_WARNING("Profile store not saved: the damaged file at " << path_ << " is kept as it is in this game");
    return false;
  }
  std::string bytes = Serialize();
  if (!SaveExtra(bytes)) {
    LOG_ERROR("Unable to save profile store " << path_ << ": the game's data could not be written");
    saveRefused_ = true;
    return false;
  }
  FileStamp stamp;
  if (!lastSaved_.empty() && bytes == lastSaved_ && StampOf(path_, stamp) && stamp == lastSavedStamp_) {
    saveRefused_ = false;
    return true;
  }
  const std::string target = WriteTarget();
  MakeFolderAnew(target);
  std::string why;
  bool written = vfs::WriteFileAtomically(target, bytes, &why);
  // The folder may have gone while the file was written: once more into a folder made anew.
  if (!written && MakeFolderAnew(target)) written = vfs::WriteFileAtomically(target, bytes, &why);
  if (!written) {
    LOG_ERROR("Unable to save profile store: " << why);
    lastSaved_.clear();
    saveRefused_ = true;
    return false;
  }
  saveRefused_ = false;
  // Without a stamp of what was written, the next save cannot tell the file is unchanged.
  if (StampOf(path_, lastSavedStamp_))
    lastSaved_ = std::move(bytes);
  else
    lastSaved_.clear();
  return true;
}

bool GameRMS::MakeFolderAnew(const std::string& target) {
  const size_t slash = target.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  const std::string folder = target.substr(0, slash);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) == 0 || errno != ENOENT) return false;
  // A cleanup or a sync took the whole folder while the game ran: everything the store holds is
  // still in memory, and it goes back where the game found it.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    LOG_ERROR("The profile store's folder " << folder << " is gone and cannot be made anew: " << error.message());
    return false;
  }
  LOG_WARNING("The profile store's folder " << folder << " was gone; made anew");
  return true;
}

std::string GameRMS::WriteTarget() const {
  struct stat st {};
  if (::lstat(path_.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path_;
  // A store the player keeps as a link to a file elsewhere (a synced folder, a backup) stays one:
  // the file it points to is the one replaced. Only a plain file of the player's own is written
  // through; a dangling link, or one to anything else, makes way for the store itself.
  char* resolved = ::realpath(path_.c_str(), nullptr);
  std::string target = resolved ? resolved : "";
  std::free(resolved);
  struct stat file {};
  if (!target.empty() && ::stat(target.c_str(), &file) == 0 && S_ISREG(file.st_mode) && file.st_uid == ::geteuid())
    return target;
  LOG_WARNING("Profile store " << path_ << " is a link to "
                               << (target.empty() ? std::string("nothing") : target)
                               << ", not to a plain file of this user's own: the store is written in its place");
  return path_;
}

bool GameRMS::IsValidProfileName(const std::string& name) {
  if (name.empty() || name.size() > rms::kMaxTextLength - 1) return false;
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    const bool blank = c == ' ' || (c >= '\t' && c <= '\r');
    if (!blank && c != 0xFF) return true;
  }
  return false;
}

bool GameRMS::IsValidProfileNameW(const std::u16string& name) { return IsValidProfileName(WideToUtf8(name)); }

bool GameRMS::AddProfile(const std::string& name, const std::string& language, const std::string& location) {
  if (profileCount_ >= rms::kMaxProfiles) {
    LOG_WARNING("Unable to add a profile.. delete one first!");
    return false;
  }
  // Checked before anything changes: a refused name leaves the current
  // profile and the game's data as they were.
  if (name.size() > rms::kMaxTextLength || location.size() > rms::kMaxTextLength) return false;
  const int index = profileCount_;
  currentProfile_ = index;
  RmsProfile& p = profiles_[static_cast<std::size_t>(index)];
  p.Clear(0);
  OnProfileAdded(index);
  p.cheat = !cheatName_.empty() && EqualsIgnoreCase(name, cheatName_);
  p.name = name;
  p.language = CutUtf8(language, rms::kMaxTextLength);
  p.location = location;
  LOG_COMMENT("Adding profile " << name << " [ " << p.language << "] to index " << index);
  profileCount_ += 1;
  return true;
}

void GameRMS::SetProfile(int index) {
  if (index >= 0 && index < profileCount_) {
    currentProfile_ = index;
    LOG_COMMENT("Setting profile " << index);
  } else {
    LOG_WARNING("Invalid profile ID " << index);
  }
}

void GameRMS::DeleteProfile(int index) {
  if (index < 0 || index >= profileCount_) {
    LOG_WARNING("Invalid profile ID " << index);
    return;
  }
  for (int i = index; i + 1 < profileCount_; ++i) {
    profiles_[static_cast<std::size_t>(i)] = profiles_[static_cast<std::size_t>(i + 1)];
  }
  profiles_[static_cast<std::size_t>(profileCount_ - 1)].Clear(0);
  OnProfileDeleted(index);
  profileCount_ -= 1;
  LOG_COMMENT("Deleting profile " << index << ", " << profileCount_ << " profiles left");
  // Deleting the first player while they play leaves kNoProfile: nobody plays.
  if (currentProfile_ >= index) currentProfile_ -= 1;
}

void GameRMS::SetLanguage(const std::string& language) {
  language_ = CutUtf8(language, rms::kMaxTextLength);
  lang::Rules::Instance().SetLanguage(language_);
}

const RmsProfile* GameRMS::CurrentProfile() const {
  if (!loaded_ || !ProfileValid()) return nullptr;
  return &profiles_[static_cast<std::size_t>(currentProfile_)];
}

RmsProfile* GameRMS::CurrentProfile() {
  return const_cast<RmsProfile*>(static_cast<const GameRMS*>(this)->CurrentProfile());
}

namespace {
bool InRange(int i, int count) { return i >= 0 && i < count; }
}  // namespace

int GameRMS::IsOpen(int level) const {
  const RmsProfile* p = CurrentProfile();
  return (p && InRange(level, rms::kLevelCount)) ? p->levels[static_cast<std::size_t>(level)].state : 0;
}

bool GameRMS::IsCleared(int level) const { return IsOpen(level) > 1; }

void GameRMS::SetOpen(int level, int state) {
  RmsProfile* p = CurrentProfile();
  if (p && InRange(level, rms::kLevelCount)) p->levels[static_cast<std::size_t>(level)].state = state;
}

int GameRMS::GetScore(int level) const {
  const RmsProfile* p = CurrentProfile();
  return (p && InRange(level, rms::kLevelCount)) ? p->levels[static_cast<std::size_t>(level)].score : 0;
}

void GameRMS::SetScore(int level, int value) {
  RmsProfile* p = CurrentProfile();
  if (p && InRange(level, rms::kLevelCount)) p->levels[static_cast<std::size_t>(level)].score = value;
}

int GameRMS::GetRank(int level) const {
  const RmsProfile* p = CurrentProfile();
  if (!p) return 0;
  return InRange(level, rms::kLevelCount) ? p->levels[static_cast<std::size_t>(level)].rank : 100;
}

void GameRMS::SetRank(int level, int value) {
  RmsProfile* p = CurrentProfile();
  if (p && InRange(level, rms::kLevelCount)) p->levels[static_cast<std::size_t>(level)].rank = value;
}

bool GameRMS::IsCheating() const {
  const RmsProfile* p = CurrentProfile();
  return p && p->cheat;
}

int GameRMS::GetInt(int index) const {
  const RmsProfile* p = CurrentProfile();
  return (p && InRange(index, rms::kValueCount)) ? p->values[static_cast<std::size_t>(index)] : 0;
}

void GameRMS::SetInt(int index, int value) {
  RmsProfile* p = CurrentProfile();
  if (p && InRange(index, rms::kValueCount)) p->values[static_cast<std::size_t>(index)] = value;
}

int GameRMS::GetTrophyValue(int index) const {
  const RmsProfile* p = CurrentProfile();
  return (p && InRange(index, rms::kTrophyCount)) ? p->trophies[static_cast<std::size_t>(index)] : -1;
}

void GameRMS::SetTrophyValue(int index, int value) {
  RmsProfile* p = CurrentProfile();
  if (p && InRange(index, rms::kTrophyCount)) p->trophies[static_cast<std::size_t>(index)] = value;
}

std::string GameRMS::GetName() const {
  const RmsProfile* p = CurrentProfile();
  return p ? p->name : std::string();
}

std::string GameRMS::GetNameFromID(int index) const {
  return InRange(index, profileCount_) ? profiles_[static_cast<std::size_t>(index)].name : std::string();
}

std::string GameRMS::GetLocation() const {
  const RmsProfile* p = CurrentProfile();
  return p ? p->location : std::string();
}

std::string GameRMS::GetLocationFromID(int index) const {
  return InRange(index, profileCount_) ? profiles_[static_cast<std::size_t>(index)].location : std::string();
}

bool GameRMS::ProfileNameExists(const std::string& name, bool caseSensitive) const {
  for (int i = 0; i < profileCount_; ++i) {
    const std::string& n = profiles_[static_cast<std::size_t>(i)].name;
    if (caseSensitive ? n == name : EqualsIgnoreCase(n, name)) return true;
  }
  return false;
}
