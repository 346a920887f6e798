// The shared vertex scratch and the builders that turn game-area fractions into screen vertices.
#include "engine/render/vertex_builders.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Zero until a graphics object exists, so builders called that early still write valid vertices,
// all collapsed near the letterbox offset.
float W() { return g_graphics ? static_cast<float>(g_graphics->ScreenWidth()) : 0.0f; }
float H() { return g_graphics ? static_cast<float>(g_graphics->ScreenHeight()) : 0.0f; }

// Positions arrive here already in pixels; the third and fourth components are the same constants
// for every 2D vertex.
ScreenVertex Vert(float x, float y, uint32_t color, float u, float v) {
  return ScreenVertex{x, y, 0.0f, 1.0f, color, u, v};
}

}  // namespace

// Allocated and zeroed on the first call, then kept until exit. Later calls return the same
// pointer without clearing what was written before.
ScreenVertex* GetVertexScratch() {
  static std::unique_ptr<ScreenVertex[]> scratch(new ScreenVertex[kVertexScratchSize]());
  return scratch.get();
}

// Position and size are fractions of the game area, and the result is a triangle list of six
// vertices. Swapping uvMin and uvMax is allowed and turns the image by 180 degrees, which
// BuildQuadEx relies on.
int32_t BuildQuad(const math::Vec2& position, const math::Vec2& size, const math::Vec2& uvMin, const math::Vec2& uvMax,
                  uint32_t color, ScreenVertex* out) {
  const float w = W(), h = H();
  float x0, y0, qw, qh;
  if (g_pixelSnap) {
    // Position rounds to the nearest pixel while size rounds up on its own, so a given size covers
    // the same number of pixels wherever it stands. On a 1024-wide area, 0.1 is 102.4: as a
    // position it becomes 102, as a size 103.
    x0 = std::floor(w * position.x + 0.5f);
    y0 = std::floor(h * position.y + 0.5f);
    // The small subtraction absorbs float noise: 64.0003 stays 64 instead of growing to 65.
    qw = std::ceil(w * size.x - 0.0005f);
    qh = std::ceil(h * size.y - 0.0005f);
  } else {
    x0 = w * position.x;
    y0 = h * position.y;
    qw = w * size.x;
    qh = h * size.y;
  }
  const float lx = static_cast<float>(g_letterboxX), ly = static_cast<float>(g_letterboxY);
  // The half pixel is taken off after snapping, so snapped edges fall midway between whole
  // coordinates. The letterbox offset moves the game area to its place on the screen.
  const float left = x0 - 0.5f + lx, top = y0 - 0.5f + ly;
  const float right = x0 + qw - 0.5f + lx, bottom = y0 + qh - 0.5f + ly;
  // Two triangles share the top-left to bottom-right diagonal, and both wind clockwise on screen.
  out[0] = Vert(left, bottom, color, uvMin.x, uvMax.y);
  out[1] = Vert(left, top, color, uvMin.x, uvMin.y);
  out[2] = Vert(right, bottom, color, uvMax.x, uvMax.y);
  out[3] = Vert(right, top, color, uvMax.x, uvMin.y);
  out[4] = Vert(right, bottom, color, uvMax.x, uvMax.y);
  out[5] = Vert(left, top, color, uvMin.x, uvMin.y);
  return 6;
}

int32_t BuildFreeQuad(ScreenVertex* out, const math::Vec2* uvs, const math::Vec2* corners, const uint32_t* colors) {
  static const math::Vec2 kUvs[4] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  const float w = W(), h = H();
  const float lx = static_cast<float>(g_letterboxX), ly = static_cast<float>(g_letterboxY);
  // Indices into the corner order top left, bottom left, top right, bottom right; they yield the
  // same triangles and winding as BuildQuad.
  const int order[6] = {1, 0, 3, 2, 3, 0};
  for (int i = 0; i < 6; ++i) {
    const int c = order[i];
    // Without uvs the whole texture is used, and without colors each vertex is opaque white.
    const math::Vec2 uv = uvs ? uvs[c] : kUvs[c];
    out[i] =
        Vert(w * corners[c].x - 0.5f + lx, h * corners[c].y - 0.5f + ly, colors ? colors[c] : 0xFFFFFFFFu, uv.x, uv.y);
  }
  return 6;
}

