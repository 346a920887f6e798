// The info panels: the selected building's name, description, figures, revenue, upgrade offer and
// construction or demolition progress, and the selected tourist's needs, mood and activity. The
// HUD keeps only the ids of what it shows and asks the island for the rest each time, so a building
// demolished or removed since the last frame is never read: the island no longer answers for it.
#include <cmath>
#include <cstdio>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/script/table_readers.h"
#include "engine/ui/widgets/ui_progress.h"
#include "game/tables/building_data.h"
#include "game/tables/building_types.h"
#include "game/economy/blueprints.h"
#include "game/economy/table_util.h"
#include "game/screens/hud.h"
#include "game/shell/constants.h"

namespace {

// Copies what the island reports about the selected building or tourist into two HUD panels, and
// lends the building panel to previews of build options and upgrades. BindInfoPanels must run
// first, since the other methods reach their widgets through the handles it stores.
// FollowSelection then compares the island's selection with shownBuilding_ and shownTourist_ and
// fills a panel only when the id changes. UpdateOptionPreview draws a preview when the pointer
// reaches a button and puts the selection back when it leaves; otherwise it refreshes only the
// parts that move, such as the countdown and the tourist's meters.
constexpr int32_t kReleaseEvent = 14;
// The info button stands this many pixels above the building's footprint.
constexpr float kInfoButtonGapPixels = 20.0f;
// Turns the pixel gap into the fraction of screen height that widget positions use: 20 / 768 is
// about 0.026.
constexpr float kScreenHeightPixels = 768.0f;

// One row ties a slot of infoParts_ to a widget name in the screen layout; progress makes
// BindInfoPanels ask for a progress widget.
struct PartName {
  VDAUI::InfoPart part;
  const char* name;
  bool progress;
};

// The progress widgets are bound only when they are progress widgets; the rest may be any kind.
constexpr PartName kBuildingParts[] = {
    {VDAUI::kInfoButtonBg, "info_button_bg", false},        {VDAUI::kUpgradeBtn, "upgrade_btn", false},         {VDAUI::kInfoName, "info_name", false},
    {VDAUI::kInfoDesc, "info_desc", false},             {VDAUI::kInfoCostText, "info_cost_text", false},      {VDAUI::kInfoWorkerIcon, "info_worker_icon", false},
    {VDAUI::kInfoWorkerBox, "info_worker_box", false},       {VDAUI::kInfoCostBox, "info_cost_box", false},       {VDAUI::kInfoOccupancyBox, "info_occupancy_box", false},
    {VDAUI::kInfoRefreshmentBox, "info_refreshment_box", false},  {VDAUI::kInfoFunBox, "info_fun_box", false},       {VDAUI::kInfoEcoBox, "info_eco_box", false},
    {VDAUI::kInfoEcoIcon, "info_eco_icon", false},        {VDAUI::kInfoRevenueFactor, "info_revenue_factor", false}, {VDAUI::kInfoRevenueBox, "info_revenue_box", false},
    {VDAUI::kInfoProgress, "info_progress", true},
};
// Relies on the enum listing the building parts first, with kTouristName straight after them. A
// building part added to the enum without a row here stops the build. Only the count is compared,
// so the order and names remain the editor's care.
static_assert(sizeof(kBuildingParts) / sizeof(kBuildingParts[0]) == VDAUI::kTouristName, "every building part has a name");
// The five rows marked true are the ones ShowTouristInfo casts to UIProgress, so a meter added
// there needs true here as well.
constexpr PartName kTouristParts[] = {
    {VDAUI::kTouristName, "tourist_name", false},          {VDAUI::kTouristDesc, "tourist_desc", false},           {VDAUI::kTouristFatigueBox, "tourist_fatigue_box", true},
    {VDAUI::kTouristFunBox, "tourist_fun_box", true},        {VDAUI::kTouristRefreshmentBox, "tourist_refreshment_box", true}, {VDAUI::kTouristDissatisfactionBox, "tourist_dissatisfaction_box", true},
    {VDAUI::kTouristWasteBox, "tourist_waste_box", true},      {VDAUI::kTouristMoodBox, "tourist_mood_box", false},       {VDAUI::kTouristMoodFactor, "tourist_mood_factor", false},
};

// The cast drops the fraction toward zero, so 3.9 shows as "3" and -0.5 as "0".
std::string Plain(float value) { return std::to_string(static_cast<int32_t>(value)); }
// A lodging's figure is guests times revenue, either of which a data file may make huge: the sum is
// shown held at the 32-bit limits, as the island counts money.
std::string Money(int64_t value) { return "$" + FormatIntWithSeparator(econ::Saturate(value), ',', 3); }

// Buildings of one kind may differ (the kitchen and the guard house are both staff quarters): one
// with a description of its own, "DESCRIPTION_" + its Desc, shows that rather than its kind's.
std::string DescriptionKey(const std::string& desc, const std::string& typeName) {
  const std::string own = "DESCRIPTION_" + desc;
  // An empty desc is ruled out first, as it would look up the bare prefix as a key.
  return !desc.empty() && HasLocalisedText(own) ? own : "DESCRIPTION_" + typeName;
}

// Accepts null, so callers can pass a part or panel that the layout lacks.
void Show(ui::UIWidget* widget, bool on) {
  if (widget) widget->SetIsVisible(on);
}

// Prepares a time for FormatTime. NaN, either infinity and negative values become 0, and large
// values stop at 2000000000, just under the int32_t limit, so the cast stays defined.
int32_t WholeSeconds(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0.0) return 0;
  if (seconds >= 2.0e9) return 2000000000;
  return static_cast<int32_t>(seconds);
}

