// Popups, the popup manager with its Yes/No and Prompt boxes, and the popup animations.
#include "engine/gameflow/ui_popup.h"

#include <cstdlib>
#include <utility>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/gameflow/game_flow_manager.h"
#include "engine/script/table_readers.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_mover.h"

namespace gameflow {
namespace {

// Keeps popups over UI panels and plays their opening and closing animations as movers queued on
// the panel. A click on a bound widget reaches the manager, which looks a popup up by name and
// calls its Show or Close; these pick a random animation name and have the animation set queue its
// steps. The manager and the animation set each register themselves in a global pointer when
// constructed and put the previous one back when destroyed. Handlers left on widgets hold weak
// pointers, because the panels belong to the UI manager and may outlive the popup or manager that
// set them.
UIPopupManager* g_activePopups = nullptr;
PopupAnimSet* g_activeAnims = nullptr;

// The array's elements 1..n as strings; anything else reads as an empty name.
std::vector<std::string> ReadNames(const luakit::Object& list) {
  std::vector<std::string> names;
  if (!list.IsTable()) return names;
  const int32_t count = list.GetCount();
  // Script arrays count from 1. An element that is no string still takes its place in the result,
  // so the list has as many names as the table has elements.
  for (int32_t i = 1; i <= count; ++i) names.push_back(script::ObjectToString(list.GetByIndex(i), ""));
  return names;
}

}  // namespace

// ---- popup ----

UIPopup::UIPopup(const std::string& fileIn, const std::string& closeWidget)
    : name(fileIn), file(fileIn), self_(std::make_shared<UIPopup*>(this)) {
  ui::UIWidget* panel = ui::GetUIMan().AddPanel(file);
  if (!panel) return;
  panel_ = panel->GetHandle();
  panelName_ = panel->GetName();
  restColour_ = panel->GetColor();
  name = panelName_;
  if (!closeWidget.empty()) {
    if (ui::UIWidget* close = panel->GetWidgetByName(closeWidget)) {
      // self_ is a shared cell holding this popup's address and dies with the popup. The handler
      // keeps only a weak reference, so a click after that finds nothing to lock and is ignored.
      std::weak_ptr<UIPopup*> self = self_;
      close->SetEventHandler(ui::kEventLmbRelease, [self](int32_t, ui::UIWidget*) {
        if (std::shared_ptr<UIPopup*> popup = self.lock()) (*popup)->Close();
      });
    }
  }
  panel->SetIsVisible(false);
}

UIPopup::~UIPopup() = default;

// Tries the handle first and falls back to the name. A panel found by name has its handle stored,
// so the next call resolves directly. The result may be null at any call, so callers test it each
// time and do not keep it.
ui::UIWidget* UIPopup::GetPanel() {
  if (ui::UIWidget* panel = ui::ResolveWidget(panel_)) return panel;
  if (panelName_.empty()) return nullptr;
  // Reloaded by the UI manager: the new panel of the same name stands in.
  ui::UIManager* manager = ui::UIManager::Existing();
  ui::UIWidget* panel = manager ? manager->GetPanel(panelName_) : nullptr;
  if (panel) panel_ = panel->GetHandle();
  return panel;
}

void UIPopup::Show() {
  ui::UIWidget* panel = GetPanel();
  if (!panel) return;
  // Unpacks one byte of the packed colour into 0..1: with 0x80FF0000, shift 16 gives 255 / 255 =
  // 1.0 and shift 24 gives 128 / 255, about 0.5. The colour must be restored before Play, as an
  // earlier closing fade may have left the panel transparent.
  const auto channel = [this](int shift) { return static_cast<float>((restColour_ >> shift) & 0xFFu) / 255.0f; };
  panel->SetColor(channel(16), channel(8), channel(0), channel(24));
  closing_ = false;
  panel->SetIsVisible(true);
  panel->SetBlockAllEvents(blockAll);
  ui::GetUIMan().PushPanelToFront(panel);
  PopupAnimSet& anims = PopupAnimSet::Instance();
  // The result is not needed: if no animation can be played the panel is already visible and in
  // front, and simply appears without one.
  anims.Play(panel, anims.PickStartAnimation(), false);
}

// Plays the closing animation and leaves the hiding to its last mover. If Play returns false
// nothing was queued that could hide the panel, so it is hidden at once.
void UIPopup::Close() {
  ui::UIWidget* panel = GetPanel();
  if (!panel) return;
  panel->SetIsVisible(true);
  PopupAnimSet& anims = PopupAnimSet::Instance();
  // Without its closing animation the panel would stay up and, blocking all input, lock the game.
  closing_ = anims.Play(panel, anims.PickEndAnimation(), true);
  if (!closing_) Hide();
}

// closing_ alone is not enough: it is not reset when the animation ends and stays true until the
// next Show, so visibility and remaining movers are checked too.
bool UIPopup::IsClosing() {
  ui::UIWidget* panel = GetPanel();
  // The animation's last step hides the panel; one dropped unfinished leaves it without movers.
  return closing_ && panel && panel->GetIsVisible() && panel->HasMovers();
}

void UIPopup::Hide() {
  if (ui::UIWidget* panel = GetPanel()) panel->SetIsVisible(false);
}

void UIPopup::SetWidgetCallback(const std::string& widgetName, int32_t event, PopupCallback callback) {
  ui::UIWidget* panel = GetPanel();
  ui::UIWidget* widget = panel ? panel->GetWidgetByName(widgetName) : nullptr;
  if (!widget) return;
  std::weak_ptr<UIPopup*> self = self_;
  // The handler owns the callback and holds the popup weakly. The popup is consulted only to skip
  // clicks during closing; once it is destroyed the callback still runs, so what it captures must
  // not depend on the popup's lifetime.
  widget->SetEventHandler(event, [self, callback = std::move(callback)](int32_t e, ui::UIWidget* w) {
    if (std::shared_ptr<UIPopup*> popup = self.lock(); popup && (*popup)->IsClosing()) return;
    if (callback) callback(e, w);
  });
}

bool UIPopup::AttachPopup(const std::string& widgetName, const std::string& popupName, PopupCallback click) {
  ui::UIWidget* panel = GetPanel();
  ui::UIWidget* widget = panel ? panel->GetWidgetByName(widgetName) : nullptr;
  return UIPopupManager::Instance().AddWidgetPopup(widget, popupName, std::move(click));
}

bool UIPopup::AttachTransition(const std::string& widgetName, const std::string& stateName, const std::string& effect,
                               GameTransition::Callback completion) {
  ui::UIWidget* panel = GetPanel();
  ui::UIWidget* widget = panel ? panel->GetWidgetByName(widgetName) : nullptr;
  if (!widget) {
    LOG_ERROR("No ui Widget " << widgetName << " exists in the pupup " << name);
    return false;
  }
  std::weak_ptr<UIPopup*> self = self_;
  // The popup closes itself through the transition's click callback, again by weak reference,
  // while the completion is handed on unchanged.
  return GameFlowManager::Instance().transitions.AddWidgetTransition(
      widget, stateName, effect,
      [self](int32_t, ui::UIWidget*) {
        if (std::shared_ptr<UIPopup*> popup = self.lock()) (*popup)->Close();
      },
      std::move(completion));
}

// ---- manager ----

UIPopupManager& UIPopupManager::Instance() {
  if (g_activePopups) return *g_activePopups;
  static UIPopupManager engine;
  return g_activePopups ? *g_activePopups : engine;
}

UIPopupManager* UIPopupManager::Active() { return g_activePopups; }

UIPopupManager::UIPopupManager() : self_(std::make_shared<UIPopupManager*>(this)), previousActive_(g_activePopups) {
  g_activePopups = this;
}

// Popups and records go while this manager is still the registered one. The global is changed only
// if it points here, so destroying a manager that is not the current one leaves the current one in
// place.
UIPopupManager::~UIPopupManager() {
  Clear();
  if (g_activePopups == this) g_activePopups = previousActive_;
}

// Destroys the popups, so pointers returned by AddPopup or FindPopup dangle afterwards. Click
// handlers stay on their widgets but find no record any more and do nothing.
void UIPopupManager::Clear() {
  widgetPopups_.clear();
  popups_.clear();
  yes_ = no_ = ok_ = nullptr;
}

// Wraps a member function as a widget handler that does nothing once the manager is gone, since
// self_ expires with it.
ui::EventHandler UIPopupManager::Bound(void (UIPopupManager::*method)(int32_t, ui::UIWidget*)) {
  std::weak_ptr<UIPopupManager*> self = self_;
  return [self, method](int32_t event, ui::UIWidget* widget) {
    if (std::shared_ptr<UIPopupManager*> manager = self.lock()) ((*manager)->*method)(event, widget);
  };
}

// The returned pointer stays valid while the list grows, because the vector holds unique_ptrs and
// only those move. For a popup already registered the new closeWidget is ignored. A popup whose
// panel failed to load is registered as well, so a second call returns it without another load.
UIPopup* UIPopupManager::AddPopup(const std::string& file, const std::string& closeWidget) {
  if (UIPopup* existing = FindPopup(file)) {
    LOG_WARNING("unable to double-add popup " << file);
    return existing;
  }
  popups_.push_back(std::make_unique<UIPopup>(file, closeWidget));
  return popups_.back().get();
}

UIPopup* UIPopupManager::FindPopup(const std::string& name) const {
  for (const auto& popup : popups_) {
    if (EqualsIgnoreCase(popup->name, name) || EqualsIgnoreCase(popup->file, name)) return popup.get();
  }
  return nullptr;
}

void UIPopupManager::ShowPopup(const std::string& name) {
  if (UIPopup* popup = FindPopup(name)) popup->Show();
}

void UIPopupManager::HidePopup(const std::string& name) {
  // Goes through Close, not Hide, so the closing animation is played.
  if (UIPopup* popup = FindPopup(name)) popup->Close();
}

bool UIPopupManager::AddWidgetPopup(ui::UIWidget* widget, const std::string& popupName, PopupCallback click) {
  if (!widget) return false;
  // Drops records of vanished widgets on the way and refuses a second record for the same widget.
  // After an erase the index stays put because the next record slides into its place: with index 1
  // of three erased, the old record 2 is now at 1 and would be skipped by an increment.
  for (size_t i = 0; i < widgetPopups_.size();) {
    ui::UIWidget* bound = ui::ResolveWidget(widgetPopups_[i]->widget);
    if (!bound) {
      widgetPopups_.erase(widgetPopups_.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    if (bound == widget) {
      LOG_ERROR("There's already a popup registered for " << widget->GetName());
      return false;
    }
    ++i;
  }
  widgetPopups_.push_back(std::make_unique<WidgetPopup>(WidgetPopup{popupName, widget->GetHandle(), std::move(click)}));
  widget->SetEventHandler(ui::kEventLmbRelease, Bound(&UIPopupManager::OnWidgetClicked));
  return true;
}

void UIPopupManager::OnWidgetClicked(int32_t event, ui::UIWidget* widget) {
  for (const auto& record : widgetPopups_) {
    if (ui::ResolveWidget(record->widget) != widget) continue;
    // Copies: the callback may change the records.
    const std::string popupName = record->popupName;
    // The click callback runs before the popup is looked up, so it can still register or prepare
    // it. The return below matters too: the loop must not go on over a vector the callback may
    // have changed.
    if (PopupCallback click = record->click) click(event, widget);
    ShowPopup(popupName);
    return;
  }
}

// Checks the panel and the three widgets before changing anything, so on failure the callbacks of
// an earlier question stay and neither new one is called. On success the earlier callbacks are
// replaced without being called. The popup is found under either spelling since FindPopup ignores
// case.
bool UIPopupManager::ShowYesNo(const std::string& text, PopupCallback yes, PopupCallback no) {
  UIPopup* popup = FindPopup("Yesno");
  ui::UIWidget* panel = popup ? popup->GetPanel() : nullptr;
  if (!panel) {
    LOG_ERROR("No valid yes/no box created!");
    return false;
  }
  ui::UIWidget* noWidget = panel->GetWidgetByName("NoWidget");
  ui::UIWidget* yesWidget = panel->GetWidgetByName("YesWidget");
  ui::UIWidget* textWidget = panel->GetWidgetByName("YesNoText");
  if (!noWidget || !yesWidget || !textWidget) {
    LOG_ERROR("The Yes/No box is missing required widgets!");
    return false;
  }
  noWidget_ = noWidget->GetHandle();
  yesWidget_ = yesWidget->GetHandle();
  noWidget->SetText("NO");
  yesWidget->SetText("YES");
  noWidget->SetEventHandler(ui::kEventLmbRelease, Bound(&UIPopupManager::OnYesNoClicked));
  yesWidget->SetEventHandler(ui::kEventLmbRelease, Bound(&UIPopupManager::OnYesNoClicked));
  yes_ = std::move(yes);
  no_ = std::move(no);
  textWidget->SetText(text);
  ShowPopup("YesNo");
  return true;
}

void UIPopupManager::OnYesNoClicked(int32_t event, ui::UIWidget* widget) {
  // Taken out before the call: an answer that opens another Yes/No box replaces them. The box
  // stands still through the first steps of its closing animation and a second click on it (a
  // double click) must not answer the question again: deleting a player twice deletes the next one.
  PopupCallback yes = std::move(yes_), no = std::move(no_);
  // Moving from a callback does not promise to leave it empty, so both are cleared explicitly. A
  // second click then finds nothing to call.
  yes_ = no_ = nullptr;
  // Both buttons share this handler and are told apart by their handles. The null test keeps a
  // null widget from matching a handle that no longer resolves to anything.
  if (widget && widget == ui::ResolveWidget(yesWidget_)) {
    if (yes) yes(event, widget);
  } else if (widget && widget == ui::ResolveWidget(noWidget_)) {
    if (no) no(event, widget);
  }
  HidePopup("YesNo");
}

// Only the panel is required: a missing text box or button is skipped and the prompt still shows.
// The button's handler reads ok_ when clicked, so the callback belongs to the latest prompt shown.
bool UIPopupManager::ShowPrompt(const std::string& nameText, const std::string& message, const std::string& okText,
                                PopupCallback onOk) {
  UIPopup* popup = FindPopup("Prompt");
  ui::UIWidget* panel = popup ? popup->GetPanel() : nullptr;
  if (!panel) {
    LOG_ERROR("No valid prompt box created!");
    return false;
  }
  if (ui::UIWidget* w = panel->GetWidgetByName("namebox")) w->SetText(nameText);
  if (ui::UIWidget* w = panel->GetWidgetByName("messagebox")) w->SetText(message);
  if (ui::UIWidget* w = panel->GetWidgetByName("btn_ok")) {
    w->SetText(okText);
    w->SetEventHandler(ui::kEventLmbRelease, Bound(&UIPopupManager::OnPromptOk));
  }
  popup->Show();
  ok_ = std::move(onOk);
  return true;
}

void UIPopupManager::OnPromptOk(int32_t event, ui::UIWidget* widget) {
  // Runs a copy, so replacing or clearing ok_ during the call does not destroy the function being
  // executed.
  PopupCallback ok = ok_;
  if (ok) ok(event, widget);
  HidePopup("Prompt");
}

// ---- animations ----

PopupAnimSet& PopupAnimSet::Instance() {
  if (g_activeAnims) return *g_activeAnims;
  static PopupAnimSet engine;
  return g_activeAnims ? *g_activeAnims : engine;
}

PopupAnimSet::PopupAnimSet() : previousActive_(g_activeAnims) {
  g_activeAnims = this;
  Load(kFile);
  // Without a script state both lists stay empty and the Pick methods return their fixed fallback
  // names.
  if (!GetState()) return;
  startAnimations = ReadNames(GetGlobal("StartAnimations"));
  endAnimations = ReadNames(GetGlobal("EndAnimations"));
}

PopupAnimSet::~PopupAnimSet() {
  if (g_activeAnims == this) g_activeAnims = previousActive_;
}

std::string PopupAnimSet::PickStartAnimation() const {
  if (startAnimations.empty()) return "PopupStart1";
  // The remainder keeps the index in range: a random 7 with three names gives index 1. The empty
  // case is handled before, since a remainder by zero is undefined.
  return startAnimations[static_cast<size_t>(std::rand()) % startAnimations.size()];
}

std::string PopupAnimSet::PickEndAnimation() const {
  if (endAnimations.empty()) return "PopupEnd";
  return endAnimations[static_cast<size_t>(std::rand()) % endAnimations.size()];
}

// Turns a table of steps into movers in table order. The failing checks come before DeleteMovers,
// so a false return leaves movers already on the panel untouched. An empty table still counts as
// played, and with hideAtEnd it queues only the hide.
bool PopupAnimSet::Play(ui::UIWidget* panel, const std::string& name, bool hideAtEnd) {
  if (!panel || !GetState()) return false;
  const luakit::Object steps = GetGlobal(name);
  if (!steps.IsTable()) return false;
  // Dropped rather than finished: a hide left queued by a closing animation would otherwise still
  // run and hide a popup opened again before its close ended.
  panel->DeleteMovers();
  math::Vec2 position = panel->GetPosition();
  const int32_t count = steps.GetCount();
  for (int32_t i = 1; i <= count; ++i) {
    const luakit::Object step = steps.GetByIndex(i);
    const float duration = script::GetFloat(step, "Duration", 1.0f);
    // Each position falls back to the one before it: Pos to where the previous step ended, From to
    // Pos, To to From. With the panel at (100, 50), a step with only From (100, -200) holds there,
    // and a next step without positions also stays at (100, -200).
    const math::Vec2 pos = script::GetVec2(step, "Pos", position);
    const math::Vec2 from = script::GetVec2(step, "From", pos);
    const math::Vec2 to = script::GetVec2(step, "To", from);
    const std::string anim = script::GetString(step, "Anim", "");
    const math::Vec2 fade = script::GetVec2(step, "XFade", math::Vec2(-2.0f, -2.0f));
    position = to;
    // Puts the panel at the starting point immediately, so it is not left at its old place until
    // the first move runs.
    if (i == 1) panel->SetPosition(from);
    if (!anim.empty()) ui::AddUISetImage(panel, 0.0f, anim);
    // The default of -2 marks a step without a fade. XFade (0, 1) passes the test and queues one
    // lasting as long as the move.
    if (fade.x > -1.0f) ui::AddUIXFade(panel, 0.0f, duration, fade);
    ui::AddUIMove(panel, 0.0f, duration, math::Vec4(from.x, from.y, to.x, to.y));
  }
  if (hideAtEnd) ui::AddUIHide(panel);
  return true;
}

}  // namespace gameflow
