// The heads-up display: binding the game screen, the figures, the day medal and dial, the list of
// panels opened over the game and the popup stack.
#include "game/screens/hud.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/services/console/console.h"
#include "engine/core/services/input/input.h"
#include "engine/ui/help/ui_enabler.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_mover.h"
#include "engine/ui/widgets/ui_progress.h"
#include "game/economy/level_data.h"
#include "game/economy/trophies.h"
#include "game/screens/profile_values.h"
#include "game/shell/constants.h"

namespace {

// Runs the in-game display. Load finds the game screen and Bind ties named widgets to slots; after
// that the setters and the per-frame Update write figures into them. Widgets are held as handles
// that may resolve to null, so a missing one is skipped while the rest goes on working. On top sit
// a list of panels opened over the game, each with a closing command, and a stack of popups the
// HUD owns, which may block island input. Commands and popup code can call back in and change
// both, so the closing and popup update walks use copies.
struct SlotBinding {
  VDAUI::Slot slot;
  const char* name;
  int32_t kind;  // the widget type the slot needs, or -1 for any
};

// Names the panel file must use. The captions, tabs and tool buttons are only pointed at by the
// hover help and are looked up there.
const SlotBinding kSlots[] = {
    {VDAUI::kInfoTextBg, "info_txt_bg", -1},
    {VDAUI::kInfoText, "info_txt", -1},
    {VDAUI::kDayCurrentIcon, "daycurrent_icon", -1},
    {VDAUI::kDayCurrentBox, "daycurrent_box", -1},
    {VDAUI::kDayGoalBox, "daygoal_box", ui::kTypeProgress},
    {VDAUI::kDayGoalIcon1, "daygoal_icon_1", -1},
    {VDAUI::kDayGoalIcon2, "daygoal_icon_2", -1},
    {VDAUI::kDayGoalIcon3, "daygoal_icon_3", -1},
    {VDAUI::kGoldAmount, "gold_amount", -1},
    {VDAUI::kWoodAmount, "wood_amount", -1},
    {VDAUI::kCashBg, "cash_bg", -1},
    {VDAUI::kStaffHousekeeping, "staffing_housekeeping_box", -1},
    {VDAUI::kStaffKitchen, "staffing_kitchen_box", -1},
    {VDAUI::kStaffService, "staffing_service_box", -1},
    {VDAUI::kOccupancyBox, "occupancy_box", -1},
    {VDAUI::kFunBox, "fun_box", -1},
    {VDAUI::kRefreshmentBox, "refreshment_box", -1},
    {VDAUI::kEcoBox, "eco_box", -1},
    {VDAUI::kPopularityBox, "popularity_box", -1},
    {VDAUI::kPopulationBox, "population_box", -1},
    {VDAUI::kWorkersBox, "jungles_box", -1},
    {VDAUI::kStoreCap1, "store_cap_progress1", ui::kTypeProgress},
    {VDAUI::kStoreCap2, "store_cap_progress2", ui::kTypeProgress},
    {VDAUI::kScrollLeft, "scrollarrow_left", -1},
    {VDAUI::kScrollRight, "scrollarrow_right", -1},
    {VDAUI::kScrollUp, "scrollarrow_up", -1},
    {VDAUI::kScrollDown, "scrollarrow_down", -1},
    {VDAUI::kGameSpeed, "gamespeed_3", -1},
    {VDAUI::kDayDial, "DAY_DIAL", -1},
    {VDAUI::kGoalUi, "goal_ui", -1},
};
// Compares counts only: a slot added to the enum without a row here stops the build, but a slot
// listed twice in place of another would pass.
static_assert(sizeof(kSlots) / sizeof(kSlots[0]) == VDAUI::kSlotCount, "every slot has a name");

// Indexed by medal_, so a lower number is a better medal.
const char* const kMedalImages[] = {"icon_daygoal_gold", "icon_daygoal_silver", "icon_daygoal_bronze"};
constexpr int32_t kSandboxValue = 33;
constexpr float kCounterRate = 100.0f;

// Widgets of that name below the root, the root included.
int32_t CountNamed(ui::UIWidget* root, const std::string& name) {
  int32_t n = EqualsIgnoreCase(root->GetName(), name) ? 1 : 0;
  for (size_t i = 0; i < root->ChildCount(); ++i) n += CountNamed(root->ChildAt(i), name);
  return n;
}

std::string Plain(int32_t value) { return FormatNumber(value, false); }
std::string Grouped(int32_t value) { return FormatIntWithSeparator(value, ',', 3); }

// The type is checked before the cast, so a null widget or one of another type is ignored.
void SetProgress(ui::UIWidget* widget, float fraction) {
  if (widget && widget->GetTypeNumber() == ui::kTypeProgress) static_cast<ui::UIProgress*>(widget)->SetProgress(fraction);
}

}  // namespace

