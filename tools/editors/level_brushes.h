// The level editor's brushes: tile kinds (with a flood fill and a hole fill under Ctrl) and the
// Prime, Eco and Beach flags of tiles. Every change is followed by a level snapshot.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/base/math/math_vector.h"

class VDAGlade;
struct VDATile;

namespace editor {

class VDAEditor;

// Every input hook is pure: each brush says what it does with each one, even when that is
// nothing, so a new brush cannot drop an input by leaving a hook out.
class VDAEditorBrush {
 public:
  explicit VDAEditorBrush(VDAEditor& owner) : editor(owner) {}
  virtual ~VDAEditorBrush() = default;

  virtual void Render() = 0;
  // Left button.
  virtual void Paint() = 0;
  virtual void SetPosition(const math::Vec2& p) { position = p; }
  // Right button. True keeps the editor from removing a building under the pointer.
  virtual bool Erase(const math::Vec2& world) = 0;
  // Up, Down, Page Up, Page Down, Home and End.
  virtual void Step(int n) = 0;
  virtual void OnCtrl() = 0;
  virtual void OnEnter() = 0;
  // The pointer moved with Shift held.
  virtual void Drag(const math::Vec2& delta) = 0;
  // A held button repeats the press every frame.
  virtual bool IsContinuous() const = 0;
  // The wheel, and Left and Right.
  virtual void Wheel(int n) = 0;

  math::Vec2 WorldPosition() const;
  VDAGlade& Island() const;

  math::Vec2 position{0.0f, 0.0f};
  VDAEditor& editor;

 protected:
  // The outline of the tile under the brush and its label.
  void DrawTileMark(uint32_t colour, const std::string& label) const;
};

class VDATileBrush : public VDAEditorBrush {
 public:
  explicit VDATileBrush(VDAEditor& owner);
  void Render() override;
  void Paint() override;
  bool Erase(const math::Vec2& world) override;
  void Step(int n) override;
  // Ctrl is read while painting, where it turns a click into a fill.
  void OnCtrl() override {}
  // A paint is one click (or one held frame): there is nothing open to confirm.
  void OnEnter() override {}
  // A brush covers one tile; Shift-dragging has no size to change.
  void Drag(const math::Vec2&) override {}
  bool IsContinuous() const override { return true; }
  void Wheel(int n) override { Step(n <= 0 ? -1 : 1); }

  int32_t kind;
  std::string kindName;
};

// The Prime, Eco and Beach brushes are this brush on their flag.
class VDAFlagBrush : public VDAEditorBrush {
 public:
  enum Flag { kPrime, kEco, kBeach };
  VDAFlagBrush(VDAEditor& owner, Flag flag) : VDAEditorBrush(owner), flag_(flag) {}
  void Render() override;
  void Paint() override;
  bool Erase(const math::Vec2& world) override;
  // A flag is only set or clear: there is no value to step through or turn.
  void Step(int) override {}
  void Wheel(int) override {}
  // Paint sets the flag and the right button clears it; no key changes what a click does.
  void OnCtrl() override {}
  void OnEnter() override {}
  // A brush covers one tile; Shift-dragging has no size to change.
  void Drag(const math::Vec2&) override {}
  bool IsContinuous() const override { return true; }
  Flag WhichFlag() const { return flag_; }

 private:
  bool Set(VDATile* tile, bool value);
  Flag flag_;
};

class VDAPrimeBrush : public VDAFlagBrush {
 public:
  explicit VDAPrimeBrush(VDAEditor& owner) : VDAFlagBrush(owner, kPrime) {}
};
class VDAEcoBrush : public VDAFlagBrush {
 public:
  explicit VDAEcoBrush(VDAEditor& owner) : VDAFlagBrush(owner, kEco) {}
};
class VDABeachBrush : public VDAFlagBrush {
 public:
  explicit VDABeachBrush(VDAEditor& owner) : VDAFlagBrush(owner, kBeach) {}
};

// The kind after this one in the painter's cycle Walk, Road, Blocked, Water, Jetty; Walk after
// any other kind.
int32_t NextTileKind(int32_t kind);
const char* TileKindName(int32_t kind);

// Repaints the 4-connected region of tiles sharing the kind of (x, y) with kind; answers how
// many tiles changed. Iterative: a region may span the whole grid.
int32_t FloodFill(VDAGlade& island, int32_t x, int32_t y, int32_t kind);
// One pass in row order: a tile of another kind whose in-grid neighbours all have kind takes
// kind (tiles changed earlier in the pass count). True when any tile changed.
bool HoleFill(VDAGlade& island, int32_t kind);

}  // namespace editor
