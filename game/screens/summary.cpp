/*
 * Scores a finished level and plays the result popups for a level and for a stage.
 * ComputeLevelResult does the arithmetic; the level popup feeds it the host's figures, records the
 * score, then reveals one figure after another as Update moves through its phases. The stage popup
 * writes all its texts once while opening and leaves the motion to the widgets' movers. Opening
 * has to come first in both, since it looks up the widgets and keeps handles that later steps
 * resolve again. A close click only starts the fade and sets a flag; the host is told in Close.
 */
#include "game/screens/summary.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/particles/part2d_cache.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/base/util/random.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_mover.h"
#include "game/economy/level_data.h"
#include "game/shell/constants.h"

namespace {

// These values index both widgets_ and kMapNames, so a new slot needs its name at the same
// position in that array, and kMapSlots has to stay last.
enum MapSlot : size_t {
  kBg,
  kBody,
  kRevenue,
  kExpense,
  kProfit,
  kTime,
  kIdealTime,
  kStartEco,
  kFinalEco,
  kBonusStar,
  kStar1,
  kStar2,
  kStar3,
  kTotal,
  kLevelText,
  kClose,
  kMapSlots
};
const char* const kMapNames[kMapSlots] = {"summary_bg",  "summary_popup", "revenue_box", "expense_box",
                                          "profit_box",  "time_box",      "idealtime_box", "starteco_box",
                                          "finaleco_box", "bonus_star",   "star_1",       "star_2",
                                          "star_3",      "totalscore_box", "level_text",  "btn_close"};

constexpr int32_t kBurstNumbers = 20;
constexpr int32_t kBurstStars = 50;

// Losses are put in parentheses instead of getting a minus sign: -1234567 becomes ($1,234,567).
std::string Money(int64_t value) {
  return value < 0 ? "($" + GroupedDigits(-value) + ")" : "$" + GroupedDigits(value);
}

void FadeIn(ui::UIWidget* widget, float seconds) {
  if (!widget) return;
  // Alpha starts at zero so that the widget does not appear at full strength before the fade takes
  // its first step.
  widget->SetColor(1.0f, 1.0f, 1.0f, 0.0f);
  ui::AddUIXFade(widget, 0.0f, seconds, math::Vec2(0.0f, 1.0f));
}

// A handler holding a popup must not outlive it: each popup clears the ones it set.
void ClearRelease(ui::WidgetHandle handle) {
  if (ui::UIWidget* widget = ui::ResolveWidget(handle)) widget->SetEventHandler(ui::kEventLmbRelease, nullptr);
}

}  // namespace

// Asks the widgets of one depth for the child before going a depth lower, so the match nearest the
// root wins. The root's own name is not tested, and a null root gives null, which lets callers
// pass a panel that may be missing.
ui::UIWidget* FindInPanel(ui::UIWidget* root, std::string_view name) {
  if (!root) return nullptr;
  std::vector<ui::UIWidget*> level{root};
  while (!level.empty()) {
    std::vector<ui::UIWidget*> next;
    for (ui::UIWidget* widget : level) {
      if (ui::UIWidget* found = widget->GetChild(name)) return found;
      for (size_t i = 0; i < widget->ChildCount(); ++i) next.push_back(widget->ChildAt(i));
    }
    level.swap(next);
  }
  return nullptr;
}

