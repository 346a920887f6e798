// ui::UIVerSlider: the vertical slider's value axis and icon placement.
#include "engine/ui/widgets/ui_verslider.h"

namespace ui {

// Supplies the vertical axis for the shared slider code: ValueAt turns a pointer height into a
// value, and Render places the icon from that value.
UIVerSlider::UIVerSlider(UIWidget* parent, const std::string& name) : UISliderBase(parent, name, kTypeVerSlider) {}

float UIVerSlider::ValueAt(const math::Vec2& point) const {
  const float h = GetSize().y;
  // Without height there is nothing to divide by, so the value is 0.
  return h > 0.0f ? (point.y - GetPosition().y) / h : 0.0f;
}

bool UIVerSlider::Render(bool force) {
  if (!UIWidget::Render(force)) return false;
  const math::Vec2& pos = GetPosition();
  const math::Vec2& size = GetSize();
  // The icon is centred on the value, so at 0 or 1 half of it extends past the widget.
  const math::Vec2 corner(pos.x + (size.x - iconSize.x) * 0.5f, pos.y + value * size.y - iconSize.y * 0.5f);
  UISprite& icon = images[kIconImage];
  icon.SetRect(corner, iconSize, rotation, scale, colour);
  icon.Render();
  return true;
}

std::unique_ptr<UIWidget> UIVerSlider::Clone() {
  auto copy = std::make_unique<UIVerSlider>(GetParent(), NextCloneName());
  CopySliderTo(*copy);
  return copy;
}

}  // namespace ui
