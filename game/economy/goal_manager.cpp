// The goal manager: loading and linking, the stage of the level being played, event fan-out, the
// passes that move completed goals, the player level, stages and the level's end.
#include <algorithm>
#include <map>
#include <set>

#include "engine/core/app/profile/game_rms.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/base/util/crc32.h"
#include "engine/script/table_readers.h"
#include "game/economy/goals.h"
#include "game/economy/level_data.h"
#include "game/economy/table_util.h"
#include "platform/lua/script_kit.h"

namespace {

// A script that reports an event from every completion could otherwise keep a check going forever.
constexpr int kMaxChainedPasses = 64;

// A missing store counts as no sandbox, as does a stored value of zero or less.
bool SandboxProfile() {
  const GameRMS* store = GameRMS::GetScriptInstance();
  return store && store->GetInt(VDAGoalManager::kSandboxValue) > 0;
}

}  // namespace

// The host has to be set before Reload, because AddGoal hands host_ to each goal it creates. The
// sandbox value is read here once; Reload does not read it again.
VDAGoalManager::VDAGoalManager(VDAGoalHost* host, std::string goalsFile)
    : host_(host ? host : &VDAGoalHost::Default()), file_(std::move(goalsFile)) {
  Reload();
  disabled_ = SandboxProfile();
  BindGoalHud();
}

VDAGoalManager::~VDAGoalManager() { Clear(); }

// Deletes the old goals, so pointers to them held elsewhere dangle afterwards. The stage is left
// empty while the group's name and id stay: SetGroup has to run again before events or polls reach
// a goal.
void VDAGoalManager::Reload() {
  Clear();
  LoadGoals(file_);
}

// current_ and completed_ own the goals and a goal sits in one of them at a time, while stage_
// borrows the same pointers. The raised generation tells walks over copied lists, as in Offer or
// Poll, that their pointers are dead.
void VDAGoalManager::Clear() {
  ++generation_;
  for (VDAGoal* g : current_) delete g;
  for (VDAGoal* g : completed_) delete g;
  current_.clear();
  completed_.clear();
  stage_.clear();
}

void VDAGoalManager::LoadGoals(const std::string& file) {
  Load(file);
  if (GetState() && !GetGlobal("Goals").IsTable()) LOG_WARNING("Goal file " << file << " has no table Goals");
  econ::ForEachTableEntry(*this, "Goals", [this](const luakit::Object& entry) { AddGoal(entry); });
  // Linked after the whole table is read, since a goal may name a prerequisite that stands later
  // in the file.
  LinkPrerequisites();
  CheckStageNumbers();
}

// An entry without a Type is skipped silently. An unknown Type is logged and the goal is still
// made, with type 0 in place of the negative lookup result.
void VDAGoalManager::AddGoal(const luakit::Object& entry) {
  const std::string typeName = script::GetString(entry, "Type", "_INVALID_TYPE");
  if (EqualsIgnoreCase(typeName, "_INVALID_TYPE")) return;
  const int type = GoalTypeLookup(typeName);
  if (type < 0) {
    LOG_WARNING("Goal " << script::GetString(entry, "Name", "") << ": unknown Type '" << typeName
                        << "'; it counts item sales");
  }
  std::unique_ptr<VDAGoal> goal = CreateGoal(std::max(type, 0), host_, this);
  goal->Read(entry);
  // Taken before the goal is inserted, so the goals number 0, 1, 2 in file order. SetGroup uses
  // this to order goals of equal Level.
  goal->fileOrder_ = current_.size() + completed_.size();
  InsertByLevel(goal.release(), current_);
}