// The rating runs from 0 to 2 and the score per day is multiplied by rating + 1. With limits of 10
// and 15 days, day 12 costs one point, giving 1 at middling pollution. Revenue 6000 and expense
// 1800 over those 12 days make 350 a day; a bonus of 50 makes 400, and the total is 800.
VDALevelResult ComputeLevelResult(const VDA_LEVEL_DATA& level, int32_t dayCount, int32_t pollution, int64_t revenue,
                                  int64_t expense, int32_t bonus) {
  VDALevelResult r;
  int32_t rating = 2;
  // The day count starts at zero, so the day in progress adds one.
  r.days = dayCount + 1;
  r.idealDays = level.TimeBonus1;
  // The second limit counts only once the first is exceeded, whichever is larger.
  for (int32_t limit : {level.TimeBonus1, level.TimeBonus2}) {
    if (r.days <= limit) break;
    --rating;
  }
  // The low limit is tested first, so it wins if both pollution limits are equal.
  if (pollution <= level.PollutionLow)
    ++rating;
  else if (pollution >= level.PollutionMax)
    --rating;
  // Before this the rating can lie between -1 (both day limits passed, high pollution) and 3 (in
  // time, low pollution).
  r.rating = std::clamp(rating, 0, 2);
  r.bonus = bonus;
  // A day count below zero would divide by zero or flip the sign; the first day is the least.
  const int64_t days = std::max<int64_t>(1, r.days);
  // Whole-number division drops the fraction toward zero: a loss of 7 over 2 days counts as -3 a
  // day.
  r.profitPerDay = (revenue - expense) / days;
  // The bonus is added before the floor, so it can make up for a loss: -30 a day with a bonus of
  // 50 scores 20.
  r.scorePerDay = std::max<int64_t>(0, r.profitPerDay + bonus);
  r.totalScore = (r.rating + 1) * r.scorePerDay;
  return r;
}

// Saturates instead of wrapping: a total of 3,000,000,000 is stored as 2,147,483,647, and a
// negative one as 0.
int32_t StoredScore(int64_t total) {
  return static_cast<int32_t>(std::clamp<int64_t>(total, 0, std::numeric_limits<int32_t>::max()));
}

