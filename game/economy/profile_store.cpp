/*
 * Keeps the game's own data beside the engine's profile store: the saved islands, goals, statuses
 * and research of each profile slot, and one high-score list shared by all slots. LoadExtra and
 * SaveExtra move it between the stream and data_, and the edits in between change memory only.
 * Level and status calls work on the current profile through CurrentExtra, so without a valid
 * profile they find nothing and store nothing. LoadExtra compares the stream with the profile
 * count and player names, so these must be in place before it runs. The score screens are filled
 * from the local list or from the server's fetched rows.
 */
#include "game/economy/profile_store.h"

#include <algorithm>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/base/vfs/file_io.h"
#include "game/economy/game_mode.h"
#include "game/economy/highscore.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"

VDAGameRMS::VDAGameRMS(std::string path) : GameRMS(std::move(path)) {}
VDAGameRMS::~VDAGameRMS() = default;

// Null when there is no instance or when it is not a VDAGameRMS, so callers must check the result.
VDAGameRMS* GetGameRMS() { return dynamic_cast<VDAGameRMS*>(GameRMS::GetScriptInstance()); }

bool VDAGameRMS::LoadExtra(std::string_view extra) {
  // Read aside: a refused stream leaves the data in memory as it was, and the engine's store
  // keeps the file aside and starts afresh, so a half-read stream is never written back over
  // the player's data at the next save.
  saves::ExtraData read;
  std::string why;
  if (!saves::ReadExtra(extra, read, why)) {
    LOG_ERROR("Profile store: the saved islands and high scores cannot be read (" << why << ")");
    return false;
  }
  // A slot past the profile count is free only with nothing in it: saved islands there mean the
  // count is damaged, and the next new profile would clear them.
  for (int i = std::max(GetProfileC(), 0); i < saves::kProfileSlots; ++i) {
    const saves::ProfileExtra& p = read.profiles[static_cast<size_t>(i)];
    // With 2 profiles, slots 2 to 6 must be empty. Empty() looks at the four lists only, so an
    // owner check alone does not make a slot count as used.
    if (!p.Empty()) {
      LOG_ERROR("Profile store: profile slot " << i << " is counted free (" << GetProfileC()
                                               << " profiles) but holds saved islands or progress");
      return false;
    }
  }
  // A block tied to another player than the one in its slot of the image (two blocks or two
  // players' slots swapped) would hand one player's islands and research to the other.
  for (int i = 0; i < saves::kProfileSlots; ++i) {
    const saves::ProfileExtra& p = read.profiles[static_cast<size_t>(i)];
    // A block without an owner check, as profile version 0 wrote it, has nothing to compare and
    // passes.
    if (p.owner && *p.owner != OwnerOfSlot(i)) {
      LOG_ERROR("Profile store: the saved islands and progress in profile slot " << i
                                                                               << " belong to another player than "
                                                                               << GetNameFromID(i));
      return false;
    }
  }
  // The only write to data_ here, made after all checks have passed. It replaces every record, so
  // pointers from FindLevelRecord do not survive a load.
  data_ = std::move(read);
  return true;
}

// Depends on the name and location the slot holds now, so the value changes when either does.
uint32_t VDAGameRMS::OwnerOfSlot(int index) {
  const RmsProfile& p = ProfileAt(index);
  return saves::OwnerCheck(p.name, p.location);
}

bool VDAGameRMS::SaveExtra(std::string& out) {
  // Refreshed for all slots at each save: a check left from before a name change would make
  // LoadExtra refuse the whole stream.
  for (int i = 0; i < saves::kProfileSlots; ++i) data_.profiles[static_cast<size_t>(i)].owner = OwnerOfSlot(i);
  if (!saves::WriteExtra(data_, out)) {
    LOG_ERROR("Profile store: a saved name is longer than its field; the store is not written");
    return false;
  }
  return true;
}

void VDAGameRMS::ClearProfileExtra(int index) {
  if (index < 0 || index >= saves::kProfileSlots) return;
  data_.profiles[static_cast<size_t>(index)].Clear();
}

