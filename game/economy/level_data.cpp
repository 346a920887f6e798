// Loading of the level records and the popularity rows, and their look-ups.
#include "game/economy/level_data.h"

#include <algorithm>
#include <cmath>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/base/vfs/file_io.h"
#include "engine/script/table_readers.h"
#include "game/shell/constants.h"
#include "game/shell/player_level.h"

namespace {

// Both tables are built on first use by their Get functions and freed together by
// DestroyLevelTables. A reference or record pointer taken before that call dangles after it.
std::unique_ptr<VDALevelData> g_levels;
std::unique_ptr<VDAPopularityData> g_popularity;

// A NaN fails every comparison, so the test is written to let only numbers inside the range pass.
float ClampNeedsMod(float value, const std::string& level) {
  constexpr float kLow = 0.01f, kHigh = 9.99f;
  if (value >= kLow && value <= kHigh) return value;
  // This has to come before the last return: NaN < kLow is false, so a NaN would otherwise leave
  // as 9.99.
  if (std::isnan(value)) {
    LOG_WARNING("Level " << level << ": NeedsMod is not a number; using 1");
    return 1.0f;
  }
  // Out-of-range numbers are pulled in without a log line: 0 becomes 0.01, 25 becomes 9.99, and
  // the infinities go to the nearer end.
  return value < kLow ? kLow : kHigh;
}

// The HUD's time line holds a mark for every day up to TimeBonus2, so a day limit far past any
// level's length would make billions of them; 0 or below stands for no limit and stays.
int32_t ClampDayLimit(int32_t days, const std::string& level, const char* field) {
  // 1000 passes unchanged, while 1001 becomes 1000 with a warning.
  constexpr int32_t kMaxDays = 1000;
  if (days <= kMaxDays) return days;
  LOG_WARNING("Level " << level << ": " << field << " " << days << " is past " << kMaxDays << " days; using "
                       << kMaxDays);
  return kMaxDays;
}

// The same guard for rates that later multiply arrivals and bonuses.
float Finite(float value, const char* what) {
  if (std::isfinite(value)) return value;
  LOG_WARNING("Popularity row: " << what << " is not a finite number; using 0");
  return 0.0f;
}

// The fallbacks repeat the defaults of VDA_LEVEL_DATA in the header, so change both together. Name
// is read first because the later warnings quote it.
std::unique_ptr<VDA_LEVEL_DATA> ReadLevel(const luakit::Object& e) {
  auto r = std::make_unique<VDA_LEVEL_DATA>();
  r->Name = script::GetString(e, "Name", "");
  r->Desc = script::GetString(e, "Desc", "");
  r->IntroText = script::GetString(e, "IntroText", "");
  r->WinText = script::GetString(e, "WinText", "");
  r->WinScript = script::GetString(e, "WinScript", "_default");
  r->Music = script::GetString(e, "Music", "theme_main");
  // The keys count from 1 and the arrays from 0: n = 0 reads "Res1" and "Count1", n = 4 reads
  // "Res5" and "Count5".
  for (int n = 0; n < 5; ++n) {
    r->Res[n] = script::GetString(e, "Res" + std::to_string(n + 1), "");
    r->Count[n] = script::GetInt(e, "Count" + std::to_string(n + 1), 0);
  }
  r->BaseLevel = script::GetInt(e, "BaseLevel", 0);
  r->MaxGoalLevel = script::GetInt(e, "MaxGoalLevel", 99999);
  r->StartPopularity = script::GetInt(e, "StartPopularity", 75);
  r->StartPopulation = script::GetInt(e, "StartPopulation", 0);
  r->EventChance = script::GetFloat(e, "EventChance", -1.0f);
  if (!std::isfinite(r->EventChance)) {
    LOG_WARNING("Level " << r->Name << ": EventChance is not a finite number; using -1");
    r->EventChance = -1.0f;
  }
  r->NeedsMod = ClampNeedsMod(script::GetFloat(e, "NeedsMod", 1.0f), r->Name);
  // Must follow the clamp, which rules out a division by zero and keeps the inverse between about
  // 0.1 and 100.
  r->NeedsModInverse = 1.0f / r->NeedsMod;
  r->Performance1 = script::GetInt(e, "Performance1", 1000);
  r->Performance2 = script::GetInt(e, "Performance2", 2000);
  r->TimeBonus1 = ClampDayLimit(script::GetInt(e, "TimeBonus1", 60), r->Name, "TimeBonus1");
  r->TimeBonus2 = ClampDayLimit(script::GetInt(e, "TimeBonus2", 120), r->Name, "TimeBonus2");
  r->PollutionLow = script::GetInt(e, "PollutionLow", 0);
  r->PollutionMax = script::GetInt(e, "PollutionMax", 99);
  return r;
}

}  // namespace

