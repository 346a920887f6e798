// ui::UIWidget: events, their handlers and scripts, and the pointer operations that decide which fire.
//
// Handlers and scripts may delete any widget, this one included. Deletion is deferred by the UI
// manager, so `this` stays valid until the operation returns; children are walked by index and the
// index checked again after every call, since a script may have changed the list.
#include <utility>

#include "engine/core/services/console/console.h"
#include "engine/core/base/log/log.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_widget.h"

namespace ui {
namespace {

// Turns pointer and key input into widget events and runs what is attached to them, a native
// handler first and then a script. Most pointer operations offer the input to the children before
// the widget tests its own area, and FireEvent does the running. OnMouseMove records the entered
// and left flags that ProcessMouseOver and ProcessMouseOff act on, so it has to come before them.
// An event number indexes this table, handlers_ and scripts_ alike, and Load and Save use the
// names as panel-file keys, so both order and spelling must stay.
const char* const kEventNames[kEventCount] = {
    "on_load",     "gain_focus",  "loose_focus",   "drag",       "drop",       "mouse_over",    "mouse_off",
    "hoover",      "lmb_click",   "lmb_dbl_click", "lmb_repeat", "rmb_click",  "rmb_dbl_click", "rmb_repeat",
    "lmb_release", "rmb_release", "slider_change", "clip_ended", "text_enter", "text_input",    "selected",
    "up_key",      "down_key",    "left_key",      "right_key",  "tab_key",    "graph_risen",   "graph_dropped"};

// Returned by reference for an event number out of range, so they must outlive the call.
const std::string kEmpty;
const EventHandler kNoHandler;

bool Valid(int32_t event) { return event >= 0 && event < kEventCount; }

// Calls fn on the children from the last to the first; true at the first that takes the input.
template <typename Fn>
bool BackToFront(size_t count, UIWidget& w, Fn&& fn) {
  // The test comes before the decrement, so a count of 3 visits 2, 1, 0 and a count of 0 visits
  // nothing. The count is taken before the walk, so children appended by a call wait for the next
  // one.
  for (size_t i = count; i-- > 0;) {
    UIWidget* child = w.ChildAt(i);
    if (child && fn(*child)) return true;
  }
  return false;
}

}  // namespace

const char* UIWidget::GetEventName(int32_t event) { return Valid(event) ? kEventNames[event] : "unknown"; }

void UIWidget::SetEventScript(int32_t event, const std::string& script) {
  if (Valid(event)) scripts_[event] = script;
}

const std::string& UIWidget::GetEventScript(int32_t event) const { return Valid(event) ? scripts_[event] : kEmpty; }

void UIWidget::SetEventHandler(int32_t event, EventHandler handler) {
  if (Valid(event)) handlers_[event] = std::move(handler);
}

const EventHandler& UIWidget::GetEventHandler(int32_t event) const {
  return Valid(event) ? handlers_[event] : kNoHandler;
}

// True when a handler or script ran, whatever it did; the arrow and tab events return true even
// when there is nowhere to go. Text enter and those key events return before the script step, so
// for them only a handler runs.
bool UIWidget::FireEvent(int32_t event) {
  if (!Valid(event)) return false;
  bool result = false;
  if (handlers_[event]) {
    // A copy: the handler may replace itself.
    const EventHandler handler = handlers_[event];
    handler(event, this);
    result = true;
  }
  if (event == kEventTextEnter) {
    // Enter acts as a left release at the widget's centre, which runs its lmb_release event. With
    // position 0.2 and size 0.4 the point is 0.4 on that axis.
    const math::Vec2 centre(position_.x + size_.x / 2.0f, position_.y + size_.y / 2.0f);
    OnButtonUp(centre, false);
    return result;
  }
  if (event == kEventLeftKey || event == kEventRightKey || event == kEventTabKey) {
    // Left goes back through previous, which LinkTabOrder fills in; right and tab go on through
    // next. The name is looked up from the root, so the target may sit in another branch.
    const std::string& targetName = event == kEventLeftKey ? previous : next;
    if (targetName.empty()) return true;
    UIWidget* root = parent_ ? parent_->GetRoot() : this;
    UIWidget* target = root->GetWidgetByName(targetName);
    if (!target) return true;
    UIManager& manager = GetUIMan();
    manager.SetActiveWidget(target);
    if (target->text.editable) manager.SetEditWidget(target);
    ProcessMouseOff();
    target->ProcessMouseOver();
    target->text.SelectAll();
    return true;
  }
  if (!scripts_[event].empty()) {
    // A copy: the script may replace itself or delete this widget.
    const std::string script = scripts_[event];
    GetUIMan().ExecuteScript(script);
    result = true;
  }
  return result;
}

bool UIWidget::ProcessMouseOver() {
  bool result = false;
  UIManager& manager = GetUIMan();
  if (over && !tip.empty() && visible) manager.tipName = tip;
  // FireEvent stands first so that the event runs even when there is a mouse-over image; the image
  // alone is enough to count as a reaction and play the sound.
  if (entered && (FireEvent(kEventMouseOver) || images[1].HasImage())) {
    result = true;
    if (playSoundEvent && !disableOverSound) manager.PlaySound("BUTTON_OVER");
  }
  // The widget's own event has already fired here, whichever child then ends the walk.
  if (BackToFront(children_.size(), *this, [](UIWidget& c) { return c.ProcessMouseOver(); })) return true;
  return result;
}

bool UIWidget::ProcessMouseOff() {
  bool result = left ? FireEvent(kEventMouseOff) : false;
  if (BackToFront(children_.size(), *this, [](UIWidget& c) { return c.ProcessMouseOff(); })) return true;
  return result;
}

bool UIWidget::OnMouseMove(const math::Vec2& oldPoint, const math::Vec2& newPoint) {
  if (!active || !visible) return false;
  // Comparing both points finds the crossing: outside then inside sets entered, inside then
  // outside sets left, and a move within the widget sets neither.
  const bool was = HitTest(oldPoint);
  const bool is = HitTest(newPoint);
  over = is;
  state = is ? 1 : 0;
  entered = is && !was;
  left = was && !is;
  if (BackToFront(children_.size(), *this, [&](UIWidget& c) { return c.OnMouseMove(oldPoint, newPoint); })) return true;
  return is && blockAll;
}

bool UIWidget::OnDrag(const math::Vec2& start, const math::Vec2& point) {
  if (!active || !visible) return false;
  UIManager& manager = GetUIMan();
  const bool isDragged = manager.GetDragTarget() == this;
  // Once the widget is the drag target the start point no longer matters, since the widget has
  // moved away from it.
  if ((HitTest(start) || isDragged) && canDrag) {
    // Taken before the move: a drop nothing takes sends the widget back here.
    const math::Vec2 home = position_;
    // Keeps the pointer a tenth of the size in from the corner, then makes the corner relative to
    // the parent. With the pointer at 0.5, a size of 0.2 and the parent at 0.3, the corner is 0.48
    // and SetPosition gets 0.18.
    math::Vec2 corner(point.x - 0.1f * size_.x, point.y - 0.1f * size_.y);
    if (parent_) corner = math::Vec2(corner.x - parent_->position_.x, corner.y - parent_->position_.y);
    SetPosition(corner);
    manager.SetFocus(this);
    if (isDragged) return true;
    manager.SetDragTarget(this, home);
    return true;
  }
  if (!manager.GetDragTarget()) manager.SetFocus(this);
  if (BackToFront(children_.size(), *this, [&](UIWidget& c) { return c.OnDrag(start, point); })) return true;
  return blockAll && HitTest(point);
}

bool UIWidget::OnDrop(const math::Vec2& dragStart, const math::Vec2& point, UIWidget* dragged) {
  if (!active || !visible) return false;
  for (size_t i = children_.size(); i-- > 0;) {
    // The child's answer is ignored, so a drop reaches every active, visible child and not just
    // the first under the point.
    if (UIWidget* child = ChildAt(i)) child->OnDrop(dragStart, point, dragged);
  }
  return HitTest(point);
}

bool UIWidget::OnHover(const math::Vec2& point) {
  if (!active || !visible || !HitTest(point)) return false;
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->OnHover(point);
  if (tip.empty()) return blockAll;
  // Marks the widget as hovered, so that ProcessMouseOver hands its tip to the manager.
  over = true;
  return true;
}

bool UIWidget::OnButtonDown(const math::Vec2& point, bool right) {
  if (!active || !visible) return false;
  // Children come before the widget's own hit test, so a child lying outside its parent's area can
  // still take the press.
  if (BackToFront(children_.size(), *this, [&](UIWidget& c) { return c.OnButtonDown(point, right); })) return true;
  if (!HitTest(point)) return false;
  const int32_t event = right ? kEventRmbClick : kEventLmbClick;
  // The caret moves before the event fires, so a click handler already finds it in its new place.
  if (!right && text.editable) text.PlaceCaret(point);
  return FireEvent(event) || blockAll;
}

bool UIWidget::OnDoubleClick(const math::Vec2& point, bool right) {
  if (!active || !visible) return false;
  if (BackToFront(children_.size(), *this, [&](UIWidget& c) { return c.OnDoubleClick(point, right); })) return true;
  if (!HitTest(point)) return false;
  if (FireEvent(right ? kEventRmbDblClick : kEventLmbDblClick)) return true;
  state = 1;
  return blockAll;
}

bool UIWidget::OnButtonUp(const math::Vec2& point, bool right) {
  if (!active || !visible) return false;
  if (BackToFront(children_.size(), *this, [&](UIWidget& c) { return c.OnButtonUp(point, right); })) return true;
  const bool hit = HitTest(point);
  state = hit ? 1 : 0;
  if (!hit) return false;
  if (right) return blockAll ? true : FireEvent(kEventRmbRelease);
  UIManager& manager = GetUIMan();
  const bool editable = text.editable;
  if (editable && manager.GetEditText() != &text) manager.SetEditWidget(this);
  manager.SetFocus(this);
  // The click sounds only when a script or handler is there to answer the release.
  if ((!scripts_[kEventLmbRelease].empty() || handlers_[kEventLmbRelease]) && playSoundEvent && !disableClickSound)
    manager.PlaySound("button_press");
  const bool ran = FireEvent(kEventLmbRelease);
  if (blockAll || ran || editable) return true;
  return canDrag;
}

bool UIWidget::OnButtonHeld(const math::Vec2& point, bool right) {
  if (!active || !visible) return false;
  if (BackToFront(children_.size(), *this, [&](UIWidget& c) { return c.OnButtonHeld(point, right); })) return true;
  const bool hit = HitTest(point);
  // The pressed state needs a third image; without one the hold is taken only by a blocking
  // widget.
  if (images[2].HasImage() && hit) {
    state = 2;
    return true;
  }
  return blockAll && hit;
}

bool UIWidget::OnButtonRepeat(const math::Vec2& point, bool right) {
  if (!active || !visible) return false;
  if (BackToFront(children_.size(), *this, [&](UIWidget& c) { return c.OnButtonRepeat(point, right); })) return true;
  if (!HitTest(point)) return false;
  // Unlike a press, a repeat with nothing attached is not taken, even when blockAll is set.
  return FireEvent(right ? kEventRmbRepeat : kEventLmbRepeat);
}

bool UIWidget::OnWheel(const math::Vec2& point, int32_t direction) {
  if (!active || !visible) return false;
  // The widget makes no use of the wheel itself and does no hit test; it only passes the turn to
  // its children.
  return BackToFront(children_.size(), *this, [&](UIWidget& c) { return c.OnWheel(point, direction); });
}

}  // namespace ui
