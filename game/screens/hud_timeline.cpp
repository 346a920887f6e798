// The day timeline on the HUD's day-goal bar.
#include <memory>

#include "engine/core/base/log/log.h"

#include "engine/ui/widgets/ui_progress.h"
#include "game/economy/level_data.h"
#include "game/screens/hud.h"
#include "game/shell/constants.h"

namespace {

const char* const kTimeWidgetName = "_TIME_WIDGET";

// Day length in the unit TimeOfDay() counts in, since UpdateProgress adds the two.
float DayLength() {
  const VDAConstants& constants = GetConstant();
  return static_cast<float>(constants.GetInt("DayUnits")) * static_cast<float>(constants.GetInt("TimeUnit"));
}

VDAUITimeWidget::Mark MakeMark(const char* image) {
  VDAUITimeWidget::Mark mark;
  mark.sprite.Create(image, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
  return mark;
}

}  // namespace

// Rebuilds all marks for the island's current level. Offsets are stored relative to the bar, so
// RenderOverlay can add the bar's position of the moment; a change of the bar's width needs a new
// Refresh.
void VDAUITimeWidget::Refresh(HudSource* island) {
  island_ = island;
  ui::UIWidget* bar = Bar();
  if (!bar) return;
  SetPositionRelativeToParent(math::Vec2(0.0f, 0.0f));
  SetSize(bar->GetSize());
  const float width = bar->GetSize().x;
  const VDA_LEVEL_DATA* level = island ? island->LevelRecord() : nullptr;
  const int32_t count = level ? level->TimeBonus2 : 0;
  if (count <= 0) {
    // A level without a day limit shows no time line, not the previous level's.
    ticks_.clear();
    medals_.clear();
    goldTick_ = 0;
    totalTime_ = 0.0f;
    UpdateProgress();
    return;
  }
  totalTime_ = DayLength() * static_cast<float>(count);
  if (totalTime_ < 1.0f) return;
  goldTick_ = 0;
  ticks_.clear();
  // Both ends get a tick, so count days give count + 1 ticks and the vector is never empty below.
  for (int32_t i = 0; i <= count; ++i) {
    Mark mark = MakeMark("timemarker");
    const math::Vec2 size = mark.sprite.GetSize(1.0f);
    // Time runs from right to left, as the bar drains. With 4 days and a width of 0.4, tick 1 is
    // centred at 0.3 and tick 4 at 0. The tick stands on the bar's top edge.
    mark.offset = math::Vec2(static_cast<float>(count - i) * width / static_cast<float>(count) - size.x * 0.5f, -size.y);
    // A TimeBonus1 outside 0..count leaves goldTick_ at 0, which puts silver at the right end with
    // gold.
    if (i == level->TimeBonus1) goldTick_ = i;
    ticks_.push_back(std::move(mark));
  }
  medals_.clear();
  auto tickHeight = [&](size_t i) { return ticks_[i].sprite.GetSize(1.0f).y; };
  const struct {
    const char* image;
    float x;
    float tickH;
  } medals[] = {
      {"icon_daygoal_gold", width, tickHeight(0)},
      {"icon_daygoal_silver", static_cast<float>(count - goldTick_) * width / static_cast<float>(count),
       tickHeight(static_cast<size_t>(goldTick_))},
      {"icon_daygoal_bronze", 0.0f, tickHeight(ticks_.size() - 1)},
  };
  for (const auto& m : medals) {
    Mark mark = MakeMark(m.image);
    const math::Vec2 size = mark.sprite.GetSize(1.0f);
    // Centres the medal on the top of its tick.
    mark.offset = math::Vec2(m.x - size.x * 0.5f, -m.tickH - size.y * 0.5f);
    medals_.push_back(std::move(mark));
  }
  UpdateProgress();
}

void VDAUITimeWidget::UpdateProgress() {
  ui::UIWidget* bar = Bar();
  if (!island_ || !bar || bar->GetTypeNumber() != ui::kTypeProgress) return;
  const float elapsed = island_->TimeOfDay() + DayLength() * static_cast<float>(island_->DayCount());
  // The share of time left: 100 elapsed of 400 gives 0.75. At or past the limit, or with no limit,
  // the bar is empty.
  const float fraction = elapsed < totalTime_ && totalTime_ > 0.0f ? 1.0f - elapsed / totalTime_ : 0.0f;
  static_cast<ui::UIProgress*>(bar)->SetProgress(fraction);
}

bool VDAUITimeWidget::Tick(float dt) {
  if (ui::UIWidget* bar = Bar()) {
    // Over its bar, where the pointer finds it.
    SetPositionRelativeToParent(bar->GetPosition());
    SetSize(bar->GetSize());
  }
  if (!ui::UIWidget::Tick(dt)) return false;
  UpdateProgress();
  return true;
}

void VDAUITimeWidget::RenderOverlay() {
  ui::UIWidget::RenderOverlay();
  ui::UIWidget* bar = Bar();
  if (!island_ || !bar) return;
  const math::Vec2 origin = bar->GetPosition();
  // Ticks first, so that medals are drawn over them.
  for (std::vector<Mark>* list : {&ticks_, &medals_}) {
    for (Mark& mark : *list) {
      mark.sprite.SetRect(origin + mark.offset, mark.sprite.GetSize(1.0f), 0.0f, 1.0f, 0xFFFFFFFFu);
      mark.sprite.Render();
    }
  }
}

// The handle is cleared first, so every early return leaves TimeWidget() without a widget. An
// existing time widget under the bar is reused.
void VDAUI::MakeTimeWidget() {
  timeWidget_ = ui::WidgetHandle();
  ui::UIWidget* bar = Bound(kDayGoalBox);
  if (!bar) return;
  ui::UIWidget* widget = bar->GetWidgetByName(kTimeWidgetName);
  if (widget && !dynamic_cast<VDAUITimeWidget*>(widget)) {
    LOG_WARNING("game_screen: " << kTimeWidgetName << " is not the HUD's time line; left alone");
    return;
  }
  if (!widget) {
    auto made = std::make_unique<VDAUITimeWidget>(bar, kTimeWidgetName);
    made->Create(kTimeWidgetName, math::Vec2(0.0f, 0.0f), bar->GetSize());
    // The raw pointer is taken before ownership moves to the bar.
    widget = made.get();
    if (!bar->AddChild(std::move(made))) return;
  }
  // On its bar from the start, not at the screen's corner until its first tick.
  widget->SetPositionRelativeToParent(bar->GetPosition());
  timeWidget_ = widget->GetHandle();
}

// The static_cast relies on MakeTimeWidget, which stores a handle only for a widget it checked or
// made.
VDAUITimeWidget* VDAUI::TimeWidget() const { return static_cast<VDAUITimeWidget*>(ui::ResolveWidget(timeWidget_)); }

void VDAUI::RefreshTimeWidget() {
  if (VDAUITimeWidget* widget = TimeWidget()) widget->Refresh(island_);
}
