// Shape records to fill meshes and line strips: edges are flattened, the edges of each fill
// style are chained into contours and GLU's tessellator turns those into triangles.
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <unordered_map>

#include "platform/swf/movie_data.h"
#include "platform/swf/reader.h"

namespace swf {
namespace {

// Turns the body of a shape tag into triangle meshes, one for each fill that covers some area, and
// strips for the lines. ParseShape reads the style lists, then follows the edge records with a pen
// position, collecting Paths that carry one set of styles each. Contours gathers the paths
// touching a fill and joins them, and Tessellate passes the loops to GLU, whose callbacks write
// 16-bit coordinates into the mesh. Coordinates stay in float until then. Style lists only grow
// while a shape is parsed, so the indices in earlier paths stay good.
int16_t ClampTwips(float v) {
  if (!(v > -32768.0f)) return -32768;
  if (v > 32767.0f) return 32767;
  return static_cast<int16_t>(std::lround(v));
}

// An index of -1 means no style. Contours takes a path as drawn for fill1 and backwards for fill0,
// which puts the fill on the same side of every piece.
struct Path {
  int fill0 = -1, fill1 = -1, line = -1;  // indices into the shape's style lists
  std::vector<float> points;              // x, y pairs, first is the start
};

struct TessContext {
  std::vector<int16_t>* out;
  // A deque, because GLU keeps pointers to these points and push_back on a deque does not move the
  // elements already there.
  std::deque<std::array<GLdouble, 3>> extra;
  bool failed = false;
};

void OnVertex(void* vertex, void* user) {
  auto* ctx = static_cast<TessContext*>(user);
  const GLdouble* v = static_cast<const GLdouble*>(vertex);
  ctx->out->push_back(ClampTwips(static_cast<float>(v[0])));
  ctx->out->push_back(ClampTwips(static_cast<float>(v[1])));
}
// GLU calls this where edges cross or points merge and needs a new vertex that lives until the
// polygon is done. The weights go unused, as a vertex has nothing but its position.
void OnCombine(GLdouble coords[3], void* /*data*/[4], GLfloat /*weight*/[4], void** outData, void* user) {
  auto* ctx = static_cast<TessContext*>(user);
  ctx->extra.push_back({coords[0], coords[1], 0.0});
  *outData = ctx->extra.back().data();
}
void OnError(GLenum, void* user) { static_cast<TessContext*>(user)->failed = true; }
// Having an edge-flag callback makes GLU hand out plain triangles only.
void OnEdgeFlag(GLboolean, void*) {}
// With plain triangles only, the batches need no marking: the numbers from OnVertex simply follow
// one another.
void OnBegin(GLenum, void*) {}
void OnEnd(void*) {}

bool ReadFillStyles(Reader& r, int tagCode, const std::map<int, std::shared_ptr<CharacterDef>>& dict,
                    std::vector<FillStyle>& out, std::string& error) {
  int count = r.U8();
  if (count == 0xFF && tagCode != 2) count = r.U16();
  for (int i = 0; i < count && !r.Failed(); ++i) {
    FillStyle f;
    const int type = r.U8();
    if (type == 0x00) {
      f.color = tagCode >= 32 ? r.ReadRgba() : r.ReadRgb();
    } else if (type == 0x10 || type == 0x12 || type == 0x13) {
      // Gradients are drawn in the mean of their stops' colours.
      r.ReadMatrix();
      r.Align();
      // The low four bits are the number of stops. The colours are averaged in whole numbers, so
      // reds of 255 and 0 give 127.
      const int n = static_cast<int>(r.UBits(8) & 0x0F);
      int sr = 0, sg = 0, sb = 0, sa = 0;
      for (int k = 0; k < n; ++k) {
        r.U8();
        const Rgba c = tagCode >= 32 ? r.ReadRgba() : r.ReadRgb();
        sr += c.r;
        sg += c.g;
        sb += c.b;
        sa += c.a;
      }
      if (type == 0x13) r.U16();
      if (n > 0)
        f.color = Rgba{static_cast<uint8_t>(sr / n), static_cast<uint8_t>(sg / n), static_cast<uint8_t>(sb / n),
                       static_cast<uint8_t>(sa / n)};
    } else if (type >= 0x40 && type <= 0x43) {
      const int bitmapId = r.U16();
      const Matrix m = r.ReadMatrix();
      f.type = FillStyle::Type::Bitmap;
      f.wrap = (type == 0x41 || type == 0x43) ? BitmapWrap::Clamp : BitmapWrap::Repeat;
      // The tag's matrix maps bitmap pixels to shape coordinates; the fill keeps the opposite
      // mapping, from shape to bitmap.
      f.bitmapMatrix = m.Inverse();
      f.bitmapId = bitmapId;
      auto it = dict.find(bitmapId);
      if (it != dict.end() && it->second->kind == CharacterDef::Kind::Bitmap)
        f.bitmap = std::static_pointer_cast<BitmapDef>(it->second);
      // A fill of a bitmap that is not there (id 0xFFFF among others) draws nothing.
    } else {
      error = "unknown fill style type " + std::to_string(type);
      return false;
    }
    out.push_back(f);
  }
  return !r.Failed();
}

bool ReadLineStyles(Reader& r, int tagCode, const std::map<int, std::shared_ptr<CharacterDef>>& dict,
                    std::vector<LineStyle>& out, std::string& error) {
  int count = r.U8();
  if (count == 0xFF) count = r.U16();
  for (int i = 0; i < count && !r.Failed(); ++i) {
    LineStyle l;
    l.width = r.U16();
    // Tag 83 follows the width with 16 flag bits: 2 skipped, 2 for the join, 1 for a fill, 11
    // skipped. Join 2 adds a 16-bit value that must be consumed to stay in step.
    if (tagCode == 83) {
      r.Align();
      r.UBits(2);
      const int join = static_cast<int>(r.UBits(2));
      const bool hasFill = r.UBits(1) != 0;
      r.UBits(11);
      if (join == 2) r.U16();
      if (hasFill) {
        const int type = r.U8();
        if (type == 0x00) {
          l.color = r.ReadRgba();
        } else {
          error = "line styles filled with a gradient or bitmap are not supported";
          return false;
        }
      } else {
        l.color = r.ReadRgba();
      }
    } else {
      l.color = tagCode >= 32 ? r.ReadRgba() : r.ReadRgb();
    }
    out.push_back(l);
  }
  (void)dict;
  return !r.Failed();
}

void FlattenCurve(std::vector<float>& pts, float cx, float cy, float ax, float ay) {
  const float x0 = pts[pts.size() - 2], y0 = pts[pts.size() - 1];
  const float len = std::hypot(cx - x0, cy - y0) + std::hypot(ax - cx, ay - cy);
  // The number of segments grows with the square root of the control polygon's length: 500 gives
  // sqrt(25), so 5. At least one is made, so even a zero-length curve ends on its anchor; 16 is
  // the most, which ParseShape's point count relies on.
  int n = static_cast<int>(std::ceil(std::sqrt(len / 20.0f)));
  n = std::clamp(n, 1, 16);
  for (int i = 1; i <= n; ++i) {
    const float t = static_cast<float>(i) / n, u = 1 - t;
    pts.push_back(u * u * x0 + 2 * u * t * cx + t * t * ax);
    pts.push_back(u * u * y0 + 2 * u * t * cy + t * t * ay);
  }
}

// Packs the rounded point into one number, x in the upper half. Going through uint32_t stops a
// negative y from spreading its sign over x: (1, -1) gives 0x00000001FFFFFFFF.
int64_t Key(float x, float y) {
  const uint64_t hi = static_cast<uint32_t>(static_cast<int32_t>(std::lround(x)));
  const uint64_t lo = static_cast<uint32_t>(static_cast<int32_t>(std::lround(y)));
  return static_cast<int64_t>((hi << 32) | lo);
}

// The directed polylines of one fill style joined end to start into contours.
std::vector<std::vector<float>> Contours(const std::vector<Path>& paths, int fill) {
  std::vector<std::vector<float>> pieces;
  for (const Path& p : paths) {
    if (p.points.size() < 4) continue;
    if (p.fill1 == fill) pieces.push_back(p.points);
    if (p.fill0 == fill) {
      std::vector<float> rev;
      rev.reserve(p.points.size());
      for (size_t i = p.points.size(); i >= 2; i -= 2) {
        rev.push_back(p.points[i - 2]);
        rev.push_back(p.points[i - 1]);
      }
      pieces.push_back(std::move(rev));
    }
  }
  std::unordered_multimap<int64_t, size_t> byStart;
  for (size_t i = 0; i < pieces.size(); ++i) byStart.emplace(Key(pieces[i][0], pieces[i][1]), i);
  std::vector<bool> used(pieces.size(), false);
  std::vector<std::vector<float>> out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    std::vector<float> c = pieces[i];
    const int64_t start = Key(c[0], c[1]);
    // Follows pieces from end to start until the contour returns to where it began. Each further
    // turn uses up one piece, so the loop ends. The pieces (0,0)-(9,0), (9,0)-(9,9) and
    // (9,9)-(0,0) join into four points, the first repeated last.
    for (;;) {
      const int64_t end = Key(c[c.size() - 2], c[c.size() - 1]);
      if (end == start) break;
      size_t next = pieces.size();
      auto range = byStart.equal_range(end);
      for (auto it = range.first; it != range.second; ++it)
        if (!used[it->second]) {
          next = it->second;
          break;
        }
      if (next == pieces.size()) break;  // open: the tessellator closes it
      used[next] = true;
      c.insert(c.end(), pieces[next].begin() + 2, pieces[next].end());
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

bool Tessellate(const std::vector<std::vector<float>>& contours, std::vector<int16_t>& triangles) {
  GLUtesselator* tess = gluNewTess();
  if (!tess) return false;
  TessContext ctx;
  ctx.out = &triangles;
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(OnBegin));
  gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(OnEnd));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(OnVertex));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(OnCombine));
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(OnError));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(OnEdgeFlag));
  // Odd winding leaves an area enclosed twice empty, so holes work whichever way their contours
  // run.
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  gluTessNormal(tess, 0, 0, 1);
  std::vector<std::array<GLdouble, 3>> verts;
  size_t total = 0;
  for (const auto& c : contours) total += c.size() / 2;
  // GLU holds pointers into verts until gluTessEndPolygon, so the vector must not reallocate.
  // Reserving for every contour, skipped ones included, makes sure of that.
  verts.reserve(total);
  gluTessBeginPolygon(tess, &ctx);
  for (const auto& c : contours) {
    if (c.size() < 6) continue;
    gluTessBeginContour(tess);
    for (size_t i = 0; i + 1 < c.size(); i += 2) {
      verts.push_back({c[i], c[i + 1], 0.0});
      gluTessVertex(tess, verts.back().data(), verts.back().data());
    }
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
  if (ctx.failed) triangles.clear();
  // Keeps whole triangles only, six numbers each: 16 numbers would be cut to 12.
  triangles.resize(triangles.size() / 6 * 6);
  return !ctx.failed;
}

