// Goal records, the goal kinds and their counting.
#include "game/economy/goals.h"

#include <algorithm>
#include <limits>

#include "engine/core/app/profile/game_rms.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/script_quote.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/base/util/crc32.h"
#include "engine/script/table_readers.h"
#include "game/economy/resources.h"
#include "game/economy/table_util.h"
#include "platform/lua/script_kit.h"

namespace {

// Turns goal records from script tables into objects that count progress and decide when they are
// complete. CreateGoal picks the class for a type and Read fills it; after that, progress arrives
// either as named events through OnEvent or as figures sampled by Poll. Both paths store the new
// counts and end in Evaluate, which compares the completed state before and after and calls
// OnCompleted or OnLost only on a change. Reset zeroes the counts, and several kinds then take in
// what the island already holds.
constexpr const char* kTypeNames[kGoalTypeCount] = {
    "itemsale", "buildings",  "building_type", "building_name", "workers",       "plants",
    "plant_type", "resource", "tourists",      "statistics",    "blueprints",    "connection",
    "connect_type", "demolish_type", "demolish_name", "consultant", "buildnew_name", "buildnew_type"};

// The order must follow GoalStatKind, shifted by one for kStatNone: "occupancy" at index 0 becomes
// 1 and "jungle" at index 11 becomes 12.
constexpr const char* kStatNames[] = {"occupancy", "refreshment", "eco",      "fun",          "popularity", "housekeeping",
                                      "kitchen",   "service",     "security", "construction", "pollution",  "jungle"};

constexpr int kSoundGoalChecked = 5;
constexpr int kSoundGoalUnchecked = 6;

// Counts from scripts and the island can be anything: sums saturate instead of wrapping.
using econ::Saturate;

// The sum is made in 64 bits, so it cannot wrap before it is clamped: 3 with a delta of -5 gives
// 0, not -2.
int32_t AddClampedAtZero(int32_t a, int64_t delta) { return Saturate(std::max<int64_t>(0, int64_t{a} + delta)); }

bool Same(std::string_view a, std::string_view b) { return EqualsIgnoreCase(a, b); }

}  // namespace

std::string GoalTypeToString(int type) { return econ::NameOf(kTypeNames, type); }

int GoalTypeLookup(std::string_view name) { return econ::ValueOf(kTypeNames, name, -1); }

int GoalTypeFromString(std::string_view name) { return std::max(0, GoalTypeLookup(name)); }

// An unknown name looks up as -1, so adding 1 gives kStatNone.
int GoalStatKindFromString(std::string_view name) { return econ::ValueOf(kStatNames, name, -1) + 1; }

// The order of the tests keeps the division sound: past both of them 0 < a < b holds, so b is
// never zero there. PercentOf(0, 0) is 100, and 1 of 3 gives 33.
int PercentOf(int32_t a, int32_t b) {
  if (a >= b) return 100;
  if (a <= 0) return 0;
  return static_cast<int>(static_cast<double>(a) * 100.0 / static_cast<double>(b));
}

int GetPlayerLevelValue() {
  const GameRMS* store = GameRMS::GetScriptInstance();
  return store ? store->GetInt(VDAGoalManager::kPlayerLevelValue) : 0;
}

void SetPlayerLevelValue(int level) {
  if (GameRMS* store = GameRMS::GetScriptInstance()) store->SetInt(VDAGoalManager::kPlayerLevelValue, level);
}

// ---------------------------------------------------------------------------------------------
// VDAGoal

VDAGoalHost& VDAGoal::Host() const { return host_ ? *host_ : VDAGoalHost::Default(); }

