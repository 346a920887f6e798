// The graph widget: its panel keys, the node heights it animates toward, its rise and drop events,
// where its fill, columns, levels, points and marks land, values that would break the arithmetic,
// saving, and its script class.
#include <cmath>
#include <limits>

#include "engine/core/base/timer/frame_timer.h"
#include "engine/ui/widgets/ui_graph.h"
#include "tests/engine/ui/controls/controls_fixture.h"

namespace {

using math::Vec2;
using testing_support::RecordedDraw;
using ui::UIGraph;

class GraphTest : public ui_test::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    for (const char* name : {"ui_img/fill.png", "ui_img/point.png", "ui_img/column.png", "ui_img/level.png",
                             "ui_img/mark.png"})
      graphics.AddImageFile(name, 8, 8);
  }
  // A graph covering pixels 200..600 by 150..450 of the 800x600 screen.
  UIGraph* Graph(const std::string& keys) {
    return dynamic_cast<UIGraph*>(Panel("graph.ui", "Panel = { Name = 'G', Type = 'graph', Pos = { 0.25, 0.25 }, "
                                                    "Size = { 0.5, 0.5 }, " +
                                                        keys + " }\n"));
  }
  // Brings the graph to its full height in one long tick; progress stops at 1 however large the
  // step is. A failed assertion in here leaves only this helper, not the calling test.
  static void Risen(UIGraph* g) {
    g->RiseGraph();
    g->Tick(10.0f);
    ASSERT_EQ(g->GetGraphState(), UIGraph::GraphRisen);
  }
  std::vector<RecordedDraw> DrawsOf(const TrSprite& sprite) const {
    std::vector<RecordedDraw> out;
    // Draws are told apart by texture, so each part of the chart needs an image of its own. A
    // sprite without one yields an empty list.
    for (const auto& d : graphics.draws)
      if (sprite.GetImage() && d.texture == sprite.GetImage()) out.push_back(d);
    return out;
  }
  void DrawGraph(UIGraph* g) {
    graphics.ClearRecords();
    g->Render(false);
  }
  // Looks at each vertex for NaN and infinity directly, because comparisons with NaN are false and
  // a bounds check could miss it.
  static bool AllFinite(const std::vector<RecordedDraw>& draws) {
    for (const auto& d : draws)
      for (const auto& v : d.vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
    return true;
  }
};

TEST_F(GraphTest, PanelKeysAndTheirDefaults) {
  // The two limits differ: a speed of 0 is already reported, an acceleration only below 0.
  UIGraph* g = Graph("HeightSpeed = 0, HeightAxeleration = -1, Nodes = { 7 }, RangeAuto = false, Range = { 5, 9 }, "
                     "GraphColumnEvery = 3, GraphFillImage = 'ui_img/fill.png', GraphFillColor = { 1, 0, 0, 0.5 }");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetTypeNumber(), ui::kTypeGraph);
  EXPECT_TRUE(log->Contains("UIGraph: height speed is <= 0! Graph will not rise!"));
  EXPECT_TRUE(log->Contains("UIGraph: height axel is < 0! Graph may not rise!"));
  // The reported values are kept as given, not replaced by defaults.
  EXPECT_EQ(g->heightSpeed, 0.0f);
  EXPECT_EQ(g->acceleration, -1.0f);
  // One node is not a series: the constructor's two zeros stay.
  EXPECT_EQ(g->GetNodes(), (std::vector<float>{0.0f, 0.0f}));
  EXPECT_FALSE(g->rangeAuto);
  EXPECT_EQ(g->rangeMin, 5.0f);
  EXPECT_EQ(g->rangeMax, 9.0f);
  EXPECT_EQ(g->columnEvery, 3);
  // Colours are packed with alpha in the top byte, then red, green and blue. Channels are cut, not
  // rounded: 0.5 * 255 = 127.5 becomes 0x7F.
  EXPECT_EQ(g->fill.colours[0], 0x7FFF0000u);
  EXPECT_TRUE(g->fill.GetImage());
  EXPECT_FALSE(g->point.GetImage());
  // The default sizes are screen fractions that come to whole pixels at 800x600: points 4 wide,
  // marks 8 high, columns 1 wide.
  EXPECT_FLOAT_EQ(g->pointSize.x, 4.0f / 800.0f);
  EXPECT_FLOAT_EQ(g->markSize.y, 8.0f / 600.0f);
  EXPECT_FLOAT_EQ(g->columnWidth, 1.0f / 800.0f);
}