// Thresholds are whole numbers and rates floats; each cell is read as the type it holds.
float Constant(const char* name) {
  const VDAConstants& constants = GetConstant();
  const VDAConstantKey key = VDAConstants::KeyFromName(name);
  return VDAConstants::IsFloatKey(key) ? constants.Float(key) : static_cast<float>(constants.Int(key));
}

}  // namespace

// The handles and ids are reset before anything is looked up, so a panel absent from this screen
// leaves no handle from an earlier one. With the ids at 0, the next FollowSelection sees an
// existing selection as new and fills the fresh panels.
void VDAUI::BindInfoPanels(ui::UIWidget* screen) {
  infoParts_.fill(ui::WidgetHandle());
  infoPanels_.fill(ui::WidgetHandle());
  shownBuilding_ = 0;
  shownTourist_ = 0;
  auto bind = [&](const PartName& p) {
    infoParts_[static_cast<size_t>(p.part)] = BindHudPart(screen, p.name, p.progress ? ui::kTypeProgress : -1, "game_screen");
  };
  if (ui::UIWidget* panel = screen->GetWidgetByName("info_building")) {
    infoPanels_[0] = panel->GetHandle();
    for (const PartName& p : kBuildingParts) bind(p);
    panel->SetIsVisible(false);
    // These two are hidden by name because they have rules of their own: FollowSelection switches
    // the info button and ShowBuildingInfo the upgrade button.
    Show(Info(kInfoButtonBg), false);
    Show(Info(kUpgradeBtn), false);
  }
  if (ui::UIWidget* panel = screen->GetWidgetByName("info_tourist")) {
    infoPanels_[1] = panel->GetHandle();
    for (const PartName& p : kTouristParts) bind(p);
    panel->SetIsVisible(false);
  }
}

