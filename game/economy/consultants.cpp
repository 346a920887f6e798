// Hiring, upkeep, dismissal, offers and effect factors of the island's consultants.
#include "game/economy/consultants.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/base/util/random.h"
#include "engine/core/base/util/weighted_table.h"
#include "engine/ui/manager/ui_manager.h"
#include "game/economy/consultant_data.h"
#include "game/economy/economy_hooks.h"
#include "game/economy/resources.h"
#include "game/shell/constants.h"

namespace {

// The values index both kRoleSuffix and the second dimension of widgets_, so the enum and the
// suffixes must keep the same order.
enum Role { kPortrait, kName, kDesc, kCostTxt, kCostVal, kUpkeepTxt, kUpkeepVal, kStatusTxt, kStatus, kHireBtn };
const char* const kRoleSuffix[VDAConsultantManager::kWidgetsPerSlot] = {
    "portrait", "name", "desc", "costtxt", "costval", "upkeeptxt", "upkeepval", "statustxt", "status", "hirebtn"};

std::string Price(int32_t gold) { return "$" + FormatIntWithSeparator(gold, ',', 3); }

// A game-time step as the timers take it: a bad frame time adds nothing.
// A script's number as log text ("%g": NaN and infinities included).
std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", value);
  return text;
}

float FiniteStep(float dt) { return std::isfinite(dt) && dt > 0.0f ? dt : 0.0f; }

}  // namespace

// A null table or store falls back to the program's own, so both pointers are used without a check
// later. The manager owns neither; both must outlive it.
VDAConsultantManager::VDAConsultantManager(VDAIslandHooks* island, VDAConsultantData* table, VDAResource* store)
    : island_(island), table_(table ? table : &GetConsultantData()), store_(store ? store : &GetResource()) {
  SetupUI();
}

VDAConsultantManager::~VDAConsultantManager() {
  // The buttons may outlive the island: their handlers must not call into a manager that is gone.
  for (auto& row : widgets_)
    if (ui::UIWidget* button = ui::ResolveWidget(row[kHireBtn])) button->SetEventHandler(ui::kEventLmbRelease, nullptr);
}

// Called by the constructor and again by SetupConsultantsUI: as long as the panel does not exist
// nothing is bound and a later call tries again; once bound, further calls do nothing.
void VDAConsultantManager::SetupUI() {
  if (bound_) return;
  ui::UIWidget* panel = ui::GetUIMan().GetPanel("consultants");
  if (!panel) return;
  bound_ = true;
  panel_ = panel->GetHandle();
  for (int slot = 0; slot < kSlotCount; ++slot) {
    for (int role = 0; role < kWidgetsPerSlot; ++role) {
      // Slot 0 with kHireBtn gives "consultant_1_hirebtn". A widget the panel lacks is skipped
      // here, and RefreshUI passes over it.
      const std::string name = "consultant_" + std::to_string(slot + 1) + "_" + kRoleSuffix[role];
      if (ui::UIWidget* w = panel->GetWidgetByName(name)) widgets_[slot][role] = w->GetHandle();
    }
    // Set once: the handler reads the slot when it runs, so refreshing never replaces a running handler.
    if (ui::UIWidget* button = ui::ResolveWidget(widgets_[slot][kHireBtn]))
      button->SetEventHandler(ui::kEventLmbRelease, [this, slot](int32_t, ui::UIWidget*) { OnHireButton(slot); });
  }
}

void VDAConsultantManager::RefreshUI() {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const ConsultantSlot& s = slots_[slot];
    auto widget = [&](Role role) { return ui::ResolveWidget(widgets_[slot][role]); };
    auto show = [&](Role role, bool visible) {
      if (ui::UIWidget* w = widget(role)) w->SetIsVisible(visible);
    };
    auto text = [&](Role role, const std::string& t) {
      if (ui::UIWidget* w = widget(role)) w->SetText(t);
    };
    const bool held = s.record != nullptr;
    show(kPortrait, held);
    if (held)
      if (ui::UIWidget* w = widget(kPortrait)) w->SetSkinImage(0, s.record->Portrait);
    text(kName, held ? ConsultantNameKey(*s.record) : "");
    text(kDesc, held ? s.record->Desc : "NOT_AVAILABLE");
    show(kStatusTxt, held);
    text(kStatus, held ? (s.hired ? "HIRED_TXT" : "NOT_HIRED") : "");
    show(kCostTxt, held);
    text(kCostVal, held ? Price(s.record->HireCost) : "");
    show(kUpkeepTxt, held);
    text(kUpkeepVal, held ? Price(s.record->UpkeepCost) : "");
    show(kHireBtn, held);
    if (held) text(kHireBtn, s.hired ? "DISMISS_TXT" : "HIRE_TXT");
  }
}

// Call it after the slot and slotsChanged_ are updated, so that factors the island asks for while
// recomputing already reflect the change.
void VDAConsultantManager::TellIsland(const CONSULTANT_DATA& record, bool hired) {
  if (!island_) return;
  island_->OnConsultant(record, hired);
  island_->UpdateServiceCoverage();
}

