// ui::UIGraph: the chart's panel keys, its rise and drop animation and its drawing.
#include "engine/ui/widgets/ui_graph.h"

#include <algorithm>
#include <cmath>

#include "engine/core/base/log/log.h"
#include "engine/render/graphics.h"
#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/sprites/image_loader.h"
#include "engine/ui/widgets/control_keys.h"
#include "platform/lua/script_kit.h"

namespace ui {
namespace {

// Nodes a panel or script may give; more are cut with a log line.
constexpr size_t kMaxNodes = 10000;

// n pixels as a fraction of the screen's width or height; 0 without a screen.
float PixelsX(float n) {
  // Positions and sizes in the chart are fractions of the screen: on a screen 1920 pixels wide, 4
  // pixels give about 0.0021. The test keeps a missing screen from causing a division by zero.
  const float w = ScreenWidthPixels();
  return w > 0.0f ? n / w : 0.0f;
}
float PixelsY(float n) {
  const float h = ScreenHeightPixels();
  return h > 0.0f ? n / h : 0.0f;
}

float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// One bad component replaces the whole vector: (NaN, 5) with fallback (0, 0) gives (0, 0), not (0,
// 5).
math::Vec2 Finite(const math::Vec2& value, const math::Vec2& fallback) {
  return std::isfinite(value.x) && std::isfinite(value.y) ? value : fallback;
}

// Only alpha is scaled. The draw methods pass progress_ here, which fades columns, levels and
// marks in as the chart rises.
uint32_t Pack(const math::Vec4& c, float alphaScale) { return PackColor(c.x, c.y, c.z, c.w * alphaScale); }

void SetAllCorners(TrSprite& sprite, uint32_t colour) {
  for (uint32_t& c : sprite.colours) c = colour;
}

// Alpha sits in the top byte, then red, green and blue: 0x80FF0000 gives red 1, green and blue 0
// and alpha 128/255, about 0.502.
math::Vec4 Unpack(uint32_t argb) {
  return math::Vec4(static_cast<float>((argb >> 16) & 0xFFu) / 255.0f, static_cast<float>((argb >> 8) & 0xFFu) / 255.0f,
                    static_cast<float>(argb & 0xFFu) / 255.0f, static_cast<float>(argb >> 24) / 255.0f);
}

// The number of points along a segment: one per pixel of its longer extent, at least 2, capped.
int32_t PointCount(float step, float dy) {
  // Both extents are turned from screen fractions into pixels. At 1920x1080 a step of 0.125 gives
  // 240 + 2 = 242 and a dy of 0.25 gives 270 + 2 = 272, so 272 points are used and steep segments
  // stay closed.
  const float across = std::floor(ScreenWidthPixels() * step) + 2.0f;
  const float down = std::floor(std::fabs(dy) * ScreenHeightPixels()) + 2.0f;
  const float n = std::max(across, down);
  // Written as a negated comparison so that NaN also ends at the cap; the cast below then gets a
  // number that fits.
  if (!(n < static_cast<float>(UIGraph::kMaxPointsPerSegment))) return UIGraph::kMaxPointsPerSegment;
  return std::max(2, static_cast<int32_t>(n));
}

void WriteSprite(WriteLua& w, const char* key, const TrSprite& sprite) {
  // A sprite without an image writes no key, and Load falls back to an empty name for a missing
  // one.
  if (sprite.GetImage()) w.WriteString(key, sprite.fileName);
}

}  // namespace

UIGraph::UIGraph(UIWidget* parent, const std::string& name) : UIWidget(parent, name) {
  type = kTypeGraph;
  // These defaults depend on the screen size, so they are worked out here and not in the class.
  // They are the same pixel sizes that Load falls back to.
  pointSize = math::Vec2(PixelsX(4.0f), PixelsY(4.0f));
  columnWidth = PixelsX(1.0f);
  levelHeight = PixelsY(1.0f);
  markSize = math::Vec2(PixelsX(8.0f), PixelsY(8.0f));
}

UIGraph::~UIGraph() = default;

bool UIGraph::Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) {
  UIWidget::Create(name, position, size);
  return true;
}

