// ui::UIDropDown: a box showing the chosen option and a drop button; open, it lists its options
// below the box, one box height each, and a release on one chooses it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base/math/math_vector.h"
#include "engine/ui/text/ui_text.h"
#include "engine/ui/widgets/ui_widget.h"

namespace ui {

class UIDropDown : public UIWidget {
 public:
  static constexpr int32_t kButtonImage = 5;
  static constexpr int32_t kListImage = 6;

  UIDropDown(UIWidget* parent, const std::string& name);
  ~UIDropDown() override;

  bool Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) override;
  bool Load(const luakit::Object& table) override;
  bool SaveSpecific(WriteLua& writer) override;
  bool Tick(float dt) override;
  bool Render(bool force) override;
  bool OnButtonUp(const math::Vec2& point, bool right) override;
  bool OnButtonHeld(const math::Vec2& point, bool right) override;
  bool OnKey(int32_t keyCode) override;
  bool HitTest(const math::Vec2& point) override;
  void SetPosition(const math::Vec2& relative) override;
  bool HasImage() const override;
  void SetText(const std::string& utf8) override;
  void SetWideText(std::u16string_view text) override;
  void RefreshText() override;
  std::unique_ptr<UIWidget> Clone() override;
  void RefreshFont() override;

  bool AddOption(const std::string& utf8);
  void Clear();
  int32_t GetSelected() const { return selected; }
  std::string GetSelectedText() const;
  std::string GetOriginalSelectedText() const;
  void SetCurrentOption(int32_t index) { Select(index, false); }
  void SetCurrentOptionFromText(const std::string& utf8);
  bool IsOpen() const { return open; }
  void SetOpen(bool flag) { open = flag; }
  // Stores index whatever its value; shows the option when there is one; fires "selected" when asked.
  void Select(int32_t index, bool fire);

  size_t OptionCount() const { return options_.size(); }
  const UIText* OptionAt(size_t i) const { return i < options_.size() ? options_[i].get() : nullptr; }

  bool open = false;
  int32_t selected = -1;
  math::Vec2 buttonPosition{0.0f, 0.0f};
  math::Vec2 buttonSize{0.0f, 0.0f};
  bool coversCompletely = false;

  // Closes the list and releases the capture it holds.
  void Close();

 private:
  void Toggle();
  // The button rectangle from the drop button image: a square at the right end, else the box.
  void PlaceButton();

  std::vector<std::unique_ptr<UIText>> options_;
};

}  // namespace ui