// Turns the quad about its center, counterclockwise on screen for positive angles. Mind that uvMax
// comes before uvMin in the parameters.
int32_t BuildRotatedQuad(ScreenVertex* out, uint32_t color, const math::Vec2& uvMax, const math::Vec2& uvMin,
                         const math::Vec2& center, const math::Vec2& size, float angleDegrees) {
  const float theta = angleDegrees * 0.01745f;
  // This is the cosine, taken as a sine a quarter turn ahead.
  const float c = std::sin(theta + 1.57079f), s = std::sin(theta);
  const float hx = size.x / 2, hy = size.y / 2;
  // Half extents are fractions of different lengths, so a part that rotates from one axis to the
  // other is rescaled by the aspect factor; without it the quad would shear on a non-square
  // screen.
  const float a = c * hx, b = s * g_screenAspectInv * hy, d = -s * g_screenAspect * hx, e = c * hy;
  const float w = W(), h = H();
  const float lx = static_cast<float>(g_letterboxX), ly = static_cast<float>(g_letterboxY);
  auto px = [&](float fx, float fy, float u, float v) { return Vert(fx * w + lx, fy * h + ly, color, u, v); };
  const ScreenVertex tl = px(center.x - a - b, center.y - d - e, uvMin.x, uvMin.y);
  const ScreenVertex tr = px(center.x + a - b, center.y + d - e, uvMax.x, uvMin.y);
  const ScreenVertex br = px(center.x + a + b, center.y + d + e, uvMax.x, uvMax.y);
  const ScreenVertex bl = px(center.x - a + b, center.y - d + e, uvMin.x, uvMax.y);
  out[0] = tl;
  out[1] = tr;
  out[2] = br;
  out[3] = tl;
  out[4] = br;
  out[5] = bl;
  return 6;
}

// Modes 1, 2 and 3 turn the image by quarter turns: counterclockwise, upside down and clockwise.
// Any other mode draws it upright.
int32_t BuildQuadEx(int32_t mode, const math::Vec2& uvMax, const math::Vec2& position, uint32_t color,
                    const math::Vec2& size, const math::Vec2& uvMin, ScreenVertex* out) {
  if (mode == 2) return BuildQuad(position, size, uvMax, uvMin, color, out);
  if (mode != 1 && mode != 3) return BuildQuad(position, size, uvMin, uvMax, color, out);
  const math::Vec2& p = position;
  // A quarter turn swaps the sides, while position stays the top-left corner. On a 1000x500 area
  // with g_screenAspect 2, size (0.2, 0.1) is 200x50 pixels and becomes 0.05 by 0.4, or 50x200.
  // This path goes through BuildFreeQuad and is not pixel-snapped.
  const math::Vec2 corners[4] = {p,
                                 {p.x, p.y + g_screenAspect * size.x},
                                 {p.x + g_screenAspectInv * size.y, p.y},
                                 {p.x + g_screenAspectInv * size.y, p.y + g_screenAspect * size.x}};
  math::Vec2 uvs[4];
  if (mode == 1) {
    uvs[0] = {uvMax.x, uvMin.y};
    uvs[1] = {uvMin.x, uvMin.y};
    uvs[2] = {uvMax.x, uvMax.y};
    uvs[3] = {uvMin.x, uvMax.y};
  } else {
    uvs[0] = {uvMin.x, uvMax.y};
    uvs[1] = {uvMax.x, uvMax.y};
    uvs[2] = {uvMin.x, uvMin.y};
    uvs[3] = {uvMax.x, uvMin.y};
  }
  const uint32_t colors[4] = {color, color, color, color};
  return BuildFreeQuad(out, uvs, corners, colors);
}

// Builds two bands that meet along the centre line, four triangles in all, so the texture's middle
// column runs down the line. The width reaches to each side, making the line twice that thick.
int32_t BuildThickLine(const math::Vec2& start, const math::Vec2& end, float width, uint32_t startColor,
                       uint32_t endColor, const math::Vec2& uvMin, const math::Vec2& uvMax, ScreenVertex* out) {
  const float w = W(), h = H();
  const float lx = static_cast<float>(g_letterboxX), ly = static_cast<float>(g_letterboxY);
  const float p0x = start.x * w + lx, p0y = start.y * h + ly;
  const float p1x = end.x * w + lx, p1y = end.y * h + ly;
  const float dx = end.x - start.x, dy = end.y - start.y;
  float len = std::sqrt(dx * dx + dy * dy);
  // Coinciding ends would divide by zero; with 1 the offsets become zero and the line collapses to
  // a point.
  if (len == 0.0f) len = 1.0f;
  // For a horizontal line on a 1000x500 area with g_screenAspect 2, width 0.01 gives 500 * 2 *
  // 0.01 = 10 pixels to each side.
  const float ox = -dy / len * w * width, oy = dx / len * h * g_screenAspect * width;
  const float uMid = uvMin.x + (uvMax.x - uvMin.x) * 0.5f;
  out[0] = Vert(p1x - ox, p1y - oy, endColor, uvMin.x, uvMin.y);
  out[1] = Vert(p1x, p1y, endColor, uMid, uvMin.y);
  out[2] = Vert(p0x, p0y, startColor, uMid, uvMax.y);
  out[3] = Vert(p1x - ox, p1y - oy, endColor, uvMin.x, uvMin.y);
  out[4] = Vert(p0x, p0y, startColor, uMid, uvMax.y);
  out[5] = Vert(p0x - ox, p0y - oy, startColor, uvMin.x, uvMax.y);
  out[6] = Vert(p1x, p1y, endColor, uMid, uvMin.y);
  out[7] = Vert(p1x + ox, p1y + oy, endColor, uvMax.x, uvMin.y);
  out[8] = Vert(p0x + ox, p0y + oy, startColor, uvMax.x, uvMax.y);
  out[9] = Vert(p1x, p1y, endColor, uMid, uvMin.y);
  out[10] = Vert(p0x + ox, p0y + oy, startColor, uvMax.x, uvMax.y);
  out[11] = Vert(p0x, p0y, startColor, uMid, uvMax.y);
  return 12;
}