void VDAUI::FollowSelection() {
  if (!island_) return;
  if (ui::UIWidget* panel = ui::ResolveWidget(infoPanels_[0])) {
    const uint32_t b = island_->CurrentBuilding();
    if (b != shownBuilding_) {
      // Stored before the panel is filled, because UpdateInfoProgress, called from
      // ShowBuildingInfo, compares the building with this id.
      shownBuilding_ = b;
      // Shown before filling, so that ShowBuildingInfo can still hide it again if the island no
      // longer knows the building.
      panel->SetIsVisible(b != 0);
      if (b != 0) ShowBuildingInfo(b);
    }
  }
  if (ui::UIWidget* button = Info(kInfoButtonBg)) {
    HudSource::BuildingInfo info;
    // Read on every call, not just on a new selection, since the camera may move and an incident
    // may start while the same building stays selected.
    const bool known = shownBuilding_ != 0 && island_->ReadBuilding(shownBuilding_, info);
    if (!known || info.hasIncident) {
      button->SetIsVisible(false);
    } else {
      button->SetIsVisible(true);
      const math::Vec2 camera = island_->CameraPosition();
      // Subtracting the camera turns the anchor into a screen position, and taking off the
      // button's height puts its lower edge, not its top, one gap above the anchor. With the
      // anchor at y 0.60, the camera at 0.10 and a button 0.05 high, y is about 0.424, so the
      // button ends at 0.474, above the anchor's 0.50.
      const float gap = kInfoButtonGapPixels / kScreenHeightPixels;
      button->SetPositionRelativeToParent(
          math::Vec2(info.anchor.x - camera.x, info.anchor.y - button->GetSize().y - gap - camera.y));
    }
  }
  if (ui::UIWidget* panel = ui::ResolveWidget(infoPanels_[1])) {
    const uint32_t t = island_->SelectedTourist();
    if (t != shownTourist_) {
      shownTourist_ = t;
      panel->SetIsVisible(t != 0);
      if (t != 0) RefreshTouristInfo(t);
    }
  }
}

// Also restores the panel after a preview, so whatever ShowBlueprintInfo writes must be written or
// hidden here too, or the preview's figures would stay under the building's name.
void VDAUI::ShowBuildingInfo(uint32_t building) {
  ui::UIWidget* panel = ui::ResolveWidget(infoPanels_[0]);
  if (!panel) return;
  HudSource::BuildingInfo b;
  if (!island_ || building == 0 || !island_->ReadBuilding(building, b)) {
    panel->SetIsVisible(false);
    return;
  }
  // An upgrade needs both a name and a cost of at least 1; one costing 0 is not offered.
  const bool offer = !b.upgradeName.empty() && b.upgradeCost >= 1;
  SetTextIfChanged(Info(kInfoName), b.name);
  SetTextIfChanged(Info(kInfoDesc), b.complete && !b.upgrading ? DescriptionKey(b.name, b.typeName) : b.progressText);
  SetTextIfChanged(Info(kInfoOccupancyBox), b.lodging ? Plain(b.occupancy) : "0");
  SetTextIfChanged(Info(kInfoRefreshmentBox), Plain(b.refreshment));
  SetTextIfChanged(Info(kInfoFunBox), Plain(b.fun));
  SetTextIfChanged(Info(kInfoEcoBox), Plain(b.eco));
  if (ui::UIWidget* icon = Info(kInfoEcoIcon)) {
    const char* image = b.decor ? "icon_eco_1" : "icon_eco_2";
    if (icon->images[0].fileName != image) icon->SetSkinImage(0, image);
  }
  SetTextIfChanged(Info(kInfoCostText), offer ? "UPGRADE_COST" : "");
  Show(Info(kInfoWorkerIcon), offer);
  Show(Info(kInfoWorkerBox), offer);
  if (offer) SetTextIfChanged(Info(kInfoWorkerBox), std::to_string(b.upgradeWorkers));
  SetTextIfChanged(Info(kInfoCostBox), offer ? Money(b.upgradeCost) : "");
  // Forced, so the line is settled whatever shownBuilding_ holds. For an idle building this also
  // hides a research bar left by a preview.
  UpdateInfoProgress(building, true);

  const bool busy = b.removed || b.constructing || b.demolishing;
  const bool earns = b.lodging || b.attractor || b.stall;
  if (ui::UIWidget* factor = Info(kInfoRevenueFactor)) {
    std::string text;
    // The base must be positive because it is the divisor. A revenue of 150 on a base of 120 gives
    // 25.5, floored to "(+25%)"; 90 gives -24.5, floored to "(-25%)". A change that rounds to 0
    // leaves the text empty.
    if (!busy && earns && b.revenueBase > 0.0f) {
      // A revenue multiplied past any percent a number holds (a consultant's factor out of a data
      // file) shows the largest, not a wrapped one.
      const int32_t percent =
          script::NumberToInt32(std::floor((b.revenue - b.revenueBase) / b.revenueBase * 100.0f + 0.5f));
      if (percent > 0) {
        text = "(+" + std::to_string(percent) + "%)";
        factor->SetTextColor(0.0f, 1.0f, 0.0f, 1.0f);
      } else if (percent < 0) {
        text = "(" + std::to_string(percent) + "%)";
        factor->SetTextColor(1.0f, 0.0f, 0.0f, 1.0f);
      }
    }
    // A figure, never a key: the percent sign must not be read as anything.
    if (factor->GetRawText() != text) factor->SetWideText(Utf8ToWide(text));
  }
  if (ui::UIWidget* revenue = Info(kInfoRevenueBox)) {
    std::u16string text;
    if (busy || !earns) {
      if (b.complete && b.workshop) {
        const std::string slots = FormatIntWithSeparator(b.freeSlots, ',', 3);
        text = ReplaceParam("WORKER_P", &slots, 1);
      }
    } else {
      // Held in 64 bits so that guests times revenue is not cut short before Money limits it: 12
      // guests at 25 give "$300".
      const int64_t r = script::NumberToInt32(b.revenue);
      const std::string money = Money(b.lodging ? b.guests * r : r);
      text = ReplaceParam(b.lodging ? "INTERVAL_REVENUE_P" : "ENTRY_REVENUE_P", &money, 1);
    }
    revenue->SetWideText(text);
  }
  if (ui::UIWidget* upgrade = Info(kUpgradeBtn)) {
    // Stricter than the offer itself: an unfinished building, or one without a road, still shows
    // the upgrade's cost but gets no button.
    const bool on = offer && b.complete && b.roadConnected;
    upgrade->SetIsVisible(on);
    // The script goes when the button does, since TakesClicks counts a widget with a release
    // script as part of the HUD.
    upgrade->SetEventScript(kReleaseEvent, on ? "UpgradeCurrentBuilding(true)" : "");
  }
}