void VDAConsultantManager::OnHireButton(int slot) {
  if (!ValidSlot(slot)) return;
  ConsultantSlot& s = slots_[slot];
  if (!s.record) return;
  if (s.hired) {
    // Here dismissal waits for the player's answer and comes back through the script call. That
    // call counts slots from 1, as DismissFromScript expects, so slot 0 is sent as 1.
    econ::RunScript("QueryYesNo('CONFIRM_DISMISS_CONSULTANT','GetGlade():DismissConsultant(" +
                    std::to_string(slot + 1) + ")','')");
  } else if (store_->DecreaseResource("Gold", s.record->HireCost)) {
    s.hired = true;
    ++slotsChanged_;
    s.timer = 0.0f;
    if (island_) {
      island_->AddConsultantCost(s.record->HireCost);
      island_->AddEventLocalized("info", "", "CONSULTANT_HIRED_P", ConsultantNameKey(*s.record), s.record->Icon);
    }
    TellIsland(*s.record, true);
    econ::QueueSound(econ::kSoundConsultantHired);
  } else {
    econ::RunScript("CreatePrompt('CANT_AFFORD_CONSULTANT','')");
  }
  RefreshUI();
}

// The record stays in the slot as an offer, so the same consultant can be hired again. PayUpkeep
// passes notify false because it posts its own warning.
void VDAConsultantManager::Dismiss(int slot, bool notify) {
  if (!ValidSlot(slot)) return;
  ConsultantSlot& s = slots_[slot];
  if (!s.record || !s.hired) return;
  s.hired = false;
  ++slotsChanged_;
  s.timer = 0.0f;
  RefreshUI();
  if (notify && island_)
    island_->AddEventLocalized("info", "", "CONSULTANT_DISMISSED_P", ConsultantNameKey(*s.record), s.record->Icon);
  TellIsland(*s.record, false);
  econ::QueueSound(econ::kSoundConsultantDismissed);
}

void VDAConsultantManager::Update(float dt) {
  const float step = FiniteStep(dt);
  // The timer holds the game seconds not yet paid for; PayUpkeep turns them into gold.
  for (ConsultantSlot& s : slots_)
    if (s.record && s.hired) s.timer += step;
}

void VDAConsultantManager::PayUpkeep() {
  const int64_t timeUnit = GetConstant().Int(kTimeUnit);
  const int64_t dayUnits = GetConstant().Int(kDayUnits);
  if (timeUnit <= 0 || dayUnits <= 0) {
    // Without a day length there is no upkeep rate: nothing is paid rather than a division by zero.
    if (!clockWarned_)
      LOG_WARNING("Consultant upkeep not paid: TimeUnit " << timeUnit << " and DayUnits " << dayUnits
                                                          << " must both be above 0");
    clockWarned_ = true;
    return;
  }
  const double daySeconds = static_cast<double>(timeUnit * dayUnits);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    ConsultantSlot& s = slots_[slot];
    if (!s.record || !s.hired) continue;
    const double owed = static_cast<double>(s.timer) * s.record->UpkeepCost / daySeconds;
    // With a day of 600 seconds and UpkeepCost 100, 3 seconds owe 0.5 gold: nothing is paid yet
    // and the timer runs on. After 12 seconds 2 gold are due. A cost of 0 or less never reaches 1.
    if (!std::isfinite(owed) || owed < 1.0) continue;
    // Casting a double beyond the int32_t range is undefined, so the amount is capped first.
    constexpr double kMost = std::numeric_limits<int32_t>::max();
    const int32_t amount = owed >= kMost ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(owed);
    if (store_->DecreaseResource("Gold", amount)) {
      s.timer = 0.0f;
      if (island_) island_->AddConsultantCost(amount);
    } else {
      // Kept apart from the slot, because Dismiss calls out to the island before the icon is
      // needed.
      const CONSULTANT_DATA* record = s.record;
      Dismiss(slot, false);
      if (island_) island_->AddEvent("warning", "", "CONSULTANT_UPKEEP_FAILED", record->Icon);
    }
  }
}

uint32_t VDAConsultantManager::HiredEffectKinds() const {
  // The cached mask is good only while slotsChanged_ stands still, so code that changes a slot's
  // record or hired flag must raise it, or GetMultiplier could skip new effects.
  if (kindsKnown_ && kindsSeen_ == slotsChanged_) return hiredKinds_;
  uint32_t kinds = 0;
  for (const ConsultantSlot& s : slots_) {
    if (!s.record || !s.hired) continue;
    for (const CONSULTANT_EFFECT& fx : s.record->Effects) {
      if (fx.kind == kEffectNone) break;
      // One bit per kind: kinds 1 and 7 give 2 + 128 = 130. A kind that has no bit sets them all,
      // so the quick test in GetMultiplier rules nothing out.
      kinds |= fx.kind >= 0 && fx.kind < 32 ? 1u << fx.kind : ~0u;
    }
  }
  kindsKnown_ = true;
  kindsSeen_ = slotsChanged_;
  hiredKinds_ = kinds;
  return kinds;
}

