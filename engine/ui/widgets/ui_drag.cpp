// ui::UIDragWidget and ui::UIFlexEffect.
#include "engine/ui/widgets/ui_drag.h"

#include <algorithm>

#include "engine/core/services/input/input.h"
#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/control_keys.h"
#include "platform/lua/script_kit.h"

namespace ui {
namespace {

// The one drag of the process. A handle: a dragged window deleted mid-drag simply ends it.
WidgetHandle g_dragTarget;
// The handle that started it, whose end script runs at the release.
WidgetHandle g_dragHandle;
math::Vec2 g_grabOffset{0.0f, 0.0f};

// The target's top-left corner under the pointer less the grab offset, kept inside the game area.
void PlaceTarget(UIWidget& target, const math::Vec2& pointer) {
  const math::Vec2 size = target.GetSize();
  const math::Vec2 at(std::clamp(pointer.x - g_grabOffset.x, 0.0f, std::max(1.0f - size.x, 0.0f)),
                      std::clamp(pointer.y - g_grabOffset.y, 0.0f, std::max(1.0f - size.y, 0.0f)));
  target.SetPositionRelativeToParent(at);
}

}  // namespace

UIDragWidget::UIDragWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name) { type = kTypeDrag; }

UIDragWidget::~UIDragWidget() {
  if (!g_dragTarget.IsEmpty() && (g_dragTarget == GetHandle() || g_dragTarget == target_)) CancelDrag();
}

UIWidget* UIDragWidget::GetDragTarget() { return ResolveWidget(g_dragTarget); }
const math::Vec2& UIDragWidget::GetGrabOffset() { return g_grabOffset; }
void UIDragWidget::CancelDrag() {
  g_dragTarget = WidgetHandle();
  g_dragHandle = WidgetHandle();
}

namespace {
// The running drag's target, or null with the drag ended when its handle has gone or hides (a
// hidden handle's drag ends without its end script, as at its tick).
UIWidget* LiveTarget(UIDragWidget*& handle) {
  UIWidget* target = UIDragWidget::GetDragTarget();
  handle = dynamic_cast<UIDragWidget*>(ResolveWidget(g_dragHandle));
  if (target && handle && handle->visible) return target;
  if (!g_dragTarget.IsEmpty()) UIDragWidget::CancelDrag();
  return nullptr;
}
}  // namespace

void UIDragWidget::FollowPointer(const math::Vec2& pointer) {
  UIDragWidget* handle = nullptr;
  if (UIWidget* target = LiveTarget(handle)) PlaceTarget(*target, pointer);
}

void UIDragWidget::Release(const math::Vec2& pointer) {
  UIDragWidget* handle = nullptr;
  UIWidget* target = LiveTarget(handle);
  if (!target) return;
  CancelDrag();
  PlaceTarget(*target, pointer);
  // A copy: the script may delete the handle that holds it.
  const std::string script = handle->endDragScript;
  if (!script.empty()) GetUIMan().ExecuteScript(script);
}

bool UIDragWidget::Load(const luakit::Object& table) {
  if (!UIWidget::Load(table)) return false;
  startDragScript = script::GetString(table, "StartDragScript", "");
  endDragScript = script::GetString(table, "EndDragScript", "");
  doNotPushToFront = ReadSwitch(table, "DoNotPushToFront", false);
  canDrag = false;
  return true;
}

bool UIDragWidget::SaveSpecific(WriteLua& w) {
  if (!startDragScript.empty()) w.WriteString("StartDragScript", startDragScript);
  if (!endDragScript.empty()) w.WriteString("EndDragScript", endDragScript);
  if (doNotPushToFront) w.WriteInt("DoNotPushToFront", 1);
  return true;
}

bool UIDragWidget::Tick(float dt) {
  if (setupPending) {
    UIWidget* root = GetRoot();
    UIWidget* parent = GetParent();
    root_ = root->GetHandle();
    target_ = !parent || parent == root ? GetHandle() : parent->GetHandle();
    setupPending = false;
  }
  UIWidget* target = GetTarget();
  const bool ours = target && GetDragTarget() == target;
  // A handle that no longer ticks (hidden) would never see the release: its drag ends here.
  if (ours && !visible) CancelDrag();
  if (!UIWidget::Tick(dt)) return false;
  const input::MouseManager& mouse = input::MouseManager::Instance();
  // The moves and the release carry the drag (FollowPointer, Release); the frame only catches a
  // release that never reached the interface.
  if (ours) {
    if (mouse.IsLeftDown()) {
      PlaceTarget(*target, mouse.position);
    } else {
      CancelDrag();
      if (!endDragScript.empty()) GetUIMan().ExecuteScript(endDragScript);
    }
  } else if (!mouse.IsLeftDown() && !g_dragTarget.IsEmpty()) {
    CancelDrag();
  }
  return true;
}

bool UIDragWidget::OnButtonDown(const math::Vec2& point, bool right) {
  const bool result = UIWidget::OnButtonHeld(point, right);
  if (setupPending || GetDragTarget() || right || !HitTest(point)) return result;
  UIWidget* target = GetTarget();
  g_dragTarget = target ? target->GetHandle() : WidgetHandle();
  g_dragHandle = target ? GetHandle() : WidgetHandle();
  if (!target) return result;
  g_grabOffset = math::Vec2(point.x - target->GetPosition().x, point.y - target->GetPosition().y);
  if (!doNotPushToFront)
    if (UIWidget* root = ResolveWidget(root_)) GetUIMan().PushPanelToFront(root);
  if (!startDragScript.empty()) GetUIMan().ExecuteScript(startDragScript);
  return result;
}

std::unique_ptr<UIWidget> UIDragWidget::Clone() {
  auto copy = std::make_unique<UIDragWidget>(GetParent(), NextCloneName());
  CopyTo(*copy);
  copy->startDragScript = startDragScript;
  copy->endDragScript = endDragScript;
  copy->doNotPushToFront = doNotPushToFront;
  return copy;
}

// ---- flex effect ----

UIFlexEffect::UIFlexEffect(UIWidget* parent, const std::string& name) : UIWidget(parent, name) {
  type = kTypeFlexEffect;
}

bool UIFlexEffect::Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) {
  UIWidget::Create(name, position, size);
  return true;
}

bool UIFlexEffect::Load(const luakit::Object& table) {
  UIWidget::Load(table);
  return true;
}

bool UIFlexEffect::Tick(float dt) {
  UIWidget::Tick(dt);
  return tickHook ? tickHook(dt) : true;
}

bool UIFlexEffect::Render(bool force) {
  UIWidget::Render(force);
  if (!force && (!visible || GetUIMan().GetDragTarget() == this)) return false;
  return renderHook ? renderHook(force) : true;
}

}  // namespace ui