// Links both ways: the goal points to its prerequisite, and the prerequisite lists the goal among
// its dependents. Expects freshly loaded goals, as dependents_ is appended to and not cleared
// here.
void VDAGoalManager::LinkPrerequisites() {
  for (VDAGoal* g : current_) {
    g->prerequisite_ = nullptr;
    if (g->Prerequisite.empty()) continue;
    VDAGoal* p = FindGoal(g->Prerequisite);
    // Group id 0 is refused, so a goal without a group cannot have a prerequisite, and neither can
    // a goal that names itself.
    if (p && p != g && g->groupId_ != 0 && g->groupId_ == p->groupId_ && g->StageID == p->StageID) {
      g->prerequisite_ = p;
      p->dependents_.push_back(g);
    } else {
      LOG_WARNING("Goal " << g->Name << ": prerequisite " << g->Prerequisite
                          << " is no goal of the same group and stage; ignored");
    }
  }
  // A ring of prerequisites would lock its goals for good and make a completion reset itself without
  // end: the link that closes a ring is dropped.
  const size_t limit = current_.size();
  // For a ring A, B, C, the walk from A comes back to A and A's link is dropped; B and C then end
  // at A and keep theirs. A goal that leads into a ring without being part of it would never meet
  // itself, so the step limit ends that walk.
  for (VDAGoal* g : current_) {
    const VDAGoal* p = g->prerequisite_;
    size_t steps = 0;
    while (p && p != g && steps++ < limit) p = p->prerequisite_;
    if (p != g) continue;
    LOG_WARNING("Goal " << g->Name << ": its prerequisites lead back to it; prerequisite " << g->Prerequisite
                        << " dropped");
    auto& deps = g->prerequisite_->dependents_;
    deps.erase(std::remove(deps.begin(), deps.end(), g), deps.end());
    g->prerequisite_ = nullptr;
  }
}

// SetGroup looks for exactly the finished stage plus one, so a gap in the numbers ends the level
// early. Group names are compared in upper case, so spellings that differ in case count as one
// group.
void VDAGoalManager::CheckStageNumbers() const {
  std::map<std::string, std::set<int>> stages;
  for (const VDAGoal* g : current_)
    if (!g->GroupID.empty()) stages[ToUpperAscii(g->GroupID)].insert(g->StageID);
  for (const auto& [group, ids] : stages) {
    // Counted wider than the stage numbers: a goal file may number a stage at the top of the range.
    int64_t expected = *ids.begin();
    // The set is sorted and free of duplicates. Stages 1, 2, 4 give expected values 1, 2, 3: at 4
    // the warning names stage 3 as absent and 2 as the last one played. The first gap of a group
    // ends its check.
    for (int id : ids) {
      if (id != expected) {
        LOG_WARNING("Goals of " << group << ": no stage " << expected << " between " << expected - 1 << " and "
                                << id << "; the level ends after stage " << expected - 1);
        break;
      }
      ++expected;
    }
  }
}

// Ignores case and searches the open goals before the completed ones; with duplicate names the
// first hit wins.
VDAGoal* VDAGoalManager::FindGoal(std::string_view name) const {
  for (const auto* list : {&current_, &completed_})
    for (VDAGoal* g : *list)
      if (EqualsIgnoreCase(g->Name, name)) return g;
  return nullptr;
}

// Keeps the list sorted by Level, which RefreshGoals and NextGroupFrom rely on. An equal Level
// goes behind those present: a new 3 put into 1, 3, 5 lands between 3 and 5.
void VDAGoalManager::InsertByLevel(VDAGoal* goal, std::vector<VDAGoal*>& list) {
  auto at = std::find_if(list.begin(), list.end(), [&](const VDAGoal* g) { return g->Level > goal->Level; });
  list.insert(at, goal);
}

// Takes the pointer out without deleting the goal; the caller has to put it into the other list or
// it leaks.
void VDAGoalManager::Remove(VDAGoal* goal, std::vector<VDAGoal*>& list) {
  list.erase(std::remove(list.begin(), list.end(), goal), list.end());
}

bool VDAGoalManager::ListContains(const VDAGoal* goal, const std::vector<VDAGoal*>& list) {
  return std::find(list.begin(), list.end(), goal) != list.end();
}