// Update calls this every frame; unchanged text costs one comparison and leaves the widget alone.
void SetTextIfChanged(ui::UIWidget* widget, const std::string& text) {
  if (widget && widget->GetRawText() != text) widget->SetText(text);
}

// Gives two weights that cross at the middle of the range. With low 20 and high 60 the middle is
// 40: value 30 gives a = 1 and b = 1 - 10/20 = 0.5, value 40 gives 1 and 1, value 50 gives 0.5 and
// 1. At or beyond either end only one weight is left.
GradeWeights GradeColor(float value, float low, float high) {
  GradeWeights w;
  // An empty or reversed range returns the default weights, which also keeps the divisions below
  // from dividing by zero.
  if (high <= low) return w;
  if (value <= low) return GradeWeights{1.0f, 0.0f, 0.0f};
  if (value >= high) return GradeWeights{0.0f, 1.0f, 0.0f};
  const float mid = (low + high) / 2.0f;
  w.a = value < mid ? 1.0f : 1.0f - (value - mid) / (high - mid);
  w.b = value > mid ? 1.0f : 1.0f - (mid - value) / (mid - low);
  w.a = std::clamp(w.a, 0.0f, 1.0f);
  w.b = std::clamp(w.b, 0.0f, 1.0f);
  w.c = 0.0f;
  return w;
}

// False means hidden and not forced. A dial without an image counts as rendered though nothing is
// drawn. The image turns about the centre of the widget's rectangle.
bool VDADialWidget::Render(bool force) {
  if (!force && !visible) return false;
  if (!images[0].HasImage()) return true;
  const math::Vec2 centre = GetPosition() + GetSize() * 0.5f;
  images[0].SetRect(centre, GetSize() * scale, rotation, 1.0f, colour);
  images[0].RenderRotated();
  return true;
}

// ---- popups

ui::UIWidget* VDAUIPopup::HiddenPanel(const std::string& panelName) {
  ui::UIManager& manager = ui::GetUIMan();
  ui::UIWidget* panel = manager.GetPanel(panelName);
  // The file is loaded only if no panel of that name exists yet, so popups opened one after
  // another share the loaded panel. The result is null if loading fails.
  if (!panel) panel = manager.AddPanel("ui/" + panelName + ".ui");
  if (panel) panel->SetIsVisible(false);
  return panel;
}

VDAUIPopup::VDAUIPopup(HudSource* islandIn, const std::string& panelName) : island(islandIn) {
  if (ui::UIWidget* panel = HiddenPanel(panelName)) panel_ = panel->GetHandle();
}

// Hides the panel but leaves it loaded, so the next popup of that name finds it again.
VDAUIPopup::~VDAUIPopup() {
  if (ui::UIWidget* panel = Panel()) panel->SetIsVisible(false);
}

// A popup is finished once it is closing and its panel has no animation left. A panel that no
// longer exists counts as finished too, or the popup could never leave the stack.
bool VDAUIPopup::IsDone() {
  if (!closing) return false;
  ui::UIWidget* panel = Panel();
  return !panel || !panel->HasAnimation();
}

ui::UIMover* VDAUIPopup::ShowWidget(ui::UIWidget* widget, bool fadePanel) {
  ui::UIWidget* panel = Panel();
  if (fadePanel && panel) {
    // Made fully transparent first, so the panel cannot show at full strength before the fade
    // takes over.
    panel->SetColor(0.0f, 0.0f, 0.0f, 0.0f);
    ui::AddUIXFade(panel, 0.0f, 0.5f, math::Vec2(0.0f, 1.0f));
  }
  return widget ? ui::AddUIPartScale(widget, 0.0f, 0.4f, true, kShowEffect) : nullptr;
}

