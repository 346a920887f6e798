// The advisor's queue, its popup's slide and its own messages.
#include "game/screens/advisor.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/base/log/log.h"
#include "engine/core/base/strings/str_man.h"
#include "engine/core/base/text/text_util.h"
#include "engine/render/font/font.h"
#include "engine/ui/manager/ui_manager.h"
#include "game/economy/level_data.h"

namespace {

// Shows queued messages one at a time in a popup that slides in from the right, stands and slides
// out again. Update drives the states: ShowCurrent opens the popup for the head of the queue,
// Dismiss starts its way out and FinishCurrent takes the message off the queue. Message callbacks
// may queue, finish or flush messages themselves, so heads are compared again after such calls and
// removed messages are parked in removed_ before they are destroyed. The host may be null, and
// widgets are resolved from handles at each use.
VDAAdvisor::StepFactory g_stepFactory = nullptr;

// Counts only while the popup is closed and the queue is empty; a popup sliding in starts it
// afresh.
constexpr float kIdleSeconds = 30.0f;
// After one message about a lost goal, further ones are dropped for this long.
constexpr float kLostGoalSeconds = 10.0f;
// A message that has just come up is never cut short by a newer one within this time.
constexpr float kFreshSeconds = 1.0f;

}  // namespace

void HideAdvisorClickScreen() {
  ui::UIWidget* screen = ui::UIManager::Instance().GetWidget(kAdvisorClickScreen);
  if (!screen) return;
  screen->SetIsVisible(false);
  screen->SetEventScript(ui::kEventLmbRelease, "");
}

// A plain message does not pause the game, so a click screen left up by an earlier step is taken
// down.
void VDAAdvisorMsg::OnShow() { HideAdvisorClickScreen(); }

// True while the message still has to wait. A delay of 0.5 with steps of 0.2 leaves 0.3, then 0.1,
// and ends the wait on the third call.
bool VDAAdvisorMsg::TickDelay(float dt) {
  Delay -= dt;
  return Delay > 0.0f;
}

bool VDAAdvisorMsg::Tick(float dt) {
  // Counted for persistent messages too, although time does not end them: QueueMessage reads it to
  // tell whether the head has just come up.
  Elapsed += dt;
  return IsPersistent() ? false : Elapsed >= Duration;
}

void VDAAdvisor::SetStepFactory(StepFactory factory) { g_stepFactory = factory; }

VDAAdvisor::VDAAdvisor(AdvisorHost* host, bool newLevel) : host_(host) {
  level_ = host_ ? host_->LevelRecord() : nullptr;
  blockFade_.Set(0.0f, 1.0f, true);
  ui::UIManager& ui = ui::UIManager::Instance();
  ui::UIWidget* panel = ui.GetPanel("advisor");
  // The panel is loaded only when the UI manager does not have it yet; one left by an earlier
  // advisor is used again.
  if (!panel) panel = ui.AddPanel("ui/advisor.ui");
  if (panel) {
    panel_ = panel->GetHandle();
    if (ui::UIWidget* popup = panel->GetWidgetByName(kAdvisorPopup)) {
      popup_ = popup->GetHandle();
      if (popup->GetParent()) popup->GetParent()->InsertChild(popup->GetParent()->TakeChild(popup), false);
      popup->SetIsVisible(false);
    }
    auto find = [panel](const char* name) {
      ui::UIWidget* w = panel->GetWidgetByName(name);
      return w ? w->GetHandle() : ui::WidgetHandle();
    };
    portrait_ = find("advisor_portrait");
    title_ = find("advisor_title");
    text_ = find("advisor_text");
    textBox_ = find("advisor_text_box");
    closeButton_ = find("btn_close");
    // The handler holds this object's address, so the destructor has to take it off again: the
    // panel outlives the advisor.
    if (ui::UIWidget* close = ui::ResolveWidget(closeButton_))
      close->SetEventHandler(ui::kEventLmbRelease, [this](int32_t, ui::UIWidget*) { OnCloseClicked(); });
    panel->SetIsVisible(true);
    ui.PushPanelToFront(panel);
    // Panel files cannot say "hidden": the click screen is only up while a pausing step shows.
    HideAdvisorClickScreen();
  }
  // A saved island the player never saw greeted (it was saved at its start, and left before its
  // intro came up) is met with its intro, not welcomed back.
  if (newLevel || !IntroShown())
    ShowLevelIntro(nullptr);
  else
    ShowWelcomeBack(nullptr);
}

