// Hover help: the hover text names the HUD element or map object under the pointer, and a second's
// rest on a HUD element asks the advisor to explain it. The same hit test tells the island whether
// the pointer is on the HUD, so that a click there never acts on the map below.
#include "engine/render/graphics.h"
#include "game/screens/hud.h"

namespace {

constexpr int32_t kClickEvent = 8;
constexpr int32_t kReleaseEvent = 14;
// Map-object kinds whose hover text differs: trash is cleared by a click.
constexpr int32_t kObjectTrash = 1;
constexpr float kRestBeforeAdvice = 1.0f;

enum InfoPanel : int32_t { kInfoBuilding = 0, kInfoTourist = 1 };

struct HoverRow {
  const char* widget;
  const char* tooltip;
  const char* advisor;
  int32_t onlyWith;
};

// After the build options and the building tabs, in the order the hit test tries them.
const HoverRow kHoverRows[] = {
    {"BuildRoadBtn", "TOOLTIP_BUTTON_ROAD", "ADVISOR_BUTTON_ROAD", -1},
    {"DemolishBuildingBtn", "TOOLTIP_BUTTON_DEMOLISH", "ADVISOR_BUTTON_DEMOLISH", -1},
    {"ClearRoadBtn", "TOOLTIP_BUTTON_CLEAR_ROAD", "ADVISOR_BUTTON_CLEAR_ROAD", -1},
    {"ConsultantsBtn", "TOOLTIP_BUTTON_CONSULTANT", "ADVISOR_BUTTON_CONSULTANT", -1},
    {"PlantJungle", "TOOLTIP_BUTTON_JUNGLE", "ADVISOR_BUTTON_JUNGLE", -1},
    {"Plants", "TOOLTIP_BUTTON_PLANTS", "ADVISOR_BUTTON_PLANTS", -1},
    {"UpgradesBtn", "TOOLTIP_BUTTON_UPGRADES", "ADVISOR_BUTTON_UPGRADES", -1},
    {"info_eco_icon", "TOOLTIP_ICON_INFO_ECO", "ADVISOR_ICON_INFO_ECO", kInfoBuilding},
    {"info_occupancy_icon", "TOOLTIP_ICON_INFO_OCCUPANCY", "ADVISOR_ICON_INFO_OCCUPANCY", kInfoBuilding},
    {"info_fun_icon", "TOOLTIP_ICON_INFO_FUN", "ADVISOR_ICON_INFO_FUN", kInfoBuilding},
    {"info_refreshment_icon", "TOOLTIP_ICON_INFO_REFRESHMENT", "ADVISOR_ICON_INFO_REFRESHMENT", kInfoBuilding},
    {"info_worker_icon", "TOOLTIP_ICON_INFO_WORKERS", "ADVISOR_ICON_INFO_WORKERS", kInfoBuilding},
    {"tourist_fun_icon", "TOOLTIP_ICON_TOURIST_FUN", "ADVISOR_ICON_TOURIST_FUN", kInfoTourist},
    {"tourist_dissatisfaction_icon", "TOOLTIP_ICON_TOURIST_DISSATISFACTION", "ADVISOR_ICON_TOURIST_DISSATISFACTION",
     kInfoTourist},
    {"tourist_fatigue_icon", "TOOLTIP_ICON_TOURIST_FATIGUE", "ADVISOR_ICON_TOURIST_FATIGUE", kInfoTourist},
    {"tourist_refreshment_icon", "TOOLTIP_ICON_TOURIST_REFRESHMENT", "ADVISOR_ICON_TOURIST_REFRESHMENT", kInfoTourist},
    {"tourist_waste_icon", "TOOLTIP_ICON_TOURIST_TRASH", "ADVISOR_ICON_TOURIST_TRASH", kInfoTourist},
    {"daycurrent_icon", "TOOLTIP_ICON_DAYCURRENT", "ADVISOR_ICON_DAYCURRENT", -1},
    {"daygoal_icon_1", "TOOLTIP_ICON_DAYGOAL", "ADVISOR_ICON_DAYGOAL", -1},
    {"daygoal_icon_2", "TOOLTIP_ICON_DAYGOAL", "ADVISOR_ICON_DAYGOAL", -1},
    {"daygoal_icon_3", "TOOLTIP_ICON_DAYGOAL", "ADVISOR_ICON_DAYGOAL", -1},
    {"occupancy_txt", "TOOLTIP_ICON_OCCUPANCY", "ADVISOR_ICON_OCCUPANCY", -1},
    {"fun_txt", "TOOLTIP_ICON_FUN", "ADVISOR_ICON_FUN", -1},
    {"refreshment_txt", "TOOLTIP_ICON_REFRESHMENT", "ADVISOR_ICON_REFRESHMENT", -1},
    {"population_txt", "TOOLTIP_ICON_POPULATION", "ADVISOR_ICON_POPULATION", -1},
    {"eco_txt", "TOOLTIP_ICON_ECO", "ADVISOR_ICON_ECO", -1},
    {"jungles_txt", "TOOLTIP_ICON_JUNGLE", "ADVISOR_ICON_JUNGLE", -1},
    {"gamespeed_3", "TOOLTIP_ICON_GAMESPEED", "ADVISOR_ICON_GAMESPEED", -1},
    {"_TIME_WIDGET", "TOOLTIP_ICON_TIMEWIDGET", "ADVISOR_ICON_TIMEWIDGET", -1},
    {"cash_bg", "TOOLTIP_ICON_CASH", "ADVISOR_ICON_CASH", -1},
};
constexpr int32_t kBuildingTabs = 7;

bool Shown(const ui::WidgetHandle& handle) {
  const ui::UIWidget* widget = ui::ResolveWidget(handle);
  return widget && widget->GetIsVisible();
}

bool TakesClicks(const ui::UIWidget& widget) {
  for (int32_t event : {kClickEvent, kReleaseEvent})
    if (!widget.GetEventScript(event).empty() || widget.GetEventHandler(event)) return true;
  return false;
}

}  // namespace

