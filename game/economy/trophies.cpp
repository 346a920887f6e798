// Trophy definitions and their award tests.
#include "game/economy/trophies.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/core/app/profile/game_rms.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/base/timer/frame_timer.h"
#include "engine/script/table_readers.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"
#include "game/economy/table_util.h"

namespace {

// Reads trophy definitions into a list sorted by id and tests them at moments of the game. The
// Check methods go through the records, compare a figure with the record's threshold or name, and
// mark a pass with value 1 in the value store, which is the profile's unless SetValues replaced
// it. An award also raises the dirty flag; CheckStatisticTrophies lowers it, and GetPendingTrophy
// by default runs that test before it names a trophy. The money tests need a figures block
// registered first.
const char* const kTypeNames[9] = {"levelcomplete", "wintrophies", "statistic",     "revenue",      "profit",
                                   "gamescore",     "buildings",   "building_name", "building_type"};
// Positions in both name tables are the enumeration values: ValueOf returns the index it finds, so
// "day" gives 5, which is kTrophyDay. Moving a name would change the meaning of the data files.
const char* const kStatisticNames[7] = {"population", "pollution", "fun", "refreshment", "funds", "day", "map"};

// Null until GetTrophies makes the object and again after DestroyTrophies; ExistingTrophies shows
// that state to callers.
std::unique_ptr<VDATrophies> g_trophies;

// Looks the profile store up on each call and keeps no pointer to it, so a store that appears,
// changes or goes away is noticed at once.
class ProfileValues : public VDATrophyValues {
 public:
  int Get(int index) const override {
    const GameRMS* store = GameRMS::GetScriptInstance();
    // -1 is neither 0 nor 1, so without a store no trophy counts as unearned or as waiting for its
    // announcement, and nothing is awarded.
    return store ? store->GetTrophyValue(index) : -1;
  }
  void Set(int index, int value) override {
    if (GameRMS* store = GameRMS::GetScriptInstance()) store->SetTrophyValue(index, value);
  }
};

ProfileValues g_profileValues;

// A whole decimal number in the 32-bit range, sign allowed, nothing around it.
bool ParseDecimal(const std::string& text, int32_t& out) {
  if (text.empty()) return false;
  const char* begin = text.c_str();
  // strtoll would skip leading blanks, so the first character is checked by hand: " 5" is refused
  // here. A lone "-" passes this line but fails below, where nothing was parsed.
  if (!(*begin == '-' || *begin == '+' || (*begin >= '0' && *begin <= '9'))) return false;
  char* end = nullptr;
  // strtoll sets errno on failure and leaves it alone on success, so an older error would make a
  // good number look bad.
  errno = 0;
  const long long v = std::strtoll(begin, &end, 10);
  // The end must match the text's full length, which refuses "12a". "3000000000" parses in 64 bits
  // and is then refused by the range test.
  if (errno != 0 || end != begin + text.size() || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// Param as the file gives it: text, or a number written without quotes, which counts as its decimal text.
bool ReadParam(const luakit::Object& entry, std::string& param) {
  const luakit::Object value = script::GetField(entry, "Param");
  if (value.IsString()) {
    param = value.GetString();
    return true;
  }
  if (value.IsNumber()) {
    const double n = value.GetNumber();
    // Fractions such as 2.5 and numbers beyond 32 bits are refused before the cast below, which is
    // undefined for values that do not fit.
    if (!std::isfinite(n) || n != std::floor(n) || n < INT32_MIN || n > INT32_MAX) return false;
    // Going through an integer gives "500"; the text of a double would be "500.000000", which
    // ParseDecimal refuses.
    param = std::to_string(static_cast<int64_t>(n));
    return true;
  }
  // A missing Param counts as "0" and as read. A value of another type, such as a table, also
  // leaves "0" but reports failure, so ReadEntry can drop the trophy.
  param = "0";
  return value.IsNil();
}

}  // namespace

std::string TrophyTypeToString(int type) { return econ::NameOf(kTypeNames, type); }
int TrophyTypeFromString(std::string_view name) { return econ::ValueOf(kTypeNames, name, kTrophyTypeInvalid); }
std::string TrophyStatisticToString(int kind) { return econ::NameOf(kStatisticNames, kind); }
int TrophyStatisticFromString(std::string_view name) {
  return econ::ValueOf(kStatisticNames, name, kTrophyStatisticInvalid);
}

VDATrophies::VDATrophies(std::string_view file) : values_(&g_profileValues) {
  // The file must be loaded before the walk, which reads the global table it defines.
  Load(file);
  econ::ForEachTableEntry(*this, "Trophies", [this](const luakit::Object& e) { ReadEntry(e); });
}

void VDATrophies::ReadEntry(const luakit::Object& e) {
  auto t = std::make_unique<VDA_TROPHY_DATA>();
  t->TrophyID = script::GetInt(e, "TrophyID", 0);
  t->Name = script::GetString(e, "Name", "");
  // The profile keeps values for ids 1..1000 only; any other id reads as earned and would count
  // toward every "wintrophies" trophy.
  if (t->TrophyID < 1 || t->TrophyID > kMaxTrophyId) {
    LOG_WARNING("Trophy " << t->Name << ": TrophyID " << t->TrophyID << " is not 1 to " << kMaxTrophyId << "; left out");
    return;
  }
  t->Desc = script::GetString(e, "Desc", "");
  t->BaseImage = script::GetString(e, "BaseImage", "");
  t->Type = TrophyTypeFromString(script::GetString(e, "Type", "invalid"));
  // An unknown or missing Type drops the entry without a warning.
  if (t->Type == kTrophyTypeInvalid) return;
  t->Condition = script::GetString(e, "Condition", "invalid");
  // Condition names a figure for the statistic and money trophies, but a building or building type
  // for two others. Those usually get the invalid kind here, which the building test does not look
  // at.
  t->ConditionKind = TrophyStatisticFromString(t->Condition);
  const bool paramRead = ReadParam(e, t->Param);
  // A threshold that is no number would read as 0 and award the trophy at once.
  if (t->Type != kTrophyLevelComplete && (!paramRead || !ParseDecimal(t->Param, t->ParamValue))) {
    LOG_WARNING("Trophy " << t->TrophyID << ": Param is not a whole number; left out");
    return;
  }
  // Insertion keeps the ids ascending whatever the file's order: 5, 2, 9 end as 2, 5, 9. An entry
  // with an id already present goes in front of the earlier one, so FindTrophy returns the entry
  // read last.
  auto at = records_.begin();
  while (at != records_.end() && (*at)->TrophyID < t->TrophyID) ++at;
  records_.insert(at, std::move(t));
}

VDATrophies::~VDATrophies() = default;

void VDATrophies::SetValues(VDATrophyValues* values) { values_ = values ? values : &g_profileValues; }

void VDATrophies::ClearStatistics(const VDATrophyFigures* figures) {
  // A new block may register before the old one goes; the old one's farewell must not remove the
  // new pointer.
  if (figures_ == figures) figures_ = nullptr;
}

// Ids start at 1 and value slots at 0, so id 1000 lies in slot 999.
int VDATrophies::Value(const VDA_TROPHY_DATA& t) const { return values_->Get(t.TrophyID - 1); }

void VDATrophies::Award(const VDA_TROPHY_DATA& t) {
  values_->Set(t.TrophyID - 1, 1);
  dirty_ = true;
}

const VDA_TROPHY_DATA* VDATrophies::FindTrophy(int32_t id) const {
  for (const auto& t : records_)
    if (t->TrophyID == id) return t.get();
  return nullptr;
}

// Param is a level name for this type, which is why ReadEntry does not ask it to be a number.
bool VDATrophies::CheckLevelComplete(const VDA_LEVEL_DATA& level) {
  bool any = false;
  for (const auto& t : records_) {
    if (t->Type != kTrophyLevelComplete || !NotEarned(*t) || !EqualsIgnoreCase(t->Param, level.Name)) continue;
    Award(*t);
    any = true;
  }
  return any;
}

bool VDATrophies::CheckWinTrophies() {
  int earned = 0;
  // Counted before the awards, so trophies won in this pass do not help each other. With 5 earned
  // and thresholds 5 and 6, the first is awarded now and the second needs a later call.
  for (const auto& t : records_) earned += Value(*t) != 0;
  bool any = false;
  for (const auto& t : records_) {
    if (t->Type != kTrophyWinTrophies || !NotEarned(*t) || t->ParamValue > earned) continue;
    Award(*t);
    any = true;
  }
  return any;
}

bool VDATrophies::CheckMoneyTrophies() {
  if (!figures_) return false;
  bool any = false;
  for (const auto& t : records_) {
    if ((t->Type != kTrophyRevenue && t->Type != kTrophyProfit) || !NotEarned(*t)) continue;
    // 64 bits, because revenue less expenses can leave the 32-bit range. Revenue 500 with expenses
    // 200 is a profit of 300 and meets a threshold of 300.
    int64_t figure = 0;
    if (t->ConditionKind == kTrophyDay) {
      figure = figures_->CurrentRevenue();
      if (t->Type == kTrophyProfit) figure -= figures_->CurrentExpenses();
    } else if (t->ConditionKind == kTrophyMap) {
      figure = figures_->MapRevenue();
      if (t->Type == kTrophyProfit) figure -= figures_->MapExpenses();
    } else {
      continue;
    }
    if (figure < t->ParamValue) continue;
    Award(*t);
    any = true;
  }
  return any;
}

bool VDATrophies::CheckGameScore(int32_t score) {
  bool any = false;
  for (const auto& t : records_) {
    if (t->Type != kTrophyGameScore || !NotEarned(*t) || t->ParamValue > score) continue;
    Award(*t);
    any = true;
  }
  return any;
}

bool VDATrophies::CheckBuildingTrophies(const VDATrophyIsland& island) {
  bool any = false;
  for (const auto& t : records_) {
    if (!NotEarned(*t)) continue;
    int count = 0;
    if (t->Type == kTrophyBuildings) {
      count = island.CountBoughtBuildings();
    } else if (t->Type == kTrophyBuildingName) {
      count = island.CountFinishedBuildings(t->Condition, "");
    } else if (t->Type == kTrophyBuildingType) {
      count = island.CountFinishedBuildings("", t->Condition);
    } else {
      continue;
    }
    // The threshold itself is enough: 3 buildings meet a Param of 3.
    if (count < t->ParamValue) continue;
    Award(*t);
    any = true;
  }
  return any;
}

// True means that an earned trophy waits for its announcement, whether it was awarded in this call
// or earlier.
bool VDATrophies::CheckStatisticTrophies() {
  if (!dirty_) return false;
  bool result = false;
  for (const auto& t : records_) {
    const int value = Value(*t);
    if (value == 1) {
      result = true;
      continue;
    }
    if (value != 0 || t->Type != kTrophyStatistic || !figures_) continue;
    int32_t figure = -1;
    switch (t->ConditionKind) {
      case kTrophyPopulation: figure = figures_->Population(); break;
      case kTrophyPollution: figure = figures_->Pollution(); break;
      case kTrophyFun: figure = figures_->Fun(); break;
      case kTrophyRefreshment: figure = figures_->Refreshment(); break;
      case kTrophyFunds: figure = (store_ ? *store_ : GetResource()).GetResourceC("Gold"); break;
      // "day" and "map" belong to the money test. This continue leaves the switch and goes on with
      // the next record.
      default: continue;
    }
    // A missing figure must stop here: as a pollution of -1 it would lie below a threshold of 0
    // and win the trophy.
    if (figure == -1) continue;
    // Pollution is rewarded for being low: with a threshold of 10, a pollution of 8 earns the
    // trophy, while the other figures need 10 or more.
    const bool earned = t->ConditionKind == kTrophyPollution ? figure <= t->ParamValue : figure >= t->ParamValue;
    if (!earned) continue;
    // Written without Award, which would raise the flag that is lowered below.
    values_->Set(t->TrophyID - 1, 1);
    result = true;
  }
  // Later calls return at once until an award, a recalled announcement or SetDirty raises the flag
  // again.
  dirty_ = false;
  return result;
}

// Gives the lowest waiting id, since the records are sorted. The value stays 1; marking it as
// announced is left to the caller.
int32_t VDATrophies::FirstAnnounceable() const {
  for (const auto& t : records_)
    if (Value(*t) == 1) return t->TrophyID;
  return 0;
}

int32_t VDATrophies::GetPendingTrophy(bool onlyIfDirty) {
  if (!onlyIfDirty) return FirstAnnounceable();
  // The test has lowered the flag by the time an id is returned. With trophies 3 and 7 waiting,
  // this call gives 3 and the next default call gives 0 unless the flag was raised in between.
  if (!dirty_ || !CheckStatisticTrophies()) return 0;
  return FirstAnnounceable();
}

void VDATrophies::NoteAnnounced(int32_t id) {
  announcedId_ = id;
  announcedAt_ = util::FrameTimer::Instance().totalTime;
}

bool VDATrophies::RecallUnseenAnnouncement(double seconds) {
  const int32_t id = announcedId_;
  // Cleared before the tests, so an announcement can be taken back at most once, and one that is
  // too old is forgotten.
  announcedId_ = 0;
  if (id <= 0 || !(util::FrameTimer::Instance().totalTime - announcedAt_ < seconds)) return false;
  // Only a trophy marked as announced goes back to 1; any other value is left as it is.
  if (values_->Get(id - 1) != 2) return false;
  values_->Set(id - 1, 1);
  dirty_ = true;
  LOG_COMMENT("Trophy " << id << " was announced as its island went: it is announced again later");
  return true;
}

// The first call reads the data file. The reference holds until DestroyTrophies.
VDATrophies& GetTrophies() {
  if (!g_trophies) g_trophies = std::make_unique<VDATrophies>();
  return *g_trophies;
}

VDATrophies* ExistingTrophies() { return g_trophies.get(); }

void DestroyTrophies() { g_trophies.reset(); }