// `stage` is the stage just finished, so 2 selects stage 3. With -1 the first goal of the group
// that is found sets the stage, which is the open one of lowest Level, or a completed one if none
// is open. False means that no goal matched; the stage is then empty, though the group stays set.
bool VDAGoalManager::SetGroup(const std::string& name, int stage) {
  groupId_ = 0;
  groupName_ = name;
  stage_.clear();
  if (name.empty()) return false;
  groupId_ = num::Crc32::Instance().OfString(name, true);
  int wanted = stage == -1 ? -1 : stage + 1;
  for (const auto* list : {&current_, &completed_}) {
    for (VDAGoal* g : *list) {
      if (g->IsInGroup(groupId_) && (wanted == -1 || g->StageID == wanted)) {
        stage_.push_back(g);
        wanted = g->StageID;
      }
    }
  }
  // By Level, and within a Level as the goal file lists them: a goal met on an earlier visit (in the
  // completed list) keeps its line on the HUD.
  std::stable_sort(stage_.begin(), stage_.end(), [](const VDAGoal* a, const VDAGoal* b) {
    return a->Level != b->Level ? a->Level < b->Level : a->fileOrder_ < b->fileOrder_;
  });
  return !stage_.empty();
}

// Each pair names a goal type and the text such goals compare; a goal gets at most one event, from
// the first pair of its type. The result tells whether a check moved goals to the completed list,
// so an event that was counted but completed nothing gives false.
bool VDAGoalManager::Offer(const std::vector<std::pair<int, std::string>>& typesAndTexts, int32_t delta) {
  if (disabled_) return false;
  // Counting may reach the advisor and through it scripts: the walk is over a copy that stops when
  // the goals are reloaded under it.
  const std::vector<VDAGoal*> stage = stage_;
  const uint64_t generation = generation_;
  bool taken = false;
  for (VDAGoal* g : stage) {
    // Tested before the goal is touched, because after a reload the copied pointers lead to
    // deleted goals.
    if (generation_ != generation) break;
    if (!g->IsActive()) continue;
    for (const auto& [type, text] : typesAndTexts) {
      if (g->type != type) continue;
      if (g->OnEvent(text, delta)) taken = true;
      break;
    }
  }
  return taken ? CheckGoals() : false;
}

bool VDAGoalManager::OnItemSale(const std::string& name, int32_t count) { return Offer({{kGoalItemSale, name}}, count); }

// Goals about types get the type name and the others the building's name. The build-new kinds are
// listed here and not in OnRemoveBuilding, so a removal is not offered to them.
bool VDAGoalManager::OnAddBuilding(const std::string& name, const std::string& typeName) {
  return Offer({{kGoalBuildings, typeName},
                {kGoalBuildingType, typeName},
                {kGoalBuildNewType, typeName},
                {kGoalBuildingName, name},
                {kGoalConnection, name},
                {kGoalConnectType, name},
                {kGoalBuildNewName, name}},
               1);
}

// The demolish kinds are offered the event here alone, with the same -1 as the goals that count
// standing buildings.
bool VDAGoalManager::OnRemoveBuilding(const std::string& name, const std::string& typeName) {
  return Offer({{kGoalBuildings, typeName},
                {kGoalBuildingType, typeName},
                {kGoalDemolishType, typeName},
                {kGoalBuildingName, name},
                {kGoalConnection, name},
                {kGoalConnectType, name},
                {kGoalDemolishName, name}},
               -1);
}

bool VDAGoalManager::OnAddCritter(const std::string& name) { return Offer({{kGoalWorkers, name}}, 1); }

bool VDAGoalManager::OnAddPlant(const std::string& name) {
  return Offer({{kGoalPlants, name}, {kGoalPlantType, name}}, 1);
}

bool VDAGoalManager::OnBlueprint(const std::string& blueprint) { return Offer({{kGoalBlueprints, blueprint}}, 1); }

bool VDAGoalManager::OnConnectionsChanged() { return Offer({{kGoalConnection, ""}, {kGoalConnectType, ""}}, 1); }

bool VDAGoalManager::OnConsultant(const std::string& consultant, bool hired) {
  return Offer({{kGoalConsultant, consultant}}, hired ? 1 : -1);
}