void VDAUI::BindHoverElements(ui::UIWidget* screen) {
  hoverElements_.clear();
  auto add = [&](ui::UIWidget* widget, const std::string& tooltip, const std::string& advisor, int32_t onlyWith,
                 int32_t option) {
    if (widget) hoverElements_.push_back({widget->GetHandle(), tooltip, advisor, onlyWith, option});
  };
  for (int32_t i = 0; i < kOptionCount; ++i)
    add(ui::ResolveWidget(options_[static_cast<size_t>(i)].button), "", "", -1, i);
  for (int32_t n = 1; n <= kBuildingTabs; ++n)
    add(screen->GetWidgetByName("tab_" + std::to_string(n)), "TOOLTIP_BUILDING_TAB_" + std::to_string(n),
        "ADVISOR_BUILDING_TABS", -1, -1);
  for (const HoverRow& row : kHoverRows) add(screen->GetWidgetByName(row.widget), row.tooltip, row.advisor, row.onlyWith, -1);
}

std::vector<std::string> VDAUI::HoverTextKeys() {
  std::vector<std::string> keys = {"ADVISOR_BUILD_BUILDINGS", "ADVISOR_BUILDING_TABS", "CLICK_TO_SELECT",
                                   "CLICK_TO_DISPOSE"};
  for (int32_t n = 1; n <= kBuildingTabs; ++n) keys.push_back("TOOLTIP_BUILDING_TAB_" + std::to_string(n));
  for (const HoverRow& row : kHoverRows) {
    keys.push_back(row.tooltip);
    keys.push_back(row.advisor);
  }
  return keys;
}

void VDAUI::ShowInfoText(const std::string& key) {
  SetTextIfChanged(Bound(kInfoText), key);
  if (ui::UIWidget* bg = Bound(kInfoTextBg)) bg->SetIsVisible(true);
}

void VDAUI::ClearInfoText() {
  SetTextIfChanged(Bound(kInfoText), "");
  hoveredWidget_ = ui::WidgetHandle();
  hoveredObject_ = 0;
  restTime_ = 0.0f;
  lastPointer_ = math::Vec2(-1.0f, -1.0f);
  advisorAsked_ = false;
  if (ui::UIWidget* bg = Bound(kInfoTextBg)) bg->SetIsVisible(false);
}

