// 2D Catmull-Rom splines with cached span lengths: the paths of background scenes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/base/math/math_vector.h"

namespace math {

struct SplinePoint {
  float x = 0.0f;
  float y = 0.0f;
  float spanLength = -1.0f;  // curve length to the next point; -1 when unknown
};

class Spline2D {
 public:
  Spline2D() = default;
  Spline2D(const Spline2D&) = delete;
  Spline2D& operator=(const Spline2D&) = delete;
  virtual ~Spline2D();

  // Ignored once the spline holds maxPoints. Inserts before index when
  // 0 <= index < count, else appends.
  void AddPoint(const Vec2& position, int index = -1);
  void RemovePoint(int index);
  void SetPoint(int index, const Vec2& position);
  // Null outside 0..count-1.
  const SplinePoint* GetPoint(int index) const;
  int PointCount() const { return static_cast<int>(points_.size()); }
  virtual void Clear();

  // The first point (in order) closer than radius (pickRadius when radius <= 0),
  // with vertical distances divided by aspect.
  bool FindPoint(const Vec2& position, int* outIndex, float radius = 0.0f) const;
  // Total curve length, computed on demand and cached until a point changes.
  float GetLength();
  void UpdateSpanLength(int index);
  Vec2 EvaluateSpan(int index, float t) const;
  Vec2 GetPositionAt(float distance);
  // Nearest point of the curve within radius (reachRadius when radius <= 0);
  // on success outPosition (when given) receives it.
  bool ClosestPoint(const Vec2& position, float radius, Vec2* outPosition);

  int32_t maxPoints = 50;
  int32_t drawSegments = 10;   // straight pieces per span for debug drawing
  int32_t lengthSamples = 20;  // pieces per span for lengths and closest points
  float aspect = 1.0f;         // vertical distances are divided by it
  float pickRadius = 0.02f;
  float reachRadius = 0.02f;
  int32_t interpolation = 0;  // 0 = Catmull-Rom, the only kind

 protected:
  virtual void DeletePoint(SplinePoint* point);

 private:
  float SpanLength(int index);
  float AspectDistance(float dx, float dy) const;

  std::vector<SplinePoint*> points_;  // owned
  float totalLength_ = -1.0f;
};

// The spline class the engine instantiates; the stored value is kept for the
// callers that pass it, nothing reads it.
class SplineCache2D : public Spline2D {
 public:
  explicit SplineCache2D(int32_t value = 0) : value_(value) {}
  ~SplineCache2D() override = default;

  int32_t Value() const { return value_; }

 private:
  int32_t value_;
};

}  // namespace math