bool UIGraph::Load(const luakit::Object& table) {
  // The base goes first because it reads the widget's own keys, and UpdateArea below works from
  // the position and size.
  if (!UIWidget::Load(table)) return false;
  heightSpeed = Finite(script::GetFloat(table, "HeightSpeed", 1.0f), 1.0f);
  if (heightSpeed <= 0.0f) LOG_WARNING("UIGraph: height speed is <= 0! Graph will not rise!");
  acceleration = Finite(script::GetFloat(table, "HeightAxeleration", 1.0f), 1.0f);
  if (acceleration < 0.0f) LOG_WARNING("UIGraph: height axel is < 0! Graph may not rise!");
  tlOffset = Finite(script::GetVec2(table, "TLOffset", math::Vec2(0.0f, 0.0f)), math::Vec2(0.0f, 0.0f));
  brOffset = Finite(script::GetVec2(table, "BROffset", math::Vec2(0.0f, 0.0f)), math::Vec2(0.0f, 0.0f));
  rangeAuto = script::GetBool(table, "RangeAuto", true);
  const math::Vec2 range = script::GetVec2(table, "Range", math::Vec2(0.0f, 100.0f));
  // A range with one bad end is replaced as a pair, so that a good end is not combined with an
  // unrelated default.
  if (std::isfinite(range.x) && std::isfinite(range.y)) {
    rangeMin = range.x;
    rangeMax = range.y;
  } else {
    LOG_WARNING("UIGraph " << GetName() << ": a Range that is not finite is replaced by 0..100");
    rangeMin = 0.0f;
    rangeMax = 100.0f;
  }
  const luakit::Object list = script::GetField(table, "Nodes");
  // A list of fewer than two values draws no line, so the nodes already present are kept.
  if (list.IsTable() && list.GetLength() > 1) {
    std::vector<float> values(static_cast<size_t>(list.GetLength()));
    // Script tables count from 1, the vector from 0. Reading stops at kMaxNodes, but the vector
    // keeps the full length so that SetNodes sees the excess, logs it and cuts it.
    for (size_t i = 0; i < values.size() && i < kMaxNodes; ++i)
      values[i] = script::ObjectToFloat(list.GetByIndex(static_cast<int>(i) + 1), 0.0f);
    SetNodes(values);
  }
  zeroHeight = Finite(script::GetFloat(table, "ZeroHeight", 0.0f), 0.0f);

  const math::Vec4 white(1.0f, 1.0f, 1.0f, 1.0f);
  fill.Load(script::GetString(table, "GraphFillImage", ""));
  fillColour = script::GetVec4(table, "GraphFillColor", white);
  SetAllCorners(fill, Pack(fillColour, 1.0f));
  fill.additive = ReadSwitch(table, "GraphFillAdditive", false);
  point.Load(script::GetString(table, "GraphPointImage", ""));
  pointColour = script::GetVec4(table, "GraphPointColor", white);
  SetAllCorners(point, Pack(pointColour, 1.0f));
  point.additive = ReadSwitch(table, "GraphPointAdditive", false);
  pointSize = Finite(script::GetVec2(table, "GraphPointSize", math::Vec2(PixelsX(4.0f), PixelsY(4.0f))),
                     math::Vec2(PixelsX(4.0f), PixelsY(4.0f)));
  column.Load(script::GetString(table, "GraphColumnImage", ""));
  columnColour = script::GetVec4(table, "GraphColumnColor", white);
  columnWidth = Finite(script::GetFloat(table, "GraphColumnWidth", PixelsX(1.0f)), PixelsX(1.0f));
  columnEvery = script::GetInt(table, "GraphColumnEvery", 1000);
  column.additive = ReadSwitch(table, "GraphColumnAdditive", false);
  level.Load(script::GetString(table, "GraphLevelImage", ""));
  levelHeight = Finite(script::GetFloat(table, "GraphLevelHeight", PixelsY(1.0f)), PixelsY(1.0f));
  levelYShift = Finite(script::GetFloat(table, "GraphLevelYShift", 0.0f), 0.0f);
  mark.Load(script::GetString(table, "GraphMarkImage", ""));
  markSize = Finite(script::GetVec2(table, "GraphMarkSize", math::Vec2(PixelsX(8.0f), PixelsY(8.0f))),
                    math::Vec2(PixelsX(8.0f), PixelsY(8.0f)));

  // The closing steps depend on each other: UpdateArea needs the offsets and zeroHeight read
  // above, and UpdateNodeHeights does nothing until the area is valid. Progress and state are left
  // alone, so loading does not start a rise.
  speed_ = heightSpeed;
  UpdateArea();
  UpdateNodeHeights();
  return true;
}

