// The control widgets' tests: the widget fixture, plus a frame of input through the mouse
// manager, frames drawn into the recording renderer, and a panel saved and read back.
#pragma once

#include <string>
#include <vector>

#include "engine/core/services/input/input.h"
#include "engine/ui/manager/ui_manager.h"
#include "tests/engine/ui/widgets/ui_fixture.h"

namespace ui_test {

class ControlsTest : public UITest {
 protected:
  // The pointer at a point (fractions of the game area), then one frame of the mouse manager.
  static void MoveTo(const math::Vec2& point) { input::MouseManager::Instance().OnMove(point); }
  static void Press() { input::MouseManager::Instance().OnButtonDown(0); }
  static void Release() { input::MouseManager::Instance().OnButtonUp(0); }
  static void Frame() { input::MouseManager::Instance().Update(0.016f); }

  // Draws every panel once; the draws are in graphics.draws.
  void Draw() {
    graphics.ClearRecords();
    ui::GetUIMan().Render();
  }
  // The draws made with that image as the texture.
  std::vector<testing_support::RecordedDraw> DrawsOf(const ui::UISprite& image) const {
    std::vector<testing_support::RecordedDraw> out;
    for (const auto& d : graphics.draws)
      if (image.GetImage() && d.texture == image.GetImage()) out.push_back(d);
    return out;
  }
  // The panel saved to a file; the file's text.
  std::string SaveText(ui::UIWidget* panel, const std::string& file) {
    ui::GetUIMan().SavePanel(panel, file);
    return ReadFile(file);
  }
  // Saves the panel, loads the file in its place and saves that: both texts must agree.
  void ExpectRoundTrip(ui::UIWidget* panel) {
    const std::string first = SaveText(panel, "ui/first.ui");
    ASSERT_FALSE(first.empty());
    ui::UIManager& m = ui::GetUIMan();
    ASSERT_TRUE(m.RemovePanel(panel));
    m.FlushDeleted();
    ui::UIWidget* again = m.AddPanel("ui/first.ui");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(SaveText(again, "ui/second.ui"), first);
  }
};

}  // namespace ui_test