// The reverse of ShowWidget: the fade runs from 1 to 0 and the scaling is told to hide. The mover
// is null when no widget is given.
ui::UIMover* VDAUIPopup::HideWidget(ui::UIWidget* widget, bool fadePanel) {
  ui::UIWidget* panel = Panel();
  if (fadePanel && panel) ui::AddUIXFade(panel, 0.0f, 0.5f, math::Vec2(1.0f, 0.0f));
  return widget ? ui::AddUIPartScale(widget, 0.0f, 0.4f, false, kShowEffect) : nullptr;
}

// ---- the HUD

VDAUI::VDAUI(HudSource* island) : island_(island) {}

VDAUI::~VDAUI() {
  // Existing may return null, so the teardown copes with a UI that has already gone.
  ui::UIManager* manager = ui::UIManager::Existing();
  if (manager) {
    if (ui::UIWidget* button = manager->GetWidget("info_button_bg")) button->SetIsVisible(false);
  }
  if (ui::UIWidget* events = ui::ResolveWidget(eventPanel_)) events->SetIsVisible(false);
  // The panel stays loaded for the next level: its buttons and time line must not reach a deleted HUD
  // or island.
  if (VDAUITimeWidget* timeline = TimeWidget()) timeline->DetachGlade();
  for (const OptionRecord& option : options_)
    if (ui::UIWidget* button = ui::ResolveWidget(option.button)) button->SetEventHandler(14, nullptr);
  for (const EventSlot& slot : eventSlots_)
    if (ui::UIWidget* trigger = ui::ResolveWidget(slot.trigger)) trigger->SetEventHandler(14, nullptr);
  UnbindToolButtons();
  // Panels are hidden without their commands, which would otherwise run script against a level
  // being torn down.
  ClearVisiblePanels(false);
  // Open popups go without their Close: what they would start belongs to a level that is ending.
  popups_.clear();
}

void VDAUI::Load() {
  ui::UIManager& manager = ui::GetUIMan();
  // Looked up by its panel name: the panel file's path never names a panel.
  ui::UIWidget* screen = manager.GetPanel("game_screen");
  if (!screen) {
    screen = manager.AddPanel("ui/game_screen.ui");
    if (screen) {
      // The enabler list is loaded only together with the panel file; a screen kept from an
      // earlier level skips this step.
      UIEnabler& enabler = UIEnabler::Instance();
      enabler.Load("info/enableui.lua", "UIList");
      enabler.SetLevel(-1, true);
    }
  }
  if (screen) {
    screen->SetIsVisible(true);
    gameScreen_ = screen->GetHandle();
    Bind(screen);
  } else {
    LOG_WARNING("The HUD has no panel game_screen: only its counters run");
  }
  if (ui::UIWidget* events = manager.GetPanel("event_building")) {
    eventPanel_ = events->GetHandle();
    manager.PushPanelToBack(events);
    events->SetIsVisible(true);
    BindEventSlots(events);
  }
  blueprintEffect_.Load("effects/blueprint_part.p2d");
  // Both counters start from 0 at each load, so the first SetFunds or SetWood that is not
  // immediate counts up from there.
  gold_.Set(0.0f, kCounterRate, true);
  wood_.Set(0.0f, kCounterRate, true);
  ClearVisiblePanels(false);
}

