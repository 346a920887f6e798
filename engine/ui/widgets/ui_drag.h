// ui::UIDragWidget: a handle that drags its window (its parent, or itself when it sits directly
// in a panel) inside the game area, with scripts at the start and the end of the drag.
// ui::UIFlexEffect: a plain widget whose tick and drawing code can extend.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/base/math/math_vector.h"
#include "engine/ui/widgets/ui_widget.h"

namespace ui {

class UIDragWidget : public UIWidget {
 public:
  UIDragWidget(UIWidget* parent, const std::string& name);
  ~UIDragWidget() override;

  bool Load(const luakit::Object& table) override;
  bool SaveSpecific(WriteLua& writer) override;
  bool Tick(float dt) override;
  bool OnButtonDown(const math::Vec2& point, bool right) override;
  std::unique_ptr<UIWidget> Clone() override;

  // The widget being dragged (one drag at a time, whichever handle started it); null when no drag
  // runs or the dragged widget is gone.
  static UIWidget* GetDragTarget();
  static const math::Vec2& GetGrabOffset();
  // Ends a drag without its end script.
  static void CancelDrag();
  // The pointer moved with the left button down: the dragged widget follows at once.
  static void FollowPointer(const math::Vec2& pointer);
  // The left button came up there: the dragged widget stays at that place and the drag ends with
  // its end script.
  static void Release(const math::Vec2& pointer);

  UIWidget* GetTarget() const { return ResolveWidget(target_); }

  std::string startDragScript;
  std::string endDragScript;
  bool doNotPushToFront = false;
  bool setupPending = true;

 private:
  WidgetHandle root_;
  WidgetHandle target_;
};

class UIFlexEffect : public UIWidget {
 public:
  UIFlexEffect(UIWidget* parent, const std::string& name);

  bool Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) override;
  bool Load(const luakit::Object& table) override;
  bool Tick(float dt) override;
  bool Render(bool force) override;

  std::function<bool(float dt)> tickHook;
  std::function<bool(bool force)> renderHook;
};

}  // namespace ui