// Must run while GetProfileC() still counts the profile being deleted, since the count marks the
// last slot to move and clear.
void VDAGameRMS::DeleteProfileExtra(int index) {
  const int count = GetProfileC();
  if (index < 0 || index >= count) {
    LOG_WARNING("Invalid profile ID " << index);
    return;
  }
  // Closes the gap so that blocks stay beside their players: deleting slot 1 of 4 moves 2 to 1 and
  // 3 to 2.
  for (int i = index; i + 1 < count && i + 1 < saves::kProfileSlots; ++i)
    data_.profiles[static_cast<size_t>(i)] = std::move(data_.profiles[static_cast<size_t>(i + 1)]);
  // The last used slot is either moved from or, when it was the one deleted, still full. Left
  // uncleared, it could make LoadExtra refuse the file as a free slot with content. The range test
  // above guarantees a count of at least 1, so the index cannot fall below 0.
  data_.profiles[static_cast<size_t>(std::min(count, saves::kProfileSlots) - 1)].Clear();
}

void VDAGameRMS::ClearAllExtra() {
  for (int i = 0; i < saves::kProfileSlots; ++i) ClearProfileExtra(i);
  data_.highscores.clear();
}

saves::ProfileExtra* VDAGameRMS::CurrentExtra() {
  if (!ProfileValid() || GetCurrentProfile() >= saves::kProfileSlots) return nullptr;
  return &data_.profiles[static_cast<size_t>(GetCurrentProfile())];
}

// Inside the class this name hides the free LevelKey(int), which is why CopyScoreRows has to write
// ::LevelKey.
std::string VDAGameRMS::LevelKey(std::string_view levelName) { return util::GetFileName(levelName, false); }

// The result points into the profile's vector: adding or deleting a record can invalidate it, so
// look it up again after either.
saves::LevelSaveRecord* VDAGameRMS::FindLevelRecord(std::string_view levelName) {
  saves::ProfileExtra* p = CurrentExtra();
  if (!p) return nullptr;
  const std::string key = LevelKey(levelName);
  if (key.empty()) return nullptr;
  for (saves::LevelSaveRecord& r : p->records)
    if (EqualsIgnoreCase(r.levelName, key)) return &r;
  return nullptr;
}

saves::LevelSaveRecord* VDAGameRMS::FindOrAddLevelRecord(std::string_view levelName) {
  if (saves::LevelSaveRecord* r = FindLevelRecord(levelName)) return r;
  saves::ProfileExtra* p = CurrentExtra();
  const std::string key = LevelKey(levelName);
  if (!p || key.empty()) return nullptr;
  // The longest name accepted is 255 bytes.
  if (key.size() >= saves::kNameBytes) {
    // Cut to fit it would come back as another level's name.
    LOG_WARNING("Profile store: level name " << key.substr(0, 64) << "... is too long to be saved");
    return nullptr;
  }
  p->records.emplace_back();
  p->records.back().levelName = key;
  return &p->records.back();
}

// A record saved under another uid counts as no state, though it stays stored under the level's
// name.
bool VDAGameRMS::HasLevelState(std::string_view levelName, int32_t levelUid) {
  const saves::LevelSaveRecord* r = FindLevelRecord(levelName);
  return r && r->levelUid == levelUid;
}

void VDAGameRMS::DeleteLevelState(std::string_view levelName) {
  saves::ProfileExtra* p = CurrentExtra();
  const saves::LevelSaveRecord* r = FindLevelRecord(levelName);
  if (!p || !r) return;
  // r points into this same vector, so subtracting its start gives the index to erase: the third
  // record gives 2.
  p->records.erase(p->records.begin() + (r - p->records.data()));
}

std::string VDAGameRMS::GetLevelMode(std::string_view levelName) {
  const saves::LevelSaveRecord* r = FindLevelRecord(levelName);
  return r ? GameModeToString(r->gameMode) : std::string();
}

// True means the building is on the list, whether added now or earlier, so repeated calls add no
// second entry. Unlike level names, building names are compared with case.
bool VDAGameRMS::RecordRemovedBuilding(std::string_view levelName, const std::string& building, int32_t x, int32_t y) {
  saves::LevelSaveRecord* r = FindLevelRecord(levelName);
  if (!r || building.size() >= saves::kNameBytes) return false;
  for (const auto& e : r->replacedBuildings)
    if (e.name == building && e.x == x && e.y == y) return true;
  r->replacedBuildings.push_back({building, x, y});
  return true;
}

