// ui::UIPolyLine: a chain of horizontal and vertical bands through points given relative to the
// widget, drawn with one strip sprite: connector lines between boxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/math/math_vector.h"
#include "engine/sprites/ui_trsprite.h"
#include "engine/ui/widgets/ui_widget.h"

namespace ui {

// Only segments that run exactly along an axis are drawn; a diagonal or empty one leaves a gap.
class UIPolyLine : public UIWidget {
 public:
  // Points a panel may give; more are dropped with a log line.
  static constexpr size_t kMaxPoints = 4096;

  UIPolyLine(UIWidget* parent, const std::string& name);
  ~UIPolyLine() override;

  bool Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) override;
  // Appends the panel's points to those already held.
  bool Load(const luakit::Object& table) override;
  bool SaveSpecific(WriteLua& writer) override;
  bool Tick(float dt) override;
  bool Render(bool force) override;

  math::Vec2 lineWidth;
  std::vector<math::Vec2> points;
  TrSprite segment;
  math::Vec4 segmentColour{0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace ui