bool VDAAdvisor::IntroShown() const {
  // With no level, intro text or host there is no intro to catch up on, so it counts as shown and
  // the constructor chooses the welcome back.
  if (!level_ || level_->IntroText.empty() || !host_) return true;
  return host_->GetTutorialState(kIntroShownState) > 0;
}

bool VDAAdvisor::IsIntro(const VDAAdvisorMsg* message) const {
  // Compared by key and not by pointer, so a tutorial step made for the same key counts as the
  // intro too.
  return message && level_ && !level_->IntroText.empty() && EqualsIgnoreCase(message->Key, level_->IntroText);
}

void VDAAdvisor::NoteIntroGone(const VDAAdvisorMsg* message) {
  // The intro counts as seen only when its popup came to a stand. One flushed while sliding in
  // leaves the state unset, and the island greets the player again next time.
  if (host_ && headStood_ && IsIntro(message)) host_->SetTutorialState(kIntroShownState, 1);
  headStood_ = false;
}

VDAAdvisor::~VDAAdvisor() {
  if (ui::UIWidget* close = ui::ResolveWidget(closeButton_)) close->SetEventHandler(ui::kEventLmbRelease, nullptr);
  // The messages were given a pointer to this advisor, so they are destroyed while its other
  // members still exist.
  queue_.clear();
  removed_.clear();
  if (ui::UIWidget* panel = Panel()) panel->SetIsVisible(false);
}

std::string VDAAdvisor::DefaultTitle() const {
  return level_ ? MakeTextKey("ADVISOR_" + level_->Name, true) : std::string();
}

std::string VDAAdvisor::DefaultPortrait() const { return level_ ? "advisor_" + level_->Name : std::string(); }

std::unique_ptr<VDAAdvisorMsg> VDAAdvisor::MakeMessage(const std::string& key, const std::string& title,
                                                       bool allowTutorial) {
  if (allowTutorial && g_stepFactory) {
    // A null answer from the factory means the key has no tutorial step, and a plain message is
    // made below.
    if (std::unique_ptr<VDAAdvisorMsg> step = g_stepFactory(key, this)) return step;
  }
  auto message = std::make_unique<VDAAdvisorMsg>(this);
  message->Title = title.empty() ? DefaultTitle() : title;
  message->Key = key;
  message->Portrait = DefaultPortrait();
  return message;
}

VDAAdvisorMsg* VDAAdvisor::ShowMessage(const std::string& key, const std::string& title, bool priority,
                                       bool allowTutorial) {
  return QueueMessage(MakeMessage(key, title, allowTutorial), priority);
}

// The queue takes ownership; the returned pointer is only good while the message exists. Without
// priority the message goes to the back.
VDAAdvisorMsg* VDAAdvisor::QueueMessage(std::unique_ptr<VDAAdvisorMsg> message, bool priority) {
  if (!message) return nullptr;
  VDAAdvisorMsg* m = message.get();
  const size_t count = queue_.size();
  // Even a priority message waits at the back here. Elapsed does not grow while a message waits or
  // slides in, so such a head counts as fresh as well.
  if (count > 0 && queue_.front()->Elapsed <= kFreshSeconds) {
    queue_.push_back(std::move(message));
  } else if (priority && count > 0) {
    size_t at = count;
    for (size_t i = 0; i < count; ++i) {
      VDAAdvisorMsg* e = queue_[i].get();
      // An important message may cut short anything but an important persistent one; an ordinary
      // one may cut short only messages that are neither important nor persistent.
      const bool interruptible = m->Important ? (!e->Important || !e->IsPersistent())
                                              : (!e->Important && !e->IsPersistent());
      // The message whose OnFinished runs is on its way out: nothing is placed behind it.
      if (interruptible && e != finishing_) {
        at = i;
        break;
      }
    }
    if (at < count) {
      // The interrupted message is not removed, only marked as having used up its time, so it
      // leaves by the usual path. With A persistent, B and C timed and none important, an ordinary
      // newcomer M gives A, B, M, C, with B spent.
      queue_[at]->Elapsed = queue_[at]->Duration;
      queue_.insert(queue_.begin() + static_cast<std::ptrdiff_t>(at + 1), std::move(message));
    } else {
      queue_.push_back(std::move(message));
    }
  } else {
    queue_.push_back(std::move(message));
  }
  m->OnQueued();
  // True for a message that entered an empty queue. Others hear OnBecameHead from FinishCurrent,
  // once those before them are gone.
  if (Head() == m) m->OnBecameHead();
  return m;
}

