// A per-frame queue of outline shapes in screen fractions, drawn on top of everything.
#include "engine/core/app/debug_draw/debug_draw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/base/log/log.h"
#include "engine/core/base/math/math_spline.h"
#include "engine/render/graphics.h"

namespace dd {

void VertexBatch2D::Begin(Graphics* g) {
  graphics = g;
  // Allocated on the first Begin and then kept, so capacity must not grow afterwards.
  if (!vertices) vertices.reset(new ScreenVertex[static_cast<size_t>(capacity)]());
  screenWidth = g ? static_cast<float>(g->ScreenWidth()) : 0.0f;
  screenHeight = g ? static_cast<float>(g->ScreenHeight()) : 0.0f;
  count = 0;
}

void VertexBatch2D::AddVertex(const math::Vec2& p, uint32_t c) {
  // Flushes early enough that a segment's two vertices stay in one batch. With capacity 3000, a
  // segment starting at count 2996 ends at 2998, and the next one first sends those 2998 vertices.
  // This relies on an even capacity and on vertices arriving in pairs.
  if (count + 2 >= capacity && count > 0) Flush();
  vertices[static_cast<size_t>(count++)] = ScreenVertex{p.x * screenWidth + static_cast<float>(g_letterboxX),
                                                        p.y * screenHeight + static_cast<float>(g_letterboxY),
                                                        0.0f,
                                                        1.0f,
                                                        c,
                                                        0.0f,
                                                        0.0f};
}

void VertexBatch2D::AddSegment(const math::Vec2& a, const math::Vec2& b, uint32_t c) {
  AddVertex(a, c);
  AddVertex(b, c);
}

void VertexBatch2D::Flush() {
  if (graphics && count > 0) graphics->DrawArray(vertices.get(), count, kPrimLineList);
  // Reset even without a device, so the buffer cannot overrun when nothing is drawn.
  count = 0;
}

void VertexBatch2D::DrawTriangles(const ScreenVertex* v, int32_t n) {
  // Pending lines go out first to keep the drawing order: earlier lines lie under the fill, and an
  // outline added afterwards lies over it.
  Flush();
  if (graphics && n > 0) graphics->DrawArray(v, n, kPrimTriangleList);
}

namespace {
// Must map fractions to pixels exactly as AddVertex does, or fills and outlines would drift apart.
ScreenVertex Pixel(const VertexBatch2D& batch, const math::Vec2& p, uint32_t c) {
  return ScreenVertex{p.x * batch.screenWidth + static_cast<float>(g_letterboxX),
                      p.y * batch.screenHeight + static_cast<float>(g_letterboxY),
                      0.0f,
                      1.0f,
                      c,
                      0.0f,
                      0.0f};
}

// Two edges start at each of the opposite corners. Width and height may be negative, so the
// corners can come in either order.
void BoxEdges(VertexBatch2D& batch, const math::Vec2& a, const math::Vec2& b, uint32_t c) {
  const float w = b.x - a.x, h = b.y - a.y;
  batch.AddSegment(a, math::Vec2(a.x + w, a.y), c);
  batch.AddSegment(a, math::Vec2(a.x, a.y + h), c);
  batch.AddSegment(b, math::Vec2(b.x - w, b.y), c);
  batch.AddSegment(b, math::Vec2(b.x, b.y - h), c);
}

// Stage 0 passes the vertex colour through for colour and alpha; stage 1 is off.
void SetVertexColourStages(Graphics& g) {
  g.SetTextureStageOp(0, kTsColorOp, kTsvSelectArg1);
  g.SetTextureStageOp(0, kTsColorArg1, kTsvDiffuse);
  g.SetTextureStageOp(0, kTsAlphaOp, kTsvSelectArg1);
  g.SetTextureStageOp(0, kTsAlphaArg1, kTsvDiffuse);
  g.SetTextureStageOp(1, kTsColorOp, kTsvDisable);
  g.SetTextureStageOp(1, kTsAlphaOp, kTsvDisable);
}

// True only when both points lie beyond the same screen edge. It may keep something invisible,
// such as a line from (-0.2, 0.1) to (0.1, -0.2) that passes outside the corner, but it drops no
// visible line or box.
bool Outside(const math::Vec2& a, const math::Vec2& b) {
  return (a.x < 0 && b.x < 0) || (a.x > 1 && b.x > 1) || (a.y < 0 && b.y < 0) || (a.y > 1 && b.y > 1);
}
}  // namespace

void Line2D::Draw(VertexBatch2D& batch) {
  batch.AddSegment(a, b, color);
  if (arrow) {
    batch.AddSegment(b, head[0], color);
    batch.AddSegment(b, head[1], color);
    batch.AddSegment(b, head[2], color);
    batch.AddSegment(b, head[3], color);
  }
}

void Box2D::Draw(VertexBatch2D& batch) {
  if (filled) {
    // Sorting the corners gives both triangles the same winding however the box was specified. The
    // fill colour is fixed; the shape's own colour goes to the outline.
    const math::Vec2 lo(std::min(a.x, b.x), std::min(a.y, b.y));
    const math::Vec2 hi(std::max(a.x, b.x), std::max(a.y, b.y));
    const uint32_t fill = 0x80FF3A3A;
    const ScreenVertex v[6] = {Pixel(batch, lo, fill), Pixel(batch, {hi.x, lo.y}, fill),
                               Pixel(batch, hi, fill), Pixel(batch, lo, fill),
                               Pixel(batch, hi, fill), Pixel(batch, {lo.x, hi.y}, fill)};
    batch.DrawTriangles(v, 6);
  }
  BoxEdges(batch, a, b, color);
}

void Circle2D::Draw(VertexBatch2D& batch) {
  const float step = 0.39269876f;
  // Converts the radius from a fraction of the height to one of the width, so the circle is round
  // in pixels: radius 0.1 on 1280 by 720 gives 0.05625, and both come to 72 pixels. The test
  // avoids dividing by a zero width.
  const float sx = batch.screenWidth > 0 ? radius * batch.screenHeight / batch.screenWidth : 0.0f;
  auto point = [&](int k) {
    return math::Vec2(center.x + std::cos(static_cast<float>(k) * step) * sx,
                      center.y + std::sin(static_cast<float>(k) * step) * radius);
  };
  if (filled) {
    const uint32_t fill = 0x3AFF3A3A;
    // Sized for k from 0 to 16, three vertices each; change the loop bound and the array together.
    ScreenVertex v[17 * 3];
    for (int k = 0; k <= 16; ++k) {
      v[k * 3] = Pixel(batch, center, fill);
      v[k * 3 + 1] = Pixel(batch, point(k), fill);
      v[k * 3 + 2] = Pixel(batch, point(k + 1), fill);
    }
    batch.DrawTriangles(v, 17 * 3);
  }
  for (int k = 0; k <= 16; ++k) batch.AddSegment(point(k), point(k + 1), color);
}

void Spline2::Draw(VertexBatch2D& batch) {
  // A stride of 0, the default of spanPoints, would keep the loop below from ever ending.
  if (spanPoints > 1) {
    // Each span is its own polyline and no segment joins it to the next: with spanPoints 3 and six
    // points, the segments are 0-1, 1-2, 3-4 and 4-5.
    for (size_t span = 0; span + static_cast<size_t>(spanPoints) <= curve.size(); span += static_cast<size_t>(spanPoints))
      for (size_t j = span + 1; j < span + static_cast<size_t>(spanPoints); ++j)
        batch.AddSegment(curve[j - 1], curve[j], color);
  }
  const math::Vec2 half(0.00625f, 0.008333334f);
  for (const math::Vec2& c : corners) BoxEdges(batch, c - half, c + half, color);
}

DebugDraw& DebugDraw::Instance() {
  static DebugDraw instance;
  return instance;
}

// The pools get their full size here and the Add methods overwrite slots in place. A slot keeps
// its old contents, so each Add must set whatever its Draw will read.
DebugDraw::DebugDraw()
    : lines2DPool_(kMaxLines2D),
      boxes2DPool_(kMaxBoxes2D),
      circles2DPool_(kMaxCircles2D),
      splines2DPool_(kMaxSplines2D) {}

// Defined here, where the vertex types that the header only forward-declares are complete.
DebugDraw::~DebugDraw() = default;

// A full pool drops the shape: overrunning it would write past the fixed arrays.
void DebugDraw::NoteFull() {
  // Only the first drop since the last DrawScreen logs, so a flood of shapes gives one warning per
  // frame.
  if (dropped++ == 0) LOG_WARNING("Debug draw pool full; shapes dropped this frame");
}

void DebugDraw::AddLine2D(const math::Vec2& a, const math::Vec2& b, uint32_t color, bool arrow) {
  // Tested before the pool limit, so offscreen lines neither use a slot nor count as dropped.
  if (Outside(a, b)) return;
  if (lines2D >= kMaxLines2D) return NoteFull();
  Line2D& l = lines2DPool_[static_cast<size_t>(lines2D++)];
  l.a = a;
  l.b = b;
  l.color = color;
  l.arrow = arrow;
  if (arrow) {
    const math::Vec2 d = b - a;
    // The barbs start a fifth of the way back along the line and stand off by a tenth of its
    // length. From (0,0) to (0.5,0), back is (0.4,0) and side (0,-0.05), giving barbs at
    // (0.4,-0.05) and (0.4,0.05).
    const math::Vec2 back = b - d * 0.2f;
    const math::Vec2 side = math::Vec2(d.y, -d.x) * 0.1f;
    l.head[0] = b;
    l.head[1] = back + side;
    l.head[2] = b;
    l.head[3] = back - side;
  }
}

void DebugDraw::AddBox2D(const math::Vec2& a, const math::Vec2& b, uint32_t color, bool filled) {
  if (Outside(a, b)) return;
  if (boxes2D >= kMaxBoxes2D) return NoteFull();
  Box2D& box = boxes2DPool_[static_cast<size_t>(boxes2D++)];
  box.a = a;
  box.b = b;
  box.color = color;
  box.filled = filled;
}

void DebugDraw::AddCircle2D(const math::Vec2& center, float radius, uint32_t color, bool filled) {
  // Compares the radius with both axes unscaled. On a screen wider than it is high the drawn
  // half-width is smaller, so the test errs towards keeping the circle.
  if (center.x + radius < 0 || center.y + radius < 0 || center.x - radius > 1 || center.y - radius > 1) return;
  if (circles2D >= kMaxCircles2D) return NoteFull();
  Circle2D& c = circles2DPool_[static_cast<size_t>(circles2D++)];
  c.center = center;
  c.radius = radius;
  c.color = color;
  c.filled = filled;
}

void DebugDraw::AddSpline2D(const math::Spline2D* spline, float size, uint32_t color, bool markers,
                            const math::Vec2& offset) {
  // There is no offscreen test here, and a null spline still takes a slot, with an empty curve.
  if (splines2D >= kMaxSplines2D) return NoteFull();
  Spline2& s = splines2DPool_[static_cast<size_t>(splines2D++)];
  // clear() keeps the vectors' storage, so a steady frame allocates nothing.
  s.curve.clear();
  s.corners.clear();
  s.size = size;
  s.color = color;
  const int n = spline ? spline->PointCount() : 0;
  // At least one piece, so the division that samples the span never divides by zero.
  const int pieces = spline ? std::max(spline->drawSegments, 1) : 1;
  s.spanPoints = pieces + 1;
  // Both ends of each span are sampled, hence pieces + 1 points: 4 control points with 10 pieces
  // give 3 spans of 11, 33 points in all. Fewer than two points give no curve.
  for (int i = 0; i + 1 < n; ++i)
    for (int j = 0; j <= pieces; ++j)
      s.curve.push_back(spline->EvaluateSpan(i, static_cast<float>(j) / static_cast<float>(pieces)) - offset);
  if (!markers) return;
  for (int i = 0; i < n; ++i)
    if (const math::SplinePoint* p = spline->GetPoint(i)) s.corners.push_back(math::Vec2(p->x, p->y) - offset);
}

bool DebugDraw::DrawScreen() {
  Graphics* g = GetGraphics();
  batch2D_.Begin(g);
  if (g) {
    const math::Matrix4 identity;
    g->SetTransform(kTransformWorld, identity.m);
    g->SetTexture(0, nullptr);
    // With depth testing off, the shapes cover whatever was drawn before them.
    g->SetRenderState(kRsDepthTest, 0);
    g->SetRenderState(kRsDepthWrite, 0);
    g->SetRenderState(kRsLighting, 0);
    g->SetRenderState(kRsAlphaBlend, 1);
    g->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    g->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
    SetVertexColourStages(*g);
    // The order is fixed by kind, not by when shapes were queued: a circle covers a line even if
    // the line was added later.
    for (int32_t i = 0; i < lines2D; ++i) lines2DPool_[static_cast<size_t>(i)].Draw(batch2D_);
    for (int32_t i = 0; i < splines2D; ++i) splines2DPool_[static_cast<size_t>(i)].Draw(batch2D_);
    for (int32_t i = 0; i < boxes2D; ++i) boxes2DPool_[static_cast<size_t>(i)].Draw(batch2D_);
    for (int32_t i = 0; i < circles2D; ++i) circles2DPool_[static_cast<size_t>(i)].Draw(batch2D_);
    // Must come before the defaults are restored, since the vertices still waiting need the states
    // set above.
    batch2D_.Flush();
    // Whatever draws next (text, sprites) expects the 2D defaults back.
    g->SetDefaultStates();
  }
  // Emptied even without a device; otherwise the pools would fill up and later shapes would be
  // dropped.
  spheres = lines = boxes = planes = orientedBoxes = 0;
  lines2D = boxes2D = circles2D = splines2D = 0;
  dropped = 0;
  return true;
}

// Nothing queues 3D shapes; the pass only sets its states.
bool DebugDraw::DrawWorld() {
  Graphics* g = GetGraphics();
  if (!g) return true;
  if (!vertices3D_) vertices3D_.reset(new WorldVertex[3000]());
  const math::Matrix4 identity;
  g->SetTransform(kTransformWorld, identity.m);
  g->SetTexture(0, nullptr);
  // Unlike DrawScreen, this pass does not restore the defaults, so these states remain set for
  // whatever draws next.
  g->SetRenderState(kRsDepthTest, 1);
  g->SetRenderState(kRsDepthWrite, 1);
  g->SetRenderState(kRsLighting, 0);
  g->SetRenderState(kRsAlphaBlend, 1);
  g->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  g->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  SetVertexColourStages(*g);
  return true;
}

}  // namespace dd
