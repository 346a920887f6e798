// The input managers' events handed to the island as the in-game state hands them: presses,
// releases, moves, the wheel and keys, with one frame step that updates the mouse and the tool
// and draws the tool (which is where the road tool learns where the pointer is).
#pragma once

#include "engine/core/services/input/input.h"
#include "game/world/glade.h"
#include "game/world/tools/brush.h"

namespace tools_test {

class IslandInputForwarder : public input::MouseListener, public input::KeyboardListener {
 public:
  explicit IslandInputForwarder(VDAGlade& island) : island_(island) {}

  void OnButtonDown(const input::MouseButton& b, const math::Vec2& at) override { island_.OnMouseDown(b.button, at); }
  void OnButtonUp(const input::MouseButton& b, const math::Vec2& at) override { island_.OnMouseUp(b.button, at); }
  void OnButtonHeld(const input::MouseButton& b, const math::Vec2& at) override { island_.OnMouseHeld(b.button, at); }
  void OnMove(const math::Vec2& from, const math::Vec2& to) override { island_.OnMouseMove(from, to); }
  void OnWheel(int direction, const math::Vec2&) override { island_.OnMouseWheel(direction, 0); }
  void OnEnter(const math::Vec2&) override { island_.OnMouseEnter(); }
  void OnLeave(const math::Vec2&) override { island_.OnMouseLeave(); }
  void OnKeyDown(const input::KeyInfo& key) override { island_.OnKeyDown(key.code); }
  void OnKeyHeld(const input::KeyInfo& key) override { island_.OnKeyHeld(key.code); }

  void Frame(float dt) {
    input::MouseManager::Instance().Update(dt);
    input::KeyboardManager::Instance().Update();
    island_.UpdateBrush(dt);
    if (VDABrush* brush = island_.Brush()) brush->Render(island_.CameraPosition());
  }

 private:
  VDAGlade& island_;
};

}  // namespace tools_test
