// ui::UICheckBox: a two-state button showing its checked or unchecked image; a release on it
// toggles the state.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/widgets/ui_widget.h"

namespace ui {

class UICheckBox : public UIWidget {
 public:
  // The state images that hold the two pictures.
  static constexpr int32_t kCheckedImage = 7;
  static constexpr int32_t kUncheckedImage = 8;

  UICheckBox(UIWidget* parent, const std::string& name);

  bool Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) override;
  bool Load(const luakit::Object& table) override;
  bool SaveSpecific(WriteLua& writer) override;
  bool Tick(float dt) override;
  bool Render(bool force) override;
  bool OnButtonUp(const math::Vec2& point, bool right) override;
  std::unique_ptr<UIWidget> Clone() override;

  bool IsChecked() const { return checked; }
  // No sound and no event: only a release by the player announces a change.
  void SetChecked(bool flag) { checked = flag; }

  bool checked = false;
};

}  // namespace ui
