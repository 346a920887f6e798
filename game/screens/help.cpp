// Help tips: the tip table, when a tip may show, delayed requests, the tip box and its script class.
#include "game/screens/help.h"

#include <algorithm>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/services/input/input.h"
#include "game/screens/profile_values.h"

namespace {

// Shows one-time help tips that point at parts of the screen. A request, by name or by id, becomes
// a rectangle, and QueueRect either hands it to the engine's hint queue at once or parks it in
// triggers_, where Update counts the delay down and hands over one due tip per call. Profile
// integers, read by ShouldShowHint, decide whether a tip may still appear. Ids index the name
// table below, so its order must follow the Tip enum.
const char* const kTipNames[kTipCount] = {
    "TIP_UPGRADE_BUILDING",    "TIP_REPAIR_BUILDING",       "TIP_DESTROY_BUILDING", "TIP_RESEARCH_AND_PRODUCE",
    "TIP_PRODUCTION_INGREDIENTS", "TIP_PRODUCTION_WARNING", "TIP_DISCARD_HARVEST",  "TIP_DISMISS_CRITTER",
    "TIP_BUILD_BRIDGE",        "TIP_ADVERTISING",           "TIP_UPGRADES"};

// A request made while another waits is held this long, whatever delay it asked for.
constexpr float kQueuedDelay = 0.5f;
constexpr int32_t kBorderBursts = 30;

// Returned by reference, so GetHelp can fill the slot and DestroyHelp can empty it through the
// same function.
std::unique_ptr<VDAHelp>& HelpSlot() {
  static std::unique_ptr<VDAHelp> help;
  return help;
}

bool LeftButtonDown() { return input::MouseManager::Instance().buttons[0].down; }

}  // namespace

// ---- the tip box

VDADynamicHelp::VDADynamicHelp(float left, float top, const math::Vec2& rightBottom)
    : well::WellDynamicHelp(left, top, rightBottom) {
  timer = math::Counter(0.3f);
  timer.remaining = 0.0f;
  markerOffset = 0.75f;
  minTime = 0.45f;
  particles_.Load("effects/tutorial_hint.p2d");
}

VDADynamicHelp::~VDADynamicHelp() = default;

void VDADynamicHelp::Open(const math::Vec2& cornerA, const math::Vec2& cornerB, const std::string& key) {
  well::WellDynamicHelp::Open(cornerA, cornerB, key);
  EmitBorder();
}

// The state is tested after the base call, so the border bursts only if the box is really closing
// then.
void VDADynamicHelp::Close() {
  well::WellDynamicHelp::Close();
  if (state == kClosing) EmitBorder();
}

void VDADynamicHelp::Update(float dt) {
  well::WellDynamicHelp::Update(dt);
  particles_.Update(dt);
}