void VDAAdvisor::PickRandomHint(bool priority, float delay) {
  if (!host_) return;
  std::string key;
  const int r = std::rand();
  // About one hint in three looks for running incidents first. When none is running, the hint
  // falls back to the open goals.
  std::vector<std::string> teams = r % 3 == 0 ? host_->RunningIncidentTeams() : std::vector<std::string>();
  if (!teams.empty()) {
    key = "ADVISOR_EVENT_" + teams[static_cast<size_t>(std::rand()) % teams.size()];
  } else {
    // A sandbox or an island without a goal manager has no goal to hint at, so no message is
    // queued.
    if (host_->IsSandbox() || !host_->HasGoalManager()) return;
    const std::vector<std::string> goals = host_->OpenGoalAdvisorKeys();
    if (goals.empty()) return;
    key = goals[static_cast<size_t>(std::rand()) % goals.size()];
  }
  VDAAdvisorMsg* m = QueueMessage(MakeMessage(key, "", true), priority);
  // Zero or a negative delay, such as the -1 other methods pass, leaves the message's own delay
  // alone.
  if (m && delay > 0.0f) m->Delay = m->DelayTotal = delay;
}

void VDAAdvisor::OnGoalCompleted(const void*) { PickRandomHint(true, -1.0f); }

void VDAAdvisor::OnGoalLost(const void* goal) {
  if (lostGoal_) return;
  QueueMessage(MakeMessage("UNCOMPLETED_A_GOAL", "", true), true);
  // The pointer also serves as the flag that the pause is running. A null goal would leave it
  // unset, so this object's address stands in.
  lostGoal_ = goal ? goal : this;
  lostGoalTimer_ = math::Counter(kLostGoalSeconds);
}

VDAAdvisorMsg* VDAAdvisor::QueueImportant(std::unique_ptr<VDAAdvisorMsg> message) {
  VDAAdvisorMsg* m = QueueMessage(std::move(message), true);
  // From here on ordinary messages cannot cut this one short, and if it is persistent, important
  // ones cannot either.
  if (m) m->Important = true;
  return m;
}

// A message handed in is queued as it is, apart from being made important; null builds one from
// the level's own text key. The two methods after this one follow the same pattern.
void VDAAdvisor::ShowLevelIntro(std::unique_ptr<VDAAdvisorMsg> message) {
  if (message) {
    message->Important = true;
    QueueMessage(std::move(message), true);
    return;
  }
  const bool sandbox = host_ && host_->IsSandbox();
  QueueImportant(MakeMessage(sandbox ? "WELCOME_SANDBOX_MODE" : (level_ ? level_->IntroText : ""), "", true));
}

void VDAAdvisor::ShowWelcomeBack(std::unique_ptr<VDAAdvisorMsg> message) {
  if (message) {
    message->Important = true;
    QueueMessage(std::move(message), true);
    return;
  }
  const bool sandbox = host_ && host_->IsSandbox();
  QueueImportant(MakeMessage(sandbox ? "WELCOME_SANDBOX_MODE" : "WELCOME_BACK", "", true));
}

void VDAAdvisor::ShowStageIntro(int stage, std::unique_ptr<VDAAdvisorMsg> message) {
  if (message) {
    message->Important = true;
    QueueMessage(std::move(message), true);
    return;
  }
  if (host_ && host_->IsSandbox()) return;
  // The stage number is appended to the level's intro key, so a key "X" at stage 2 becomes
  // "X_STAGE_2".
  QueueImportant(MakeMessage((level_ ? level_->IntroText : "") + "_STAGE_" + std::to_string(stage), "", true));
}

void VDAAdvisor::PlacePopup(float x) {
  // Only x moves; the height set by the panel file is kept.
  if (ui::UIWidget* popup = Popup()) popup->SetPosition(math::Vec2(x, popup->GetRelativePosition().y));
}

