// The HUD's build options (six buttons, each offering one building with its price, affordability
// and research state) and the portrait slots of the tourists one can click to find.
#include <cmath>
#include <cstdio>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/script_quote.h"
#include "engine/core/base/text/text_util.h"
#include "engine/ui/widgets/ui_progress.h"
#include "game/tables/building_data.h"
#include "game/tables/building_sprites.h"
#include "game/economy/blueprints.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"
#include "game/economy/table_util.h"
#include "game/screens/hud.h"

namespace {

// Keeps a record per build option and a memory per portrait slot, and paints the HUD widgets from
// them. Binding looks the widgets up by name and stores handles, which are resolved again at use,
// so a missing widget just skips its part of the painting. Setting an option stores its name,
// tooltip and price and then refreshes its look from research, blueprint, funds and building
// count; later refreshes reuse the stored price. A click on an option goes to the island with the
// building's name, while a portrait carries its click as a script.
constexpr int32_t kReleaseEvent = 14;
// Rounds of particles around a button that has just become available.
constexpr int32_t kHighlightRounds = 25;

// The pattern must take exactly one int. The result is cut at 31 characters, so keep the widget
// names short.
std::string Numbered(const char* pattern, int32_t n) {
  char name[32];
  std::snprintf(name, sizeof(name), pattern, static_cast<int>(n));
  return name;
}

ui::UIProgress* Progress(const ui::WidgetHandle& handle) {
  // Bound only when it is a progress widget.
  return static_cast<ui::UIProgress*>(ui::ResolveWidget(handle));
}

std::string LocalText(const std::string& key) { return WideToUtf8(JoinTexts(key, "", false)); }

// Zero, negative, NaN and infinite times all become 0. The cap keeps the value inside int32_t,
// because converting a larger float would be undefined. Fractions are dropped: 59.9 gives 59.
int32_t TruncSeconds(float seconds) {
  if (!std::isfinite(seconds) || seconds <= 0.0f) return 0;
  if (seconds >= 2.0e9f) return 2000000000;
  return static_cast<int32_t>(seconds);
}

ui::WidgetHandle BindPart(ui::UIWidget* root, const std::string& name, int32_t kind) {
  return BindHudPart(root, name, kind, "game_screen");
}

}  // namespace

// A negative kind accepts a widget of any type. A widget of the wrong type is logged and yields
// the same empty handle as a missing one, so callers that resolve the handle need only one null
// test, and casts to the bound type rest on this check.
ui::WidgetHandle BindHudPart(ui::UIWidget* root, const std::string& name, int32_t kind, const char* panel) {
  ui::UIWidget* widget = root ? root->GetWidgetByName(name) : nullptr;
  if (!widget) return ui::WidgetHandle();
  if (kind >= 0 && widget->GetTypeNumber() != kind) {
    LOG_WARNING(panel << ": " << name << " is a " << widget->GetType() << ", not a " << ui::UIWidget::GetTypeName(kind)
                      << "; left out");
    return ui::WidgetHandle();
  }
  return widget->GetHandle();
}

bool HudSource::BuildingNeedsBlueprint(const std::string& name) const {
  const VDA_LEVEL_DATA* level = LevelRecord();
  // With no level record, the ownership test is made with base level -1.
  return !GetBlueprints().IsOwned(name, level ? level->BaseLevel : -1);
}

std::string VDAUI::FindCritterScript(const std::string& name, uint32_t id) {
  // Only the name is quoted; the id is written as a plain decimal, so id 7 ends the call with
  // ",true,7)".
  return "FindCritter(" + util::QuoteForScript(name) + ",true," + std::to_string(id) + ")";
}

