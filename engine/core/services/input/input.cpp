// Keyboard and mouse managers and their listener lists.
#include "engine/core/services/input/input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/base/timer/frame_timer.h"
#include "engine/core/base/text/text_util.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/system.h"

namespace input {

// Keeps the state of keys and mouse buttons and passes input events on to the registered
// listeners. Key and button events update the manager's state, then send a copy of it through
// ListenerList::ForEachEnabled; Update, meant for once a frame, clears the changed flags and
// reports what is held. Listeners register in their constructors and leave in their destructors,
// even in the middle of a dispatch. For that, Remove first blanks the slot, and null slots are
// squeezed out later or reused by Add.
template <typename Listener>
bool ListenerList<Listener>::Contains(const Listener* l) const {
  return l && std::find(items_.begin(), items_.end(), l) != items_.end();
}

// With reuseEmpty the first null slot is filled, so the order of calls is not that of
// registration: [A, null, C] plus D gives [A, D, C].
template <typename Listener>
void ListenerList<Listener>::Add(Listener* l, bool reuseEmpty) {
  if (!l || Contains(l)) return;
  if (reuseEmpty) {
    auto hole = std::find(items_.begin(), items_.end(), nullptr);
    if (hole != items_.end()) {
      *hole = l;
      return;
    }
  }
  items_.push_back(l);
}

template <typename Listener>
void ListenerList<Listener>::Remove(const Listener* l, bool compact) {
  if (!l) return;
  auto it = std::find(items_.begin(), items_.end(), l);
  if (it == items_.end()) return;
  *it = nullptr;
  if (!compact) return;
  // Erasing now would shift the slots under a running loop and make it skip a listener, so the
  // outermost ForEachEnabled does it at its end.
  if (dispatching_ > 0) {
    compactAfter_ = true;
  } else {
    items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
  }
}

template <typename Listener>
template <typename Fn>
void ListenerList<Listener>::ForEachEnabled(Fn&& fn) {
  // By index and up to the count at the start: the list may grow or get holes meanwhile.
  const size_t count = items_.size();
  ++dispatching_;
  for (size_t i = 0; i < count && i < items_.size(); ++i) {
    Listener* l = items_[i];
    if (l && l->enabled) fn(*l);
  }
  // Dispatches nest when a listener triggers another event; only the outermost one may compact, or
  // the loops around it would lose their place.
  if (--dispatching_ == 0 && compactAfter_) {
    items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
    compactAfter_ = false;
  }
}

// ---- keyboard ----

KeyboardListener::KeyboardListener() : manager_(&KeyboardManager::Instance()) { manager_->AddListener(this); }
// The constructor's Instance() call completes the manager before a static listener, so at exit the
// manager is destroyed after it and this call still finds it.
KeyboardListener::~KeyboardListener() { manager_->RemoveListener(this); }

KeyboardManager& KeyboardManager::Instance() {
  static KeyboardManager manager;
  return manager;
}

KeyboardManager::KeyboardManager() {
  for (int i = 0; i < kKeyCount; ++i) keys_[i].code = i;
}

const KeyInfo& KeyboardManager::Key(int code) const {
  static const KeyInfo none;
  return (code >= 0 && code < kKeyCount) ? keys_[code] : none;
}

void KeyboardManager::Reset() {
  for (int i = 0; i < kKeyCount; ++i) keys_[i] = KeyInfo{i, false, false, 0.0f};
}

void KeyboardManager::OnKeyDown(int code) {
  if (code < 0 || code >= kKeyCount) return;
  KeyInfo& key = keys_[code];
  if (key.down) {  // the system's auto-repeat
    // A repeat reaches no listener: OnKeyDown comes once per press.
    key.changed = false;
    return;
  }
  key.down = true;
  key.changed = true;
  key.time = util::FrameTimer::Instance().totalTime;
  // A copy, as a listener may change keys_ through Reset while the others still wait for the
  // event.
  const KeyInfo snapshot = key;
  listeners_.ForEachEnabled([&](KeyboardListener& l) { l.OnKeyDown(snapshot); });
}

void KeyboardManager::OnKeyUp(int code) {
  if (code < 0 || code >= kKeyCount) return;
  KeyInfo& key = keys_[code];
  // A release with no press on record, for instance after Reset or after Update has cleared the
  // keys, is not reported.
  if (!key.down) {
    key.changed = false;
    return;
  }
  key.down = false;
  key.changed = true;
  key.time = util::FrameTimer::Instance().totalTime;
  const KeyInfo snapshot = key;
  listeners_.ForEachEnabled([&](KeyboardListener& l) { l.OnKeyUp(snapshot); });
}

void KeyboardManager::OnChar(uint32_t code) {
  // Control codes such as 8 (backspace) and 13 (return) stop here; listeners get those keys
  // through OnKeyDown.
  if (code < 32) return;
  listeners_.ForEachEnabled([&](KeyboardListener& l) { l.OnChar(code); });
}

void KeyboardManager::Update() {
  if (inactiveQuery_ && inactiveQuery_()) {
    for (KeyInfo& key : keys_) {
      // Released without OnKeyUp: listeners are not told that the keys went up.
      key.changed = false;
      key.down = false;
    }
    return;
  }
  for (int i = 0; i < kKeyCount; ++i) {
    keys_[i].changed = false;
    if (keys_[i].down) {
      const KeyInfo snapshot = keys_[i];
      listeners_.ForEachEnabled([&](KeyboardListener& l) { l.OnKeyHeld(snapshot); });
    }
  }
}

void KeyboardManager::AddListener(KeyboardListener* listener) { listeners_.Add(listener, false); }
void KeyboardManager::RemoveListener(KeyboardListener* listener) { listeners_.Remove(listener, true); }

// ---- mouse ----

MouseListener::MouseListener() : manager_(&MouseManager::Instance()) { manager_->AddListener(this); }
MouseListener::~MouseListener() { manager_->RemoveListener(this); }

MouseManager& MouseManager::Instance() {
  static MouseManager manager;
  return manager;
}

MouseManager::MouseManager() { Reset(); }

void MouseManager::Reset() {
  position = previousPosition = dragStart = math::Vec2();
  for (int i = 0; i < 3; ++i) buttons[i] = MouseButton{i, false, false};
  hoverDelay = 0.2f;
  hoverTime = 0.0f;
  dragPending = dragging = false;
  dragThreshold = 0.001f;
}

namespace {
float Distance(const math::Vec2& a, const math::Vec2& b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}
}  // namespace

void MouseManager::OnMove(const math::Vec2& to) {
  const math::Vec2 from = position;
  listeners_.ForEachEnabled([&](MouseListener& l) { l.OnMove(from, to); });
  position = to;
  // The drag follows every move, not the frame's last position: on a slow frame a whole drag,
  // press to release, falls between two updates.
  if (!dragPending || !buttons[0].down) return;
  // With the start at x 0.5 and a threshold of 0.001, a move to 0.5005 does nothing, one to 0.502
  // starts the drag and reports it at once.
  if (!dragging && Distance(position, dragStart) >= dragThreshold) dragging = true;
  if (!dragging) return;
  const math::Vec2 start = dragStart, at = position;
  listeners_.ForEachEnabled([&](MouseListener& l) { l.OnDrag(start, at); });
}

void MouseManager::OnButtonDown(int button) {
  if (button < 0 || button > 2) return;
  MouseButton& b = buttons[button];
  b.changed = !b.down;
  b.down = true;
  if (button == 0 && b.changed) {
    dragStart = position;
    dragPending = true;
    dragging = false;
  }
  const MouseButton snapshot = b;
  const math::Vec2 at = position;
  listeners_.ForEachEnabled([&](MouseListener& l) { l.OnButtonDown(snapshot, at); });
}

void MouseManager::OnButtonUp(int button) {
  if (button < 0 || button > 2) return;
  MouseButton& b = buttons[button];
  b.changed = b.down;
  b.down = false;
  const MouseButton snapshot = b;
  const math::Vec2 at = position;
  listeners_.ForEachEnabled([&](MouseListener& l) { l.OnButtonUp(snapshot, at); });
  if (button != 0 || !dragPending) return;
  // Dropped where it was released, even in the frame the drag began.
  const bool dropped = dragging;
  dragging = false;
  dragPending = false;
  if (!dropped) return;
  const math::Vec2 start = dragStart;
  listeners_.ForEachEnabled([&](MouseListener& l) { l.OnDrop(start, at); });
}

void MouseManager::OnWheel(int delta) {
  // Only the sign counts: 5 gives 1 - 0 = 1, -3 gives 0 - 1 = -1, and 0 stays 0.
  const int direction = (delta > 0) - (delta < 0);
  const math::Vec2 at = position;
  listeners_.ForEachEnabled([&](MouseListener& l) { l.OnWheel(direction, at); });
}

void MouseManager::OnEnter() {
  const math::Vec2 at = position;
  listeners_.ForEachEnabled([&](MouseListener& l) { l.OnEnter(at); });
}

void MouseManager::OnLeave() {
  const math::Vec2 at = position;
  listeners_.ForEachEnabled([&](MouseListener& l) { l.OnLeave(at); });
}

void MouseManager::Update(float frameTime) {
  const math::Vec2 at = position;
  if (Distance(position, previousPosition) < 0.001f) {
    hoverTime += frameTime;
    // With frames of 0.125 and the delay of 0.2 the second still frame passes it (0.25), and
    // OnHover then comes on each frame until the mouse moves.
    if (hoverTime > hoverDelay) listeners_.ForEachEnabled([&](MouseListener& l) { l.OnHover(at); });
  } else {
    hoverTime = 0.0f;
  }
  for (int i = 0; i < 3; ++i) {
    buttons[i].changed = false;
    if (buttons[i].down) {
      const MouseButton snapshot = buttons[i];
      listeners_.ForEachEnabled([&](MouseListener& l) { l.OnButtonHeld(snapshot, at); });
    }
  }
  previousPosition = position;
}

// Slots are reused and never squeezed out, so the list grows no longer than the most listeners
// registered at one time.
void MouseManager::AddListener(MouseListener* listener) { listeners_.Add(listener, true); }
void MouseManager::RemoveListener(MouseListener* listener) { listeners_.Remove(listener, false); }

// ---- helpers ----

bool IsCtrlDown() { return platform::IsCtrlHeld(); }
bool IsShiftDown() { return platform::IsShiftHeld(); }
bool IsKeyDown(int virtualKey) { return platform::IsVkDown(virtualKey); }

bool GetClipboardText(std::string& out) { return platform::GetClipboardText(out); }
void SetClipboardText(const std::u16string& text) { platform::SetClipboardText(WideToUtf8(text)); }

// The member definitions stand in this source file, so other files link against these
// instantiations; ForEachEnabled, a template itself, is instantiated by the calls above.
template class ListenerList<KeyboardListener>;
template class ListenerList<MouseListener>;

}  // namespace input
