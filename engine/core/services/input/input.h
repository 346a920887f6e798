// Keyboard and mouse managers: input state fed by the window handler, dispatched to registered listeners.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/base/math/math_vector.h"

namespace input {

// Keys are Windows virtual-key codes.
constexpr int kKeyCount = 512;

struct KeyInfo {
  int32_t code = 0;
  bool changed = false;  // went down or up since the last update
  bool down = false;
  float time = 0.0f;  // the frame timer's total time at the last change
};

struct MouseButton {
  int32_t button = 0;  // 0 left, 1 right, 2 middle
  bool changed = false;
  bool down = false;
};

class KeyboardManager;
class MouseManager;

// Receives keyboard events from construction to destruction.
class KeyboardListener {
 public:
  KeyboardListener();
  virtual ~KeyboardListener();
  KeyboardListener(const KeyboardListener&) = delete;
  KeyboardListener& operator=(const KeyboardListener&) = delete;

  virtual void OnKeyDown(const KeyInfo&) {}
  virtual void OnKeyUp(const KeyInfo&) {}
  virtual void OnChar(uint32_t) {}
  virtual void OnKeyHeld(const KeyInfo&) {}
  virtual void OnKeyRepeat(const KeyInfo&) {}  // kept for listeners; no manager calls it

  bool enabled = true;  // a disabled listener gets no events

 protected:
  KeyboardManager* manager_;
};

// Receives mouse events from construction to destruction; positions are fractions 0..1 of the game area.
class MouseListener {
 public:
  MouseListener();
  virtual ~MouseListener();
  MouseListener(const MouseListener&) = delete;
  MouseListener& operator=(const MouseListener&) = delete;

  virtual void OnButtonDown(const MouseButton&, const math::Vec2&) {}
  virtual void OnDoubleClick(const MouseButton&, const math::Vec2&) {}  // no manager raises it
  virtual void OnButtonUp(const MouseButton&, const math::Vec2&) {}
  virtual void OnButtonHeld(const MouseButton&, const math::Vec2&) {}
  virtual void OnRepeat(const MouseButton&, const math::Vec2&) {}  // no manager raises it
  virtual void OnWheel(int /*direction*/, const math::Vec2&) {}
  virtual void OnHover(const math::Vec2&) {}
  virtual void OnMove(const math::Vec2& /*from*/, const math::Vec2& /*to*/) {}
  virtual void OnDrag(const math::Vec2& /*start*/, const math::Vec2&) {}
  virtual void OnDrop(const math::Vec2& /*start*/, const math::Vec2&) {}
  virtual void OnEnter(const math::Vec2&) {}
  virtual void OnLeave(const math::Vec2&) {}

  bool enabled = true;

 protected:
  MouseManager* manager_;
};

// Listener lists may change while an event is being sent (a key closes a panel,
// a click opens one): removal leaves an empty place until no dispatch is running,
// and listeners added during a dispatch first hear the next event.
template <typename Listener>
class ListenerList {
 public:
  bool Contains(const Listener* l) const;
  // Fills the first empty place when reuseEmpty, else appends.
  void Add(Listener* l, bool reuseEmpty);
  // Empties the listener's place; when compact and no dispatch runs, the place goes.
  void Remove(const Listener* l, bool compact);
  template <typename Fn>
  void ForEachEnabled(Fn&& fn);
  size_t Size() const { return items_.size(); }
  const std::vector<Listener*>& Items() const { return items_; }

 private:
  std::vector<Listener*> items_;
  int dispatching_ = 0;
  bool compactAfter_ = false;
};

class KeyboardManager {
 public:
  static KeyboardManager& Instance();
  KeyboardManager();

  void OnKeyDown(int code);
  void OnKeyUp(int code);
  void OnChar(uint32_t code);
  // Once per frame: held events, or, while the window is inactive, every key released silently.
  void Update();

  void AddListener(KeyboardListener* listener);
  void RemoveListener(KeyboardListener* listener);
  // The window above this layer answers whether it is inactive; without an
  // answer the keyboard counts as active.
  void SetInactiveQuery(std::function<bool()> query) { inactiveQuery_ = std::move(query); }

  const KeyInfo& Key(int code) const;
  bool IsDown(int code) const { return Key(code).down; }
  const std::vector<KeyboardListener*>& Listeners() const { return listeners_.Items(); }
  // Releases every key without sending anything (tests, and a new window).
  void Reset();

 private:
  KeyInfo keys_[kKeyCount];
  ListenerList<KeyboardListener> listeners_;
  std::function<bool()> inactiveQuery_;
};

class MouseManager {
 public:
  static MouseManager& Instance();
  MouseManager();

  void OnMove(const math::Vec2& position);
  void OnButtonDown(int button);
  void OnButtonUp(int button);
  void OnWheel(int delta);
  void OnEnter();
  void OnLeave();
  // Once per frame: hover and held. Drag and drop come with the moves and the left button's
  // release themselves.
  void Update(float frameTime);

  void AddListener(MouseListener* listener);
  void RemoveListener(MouseListener* listener);
  const std::vector<MouseListener*>& Listeners() const { return listeners_.Items(); }
  // Back to the state at construction, listeners kept (tests).
  void Reset();

  math::Vec2 position;
  math::Vec2 previousPosition;
  MouseButton buttons[3];
  float hoverDelay = 0.2f;
  float hoverTime = 0.0f;
  bool dragPending = false;
  bool dragging = false;
  math::Vec2 dragStart;
  float dragThreshold = 0.001f;

  bool IsLeftDown() const { return buttons[0].down; }

 private:
  ListenerList<MouseListener> listeners_;
};

// Key state by the system (either side for Ctrl and Shift).
bool IsCtrlDown();
bool IsShiftDown();
bool IsKeyDown(int virtualKey);

// Clipboard text as UTF-8; true when there was some.
bool GetClipboardText(std::string& out);
void SetClipboardText(const std::u16string& text);

}  // namespace input
