// ui::UIGraph: a line chart of a series of values that rises from its baseline to the values and
// drops back, drawn with strip sprites: a fill under the line, points along it, columns, level
// lines and marks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/math/math_vector.h"
#include "engine/sprites/ui_trsprite.h"
#include "engine/ui/widgets/ui_widget.h"

namespace ui {

// Every value the chart computes with is finite: values that are not (from a panel file or a
// script) are replaced when they come in, node heights are kept within a few screens of the
// area, and the points of one segment are capped, so no input makes a draw of unbounded cost.
class UIGraph : public UIWidget {
 public:
  enum GraphState : int32_t { GraphRising = 0, GraphDropping = 1, GraphRisen = 2, GraphDropped = 3 };

  struct GraphLevelEntry {
    float value = 0.0f;
    float screenHeight = 0.0f;
    math::Vec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    bool additive = false;
  };
  struct GraphMarkEntry {
    int32_t node = 0;
    math::Vec4 colour{1.0f, 1.0f, 1.0f, 1.0f};
    bool additive = false;
  };

  // Points drawn along one segment at most.
  static constexpr int32_t kMaxPointsPerSegment = 4096;
  // Node heights stay within this many area heights above or below the area.
  static constexpr float kHeightBand = 8.0f;

  UIGraph(UIWidget* parent, const std::string& name);
  ~UIGraph() override;

  bool Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) override;
  bool Load(const luakit::Object& table) override;
  bool SaveSpecific(WriteLua& writer) override;
  bool Tick(float dt) override;
  bool Render(bool force) override;

  void SetGraphFillImage(const std::string& file) { fill.Load(file); }
  void SetGraphFillColor(uint32_t argb);
  void RiseGraph();
  void DropGraph();

  // Values that are not finite become 0. Fewer than two values leave the nodes as they are.
  void SetNodes(const std::vector<float>& values);
  const std::vector<float>& GetNodes() const { return nodes; }
  const std::vector<float>& GetNodeHeights() const { return nodeHeights_; }
  void AddLevel(float value, const math::Vec4& colour, bool additive);
  void ClearLevels() { levels.clear(); }
  void AddMark(int32_t node, const math::Vec4& colour, bool additive);
  void ClearMarks() { marks.clear(); }

  void UpdateArea();
  void UpdateNodeHeights();
  float GetProgress() const { return progress_; }
  int32_t GetGraphState() const { return graphState_; }
  bool IsAreaValid() const { return areaValid_; }
  math::Vec4 GetArea() const { return math::Vec4(areaX_, areaY_, areaW_, areaH_); }

  float heightSpeed = 1.0f;
  float acceleration = 1.0f;
  bool rangeAuto = true;
  float rangeMin = 0.0f;
  float rangeMax = 100.0f;
  math::Vec2 tlOffset{0.0f, 0.0f};
  math::Vec2 brOffset{0.0f, 0.0f};
  std::vector<float> nodes{0.0f, 0.0f};
  float zeroHeight = 0.0f;
  math::Vec2 pointSize;
  float columnWidth = 0.0f;
  math::Vec4 columnColour{1.0f, 1.0f, 1.0f, 1.0f};
  int32_t columnEvery = 1000;
  float levelHeight = 0.0f;
  float levelYShift = 0.0f;
  math::Vec2 markSize;
  // The colours as the panel gave them, kept for saving; the sprites hold them packed.
  math::Vec4 fillColour{1.0f, 1.0f, 1.0f, 1.0f};
  math::Vec4 pointColour{1.0f, 1.0f, 1.0f, 1.0f};

  TrSprite fill;
  TrSprite point;
  TrSprite column;
  TrSprite level;
  TrSprite mark;
  std::vector<GraphLevelEntry> levels;
  std::vector<GraphMarkEntry> marks;

 private:
  // The area's vertical position of a value in the current range.
  float HeightOf(double value, double minimum, double range) const;
  void DrawFill(float base, float step);
  void DrawColumns(float base, float step);
  void DrawLevels();
  void DrawPoints(float step);
  void DrawMarks(float step);

  float areaX_ = 0.0f, areaY_ = 0.0f, areaW_ = 0.0f, areaH_ = 0.0f;
  bool areaValid_ = false;
  std::vector<float> nodeHeights_{0.0f, 0.0f};
  float progress_ = 0.0f;
  float speed_ = 1.0f;
  int32_t graphState_ = GraphDropped;
};

}  // namespace ui
