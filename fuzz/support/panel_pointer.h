// Pointer input swept across the screen, for fuzz targets whose panels must also take clicks,
// drags and drops (a handler's text runs only when its event comes).
#pragma once

#include "engine/core/services/input/input.h"
#include "engine/ui/manager/ui_manager.h"

namespace fuzz_support {

// A diagonal sweep: at each stop a move, a full click, a drag and a drop, then a UI tick.
inline void SweepPointer(ui::UIManager& manager) {
  const input::MouseButton left{0, true, true};
  for (float t = 0.0f; t <= 1.0f; t += 0.25f) {
    const math::Vec2 p(t, 1.0f - t);
    manager.OnMove(math::Vec2(t, t), p);
    manager.OnButtonDown(left, p);
    manager.OnButtonUp(left, p);
    manager.OnDrag(math::Vec2(t, t), p);
    manager.OnDrop(math::Vec2(t, t), p);
    manager.Tick(0.02f);
  }
}

}  // namespace fuzz_support