std::string GroupedDigits(int64_t value) {
  const bool negative = value < 0;
  // The sign is removed in unsigned arithmetic because the smallest int64_t has no positive
  // counterpart, and negating it as a signed value would overflow.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits = std::to_string(magnitude);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come are a multiple of three. For 1234567 that is
    // before the 2 (six left) and the 5 (three left); the test on i keeps 123 from starting with
    // one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

// ---- level summary

VDAMapSummaryUI::VDAMapSummaryUI(HudSource* island, VDAWinHost* host)
    : VDAUIPopup(island, "summary_map"), host_(host), widgets_(kMapSlots) {
  count_.distanceFactor = 1.0f;
  count_.Set(0.0f, 1000.0f, true);
  starEffect_.Load("effects/summary_star.p2d");
  numberEffect_.Load("effects/summary_number.p2d");
}

// These are the two widgets whose handlers capture this in Open.
VDAMapSummaryUI::~VDAMapSummaryUI() {
  ClearRelease(widgets_[kBody]);
  ClearRelease(widgets_[kClose]);
}

void VDAMapSummaryUI::Show(size_t slot, const std::string& text) {
  if (ui::UIWidget* widget = W(slot)) widget->SetText(text);
}

void VDAMapSummaryUI::Open() {
  ui::UIWidget* panel = Panel();
  if (!panel) {
    // Without a panel there is nothing to click, so the popup counts as closing from the start and
    // Update leaves its phases alone.
    closing = true;
    return;
  }
  for (size_t i = 0; i < kMapSlots; ++i) {
    ui::UIWidget* widget = FindInPanel(panel, kMapNames[i]);
    widgets_[i] = widget ? widget->GetHandle() : ui::WidgetHandle();
  }
  // The panel can still carry the texts and colours of an earlier summary. The three slots whose
  // text is turned white below are the ones that Update may colour red or green.
  for (size_t slot : {kRevenue, kExpense, kProfit, kTime, kIdealTime, kStartEco, kFinalEco, kTotal}) Show(slot, "");
  for (size_t slot : {kProfit, kTime, kFinalEco})
    if (ui::UIWidget* widget = W(slot)) widget->SetTextColor(1.0f, 1.0f, 1.0f, 1.0f);
  if (ui::UIWidget* star = W(kBonusStar)) star->SetIsVisible(false);
  for (size_t slot : {kStar1, kStar2, kStar3})
    if (ui::UIWidget* star = W(slot)) star->SetOffImage("perfstar_empty");
  const VDA_LEVEL_DATA* level = island ? island->LevelRecord() : nullptr;
  if (level) {
    // Name is the level's key; the player reads its title, which the string table gives for Desc.
    Show(kLevelText, level->Desc.empty() ? level->Name : level->Desc);
    LOG_COMMENT("Level summary of " << level->Name);
  }
  if (ui::UIWidget* body = W(kBody))
    body->SetEventHandler(ui::kEventLmbRelease, [this](int32_t, ui::UIWidget*) { OnSkipClicked(this); });
  if (ui::UIWidget* close = W(kClose))
    close->SetEventHandler(ui::kEventLmbRelease, [this](int32_t, ui::UIWidget*) { OnCloseClicked(this); });
  panel->SetIsVisible(true);
  ui::GetUIMan().PushPanelToFront(panel);
  // The count-up starts as soon as the opening animations have ended.
  pause_.remaining = -1.0f;
  if (ui::UIWidget* body = W(kBody)) {
    body->SetIsVisible(true);
    ShowWidget(body, true);
  }
  FadeIn(W(kBg), 1.0f);
}

// Leftover movers are removed so that they do not go on acting on the hidden panel. Since host_ is
// read again after OnLevelSummaryComplete, that call must not destroy this popup.
void VDAMapSummaryUI::Close() {
  if (ui::UIWidget* panel = Panel()) {
    panel->DeleteMovers();
    panel->SetIsVisible(false);
  }
  if (ui::UIWidget* body = W(kBody)) body->DeleteMovers();
  if (host_) {
    host_->OnLevelSummaryComplete();
    host_->StopScoreLoop(true);
  }
}

// Runs in phase 0, before any figure is shown, so skipping the count-up cannot lose the high
// score. Without a level or a host, result_ keeps its initial values and nothing is recorded.
void VDAMapSummaryUI::ComputeResult() {
  const VDA_LEVEL_DATA* level = island ? island->LevelRecord() : nullptr;
  if (!level || !host_) return;
  result_ = ComputeLevelResult(*level, island->DayCount(), host_->StatsPollution(), host_->LevelRevenue(),
                               host_->LevelExpense(), host_->GoldBonus());
  host_->RecordHighScore(*level, StoredScore(result_.totalScore));
}

// Spreads the particles at random over the rectangle from the widget's position to its position
// plus size.
void VDAMapSummaryUI::EmitBurst(ui::UIWidget* widget, part2d::Part2D& effect, int32_t count) {
  if (!widget) return;
  const math::Vec2 from = widget->GetPosition();
  const math::Vec2 to = from + widget->GetSize();
  for (int32_t i = 0; i < count; ++i) effect.EmitAt(num::Random::Instance().Vec2(from, to));
}

void VDAMapSummaryUI::Count(float target, float rate) {
  count_.value = 0.0f;
  count_.Set(target, rate, false);
}

// Ends one figure and prepares the next. The count is set up now, but the pause holds Update back
// before it ticks, and startLoop_ delays the counting sound until the pause is over. The rate
// equals the target's size, so a large figure does not take longer merely for being large.
void VDAMapSummaryUI::Finish(float nextTarget) {
  Count(nextTarget, std::fabs(nextTarget));
  pause_.remaining = pause_.duration;
  ++phase_;
  if (host_) {
    host_->StopScoreLoop(false);
    host_->QueueSound(kSoundScoreStar);
  }
  startLoop_ = true;
}

void VDAMapSummaryUI::Update(float dt) {
  starEffect_.Update(dt);
  numberEffect_.Update(dt);
  ui::UIWidget* panel = Panel();
  // The particles above are updated first, so bursts keep moving during pauses, panel animations
  // and closing.
  if (!panel || closing || panel->HasAnimation()) return;
  if (!skip_) {
    if (!(pause_.remaining < 0.0f)) {
      pause_.Update(dt);
      return;
    }
  } else {
    // A skip ignores the pause and puts the count on its target, so the tick below has nothing
    // left to move. The phases still run one per call, and each writes its final text and colour.
    count_.value = count_.target;
  }
  if (startLoop_) {
    if (!skip_ && host_) host_->StartScoreLoop();
    startLoop_ = false;
  }
  // The tick comes before the switch, so moving describes the count that an earlier call set up.
  const bool moving = count_.Tick(dt);
  const int64_t value = static_cast<int64_t>(count_.value);
  const int32_t revenue = host_ ? host_->LevelRevenue() : 0;
  const int32_t expense = host_ ? host_->LevelExpense() : 0;
  const int32_t pollution = host_ ? host_->StatsPollution() : 0;
  const VDA_LEVEL_DATA* level = island ? island->LevelRecord() : nullptr;
  switch (phase_) {
    case 0:
      ComputeResult();
      Count(static_cast<float>(revenue), std::fabs(static_cast<float>(revenue)));
      phase_ = 1;
      startLoop_ = true;
      break;
    case 1:
      if (moving) {
        Show(kRevenue, "$" + GroupedDigits(value));
        break;
      }
      // The final text comes from the integer, not from the counter: a float holds whole numbers
      // exactly only up to 16,777,216.
      Show(kRevenue, "$" + GroupedDigits(revenue));
      EmitBurst(W(kRevenue), numberEffect_, kBurstNumbers);
      Finish(static_cast<float>(expense));
      break;
    case 2: {
      if (moving) {
        Show(kExpense, "$" + GroupedDigits(value));
        break;
      }
      Show(kExpense, "$" + GroupedDigits(expense));
      EmitBurst(W(kExpense), numberEffect_, kBurstNumbers);
      // Widened before subtracting, since the difference of two 32-bit figures may not fit in 32
      // bits. Profit has no count of its own and appears along with the expense.
      const int64_t profit = static_cast<int64_t>(revenue) - expense;
      Show(kProfit, Money(profit));
      if (profit < 0)
        if (ui::UIWidget* box = W(kProfit)) box->SetTextColor(1.0f, 0.0f, 0.0f, 1.0f);
      EmitBurst(W(kProfit), numberEffect_, kBurstNumbers);
      Finish(static_cast<float>(result_.days));
      break;
    }
    case 3:
      if (moving) {
        Show(kTime, std::to_string(value));
        break;
      }
      Show(kTime, std::to_string(result_.days));
      // Turns red past the first day limit, the point at which ComputeLevelResult takes the first
      // rating point away.
      if (result_.days > result_.idealDays)
        if (ui::UIWidget* box = W(kTime)) box->SetTextColor(1.0f, 0.0f, 0.0f, 1.0f);
      EmitBurst(W(kTime), numberEffect_, kBurstNumbers);
      Show(kIdealTime, std::to_string(result_.idealDays));
      EmitBurst(W(kIdealTime), numberEffect_, kBurstNumbers);
      Finish(static_cast<float>(pollution));
      break;
    case 4: {
      if (moving) {
        Show(kFinalEco, GroupedDigits(value));
        break;
      }
      Show(kFinalEco, GroupedDigits(pollution));
      // The same tests, in the same order, as in ComputeLevelResult, so the star's sign agrees
      // with the rating. With limits of 100 and 300, pollution of 100 shows the plus, 300 the
      // minus and 200 no star.
      const bool low = level && pollution <= level->PollutionLow;
      const bool high = level && !low && pollution >= level->PollutionMax;
      if (ui::UIWidget* box = W(kFinalEco)) {
        if (low)
          box->SetTextColor(0.0f, 1.0f, 0.0f, 1.0f);
        else if (high)
          box->SetTextColor(1.0f, 0.0f, 0.0f, 1.0f);
      }
      EmitBurst(W(kFinalEco), numberEffect_, kBurstNumbers);
      Show(kStartEco, GroupedDigits(host_ ? host_->StartPollution() : 0));
      EmitBurst(W(kStartEco), numberEffect_, kBurstNumbers);
      if (ui::UIWidget* star = W(kBonusStar); star && (low || high)) {
        star->SetOffImage(low ? "perfstar_plus" : "perfstar_minus");
        star->SetIsVisible(true);
      }
      // Does the work of Finish by hand, because the stars need a doubled rate and a pause of
      // 0.25. startLoop_ stays false, so the counting sound is not started again for the stars.
      const float perDay = static_cast<float>(result_.scorePerDay);
      Count(perDay, 2.0f * perDay);
      pause_.duration = pause_.remaining = 0.25f;
      waiting_ = false;
      phase_ = 5;
      if (host_) {
        host_->StopScoreLoop(false);
        host_->QueueSound(kSoundScoreStar);
      }
      break;
    }
    case 5:
      RunStars(moving);
      break;
    default:
      // Reached on each call once the stars are done; trophyDone_ ends the repeated checks.
      CheckTrophies();
      break;
  }
}

// Lights rating + 1 stars, with k the number already lit. Between stars the total counts up by one
// scorePerDay, then a pause follows. With a rating of 1 and 400 a day: first star, count to 400,
// pause, second star, count to 800, end.
void VDAMapSummaryUI::RunStars(bool moving) {
  const int32_t k = starStep_;
  if (k > 0 && !waiting_ && moving) {
    Show(kTotal, GroupedDigits(static_cast<int64_t>(count_.value)));
    return;
  }
  // Tested before the pause below, so the last count is followed at once by the exact total.
  if (k > result_.rating) {
    Show(kTotal, GroupedDigits(result_.totalScore));
    phase_ = kPhaseTrophies;
    if (host_) host_->StopScoreLoop(false);
    return;
  }
  // The first call after a count ends only arms the pause. Update returns early until it has run
  // out, and waiting_ then lets the next call through to the star.
  if (k > 0 && !waiting_) {
    pause_.remaining = pause_.duration;
    waiting_ = true;
    return;
  }
  const size_t stars[] = {kStar1, kStar2, kStar3};
  // Stars already lit are repainted as well, so they all share one picture: at k = 1 the first two
  // both show perfstar_2. Each gets its own burst and sound.
  for (int32_t i = 0; i <= k && i < 3; ++i) {
    ui::UIWidget* star = W(stars[i]);
    if (star) star->SetOffImage("perfstar_" + std::to_string(k + 1));
    EmitBurst(star, starEffect_, kBurstStars);
    if (host_) host_->QueueSound(kSoundScoreStar);
  }
  ++starStep_;
  // A skip covers the figures and the first star; the rest of the rating always plays out.
  if (skip_ && starStep_ == 1) skip_ = false;
  // The first star adds nothing to the total; the count from zero that follows it was set up in
  // phase 4.
  if (starStep_ == 1) {
    Show(kTotal, "0");
    return;
  }
  // Restarts from a whole multiple, so rounding in the counter does not build up: with 400 a day
  // the second star shows 400 and counts on to 800. The rate set in phase 4 is kept.
  const int64_t reached = (starStep_ - 1) * result_.scorePerDay;
  Show(kTotal, GroupedDigits(reached));
  EmitBurst(W(kTotal), numberEffect_, kBurstNumbers);
  count_.value = static_cast<float>(reached);
  count_.Set(static_cast<float>(starStep_ * result_.scorePerDay), count_.rate, false);
  waiting_ = false;
}

// Returns true only when it opens a trophy popup. While CheckGameScore says no, trophyDone_ stays
// false and a later call asks again; after a yes it is not asked again.
bool VDAMapSummaryUI::CheckTrophies() {
  if (trophyDone_ || !host_) return false;
  if (!host_->CheckGameScore(StoredScore(result_.totalScore))) return false;
  trophyDone_ = true;
  const int32_t id = host_->PendingTrophy();
  // Trophy ids start at 1 and their values at index 0, so id 3 uses value 2; id 0 means no trophy
  // is pending. Writing 2 before the script runs keeps this test from letting the same trophy
  // through again.
  if (id == 0 || host_->TrophyValue(id - 1) > 1) return false;
  host_->SetTrophyValue(id - 1, 2);
  host_->CheckWinTrophies();
  host_->RunScript("ShowTrophyPopup(" + std::to_string(id) + ")");
  return true;
}

void VDAMapSummaryUI::Render() {
  starEffect_.Render(math::Vec2(0.0f, 0.0f), 1.0f);
  numberEffect_.Render(math::Vec2(0.0f, 0.0f), 1.0f);
}

// Only raises a flag; the next Update that gets past the panel's animation acts on it.
void VDAMapSummaryUI::OnSkipClicked(VDAMapSummaryUI* self) {
  self->skip_ = true;
  if (self->host_) self->host_->StopScoreLoop(true);
}

void VDAMapSummaryUI::OnCloseClicked(VDAMapSummaryUI* self) {
  // A Continue that comes in the frame the rating ends, before the score's trophy was looked at,
  // would leave that trophy unearned for this level; looked at now, a trophy it brings stays on
  // show with the summary until the next Continue.
  if (self->phase_ == kPhaseTrophies && !self->closing && !self->trophyDone_ && self->CheckTrophies()) {
    if (self->host_) self->host_->StopScoreLoop(true);
    return;
  }
  // Closes only once the stars are done; before that the button works as a skip, so leaving early
  // takes a second click.
  if (self->phase_ == kPhaseTrophies && !self->closing) {
    if (ui::UIWidget* body = self->W(kBody)) {
      self->HideWidget(body, true);
      ui::AddUIHide(body);
    }
    if (ui::UIWidget* bg = self->W(kBg)) ui::AddUIXFade(bg, 0.0f, 0.5f, math::Vec2(1.0f, 0.0f));
    self->closing = true;
  } else if (!self->closing) {
    self->skip_ = true;
  }
  if (self->host_) self->host_->StopScoreLoop(true);
}

// ---- stage summary

namespace {
// The order must match the values of shown[] in Fill, and the count must match the size given to
// times_ in the constructor.
const char* const kTimeNames[] = {"stage_time", "elapsed_time", "target_time", "remaining_time"};
}

// nextStage starts at the popup's own stage, so Close still has a stage to pass on when Open found
// no panel and Fill never ran.
VDAStageSummaryUI::VDAStageSummaryUI(HudSource* island, VDAWinHost* host, int32_t stageIn)
    : VDAUIPopup(island, "summary_stage"), stage(stageIn), nextStage(stageIn), host_(host), times_(4) {}

VDAStageSummaryUI::~VDAStageSummaryUI() { ClearRelease(closeButton_); }

void VDAStageSummaryUI::Prepare() {
  ui::UIWidget* panel = HiddenPanel("summary_stage");
  ui::UIPartScale::PrepareCache(FindInPanel(panel, "results_bg"));
  // The opening's particle effect, read now: the cache hands out copies of what it has read.
  part2d::Part2DCache& effects = part2d::Part2DCache::GetInstance();
  effects.ReleaseSystem(effects.GetSystem(kShowEffect));
}

ui::UIWidget* VDAStageSummaryUI::Child(const std::string& name) const {
  ui::UIWidget* panel = Panel();
  return FindInPanel(panel, name);
}

void VDAStageSummaryUI::Open() {
  ui::UIWidget* panel = Panel();
  if (!panel) {
    closing = true;
    return;
  }
  ui::UIWidget* bg = Child("summary_bg");
  ui::UIWidget* results = Child("results_bg");
  summaryBg_ = bg ? bg->GetHandle() : ui::WidgetHandle();
  resultsBg_ = results ? results->GetHandle() : ui::WidgetHandle();
  // A previous close ended by hiding this widget, so it has to be made visible again.
  if (results) results->SetIsVisible(true);
  for (size_t i = 0; i < times_.size(); ++i) {
    ui::UIWidget* widget = Child(kTimeNames[i]);
    times_[i] = widget ? widget->GetHandle() : ui::WidgetHandle();
  }
  if (ui::UIWidget* close = Child("btn_close")) {
    closeButton_ = close->GetHandle();
    close->SetEventHandler(ui::kEventLmbRelease, [this](int32_t, ui::UIWidget*) { OnCloseClicked(this); });
  }
  // Needs the handles gathered above, and runs before the panel is shown so that no old text
  // appears.
  Fill();
  panel->SetIsVisible(true);
  ui::GetUIMan().PushPanelToFront(panel);
  if (results) {
    panel->SetColor(0.0f, 0.0f, 0.0f, 0.0f);
    ui::AddUIXFade(panel, 0.0f, 0.5f, math::Vec2(0.0f, 1.0f));
    ui::AddUIPartRotate(results, 0.0f, 0.4f, 12.0f, true, kShowEffect);
  }
}

void VDAStageSummaryUI::Fill() {
  const VDA_LEVEL_DATA* level = island ? island->LevelRecord() : nullptr;
  const std::string name = level ? level->Name : std::string();
  if (ui::UIWidget* bg = ui::ResolveWidget(summaryBg_)) {
    bg->SetOffImage(name + "_goal_bg");
    FadeIn(bg, 1.0f);
  }
  // In doubles: a day's length is the product of two constants a data file sets, and the days of a
  // limit multiply it again, past any integer's range for constants no level means.
  const double dayLength = static_cast<double>(GetConstant().Int(kTimeUnit)) * GetConstant().Int(kDayUnits);
  // Finished days plus the whole part of the current one. With a day of 60, two days and 12.7 give
  // 132; a limit of 3 days gives a target of 180 and leaves 48.
  const double now = (island ? island->DayCount() : 0) * dayLength + std::trunc(island ? island->TimeOfDay() : 0.0f);
  const double target = (level ? level->TimeBonus2 : 0) * dayLength;
  // In the order of kTimeNames. The remaining time stops at zero once the target is passed.
  const double shown[] = {host_ ? host_->StageElapsed() : 0.0f, now, target, now < target ? target - now : 0.0};
  for (size_t i = 0; i < times_.size(); ++i)
    if (ui::UIWidget* widget = ui::ResolveWidget(times_[i]))
      widget->SetText(FormatTimeHMS(
          shown[i] > 0.0 ? static_cast<int32_t>(std::min(shown[i], double{std::numeric_limits<int32_t>::max()})) : 0));
  // For a level named ISLE and stage 2 the keys are ISLE_STAGE_2_SUMMARY and
  // ISLE_STAGE_2_WHATSNEXT.
  const std::string prefix = name + "_STAGE_" + std::to_string(stage);
  if (ui::UIWidget* text = Child("summary1")) text->SetText(MakeTextKey(prefix + "_SUMMARY", true));
  if (ui::UIWidget* text = Child("summary2")) text->SetText(MakeTextKey(prefix + "_WHATSNEXT", true));
  // Has to be settled before the unlocks are read, since those belong to the stage that follows;
  // Close hands the same value to the host.
  nextStage = host_ ? host_->NextStage(stage) : stage;
  const std::vector<std::string> unlocks = host_ ? host_->StageUnlockDescs(nextStage) : std::vector<std::string>();
  if (ui::UIWidget* text = Child("new_txt")) text->SetIsVisible(!unlocks.empty());
  // Lines without an unlock are emptied, which removes text from an earlier stage; unlocks beyond
  // kUnlockLines are not shown.
  for (int32_t i = 0; i < kUnlockLines; ++i)
    if (ui::UIWidget* line = Child("unlock_" + std::to_string(i + 1)))
      line->SetText(static_cast<size_t>(i) < unlocks.size() ? unlocks[i] : std::string());
}

void VDAStageSummaryUI::Update(float /*dt*/) {
  // The widgets' movers do all the motion; IsDone reads the panel's animation state.
}

void VDAStageSummaryUI::OnCloseClicked(VDAStageSummaryUI* self) {
  // A second click during the closing animation would add the movers again.
  if (self->closing) return;
  if (ui::UIWidget* results = ui::ResolveWidget(self->resultsBg_)) {
    self->HideWidget(results, true);
    ui::AddUIHide(results);
  }
  if (ui::UIWidget* bg = ui::ResolveWidget(self->summaryBg_)) ui::AddUIXFade(bg, 0.0f, 0.5f, math::Vec2(1.0f, 0.0f));
  self->closing = true;
}

// Telling the host comes last, after the panel is hidden and its movers are gone.
void VDAStageSummaryUI::Close() {
  if (ui::UIWidget* panel = Panel()) {
    panel->DeleteMovers();
    panel->SetIsVisible(false);
  }
  if (ui::UIWidget* results = ui::ResolveWidget(resultsBg_)) results->DeleteMovers();
  if (host_) host_->StopLevel(nextStage);
}