// Writes the keys that Load reads. Levels and marks have no keys; they come from AddLevel and
// AddMark and have to be added again after a load.
bool UIGraph::SaveSpecific(WriteLua& w) {
  w.WriteFloat("HeightSpeed", heightSpeed);
  w.WriteFloat("HeightAxeleration", acceleration);
  w.WriteVec2("TLOffset", tlOffset);
  w.WriteVec2("BROffset", brOffset);
  w.WriteInt("RangeAuto", rangeAuto ? 1 : 0);
  // With an automatic range these are the ends last computed from the nodes, as UpdateNodeHeights
  // stores them in the same two fields.
  w.WriteVec2("Range", math::Vec2(rangeMin, rangeMax));
  w.BeginTable("Nodes");
  // Values are written without keys, so they become entries 1, 2, 3 and so on, which is how Load
  // reads them.
  for (float v : nodes) w.PrintIndented("%s,", WriteLua::FormatNumber(v).c_str());
  w.EndTable(true);
  w.WriteFloat("ZeroHeight", zeroHeight);
  WriteSprite(w, "GraphFillImage", fill);
  w.WriteVec4("GraphFillColor", fillColour);
  w.WriteInt("GraphFillAdditive", fill.additive ? 1 : 0);
  WriteSprite(w, "GraphPointImage", point);
  w.WriteVec4("GraphPointColor", pointColour);
  w.WriteInt("GraphPointAdditive", point.additive ? 1 : 0);
  w.WriteVec2("GraphPointSize", pointSize);
  WriteSprite(w, "GraphColumnImage", column);
  w.WriteVec4("GraphColumnColor", columnColour);
  w.WriteFloat("GraphColumnWidth", columnWidth);
  w.WriteInt("GraphColumnEvery", columnEvery);
  w.WriteInt("GraphColumnAdditive", column.additive ? 1 : 0);
  WriteSprite(w, "GraphLevelImage", level);
  w.WriteFloat("GraphLevelHeight", levelHeight);
  w.WriteFloat("GraphLevelYShift", levelYShift);
  WriteSprite(w, "GraphMarkImage", mark);
  w.WriteVec2("GraphMarkSize", markSize);
  return true;
}

// Both copies of the colour must change together: the sprite's corners are what is drawn,
// fillColour is what SaveSpecific writes.
void UIGraph::SetGraphFillColor(uint32_t argb) {
  SetAllCorners(fill, argb);
  fillColour = Unpack(argb);
}

// Progress is not reset, so a rise that interrupts a drop goes on from the current height, at the
// starting speed again. Called on a chart that is already up, it makes the next Tick fire the
// risen event once more.
void UIGraph::RiseGraph() {
  speed_ = heightSpeed;
  graphState_ = GraphRising;
}

void UIGraph::DropGraph() {
  speed_ = heightSpeed;
  graphState_ = GraphDropping;
}

// Only the values are stored. The drawn heights follow at the next UpdateNodeHeights, and until
// then Render goes on using the old heights with their own count.
void UIGraph::SetNodes(const std::vector<float>& values) {
  if (values.size() < 2) return;
  if (values.size() > kMaxNodes) LOG_WARNING("UIGraph " << GetName() << ": nodes past " << kMaxNodes << " dropped");
  const size_t count = std::min(values.size(), kMaxNodes);
  size_t replaced = 0;
  nodes.assign(values.begin(), values.begin() + static_cast<ptrdiff_t>(count));
  for (float& v : nodes) {
    if (!std::isfinite(v)) {
      v = 0.0f;
      ++replaced;
    }
  }
  // One line with a count, instead of one for each bad value.
  if (replaced) LOG_WARNING("UIGraph " << GetName() << ": " << replaced << " node values that are not finite set to 0");
}

// The entry's screen height stays 0 until the next UpdateNodeHeights computes it.
void UIGraph::AddLevel(float value, const math::Vec4& colour, bool additive) {
  GraphLevelEntry entry;
  entry.value = Finite(value, 0.0f);
  entry.colour = colour;
  entry.additive = additive;
  levels.push_back(entry);
}

// The node index counts from 0 and is stored unchecked, as the number of nodes may still change;
// DrawMarks skips indices that have no node.
void UIGraph::AddMark(int32_t node, const math::Vec4& colour, bool additive) {
  GraphMarkEntry entry;
  entry.node = node;
  entry.colour = colour;
  entry.additive = additive;
  marks.push_back(entry);
}

void UIGraph::UpdateArea() {
  const math::Vec2& p = GetPosition();
  const math::Vec2& s = GetSize();
  // The offsets push the edges inwards: a widget at x 0.1 with width 0.5 and offsets of 0.02 and
  // 0.03 gives an area starting at 0.12 with width 0.45. Must run again after the position, size,
  // offsets or zeroHeight change.
  areaX_ = p.x + tlOffset.x;
  areaY_ = p.y + tlOffset.y;
  areaW_ = s.x - tlOffset.x - brOffset.x;
  areaH_ = s.y - tlOffset.y - brOffset.y - zeroHeight;
  areaValid_ = areaW_ > 0.0f && (areaH_ - zeroHeight) > 0.0f;
}

