// A per-frame queue of outline shapes in screen fractions, drawn on top of everything.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/base/math/math_vector.h"

class Graphics;
struct ScreenVertex;
struct WorldVertex;

namespace math {
class Spline2D;
}

namespace dd {

// Screen vertices batched into line lists; flushed when full.
class VertexBatch2D {
 public:
  void Begin(Graphics* graphics);
  void AddSegment(const math::Vec2& a, const math::Vec2& b, uint32_t color);
  void AddVertex(const math::Vec2& p, uint32_t color);
  void Flush();
  // A filled triangle list drawn at once (after flushing pending lines).
  void DrawTriangles(const ScreenVertex* vertices, int32_t count);

  Graphics* graphics = nullptr;
  std::unique_ptr<ScreenVertex[]> vertices;
  int32_t capacity = 3000;
  int32_t count = 0;
  float screenWidth = 0.0f;
  float screenHeight = 0.0f;
};

class PrimitiveBase2D {
 public:
  virtual ~PrimitiveBase2D() = default;
  virtual void Draw(VertexBatch2D& batch) = 0;
  uint32_t color = 0xFFFFFFFF;
};

class Line2D : public PrimitiveBase2D {
 public:
  void Draw(VertexBatch2D& batch) override;
  math::Vec2 a, b;
  bool arrow = false;
  math::Vec2 head[4];  // B, barb 1, B, barb 2
};

class Box2D : public PrimitiveBase2D {
 public:
  void Draw(VertexBatch2D& batch) override;
  math::Vec2 a, b;
  bool filled = false;
};

class Circle2D : public PrimitiveBase2D {
 public:
  void Draw(VertexBatch2D& batch) override;
  math::Vec2 center;
  float radius = 0.0f;  // in fractions of the screen height
  bool filled = false;
};

class Spline2 : public PrimitiveBase2D {
 public:
  void Draw(VertexBatch2D& batch) override;
  // The curve is sampled when queued: the spline may be gone (its scene closed) before the pass.
  std::vector<math::Vec2> curve;    // a polyline per span, spanPoints points each
  std::vector<math::Vec2> corners;  // the control points, when markers are asked for
  int32_t spanPoints = 0;
  float size = 0.0f;
};

class DebugDraw {
 public:
  static constexpr int32_t kMaxLines2D = 5000;
  static constexpr int32_t kMaxBoxes2D = 4000;
  static constexpr int32_t kMaxCircles2D = 1000;
  static constexpr int32_t kMaxSplines2D = 400;

  static DebugDraw& Instance();
  DebugDraw();
  ~DebugDraw();
  DebugDraw(const DebugDraw&) = delete;
  DebugDraw& operator=(const DebugDraw&) = delete;

  void AddLine2D(const math::Vec2& a, const math::Vec2& b, uint32_t color, bool arrow);
  void AddBox2D(const math::Vec2& a, const math::Vec2& b, uint32_t color, bool filled);
  void AddCircle2D(const math::Vec2& center, float radius, uint32_t color, bool filled);
  void AddSpline2D(const math::Spline2D* spline, float size, uint32_t color, bool markers, const math::Vec2& offset);

  bool DrawScreen();
  bool DrawWorld();

  // Queued counts: spheres, lines, boxes, planes, oriented boxes (3D, never queued), then 2D.
  int32_t spheres = 0, lines = 0, boxes = 0, planes = 0, orientedBoxes = 0;
  int32_t lines2D = 0, boxes2D = 0, circles2D = 0, splines2D = 0;
  // Shapes dropped this frame because their pool was full.
  int32_t dropped = 0;

 private:
  void NoteFull();
  VertexBatch2D batch2D_;
  std::unique_ptr<WorldVertex[]> vertices3D_;
  std::vector<Line2D> lines2DPool_;
  std::vector<Box2D> boxes2DPool_;
  std::vector<Circle2D> circles2DPool_;
  std::vector<Spline2> splines2DPool_;
};

}  // namespace dd
