// Loading of the building records and the look-ups and chain walks over them.
#include "game/tables/building_data.h"

#include <unordered_map>
#include <vector>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/script/table_readers.h"
#include "game/tables/record_limits.h"
#include "game/shell/player_level.h"

namespace {

using building_data::ClampLogged;
using building_data::FiniteLogged;
using building_data::kMaxFigure;
using building_data::kMaxRadius;
using building_data::kMaxWorkers;

// Turns the script table "Buildings" into records and answers questions about them. The
// constructor loads the file, then fills list_, which owns the records in table order, and index_,
// which points into them by name. BuildReq names the building a record is upgraded from, so chain
// questions climb from record to record through Find, while questions about upgrades, levels and
// types scan list_. Content may hold a cycle, so the climbs that answer callers stop after
// list_.size() steps. One shared instance is made on first use.
std::unique_ptr<VDABuildingData> g_buildingData;

// Name is read first because an entry without one is dropped and because the limit checks below
// take it for their messages. Missing fields get defaults that the look-ups rely on.
std::unique_ptr<VDA_BUILDING_DATA> ReadRecord(const luakit::Object& e) {
  auto r = std::make_unique<VDA_BUILDING_DATA>();
  r->Name = script::GetString(e, "Name", "");
  if (r->Name.empty()) return nullptr;
  r->Desc = script::GetString(e, "Desc", "");
  r->Type = script::GetString(e, "Type", "invalid");
  r->BuildRes1 = script::GetString(e, "BuildRes1", "");
  r->BuildCount1 = script::GetInt(e, "BuildCount1", 0);
  r->BuildRes2 = script::GetString(e, "BuildRes2", "");
  r->BuildCount2 = script::GetInt(e, "BuildCount2", 0);
  // An entry without BuildTime gets -1, which IsRootBuildable refuses just as it refuses 0.
  r->BuildTime = script::GetInt(e, "BuildTime", -1);
  r->BuildReq = script::GetString(e, "BuildReq", "");
  r->DemolishCost = script::GetInt(e, "DemolishCost", 0);
  r->WalkOn = script::GetBool(e, "WalkOn", false);
  r->BuildOnWater = script::GetBool(e, "BuildOnWater", false);
  r->BuildOnBeach = script::GetBool(e, "BuildOnBeach", false);
  r->IsDecor = ClampLogged(script::GetInt(e, "IsDecor", 0), 0, kMaxRadius, r->Name, "IsDecor");
  // The default -1 means no limit to BelowMaxCount, as does 0.
  r->MaxCount = script::GetInt(e, "MaxCount", -1);
  r->MaxWorkers = ClampLogged(script::GetInt(e, "MaxWorkers", 0), 0, kMaxWorkers, r->Name, "MaxWorkers");
  r->MinLevel = script::GetInt(e, "MinLevel", 0);
  // The figures from here to Staffing may be negative, so their lower bound is -kMaxFigure and not
  // 0.
  r->Occupancy = ClampLogged(script::GetInt(e, "Occupancy", 0), -kMaxFigure, kMaxFigure, r->Name, "Occupancy");
  r->Fun = ClampLogged(script::GetInt(e, "Fun", 0), -kMaxFigure, kMaxFigure, r->Name, "Fun");
  r->Refreshment = ClampLogged(script::GetInt(e, "Refreshment", 0), -kMaxFigure, kMaxFigure, r->Name, "Refreshment");
  r->Eco = ClampLogged(script::GetInt(e, "Eco", 0), -kMaxFigure, kMaxFigure, r->Name, "Eco");
  r->Staffing = ClampLogged(script::GetInt(e, "Staffing", 0), -kMaxFigure, kMaxFigure, r->Name, "Staffing");
  r->StaffType = script::GetString(e, "StaffType", "none");
  r->StaffArea = ClampLogged(script::GetInt(e, "StaffArea", 0), 0, kMaxRadius, r->Name, "StaffArea");
  r->VisitTime = script::GetInt(e, "VisitTime", 0);
  r->Revenue = script::GetInt(e, "Revenue", 0);
  r->CustomData1 = FiniteLogged(script::GetFloat(e, "CustomData1", 0.0f), 0.0f, r->Name, "CustomData1");
  r->CustomData2 = FiniteLogged(script::GetFloat(e, "CustomData2", 0.0f), 0.0f, r->Name, "CustomData2");
  return r;
}

}  // namespace