void VDAUI::BindOptions(ui::UIWidget* screen) {
  for (int32_t i = 0; i < kOptionCount; ++i) {
    OptionRecord& option = options_[static_cast<size_t>(i)];
    // Widget names count from 1 and records from 0: record 0 binds option_1, option_1_color,
    // option_1_price_box and so on.
    const std::string button = Numbered("option_%d", i + 1);
    option.button = BindPart(screen, button, -1);
    option.colour = BindPart(screen, button + "_color", -1);
    option.priceBox = BindPart(screen, button + "_price_box", -1);
    option.icon = BindPart(screen, button + "_icon", ui::kTypeProgress);
    option.blueprintIcon = BindPart(screen, button + "_blueprint_icon", ui::kTypeProgress);
    if (ui::UIWidget* widget = ui::ResolveWidget(option.button)) {
      // The HUD and the island outlive no click: the handler finds the HUD through the option's
      // index, and the HUD clears it when it goes.
      widget->SetEventHandler(kReleaseEvent, [this, i](int32_t, ui::UIWidget*) { OnOptionClicked(i); });
    }
  }
}

void VDAUI::BindPortraits(ui::UIWidget* screen) {
  for (int32_t i = 0; i < kPortraitCount; ++i) {
    portraitSlots_[static_cast<size_t>(i)] = BindPart(screen, Numbered("Slot_%d", i + 1), -1);
    portraits_[static_cast<size_t>(i)] = BindPart(screen, Numbered("Portrait_%d", i + 1), -1);
    if (ui::UIWidget* slot = ui::ResolveWidget(portraitSlots_[static_cast<size_t>(i)])) slot->SetIsVisible(false);
    // Forgetting what was shown makes the next SetPortraitSlot write image and script to the newly
    // bound widget, even for the same tourist.
    portraitShown_[static_cast<size_t>(i)] = PortraitShown{};
  }
}

void VDAUI::OnOptionClicked(int32_t index) {
  if (index < 0 || index >= kOptionCount || !island_) return;
  // A copy, so the string passed to the island does not depend on the record during the call. An
  // option with no name ignores the click.
  const std::string name = options_[static_cast<size_t>(index)].name;
  if (!name.empty()) island_->ArmBuildingTool(name);
}

// The price is worked out here and not in RefreshOptionButton, so a changed discount or a newly
// owned blueprint reaches the stored price and tooltip only when this runs again, for instance
// through RefreshOptionButtons.
void VDAUI::SetOptionButton(int32_t index, const std::string& name) {
  if (index < 0 || index >= kOptionCount) {
    LOG_WARNING("Build option " << index + 1 << " does not exist; options are 1 to " << kOptionCount);
    return;
  }
  OptionRecord& option = options_[static_cast<size_t>(index)];
  option.name = name;
  const VDABuildingData& data = GetBuildingData();
  // Without an island no blueprint is asked for, and the gold price below is used with a factor of
  // 1.
  const bool needsBlueprint = island_ && island_->BuildingNeedsBlueprint(name);
  if (needsBlueprint) {
    // Worded by the language's own table: no English word inside a Japanese text.
    const std::string desc = LocalText(MakeTextKey(data.GetDesc(name), true));
    option.tooltip = WideToUtf8(ReplaceParam("BLUEPRINT_P", &desc, 1));
    option.price = GetBlueprints().GetCost(name);
  } else {
    option.tooltip = data.GetDesc(name);
    const float discount = island_ ? island_->ConsultantDiscount(data.GetTypeName(name)) : 1.0f;
    option.price = econ::Scaled(data.GetGoldCost(name), discount);
  }
  float fraction = 0.0f;
  // Zeroed again on failure, so the bar does not depend on what the call left in the variable.
  if (!GetBlueprints().GetResearchProgress(name, &fraction)) fraction = 0.0f;
  if (ui::UIProgress* bar = Progress(option.blueprintIcon)) bar->SetProgress(fraction);
  RefreshOptionButton(index, lastFunds_);
}

// Clears the records, the bars and the hover state. Button skins and price texts are not repainted
// here, and RefreshOptionButton passes over an option with no name.
void VDAUI::ResetOptionButtons() {
  for (OptionRecord& option : options_) {
    option.name.clear();
    option.tooltip.clear();
    option.price = 0;
    if (ui::UIProgress* bar = Progress(option.icon)) bar->SetProgress(0.0f);
    if (ui::UIProgress* bar = Progress(option.blueprintIcon)) bar->SetProgress(0.0f);
  }
  hoveredOption_ = ui::WidgetHandle();
  ShowBlueprintInfo("");
}