TEST_F(GraphTest, NodeHeightsBlendFromTheBaselineToTheirValues) {
  struct Case {
    const char* keys;
    std::vector<float> risen;  // screen heights at progress 1
  };
  // A risen node lies at bottom - height * (value - min) / (max - min). The plain area runs from
  // 0.25 to 0.75, so 5 of 0..10 gives 0.5, and 150 of 0..100 gives 0.75 - 0.5 * 1.5 = 0, above the
  // area. In the last case the top is 0.25 + 0.1 = 0.35 and the height 0.5 - 0.1 - 0.1 - 0.05 =
  // 0.25.
  const Case cases[] = {
      // Auto range: the smallest value on the bottom edge, the largest on the top edge.
      {"Nodes = { 0, 10, 5 }", {0.75f, 0.25f, 0.5f}},
      // All equal: the range becomes 1 and every node sits on the bottom edge.
      {"Nodes = { 3, 3, 3 }", {0.75f, 0.75f, 0.75f}},
      // A fixed range; values outside it are drawn outside the area.
      {"Nodes = { 50, 150 }, RangeAuto = false, Range = { 0, 100 }", {0.5f, 0.25f - 0.5f * 0.5f}},
      // Insets and a zero band shrink the area.
      {"Nodes = { 0, 1 }, TLOffset = { 0.1, 0.1 }, BROffset = { 0, 0.1 }, ZeroHeight = 0.05",
       {0.35f + 0.25f, 0.35f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    UIGraph* g = Graph(c.keys);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->IsAreaValid());
    // The area holds its top in y and its height in w, so y + w is the bottom edge. With the
    // insets the baseline is 0.35 + 0.25 + 0.05 = 0.65.
    const math::Vec4 area = g->GetArea();
    // Right after loading everything lies on the baseline, the zero band below the area.
    for (float h : g->GetNodeHeights()) EXPECT_FLOAT_EQ(h, area.y + area.w + g->zeroHeight);
    Risen(g);
    // Checked first and fatally, because the loop indexes both lists by the expected size.
    ASSERT_EQ(g->GetNodeHeights().size(), c.risen.size());
    for (size_t i = 0; i < c.risen.size(); ++i) EXPECT_NEAR(g->GetNodeHeights()[i], c.risen[i], 1e-5f) << i;
    // The next case loads a graph with the same name, so this one has to be gone by then.
    ASSERT_TRUE(ui::GetUIMan().RemovePanel(g));
    ui::GetUIMan().FlushDeleted();
  }
}

TEST_F(GraphTest, RisingAndDroppingFireTheirEventsOnce) {
  // With speed 1 and no acceleration, progress equals the seconds ticked. The scripts count their
  // calls, and a counter stays nil until its event first fires.
  UIGraph* g = Graph("Nodes = { 1, 2 }, HeightSpeed = 1, HeightAxeleration = 0, "
                     "graph_risen = 'risen = (risen or 0) + 1', graph_dropped = 'dropped = (dropped or 0) + 1'");
  ASSERT_NE(g, nullptr);
  g->RiseGraph();
  g->Tick(0.5f);
  EXPECT_NEAR(g->GetProgress(), 0.5f, 1e-6f);
  EXPECT_TRUE(IsNil("risen"));
  // 0.5 + 0.6 passes the top, so progress is cut to exactly 1 and the event fires in this same
  // tick.
  g->Tick(0.6f);
  EXPECT_EQ(g->GetProgress(), 1.0f);
  EXPECT_EQ(Number("risen"), 1.0);
  // A further tick in the risen state must not fire the event again.
  g->Tick(1.0f);
  EXPECT_EQ(Number("risen"), 1.0);
  // Asked to rise again when risen: it fires again on the next tick without moving.
  g->RiseGraph();
  g->Tick(0.1f);
  EXPECT_EQ(Number("risen"), 2.0);
  EXPECT_EQ(g->GetProgress(), 1.0f);
  // Dropping continues from where it is; a hidden graph keeps animating.
  g->SetIsVisible(false);
  g->DropGraph();
  // Dropping runs at the same rate: 1 - 0.25 = 0.75. The next tick would pass 0, which ends the
  // drop and fires its event once.
  g->Tick(0.25f);
  EXPECT_NEAR(g->GetProgress(), 0.75f, 1e-6f);
  g->Tick(1.0f);
  EXPECT_EQ(g->GetGraphState(), UIGraph::GraphDropped);
  EXPECT_EQ(Number("dropped"), 1.0);
}

TEST_F(GraphTest, WithoutSpeedOrAccelerationItNeverRises) {
  UIGraph* g = Graph("Nodes = { 1, 2 }, HeightSpeed = 0, HeightAxeleration = 0, graph_risen = 'risen = 1'");
  ASSERT_NE(g, nullptr);
  g->RiseGraph();
  // Ten seconds in all. A graph that cannot move stays in the rising state; it neither jumps to
  // the top nor fires.
  for (int i = 0; i < 100; ++i) g->Tick(0.1f);
  EXPECT_EQ(g->GetGraphState(), UIGraph::GraphRising);
  EXPECT_EQ(g->GetProgress(), 0.0f);
  EXPECT_TRUE(IsNil("risen"));
}

TEST_F(GraphTest, FillSegmentsFollowTheLineDownToTheBase) {
  UIGraph* g = Graph("Nodes = { 0, 10, 5 }, GraphFillImage = 'ui_img/fill.png'");
  ASSERT_NE(g, nullptr);
  // Without the rise all nodes would still lie on the baseline and the segments would have no
  // height.
  Risen(g);
  DrawGraph(g);
  // Three nodes make two segments, each one six-vertex draw.
  const auto fills = DrawsOf(g->fill);
  ASSERT_EQ(fills.size(), 2u);
  // Vertices: bottom-left, top-left, top-right, top-right, bottom-right, bottom-left; pixels - 0.5.
  const auto& first = fills[0].vertices;
  // The nodes are spread evenly over the width, at 200, 400 and 600 pixels. Value 0 is at 450 and
  // value 10 at 150, each less the half-pixel shift.
  EXPECT_FLOAT_EQ(first[1].x, 199.5f);
  EXPECT_FLOAT_EQ(first[1].y, 449.5f);
  EXPECT_FLOAT_EQ(first[2].x, 399.5f);
  EXPECT_FLOAT_EQ(first[2].y, 149.5f);
  EXPECT_FLOAT_EQ(first[4].y, 449.5f);
  const auto& second = fills[1].vertices;
  // The second segment starts at the height where the first ended, so the line has no step. Value
  // 5 ends it at 0.5 * 600 = 300.
  EXPECT_FLOAT_EQ(second[1].y, 149.5f);
  EXPECT_FLOAT_EQ(second[2].x, 599.5f);
  EXPECT_FLOAT_EQ(second[2].y, 299.5f);
  // A hidden graph draws nothing of its chart.
  g->SetIsVisible(false);
  DrawGraph(g);
  EXPECT_TRUE(DrawsOf(g->fill).empty());
}

TEST_F(GraphTest, ColumnsStandAtTheEndsAndEverySpacingAndNeedTheFill) {
  struct Case {
    const char* keys;
    size_t columns;
  };
  // Spacing 0 has no usable remainder and a negative one no sensible multiples, so both fall back
  // to the two ends. With spacing 2 the last node, index 4, is also a multiple but gets one
  // column, not two.
  const Case cases[] = {
      {"GraphFillImage = 'ui_img/fill.png'", 2},                          // spacing 1000: the ends only
      {"GraphFillImage = 'ui_img/fill.png', GraphColumnEvery = 2", 3},    // 0, 2 and the last (4)
      {"GraphFillImage = 'ui_img/fill.png', GraphColumnEvery = 0", 2},    // no multiples: the ends
      {"GraphFillImage = 'ui_img/fill.png', GraphColumnEvery = -3", 2},
      {"", 0},                                                            // no fill, no columns
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    UIGraph* g = Graph(std::string("Nodes = { 1, 2, 3, 4, 5 }, GraphColumnImage = 'ui_img/column.png', "
                                   "GraphColumnColor = { 1, 1, 1, 1 }, ") +
                       c.keys);
    ASSERT_NE(g, nullptr);
    g->RiseGraph();
    g->Tick(0.0f);
    g->Tick(0.5f);  // part way: the columns fade with the progress
    // Read from the graph, since this test leaves speed and acceleration at their defaults. It
    // must lie strictly between 0 and 1, or the fade could not be told from a hidden or a full
    // column.
    const float progress = g->GetProgress();
    ASSERT_GT(progress, 0.0f);
    ASSERT_LT(progress, 1.0f);
    DrawGraph(g);
    const auto columns = DrawsOf(g->column);
    ASSERT_EQ(columns.size(), c.columns);
    if (!columns.empty()) {
      // The column colour is opaque, so its drawn alpha is the progress alone, cut to a whole
      // number.
      EXPECT_EQ(columns[0].vertices[0].color >> 24, static_cast<uint32_t>(255.0f * progress));
      float l, t, r, b;
      // The last draw is taken to be the last node's column. It is centred on the node, so half of
      // its width reaches past the area.
      columns.back().Bounds(l, t, r, b);
      EXPECT_NEAR((l + r) / 2.0f, 599.5f, 0.01f);  // centred on the last node
      EXPECT_NEAR(b, 449.5f, 0.01f);                // down to the base
    }
    ASSERT_TRUE(ui::GetUIMan().RemovePanel(g));
    ui::GetUIMan().FlushDeleted();
  }
}

TEST_F(GraphTest, LevelsAndMarksDrawFromTheirEntries) {
  UIGraph* g = Graph("Nodes = { 0, 10, 20 }, GraphLevelImage = 'ui_img/level.png', GraphLevelHeight = 0.01, "
                     "GraphLevelYShift = 0.02, GraphMarkImage = 'ui_img/mark.png', GraphMarkSize = { 0.04, 0.04 }");
  ASSERT_NE(g, nullptr);
  // The level is placed by value, on the same scale as the nodes, while a mark is placed by node
  // index.
  g->AddLevel(10.0f, math::Vec4(1, 0, 0, 1), true);
  g->AddMark(1, math::Vec4(0, 1, 0, 1), false);
  g->AddMark(3, math::Vec4(0, 1, 0, 1), false);   // past the last node: skipped
  g->AddMark(-1, math::Vec4(0, 1, 0, 1), false);  // skipped
  DrawGraph(g);
  EXPECT_TRUE(DrawsOf(g->level).empty()) << "nothing fades in before the graph has risen at all";
  Risen(g);
  DrawGraph(g);
  const auto levels = DrawsOf(g->level);
  ASSERT_EQ(levels.size(), 1u);
  float l, t, r, b;
  levels[0].Bounds(l, t, r, b);
  // Value 10 is halfway up, at 0.5 of the screen; the shift adds 0.02, so the top edge is 0.52 *
  // 600 = 312 less the half pixel. The entry's height of 0.01 is 6 pixels.
  EXPECT_NEAR(t, (0.5f + 0.02f) * 600.0f - 0.5f, 0.01f);  // value 10 of 0..20, shifted down
  EXPECT_NEAR(b - t, 6.0f, 0.01f);
  // A level spans the whole width of the area, whatever the nodes are.
  EXPECT_NEAR(l, 199.5f, 0.01f);
  EXPECT_NEAR(r, 599.5f, 0.01f);
  EXPECT_TRUE(levels[0].Additive());
  // The entry's own colour, at full alpha because progress is 1.
  EXPECT_EQ(levels[0].vertices[0].color, 0xFFFF0000u);
  const auto marks = DrawsOf(g->mark);
  // Of the three marks added only index 1 is within 0..2.
  ASSERT_EQ(marks.size(), 1u);
  marks[0].Bounds(l, t, r, b);
  // The mark is centred on its node: the middle of the width at 400 pixels and value 10 at 300,
  // each less the half pixel.
  EXPECT_NEAR((l + r) / 2.0f, 399.5f, 0.01f);
  EXPECT_NEAR((t + b) / 2.0f, 299.5f, 0.01f);
  EXPECT_NEAR(r - l, 0.04f * 800.0f, 0.01f);
}

TEST_F(GraphTest, PointsRunAlongEachSegmentButNotOntoTheLastNode) {
  // Equal values keep the line level, so the segment is exactly as long as the area is wide.
  UIGraph* g = Graph("Nodes = { 0, 0 }, GraphPointImage = 'ui_img/point.png', GraphPointSize = { 0.005, 0.005 }");
  ASSERT_NE(g, nullptr);
  Risen(g);
  DrawGraph(g);
  const auto points = DrawsOf(g->point);
  // One segment 400 pixels wide: 402 points, from the first node towards the second.
  ASSERT_EQ(points.size(), 402u);
  float l, t, r, b;
  points.front().Bounds(l, t, r, b);
  EXPECT_NEAR((l + r) / 2.0f, 199.0f, 0.01f);
  points.back().Bounds(l, t, r, b);
  // A point on the last node at 600 would be centred at 599, by the same offset that puts the
  // first node's at 199.
  EXPECT_LT((l + r) / 2.0f, 599.0f);
}

TEST_F(GraphTest, ValuesThatWouldBreakTheArithmeticDrawNothingWrong) {
  // The scripts compute NaN as 0/0 and infinity as 1/0. The third case has finite values, but
  // their span of 6.8e38 is beyond a float; in the sixth the range has no width to divide by.
  const char* const cases[] = {
      "Nodes = { 0/0, 1, 1/0 }",
      "Nodes = { -1/0, 1/0 }",
      "Nodes = { 3.4e38, -3.4e38, 0 }",
      "Nodes = { 1e30, 0 }, RangeAuto = false, Range = { 0, 1 }",
      "Nodes = { 1, 2 }, RangeAuto = false, Range = { 0/0, 1 }",
      "Nodes = { 1, 2 }, RangeAuto = false, Range = { 5, 5 }",
      "Nodes = { 1, 2 }, HeightSpeed = 0/0, HeightAxeleration = 1/0",
  };
  for (const char* keys : cases) {
    SCOPED_TRACE(keys);
    // All three parts are switched on, since each one does its own arithmetic with the node
    // heights.
    UIGraph* g = Graph(std::string(keys) +
                       ", GraphFillImage = 'ui_img/fill.png', GraphPointImage = 'ui_img/point.png', "
                       "GraphColumnImage = 'ui_img/column.png', GraphColumnEvery = 1");
    ASSERT_NE(g, nullptr);
    // Bad node values are already replaced while loading, before anything is computed from them.
    for (float v : g->GetNodes()) EXPECT_TRUE(std::isfinite(v));
    g->RiseGraph();
    for (int i = 0; i < 5; ++i) g->Tick(0.5f);
    for (float h : g->GetNodeHeights()) EXPECT_TRUE(std::isfinite(h));
    DrawGraph(g);
    EXPECT_TRUE(AllFinite(graphics.draws));
    // The cap matters for segments of enormous length, such as the one down from 1e30, which would
    // otherwise ask for points without a practical limit.
    EXPECT_LE(DrawsOf(g->point).size(), g->GetNodes().size() * UIGraph::kMaxPointsPerSegment);
    ASSERT_TRUE(ui::GetUIMan().RemovePanel(g));
    ui::GetUIMan().FlushDeleted();
  }
  // The log is not emptied between the cases, so this covers the whole loop.
  EXPECT_TRUE(log->Contains("node values that are not finite set to 0"));
}

TEST_F(GraphTest, AnAreaWithNoRoomDrawsNothing) {
  UIGraph* g = Graph("Nodes = { 1, 2 }, ZeroHeight = 0.3, GraphFillImage = 'ui_img/fill.png'");
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(g->IsAreaValid());
  // The rise still completes, so the empty result comes from the area and not from a graph lying
  // flat.
  Risen(g);
  DrawGraph(g);
  EXPECT_TRUE(DrawsOf(g->fill).empty());
}

TEST_F(GraphTest, SavingKeepsTheNodesAndTheLook) {
  UIGraph* g = Graph("Nodes = { 1.5, -2, 30, 4 }, RangeAuto = false, Range = { -5, 50 }, HeightSpeed = 2, "
                     "GraphFillImage = 'ui_img/fill.png', GraphFillColor = { 0.5, 0.25, 1, 1 }, "
                     "GraphColumnEvery = 2, GraphMarkImage = 'ui_img/mark.png', TLOffset = { 0.01, 0.02 }");
  ASSERT_NE(g, nullptr);
  ExpectRoundTrip(g);
  auto* again = dynamic_cast<UIGraph*>(ui::GetUIMan().GetPanel("G"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetNodes(), (std::vector<float>{1.5f, -2.0f, 30.0f, 4.0f}));
  EXPECT_FALSE(again->rangeAuto);
  EXPECT_EQ(again->rangeMin, -5.0f);
  EXPECT_EQ(again->heightSpeed, 2.0f);
  EXPECT_EQ(again->columnEvery, 2);
  EXPECT_EQ(again->fill.fileName, "ui_img/fill.png");
  // 0.5 and 0.25 are cut to 0x7F and 0x3F. Comparing after the reload shows that writing and
  // reading do not shift them by a step.
  EXPECT_EQ(again->fill.colours[2], 0xFF7F3FFFu);
  EXPECT_TRUE(again->mark.GetImage());
}

TEST_F(GraphTest, ScriptsDriveItThroughGraphWidget) {
  UIGraph* g = Graph("Nodes = { 1, 2 }");
  ASSERT_NE(g, nullptr);
  // Scripts give the colour as one packed number, unlike the panel key with its four fractions.
  Run("g = GetUIMan():GetWidget('G')\n"
      "g:SetGraphFillImage('ui_img/fill.png')\n"
      "g:SetGraphFillColor(0x80FF0000)\n"
      "g:RiseGraph()\n"
      "name = g:GetName()\n");
  EXPECT_EQ(String("name"), "G");
  EXPECT_TRUE(g->fill.GetImage());
  EXPECT_EQ(g->fill.colours[0], 0x80FF0000u);
  // No tick has run yet, so the call changes the state at once but not the height.
  EXPECT_EQ(g->GetGraphState(), UIGraph::GraphRising);
  Run("g:DropGraph()");
  EXPECT_EQ(g->GetGraphState(), UIGraph::GraphDropping);
  // Colours that are no 32-bit number give 0 rather than an undefined conversion.
  Run("g:SetGraphFillColor(-1)");
  EXPECT_EQ(g->fill.colours[0], 0u);
  // Once the graph is gone, calls log and do nothing.
  ASSERT_TRUE(ui::GetUIMan().RemovePanel(g));
  // The script's global g outlives the widget. The flush makes sure the graph is really gone
  // before the calls below use it.
  ui::GetUIMan().FlushDeleted();
  log->Clear();
  Run("g:RiseGraph(); g:SetGraphFillColor(5)");
  EXPECT_TRUE(log->Contains("RiseGraph called on a widget that no longer exists"));
}

}  // namespace
