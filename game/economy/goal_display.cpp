// What the goal manager shows: the HUD's goal lines, the panels "goalcurrent" and "goallist" that
// scripts fill on demand, the debug overlay, and the notices of buildings and consultants a higher
// player level unlocks.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/render/font/font_manager.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_checkbox.h"
#include "game/tables/building_data.h"
#include "game/tables/building_sprites.h"
#include "game/economy/consultant_data.h"
#include "game/economy/economy_hooks.h"
#include "game/economy/goals.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"

namespace {

// The name of building type 13, which the goals share no header with.
constexpr const char* kRemovableType = "removable";
constexpr int kUnlockSound = 30;  // "event_unlock"
// Row n reads index n - 1 of a goal's targets and progress, so this must not exceed the length of
// those arrays.
constexpr int kCurrentRows = 4;
constexpr int kListRows = 10;

// One list for the whole program: announced buildings wait here until their buttons are lit.
std::vector<std::string>& Pending() {
  static std::vector<std::string> pending;
  return pending;
}

std::string Number(int n) { return FormatNumber(n, false); }

// Sets the text only when it changed, so that a refresh each frame costs no text layout.
void SetText(ui::UIWidget* widget, const std::string& text) {
  if (widget && widget->GetRawText() != text) widget->SetText(text);
}

// A widget that must be a check box: anything else is logged once per name and skipped.
ui::UICheckBox* AsCheckBox(ui::UIWidget* widget) {
  if (!widget) return nullptr;
  if (widget->GetTypeNumber() == ui::kTypeCheckBox) return static_cast<ui::UICheckBox*>(widget);
  static std::vector<std::string> warned;
  if (std::find(warned.begin(), warned.end(), widget->GetName()) == warned.end()) {
    warned.push_back(widget->GetName());
    LOG_WARNING("Goal display: " << widget->GetName() << " is a " << widget->GetType() << ", not a checkbox; skipped");
  }
  return nullptr;
}

// Removable buildings never pass. Unless all is set, a building must also have upgrade depth 0, so
// those further up an upgrade chain are not announced.
bool PassesUnlockTests(const VDA_BUILDING_DATA& record, bool all) {
  return !IsRemovableBuilding(record.Name) && (all || GetBuildingData().GetUpgradeDepth(record.Name) == 0);
}

std::string UpperKey(std::string key) {
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return key;
}

// Gives the text key or description that names condition i of the goal in its row. Type conditions
// are built into keys, so "shop" becomes BUILDING_TYPE_SHOP, while named buildings and resources
// use their table's description. A goal type not listed, or a resource that is not found, gives
// "_ERROR".
std::string ConditionLabel(const VDAGoal& goal, int i) {
  const std::string& condition = goal.Condition[i];
  switch (goal.type) {
    case kGoalBuildings:
      return "BUILDINGS_CONSTRUCTED";
    case kGoalBuildingType:
    case kGoalBuildNewType:
    case kGoalDemolishType:
      return UpperKey("BUILDING_TYPE_" + condition);
    // A connection pairs a named building with another building, or with a kind of them.
    case kGoalConnectType:
      if (i == 1) return UpperKey("BUILDING_TYPE_" + condition);
      return GetBuildingData().GetDesc(condition);
    case kGoalBuildingName:
    case kGoalBuildNewName:
    case kGoalDemolishName:
    case kGoalConnection:
      return GetBuildingData().GetDesc(condition);
    case kGoalStatistics:
      return UpperKey("GOAL_STAT_" + condition);
    case kGoalWorkers:
      return "WORKERS_HIRED";
    case kGoalPlants:
      return "PLANTS_GROWN";
    case kGoalTourists:
      return "TOURISTS_TXT";
    case kGoalItemSale:
    case kGoalPlantType:
    case kGoalResource: {
      const VDAResourceData* entry = GetResource().FindEntry(condition);
      return entry ? entry->Desc : "_ERROR";
    }
    default:
      return "_ERROR";
  }
}

}  // namespace

bool IsRemovableBuilding(const std::string& name) {
  const VDA_BUILDING_DATA* record = GetBuildingData().Find(name);
  // A name without a record, or a record without a type, counts as removable too, which keeps it
  // out of the unlock notices.
  if (!record || record->Type.empty()) return true;
  return EqualsIgnoreCase(record->Type, kRemovableType);
}