// Completion met by polling is gathered over the whole stage first, and the lists are changed
// afterwards in one check.
bool VDAGoalManager::Poll(float frameTime) {
  if (disabled_) return false;
  const std::vector<VDAGoal*> stage = stage_;
  const uint64_t generation = generation_;
  bool any = false;
  for (VDAGoal* g : stage) {
    if (generation_ != generation) break;
    if (!g->IsActive()) continue;
    g->Poll(frameTime);
    // The generation is compared first: if polling reloaded the goals, g is deleted and must not
    // be asked.
    if (generation_ == generation && g->IsCompleted()) any = true;
  }
  return any ? CheckGoals() : false;
}

// A nested call returns false at once, even if the repeated check then moves goals; the outer call
// reports them. The cap allows 64 passes in all, the first included.
bool VDAGoalManager::CheckGoals() {
  if (disabled_ || current_.empty()) return false;
  // A script run by this check that reports an event lands here again: the check is made once more
  // when the running one ends instead of walking lists the running one is changing.
  if (checkDepth_ > 0) {
    recheck_ = true;
    return false;
  }
  ++checkDepth_;
  bool result = false;
  int passes = 0;
  do {
    recheck_ = false;
    if (RunPass()) result = true;
  } while (recheck_ && ++passes < kMaxChainedPasses);
  --checkDepth_;
  return result;
}

// Moves the stage's goals between the lists, runs one completion script, then updates level,
// widgets, save and stage. The later steps do not use the goal pointers from the walks, since the
// script may have reloaded the goals.
bool VDAGoalManager::RunPass() {
  if (current_.empty()) return false;
  int highest = -1;
  VDAGoal* scripted = nullptr;
  bool moved = false;
  // Walking from the back keeps the index right: an erase shifts only entries already visited. The
  // list is sorted by Level, so with completed goals at 2, 3 and 3 the last one supplies the
  // script.
  for (size_t i = current_.size(); i-- > 0;) {
    VDAGoal* g = current_[i];
    if (!g->IsCompleted() || !ListContains(g, stage_)) continue;
    if (g->Level > highest) {
      highest = g->Level;
      scripted = g;
    }
    current_.erase(current_.begin() + static_cast<std::ptrdiff_t>(i));
    InsertByLevel(g, completed_);
    moved = true;
  }
  // A completed goal of the stage whose conditions no longer hold becomes open again. This does
  // not set `moved`, so a pass with nothing but such returns ends before the level update and the
  // save.
  for (size_t i = completed_.size(); i-- > 0;) {
    VDAGoal* g = completed_[i];
    if (g->IsCompleted() || !ListContains(g, stage_)) continue;
    completed_.erase(completed_.begin() + static_cast<std::ptrdiff_t>(i));
    InsertByLevel(g, current_);
  }
  // One completion script per pass, run once the lists are whole again so that whatever it does
  // (report events, place buildings, reload the goals) meets consistent lists.
  if (scripted) scripted->RunCompletionScript();
  if (!moved) return false;

  // The old level is read before the new one is stored, as the unlocks shown are those between the
  // two. The save comes before CheckStageComplete, which may switch to the next stage.
  const int old = GetPlayerLevelValue();
  const int level = RefreshGoals();
  SetPlayerLevelValue(level);
  host_->SetUILevel(level, true);
  if (old < level) ShowUnlocks(old, level, false);
  host_->UpdateTouristUnlocks();
  host_->SaveToRMS();
  host_->RunScript("RefreshSelectBuildingUI(true,true)");
  FlushUnlocks();
  CheckStageComplete(true);
  return true;
}

// The first open goal of the group has the lowest Level, so the loop stops there. With BaseLevel 2
// and open goals at 4 and 6 the result is 4; with none open it is 2. The caller stores the value.
int VDAGoalManager::RefreshGoals() {
  const VDA_LEVEL_DATA* record = host_->LevelRecord();
  int level = record ? record->BaseLevel : 0;
  for (const VDAGoal* g : current_) {
    if (!g->IsInGroup(groupId_)) continue;
    level = std::max(level, g->Level);
    break;
  }
  LOG_COMMENT("Goals refreshed; player level = " << level);
  LOG_COMMENT("Current goals = " << current_.size());
  LOG_COMMENT("Completed goals = " << completed_.size());
  return level;
}