void VDADynamicHelp::Render(const math::Vec2& offset) {
  well::WellDynamicHelp::Render(offset);
  particles_.Render(math::Vec2(0.0f, 0.0f), 1.0f, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
}

// Open calls this after the base Open, so the corners come from the position and size the box has
// by then. Each pass emits once along each of the four sides: 30 passes make 120 calls.
void VDADynamicHelp::EmitBorder() {
  const math::Vec2 tl = popupPosition;
  const math::Vec2 br = popupPosition + GetSize();
  const math::Vec2 tr(br.x, tl.y);
  const math::Vec2 bl(tl.x, br.y);
  for (int32_t i = 0; i < kBorderBursts; ++i) {
    particles_.EmitAlong(tl, tr);
    particles_.EmitAlong(tr, br);
    particles_.EmitAlong(br, bl);
    particles_.EmitAlong(bl, tl);
  }
}

// ---- the manager

VDAHelp::VDAHelp() { CreatePopup(); }

VDAHelp::~VDAHelp() {
  triggers_.clear();
  popup.reset();
}

// The constructor calls this too; a virtual call made there reaches this class's version, never
// that of a class derived from it.
void VDAHelp::CreatePopup() {
  auto box = std::make_unique<VDADynamicHelp>(left, top, math::Vec2(right, bottom));
  box->Setup("ui_img/help_bg.png", "", "help_tl", "help_bl", "help_tr", "help_br");
  box->textColour[0] = box->textColour[1] = box->textColour[2] = 1.0f;
  box->SetFont("gamefont");
  popup = std::move(box);
}

std::string VDAHelp::GetTipName(TipId tip) { return tip >= 0 && tip < kTipCount ? kTipNames[tip] : ""; }

// Letter case is ignored. An unknown name gives kTipNone, which the trigger methods drop.
TipId VDAHelp::MapStringToTip(std::string_view name) {
  for (TipId tip = 0; tip < kTipCount; ++tip)
    if (EqualsIgnoreCase(name, kTipNames[tip])) return tip;
  return kTipNone;
}

// A tip must pass every gate. For kTipUpgrades (10), value 2000 must be above 0, value 36 at least
// 1, the ingredients flag 2001 + 4 = 2005 already set, and its own flag 2011 still unset. The
// nested call goes one level deep, because the ingredients tip is not among those that wait for
// it.
bool VDAHelp::ShouldShowHint(TipId tip) {
  if (tip < 0 || tip >= kTipCount) return false;
  if (ProfileValue(kHintsOnValue) <= 0) return false;
  if (tip == kTipAdvertising && ProfileValue(kAdvertisingTipValue) < 1) return false;
  if (tip == kTipUpgrades && ProfileValue(kUpgradesTipValue) < 1) return false;
  // Both wait until the ingredients tip has been seen.
  if ((tip == kTipProductionWarning || tip == kTipUpgrades) && ShouldShowHint(kTipProductionIngredients)) return false;
  return ProfileValue(kTipSeenBase + tip) <= 0;
}

void VDAHelp::SetTipSeen(TipId tip) {
  if (tip >= 0 && tip < kTipCount) SetProfileValue(kTipSeenBase + tip, 1);
}

// A request is dropped if its tip is already waiting or if an exclusive one waits. Repair and
// bridge tips can wait side by side; once another kind joins them, nothing more is taken until
// that one has left.
void VDAHelp::AddTrigger(TipId tip, const math::Vec2& topLeft, const math::Vec2& bottomRight, float delay) {
  if (tip == kTipNone || !ShouldShowHint(tip)) return;
  for (const HelpTrigger& waiting : triggers_)
    if (waiting.tip == tip || waiting.exclusive) return;
  HelpTrigger trigger;
  trigger.topLeft = topLeft;
  trigger.bottomRight = bottomRight;
  trigger.delay = delay;
  trigger.tip = tip;
  trigger.exclusive = tip != kTipRepairBuilding && tip != kTipBuildBridge;
  // New triggers go in front, so the oldest is last and Update, walking backwards, reaches it
  // first.
  triggers_.insert(triggers_.begin(), trigger);
}

// A request goes straight to the hint queue only if nothing waits, it asks for no delay and the
// left button is up. With the button held it is parked even at delay 0, and Update fires it after
// the release.
void VDAHelp::QueueRect(TipId tip, const math::Vec2& a, const math::Vec2& b, float delay) {
  if (!triggers_.empty())
    AddTrigger(tip, a, b, kQueuedDelay);
  else if (!(delay > 0.0f) && !LeftButtonDown())
    QueueHint(tip, a, b);
  else
    AddTrigger(tip, a, b, delay);
}

void VDAHelp::TriggerWidgetTip(TipId tip, ui::UIWidget* widget, float delay) {
  if (tip == kTipNone || !widget) return;
  QueueRect(tip, widget->GetPosition(), widget->GetPosition() + widget->GetSize(), delay);
}

void VDAHelp::TriggerAreaTip(TipId tip, ui::UIWidget* from, ui::UIWidget* to, float delay) {
  if (tip == kTipNone || !from || !to) return;
  const math::Vec2 a = from->GetPosition(), b = to->GetPosition();
  const math::Vec2 fa = a + from->GetSize(), fb = b + to->GetSize();
  // The smallest rectangle around both widgets: one at (10,10) sized 20x20 and one at (50,5) sized
  // 10x10 give (10,5) to (60,30).
  QueueRect(tip, math::Vec2(std::min(a.x, b.x), std::min(a.y, b.y)), math::Vec2(std::max(fa.x, fb.x), std::max(fa.y, fb.y)),
            delay);
}

void VDAHelp::TriggerHelpWidget(const std::string& tipName, ui::UIWidget* widget, float delay) {
  TriggerWidgetTip(MapStringToTip(tipName), widget, delay);
}

void VDAHelp::TriggerHelpWidgetArea(const std::string& tipName, ui::UIWidget* from, ui::UIWidget* to, float delay) {
  TriggerAreaTip(MapStringToTip(tipName), from, to, delay);
}

void VDAHelp::RemoveCurrent() { ClosePopupNow(); }

void VDAHelp::RemoveAll() {
  ClearQueue();
  ClosePopupNow();
  triggers_.clear();
}

void VDAHelp::EnableAdvertisingTip() { SetProfileValue(kAdvertisingTipValue, 1); }
void VDAHelp::EnableUpgradesTip() { SetProfileValue(kUpgradesTipValue, 1); }

// Clears values 2001 to 2011 only; the hints switch and the advertising and upgrades unlocks keep
// their values.
void VDAHelp::ResetTipFlags() {
  for (TipId tip = 0; tip < kTipCount; ++tip) SetProfileValue(kTipSeenBase + tip, 0);
}

well::AbstractHelp* VDAHelp::EnsurePopup() {
  if (!popup) CreatePopup();
  return popup.get();
}

void VDAHelp::Update(float dt) {
  UpdatePopup(dt);
  // Delays stand still while a tip is open or the left button is held; they resume where they
  // stopped.
  if (IsPopupOpen() || LeftButtonDown()) return;
  for (size_t i = triggers_.size(); i-- > 0;) {
    triggers_[i].delay -= dt;
    if (triggers_[i].delay > 0.0f) continue;
    // Copied before the erase, which would leave a reference into the vector invalid.
    const HelpTrigger due = triggers_[i];
    triggers_.erase(triggers_.begin() + static_cast<ptrdiff_t>(i));
    // The later (newer) triggers have not counted down this frame: one fires per frame.
    for (size_t j = 0; j < i; ++j) triggers_[j].delay -= dt;
    QueueHint(due.tip, due.topLeft, due.bottomRight);
    return;
  }
}

// The base Update is named in full because this class's Update(float) hides it. The box is
// examined after that step: a closed box, or an open one whose time has expired, lets the press
// through to the game, while any other state uses it up.
bool VDAHelp::OnClick(int32_t /*button*/, const math::Vec2& /*point*/) {
  if (!IsPopupOpen()) return false;
  well::HelpManager::Update();
  if (!popup) return false;
  const int32_t state = popup->GetState();
  if (state == well::AbstractHelp::kClosed) return false;
  return !(state == well::AbstractHelp::kOpen && popup->IsExpired());
}

VDAHelp& GetHelp() {
  std::unique_ptr<VDAHelp>& help = HelpSlot();
  if (!help) help = std::make_unique<VDAHelp>();
  return *help;
}

void DestroyHelp() { HelpSlot().reset(); }