void VDAGoalManager::BindGoalHud() {
  // Emptied first, so a missing screen or widget leaves an empty handle and not one from an
  // earlier binding.
  goalText_.fill(ui::WidgetHandle());
  goalCheck_.fill(ui::WidgetHandle());
  ui::UIManager* manager = ui::UIManager::Existing();
  ui::UIWidget* screen = manager ? manager->GetPanel("game_screen") : nullptr;
  if (!screen) return;
  if (ui::UIWidget* title = screen->GetWidgetByName("goal_title")) {
    SetText(title, "");
    goalText_[0] = title->GetHandle();
  }
  for (int n = 1; n <= kGoalLines; ++n) {
    if (ui::UIWidget* text = screen->GetWidgetByName("goal_" + Number(n) + "_txt")) {
      SetText(text, "");
      goalText_[static_cast<size_t>(n)] = text->GetHandle();
    }
    // Only widgets that passed the type test are stored, and RefreshGoalHUD relies on that when it
    // casts the resolved widget without testing it again.
    if (ui::UICheckBox* check = AsCheckBox(screen->GetWidgetByName("goal_" + Number(n) + "_check"))) {
      check->SetIsActive(false);
      check->SetIsVisible(false);
      goalCheck_[static_cast<size_t>(n - 1)] = check->GetHandle();
    }
  }
}

// Rewrites the title and every line from the current stage. Goals whose prerequisite is not met
// are passed over without leaving a gap, so the second line may show the third goal of the stage.
void VDAGoalManager::RefreshGoalHUD() {
  SetText(ui::ResolveWidget(goalText_[0]), groupId_ != 0 ? MakeTextKey("GOALS_" + groupName_, true) : std::string());
  std::vector<const VDAGoal*> shown;
  for (const VDAGoal* g : stage_)
    if (g->IsPrerequisiteDone() && static_cast<int>(shown.size()) < kGoalLines) shown.push_back(g);
  // Runs over all lines and not just the goals shown, so that lines left from a longer stage are
  // blanked and their check boxes hidden.
  for (int row = 0; row < kGoalLines; ++row) {
    const VDAGoal* goal = row < static_cast<int>(shown.size()) ? shown[static_cast<size_t>(row)] : nullptr;
    SetText(ui::ResolveWidget(goalText_[static_cast<size_t>(row + 1)]), goal ? goal->GetDesc() : std::string());
    if (auto* check = static_cast<ui::UICheckBox*>(ui::ResolveWidget(goalCheck_[static_cast<size_t>(row)]))) {
      check->SetIsVisible(goal != nullptr);
      if (goal) check->SetChecked(goal->IsCompleted());
    }
  }
}

// Fills the panel with the first open goal and one row for each of its conditions. With no open
// goal the title is emptied, the long text says so and all rows are hidden.
void VDAGoalManager::RefreshCurrentGoalUI() {
  ui::UIManager* manager = ui::UIManager::Existing();
  ui::UIWidget* panel = manager ? manager->GetPanel("goalcurrent") : nullptr;
  if (!panel) return;
  const VDAGoal* goal = FirstOpenGoal();
  SetText(panel->GetWidgetByName("goal_title"), goal ? goal->GetDesc() : std::string());
  // The long text is keyed by the goal's own text key, not by its title as shown: a title with its
  // count filled in ("Build 2 stall(s)") names no key.
  SetText(panel->GetWidgetByName("goal_desc"), goal ? "LONGDESC_" + goal->Desc : std::string("NO_CURRENT_GOAL"));
  for (int n = 1; n <= kCurrentRows; ++n) {
    const std::string row = "itemlist_" + Number(n);
    ui::UIWidget* rowWidget = panel->GetWidgetByName(row);
    if (!rowWidget) continue;
    const int i = n - 1;
    // A target below 1 marks an unused condition; its row is hidden, though a later row may still
    // be shown.
    if (!goal || goal->target[i] < 1) {
      rowWidget->SetIsVisible(false);
      continue;
    }
    rowWidget->SetIsVisible(true);
    SetText(panel->GetWidgetByName(row + "_text"), ConditionLabel(*goal, i));
    // Progress 3 of 5 reads 3/5; at 5 or more the row shows the text for a met condition.
    SetText(panel->GetWidgetByName(row + "_progress"), goal->progress[i] < goal->target[i]
                                                           ? Number(goal->progress[i]) + "/" + Number(goal->target[i])
                                                           : std::string("GOAL_CONDITION_MET"));
  }
}