void VDAUI::Bind(ui::UIWidget* screen) {
  for (const SlotBinding& binding : kSlots) {
    // Cleared before the lookup, so a missing or mistyped widget leaves the slot empty instead of
    // keeping a handle from an earlier bind.
    bound_[binding.slot] = ui::WidgetHandle();
    ui::UIWidget* widget = screen->GetWidgetByName(binding.name);
    if (!widget) continue;
    if (binding.kind >= 0 && widget->GetTypeNumber() != binding.kind) {
      LOG_WARNING("game_screen: " << binding.name << " is a " << widget->GetType() << ", not a "
                                  << ui::UIWidget::GetTypeName(binding.kind) << "; left out");
      continue;
    }
    // The count includes the root and ignores letter case. Duplicates are only reported; the
    // widget found above stays bound.
    const int32_t count = CountNamed(screen, binding.name);
    if (count > 1)
      LOG_WARNING("game_screen has " << count << " widgets named " << binding.name << "; the first is used");
    bound_[binding.slot] = widget->GetHandle();
  }
  // The panel may have stayed loaded since the last level, so every figure is set back before new
  // values arrive.
  if (ui::UIWidget* w = Bound(kInfoTextBg)) w->SetIsVisible(false);
  SetTextIfChanged(Bound(kInfoText), "");
  SetTextIfChanged(Bound(kDayCurrentBox), "");
  if (ui::UIWidget* w = Bound(kDayGoalBox)) {
    SetProgress(w, 0.0f);
    SetTextIfChanged(w, "");
  }
  for (Slot s : {kDayGoalIcon1, kDayGoalIcon2, kDayGoalIcon3})
    if (ui::UIWidget* w = Bound(s)) w->SetIsVisible(false);
  SetTextIfChanged(Bound(kGoldAmount), "");
  SetTextIfChanged(Bound(kWoodAmount), "");
  for (Slot s : {kStaffHousekeeping, kStaffKitchen, kStaffService}) SetTextIfChanged(Bound(s), "0/0");
  for (Slot s : {kOccupancyBox, kFunBox, kRefreshmentBox, kEcoBox, kPopularityBox, kWorkersBox})
    SetTextIfChanged(Bound(s), "0");
  SetTextIfChanged(Bound(kPopulationBox), "0/0");
  for (Slot s : {kStoreCap1, kStoreCap2}) {
    SetProgress(Bound(s), 0.0f);
    SetTextIfChanged(Bound(s), "");
  }
  SetScrollArrows(false, false, false, false);
  if (ui::UIWidget* goals = Bound(kGoalUi)) goals->SetIsVisible(ProfileValue(kSandboxValue) < 1);
  MakeDialFace(screen);
  BindOptions(screen);
  BindPortraits(screen);
  BindInfoPanels(screen);
  // The time line first: it is one of the hover elements.
  MakeTimeWidget();
  BindHoverElements(screen);
  BindToolButtons(screen);
  ClearInfoText();
  RefreshTimeWidget();
}

void VDAUI::MakeDialFace(ui::UIWidget* screen) {
  dialFace_ = ui::WidgetHandle();
  // A face made for an earlier level is found by name and used again, so the images are moved only
  // once.
  ui::UIWidget* face = screen->GetWidgetByName("DAY_DIAL_WIDGET_HELPER");
  ui::UIWidget* dial = Bound(kDayDial);
  if (!face && dial) {
    // The dial keeps its frame; its face images move to a child that turns.
    auto made = std::make_unique<VDADialWidget>(dial, "DAY_DIAL_WIDGET_HELPER");
    made->Create("DAY_DIAL_WIDGET_HELPER", math::Vec2(0.0f, 0.0f), dial->GetSize());
    for (int32_t state = 0; state < 3; ++state) {
      if (!dial->images[state].fileName.empty()) made->SetSkinImage(state, dial->images[state].fileName);
      // Emptied so that the dial does not draw the face a second time, unturned, beneath its
      // child.
      dial->images[state] = ui::UISprite();
    }
    face = made.get();
    // The pointer was taken before ownership moved. If the dial refuses the child, nothing here
    // keeps it alive, so the pointer is dropped.
    if (!dial->AddChild(std::move(made))) face = nullptr;
  }
  if (face) {
    face->SetRotation(0.0f);
    dialFace_ = face->GetHandle();
  }
}

// Here the closing commands do run, because the level goes on while the HUD is hidden.
void VDAUI::Hide() {
  ClearVisiblePanels(true);
  if (ui::UIWidget* screen = GameScreen()) screen->SetIsVisible(false);
  if (ui::UIWidget* events = ui::ResolveWidget(eventPanel_)) events->SetIsVisible(false);
}

