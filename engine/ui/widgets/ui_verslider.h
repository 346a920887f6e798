// ui::UIVerSlider: the vertical slider, 0 at the top edge and 1 at the bottom.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/widgets/ui_slider.h"

namespace ui {

class UIVerSlider : public UISliderBase {
 public:
  UIVerSlider(UIWidget* parent, const std::string& name);

  bool Render(bool force) override;
  std::unique_ptr<UIWidget> Clone() override;

 protected:
  float ValueAt(const math::Vec2& point) const override;
};

}  // namespace ui