// Lists the goals whose level lies within the running level's range, completed ones first and then
// the current ones, until the ten rows are used up. It needs both the level record and the panel
// and changes nothing without them.
void VDAGoalManager::RefreshGoalListUI() {
  const VDA_LEVEL_DATA* level = host_->LevelRecord();
  ui::UIManager* manager = ui::UIManager::Existing();
  ui::UIWidget* panel = manager ? manager->GetPanel("goallist") : nullptr;
  if (!level || !panel) return;
  const int lo = level->BaseLevel;
  const int hi = level->MaxGoalLevel;
  // Every goal the HUD lists (the stage's, its prerequisite met) is named, not only the first: a
  // stage sets several at once, and the list must not call "locked" what the HUD asks for.
  auto named = [&](const VDAGoal* goal) { return ListContains(goal, stage_) && goal->IsPrerequisiteDone(); };
  int row = 1;
  // Writes one goal to the next free row and moves on. Both loops share the row counter and test
  // it before each call, so a long completed list can leave no room for current goals.
  auto fill = [&](const VDAGoal* goal, bool done) {
    const std::string name = "itemlist_" + Number(row);
    if (ui::UIWidget* w = panel->GetWidgetByName(name)) w->SetIsVisible(true);
    if (ui::UICheckBox* box = AsCheckBox(panel->GetWidgetByName(name + "_checkbox"))) {
      box->SetChecked(done);
      box->SetIsActive(false);
    }
    SetText(panel->GetWidgetByName(name + "_desc"), done || named(goal) ? goal->GetDesc() : std::string("LOCKED_GOAL"));
    ++row;
  };
  for (const VDAGoal* g : completed_)
    if (row <= kListRows && g->Level >= lo && g->Level <= hi) fill(g, true);
  for (const VDAGoal* g : current_)
    if (row <= kListRows && g->Level >= lo && g->Level <= hi) fill(g, false);
  // Starts at the first row not filled, hiding what an earlier, longer list left visible.
  for (; row <= kListRows; ++row)
    if (ui::UIWidget* w = panel->GetWidgetByName("itemlist_" + Number(row))) w->SetIsVisible(false);
}

const VDAGoal* VDAGoalManager::GoalOfLine(int n) const {
  if (n < 0) return nullptr;
  int line = 0;
  for (const VDAGoal* goal : stage_) {
    if (!goal->IsPrerequisiteDone()) continue;
    if (line++ == n) return goal;
  }
  const VDAGoal* last = stage_.empty() ? nullptr : stage_.back();
  return last && last->IsPrerequisiteDone() ? last : nullptr;
}

// Gives the player level, then one line per current goal with its level, a star when it is
// completed, its description and its four progress values.
std::vector<std::string> VDAGoalManager::DebugLines() const {
  std::vector<std::string> lines;
  char line[512];
  std::snprintf(line, sizeof(line), "CURRENT PLAYER LEVEL: %d", GetPlayerLevelValue());
  lines.emplace_back(line);
  for (const VDAGoal* g : current_) {
    // snprintf cuts a long description at the buffer's end, so such a line may lose its progress
    // figures but never overruns.
    std::snprintf(line, sizeof(line), "%d%s\t%s\t%d / %d / %d / %d", static_cast<int>(g->Level),
                  g->IsCompleted() ? "*) " : ") ", g->GetDesc().c_str(), static_cast<int>(g->progress[0]),
                  static_cast<int>(g->progress[1]), static_cast<int>(g->progress[2]), static_cast<int>(g->progress[3]));
    lines.emplace_back(line);
  }
  return lines;
}

void VDAGoalManager::Render() {
  if (disabled_ || !debugOverlay_) return;
  const std::vector<std::string> lines = DebugLines();
  float y = 0.05f;
  for (const std::string& line : lines) {
    // A Desc holding '%' is text, not a format.
    FontManager::Instance().Print(math::Vec2(0.05f, y), "%s", line.c_str());
    y += 0.025f;
  }
}

