// ui::UISlider and ui::UIVerSlider's common part: a value in 0..1 set by pressing, holding or
// dragging the pointer on the widget, shown by an icon (the thumb) at the place the value gives.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/widgets/ui_widget.h"

namespace ui {

// The value, the icon and the pointer handling both sliders share; each kind says only along
// which axis the value runs and where the icon goes.
class UISliderBase : public UIWidget {
 public:
  static constexpr int32_t kIconImage = 5;

  bool Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) override;
  bool Load(const luakit::Object& table) override;
  bool SaveSpecific(WriteLua& writer) override;
  bool Tick(float dt) override;
  bool OnDrag(const math::Vec2& start, const math::Vec2& point) override;
  bool OnDrop(const math::Vec2& dragStart, const math::Vec2& point, UIWidget* dragged) override;
  bool OnButtonHeld(const math::Vec2& point, bool right) override;
  bool OnButtonDown(const math::Vec2& point, bool right) override;

  float GetSlider() const { return value; }
  // Clamped to 0..1 (NaN gives 0); fires no event.
  void SetSlider(float v);
  void SetSliderSize(const math::Vec2& size) { iconSize = size; }

  float value = 0.0f;
  math::Vec2 iconSize{0.0f, 0.0f};

 protected:
  UISliderBase(UIWidget* parent, const std::string& name, int32_t typeNumber);
  // The value a pointer at that point gives, before clamping.
  virtual float ValueAt(const math::Vec2& point) const = 0;
  // The value from the point, then event slider_change.
  void Follow(const math::Vec2& point);
  void CopySliderTo(UISliderBase& copy) const;
};

// The horizontal slider: 0 at the left edge, 1 at the right.
class UISlider : public UISliderBase {
 public:
  UISlider(UIWidget* parent, const std::string& name);

  bool Render(bool force) override;
  std::unique_ptr<UIWidget> Clone() override;

 protected:
  float ValueAt(const math::Vec2& point) const override;
};

}  // namespace ui