ui::UIWidget* VDAUI::SetHoverHelp(const math::Vec2& point, std::string& tooltipKey, std::string& advisorKey) const {
  for (const HoverElement& element : hoverElements_) {
    ui::UIWidget* widget = ui::ResolveWidget(element.widget);
    if (!widget || !widget->GetIsVisible()) continue;
    if (element.onlyWith >= 0 && !Shown(infoPanels_[static_cast<size_t>(element.onlyWith)])) continue;
    if (!widget->HitTest(point)) continue;
    if (element.option >= 0) {
      const OptionRecord& option = options_[static_cast<size_t>(element.option)];
      tooltipKey = option.tooltip;
      const bool affordable = !option.name.empty() && lastFunds_ >= option.price &&
                              !(island_ && island_->BuildingNeedsBlueprint(option.name));
      advisorKey = affordable ? "ADVISOR_BUILD_BUILDINGS" : "";
    } else {
      tooltipKey = element.tooltip;
      advisorKey = element.advisor;
    }
    return widget;
  }
  return nullptr;
}

void VDAUI::UpdateHoverHelp(float dt) {
  if (HasOpenPopups() || !islandInput_ || !island_) return;
  const math::Vec2 pos = island_->PointerPosition();
  const Graphics* gfx = GetGraphics();
  const float width = gfx && gfx->ScreenWidth() > 0 ? static_cast<float>(gfx->ScreenWidth()) : 1024.0f;
  const float still = 1.0f / (width * width);
  const float dx = pos.x - lastPointer_.x;
  const float dy = pos.y - lastPointer_.y;
  const float restBefore = restTime_;
  if (HasHovered() && dx * dx + dy * dy < still)
    restTime_ += dt;
  else
    restTime_ = 0.0f;
  lastPointer_ = pos;

  std::string tooltipKey;
  std::string advisorKey;
  ui::UIWidget* hit = SetHoverHelp(pos, tooltipKey, advisorKey);
  if (!hit) {
    const HudSource::HoveredObject object = island_->FirstHoveredObject();
    if (object.id != 0) {
      if (object.selected || object.id == hoveredObject_) return;
      restTime_ = 0.0f;
      ShowInfoText(object.kind == kObjectTrash ? "CLICK_TO_DISPOSE" : "CLICK_TO_SELECT");
      hoveredWidget_ = ui::WidgetHandle();
      hoveredObject_ = object.id;
      advisorAsked_ = false;
    } else if (HasHovered()) {
      ClearInfoText();
    }
    return;
  }
  if (ui::ResolveWidget(hoveredWidget_) != hit) {
    restTime_ = 0.0f;
    ShowInfoText(tooltipKey);
    hoveredWidget_ = hit->GetHandle();
    hoveredObject_ = 0;
    advisorAsked_ = false;
    return;
  }
  if (advisorAsked_ || restBefore >= kRestBeforeAdvice || restTime_ < kRestBeforeAdvice) return;
  if (!advisorKey.empty() && island_->AskAdvisor(advisorKey)) ++advisorRequests_;
  advisorAsked_ = true;
}

bool VDAUI::IsPointerOverUI() const {
  return IsPointerOverUI(island_ ? island_->PointerPosition() : math::Vec2(-1.0f, -1.0f));
}

bool VDAUI::IsPointerOverUI(const math::Vec2& point) const {
  if (!islandInput_) return true;
  // A panel a tool button opened stands over the map: a press on it is not a press on the island.
  if (IsOverToolPanel(point)) return true;
  ui::UIWidget* screen = GameScreen();
  if (!screen) return false;
  // The HUD element named by the hover help at this point, not the one the last frame's hover
  // help found: on a slow frame the pointer leaves an element and presses on the map before the
  // next frame looks again.
  std::string tooltipKey, advisorKey;
  if (screen->GetIsVisible() && SetHoverHelp(point, tooltipKey, advisorKey)) return true;
  // With the HUD hidden its build buttons are gone from the screen: the map below takes the click.
  for (const OptionRecord& option : options_) {
    ui::UIWidget* button = ui::ResolveWidget(option.button);
    if (screen->GetIsVisible() && button && button->GetIsVisible() && button->HitTest(point)) return true;
  }
  // The event slots stand over the map in a panel of their own; their triggers are the HUD's too.
  for (ui::UIWidget* root : {screen, ui::ResolveWidget(eventPanel_)}) {
    if (!root || !root->GetIsVisible()) continue;
    for (ui::UIWidget* w = root->FindWidgetAt(point); w && w != root; w = w->GetParent())
      if (TakesClicks(*w)) return true;
  }
  return false;
}