void VDAUI::RefreshOptionButtons() {
  std::array<std::string, kOptionCount> names;
  // The names must be copied first, because the reset clears them. Setting them again recomputes
  // price, tooltip and research progress.
  for (int32_t i = 0; i < kOptionCount; ++i) names[static_cast<size_t>(i)] = options_[static_cast<size_t>(i)].name;
  ResetOptionButtons();
  for (int32_t i = 0; i < kOptionCount; ++i)
    if (!names[static_cast<size_t>(i)].empty()) SetOptionButton(i, names[static_cast<size_t>(i)]);
}

void VDAUI::RefreshAllOptionButtons(int32_t funds) {
  for (int32_t i = 0; i < kOptionCount; ++i) RefreshOptionButton(i, funds);
}

void VDAUI::RefreshOptionButton(int32_t index, int32_t funds) {
  if (index < 0 || index >= kOptionCount) return;
  OptionRecord& option = options_[static_cast<size_t>(index)];
  ui::UIWidget* button = ui::ResolveWidget(option.button);
  if (!button || option.name.empty()) return;
  // Negative funds mean the caller has no figure, so the island's gold is asked for; with no
  // island it counts as 0.
  if (funds < 0) funds = island_ ? island_->GoldCount() : 0;
  bool available = true;
  bool researching = false;
  float fraction = 0.0f;
  if (ui::UIProgress* icon = Progress(option.icon)) {
    const std::string image = GetBuildingSprites().GetIcon(option.name);
    std::string empty = image;
    // The first matching case wins: research, missing blueprint, too little gold, building limit.
    // With funds 300 and price 500, a building that lacks its blueprint gets the "_bp" image and
    // stays available, though its price turns red; one that needs no blueprint gets "_bw" and
    // becomes unavailable.
    if (GetBlueprints().GetResearchProgress(option.name, &fraction)) {
      empty = image + "_bp";
      // Only research needs the full image, since the other cases set the progress to 0 below.
      if (icon->images[ui::UIProgress::kFullImage].fileName != image) icon->SetFullImage(image);
      researching = true;
    } else if (island_ && island_->BuildingNeedsBlueprint(option.name)) {
      empty = image + "_bp";
    } else if (funds < option.price) {
      empty = image + "_bw";
      // Having no island counts as having reached the limit.
      available = false;
    } else if (!(island_ && island_->BelowMaxCount(option.name))) {
      empty = image + "_bw";
      available = false;
    }
    // Compared first, so a refresh that changes nothing does not set the image again.
    if (icon->images[ui::UIProgress::kEmptyImage].fileName != empty) icon->SetEmptyImage(empty);
    icon->SetProgress(researching ? fraction : 0.0f);
    // The new images show this frame, not after the next tick.
    if (researching) icon->Tick(0.0f);
  } else if (GetBlueprints().GetResearchProgress(option.name, &fraction)) {
    researching = true;
  }
  if (ui::UIWidget* price = ui::ResolveWidget(option.priceBox)) {
    if (researching) {
      // Time left is the share still to do: 120 seconds at a fraction of 0.25 leaves 90.
      SetTextIfChanged(price, FormatTime(TruncSeconds(GetBlueprints().GetResearchTime(option.name) * (1.0f - fraction))));
      price->SetTextColor(1.0f, 1.0f, 1.0f, 1.0f);
    } else {
      SetTextIfChanged(price, "$" + FormatIntWithSeparator(option.price, ',', 3));
      // Dropping green and blue to 0 leaves red. Funds equal to the price keep the text white.
      const float g = funds < option.price ? 0.0f : 1.0f;
      price->SetTextColor(1.0f, g, g, 1.0f);
    }
  }
  // An unavailable button has the same picture in all three states, so hovering and pressing do
  // not change its skin.
  const char* const images[3] = {available ? "btn_option_up" : "btn_option_unavailable",
                                 available ? "btn_option_over" : "btn_option_unavailable",
                                 available ? "btn_option_down" : "btn_option_unavailable"};
  for (int32_t state = 0; state < 3; ++state)
    if (button->images[state].fileName != images[state]) button->SetSkinImage(state, images[state]);
  if (ui::UIWidget* colour = ui::ResolveWidget(option.colour)) colour->SetIsVisible(available);
}