float UIGraph::HeightOf(double value, double minimum, double range) const {
  // Screen y grows downwards, so the ratio is turned over. With areaY_ 0.2, areaH_ 0.5 and a range
  // of 0 to 100, the value 25 gives 0.75 * 0.5 + 0.2 = 0.575; the minimum lands on 0.7 and the
  // maximum on 0.2.
  const double h = (1.0 - (value - minimum) / range) * areaH_ + areaY_;
  const double band = static_cast<double>(kHeightBand) * areaH_;
  // A fixed range can leave values far outside the area. In the same example the band is 8 * 0.5 =
  // 4, so heights stay between -3.8 and 4.7.
  return static_cast<float>(std::clamp(h, areaY_ - band, areaY_ + areaH_ + band));
}

void UIGraph::UpdateNodeHeights() {
  // Leaves the previous heights untouched when there is nothing sensible to compute; with an
  // invalid area Render draws nothing anyway.
  if (!areaValid_ || nodes.size() < 2) return;
  nodeHeights_.resize(nodes.size());
  if (rangeAuto) {
    const auto [lo, hi] = std::minmax_element(nodes.begin(), nodes.end());
    rangeMin = *lo;
    rangeMax = *hi;
  }
  // In double: the difference of two large floats may not fit a float.
  const double minimum = rangeMin;
  double range = static_cast<double>(rangeMax) - minimum;
  // Equal nodes under an automatic range, or a range whose ends are reversed, would divide by zero
  // or turn the chart over. With a range of 1, equal nodes all land on the bottom of the area.
  if (!(range > 0.0)) range = 1.0;
  // The baseline lies zeroHeight below the area's bottom, so even the smallest value stands that
  // much above it once risen.
  const float baseline = zeroHeight + areaH_ + areaY_;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const float target = HeightOf(nodes[i], minimum, range);
    // Blends from baseline to target. With a baseline of 0.75, a target of 0.575 and progress 0.5,
    // the node stands at 0.6625.
    nodeHeights_[i] = progress_ * target + (1.0f - progress_) * baseline;
  }
  // Level lines take their final height at once, whatever the progress; they fade in and do not
  // move.
  for (GraphLevelEntry& entry : levels) entry.screenHeight = HeightOf(entry.value, minimum, range);
}

bool UIGraph::Tick(float dt) {
  UIWidget::Tick(dt);
  if (graphState_ == GraphRising) {
    if (progress_ < 1.0f) {
      // Speed grows before it is applied. With height speed 1, acceleration 1 and dt 0.1, progress
      // goes to 0.11 in the first tick and to 0.23 in the second.
      speed_ += dt * acceleration;
      progress_ += dt * speed_;
    }
    if (progress_ >= 1.0f) {
      progress_ = 1.0f;
      // The state is set before the event fires, so a handler that calls DropGraph from inside the
      // event is not overwritten here.
      graphState_ = GraphRisen;
      FireEvent(kEventGraphRisen);
    }
    // Runs on the final tick too, after progress is clamped to 1, so the chart comes to rest
    // exactly on its targets.
    UpdateNodeHeights();
  }
  // A separate test and not an else, so a drop begun while the risen event fires already moves in
  // this tick. Speed stays a positive size here and is subtracted.
  if (graphState_ == GraphDropping) {
    if (progress_ > 0.0f) {
      speed_ += dt * acceleration;
      progress_ -= dt * speed_;
    }
    if (progress_ <= 0.0f) {
      progress_ = 0.0f;
      graphState_ = GraphDropped;
      FireEvent(kEventGraphDropped);
    }
    UpdateNodeHeights();
  }
  return true;
}

bool UIGraph::Render(bool force) {
  UIWidget::Render(force);
  // Unless forced, a hidden graph and one being dragged are skipped.
  if (!force && (!visible || GetUIMan().GetDragTarget() == this)) return false;
  if (!areaValid_ || nodeHeights_.size() < 2) return true;
  const float base = areaY_ + zeroHeight + areaH_;
  // The nodes are spread evenly, one segment fewer than there are nodes: five nodes give four
  // segments. The check above guarantees at least two nodes, so the divisor is not zero.
  const float step = areaW_ / static_cast<float>(nodeHeights_.size() - 1);
  const bool hasFill = fill.GetImage() != nullptr;
  // The order is the stacking order: fill at the back, then columns, levels, points and marks.
  // Columns also need a fill image. Columns and levels are skipped at zero progress, where their
  // alpha would be 0.
  if (hasFill) DrawFill(base, step);
  if (hasFill && column.GetImage() && progress_ > 0.0f) DrawColumns(base, step);
  if (!levels.empty() && level.GetImage() && progress_ > 0.0f) DrawLevels();
  if (point.GetImage()) DrawPoints(step);
  if (mark.GetImage() && !marks.empty()) DrawMarks(step);
  return true;
}