int VDAGameRMS::GetTutorialState(std::string_view levelName, std::string_view tutorial, int index) {
  const saves::LevelSaveRecord* r = FindLevelRecord(levelName);
  if (!r || index < 0 || index > 1) return 0;
  for (const auto& e : r->tutorials)
    if (EqualsIgnoreCase(e.name, tutorial)) return e.values[static_cast<size_t>(index)];
  return 0;
}

// Never creates a level record: until FindOrAddLevelRecord has made one, the value is dropped
// without a message.
void VDAGameRMS::SetTutorialState(std::string_view levelName, std::string_view tutorial, int index, int value) {
  saves::LevelSaveRecord* r = FindLevelRecord(levelName);
  if (!r) return;
  if (index < 0 || index > 1 || tutorial.size() >= saves::kNameBytes) {
    LOG_WARNING("Profile store: tutorial state " << index << " of " << tutorial << " is not kept");
    return;
  }
  for (auto& e : r->tutorials)
    if (EqualsIgnoreCase(e.name, tutorial)) {
      e.values[static_cast<size_t>(index)] = value;
      return;
    }
  // The value at the other index starts at 0, which is also what GetTutorialState returns for a
  // tutorial never set.
  saves::TutorialStateEntry e;
  e.name = std::string(tutorial);
  e.values[static_cast<size_t>(index)] = value;
  r->tutorials.push_back(std::move(e));
}

int VDAGameRMS::GetLevelStatus(std::string_view levelName) {
  saves::ProfileExtra* p = CurrentExtra();
  if (!p) return 0;
  for (const auto& e : p->statuses)
    if (EqualsIgnoreCase(e.name, levelName)) return e.status;
  return 0;
}

// Zero is not stored but removes the entry, since GetLevelStatus already answers 0 for a missing
// one. Names are compared as passed, without LevelKey, so a path and a bare level name are two
// different entries.
void VDAGameRMS::SetLevelStatus(std::string_view levelName, int value) {
  saves::ProfileExtra* p = CurrentExtra();
  if (!p) return;
  for (auto it = p->statuses.begin(); it != p->statuses.end(); ++it)
    if (EqualsIgnoreCase(it->name, levelName)) {
      if (value == 0)
        p->statuses.erase(it);
      else
        it->status = value;
      // Leaving at once matters after an erase, which invalidates the iterator the loop would
      // advance.
      return;
    }
  if (value == 0) return;
  if (levelName.size() >= saves::kNameBytes) {
    LOG_WARNING("Profile store: level name " << levelName.substr(0, 64) << "... is too long for a status");
    return;
  }
  p->statuses.push_back({std::string(levelName), value});
}

// -1 tells an unknown or unpriced resource apart from a stored price. Prices sit in a run of
// profile integers, one per resource index, and not in data_.
int VDAGameRMS::GetResourcePrice(std::string_view resource) const {
  const int k = ResourceFromString(resource);
  if (k < 0 || k >= profile_value::kPricedResources) return -1;
  return GetInt(profile_value::kResourcePriceBase + k);
}

void VDAGameRMS::SetResourcePrice(std::string_view resource, int value) {
  const int k = ResourceFromString(resource);
  if (k < 0 || k >= profile_value::kPricedResources) return;
  SetInt(profile_value::kResourcePriceBase + k, value);
}

// One entry is kept per level and player, the player being matched by the checks of name and
// location. A changed name or location therefore starts a new entry, and the old one stays.
void VDAGameRMS::RecordHighScore(const std::string& levelName, int score) {
  const std::string name = GetName();
  const std::string location = GetLocation();
  if (name.empty() || score < 1) return;
  const uint32_t nameCheck = saves::TextCheck(name);
  const uint32_t locationCheck = saves::TextCheck(location);
  for (auto& e : data_.highscores)
    if (e.nameCheck == nameCheck && e.locationCheck == locationCheck && EqualsIgnoreCase(e.levelName, levelName)) {
      // A stored 300 stays 300 when 250 comes in.
      e.best = std::max(e.best, score);
      return;
    }
  if (levelName.size() >= saves::kNameBytes) {
    LOG_WARNING("High scores: level name " << levelName.substr(0, 64) << "... is too long to be kept");
    return;
  }
  // The values follow the field order of LocalHighscoreEntry. The two checks share a type, so
  // swapping those fields there would still compile and mix them up here.
  data_.highscores.push_back({levelName, name, location, nameCheck, locationCheck, score});
}