std::string VDAGoalManager::GetCurrentGoalName() const {
  // FirstOpenGoal is not asked while the manager is disabled; the name is then empty, as it is
  // when no goal is open.
  const VDAGoal* goal = disabled_ ? nullptr : FirstOpenGoal();
  return goal ? goal->Name : std::string();
}

std::string VDAGoalManager::GetCurrentGoalDesc() const {
  const VDAGoal* goal = disabled_ ? nullptr : FirstOpenGoal();
  return goal ? goal->GetDesc() : std::string();
}

// Gives a reference to the shared list itself, so its contents change with the next ShowUnlocks or
// FlushUnlocks; copy it to keep the names.
const std::vector<std::string>& VDAGoalManager::PendingUnlocks() { return Pending(); }

// Posts a notice for each building and consultant gained between the two player levels, and queues
// the buildings' names until FlushUnlocks lights their buttons.
void VDAGoalManager::ShowUnlocks(int oldLevel, int newLevel, bool all) {
  // Names from an earlier level rise that were not flushed yet are dropped here.
  Pending().clear();
  bool announced = false;
  std::vector<const VDA_BUILDING_DATA*> records;
  GetBuildingData().CollectByLevel(records, oldLevel + 1, newLevel);
  for (const VDA_BUILDING_DATA* record : records) {
    if (!PassesUnlockTests(*record, all)) continue;
    const std::string text = WideToUtf8(JoinTexts("UNLOCKED_BUILDING", record->Desc, true));
    Pending().push_back(record->Name);
    host_->PostNotice("info", text, GetBuildingSprites().GetIcon(record->Name));
    announced = true;
  }
  for (const auto& consultant : GetConsultantData().Records()) {
    // The old level is excluded and the new one included: going from 3 to 5 announces consultants
    // of levels 4 and 5.
    if (consultant->MinLevel <= oldLevel || consultant->MinLevel > newLevel) continue;
    const std::string text = WideToUtf8(JoinTexts("UNLOCKED_CONSULTANT", ConsultantNameKey(*consultant), true));
    host_->PostNotice("info", text, consultant->Icon);
    announced = true;
  }
  // One sound for the whole batch, however many notices were posted, and none when nothing was
  // unlocked.
  if (announced) host_->QueueSound(kUnlockSound);
}

void VDAGoalManager::FlushUnlocks() {
  // Works on a copy and empties the list before calling the host, so a host call that changes the
  // list cannot disturb this loop.
  const std::vector<std::string> names = Pending();
  Pending().clear();
  for (const std::string& name : names) host_->HighlightOptionButton(name);
}

// Applies the same tests as ShowUnlocks but only gathers names: it adds to what the caller's list
// already holds and posts no notice.
void VDAGoalManager::CollectUnlocks(std::vector<std::string>& names, int minLevel, int maxLevel, bool all) {
  std::vector<const VDA_BUILDING_DATA*> records;
  GetBuildingData().CollectByLevel(records, minLevel, maxLevel);
  for (const VDA_BUILDING_DATA* record : records)
    if (PassesUnlockTests(*record, all)) names.push_back(record->Name);
}

// Finds the lowest and highest level among the stage's open goals in the current group, then
// collects the buildings of that whole range. Open goals of levels 4 and 6 therefore bring in
// level 5 too.
void VDAGoalManager::CollectStageUnlocks(std::vector<std::string>& names, int stage, bool all) const {
  int lo = 999999;
  int hi = -1;
  bool matched = false;
  for (const VDAGoal* g : current_) {
    if (!g->IsInGroup(groupId_)) {
      // Once a goal has matched, the first goal of another group ends the search, which relies on
      // a group's goals standing together in current_.
      if (matched) break;
      continue;
    }
    if (g->StageID != stage || g->IsCompleted()) continue;
    matched = true;
    lo = std::min(lo, static_cast<int>(g->Level));
    hi = std::max(hi, static_cast<int>(g->Level));
  }
  // hi is still -1 when no open goal matched, and the caller's list is then left untouched.
  if (hi >= 0) CollectUnlocks(names, lo, hi, all);
}