void VDAAdvisor::Update(float dt) {
  ++updateDepth_;
  FreeRemoved();
  // A message that has ended itself goes at once, whatever the popup is doing and without a slide
  // out.
  if (VDAAdvisorMsg* head = Head(); head && head->Finished) FinishCurrent(true);
  ui::UIWidget* popup = Popup();
  switch (state_) {
    case kAdvisorClosed:
      if (queue_.empty()) {
        idleTimer_.Update(dt);
        if (idleTimer_.IsDone()) {
          idleTimer_ = math::Counter(kIdleSeconds);
          PickRandomHint(true, -1.0f);
        }
      } else {
        // The head may end itself inside TickDelay; it is not touched again after that call.
        VDAAdvisorMsg* head = Head();
        // The delay starts to count once the message is ready, not from the moment it was queued.
        if (head->IsReady() && !head->TickDelay(dt) && Head() == head) ShowCurrent(false);
      }
      break;
    case kAdvisorSlidingIn:
      idleTimer_ = math::Counter(kIdleSeconds);
      if (popup) {
        // The popup moves by one unit a second from x = 1.0. One that is 0.3 wide stops at 0.7
        // after about 0.3 seconds.
        float x = popup->GetRelativePosition().x - dt;
        const float right = 1.0f - popup->GetSize().x;
        if (x < right) {
          x = right;
          PlacePopup(x);
          state_ = kAdvisorShown;
          // Set before OnShow, so an intro that is flushed from inside that call still counts as
          // seen.
          headStood_ = true;
          if (VDAAdvisorMsg* head = Head()) head->OnShow();
        } else {
          PlacePopup(x);
        }
      }
      break;
    case kAdvisorShown:
      if (VDAAdvisorMsg* head = Head()) {
        // Tick may finish or flush the message. The pointer is compared with the new head before
        // it is used again.
        if (head->Tick(dt) && Head() == head && !head->IsPersistent()) Dismiss(false);
      }
      break;
    case kAdvisorSlidingOut:
      if (popup) {
        // Leaving is two and a half times as fast as coming in: a popup 0.3 wide is gone after
        // about 0.12 seconds.
        const float x = popup->GetRelativePosition().x + 2.5f * dt;
        if (x > 1.0f)
          FinishCurrent(false);
        else
          PlacePopup(x);
      }
      break;
  }
  if (ui::UIWidget* panel = Panel()) {
    // Read again, because the steps above may have put another message at the head or emptied the
    // queue.
    VDAAdvisorMsg* head = Head();
    const bool blocking = head && head->IsBlocking();
    blockFade_.Set(blocking ? 1.0f : 0.0f, 1.0f, false);
    blockFade_.Tick(dt);
    // Events are blocked or let through at once, while the panel's opacity follows the fade.
    SetPanelBlocking(blocking, blockFade_.value);
    (void)panel;
  }
  if (lostGoal_) {
    lostGoalTimer_.Update(dt);
    if (lostGoalTimer_.IsDone()) {
      lostGoal_ = nullptr;
      lostGoalTimer_ = math::Counter(kLostGoalSeconds);
    }
  }
  // Only the outermost Update frees messages here. In a nested one, a callback of a removed
  // message may still be running further up the stack.
  if (--updateDepth_ == 0) FreeRemoved();
}

void VDAAdvisor::SetPanelBlocking(bool blockAll, float alpha) {
  if (ui::UIWidget* panel = Panel()) {
    panel->SetColor(1.0f, 1.0f, 1.0f, alpha);
    panel->SetBlockAllEvents(blockAll);
  }
}

bool VDAAdvisor::IsCurrentBlocking() {
  VDAAdvisorMsg* head = Head();
  return head && head->IsBlocking();
}

void VDAAdvisor::RenderWorldPointers() {
  if (state_ != kAdvisorClosed)
    if (VDAAdvisorMsg* head = Head()) head->RenderWorldPointers();
}

void VDAAdvisor::RenderOverlay() {
  if (state_ == kAdvisorClosed) return;
  if (VDAAdvisorMsg* head = Head()) head->RenderWidgetPointers();
  // A popup opened by the host keeps the advisor's own from being drawn, but the pointers above
  // are drawn all the same.
  if (host_ && host_->HasOpenPopups()) return;
  if (ui::UIWidget* popup = Popup()) popup->Render(true);
}

