// ui::UISliderBase and ui::UISlider: panel keys, pointer handling and drawing of the slider.
#include "engine/ui/widgets/ui_slider.h"

#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"
#include "engine/ui/widgets/control_keys.h"
#include "platform/lua/script_kit.h"

namespace ui {

// ---- the common part ----

UISliderBase::UISliderBase(UIWidget* parent, const std::string& name, int32_t typeNumber) : UIWidget(parent, name) {
  type = typeNumber;
}

bool UISliderBase::Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) {
  UIWidget::Create(name, position, size);
  return true;
}

void UISliderBase::SetSlider(float v) { value = ClampUnit(v); }

bool UISliderBase::Load(const luakit::Object& table) {
  if (!UIWidget::Load(table)) return false;
  const std::string icon = script::GetString(table, "SliderIcon", "");
  UISprite& image = images[kIconImage];
  if (!icon.empty()) {
    image.Create(icon, uv1, uv2, false);
    image.Animate(0.0f);
  }
  SetSlider(script::GetFloat(table, "SliderValue", 0.0f));
  // The icon is drawn at its image's size; a saved "SliderSize" is not read back.
  iconSize = image.HasImage() ? image.size : math::Vec2(0.0f, 0.0f);
  return true;
}

bool UISliderBase::SaveSpecific(WriteLua& w) {
  w.WriteFloat("SliderValue", value);
  w.WriteVec2("SliderSize", iconSize);
  if (images[kIconImage].HasImage()) w.WriteString("SliderIcon", images[kIconImage].fileName);
  return true;
}

bool UISliderBase::Tick(float dt) {
  images[kIconImage].Animate(dt);
  UIWidget::Tick(dt);
  return true;
}

void UISliderBase::Follow(const math::Vec2& point) {
  SetSlider(ValueAt(point));
  FireEvent(kEventSliderChange);
}

bool UISliderBase::OnDrag(const math::Vec2& start, const math::Vec2& point) {
  // A drag that begins off the slider never moves it; one that begins on it follows the pointer
  // wherever it goes.
  if (!active || !visible || !HitTest(start)) return false;
  Follow(point);
  for (size_t i = 0; i < ChildCount(); ++i) {
    UIWidget* child = ChildAt(i);
    if (child && child->OnDrag(start, point)) return true;
  }
  return false;
}

bool UISliderBase::OnDrop(const math::Vec2& dragStart, const math::Vec2& point, UIWidget*) {
  if (!active || !visible || !HitTest(dragStart)) return false;
  Follow(point);
  FireEvent(kEventLmbRelease);
  for (size_t i = 0; i < ChildCount(); ++i) {
    UIWidget* child = ChildAt(i);
    if (child && child->OnDrag(dragStart, point)) return true;
  }
  return false;
}

bool UISliderBase::OnButtonHeld(const math::Vec2& point, bool right) {
  if (!active || !visible || !HitTest(point)) return false;
  Follow(point);
  for (size_t i = 0; i < ChildCount(); ++i) {
    UIWidget* child = ChildAt(i);
    if (child && child->OnButtonHeld(point, right)) return true;
  }
  return false;
}

bool UISliderBase::OnButtonDown(const math::Vec2& point, bool right) {
  // The press moves the thumb as holding does: a click released in the frame it began is never
  // held.
  if (active && visible && HitTest(point)) Follow(point);
  return UIWidget::OnButtonDown(point, right);
}

void UISliderBase::CopySliderTo(UISliderBase& copy) const {
  CopyTo(copy);
  copy.value = value;
  copy.iconSize = iconSize;
}

// ---- the horizontal slider ----

UISlider::UISlider(UIWidget* parent, const std::string& name) : UISliderBase(parent, name, kTypeSlider) {}

float UISlider::ValueAt(const math::Vec2& point) const {
  // A slider without width has no place to take a value from.
  const float w = GetSize().x;
  return w > 0.0f ? (point.x - GetPosition().x) / w : 0.0f;
}

bool UISlider::Render(bool force) {
  if (!UIWidget::Render(force)) return false;
  const math::Vec2& pos = GetPosition();
  const math::Vec2& size = GetSize();
  const math::Vec2 corner(pos.x + value * size.x - iconSize.x * 0.5f, pos.y + (size.y - iconSize.y) * 0.5f);
  UISprite& icon = images[kIconImage];
  icon.SetRect(corner, iconSize, rotation, scale, colour);
  icon.Render();
  return true;
}

std::unique_ptr<UIWidget> UISlider::Clone() {
  auto copy = std::make_unique<UISlider>(GetParent(), NextCloneName());
  CopySliderTo(*copy);
  return copy;
}

}  // namespace ui