VDABuildingData::VDABuildingData(std::string_view file) {
  Load(file);
  const luakit::Object table = GetGlobal("Buildings");
  // The warning needs a script state: without one, the table is absent for another reason than the
  // file's content.
  if (GetState() && !table.IsTable()) LOG_WARNING("Building file " << file << " has no table Buildings");
  if (!table.IsTable()) return;
  // Reading fields runs no script code, so the count cannot change during the walk.
  const int count = table.GetCount();
  for (int i = 1; i <= count; ++i) {
    const luakit::Object entry = table.GetByIndex(i);
    if (!entry.IsTable()) continue;
    std::unique_ptr<VDA_BUILDING_DATA> record = ReadRecord(entry);
    if (!record) continue;
    // The index gets the raw pointer before the record moves into list_; moving the unique_ptr
    // leaves the record at the same address, so the pointer stays good. A second record of the
    // same name still enters list_, and scans such as CollectByType return it.
    if (!index_.Add(record->Name, record.get()))
      LOG_WARNING("Building " << record->Name << " is listed twice; look-ups by name find the first");
    list_.push_back(std::move(record));
  }
  LogCycles();
}

// The index holds plain pointers into list_, so it is emptied while the records still exist.
VDABuildingData::~VDABuildingData() { index_.Clear(); }

// Null is accepted and gives null, and so does a BuildReq that names no known record, so either
// ends a walk.
const VDA_BUILDING_DATA* VDABuildingData::Parent(const VDA_BUILDING_DATA* record) const {
  if (!record || record->BuildReq.empty()) return nullptr;
  return Find(record->BuildReq);
}

void VDABuildingData::LogCycles() const {
  // Each record is walked at most once: a walk stops at a record an earlier walk finished, and a
  // record met again within the same walk closes a loop, so a long chain costs its length, not
  // its length squared.
  enum class Mark { Walking, Done };
  std::unordered_map<const VDA_BUILDING_DATA*, Mark> marks;
  marks.reserve(list_.size());
  std::vector<const VDA_BUILDING_DATA*> path;
  for (const auto& start : list_) {
    path.clear();
    const VDA_BUILDING_DATA* at = start.get();
    const VDA_BUILDING_DATA* loop = nullptr;
    while (at) {
      // emplace leaves an existing mark alone, so fresh tells a first visit from a repeat. With A
      // requiring B, B requiring C and C requiring B, the walk from A marks all three, meets B
      // still Walking and reports B.
      const auto [it, fresh] = marks.emplace(at, Mark::Walking);
      if (!fresh) {
        if (it->second == Mark::Walking) loop = at;
        break;
      }
      path.push_back(at);
      at = Parent(at);
    }
    // Without this step a later walk that joins this path would find Walking marks and report a
    // cycle that is not there.
    for (const VDA_BUILDING_DATA* r : path) marks[r] = Mark::Done;
    if (loop)
      LOG_WARNING("Building " << loop->Name << ": its BuildReq chain runs in a cycle; chain walks stop after "
                              << list_.size() << " steps");
  }
}

std::string VDABuildingData::GetDesc(std::string_view name) const {
  const VDA_BUILDING_DATA* r = Find(name);
  return r ? r->Desc : std::string();
}

std::string VDABuildingData::GetTypeName(std::string_view name) const {
  const VDA_BUILDING_DATA* r = Find(name);
  return r ? r->Type : std::string();
}

// The first resource wins when both are gold. With BuildRes1 "Wood" 5 and BuildRes2 "gold" 200 the
// result is 200; an unknown building costs 0.
int32_t VDABuildingData::GetGoldCost(std::string_view name) const {
  const VDA_BUILDING_DATA* r = Find(name);
  if (!r) return 0;
  if (EqualsIgnoreCase(r->BuildRes1, "Gold")) return r->BuildCount1;
  if (EqualsIgnoreCase(r->BuildRes2, "Gold")) return r->BuildCount2;
  return 0;
}

int32_t VDABuildingData::GetMaxWorkers(std::string_view name) const {
  const VDA_BUILDING_DATA* r = Find(name);
  return r ? r->MaxWorkers : 0;
}

// Only the first record in list order that requires name counts: if its MinLevel is above level
// the answer is empty, and later ones are not tried. A level of 0 or less skips the gate.
std::string VDABuildingData::GetUpgradeName(std::string_view name, int level) const {
  for (const auto& r : list_) {
    if (!EqualsIgnoreCase(r->BuildReq, name)) continue;
    if (level > 0 && level < r->MinLevel) return std::string();
    return r->Name;
  }
  return std::string();
}

// An unknown name comes back as given, and a BuildReq without a record of its own is still
// returned as the root.
std::string VDABuildingData::GetRootName(std::string_view name) const {
  std::string root(name);
  const VDA_BUILDING_DATA* at = Find(name);
  // In a two-record list where A and B require each other, the walk from A goes to B, back to A,
  // and stops.
  for (size_t steps = 0; at && !at->BuildReq.empty() && steps < list_.size(); ++steps) {
    root = at->BuildReq;
    at = Find(root);
  }
  return root;
}