VDAAdvisorMsg* VDAAdvisor::AimedHead() const {
  // Pointers follow the screen only while the popup comes in or stands; a waiting or leaving
  // message is not aimed again.
  return state_ == kAdvisorSlidingIn || state_ == kAdvisorShown ? Head() : nullptr;
}

void VDAAdvisor::OnScreenChanged() {
  if (VDAAdvisorMsg* head = AimedHead()) head->AimWidgetPointers();
}

void VDAAdvisor::UpdateWorldPointers() {
  if (VDAAdvisorMsg* head = AimedHead()) head->AimWorldPointers();
}

// Opens the popup for the head. When that is not possible it goes on to Dismiss, which in the
// closed state finishes the head directly, so the queue can move on without a popup.
void VDAAdvisor::ShowCurrent(bool force) {
  ui::UIWidget* popup = Popup();
  if (popup && !queue_.empty() && state_ == kAdvisorClosed) {
    VDAAdvisorMsg* head = Head();
    FillPopup(head);
    PlacePopup(1.0f);
    popup->SetIsVisible(true);
    state_ = kAdvisorSlidingIn;
    // A run's log tells which of the advisor's messages and tutorial steps a player was shown.
    LOG_COMMENT("Advisor shows " << head->Key);
    // Each slide in starts as unseen; Update sets this once the popup has come to a stand.
    headStood_ = false;
    // The state is already "sliding in", so pointers aimed from this call or by a screen change
    // find this message through AimedHead.
    head->OnSlideIn();
    if (host_) host_->QueueSound(kSoundAdvisorOpen);
    return;
  }
  if (!popup && !queue_.empty() && !force && !Head()->CanFinish()) {
    // Without the popup nobody can close the message: it would hold the queue for good.
    LOG_WARNING("Advisor: no popup to show " << Head()->Key << ", which cannot end by itself; it is dropped");
    force = true;
  }
  Dismiss(force);
}

void VDAAdvisor::Dismiss(bool force) {
  VDAAdvisorMsg* head = Head();
  if (!head) return;
  // A persistent message gives way only to force.
  if (head->IsPersistent() && !force) return;
  switch (state_) {
    case kAdvisorClosed:
      FinishCurrent(force);
      break;
    case kAdvisorSlidingIn:
      // The slide is not broken off. The popup comes to a stand, and the used-up time then makes
      // the next Tick of a timed message dismiss it.
      head->Elapsed = head->Duration;
      break;
    case kAdvisorShown:
      // The message stays at the head until the popup has left the screen; Update then calls
      // FinishCurrent.
      state_ = kAdvisorSlidingOut;
      head->OnHide();
      if (host_) host_->QueueSound(kSoundAdvisorClose);
      break;
    case kAdvisorSlidingOut:
      break;
  }
}

void VDAAdvisor::FinishCurrent(bool force) {
  // OnFinished may lead back here. Without the second test the same message would be finished
  // twice.
  if (queue_.empty() || finishing_) return;
  if (ui::UIWidget* popup = Popup()) {
    state_ = kAdvisorClosed;
    PlacePopup(1.0f);
    popup->SetIsVisible(false);
  } else {
    state_ = kAdvisorClosed;
  }
  VDAAdvisorMsg* head = Head();
  // The popup is closed by now, but a message that cannot finish yet keeps its place and is shown
  // again from the closed state.
  if (!head->CanFinish() && !force) return;
  NoteIntroGone(head);
  finishing_ = head;
  head->OnFinished();
  finishing_ = nullptr;
  // OnFinished may have queued or flushed: the finished message is found by identity.
  auto it = std::find_if(queue_.begin(), queue_.end(), [head](const auto& m) { return m.get() == head; });
  if (it != queue_.end()) {
    // Parked instead of destroyed, because one of the message's own methods may be what led here.
    removed_.push_back(std::move(*it));
    queue_.erase(it);
  }
  if (VDAAdvisorMsg* next = Head()) next->OnBecameHead();
}