// Segments join where the previous segment's offset q meets this one's o; the two mixed
// vertices use one component of each.
int32_t BuildTrailStrip(const math::Vec2& origin, float scale, const math::Vec2* points, int32_t count, float halfWidth,
                        ScreenVertex* out, int32_t capacity) {
  // An exact fit is refused too: with a capacity of 20,000, at most 1,667 points (19,992 vertices)
  // pass.
  if (count < 2 || 12 * (count - 1) >= capacity) return 0;
  const float sx = W() * scale, sy = H() * scale;
  const float lx = static_cast<float>(g_letterboxX), ly = static_cast<float>(g_letterboxY);
  float qx = 0.0f, qy = 0.0f;
  ScreenVertex* v = out;
  for (int32_t i = 0; i + 1 < count; ++i) {
    const math::Vec2& p = points[i];
    const math::Vec2& n = points[i + 1];
    const float Sx = (p.x - origin.x) * sx, Sy = (p.y - origin.y) * sy;
    const float Ex = (n.x - origin.x) * sx, Ey = (n.y - origin.y) * sy;
    const float dx = n.x - p.x, dy = n.y - p.y;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len == 0.0f) len = 1.0f;
    const float ox = -dy / len * sx * halfWidth, oy = dx / len * sy * halfWidth;
    // Alpha rises along the points, and a segment's end matches the next one's start. Four points
    // get 0, 63, 127 and 191; full opacity is not reached.
    const uint32_t endA = static_cast<uint32_t>(static_cast<float>(i + 1) / count * 255.0f);
    const uint32_t startA = static_cast<uint32_t>(static_cast<float>(i) / count * 255.0f);
    const uint32_t ec = (endA << 24) | 0xFFFFFFu, sc = (startA << 24) | 0xFFFFFFu;
    auto put = [&](float x, float y, uint32_t c, float u) { *v++ = Vert(x + lx, y + ly, c, u, 0.5f); };
    put(Ex - ox, Ey - oy, ec, 1);
    put(Ex, Ey, ec, 0);
    put(Sx, Sy, sc, 0);
    put(Ex - ox, Ey - oy, ec, 1);
    put(Sx, Sy, sc, 0);
    // Reuses the previous segment's edge point, so this side has no gap. In the first segment q is
    // zero and the edge tapers to the point itself.
    put(Sx - qx, Sy - qy, sc, 1);
    put(Ex, Ey, ec, 0);
    put(Ex + ox, Ey + oy, ec, 1);
    put(Sx + qx, Sy + oy, sc, 1);
    put(Ex, Ey, ec, 0);
    put(Sx + ox, Sy + qy, sc, 1);
    put(Sx, Sy, sc, 0);
    // Must follow the vertices above, which still need the previous segment's offset.
    qx = ox;
    qy = oy;
  }
  return 12 * (count - 1);
}

// Copies tightly packed rows into a destination whose rows start destinationPitch bytes apart.
// Zero rows succeed and copy nothing.
bool CopyRect(void* destination, const void* source, int32_t widthPixels, int32_t rows, int32_t destinationPitch,
              int32_t bytesPerPixel) {
  const int64_t rowBytes = static_cast<int64_t>(widthPixels) * bytesPerPixel;
  if (!destination || !source || rows < 0 || rowBytes < 0) return false;
  // With no padding between destination rows, the block is contiguous on both sides and one copy
  // does it.
  if (rowBytes == destinationPitch) {
    std::memcpy(destination, source, static_cast<size_t>(rows) * static_cast<size_t>(rowBytes));
    return true;
  }
  // Rows wider than the pitch would overwrite each other; a negative pitch is refused here as
  // well.
  if (rowBytes >= destinationPitch) return false;
  auto* d = static_cast<uint8_t*>(destination);
  const auto* s = static_cast<const uint8_t*>(source);
  for (int32_t r = 0; r < rows; ++r) {
    std::memcpy(d, s, static_cast<size_t>(rowBytes));
    // With 100 pixels of 4 bytes and a pitch of 512, the destination advances 512 and the source
    // 400; the 112 padding bytes are left as they were.
    d += destinationPitch;
    s += rowBytes;
  }
  return true;
}