// With `advance` false this is a mere test. Otherwise a finished stage 1 makes SetGroup look for
// stage 2, and if there is none the level is reported as ended.
bool VDAGoalManager::CheckStageComplete(bool advance) {
  // An empty stage is no finished stage: the level's end is reported once, when its last stage ends.
  if (stage_.empty()) return false;
  int highestLevel = 0;
  int highestStage = -1;
  for (const VDAGoal* g : stage_) {
    if (!g->IsCompleted()) return false;
    highestLevel = std::max(highestLevel, g->Level);
    highestStage = std::max(highestStage, g->StageID);
  }
  if (!advance) return true;
  if (SetGroup(groupName_, highestStage)) {
    const std::vector<VDAGoal*> stage = stage_;
    const uint64_t generation = generation_;
    // A reset may lead to a reload, so the walk uses a copy and stops once the generation changes.
    for (VDAGoal* g : stage) {
      if (generation_ != generation) break;
      g->Reset();
    }
    host_->ShowStageSummary(highestStage);
    return true;
  }
  host_->OnLevelComplete(NextGroupFrom(highestLevel));
  return true;
}

// The list is sorted, so the first match is the nearest later group; an equal Level counts too.
// The running group is not excluded here. An empty result means that no open goal from this Level
// on has a group.
std::string VDAGoalManager::NextGroupFrom(int level) const {
  for (const VDAGoal* g : current_)
    if (g->Level >= level && !g->GroupID.empty()) return g->GroupID;
  return std::string();
}

// Can be asked while the level is still being played, so it takes the group's highest Level from
// both lists and skips the group's own goals in the search.
std::string VDAGoalManager::NextLevel() const {
  if (disabled_ || groupId_ == 0) return std::string();
  int highestLevel = -1;
  for (const std::vector<VDAGoal*>* list : {&current_, &completed_})
    for (const VDAGoal* g : *list)
      if (g->IsInGroup(groupId_)) highestLevel = std::max(highestLevel, static_cast<int>(g->Level));
  if (highestLevel < 0) return std::string();
  // The group's own open goals stand among the later ones until they are met.
  for (const VDAGoal* g : current_)
    if (!g->IsInGroup(groupId_) && g->Level >= highestLevel && !g->GroupID.empty()) return g->GroupID;
  return std::string();
}

// Looks at all stages of the group, unlike CheckStageComplete, and changes nothing. `next` is
// written only when the result is true.
bool VDAGoalManager::LevelGoalsMet(std::string& next) const {
  if (disabled_ || groupId_ == 0) return false;
  for (const VDAGoal* g : current_)
    if (g->IsInGroup(groupId_)) return false;
  int highestLevel = -1;
  for (const VDAGoal* g : completed_) {
    if (!g->IsInGroup(groupId_)) continue;
    // A goal can lose its completion while it still stands in this list, until the next pass moves
    // it back.
    if (!g->IsCompleted()) return false;
    highestLevel = std::max(highestLevel, g->Level);
  }
  if (highestLevel < 0) return false;
  next = NextGroupFrom(highestLevel);
  return true;
}

// Raises the level without moving a goal or saving. The next pass that completes a goal sets the
// level anew from RefreshGoals.
void VDAGoalManager::LevelUp() {
  const int old = GetPlayerLevelValue();
  SetPlayerLevelValue(old + 1);
  host_->SetUILevel(old + 1, true);
  ShowUnlocks(old, old + 1, false);
  host_->UpdateTouristUnlocks();
  host_->RunScript("RefreshSelectBuildingUI(true,true)");
  FlushUnlocks();
}