void VDAGoal::Read(const luakit::Object& entry) {
  Name = script::GetString(entry, "Name", "");
  type = static_cast<GoalType>(GoalTypeFromString(script::GetString(entry, "Type", "")));
  // Name has to be read before this line because it is the fallback text.
  Desc = script::GetString(entry, "Desc", Name);
  Script = script::GetString(entry, "Script", "");
  Level = script::GetInt(entry, "Level", 0);
  for (int i = 0; i < kConditions; ++i) {
    target[i] = script::GetInt(entry, "Count" + std::to_string(i + 1), 0);
    // The first count below 1 ends the list. With Count1 = 5, Count2 = 0 and Count3 = 2 the goal
    // has one condition, and Count3 is never read.
    if (target[i] < 1) break;
    Condition[i] = script::GetString(entry, "Condition" + std::to_string(i + 1), "");
  }
  GroupID = script::GetString(entry, "GroupID", "");
  // A group id of 0 stands for no group; IsActive and IsInGroup both refuse it.
  groupId_ = GroupID.empty() ? 0 : num::Crc32::Instance().OfString(GroupID, true);
  StageID = script::GetInt(entry, "StageID", 0);
  Prerequisite = script::GetString(entry, "Prerequisite", "");
  if (Name.size() > kMaxNameBytes) {
    LOG_WARNING("Goal " << Name.substr(0, 40) << "...: the Name is " << Name.size() << " bytes, over "
                        << kMaxNameBytes << "; older saves kept only its first " << kMaxNameBytes);
  }
  // A goal without conditions has nothing left to do; nothing would ever update it otherwise.
  completed_ = ConditionCount() == 0;
}

int VDAGoal::ConditionCount() const {
  int n = 0;
  while (n < kConditions && target[n] >= 1) ++n;
  return n;
}

// Brings the goal back to its state before any progress, but keeps the links to its prerequisite
// and dependents. Clearing dependentsReleased_ lets the next completion reset the dependents
// again.
void VDAGoal::Reset() {
  std::fill(std::begin(progress), std::end(progress), 0);
  changed_ = false;
  // This does not ask AllMet: a pollution condition is met at progress 0, yet such a goal must
  // stay open until a Poll has sampled the real figure.
  completed_ = ConditionCount() == 0;
  dependentsReleased_ = false;
}

void VDAGoal::Poll(float) {}

// IsConditionMet is virtual, so a kind can turn the comparison round. With no conditions the loop
// does not run and the goal counts as met.
bool VDAGoal::AllMet() const {
  for (int k = 0; k < kConditions && target[k] >= 1; ++k)
    if (!IsConditionMet(k)) return false;
  return true;
}

// The caller must take wasCompleted before it stores any progress, otherwise the change cannot be
// seen here. With notify false the state is still updated, only silently.
void VDAGoal::Evaluate(bool wasCompleted, bool notify) {
  completed_ = AllMet();
  if (!notify || completed_ == wasCompleted) return;
  if (completed_) {
    OnCompleted();
  } else {
    OnLost();
  }
}

void VDAGoal::SetProgress(int i, int32_t value, bool notify) {
  if (i < 0 || i >= kConditions) return;
  const bool was = completed_;
  progress[i] = value;
  // Set even when the value is the same as before, so a silent recount in a Reset also marks the
  // goal as changed.
  changed_ = true;
  Evaluate(was, notify);
}

// The completed state is already updated when this returns, so a caller that wants the change
// reported saves IsCompleted first and passes it to Evaluate afterwards, as the Poll methods do.
void VDAGoal::SetAllProgress(const int32_t values[kConditions]) {
  std::copy(values, values + kConditions, progress);
  changed_ = true;
  completed_ = AllMet();
}

bool VDAGoal::IsConditionMet(int i) const { return progress[i] >= target[i]; }

bool VDAGoal::IsPrerequisiteDone() const { return !prerequisite_ || prerequisite_->completed_; }

bool VDAGoal::IsActive() const {
  return IsPrerequisiteDone() && manager_ && groupId_ != 0 && groupId_ == manager_->GroupId();
}

// Only the first condition with this name takes the event. True means a condition matched, not
// that the goal moved on or completed.
bool VDAGoal::OnEvent(const std::string& name, int32_t delta) {
  for (int i = 0; i < kConditions && target[i] >= 1; ++i) {
    if (Same(name, Condition[i])) {
      SetProgress(i, AddClampedAtZero(progress[i], delta), true);
      return true;
    }
  }
  return false;
}

void VDAGoal::OnCompleted() {
  VDAGoalHost& host = Host();
  if (!dependentsReleased_) {
    dependentsReleased_ = true;
    // The walk runs over a copy because a dependent's Reset can complete that goal at once, for
    // example when its consultant is already hired, and so reach the host in the middle of the
    // loop. The flag is set beforehand so that the release happens once.
    const std::vector<VDAGoal*> dependents = dependents_;
    for (VDAGoal* d : dependents) d->Reset();
  }
  host.OnGoalCompleted(*this);
  host.QueueSound(kSoundGoalChecked);
}