void VDAUI::Render() {
  // A popup's Render may push another; the index walk sees it next frame at the latest.
  for (size_t i = 0; i < popups_.size(); ++i) popups_[i]->Render();
  // Drawn after the popups, so the effect lies over them.
  blueprintEffect_.Render(math::Vec2(0.0f, 0.0f), 1.0f);
}

void VDAUI::Update(float dt) {
  blueprintEffect_.Update(dt);
  gold_.Tick(dt);
  wood_.Tick(dt);
  // Shows the moving counter cut to a whole number, so the figure can trail the real funds for a
  // while: 99.9 shows as 99.
  SetTextIfChanged(Bound(kGoldAmount), Grouped(static_cast<int32_t>(gold_.value)));
  SetTextIfChanged(Bound(kWoodAmount), Grouped(static_cast<int32_t>(wood_.value)));
  UpdateDayAndMedal();
  UpdateLodgingBars();
  UpdateDial();
  UpdateEventSlots();
  UpdateWorldAnchoredWidgets();
  UpdateOptionPreview();
  UpdatePopups(dt);
  UpdateHoverHelp(dt);
}

void VDAUI::UpdateWorldAnchoredWidgets() {
  PlaceEventSlots();
  FollowSelection();
}

// Picks the medal from the day and shifts it by pollution. With TimeBonus1 = 10 and TimeBonus2 =
// 15, day 12 starts at silver; pollution at or below PollutionLow lifts it to gold, at or above
// PollutionMax it drops to bronze. In sandbox mode the start is always bronze. Without a level
// record or either day box, nothing changes.
void VDAUI::UpdateDayAndMedal() {
  const VDA_LEVEL_DATA* level = island_ ? island_->LevelRecord() : nullptr;
  ui::UIWidget* dayBox = Bound(kDayCurrentBox);
  if (!level || !dayBox || !Bound(kDayGoalBox)) return;
  // DayCount counts finished days from 0, so the first day shows as 1.
  const int32_t day = island_->DayCount() + 1;
  int32_t medal = kBronze;
  if (ProfileValue(kSandboxValue) < 1) {
    if (day <= level->TimeBonus1)
      medal = kGold;
    else if (day <= level->TimeBonus2)
      medal = kSilver;
  }
  if (dayBox->GetRawText() != Plain(day)) {
    dayBox->SetText(Plain(day));
    LOG_COMMENT("The HUD shows day " << day);
  }
  const int32_t pollution = island_->PollutionFigure();
  if (pollution <= level->PollutionLow)
    medal -= 1;
  else if (pollution >= level->PollutionMax)
    medal += 1;
  // Keeps the shifted medal within the image table, whose index it becomes below.
  medal_ = std::clamp(medal, static_cast<int32_t>(kGold), static_cast<int32_t>(kBronze));
  const Slot icons[] = {kDayGoalIcon1, kDayGoalIcon2, kDayGoalIcon3};
  for (int32_t k = 0; k < 3; ++k) {
    ui::UIWidget* icon = Bound(icons[k]);
    if (!icon) continue;
    // The better the medal, the more icons show: index 0 shows all three, index 2 only the first.
    icon->SetIsVisible(k < 3 - medal_);
    if (icon->images[0].fileName != kMedalImages[medal_]) icon->SetSkinImage(0, kMedalImages[medal_]);
  }
}

void VDAUI::UpdateLodgingBars() {
  ui::UIWidget* bar1 = Bound(kStoreCap1);
  ui::UIWidget* bar2 = Bound(kStoreCap2);
  if (!bar1 || !bar2 || !island_) return;
  const int32_t capacity = island_->LodgingCapacity();
  // Without capacity there is nothing to divide by, so both bars stay as they were.
  if (capacity <= 0) return;
  const int32_t population = island_->Population();
  // Population 30 of 40 fills 0.75 of the bar; above capacity the bar stays full while the text
  // still gives the true numbers.
  SetProgress(bar1, std::min(1.0f, static_cast<float>(population) / static_cast<float>(capacity)));
  // The second bar is kept empty and only carries the text.
  SetProgress(bar2, 0.0f);
  SetTextIfChanged(bar2, Plain(population) + "/" + Plain(capacity));
}

