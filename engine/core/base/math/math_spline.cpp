// Catmull-Rom spline: editing, cached span lengths, arc-length positions and picking.
#include "engine/core/base/math/math_spline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/base/math/math_util.h"

namespace math {

// Keeps an editable list of control points and answers questions about the curve through them: its
// length, the place at a distance along it, and the nearest place to a position. Lengths are
// measured by summing short chords and cached per point and in totalLength_, with exactly -1
// meaning unknown; edits write -1 and the next query measures again. Distance queries walk the
// cached spans and hand the rest to EvaluateSpan. Callers need no set-up order, but queries that
// may fill the cache are not const.
Spline2D::~Spline2D() { Clear(); }

// Runs for each point dropped by Clear or RemovePoint. A subclass that overrides this has to call
// Clear in its own destructor, since by the time ~Spline2D runs, virtual calls resolve to this
// version again.
void Spline2D::DeletePoint(SplinePoint* point) { delete point; }

void Spline2D::Clear() {
  std::vector<SplinePoint*> old;
  // The list is detached first, so an overridden DeletePoint that looks at the spline sees it
  // empty instead of holding freed points.
  old.swap(points_);
  for (SplinePoint* p : old) DeletePoint(p);
  totalLength_ = -1.0f;
}

void Spline2D::AddPoint(const Vec2& position, int index) {
  if (PointCount() >= maxPoints) return;
  auto* point = new SplinePoint{position.x, position.y, -1.0f};
  int count = PointCount();
  if (index >= 0 && index < count) {
    if (index > 0) points_[index - 1]->spanLength = -1.0f;
    points_.insert(points_.begin() + index, point);
  } else {
    // The old last point may have cached 0 because it started no span; it starts one now, so that
    // value has to go.
    if (count > 0) points_.back()->spanLength = -1.0f;
    points_.push_back(point);
  }
  totalLength_ = -1.0f;
}

void Spline2D::RemovePoint(int index) {
  if (index < 0 || index >= PointCount()) return;
  if (index > 0) points_[index - 1]->spanLength = -1.0f;
  SplinePoint* point = points_[index];
  // Taken out of the list before deletion, so DeletePoint never runs while points_ still holds the
  // pointer.
  points_.erase(points_.begin() + index);
  DeletePoint(point);
  totalLength_ = -1.0f;
}

void Spline2D::SetPoint(int index, const Vec2& position) {
  if (index < 0 || index >= PointCount()) return;
  SplinePoint* point = points_[index];
  point->x = position.x;
  point->y = position.y;
  point->spanLength = -1.0f;
  if (index > 0) points_[index - 1]->spanLength = -1.0f;
  totalLength_ = -1.0f;
}

const SplinePoint* Spline2D::GetPoint(int index) const {
  if (index < 0 || index >= PointCount()) return nullptr;
  return points_[index];
}

float Spline2D::AspectDistance(float dx, float dy) const {
  // With aspect 2, an offset of (3, 8) counts as (3, 4) and measures 5.
  float vy = dy / aspect;
  return std::sqrt(dx * dx + vy * vy);
}

bool Spline2D::FindPoint(const Vec2& position, int* outIndex, float radius) const {
  if (radius <= 0.0f) radius = pickRadius;
  for (int i = 0; i < PointCount(); ++i) {
    const SplinePoint* p = points_[i];
    if (AspectDistance(position.x - p->x, position.y - p->y) < radius) {
      if (outIndex) *outIndex = i;
      return true;
    }
  }
  return false;
}

Vec2 Spline2D::EvaluateSpan(int index, float t) const {
  int count = PointCount();
  if (count < 2) return Vec2(0, 0);
  if (index < 0) return Vec2(points_[0]->x, points_[0]->y);
  // The last point starts no span, so its index gives its own position whatever t is.
  if (index >= count - 1) return Vec2(points_[count - 1]->x, points_[count - 1]->y);
  const SplinePoint* p1 = points_[index];
  const SplinePoint* p2 = points_[index + 1];
  if (t < 0.0f) return Vec2(p1->x, p1->y);
  if (t > 1.0f) return Vec2(p2->x, p2->y);
  // An end span lacks an outer neighbour, so its own end point is used twice; with two points the
  // four inputs are p1, p1, p2, p2.
  const SplinePoint* p0 = points_[index > 0 ? index - 1 : 0];
  const SplinePoint* p3 = index + 2 < count ? points_[index + 2] : p2;
  return CatmullRom(Vec2(p0->x, p0->y), Vec2(p1->x, p1->y), Vec2(p2->x, p2->y), Vec2(p3->x, p3->y), t);
}

void Spline2D::UpdateSpanLength(int index) {
  if (index < 0 || index >= PointCount()) return;
  SplinePoint* point = points_[index];
  if (index >= PointCount() - 1) {
    point->spanLength = 0.0f;  // the last point starts no span
    return;
  }
  // At least one piece, or a setting of 0 would divide by zero below.
  int samples = std::max(lengthSamples, 1);
  Vec2 previous(point->x, point->y);
  float length = 0.0f;
  for (int u = 1; u <= samples; ++u) {
    Vec2 next = EvaluateSpan(index, static_cast<float>(u) / static_cast<float>(samples));
    length += AspectDistance(next.x - previous.x, next.y - previous.y);
    previous = next;
  }
  point->spanLength = length;
}

// The index is not checked here: callers pass only points that have a successor.
float Spline2D::SpanLength(int index) {
  if (points_[index]->spanLength == -1.0f) UpdateSpanLength(index);
  return points_[index]->spanLength;
}

float Spline2D::GetLength() {
  if (totalLength_ == -1.0f) {
    float total = 0.0f;
    for (int i = 0; i + 1 < PointCount(); ++i) total += SpanLength(i);
    totalLength_ = total;
  }
  return totalLength_;
}

Vec2 Spline2D::GetPositionAt(float distance) {
  int count = PointCount();
  if (count < 2) return Vec2(0, 0);
  if (distance <= 0.0f) return Vec2(points_[0]->x, points_[0]->y);
  if (distance >= GetLength()) return Vec2(points_[count - 1]->x, points_[count - 1]->y);
  float remainder = distance;
  for (int i = 0; i + 1 < count; ++i) {
    float span = SpanLength(i);
    // With spans of 3 and 5, distance 4 leaves 1 after the first span and evaluates the second at
    // t = 1/5. A span of length 0 is never divided by, because remainder is not below it.
    if (remainder < span) return EvaluateSpan(i, remainder / span);
    remainder -= span;
  }
  // Float rounding of the running sum can leave a sliver past the last span.
  return Vec2(points_[count - 1]->x, points_[count - 1]->y);
}

bool Spline2D::ClosestPoint(const Vec2& position, float radius, Vec2* outPosition) {
  int count = PointCount();
  if (count < 2) return false;
  float r = radius > 0.0f ? radius : reachRadius;
  // Limits how far stage 1 may widen. With r 0.02, 20 samples and a length of 0.9 the cap is 0.09,
  // so radii 0.02, 0.04, 0.06 and 0.08 are tried.
  float cap = std::min(static_cast<float>(lengthSamples) * r, 0.1f * GetLength());

  // Stage 1: find a control-polygon edge near the position, widening the
  // search radius step by step up to the cap.
  int edge = -1;
  for (int k = 1;; ++k) {
    float search = static_cast<float>(k) * r;
    for (int j = 0; j + 1 < count && edge < 0; ++j) {
      Vec2 a(points_[j]->x, points_[j]->y);
      Vec2 ab = Vec2(points_[j + 1]->x, points_[j + 1]->y) - a;
      float len2 = ab.MagSqr();
      if (!(len2 > 0.0f)) continue;  // coincident control points: no edge
      float s = (position - a).Dot(ab) / len2;
      if (s < 0.0f || s > 1.0f) continue;
      // Takes the first edge in point order inside the current radius, not the nearest one; the
      // small steps are what favour close edges.
      if ((a + ab * s - position).Magnitude() < search) edge = j;
    }
    if (edge >= 0) break;
    // The first radius is tried even when the cap is smaller; only widening is limited.
    if (!(static_cast<float>(k + 1) * r < cap)) return false;
  }

  // Stage 2: the nearest foot on the sampled chords of that span.
  int samples = std::max(lengthSamples, 1);
  bool found = false;
  float bestDistance = 0.0f;
  float bestT = 0.0f;
  Vec2 a = EvaluateSpan(edge, 0.0f);
  for (int u = 1; u <= samples; ++u) {
    Vec2 b = EvaluateSpan(edge, static_cast<float>(u) / static_cast<float>(samples));
    Vec2 ab = b - a;
    float len2 = ab.MagSqr();
    if (len2 > 0.0f) {
      float s = (position - a).Dot(ab) / len2;
      if (s >= 0.0f && s <= 1.0f) {
        Vec2 foot = a + ab * s;
        float d = (foot - position).Magnitude();
        if (!found || d < bestDistance) {
          found = true;
          bestDistance = d;
          // Turns the foot into the span's t: a quarter of the way along the fifth of 20 chords
          // gives (4 + 0.25) / 20 = 0.2125.
          bestT = (static_cast<float>(u - 1) + (foot - a).Magnitude() / std::sqrt(len2)) / static_cast<float>(samples);
        }
      }
    }
    a = b;
  }
  // Stage 1 may have accepted an edge at a wider radius, so the curve itself is held to the plain
  // r here.
  if (!found || bestDistance > r) return false;

  float distance = 0.0f;
  for (int i = 0; i < edge; ++i) distance += SpanLength(i);
  distance += bestT * SpanLength(edge);
  if (outPosition) *outPosition = GetPositionAt(distance);
  return true;
}

}  // namespace math