// A light update for running research: it changes time and bars but no images, so
// RefreshOptionButton must already have set the research look. It stops at the first visible
// option whose name matches, ignoring case.
void VDAUI::SetOptionResearchProgress(const std::string& blueprint, float progress) {
  for (OptionRecord& option : options_) {
    ui::UIWidget* button = ui::ResolveWidget(option.button);
    if (!button || !button->GetIsVisible() || !EqualsIgnoreCase(option.name, blueprint)) continue;
    if (ui::UIWidget* price = ui::ResolveWidget(option.priceBox))
      SetTextIfChanged(price, FormatTime(TruncSeconds(GetBlueprints().GetResearchTime(blueprint) * (1.0f - progress))));
    if (ui::UIProgress* bar = Progress(option.icon)) bar->SetProgress(progress);
    if (ui::UIProgress* bar = Progress(option.blueprintIcon)) bar->SetProgress(progress);
    return;
  }
}

ui::UIWidget* VDAUI::FindOptionButton(const std::string& name) const {
  for (const OptionRecord& option : options_) {
    ui::UIWidget* button = ui::ResolveWidget(option.button);
    if (button && button->GetIsVisible() && EqualsIgnoreCase(option.name, name)) return button;
  }
  return nullptr;
}

void VDAUI::HighlightOptionButton(const std::string& name) {
  ui::UIWidget* button = FindOptionButton(name);
  if (!button) return;
  // The two corners, top left and bottom right, give the four edges, walked clockwise. With 25
  // rounds that makes 100 emissions in one call.
  const math::Vec2 a = button->GetPosition();
  const math::Vec2 b = a + button->GetSize();
  for (int32_t round = 0; round < kHighlightRounds; ++round) {
    blueprintEffect_.EmitAlong(math::Vec2(a.x, a.y), math::Vec2(b.x, a.y));
    blueprintEffect_.EmitAlong(math::Vec2(b.x, a.y), math::Vec2(b.x, b.y));
    blueprintEffect_.EmitAlong(math::Vec2(b.x, b.y), math::Vec2(a.x, b.y));
    blueprintEffect_.EmitAlong(math::Vec2(a.x, b.y), math::Vec2(a.x, a.y));
  }
}

// The name only decides whether the slot is shown. Image and script are what is compared, so a new
// name with the same two changes nothing.
void VDAUI::SetPortraitSlot(int32_t index, const std::string& name, const std::string& image,
                            const std::string& clickScript) {
  if (index < 0 || index >= kPortraitCount) return;
  ui::UIWidget* slot = ui::ResolveWidget(portraitSlots_[static_cast<size_t>(index)]);
  if (!slot) return;
  PortraitShown& shown = portraitShown_[static_cast<size_t>(index)];
  if (name.empty()) {
    slot->SetIsVisible(false);
    shown = PortraitShown{};
    return;
  }
  // Done before the early return, so a slot hidden in the meantime appears again even when its
  // contents are unchanged.
  slot->SetIsVisible(true);
  // The same tourist again: the image is not looked up again.
  if (shown.set && shown.image == image && shown.clickScript == clickScript) return;
  if (ui::UIWidget* portrait = ui::ResolveWidget(portraits_[static_cast<size_t>(index)])) {
    portrait->SetSkinImage(0, image);
    portrait->SetEventScript(kReleaseEvent, clickScript);
    // Recorded only once the portrait widget was really written; if it did not resolve, the next
    // call tries again.
    shown = PortraitShown{true, image, clickScript};
  }
}