void VDAGoal::OnLost() {
  VDAGoalHost& host = Host();
  host.OnGoalLost(*this);
  host.QueueSound(kSoundGoalUnchecked);
}

void VDAGoal::RunCompletionScript() {
  // The script may reload the goals and so delete this one: everything needed afterwards is copied.
  VDAGoalHost& host = Host();
  const std::string name = Name;
  std::string text;
  // The keyword "_default" builds a call to OnGoalComplete. Name and Desc are quoted so that
  // special characters in them stay inside the arguments; other text runs as it stands.
  if (Same(Script, "_default")) {
    text = "OnGoalComplete(" + util::QuoteForScript(Name) + "," + util::QuoteForScript(Desc) + ")";
  } else {
    text = Script;
  }
  if (!text.empty()) host.RunScript(text);
  LOG_COMMENT("Completed Goal: " << name);
}

std::string VDAGoal::GetDesc() const { return Desc; }

// ---------------------------------------------------------------------------------------------
// Kinds

void VDAGoalBuildings::Reset() {
  VDAGoal::Reset();
  VDAGoalHost& host = Host();
  for (int i = 0; i < kConditions && !Condition[i].empty(); ++i) {
    switch (type) {
      case kGoalBuildingType:
        SetProgress(i, host.GetBuildingCount("", Condition[i], true, true), false);
        break;
      case kGoalBuildingName:
        SetProgress(i, host.GetBuildingCount(Condition[i], "", true, true), false);
        break;
      case kGoalDemolishType:
      case kGoalDemolishName: {
        const int count = type == kGoalDemolishType ? host.GetBuildingCount("", Condition[i], true, true)
                                                    : host.GetBuildingCount(Condition[i], "", true, true);
        // Progress starts as if the shortfall had already been demolished: with a target of 5 and
        // 3 standing it starts at 2. With 5 or more standing it stays 0.
        if (count < target[i]) SetProgress(i, target[i] - count, false);
        break;
      }
      default:
        break;
    }
  }
}

bool VDAGoalBuildings::OnEvent(const std::string& text, int32_t delta) {
  VDAGoalHost& host = Host();
  const bool byUpgrade = type == kGoalBuildingName || type == kGoalBuildNewName || type == kGoalDemolishName;
  // Gives the index of the first matching condition or -1. The kinds that go by building name also
  // accept a building the host calls the same as, or an upgrade of, the condition.
  auto match = [&]() {
    for (int i = 0; i < kConditions && !Condition[i].empty(); ++i) {
      if (Same(Condition[i], text)) return i;
      if (byUpgrade && host.IsSameOrUpgradeOf(Condition[i], text)) return i;
    }
    return -1;
  };
  switch (type) {
    case kGoalBuildings:
      SetProgress(0, AddClampedAtZero(progress[0], delta), true);
      return true;
    case kGoalBuildingType:
    case kGoalBuildNewType:
    case kGoalBuildingName:
    case kGoalBuildNewName:
    case kGoalDemolishType:
    case kGoalDemolishName: {
      const bool removal = type == kGoalDemolishType || type == kGoalDemolishName;
      // Demolish goals listen to removals only; a zero or positive delta is left unhandled.
      if (removal && delta >= 0) return false;
      const int i = match();
      if (i < 0) return false;
      if (type == kGoalBuildingType) {
        // The two standing-count kinds ask the host for the total instead of adding the delta, so
        // their progress can go down as well as up.
        SetProgress(i, host.GetBuildingCount("", text, true, false), true);
      } else if (type == kGoalBuildingName) {
        SetProgress(i, host.GetBuildingCount(Condition[i], "", true, true), true);
      } else if (removal) {
        // The delta is negative here, so subtracting it counts up: progress 2 and delta -1 give 3.
        SetProgress(i, Saturate(int64_t{progress[i]} - delta), true);
      } else if (type == kGoalBuildNewType) {
        SetProgress(i, Saturate(int64_t{progress[i]} + delta), true);
      } else {
        SetProgress(i, AddClampedAtZero(progress[i], delta), true);
      }
      return true;
    }
    default:
      return VDAGoal::OnEvent(text, delta);
  }
}