VDALevelData::VDALevelData(std::string_view file) {
  Load(file);
  const luakit::Object table = GetGlobal("Levels");
  // Without a script state the table is missing as well, so the warning is kept for a file that
  // did load but lacks it. Either way the set stays empty and Count() is 0.
  if (GetState() && !table.IsTable()) LOG_WARNING("Level file " << file << " has no table Levels");
  if (!table.IsTable()) return;
  const int count = table.GetCount();
  for (int i = 1; i <= count; ++i) {
    const luakit::Object entry = table.GetByIndex(i);
    if (!entry.IsTable()) continue;
    std::unique_ptr<VDA_LEVEL_DATA> record = ReadLevel(entry);
    // On success the set keeps the raw pointer, so the unique_ptr must let go of it. On a
    // duplicate name the unique_ptr still owns the record, which lets the warning read its name
    // before it is freed. count_ therefore counts stored records, not list entries.
    if (records_.Add(record->Name, record.get())) {
      record.release();
      ++count_;
    } else {
      LOG_WARNING("Level " << record->Name << " is listed twice; the first entry is kept");
    }
  }
}

VDALevelData::~VDALevelData() = default;

// The pointer leads to the shared record, not to a copy: an EventChance written through it is what
// later look-ups see until the tables are destroyed.
VDA_LEVEL_DATA* VDALevelData::Find(std::string_view name) const {
  return records_.Find(util::GetFileName(name, false));
}

std::string LevelKey(int n) { return "level_" + std::to_string(n); }

// Only the record count bounds the search; whether a record of that name exists is not checked.
// With 12 records "LEVEL_7" gives 7, while "level_13", "level_07" and "level_3.lua" give 0.
int LevelIdFromName(std::string_view name) {
  const int count = GetLevelData().Count();
  for (int n = 1; n <= count; ++n)
    if (EqualsIgnoreCase(LevelKey(n), name)) return n;
  return 0;
}

VDAPopularityData::VDAPopularityData(std::string_view file) {
  Load(file);
  const luakit::Object table = GetGlobal("Popularity");
  if (GetState() && !table.IsTable()) LOG_WARNING("Popularity file " << file << " has no table Popularity");
  if (table.IsTable()) {
    const int count = table.GetCount();
    for (int i = 1; i <= count; ++i) {
      const luakit::Object e = table.GetByIndex(i);
      if (!e.IsTable()) continue;
      VDAPopularityRow row;
      row.Popularity = script::GetInt(e, "Popularity", 0);
      row.ArrivalRate = Finite(script::GetFloat(e, "ArrivalRate", 0.0f), "ArrivalRate");
      row.PrimeBonus = Finite(script::GetFloat(e, "PrimeBonus", 0.0f), "PrimeBonus");
      rows_.push_back(row);
    }
  }
  // Select relies on ascending order. The stable sort keeps file order among equal Popularity
  // values, and since Select scans from the back, the last of them wins.
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const VDAPopularityRow& a, const VDAPopularityRow& b) { return a.Popularity < b.Popularity; });
  // Comes after the sort because selected_ points into rows_, and filling or sorting the vector
  // later would leave it on the wrong row or on freed memory.
  Select(0);
}

VDAPopularityData::~VDAPopularityData() = default;

void VDAPopularityData::Select(int popularity) {
  selected_ = nullptr;
  // Scanning from the back makes the first match the highest one. With rows at 0, 25 and 50, a
  // popularity of 40 selects 25, and -5 selects none, so both getters then return 0.
  for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
    if (it->Popularity <= popularity) {
      selected_ = &*it;
      return;
    }
  }
}

float VDAPopularityData::GetArrivalRate() const { return selected_ ? selected_->ArrivalRate : 0.0f; }

float VDAPopularityData::GetPrimeBonus() const { return GetPrimeBonus(shell::PlayerLevel()); }

float VDAPopularityData::GetPrimeBonus(int playerLevel) const {
  // The minimum level itself already earns the bonus.
  if (!selected_ || playerLevel < GetConstant().Int(kPrimeLandMinLevel)) return 0.0f;
  return selected_->PrimeBonus;
}

VDALevelData& GetLevelData() {
  if (!g_levels) g_levels = std::make_unique<VDALevelData>();
  return *g_levels;
}

VDAPopularityData& GetPopularityData() {
  if (!g_popularity) g_popularity = std::make_unique<VDAPopularityData>();
  return *g_popularity;
}

void DestroyLevelTables() {
  g_levels.reset();
  g_popularity.reset();
}