// Without force it serves only the shown building. It reads the island afresh, so the bar and
// countdown move without the whole panel being filled again.
void VDAUI::UpdateInfoProgress(uint32_t building, bool force) {
  ui::UIWidget* line = Info(kInfoProgress);
  if (!line || !island_ || (!force && building != shownBuilding_)) return;
  HudSource::BuildingInfo b;
  if (building == 0 || !island_->ReadBuilding(building, b)) {
    // Gone since the last frame: nothing of it is read, and its panel goes.
    line->SetIsVisible(false);
    if (building == shownBuilding_) Show(ui::ResolveWidget(infoPanels_[0]), false);
    return;
  }
  if (!b.removed && !b.constructing && !b.demolishing) {
    line->SetIsVisible(false);
    return;
  }
  auto* bar = static_cast<ui::UIProgress*>(line);
  // A build time that is negative or not a number counts as 0, which makes the time left 0 as
  // well.
  const double buildTime = b.buildTime > 0.0f ? b.buildTime : 0.0;
  const double p = b.progressFraction;
  // Building fills the bar and counts down the rest: 40 seconds at 0.25 leave 30.05, shown as 30.
  // The added 0.05 keeps a value a hair under a whole second, such as 29.97, from dropping to 29.
  if (b.progressCode == 0) {
    bar->SetProgress(static_cast<float>(p));
    SetTextIfChanged(line, FormatTime(WholeSeconds(std::floor(buildTime * (1.0 - p) + 0.05))));
  } else if (b.progressCode == 2) {
    // Demolition runs the bar backwards, from full to empty. DestroySpeed multiplies the time
    // left, so a larger value means a longer countdown: 40 seconds at 0.25 with 0.5 leave 15.
    bar->SetProgress(static_cast<float>(1.0 - p));
    const double destroySpeed = Constant("DestroySpeed");
    SetTextIfChanged(line, FormatTime(WholeSeconds(std::floor(buildTime * (1.0 - p) * destroySpeed + 0.05))));
  } else {
    line->SetIsVisible(false);
    return;
  }
  line->SetIsVisible(true);
}