// With all set, everything goes at once and the popup vanishes. Otherwise the messages behind the
// head are dropped and the head may still slide out.
void VDAAdvisor::Flush(bool all) {
  // A pausing step's click screen would otherwise stay up, invisible to the player, and keep
  // swallowing every click after a stage change or when the editor starts.
  HideAdvisorClickScreen();
  // Tutorial steps flushed away are not taken up again when the island comes back.
  auto forget = [this](VDAAdvisorMsg& m) {
    if (host_ && m.IsTutorial()) host_->SetTutorialPending(m.Key, false);
  };
  if (all) {
    for (const auto& m : queue_) forget(*m);
    // Must come before the queue is emptied, since it needs the head to tell whether the intro was
    // seen.
    NoteIntroGone(Head());
    PlacePopup(1.0f);
    if (ui::UIWidget* popup = Popup()) popup->SetIsVisible(false);
    state_ = kAdvisorClosed;
    for (auto& m : queue_) removed_.push_back(std::move(m));
    queue_.clear();
    return;
  }
  if (state_ != kAdvisorClosed) Dismiss(true);
  if (queue_.size() > 1) {
    for (size_t i = 1; i < queue_.size(); ++i) {
      forget(*queue_[i]);
      removed_.push_back(std::move(queue_[i]));
    }
    // The entries from 1 on are empty pointers after the move and must not stay in the queue,
    // where other methods would follow them.
    queue_.resize(1);
  }
  // With no popup up there is nothing to slide out, so the head is finished here.
  if (state_ == kAdvisorClosed) FinishCurrent(true);
}

void VDAAdvisor::EndTutorial() {
  // The message itself decides whether the click ends it. If so, the dismissal is forced, so that
  // persistent steps go too.
  if (VDAAdvisorMsg* head = Head())
    if (head->OnCloseClicked()) Dismiss(true);
}

void VDAAdvisor::OnCloseClicked() {
  // Releasing the button at the end of a drag is not a click on the close button.
  if (host_ && host_->IsDragging()) return;
  if (state_ != kAdvisorShown) return;
  EndTutorial();
}

VDAAdvisorMsg* VDAAdvisor::GetMessage(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= queue_.size()) return nullptr;
  return queue_[static_cast<size_t>(index)].get();
}

bool VDAAdvisor::HasMessage(const std::string& key) const {
  return std::any_of(queue_.begin(), queue_.end(), [&key](const auto& m) { return EqualsIgnoreCase(m->Key, key); });
}

bool VDAAdvisor::IsBusy() const {
  size_t count = 0;
  const VDAAdvisorMsg* only = nullptr;
  for (const auto& m : queue_) {
    if (m.get() == finishing_) continue;  // on its way out
    ++count;
    only = m.get();
  }
  if (count == 0) return false;
  // A single message that has used up its time or ended itself no longer counts as busy; with two
  // or more the answer is yes, whatever their state.
  if (count == 1) return !(only->Elapsed >= only->Duration || only->Finished);
  return true;
}

void VDAAdvisor::FillPopup(VDAAdvisorMsg* message) {
  if (!message) return;
  if (ui::UIWidget* portrait = ui::ResolveWidget(portrait_))
    if (!message->Portrait.empty()) portrait->SetSkinImage(0, message->Portrait);
  if (ui::UIWidget* title = ui::ResolveWidget(title_)) title->SetText(message->Title);
  const std::string& key = message->UseAltText() ? message->AltKey : message->Key;
  std::u16string text = lang::StrMan::Instance().GetText(key);
  // A key without a text is shown as it stands, so the popup is not blank.
  if (text.empty()) text = Utf8ToWide(key);
  if (ui::UIWidget* w = ui::ResolveWidget(text_)) {
    if (Font* font = w->text.GetFont()) {
      // The box grows and shrinks with the lines of the message; the text box and the close
      // button keep their height difference to the text.
      const math::Vec2 old = w->GetSize();
      // The border takes room on both sides: a widget 300 wide with a border of 10 leaves 280 for
      // the lines.
      const float width = old.x - 2.0f * w->text.border.x;
      math::Vec2 offset(0.0f, 0.0f), measured(0.0f, 0.0f);
      font->MeasureW(text, math::Vec2(width, 1.0f), offset, measured, ui::UIText::kMeasureFlags);
      const float height = 2.0f * w->text.border.y + measured.y;
      for (ui::WidgetHandle h : {textBox_, closeButton_})
        if (ui::UIWidget* other = ui::ResolveWidget(h))
          other->SetSize(math::Vec2(other->GetSize().x, other->GetSize().y - old.y + height));
      w->SetSize(math::Vec2(old.x, height));
    }
    w->SetWideText(text);
  }
  if (ui::UIWidget* close = ui::ResolveWidget(closeButton_)) close->SetText("");
}