// The face turns from 60 degrees at the start of the day through 0 at midday to -60 at its end:
// with a day length of 200, time 50 gives 60 - 120 * 0.25 = 30. While newDay is set, this method
// leaves the face alone.
void VDAUI::UpdateDial() {
  ui::UIWidget* face = ui::ResolveWidget(dialFace_);
  if (!face || newDay || !island_) return;
  const VDAConstants& constants = GetConstant();
  const float dayLength =
      static_cast<float>(constants.GetInt("TimeUnit")) * static_cast<float>(constants.GetInt("DayUnits"));
  if (dayLength > 0.0f) face->SetRotation(60.0f - 120.0f * (island_->TimeOfDay() / dayLength));
}

// The trophies and option buttons follow the new amount at once; only the number on screen runs
// towards it, unless immediate is set. An unchanged amount triggers neither.
void VDAUI::SetFunds(int32_t amount, bool immediate) {
  gold_.target = static_cast<float>(amount);
  if (immediate) gold_.value = gold_.target;
  if (amount != lastFunds_) {
    ++fundsChanges_;
    GetTrophies().SetDirty();
    lastFunds_ = amount;
    RefreshAllOptionButtons(amount);
  }
  lastFunds_ = amount;
  if (immediate) SetTextIfChanged(Bound(kGoldAmount), Grouped(amount));
}

void VDAUI::SetWood(int32_t amount, bool immediate) {
  wood_.target = static_cast<float>(amount);
  if (immediate) {
    wood_.value = wood_.target;
    SetTextIfChanged(Bound(kWoodAmount), Grouped(amount));
  }
}

void VDAUI::SetFunText(int32_t value) { SetTextIfChanged(Bound(kFunBox), Plain(value)); }
void VDAUI::SetRefreshmentText(int32_t value) { SetTextIfChanged(Bound(kRefreshmentBox), Plain(value)); }
void VDAUI::SetPopularityText(int32_t value) { SetTextIfChanged(Bound(kPopularityBox), Plain(value)); }

void VDAUI::SetEcoValue(int32_t value) {
  ui::UIWidget* box = Bound(kEcoBox);
  if (!box) return;
  SetTextIfChanged(box, Plain(value));
  const VDA_LEVEL_DATA* level = island_ ? island_->LevelRecord() : nullptr;
  if (!level) return;
  const GradeWeights w =
      GradeColor(static_cast<float>(value), static_cast<float>(level->PollutionLow), static_cast<float>(level->PollutionMax));
  // The second weight goes to red and the first to green, so pollution at PollutionLow shows
  // green, the middle of the range yellow and PollutionMax red.
  box->SetTextColor(w.b, w.a, w.c, 1.0f);
}

void VDAUI::SetPopulationAndOccupancy(int32_t population, int32_t capacity) {
  SetTextIfChanged(Bound(kPopulationBox), Plain(population));
  SetTextIfChanged(Bound(kOccupancyBox), Plain(capacity));
}