std::string VDAGoalBuildings::GetDesc() const {
  if (type != kGoalBuildNewName && type != kGoalBuildNewType) return Desc;
  // The text shows how many are left: target 5 and progress 2 give 3. Once the goal is completed
  // it shows the full target, 5, instead of 0.
  const int32_t remaining = std::max(0, IsCompleted() ? target[0] : target[0] - progress[0]);
  const std::string value = FormatNumber(remaining, false);
  return WideToUtf8(ReplaceParam(Desc, &value, 1));
}

void VDAGoalConnection::Reset() {
  VDAGoal::Reset();
  // The empty text passes the name filter and forces a count, so a link that already exists can
  // complete the goal during its reset.
  OnEvent("", 1);
}

bool VDAGoalConnection::OnEvent(const std::string& text, int32_t) {
  if (Condition[0].empty() || Condition[1].empty()) return false;
  // An event about a building that is neither end of the connection cannot change the count, so
  // the recount is skipped.
  if (!text.empty() && !Same(text, Condition[0]) && !Same(text, Condition[1])) return false;
  // The pairs are counted afresh each time; only a change of the completed state against the state
  // before this count is reported, so a goal that stays connected does not complete again.
  const bool was = IsCompleted();
  VDAGoalHost& host = Host();
  SetProgress(0, 0, false);
  SetProgress(1, 0, false);
  bool result = false;
  const std::vector<int> a = host.GetBuildingsByName(Condition[0], true);
  std::vector<int> b = type == kGoalConnectType ? host.GetBuildingsOfTypeName(Condition[1])
                                                : host.GetBuildingsByName(Condition[1], true);
  if (!a.empty() && !b.empty()) {
    for (size_t i = 0; i < a.size() && !IsCompleted(); ++i) {
      // Walking b from the back keeps the indexes still to be visited valid after an erase.
      for (size_t j = b.size(); j-- > 0;) {
        if (!host.IsConnectedTo(a[i], b[j])) continue;
        if (static_cast<int64_t>(i) >= progress[0]) SetProgress(0, progress[0] + 1, false);
        SetProgress(1, progress[1] + 1, false);
        // A used partner leaves the list, so a later building of a cannot count it again.
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(j));
        result = true;
        // A "connection" goal takes one partner for each building of a, while "connect_type" goes
        // on collecting. One building linked to three partners gives progress[1] = 1 for the first
        // and up to 3 for the second, which stops early once the targets are met.
        if (IsCompleted() || type == kGoalConnection) break;
      }
    }
  }
  Evaluate(was, true);
  return result;
}

// A consultant hired before the reset counts at once. Notify is true, so the goal can complete,
// with its script and sound handling by the host, inside this call.
void VDAGoalConsultant::Reset() {
  VDAGoal::Reset();
  for (int i = 0; i < kConditions && !Condition[i].empty(); ++i)
    if (Host().IsConsultantHired(Condition[i])) SetProgress(i, 1, true);
}

bool VDAGoalConsultant::OnEvent(const std::string& name, int32_t delta) {
  for (int i = 0; i < kConditions && !Condition[i].empty(); ++i) {
    if (Same(Condition[i], name)) {
      // The state is hired or not, never a sum: a second hiring leaves it at 1, and a delta of 0
      // or below sets it back to 0 and can lose the goal.
      SetProgress(i, delta > 0 ? 1 : 0, true);
      return true;
    }
  }
  return false;
}

// Blueprints already owned count at once, with notification; later ones come in through the base
// OnEvent, which matches them by name.
void VDAGoalBlueprints::Reset() {
  VDAGoal::Reset();
  for (int i = 0; i < kConditions && !Condition[i].empty(); ++i)
    if (progress[i] == 0 && Host().IsBlueprintOwned(Condition[i])) SetProgress(i, 1, true);
}

bool VDAGoalPlants::OnEvent(const std::string& name, int32_t delta) {
  // The "plants" kind counts every plant event into the first condition whatever its name;
  // "plant_type" goes through the name match of the base.
  if (type == kGoalPlants) {
    SetProgress(0, AddClampedAtZero(progress[0], delta), true);
    return true;
  }
  return VDAGoal::OnEvent(name, delta);
}

void VDAGoalResource::Read(const luakit::Object& entry) {
  VDAGoal::Read(entry);
  // The entries are looked up once and kept as plain pointers for every later Poll, so the
  // resource records must outlive the goal and stay in place.
  for (int i = 0; i < kConditions && !Condition[i].empty(); ++i) entry_[i] = GetResource().FindEntry(Condition[i]);
}