void VDAUI::RefreshTouristInfo(uint32_t tourist) {
  ui::UIWidget* panel = ui::ResolveWidget(infoPanels_[1]);
  HudSource::TouristInfo t;
  if (!island_ || tourist == 0 || !island_->ReadTourist(tourist, t)) {
    Show(panel, false);
    return;
  }
  // A tourist's name is the player's own text, never a key.
  if (ui::UIWidget* name = Info(kTouristName))
    if (name->GetRawText() != t.name) name->SetWideText(Utf8ToWide(t.name));
  ShowTouristInfo(tourist);
}

// Updates the meters, mood and activity but neither the name nor the panel's visibility, which
// RefreshTouristInfo and FollowSelection handle. If the tourist can't be read, the widgets are
// left untouched.
void VDAUI::ShowTouristInfo(uint32_t tourist) {
  HudSource::TouristInfo t;
  if (!island_ || tourist == 0 || !island_->ReadTourist(tourist, t)) return;
  const struct {
    InfoPart part;
    float meter;
    const char* threshold;
  } bars[] = {
      {kTouristFatigueBox, t.fatigue, "FatigueThreshold"},
      {kTouristFunBox, t.entertainment, "EntertainmentThreshold"},
      {kTouristRefreshmentBox, t.hunger, "HungerThreshold"},
      {kTouristDissatisfactionBox, t.dissatisfaction, "DissatisfactionThreshold"},
      {kTouristWasteBox, t.waste, "WasteThreshold"},
  };
  for (const auto& b : bars) {
    auto* bar = static_cast<ui::UIProgress*>(Info(b.part));
    if (!bar) continue;
    const float threshold = Constant(b.threshold);
    // A threshold of 0 or less leaves the bar full and avoids dividing by it.
    float fill = 1.0f;
    if (threshold > 0.0f) {
      // The meters count needs, so the bar shows what is left before the threshold: 30 of 120
      // fills 0.75, and 120 or more empties it. A meter that is not a number is taken as 0 by
      // fmax.
      const float m = std::fmin(std::fmax(b.meter, 0.0f), threshold);
      fill = 1.0f - m / threshold;
    }
    SetTextIfChanged(bar, "");
    bar->SetProgress(fill);
    const GradeWeights w = GradeColor(fill, 0.0f, 1.0f);
    bar->SetColor(w.a, w.b, w.c, 1.0f);
  }
  if (ui::UIWidget* factor = Info(kTouristMoodFactor)) {
    std::string text;
    // The sign is turned round for the player: falling dissatisfaction is good news, shown as a
    // green plus.
    if (t.lastDissatisfactionChange < 0.0f) {
      text = "(+)";
      factor->SetTextColor(0.0f, 1.0f, 0.0f, 1.0f);
    } else if (t.lastDissatisfactionChange > 0.0f) {
      text = "(-)";
      factor->SetTextColor(1.0f, 0.0f, 0.0f, 1.0f);
    } else {
      factor->SetTextColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    SetTextIfChanged(factor, text);
  }
  if (ui::UIWidget* mood = Info(kTouristMoodBox)) {
    const float T = Constant("DissatisfactionThreshold");
    // Rounded before it is compared, so with a threshold of 100 a value of 24.4 is still happy,
    // while 24.6 becomes 25 and is neutral.
    const float m = std::floor(t.dissatisfaction + 0.5f);
    const char* key = m < T * 0.25f ? "MOOD_HAPPY" : m < T * 0.5f ? "MOOD_NEUTRAL" : m < T * 0.75f ? "MOOD_ANNOYED" : "MOOD_UNHAPPY";
    SetTextIfChanged(mood, key);
    // Graded on the distance left to the threshold, so a contented tourist is at the same end of
    // the scale as a full bar.
    const GradeWeights w = GradeColor(T - m, 0.0f, T);
    mood->SetTextColor(w.a, w.b, w.c, 1.0f);
  }
  SetTextIfChanged(Info(kTouristDesc), t.activity);
}

// With a name, draws that building's preview over the panel; with an empty one, brings back the
// selection. The shown ids are never changed here, which is what makes the return possible.
void VDAUI::ShowBlueprintInfo(const std::string& name) {
  ui::UIWidget* panel = ui::ResolveWidget(infoPanels_[0]);
  ui::UIWidget* touristPanel = ui::ResolveWidget(infoPanels_[1]);
  if (!panel || !touristPanel) return;
  if (name.empty()) {
    // An option without a name also arrives here with an empty string. While the pointer is on it
    // both panels are hidden, instead of showing the selection.
    const bool hovering = HoveredOption() != nullptr;
    HudSource::BuildingInfo shown;
    if (hovering || shownBuilding_ == 0 || !island_ || !island_->ReadBuilding(shownBuilding_, shown)) {
      panel->SetIsVisible(false);
    } else {
      panel->SetIsVisible(true);
      ShowBuildingInfo(shownBuilding_);
    }
    if (hovering || shownTourist_ == 0) {
      touristPanel->SetIsVisible(false);
    } else {
      touristPanel->SetIsVisible(true);
      RefreshTouristInfo(shownTourist_);
    }
    return;
  }
  touristPanel->SetIsVisible(false);
  const VDA_BUILDING_DATA* record = GetBuildingData().Find(name);
  HudSource::BuildingPreview preview;
  // previewReplacing_ holds the building to be upgraded, or 0 for a new one. If this fails, the
  // building panel keeps its contents, though the tourist panel is already hidden.
  if (!record || !island_ || !island_->PreviewBuilding(name, previewReplacing_, preview)) return;
  // The upgrade belongs to the selected building, not to the one previewed.
  Show(Info(kUpgradeBtn), false);
  const VDABlueprints& blueprints = GetBlueprints();
  const bool locked = island_ && island_->BuildingNeedsBlueprint(name);
  const float researchTime = blueprints.GetResearchTime(name);
  // Requires a positive research time because the progress is divided by it below.
  const bool researching = locked && blueprints.IsResearching(name) && researchTime > 0.0f;
  const int32_t type = BuildingTypeFromString(record->Type);
  if (ui::UIWidget* title = Info(kInfoName)) {
    if (locked) {
      std::u16string desc = JoinTexts(record->Desc, "", false);
      if (desc.empty()) desc = Utf8ToWide(record->Desc);
      title->SetWideText(ReplaceParamW("BLUEPRINT_P", &desc, 1));
    } else {
      title->SetText(record->Desc);
    }
  }
  SetTextIfChanged(Info(kInfoDesc), DescriptionKey(record->Desc, BuildingTypeToString(type)));
  SetTextIfChanged(Info(kInfoCostText), !locked ? "BUILDING_COST" : researching ? "RESEARCH_PROGRESS" : "BLUEPRINT_COST");
  Show(Info(kInfoWorkerIcon), !locked);
  Show(Info(kInfoWorkerBox), !locked);
  if (!locked) SetTextIfChanged(Info(kInfoWorkerBox), std::to_string(record->MaxWorkers));
  // Stays empty during research, when the label announces progress and the countdown takes the
  // place of a price.
  std::string cost;
  if (!locked) {
    const float discount = island_ ? island_->ConsultantDiscount(record->Type) : 1.0f;
    cost = Money(econ::Scaled(GetBuildingData().GetGoldCost(name), discount));
  } else if (!researching) {
    cost = Money(blueprints.GetCost(name));
  }
  SetTextIfChanged(Info(kInfoCostBox), cost);
  if (auto* line = static_cast<ui::UIProgress*>(Info(kInfoProgress))) {
    const BLUEPRINT_DATA* blueprint = researching ? blueprints.Find(name) : nullptr;
    if (blueprint) {
      line->SetProgress(blueprint->progress / researchTime);
      // Adding 0.5 before the floor rounds to the nearest second: 90 seconds with 30.2 done leave
      // 60.3, shown as 60.
      SetTextIfChanged(line, FormatTime(WholeSeconds(std::floor(researchTime + 0.5 - blueprint->progress))));
    }
    // Without running research the line is hidden, along with any construction bar the selected
    // building had there.
    line->SetIsVisible(blueprint != nullptr);
  }
  if (ui::UIWidget* icon = Info(kInfoEcoIcon)) {
    const char* image = record->IsDecor >= 1 ? "icon_eco_1" : "icon_eco_2";
    if (icon->images[0].fileName != image) icon->SetSkinImage(0, image);
  }
  const bool hotelOrCabin = type == kBuildingHotel || type == kBuildingCabin;
  SetTextIfChanged(Info(kInfoFunBox), std::to_string(static_cast<int32_t>(preview.fun)));
  SetTextIfChanged(Info(kInfoRefreshmentBox), std::to_string(static_cast<int32_t>(preview.refreshment)));
  SetTextIfChanged(Info(kInfoEcoBox), std::to_string(static_cast<int32_t>(preview.eco)));
  SetTextIfChanged(Info(kInfoOccupancyBox), hotelOrCabin ? std::to_string(static_cast<int32_t>(preview.occupancy)) : "0");
  if (ui::UIWidget* factor = Info(kInfoRevenueFactor)) factor->SetWideText(u"");
  if (ui::UIWidget* revenue = Info(kInfoRevenueBox)) {
    std::u16string text;
    if (preview.complete && (preview.lodging || preview.attractor || preview.stall)) {
      // A lodging earns per guest: a new one full, an upgrade with the guests it replaces.
      const int64_t r = preview.revenue;
      const std::string money = Money(preview.lodging ? preview.guests * r : r);
      text = ReplaceParam(preview.lodging ? "INTERVAL_REVENUE_P" : "ENTRY_REVENUE_P", &money, 1);
    } else if (preview.complete && preview.workshop) {
      const std::string slots = FormatIntWithSeparator(preview.freeSlots, ',', 3);
      text = ReplaceParam("WORKER_P", &slots, 1);
    }
    revenue->SetWideText(text);
  }
  // Shown only once every part is filled, so a preview that returned early does not open the
  // panel.
  panel->SetIsVisible(true);
}

void VDAUI::UpdateOptionPreview() {
  // While a building tool is held, hoveredOption_ and the preview stay as they are, even when the
  // pointer moves off the button.
  if (island_ && island_->HoldsBuildingTool()) return;
  // The old handle is kept to tell arriving on a button from resting on it, and to notice below
  // that the pointer has left.
  const ui::WidgetHandle previous = hoveredOption_;
  hoveredOption_ = ui::WidgetHandle();
  if (islandInput_ && island_) {
    const math::Vec2 pointer = island_->PointerPosition();
    // The upgrade button previews the upgrade it offers for the shown building.
    ui::UIWidget* upgrade = Info(kUpgradeBtn);
    HudSource::BuildingInfo shown;
    // Tested before the build options, so the upgrade button wins where they overlap. The island
    // is asked only once the pointer is on the button.
    if (upgrade && upgrade->GetIsVisible() && upgrade->HitTest(pointer) && shownBuilding_ != 0 &&
        island_->ReadBuilding(shownBuilding_, shown) && !shown.upgradeName.empty()) {
      hoveredOption_ = upgrade->GetHandle();
      if (!(previous == hoveredOption_)) {
        // Set just for this call, so that later previews of build options are not taken as
        // replacing the shown building.
        previewReplacing_ = shownBuilding_;
        ShowBlueprintInfo(shown.upgradeName);
        previewReplacing_ = 0;
        // Still the shown building's button, under the pointer.
        Show(upgrade, true);
      }
      return;
    }
    for (const OptionRecord& option : options_) {
      ui::UIWidget* button = ui::ResolveWidget(option.button);
      if (!button || !button->GetIsVisible() || !button->HitTest(pointer)) continue;
      hoveredOption_ = option.button;
      // A researching blueprint's countdown moves: its preview is drawn again each frame.
      if (!(previous == hoveredOption_) || (!option.name.empty() && GetBlueprints().IsResearching(option.name)))
        ShowBlueprintInfo(option.name);
      return;
    }
  }
  // Runs once, on the first call after the pointer leaves a button. Later calls find no previous
  // widget and take the lighter refreshes, where a shown building comes before a tourist.
  if (ui::ResolveWidget(previous))
    ShowBlueprintInfo("");
  else if (shownBuilding_ != 0)
    UpdateInfoProgress(shownBuilding_, false);
  else if (shownTourist_ != 0)
    ShowTouristInfo(shownTourist_);
}