// Shows demand before supply and colours the balance: 5/4 is red for a shortage, 4/4 yellow with
// nothing to spare, 3/4 white.
void VDAUI::SetStaffing(Slot slot, int32_t demand, int32_t supply) {
  ui::UIWidget* box = Bound(slot);
  if (!box) return;
  SetTextIfChanged(box, Plain(demand) + "/" + Grouped(supply));
  if (demand > supply)
    box->SetTextColor(1.0f, 0.0f, 0.0f, 1.0f);
  else if (demand == supply)
    box->SetTextColor(1.0f, 1.0f, 0.0f, 1.0f);
  else
    box->SetTextColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void VDAUI::SetHousekeepingStaffing(int32_t demand, int32_t supply) { SetStaffing(kStaffHousekeeping, demand, supply); }
void VDAUI::SetKitchenStaffing(int32_t demand, int32_t supply) { SetStaffing(kStaffKitchen, demand, supply); }
void VDAUI::SetServiceStaffing(int32_t demand, int32_t supply) { SetStaffing(kStaffService, demand, supply); }

void VDAUI::SetJunglesText(int32_t count) { SetTextIfChanged(Bound(kWorkersBox), count > 0 ? Plain(count) : "0"); }

void VDAUI::SetLevelName(const std::string& text) {
  ui::UIWidget* screen = GameScreen();
  // The level name has no slot, so it is looked up by name at each call; a missing screen or
  // widget is skipped.
  if (ui::UIWidget* name = screen ? screen->GetWidgetByName("level_name") : nullptr) SetTextIfChanged(name, text);
}

void VDAUI::SetScrollArrows(bool left, bool right, bool up, bool down) {
  const std::pair<Slot, bool> arrows[] = {{kScrollLeft, left}, {kScrollRight, right}, {kScrollUp, up}, {kScrollDown, down}};
  for (const auto& [slot, shown] : arrows)
    if (ui::UIWidget* w = Bound(slot)) w->SetIsVisible(shown);
}

// Only index 2 gets the four-times images; every other index gets the normal set. The name parts
// join into image names such as btn_fourtimes_up.
void VDAUI::UpdateGameSpeedButton(int32_t speedIndex) {
  const char* kind = speedIndex == 2 ? "btn_fourtimes_" : "btn_normal_";
  SetGameSpeedButton(std::string(kind) + "up", std::string(kind) + "over", std::string(kind) + "down",
                     "GetGlade():ToggleGameSpeed()");
}

void VDAUI::SetGameSpeedButton(const std::string& up, const std::string& over, const std::string& down,
                               const std::string& clickScript) {
  ui::UIWidget* button = Bound(kGameSpeed);
  if (!button) return;
  const std::string* images[] = {&up, &over, &down};
  for (int32_t state = 0; state < 3; ++state) button->SetSkinImage(state, *images[state]);
  button->SetEventScript(ui::kEventLmbRelease, clickScript);
}

// ---- visible panels

void VDAUI::AddVisiblePanel(const std::string& name, const std::string& command, bool modal) {
  // A panel already listed, whatever the letter case, is not added again and keeps its first
  // command and modal flag, but the modal panels are still raised below.
  const bool listed = std::any_of(visible_.begin(), visible_.end(),
                                  [&](const VisiblePanel& e) { return EqualsIgnoreCase(e.name, name); });
  if (!listed) {
    ui::UIWidget* panel = ui::GetUIMan().GetPanel(name);
    if (!panel) {
      // A modal entry for nothing would pause the island with nothing on screen to close.
      LOG_WARNING("AddVisiblePanel: no panel named " << name << " is loaded; not listed");
      return;
    }
    visible_.push_back(VisiblePanel{panel->GetHandle(), name, command, modal});
    if (modal) modalListed_ = true;
  }
  RaiseVisiblePanels();
}

void VDAUI::RemoveVisiblePanel(const std::string& name) {
  // Closing commands may call back here while the list is being cleared; the entries are already
  // out of the list then, so there is nothing to remove.
  if (clearing_) return;
  for (size_t i = visible_.size(); i-- > 0;) {
    if (!EqualsIgnoreCase(visible_[i].name, name)) continue;
    const bool wasModal = visible_[i].modal;
    visible_.erase(visible_.begin() + static_cast<ptrdiff_t>(i));
    // Another modal panel may still be open, so the flag is worked out again from the remaining
    // entries instead of simply being cleared.
    if (wasModal)
      modalListed_ = std::any_of(visible_.begin(), visible_.end(), [](const VisiblePanel& e) { return e.modal; });
    return;
  }
}

void VDAUI::ClearVisiblePanels(bool runCommands) {
  // The list is taken out before any command runs: a command may list panels again (they stay
  // listed), remove one (ignored while clearing) or open a popup, and the walk is over a copy.
  std::vector<VisiblePanel> closing;
  closing.swap(visible_);
  // Saved and put back instead of set to false, so a command that itself clears the list does not
  // lift the guard for the outer call.
  const bool wasClearing = clearing_;
  clearing_ = true;
  modalListed_ = false;
  if (runCommands) {
    // Newest first, so panels close in the reverse of the order they were opened.
    for (size_t i = closing.size(); i-- > 0;) {
      if (!closing[i].command.empty())
        if (console::Console* console = console::Console::Active()) console->Do(closing[i].command);
      // Resolved after the command ran, since the command may have removed the panel; one that is
      // still there is hidden whatever the command did.
      if (ui::UIWidget* panel = ui::ResolveWidget(closing[i].panel)) panel->SetIsVisible(false);
    }
  } else {
    for (const VisiblePanel& entry : closing)
      if (ui::UIWidget* panel = ui::ResolveWidget(entry.panel)) panel->SetIsVisible(false);
  }
  clearing_ = wasClearing;
  // Commands may have listed new modal panels meanwhile, so the flag comes from the list as it now
  // stands.
  modalListed_ = std::any_of(visible_.begin(), visible_.end(), [](const VisiblePanel& e) { return e.modal; });
}

// Modal panels are pushed to the front in list order, so the one opened last ends up on top.
void VDAUI::RaiseVisiblePanels() {
  std::vector<ui::WidgetHandle> modal;
  for (const VisiblePanel& entry : visible_)
    if (entry.modal) modal.push_back(entry.panel);
  ui::UIManager& manager = ui::GetUIMan();
  for (const ui::WidgetHandle& handle : modal)
    if (ui::UIWidget* panel = ui::ResolveWidget(handle)) manager.PushPanelToFront(panel);
}

// ---- popups

void VDAUI::PushPopup(std::unique_ptr<VDAUIPopup> popup) {
  if (!popup) return;
  VDAUIPopup* raw = popup.get();
  // The popup joins the stack before Open runs, so Open may already find it there or finish it.
  popups_.push_back(std::move(popup));
  raw->Open();
  // Open runs the popup's own code, which may push or finish popups: look it up again.
  if (std::none_of(popups_.begin(), popups_.end(), [raw](const auto& p) { return p.get() == raw; })) return;
  if (!raw->LetsIslandInput()) {
    // A blocking popup stops island input and drops the current brush, so no half-placed action
    // waits behind it.
    islandInput_ = false;
    if (island_) island_->ClearBrush();
  }
}

// Works on a copy of the stack and looks each popup up before clicking it, because an earlier
// click may have removed it. A popup pushed by a click is not in the copy, so the same press does
// not reach it.
void VDAUI::ClickPopups(const math::Vec2& point) {
  std::vector<VDAUIPopup*> open;
  for (const auto& p : popups_) open.push_back(p.get());
  for (VDAUIPopup* popup : open)
    if (std::any_of(popups_.begin(), popups_.end(), [popup](const auto& p) { return p.get() == popup; }))
      popup->Click(point);
}

void VDAUI::UpdatePopups(float dt) {
  if (popups_.empty()) return;
  bool closedBlocking = false;
  // Update and Close may push popups: the walk is over the ones open now, each looked up again
  // before it is touched, and a finished one leaves the stack before its Close runs.
  std::vector<VDAUIPopup*> open;
  for (const auto& p : popups_) open.push_back(p.get());
  // Runs from the top of the stack down, so the newest popup updates and closes first.
  for (size_t i = open.size(); i-- > 0;) {
    auto it = std::find_if(popups_.begin(), popups_.end(), [&](const auto& p) { return p.get() == open[i]; });
    if (it == popups_.end()) continue;
    VDAUIPopup* popup = it->get();
    popup->Update(dt);
    // Update may have grown or shrunk the vector, which makes the old iterator invalid, so the
    // search is repeated before IsDone is asked.
    it = std::find_if(popups_.begin(), popups_.end(), [&](const auto& p) { return p.get() == popup; });
    if (it == popups_.end() || !popup->IsDone()) continue;
    // Ownership moves out before the erase, so the popup lives through its Close and is destroyed
    // at the end of this loop step.
    std::unique_ptr<VDAUIPopup> done = std::move(*it);
    popups_.erase(it);
    if (!done->LetsIslandInput()) closedBlocking = true;
    done->Close();
  }
  if (closedBlocking) {
    // Input returns only when a blocking popup has closed and none of those left blocks, counting
    // any that a Close has just pushed.
    islandInput_ = std::all_of(popups_.begin(), popups_.end(), [](const auto& p) { return p->LetsIslandInput(); });
  }
}