void VDAGoalResource::Poll(float) {
  // All counts are taken before completion is judged once, so a goal whose conditions all stay met
  // is never seen incomplete half-way.
  int32_t next[kConditions];
  bool differs = false;
  for (int i = 0; i < kConditions; ++i) {
    // A condition without an entry keeps the progress it has.
    next[i] = entry_[i] ? entry_[i]->count : progress[i];
    differs = differs || next[i] != progress[i];
  }
  // Unchanged counts leave the goal untouched, so polling alone does not mark it as changed.
  if (!differs) return;
  const bool was = IsCompleted();
  SetAllProgress(next);
  Evaluate(was, true);
}

void VDAGoalStatistics::Read(const luakit::Object& entry) {
  VDAGoal::Read(entry);
  for (int i = 0; i < kConditions && !Condition[i].empty(); ++i) kind_[i] = GoalStatKindFromString(Condition[i]);
}

int32_t VDAGoalStatistics::GetStatValue(int kind) const {
  const VDAGoalFigures f = Host().Figures();
  switch (kind) {
    case kStatOccupancy: return f.occupancy;
    case kStatRefreshment: return f.refreshment;
    case kStatEco: return f.eco;
    case kStatFun: return f.fun;
    case kStatPopularity: return f.popularity;
    case kStatHousekeeping:
    case kStatKitchen:
    case kStatService:
    case kStatSecurity:
    // Maps the five staff kinds to staff[1] through staff[5]: housekeeping is 6 - 6 + 1 = 1 and
    // construction 10 - 6 + 1 = 5.
    case kStatConstruction: return f.staff[kind - kStatHousekeeping + 1];
    case kStatPollution: return f.pollution;
    case kStatJungle: return PercentOf(f.jungleArea, f.landTiles);
    default: return 0;
  }
}

void VDAGoalStatistics::Poll(float) {
  int32_t next[kConditions];
  std::copy(std::begin(progress), std::end(progress), next);
  // Sampling stops at the first condition without a known figure; that one and those after it keep
  // the progress copied above.
  for (int i = 0; i < kConditions && kind_[i] != kStatNone; ++i) next[i] = GetStatValue(kind_[i]);
  const bool was = IsCompleted();
  SetAllProgress(next);
  Evaluate(was, true);
}

// Pollution is a ceiling and the other figures are floors: with a target of 30, pollution of 29
// meets the condition and 30 does not.
bool VDAGoalStatistics::IsConditionMet(int i) const {
  return kind_[i] == kStatPollution ? progress[i] < target[i] : progress[i] >= target[i];
}

void VDAGoalTourists::Poll(float) {
  // Sampling ends with completion, so a later fall in population does not take the goal back.
  if (!IsCompleted()) SetProgress(0, Host().Figures().population, true);
}

// The object's own type field is set by Read, not here, and classes that serve several types
// branch on it. The type passed in must therefore be the one its record gives.
std::unique_ptr<VDAGoal> CreateGoal(int type, VDAGoalHost* host, VDAGoalManager* manager) {
  switch (type) {
    case kGoalBuildings:
    case kGoalBuildingType:
    case kGoalBuildingName:
    case kGoalDemolishType:
    case kGoalDemolishName:
    case kGoalBuildNewName:
    case kGoalBuildNewType: return std::make_unique<VDAGoalBuildings>(host, manager);
    case kGoalWorkers: return std::make_unique<VDAGoalWorkers>(host, manager);
    case kGoalPlants:
    case kGoalPlantType: return std::make_unique<VDAGoalPlants>(host, manager);
    case kGoalResource: return std::make_unique<VDAGoalResource>(host, manager);
    case kGoalTourists: return std::make_unique<VDAGoalTourists>(host, manager);
    case kGoalStatistics: return std::make_unique<VDAGoalStatistics>(host, manager);
    case kGoalBlueprints: return std::make_unique<VDAGoalBlueprints>(host, manager);
    case kGoalConnection:
    case kGoalConnectType: return std::make_unique<VDAGoalConnection>(host, manager);
    case kGoalConsultant: return std::make_unique<VDAGoalConsultant>(host, manager);
    // Item sales, and types with no class of their own, use the base goal, which counts events by
    // condition name.
    default: return std::make_unique<VDAGoal>(host, manager);
  }
}
