// The list, drop-down, multi-line and drag widgets' tests: the controls' fixture, plus lists made
// in code and the rectangles a list reports through its after-row hook while drawing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/widgets/ui_list.h"
#include "tests/engine/ui/controls/controls_fixture.h"

namespace ui_test {

struct DrawnRow {
  ui::ListRow* row = nullptr;
  math::Vec2 topLeft;
  math::Vec2 bottomRight;
  math::Vec2 Centre() const {
    return math::Vec2((topLeft.x + bottomRight.x) * 0.5f, (topLeft.y + bottomRight.y) * 0.5f);
  }
};

class ListsTest : public ControlsTest {
 protected:
  // A list linked into a full-screen panel of its own, laid out.
  ui::UIListWidget* MakeList(int32_t type, uint32_t flags, const math::Vec2& pos, const math::Vec2& size) {
    ui::UIWidget* panel = Add(nullptr, "ListPanel" + std::to_string(++made_), math::Vec2(0, 0), math::Vec2(1, 1));
    auto list = std::make_unique<ui::UIListWidget>(panel, "List", type, flags);
    list->Create("List", pos, size);
    ui::UIListWidget* raw = list.get();
    EXPECT_TRUE(panel->AddChild(std::move(list)));
    return raw;
  }
  // Draws the list once and gives what its after-row hook saw, in drawing order.
  std::vector<DrawnRow> DrawList(ui::UIListWidget* list) {
    std::vector<DrawnRow> out;
    list->afterRowHandler = [&out](ui::ListRow* row, const math::Vec2& a, const math::Vec2& b, ui::UIListWidget*) {
      out.push_back({row, a, b});
    };
    graphics.ClearRecords();
    list->Render(false);
    list->afterRowHandler = nullptr;
    return out;
  }
  static std::vector<std::string> Texts(ui::UIListWidget* list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list->GetItemC(); ++i) out.push_back(list->GetItemText(i, 0));
    return out;
  }

 private:
  int made_ = 0;
};

}  // namespace ui_test
