// The poly-line widget: bands along the axis-aligned segments between its points, gaps at the
// others, points appended by each load, and saving.
#include <array>

#include "engine/script/scripthelper.h"
#include "engine/ui/widgets/ui_polyline.h"
#include "tests/engine/ui/controls/controls_fixture.h"

namespace {

using testing_support::RecordedDraw;
using ui::UIPolyLine;

class PolyLineTest : public ui_test::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    graphics.AddImageFile("ui_img/line.png", 4, 4);
  }
  // A poly-line placed at pixel (200, 150) of the 800x600 screen, 8 by 6 pixels thick.
  UIPolyLine* Line(const std::string& keys) {
    return dynamic_cast<UIPolyLine*>(Panel("line.ui", "Panel = { Name = 'L', Type = 'polyline', Pos = { 0.25, 0.25 }, "
                                                      "Size = { 0.5, 0.5 }, LineWidth = { 0.01, 0.01 }, " +
                                                          keys + " }\n"));
  }
  // Pixel bounds of each band drawn.
  std::vector<std::array<float, 4>> Bands(UIPolyLine* line) {
    graphics.ClearRecords();
    line->Render(false);
    std::vector<std::array<float, 4>> out;
    for (const RecordedDraw& d : graphics.draws) {
      if (d.texture != line->segment.GetImage()) continue;
      std::array<float, 4> b{};
      d.Bounds(b[0], b[1], b[2], b[3]);
      out.push_back(b);
    }
    return out;
  }
};

TEST_F(PolyLineTest, EachAxisAlignedSegmentIsABandReachingPastBothEnds) {
  // Right, down, left, up, then a diagonal and an empty segment: four bands, the chain going on
  // after the diagonal.
  UIPolyLine* line = Line("SegmentImage = 'ui_img/line.png', SegmentColor = { 1, 0, 0, 0.5 }, Points = { "
                          "{ 0, 0 }, { 0.25, 0 }, { 0.25, 0.25 }, { 0, 0.25 }, { 0, 0.1 }, { 0.1, 0.2 }, "
                          "{ 0.1, 0.2 }, { 0.2, 0.2 } }");
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->points.size(), 8u);
  const auto bands = Bands(line);
  ASSERT_EQ(bands.size(), 5u);
  // Half the line width is 4 by 3 pixels; 0.5 is the pixel-centre shift.
  const std::array<float, 4> expected[] = {
      {196.0f - 0.5f, 147.0f - 0.5f, 404.0f - 0.5f, 153.0f - 0.5f},  // rightward
      {396.0f - 0.5f, 147.0f - 0.5f, 404.0f - 0.5f, 303.0f - 0.5f},  // downward
      {196.0f - 0.5f, 297.0f - 0.5f, 404.0f - 0.5f, 303.0f - 0.5f},  // leftward
      {196.0f - 0.5f, 207.0f - 0.5f, 204.0f - 0.5f, 303.0f - 0.5f},  // upward
      {276.0f - 0.5f, 267.0f - 0.5f, 364.0f - 0.5f, 273.0f - 0.5f},  // after the gap
  };
  for (size_t i = 0; i < bands.size(); ++i)
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(bands[i][k], expected[i][k], 0.01f) << "band " << i << " edge " << k;
  EXPECT_EQ(graphics.draws[0].vertices[0].color, 0x7FFF0000u);
}

TEST_F(PolyLineTest, NothingIsDrawnWithoutAnImageOrWithOnePoint) {
  UIPolyLine* bare = Line("Points = { { 0, 0 }, { 0.1, 0 } }");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->points.size(), 2u);
  graphics.ClearRecords();
  bare->Render(false);
  EXPECT_TRUE(graphics.draws.empty());
  ASSERT_TRUE(ui::GetUIMan().RemovePanel(bare));
  ui::GetUIMan().FlushDeleted();
  UIPolyLine* single = Line("SegmentImage = 'ui_img/line.png', Points = { { 0.1, 0.1 } }");
  ASSERT_NE(single, nullptr);
  EXPECT_TRUE(single->points.empty());
  EXPECT_TRUE(Bands(single).empty());
}

TEST_F(PolyLineTest, LoadingAgainAppendsAndJoinsTheChains) {
  UIPolyLine* line = Line("SegmentImage = 'ui_img/line.png', Points = { { 0, 0 }, { 0.1, 0 } }");
  ASSERT_NE(line, nullptr);
  WriteFile("more.lua", "More = { Name = 'L', Points = { { 0.2, 0 }, { 0.2, 0.1 }, { 'x' } } }\n");
  auto state = script::CreateState();
  ASSERT_TRUE(script::LoadScriptFile(state.get(), "more.lua"));
  ASSERT_TRUE(line->Load(state->GetGlobal("More")));
  ASSERT_EQ(line->points.size(), 5u);
  EXPECT_EQ(line->points[4].x, 0.0f);  // not a pair: (0, 0)
  // 0..0.1 right, 0.1..0.2 right (the join), 0.2 down; then 0.2,0.1 -> 0,0 is diagonal.
  EXPECT_EQ(Bands(line).size(), 3u);
}

TEST_F(PolyLineTest, SavingKeepsThePoints) {
  UIPolyLine* line = Line("SegmentImage = 'ui_img/line.png', SegmentAdditive = true, SegmentColor = { 0, 1, 0, 1 }, "
                          "Points = { { 0, 0 }, { 0.125, 0 }, { 0.125, -0.5 } }");
  ASSERT_NE(line, nullptr);
  ExpectRoundTrip(line);
  auto* again = dynamic_cast<UIPolyLine*>(ui::GetUIMan().GetPanel("L"));
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->points.size(), 3u);
  EXPECT_EQ(again->points[2].y, -0.5f);
  EXPECT_TRUE(again->segment.additive);
  EXPECT_EQ(again->segment.fileName, "ui_img/line.png");
  EXPECT_FLOAT_EQ(again->lineWidth.x, 0.01f);
}

}  // namespace