// factor is written only when an effect matches, and is then replaced, not multiplied, so callers
// set the neutral value first. Two matching hires with 0.9 and 0.8 give 0.72.
void VDAConsultantManager::GetMultiplier(int kind, std::string_view name, float& factor) const {
  // Every building statistic asks, many times a tick, and mostly no hire has an effect of the
  // kind: the kinds the hires have are kept while the slots stay as they are.
  if (kind >= 0 && kind < 32 && !(HiredEffectKinds() & (1u << kind))) return;
  float x = 1.0f;
  bool matched = false;
  for (const ConsultantSlot& s : slots_) {
    if (!s.record || !s.hired) continue;
    for (const CONSULTANT_EFFECT& fx : s.record->Effects) {
      if (fx.kind == kEffectNone) break;
      if (fx.kind != kind) continue;
      // An empty Param fits only an empty name, "all" fits every name, and another Param fits its
      // own name without regard to case.
      const bool match = (name.empty() && fx.Param.empty()) || EqualsIgnoreCase(fx.Param, "all") ||
                         (!fx.Param.empty() && EqualsIgnoreCase(fx.Param, name));
      if (!match) continue;
      x *= fx.Value;
      matched = true;
    }
  }
  if (matched) factor = x;
}

bool VDAConsultantManager::IsHired(std::string_view name) const {
  for (const ConsultantSlot& s : slots_)
    if (s.record && s.hired && EqualsIgnoreCase(s.record->Name, name)) return true;
  return false;
}

// Fills slots that hold no hire. With keepOffers only empty ones are filled; without it standing
// offers are replaced by others, since consultants already in a slot are no candidates.
void VDAConsultantManager::PickOffered(bool keepOffers) {
  const int level = island_ ? island_->PlayerLevel() : 0;
  std::vector<const CONSULTANT_DATA*> candidates;
  for (const auto& r : table_->Records()) {
    if (r->MinLevel > level) continue;
    bool inSlot = false;
    for (const ConsultantSlot& s : slots_) inSlot = inSlot || s.record == r.get();
    if (!inSlot) candidates.push_back(r.get());
  }
  // With nobody to draw, standing offers stay, even when keepOffers is false.
  if (candidates.empty()) return;
  const uint32_t count = static_cast<uint32_t>(candidates.size());
  num::WeightedTable weights = random_ ? num::WeightedTable(count, random_) : num::WeightedTable(count);
  for (uint32_t i = 0; i < count; ++i) weights.SetWeight(i, static_cast<float>(candidates[i]->Weight));
  uint32_t left = count;
  for (ConsultantSlot& s : slots_) {
    if (s.hired || (keepOffers && s.record)) continue;
    const int32_t picked = weights.Pick();
    if (picked < 0 || static_cast<uint32_t>(picked) >= count) break;
    s.record = candidates[static_cast<size_t>(picked)];
    s.hired = false;
    ++slotsChanged_;
    // A weight of 0 takes the consultant out of the draw, so that none fills two slots; left ends
    // the loop once all are used up.
    weights.SetWeight(static_cast<uint32_t>(picked), 0.0f);
    if (--left == 0) break;
  }
}

// Empties hired slots too, without telling the island or redrawing the widgets.
void VDAConsultantManager::ClearSlots() {
  slots_.fill(ConsultantSlot{});
  ++slotsChanged_;
}

void VDAConsultantManager::GetSlot(int i, std::string& name, bool& hired, float& timer) const {
  name.clear();
  hired = false;
  timer = 0.0f;
  if (!ValidSlot(i) || !slots_[i].record) return;
  name = slots_[i].record->Name;
  hired = slots_[i].hired;
  timer = slots_[i].timer;
}

// Puts back a saved slot without taking gold, telling the island or redrawing the widgets.
void VDAConsultantManager::SetSlot(int i, std::string_view name, bool hired, float timer) {
  if (!ValidSlot(i)) return;
  ConsultantSlot& s = slots_[i];
  s.record = name.empty() ? nullptr : table_->Find(name);
  if (!name.empty() && !s.record) LOG_WARNING("Saved consultant " << name << " is not in the consultant table; slot left empty");
  s.hired = s.record && hired;
  ++slotsChanged_;
  s.timer = name.empty() ? 0.0f : FiniteStep(timer);
}

void VDAConsultantManager::SetupConsultantsUI() {
  SetupUI();
  PickOffered(true);
  RefreshUI();
}

void VDAConsultantManager::DismissFromScript(double index) {
  // Written so that NaN fails the first test; the second turns away fractions such as 2.5. The
  // cast to int below relies on both, and 1 becomes slot 0.
  if (!(index >= 1.0 && index <= kSlotCount) || index != std::floor(index)) {
    LOG_WARNING("DismissConsultant: slot " << NumberText(index) << " is not 1 to " << kSlotCount);
    return;
  }
  Dismiss(static_cast<int>(index) - 1, true);
}

// The result is a factor and not an amount: 0.9 stands for a tenth off, and it stays 1 when no
// hire has a matching effect.
float VDAConsultantManager::GetConsultantDiscount(std::string_view name) const {
  float factor = 1.0f;
  GetMultiplier(kEffectBuildCost, name, factor);
  return factor;
}
