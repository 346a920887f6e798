// The sample's panel files place every button where a player can press it: no two buttons of a
// panel drawn on its own backdrop cover each other, and each lies on that backdrop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "platform/lua/script_kit.h"

namespace panel_layout {

namespace fs = std::filesystem;

const fs::path kPanels = fs::path(VELANDRA_SOURCE_DIR) / "content/game/ui";

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Box {
  std::string name;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // A shared edge is no overlap; a thousandth of the screen is below a pixel.
  bool Overlaps(const Box& o) const {
    const float e = 0.001f;
    return x0 + e < o.x1 && o.x0 + e < x1 && y0 + e < o.y1 && o.y0 + e < y1;
  }
  bool Inside(const Box& o) const {
    const float e = 0.001f;
    return x0 + e >= o.x0 && y0 + e >= o.y0 && x1 <= o.x1 + e && y1 <= o.y1 + e;
  }
};

// A widget a player presses: it runs a script on release or lights up under the pointer.
bool IsButton(const luakit::Object& widget) {
  return !script::GetString(widget, "lmb_release", "").empty() || !script::GetString(widget, "MouseOver", "").empty();
}

// A widget drawn as a framed box: a skin's frame.
bool IsFramedBox(const luakit::Object& widget) { return !script::GetString(widget, "SkinElement", "").empty(); }

// The panel's direct children that pass the test, where they stand on the screen.
template <typename Test>
std::vector<Box> Children(const luakit::Object& panel, float px, float py, Test test) {
  std::vector<Box> out;
  const luakit::Object children = script::GetField(panel, "Children");
  if (!children.IsTable()) return out;
  for (int i = 1; i <= children.GetCount(); ++i) {
    const luakit::Object child = children.GetByIndex(i);
    if (!child.IsTable() || !test(child)) continue;
    const math::Vec2 pos = script::GetVec2(child, "Pos", math::Vec2(0.0f, 0.0f));
    const math::Vec2 size = script::GetVec2(child, "Size", math::Vec2(0.0f, 0.0f));
    out.push_back(
        Box{script::GetString(child, "Name", ""), px + pos.x, py + pos.y, px + pos.x + size.x, py + pos.y + size.y});
  }
  return out;
}

// Each sample panel drawn on a backdrop of its own, with its file name and the backdrop's place on
// the screen: the HUD's and the notices' widgets stand free on the screen, and the notices are
// stacked at run time. The count of such panels.
template <typename Fn>
int ForEachPanelOnABackdrop(Fn&& fn) {
  int panels = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(kPanels)) {
    if (entry.path().extension() != ".ui") continue;
    const std::string file = entry.path().filename().string();
    script::StatePtr state = script::CreateState();
    std::string error;
    EXPECT_EQ(state->RunString(Read(entry.path()), &error), luakit::RunResult::Ok) << file << ": " << error;
    const luakit::Object panel = script::GetGlobal(state.get(), "Panel");
    if (!panel.IsTable() || script::GetString(panel, "MouseOff", "").empty()) continue;
    ++panels;
    const math::Vec2 at = script::GetVec2(panel, "Pos", math::Vec2(0.0f, 0.0f));
    const math::Vec2 size = script::GetVec2(panel, "Size", math::Vec2(1.0f, 1.0f));
    fn(file, panel, Box{file, at.x, at.y, at.x + size.x, at.y + size.y});
  }
  return panels;
}

TEST(PanelLayout, NoButtonOfASamplePanelCoversAnotherOrLeavesItsPanel) {
  const int panels = ForEachPanelOnABackdrop([](const std::string& file, const luakit::Object& panel, const Box& frame) {
    const std::vector<Box> buttons = Children(panel, frame.x0, frame.y0, IsButton);
    for (size_t i = 0; i < buttons.size(); ++i) {
      // The HUD's buttons spread from its bar over the screen's edges.
      if (file != "game_screen.ui") {
        EXPECT_TRUE(buttons[i].Inside(frame)) << file << ": " << buttons[i].name << " leaves its panel";
      }
      for (size_t j = i + 1; j < buttons.size(); ++j)
        EXPECT_FALSE(buttons[i].Overlaps(buttons[j]))
            << file << ": " << buttons[i].name << " and " << buttons[j].name << " cover each other";
    }
  });
  EXPECT_GT(panels, 10) << "the sample's panel files were read";
}

// A framed box on a panel's backdrop lies inside that backdrop: the main menu's note once hung over
// the menu panel's bottom edge.
TEST(PanelLayout, NoFramedBoxOfASamplePanelHangsOverItsPanelsEdge) {
  size_t boxes = 0;
  ForEachPanelOnABackdrop([&](const std::string& file, const luakit::Object& panel, const Box& frame) {
    for (const Box& box : Children(panel, frame.x0, frame.y0, IsFramedBox)) {
      ++boxes;
      EXPECT_TRUE(box.Inside(frame)) << file << ": " << box.name << " hangs over its panel's edge";
    }
  });
  EXPECT_GT(boxes, 0u) << "the sample's framed boxes were read";
}

}  // namespace panel_layout