// Returns null with error set when the shape cannot be used; id is written before either can
// happen.
std::shared_ptr<ShapeDef> ParseShape(const uint8_t* body, size_t size, int tagCode,
                                     const std::map<int, std::shared_ptr<CharacterDef>>& dict, int& id,
                                     std::string& error) {
  Reader r(body, size);
  id = r.U16();
  auto shape = std::make_shared<ShapeDef>();
  shape->bounds = r.ReadRect();
  if (tagCode == 83) {
    r.ReadRect();
    r.U8();
  }
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
  if (!ReadFillStyles(r, tagCode, dict, fills, error) || !ReadLineStyles(r, tagCode, dict, lines, error)) {
    if (error.empty()) error = "style lists run past the tag";
    return nullptr;
  }
  int fillBase = 0, lineBase = 0;
  int fillBits = static_cast<int>(r.UBits(4)), lineBits = static_cast<int>(r.UBits(4));
  std::vector<Path> paths;
  Path current;
  float x = 0, y = 0;
  size_t pointCount = 0;
  // Files the path drawn so far, if it has an edge, and begins another at the pen. It must run
  // after a move but before the new styles are put into current, as the stored copy takes the old
  // ones.
  auto startPath = [&]() {
    if (current.points.size() >= 4) paths.push_back(current);
    current.points.clear();
    current.points.push_back(x);
    current.points.push_back(y);
  };
  startPath();
  for (;;) {
    if (r.Failed()) {
      error = "shape records run past the tag";
      return nullptr;
    }
    if (pointCount > kMaxShapePoints) {
      error = "shape has more than " + std::to_string(kMaxShapePoints) + " points";
      return nullptr;
    }
    if (r.UBits(1) == 0) {
      const uint32_t flags = r.UBits(5);
      if (flags == 0) break;
      if (flags & 0x01) {
        const int n = static_cast<int>(r.UBits(5));
        x = static_cast<float>(r.SBits(n));
        y = static_cast<float>(r.SBits(n));
      }
      int f0 = current.fill0, f1 = current.fill1, ln = current.line;
      // Stored indices count from 1, with 0 for none: 2 on top of a base of 3 gives 4, and 0 gives
      // -1.
      auto style = [](uint32_t v, int base) { return v == 0 ? -1 : base + static_cast<int>(v) - 1; };
      if (flags & 0x02) f0 = style(r.UBits(fillBits), fillBase);
      if (flags & 0x04) f1 = style(r.UBits(fillBits), fillBase);
      if (flags & 0x08) ln = style(r.UBits(lineBits), lineBase);
      if ((flags & 0x10) && tagCode != 2) {
        // New lists are appended, so later indices must count from the old ends; with 3 fills so
        // far, index 1 becomes 3.
        fillBase = static_cast<int>(fills.size());
        lineBase = static_cast<int>(lines.size());
        if (!ReadFillStyles(r, tagCode, dict, fills, error) || !ReadLineStyles(r, tagCode, dict, lines, error)) {
          if (error.empty()) error = "style lists run past the tag";
          return nullptr;
        }
        fillBits = static_cast<int>(r.UBits(4));
        lineBits = static_cast<int>(r.UBits(4));
      }
      startPath();
      current.fill0 = f0;
      current.fill1 = f1;
      current.line = ln;
      continue;
    }
    const bool straight = r.UBits(1) != 0;
    const int n = static_cast<int>(r.UBits(4)) + 2;
    if (straight) {
      float dx = 0, dy = 0;
      if (r.UBits(1)) {
        dx = static_cast<float>(r.SBits(n));
        dy = static_cast<float>(r.SBits(n));
      } else if (r.UBits(1)) {
        dy = static_cast<float>(r.SBits(n));
      } else {
        dx = static_cast<float>(r.SBits(n));
      }
      x += dx;
      y += dy;
      current.points.push_back(x);
      current.points.push_back(y);
      ++pointCount;
    } else {
      // The control point is relative to the pen and the anchor to the control point; the reads
      // must keep this order.
      const float cx = x + r.SBits(n), cy = y + r.SBits(n);
      const float ax = cx + r.SBits(n), ay = cy + r.SBits(n);
      FlattenCurve(current.points, cx, cy, ax, ay);
      // Counts the most FlattenCurve can add, not the exact number.
      pointCount += 16;
      x = ax;
      y = ay;
    }
  }
  // The last path has no style change after it and would be lost without this.
  startPath();

  for (int f = 0; f < static_cast<int>(fills.size()); ++f) {
    auto contours = Contours(paths, f);
    if (contours.empty()) continue;
    ShapeDef::Mesh mesh;
    mesh.fill = fills[f];
    if (!Tessellate(contours, mesh.triangles)) {
      error = "fill " + std::to_string(f + 1) + " cannot be tessellated";
      return nullptr;
    }
    if (!mesh.triangles.empty()) shape->meshes.push_back(std::move(mesh));
  }
  for (const Path& p : paths) {
    // A line index outside the lists drops the strip, not the shape.
    if (p.line < 0 || p.line >= static_cast<int>(lines.size())) continue;
    ShapeDef::Line line;
    line.style = lines[p.line];
    for (float v : p.points) line.points.push_back(ClampTwips(v));
    shape->lines.push_back(std::move(line));
  }
  return shape;
}

}  // namespace swf