// One sprite is reshaped and drawn once per segment. Neighbouring segments share the same edge,
// computed from the same index, so no gap opens between them.
void UIGraph::DrawFill(float base, float step) {
  for (size_t i = 0; i + 1 < nodeHeights_.size(); ++i) {
    const float left = areaX_ + static_cast<float>(i) * step;
    const float right = areaX_ + static_cast<float>(i + 1) * step;
    fill.corners[TrSprite::kTopLeft] = math::Vec2(left, nodeHeights_[i]);
    fill.corners[TrSprite::kTopRight] = math::Vec2(right, nodeHeights_[i + 1]);
    fill.corners[TrSprite::kBottomRight] = math::Vec2(right, base);
    fill.corners[TrSprite::kBottomLeft] = math::Vec2(left, base);
    fill.RenderTapered(areaH_);
  }
}

void UIGraph::DrawColumns(float base, float step) {
  // Packed again at each draw because alpha follows progress_; columnColour itself stays as the
  // panel gave it.
  SetAllCorners(column, Pack(columnColour, progress_));
  const size_t last = nodeHeights_.size() - 1;
  for (size_t i = 0; i <= last; ++i) {
    // A spacing of 0 or less has no multiples: only the ends get columns.
    const bool every = columnEvery > 0 && i % static_cast<size_t>(columnEvery) == 0;
    // With 8 nodes and a spacing of 3, columns stand at nodes 0, 3, 6 and 7: the multiples and
    // both ends.
    if (i != 0 && i != last && !every) continue;
    // Half a width to the left, so that the column is centred on its node.
    const float x = areaX_ + static_cast<float>(i) * step - columnWidth * 0.5f;
    column.SetRect(math::Vec2(x, nodeHeights_[i]), math::Vec2(columnWidth, base - nodeHeights_[i]));
    column.Render();
  }
}

void UIGraph::DrawLevels() {
  for (const GraphLevelEntry& entry : levels) {
    SetAllCorners(level, Pack(entry.colour, progress_));
    level.SetRect(math::Vec2(areaX_, entry.screenHeight), math::Vec2(areaW_, levelHeight));
    // Moves the finished rectangle, so the shift changes where the line is drawn but not the
    // stored screenHeight.
    for (math::Vec2& corner : level.corners) corner.y += levelYShift;
    level.additive = entry.additive;
    level.Render();
  }
}

void UIGraph::DrawPoints(float step) {
  const float halfPixelX = PixelsX(0.5f), halfPixelY = PixelsY(0.5f);
  for (size_t i = 0; i + 1 < nodeHeights_.size(); ++i) {
    const float x0 = areaX_ + static_cast<float>(i) * step;
    const float x1 = areaX_ + static_cast<float>(i + 1) * step;
    const float y0 = nodeHeights_[i], y1 = nodeHeights_[i + 1];
    const int32_t n = PointCount(step, y1 - y0);
    for (int32_t j = 0; j < n; ++j) {
      // t stops short of 1: with 4 points it is 0, 0.25, 0.5 and 0.75. The segment's end is the
      // first point of the next one, so inner nodes are not drawn twice.
      const float t = static_cast<float>(j) / static_cast<float>(n);
      const math::Vec2 centre((1.0f - t) * x0 + t * x1 - halfPixelX, (1.0f - t) * y0 + t * y1 - halfPixelY);
      point.SetCentered(pointSize, centre);
      point.Render();
    }
  }
}

void UIGraph::DrawMarks(float step) {
  const int32_t count = static_cast<int32_t>(nodeHeights_.size());
  for (const GraphMarkEntry& entry : marks) {
    // Indices are checked against the heights being drawn, so marks left over from a longer series
    // do not read past the end.
    if (entry.node < 0 || entry.node >= count) continue;
    SetAllCorners(mark, Pack(entry.colour, progress_));
    mark.additive = entry.additive;
    // The mark sits on the node's current height and so travels with the line as it rises or
    // drops.
    const math::Vec2 centre(areaX_ + static_cast<float>(entry.node) * step,
                            nodeHeights_[static_cast<size_t>(entry.node)]);
    mark.SetCentered(markSize * 0.5f, centre);
    mark.Render();
  }
}

}  // namespace ui