// A negative level reloads everything from the file. Otherwise goals from that Level up are reset
// and reopened: with 4, a goal at 3 keeps its progress and its list.
void VDAGoalManager::StartNewGoals(int baseLevel) {
  if (disabled_) return;
  if (baseLevel < 0) {
    Reload();
    return;
  }
  const uint64_t generation = generation_;
  const std::vector<VDAGoal*> current = current_;
  for (VDAGoal* g : current) {
    if (generation_ != generation) return;
    if (g->Level >= baseLevel) g->Reset();
  }
  for (size_t i = completed_.size(); i-- > 0;) {
    if (generation_ != generation) return;
    VDAGoal* g = completed_[i];
    if (g->Level < baseLevel) continue;
    g->Reset();
    if (generation_ != generation) return;
    // Removed by pointer, since the reset may have changed the list and the index may no longer
    // fit.
    Remove(g, completed_);
    InsertByLevel(g, current_);
    // Keeps the index inside a list that shrank during the reset: at 5 with two goals left, the
    // walk goes on at index 1.
    i = std::min(i, completed_.size());
  }
  LOG_COMMENT("Start New Goals with base level " << baseLevel);
  LOG_COMMENT("Current goals = " << current_.size());
  LOG_COMMENT("Completed goals = " << completed_.size());
}

// The index runs through the open goals and on into the completed ones: with 3 open, index 4 is
// the second completed goal. False also stands for an unchanged goal, so it does not mark the end
// of the goals.
bool VDAGoalManager::GetGoalInfo(int index, std::string& name, int32_t progress[VDAGoal::kConditions]) const {
  if (index < 0) return false;
  const size_t i = static_cast<size_t>(index);
  const VDAGoal* g = i < current_.size() ? current_[i]
                     : i - current_.size() < completed_.size() ? completed_[i - current_.size()]
                                                               : nullptr;
  if (!g || !g->IsChanged()) return false;
  name = g->Name;
  std::copy(std::begin(g->progress), std::end(g->progress), progress);
  return true;
}

// Searches the open goals alone. A goal completed this way changes lists quietly, with no script,
// level update or save. The erase relies on SetAllProgress leaving current_ as it is.
bool VDAGoalManager::SetGoalProgress(const std::string& name, const int32_t progress[VDAGoal::kConditions]) {
  auto it = std::find_if(current_.begin(), current_.end(),
                         [&](const VDAGoal* g) { return EqualsIgnoreCase(g->Name, name); });
  if (it == current_.end()) return false;
  VDAGoal* g = *it;
  g->SetAllProgress(progress);
  if (g->IsCompleted()) {
    current_.erase(it);
    InsertByLevel(g, completed_);
  }
  return true;
}

std::vector<VDAGoalProgress> VDAGoalManager::SaveProgress() const {
  std::vector<VDAGoalProgress> out;
  const int count = static_cast<int>(current_.size() + completed_.size());
  for (int i = 0; i < count; ++i) {
    VDAGoalProgress p;
    if (GetGoalInfo(i, p.name, p.progress)) out.push_back(std::move(p));
  }
  return out;
}

// The reload puts all goals back among the open ones, where SetGoalProgress looks. Saved names
// that the goal file no longer has are skipped.
void VDAGoalManager::RestoreProgress(const std::vector<VDAGoalProgress>& saved) {
  Reload();
  for (const VDAGoalProgress& p : saved) SetGoalProgress(p.name, p.progress);
}

// Appends without clearing `out`, and the result counts what was already in it. The pointers are
// borrowed and end with the next reload.
int VDAGoalManager::CollectOpenGoals(std::vector<VDAGoal*>& out, bool onlyOpen) const {
  for (VDAGoal* g : stage_)
    if (!onlyOpen || (!g->IsCompleted() && g->IsPrerequisiteDone())) out.push_back(g);
  return static_cast<int>(out.size());
}

// Looks beyond the current stage and group, lowest Level first. A goal that is met but not yet
// moved by a pass is stepped over.
VDAGoal* VDAGoalManager::FirstOpenGoal() const {
  for (VDAGoal* g : current_)
    if (!g->IsCompleted()) return g;
  return nullptr;
}