int VDABuildingData::GetUpgradeDepth(std::string_view name) const {
  int depth = 0;
  const VDA_BUILDING_DATA* at = Find(name);
  while (at && !at->BuildReq.empty() && static_cast<size_t>(depth) < list_.size()) {
    ++depth;
    at = Find(at->BuildReq);
  }
  return depth;
}

// Climbs from name towards its root, so the answer is true when candidate is name itself or one of
// the buildings it was upgraded from, not the other way round.
bool VDABuildingData::IsSameOrUpgradeOf(std::string_view candidate, std::string_view name) const {
  if (EqualsIgnoreCase(candidate, name)) return true;
  const VDA_BUILDING_DATA* at = Find(name);
  for (size_t steps = 0; at && !at->BuildReq.empty() && steps < list_.size(); ++steps) {
    if (EqualsIgnoreCase(candidate, at->BuildReq)) return true;
    at = Find(at->BuildReq);
  }
  return false;
}

// PlayerLevel gives 0 without a profile store, so a root with a MinLevel above 0 is then refused.
bool VDABuildingData::IsRootBuildable(std::string_view name) const {
  return IsRootBuildable(name, shell::PlayerLevel());
}

// The root's record decides, not that of name: for an upgrade, its own MinLevel and BuildTime play
// no part. A DemolishCost of exactly -1 rules the root out.
bool VDABuildingData::IsRootBuildable(std::string_view name, int playerLevel) const {
  const VDA_BUILDING_DATA* root = Find(GetRootName(name));
  if (!root || root->DemolishCost == -1) return false;
  if (root->MinLevel > 0 && root->MinLevel > playerLevel) return false;
  return root->BuildTime > 0;
}

bool VDABuildingData::BelowMaxCount(std::string_view name, const BuildingCounter& island) const {
  const VDA_BUILDING_DATA* r = Find(name);
  // An unknown building counts as unlimited here, so this check alone does not prove that the name
  // exists.
  if (!r || r->MaxCount <= 0) return true;
  return island.CountStanding(name) < r->MaxCount;
}

// Compares addresses, so the position is that of the very record Find returns, even when another
// shares its name.
int VDABuildingData::ListPosition(std::string_view name) const {
  const VDA_BUILDING_DATA* r = Find(name);
  for (size_t i = 0; r && i < list_.size(); ++i)
    if (list_[i].get() == r) return static_cast<int>(i);
  return -1;
}

std::string VDABuildingData::GetNextName(std::string_view name) const {
  const int at = ListPosition(name);
  if (at < 0) return std::string(name);
  // The last entry wraps to the first: at position 4 of 5, (4 + 1) % 5 is 0. A position of 0 or
  // more also proves that the list is not empty, so the modulo has a divisor.
  return list_[(static_cast<size_t>(at) + 1) % list_.size()]->Name;
}

std::string VDABuildingData::GetPrevName(std::string_view name) const {
  const int at = ListPosition(name);
  if (at < 0) return std::string(name);
  // The size is added before 1 is taken off because the sum is unsigned: at position 0 of 5, (0 +
  // 5 - 1) % 5 is 4.
  return list_[(static_cast<size_t>(at) + list_.size() - 1) % list_.size()]->Name;
}

// Appends to out without clearing it and returns only the number added. Both bounds are inclusive,
// and a max of -1 leaves the top open.
int VDABuildingData::CollectByLevel(std::vector<const VDA_BUILDING_DATA*>& out, int min, int max) const {
  int n = 0;
  for (const auto& r : list_) {
    if (r->MinLevel < min || (max != -1 && r->MinLevel > max)) continue;
    out.push_back(r.get());
    ++n;
  }
  return n;
}

int VDABuildingData::CollectByType(std::string_view typeName, std::vector<const VDA_BUILDING_DATA*>& out) const {
  int n = 0;
  for (const auto& r : list_) {
    if (!EqualsIgnoreCase(r->Type, typeName)) continue;
    // The pointers handed out belong to list_ and are good only as long as this object lives.
    out.push_back(r.get());
    ++n;
  }
  return n;
}

// The first call loads the file, and so does the first one after DestroyBuildingData.
VDABuildingData& GetBuildingData() {
  if (!g_buildingData) g_buildingData = std::make_unique<VDABuildingData>();
  return *g_buildingData;
}

// References and record pointers taken from the shared instance dangle after this.
void DestroyBuildingData() { g_buildingData.reset(); }