// Uses the same three-part match as RecordHighScore, so the two must change together.
int VDAGameRMS::BestScore(std::string_view levelName) const {
  const std::string name = GetName();
  if (name.empty()) return 0;
  const uint32_t nameCheck = saves::TextCheck(name);
  const uint32_t locationCheck = saves::TextCheck(GetLocation());
  for (const auto& e : data_.highscores)
    if (e.nameCheck == nameCheck && e.locationCheck == locationCheck && EqualsIgnoreCase(e.levelName, levelName))
      return std::max(e.best, 0);
  return 0;
}

namespace {

std::string LevelTitle(std::string_view levelName) {
  const VDA_LEVEL_DATA* level = GetLevelData().Find(levelName);
  return level ? level->Desc : std::string();
}

}  // namespace

bool VDAGameRMS::FillLocalHighScores(HighscoreRow* rows, int& count) {
  std::vector<HighscoreRow> list;
  for (const auto& e : data_.highscores) {
    if (e.best <= 0) continue;
    HighscoreRow row{e.playerName, e.location, LevelTitle(e.levelName), 0, e.best};
    // Inserts before the first strictly lower score, which keeps the list descending and leaves
    // ties in stored order: a second 300 goes behind the first.
    auto at = std::find_if(list.begin(), list.end(), [&](const HighscoreRow& r) { return r.score < e.best; });
    list.insert(at, std::move(row));
  }
  // Nothing to write into: a request for no rows (or no array) would otherwise put the player's
  // own row before the first one.
  if (list.empty() || count <= 0 || !rows) {
    count = 0;
    return true;
  }
  count = std::min(count, static_cast<int>(list.size()));
  for (int i = 0; i < count; ++i) {
    rows[i] = list[static_cast<size_t>(i)];
    rows[i].rank = i + 1;
  }
  const std::string name = GetName();
  const std::string location = GetLocation();
  auto mine = [&](const HighscoreRow& r) { return r.playerName == name && r.location == location; };
  // A player outside the visible rows takes over the last one with the true rank: with 10 rows and
  // a best place of 14, row 10 shows rank 14. The list is descending, so the first match is the
  // player's best entry.
  if (std::none_of(rows, rows + count, mine)) {
    for (size_t i = static_cast<size_t>(count); i < list.size(); ++i)
      if (mine(list[i])) {
        rows[count - 1] = list[i];
        rows[count - 1].rank = static_cast<int>(i) + 1;
        break;
      }
  }
  return true;
}

// Meant to be called repeatedly: the first call starts a fetch and returns false, later calls
// return false while it runs, and the call that finds it done copies the rows. A failed fetch is
// started again by the next call. VDAHighscore::Update must run between calls for the state to
// move on.
bool VDAGameRMS::FillGlobalHighScores(int scoreMode, HighscoreRow* rows, int& count) {
  if (!UploadHighScore() || !rows || count <= 0) return false;
  VDAHighscore& server = GetHighscore();
  if (server.FetchState() != VDAHighscore::Fetch::Done) {
    // The fetch runs over frames; the screen asks again once it has finished.
    if (server.FetchState() != VDAHighscore::Fetch::Running) server.FetchScores(count, scoreMode);
    return false;
  }
  count = CopyScoreRows(server.Rows(), rows, count);
  // Only after the copy, since it drops the rows. It also makes the next call fetch afresh instead
  // of finding this result again.
  server.ResetFetch();
  return true;
}

int VDAGameRMS::CopyScoreRows(const std::vector<VDAScoreRow>& got, HighscoreRow* rows, int count) {
  int n = 0;
  for (const VDAScoreRow& r : got) {
    // A finished fetch pads its rows with zero scores, so the first score below 1 ends the table:
    // 7 filled rows out of 10 return 7.
    if (n >= count || r.score < 1) break;
    // The server's texts and numbers are outside input: the texts are cut to a profile field, a
    // rank that is not one is replaced by the row's place, an unknown level has no title.
    HighscoreRow& row = rows[n];
    row.playerName = r.name.substr(0, rms::kMaxTextLength);
    row.location = r.location.substr(0, rms::kMaxTextLength);
    row.levelTitle = r.levelId > 0 && r.levelId <= GetLevelData().Count() ? LevelTitle(::LevelKey(r.levelId)) : "";
    // A position of 0 in the third row is shown as rank 3.
    row.rank = r.position >= 1 ? r.position : n + 1;
    row.score = r.score;
    ++n;
  }
  return n;
}
