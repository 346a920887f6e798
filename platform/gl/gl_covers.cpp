// Covers: what later opaque quads hide is cut from waiting runs; blended sprites' clear texels are trimmed.
#include "platform/gl/gl_device.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/gl/gl_device_shared.h"

namespace platform::gl {

using namespace detail;

int Device::PartCovers(const DeferredRun& run, const HeldPart& part, const TextureRecord*& texture,
                       bool& linear) const {
  const PixelStates& asked = run.asked;
  if (!asked.blend && !asked.alphaTest) return kCoversAll;
  if (asked.blend && (asked.src != Blend::SrcAlpha || asked.dst != Blend::InvSrcAlpha)) return kCoversNone;
  if (asked.alphaTest && asked.alphaRef >= 255) return kCoversNone;
  // A fragment's alpha is its texel's, or that times the vertex's.
  const Stage& s = run.stages[0];
  if (s.colorOp == op::Disable || run.stages[1].colorOp != op::Disable || part.texture == 0) return kCoversNone;
  const auto fromTexture = [](uint32_t a) { return a == arg::Texture; };
  const auto fromVertex = [](uint32_t a) { return a == arg::Diffuse || a == arg::Current; };
  const bool alphas = (s.alphaOp == op::SelectArg1 && fromTexture(s.alphaArg1)) ||
                      (s.alphaOp == op::SelectArg2 && fromTexture(s.alphaArg2)) ||
                      (s.alphaOp == op::Modulate && ((fromTexture(s.alphaArg1) && fromVertex(s.alphaArg2)) ||
                                                     (fromVertex(s.alphaArg1) && fromTexture(s.alphaArg2))));
  if (!alphas) return kCoversNone;
  const auto it = textures_.find(part.texture);
  if (it == textures_.end()) return kCoversNone;
  const int* box = it->second.box;
  if ((box[2] <= box[0] || box[3] <= box[1]) && it->second.opaqueTexels.empty()) return kCoversNone;
  texture = &it->second;
  linear =
      !(part.texelOnPixel && EnginePixelsDrawn()) && (s.minFilter == filter::Linear || s.magFilter == filter::Linear);
  return kCoversBox;
}

namespace {
int WholeAtMost(double v) { return static_cast<int>(std::floor(std::min(std::max(v, -1e7), 1e7))); }
int WholeAtLeast(double v) { return static_cast<int>(std::ceil(std::min(std::max(v, -1e7), 1e7))); }

// The whole coordinates from a to b, `margin` in from each end (out where negative).
void Span(float a, float b, float margin, int& first, int& last) {
  first = WholeAtLeast(static_cast<double>(a) + margin);
  last = WholeAtMost(static_cast<double>(b) - margin);
}

// Narrows first..last, pixels of a quad's side from a to b along which the texel coordinate runs
// linearly from s0 to s1, to those whose coordinate lies within lo..hi; false when none is left.
bool TexelSpan(double a, double b, double s0, double s1, double lo, double hi, int& first, int& last) {
  // An inset wider than the texels leaves no coordinate: its ends swapped below would make one.
  if (!(lo <= hi)) return false;
  if (s0 == s1) return s0 >= lo && s0 <= hi && first <= last;
  const double perPixel = (s1 - s0) / (b - a);
  double n0 = a + (lo - s0) / perPixel, n1 = a + (hi - s0) / perPixel;
  if (n0 > n1) std::swap(n0, n1);
  first = std::max(first, WholeAtLeast(n0));
  last = std::min(last, WholeAtMost(n1));
  return first <= last;
}

// A quad's texture coordinates when they follow its upright box (left, top, right, bottom) side by
// side: u the same on each vertical side, v on each horizontal one (uv[0] at the left, uv[1] at
// the right, uv[2] at the top, uv[3] at the bottom).
bool SideCoordinates(const uint8_t* quad, size_t stride, int uvOffset, const float box[4], float uv[4]) {
  bool seen[4] = {false, false, false, false};
  for (size_t k = 0; k < 6; ++k) {
    float p[2], t[2];
    std::memcpy(p, quad + k * stride, sizeof p);
    std::memcpy(t, quad + k * stride + static_cast<size_t>(uvOffset), sizeof t);
    if (!std::isfinite(t[0]) || !std::isfinite(t[1])) return false;
    const int u = p[0] == box[2] ? 1 : 0, v = p[1] == box[3] ? 3 : 2;
    if (seen[u] && uv[u] != t[0]) return false;
    if (seen[v] && uv[v] != t[1]) return false;
    uv[u] = t[0];
    uv[v] = t[1];
    seen[u] = seen[v] = true;
  }
  return seen[0] && seen[1] && seen[2] && seen[3];
}

// A scale of 2^-9 .. 2^9.
bool PowerOfTwo(double v) {
  int exponent = 0;
  return v > 0.0 && std::frexp(v, &exponent) == 0.5 && exponent >= -8 && exponent <= 10;
}
bool OnGrid(double v, double steps) { return std::floor(v * steps) == v * steps; }

// Appends to out a copy of an upright quad (6 vertices, stride bytes apart, round box) moved onto
// piece (left, top, right, bottom), with the texture coordinates sides (u at its left and right,
// v at its top and bottom) where uvOffset is not negative.
void AppendPiece(std::vector<uint8_t>& out, const uint8_t* quad, size_t stride, int uvOffset, const float box[4],
                 const float piece[4], const float sides[4]) {
  const size_t at = out.size();
  out.insert(out.end(), quad, quad + 6 * stride);
  for (size_t k = 0; k < 6; ++k) {
    uint8_t* v = out.data() + at + k * stride;
    float xy[2];
    std::memcpy(xy, v, sizeof xy);
    const bool right = xy[0] == box[2], lower = xy[1] == box[3];
    const float pos[2] = {right ? piece[2] : piece[0], lower ? piece[3] : piece[1]};
    std::memcpy(v, pos, sizeof pos);
    if (uvOffset < 0) continue;
    const float t[2] = {right ? sides[1] : sides[0], lower ? sides[3] : sides[2]};
    std::memcpy(v + uvOffset, t, sizeof t);
  }
}
}  // namespace

bool Device::CutQuad(const uint8_t* quad, const VertexLayout& layout, const HeldPart& part,
                     std::pair<size_t, size_t> list) {
  const size_t stride = static_cast<size_t>(layout.stride);
  float box[4];
  if (layout.uv2Offset >= 0 || layout.colorOffset < 0 || !UprightQuad(quad, stride, box)) return false;
  uint32_t colour;
  std::memcpy(&colour, quad + layout.colorOffset, sizeof colour);
  for (size_t k = 1; k < 6; ++k)
    if (std::memcmp(quad + k * stride + layout.colorOffset, &colour, sizeof colour) != 0) return false;
  float uv[4] = {0, 0, 0, 0};
  const bool textured = layout.uvOffset >= 0;
  if (textured) {
    if (!SideCoordinates(quad, stride, layout.uvOffset, box, uv)) return false;
    // A piece's coordinates at its new corners are worked out here, and the rasteriser's from
    // them may differ from the whole quad's in the last bit. That moves no sample laid texel on
    // pixel; any other is kept exact: the texture a power of two on each side, each texel
    // spanning a power of two of pixels, corners and coordinates on fine binary grids.
    if (!(part.texelOnPixel && EnginePixelsDrawn()) && part.texture != 0) {
      const auto it = textures_.find(part.texture);
      if (it == textures_.end()) return false;
      const int width = it->second.width, height = it->second.height;
      if ((width & (width - 1)) != 0 || (height & (height - 1)) != 0) return false;
      const double w = width, h = height;
      const double sx = std::fabs((static_cast<double>(uv[1]) - uv[0]) * w / (static_cast<double>(box[2]) - box[0]));
      const double sy = std::fabs((static_cast<double>(uv[3]) - uv[2]) * h / (static_cast<double>(box[3]) - box[1]));
      if (!PowerOfTwo(sx) || !PowerOfTwo(sy)) return false;
      for (int k = 0; k < 4; ++k)
        if (!OnGrid(box[k], 16.0)) return false;
      if (!OnGrid(uv[0] * w, 256.0) || !OnGrid(uv[2] * h, 256.0)) return false;
    }
  }
  pieces_.assign(1, Piece{box[0], box[1], box[2], box[3]});
  constexpr size_t kPiecesMost = 16;
  for (size_t i = list.first; i < list.second; ++i) {
    const Cover& c = covers_[quadCovers_[i]];
    const float cl = static_cast<float>(c.x0) - 0.5f, cr = static_cast<float>(c.x1) + 0.5f;
    const float ct = static_cast<float>(c.y0) - 0.5f, cb = static_cast<float>(c.y1) + 0.5f;
    CutAround(pieces_, cl, ct, cr, cb, nextPieces_);
    pieces_.swap(nextPieces_);
    if (pieces_.size() > kPiecesMost) return false;
  }
  const auto along = [](double at, double a, double b, float ta, float tb) {
    if (at == a) return ta;
    if (at == b) return tb;
    return static_cast<float>(ta + (at - a) * (static_cast<double>(tb) - ta) / (b - a));
  };
  for (const Piece& p : pieces_) {
    int first, last, top, bottom;
    Span(p.l, p.r, -kEdgeMargin, first, last);
    Span(p.t, p.b, -kEdgeMargin, top, bottom);
    if (first > last || top > bottom) continue;  // no pixel centre in it
    const float piece[4] = {p.l, p.t, p.r, p.b};
    const float sides[4] = {along(p.l, box[0], box[2], uv[0], uv[1]), along(p.r, box[0], box[2], uv[0], uv[1]),
                            along(p.t, box[1], box[3], uv[2], uv[3]), along(p.b, box[1], box[3], uv[2], uv[3])};
    AppendPiece(cutBytes_, quad, stride, textured ? layout.uvOffset : -1, box, piece, sides);
  }
  return true;
}

namespace {
// The grid's cell (along one side, of `cells`) that a pixel coordinate falls in, the edge's for one
// beyond the viewport (which starts at `origin`).
int CoverCell(int v, int origin, int cells) {
  const long cell = (static_cast<long>(v) - origin) / kCoverCell;
  return static_cast<int>(std::min(std::max(cell, 0L), static_cast<long>(cells - 1)));
}
}  // namespace

void Device::CutCoveredQuads() {
  // Covers are the interface's opaque panels and the opaque bodies of the island's sprites (a
  // building's walls over the guests and buildings behind it, and over the ground where that is
  // drawn as sprites). The smallest cost more to look for than they save; a quad meets only the
  // covers in the grid's cells around it.
  constexpr size_t kCoversMost = 256;
  const long coverLeast = static_cast<long>(vw_) * vh_ / 768;
  enum : uint8_t { kKeep, kLeaveOut, kCut };
  // The covers are left for a waiting backdrop too, which lies under all of them.
  covers_.clear();
  size_t quads = 0;
  for (const HeldPart& part : deferredParts_)
    if (part.count % 6 == 0) quads += static_cast<size_t>(part.count / 6);
  if (quads == 0) return;
  coverSeen_.clear();
  quadCovers_.clear();
  cutMarks_.assign(quads, kKeep);
  cutLists_.resize(quads);
  // The covers by the cells of a grid over the viewport that they overlap (what lies beyond it in
  // the cells at its edge), so that a quad meets only those near it.
  const int gridColumns = std::max(1, (vw_ + kCoverCell - 1) / kCoverCell);
  const int gridRows = std::max(1, (vh_ + kCoverCell - 1) / kCoverCell);
  coverCells_.resize(static_cast<size_t>(gridColumns * gridRows));
  for (std::vector<uint32_t>& cell : coverCells_) cell.clear();
  int ux0 = INT_MAX, uy0 = INT_MAX, ux1 = INT_MIN, uy1 = INT_MIN;  // around every cover
  bool marked = false;
  // From the last quad back: each is looked at against the covers after it, then may cover.
  size_t order = quads;
  for (size_t r = deferredRuns_.size(); r-- > 0;) {
    const DeferredRun& run = deferredRuns_[r];
    const size_t stride = static_cast<size_t>(run.layout.stride);
    for (size_t p = run.partsEnd; p-- > run.partsBegin;) {
      const HeldPart& part = deferredParts_[p];
      if (part.count % 6 != 0) continue;
      const TextureRecord* texture = nullptr;
      bool linear = false;
      const int covers = PartCovers(run, part, texture, linear);
      for (int q = part.count / 6 - 1; q >= 0; --q) {
        --order;
        // Nothing after it covers, and it covers nothing.
        if (covers_.empty() && covers == kCoversNone) continue;
        const uint8_t* quad = deferredBytes_.data() + part.begin + static_cast<size_t>(q) * 6 * stride;
        float around[4];
        if (!VertexBox(quad, 6, stride, around)) continue;
        if (!covers_.empty()) {
          // The pixels the quad may put down.
          int x0, x1, y0, y1;
          Span(around[0], around[2], -kEdgeMargin, x0, x1);
          Span(around[1], around[3], -kEdgeMargin, y0, y1);
          if (x0 <= ux1 && ux0 <= x1 && y0 <= uy1 && uy0 <= y1) {
            uint8_t& mark = cutMarks_[order];
            const size_t listed = quadCovers_.size();
            const int gx1 = CoverCell(x1, vx_, gridColumns), gy1 = CoverCell(y1, vy_, gridRows);
            for (int gy = CoverCell(y0, vy_, gridRows); gy <= gy1 && mark != kLeaveOut; ++gy)
              for (int gx = CoverCell(x0, vx_, gridColumns); gx <= gx1 && mark != kLeaveOut; ++gx)
                for (const uint32_t i : coverCells_[static_cast<size_t>(gy * gridColumns + gx)]) {
                  // A cover over several cells is met once.
                  if (coverSeen_[i] == order + 1) continue;
                  coverSeen_[i] = order + 1;
                  const Cover& c = covers_[i];
                  if (x0 >= c.x0 && x1 <= c.x1 && y0 >= c.y0 && y1 <= c.y1) {
                    mark = kLeaveOut;
                    break;
                  }
                  if (x0 <= c.x1 && c.x0 <= x1 && y0 <= c.y1 && c.y0 <= y1) {
                    mark = kCut;
                    quadCovers_.push_back(i);
                  }
                }
            marked = marked || mark != kKeep;
            if (mark == kLeaveOut) {
              quadCovers_.resize(listed);
              continue;
            }
            if (mark == kCut) cutLists_[order] = {listed, quadCovers_.size()};
          }
        }
        if (covers == kCoversNone || covers_.size() >= kCoversMost ||
            (static_cast<double>(around[2]) - around[0]) * (static_cast<double>(around[3]) - around[1]) < coverLeast)
          continue;
        float box[4];
        if (!UprightQuad(quad, stride, box)) continue;
        Cover c{0, 0, -1, -1};
        Span(box[0], box[2], kEdgeMargin, c.x0, c.x1);
        Span(box[1], box[3], kEdgeMargin, c.y0, c.y1);
        if (covers == kCoversBox) {
          bool full = run.layout.colorOffset >= 0 && run.layout.uvOffset >= 0;
          for (size_t k = 0; k < 6 && full; ++k)
            full = quad[k * stride + static_cast<size_t>(run.layout.colorOffset) + 3] == 0xFFu;
          float uv[4];
          if (!full || !SideCoordinates(quad, stride, run.layout.uvOffset, box, uv)) continue;
          // Filtered, a pixel blends the two texels around its coordinate on each axis; unfiltered,
          // it takes the one it lies in. Both must lie in the box, with room for rounding.
          constexpr double kRoom = 1.0 / 64.0;
          const double inset = (linear ? 0.5 : 0.0) + kRoom;
          const double w = texture->width, h = texture->height;
          const double s0 = uv[0] * w, s1 = uv[1] * w, t0 = uv[2] * h, t1 = uv[3] * h;
          // The texture's own box, or where it is not what the quad shows (a sprite of an atlas), the
          // largest opaque rectangle of the texels the quad samples, laid on pixels one to one.
          const Cover whole = c;
          const auto within = [&](const int* rect) {
            c = whole;
            return TexelSpan(box[0], box[2], s0, s1, rect[0] + inset, rect[2] - inset, c.x0, c.x1) &&
                   TexelSpan(box[1], box[3], t0, t1, rect[1] + inset, rect[3] - inset, c.y0, c.y1) &&
                   static_cast<long>(c.x1 - c.x0 + 1) * static_cast<long>(c.y1 - c.y0 + 1) >= coverLeast;
          };
          if (!within(texture->box)) {
            const int* core =
                linear || texture->opaqueTexels.empty() ? nullptr : SpriteCore(part.texture, *texture, s0, s1, t0, t1);
            if (!core || !within(core)) continue;
          }
        }
        if (c.x0 > c.x1 || c.y0 > c.y1 ||
            static_cast<long>(c.x1 - c.x0 + 1) * static_cast<long>(c.y1 - c.y0 + 1) < coverLeast)
          continue;
        const uint32_t index = static_cast<uint32_t>(covers_.size());
        covers_.push_back(c);
        coverSeen_.push_back(0);
        const int gx1 = CoverCell(c.x1, vx_, gridColumns), gy1 = CoverCell(c.y1, vy_, gridRows);
        for (int gy = CoverCell(c.y0, vy_, gridRows); gy <= gy1; ++gy)
          for (int gx = CoverCell(c.x0, vx_, gridColumns); gx <= gx1; ++gx)
            coverCells_[static_cast<size_t>(gy * gridColumns + gx)].push_back(index);
        ux0 = std::min(ux0, c.x0);
        uy0 = std::min(uy0, c.y0);
        ux1 = std::max(ux1, c.x1);
        uy1 = std::max(uy1, c.y1);
      }
    }
  }
  if (!marked) return;
  // What is left, run by run and part by part in order.
  RewriteEndedQuads([&](const DeferredRun& run, const HeldPart& part, const uint8_t* quad, size_t at) {
    const uint8_t mark = cutMarks_[at];
    if (mark == kLeaveOut || (mark == kCut && CutQuad(quad, run.layout, part, cutLists_[at]))) {
      ++quadsCovered;
      return true;
    }
    return false;
  });
}

const int* Device::SpriteCore(uint32_t id, const TextureRecord& texture, double s0, double s1, double t0, double t1) {
  const int c0 = WholeAtMost(std::min(s0, s1)), c1 = WholeAtLeast(std::max(s0, s1));
  const int r0 = WholeAtMost(std::min(t0, t1)), r1 = WholeAtLeast(std::max(t0, t1));
  if (c0 < 0 || r0 < 0 || c1 > texture.width || r1 > texture.height || c0 >= c1 || r0 >= r1) return nullptr;
  // A frame draws mostly the sprites of the frame before: their rectangles are kept.
  constexpr size_t kKeptMost = 1 << 14;
  if (coreKept_.size() > kKeptMost) coreKept_.clear();
  CoreKept& kept = coreKept_[TrimKey{id, c0, r0, c1, r1, 0}];
  if (kept.version != texture.version) {
    kept.version = texture.version;
    const size_t words = ClearWords(texture.width);
    const uint64_t* bits = texture.opaqueTexels.data();
    LargestRectangle(
        c1 - c0, r1 - r0,
        [&](int x, int y) {
          const size_t c = static_cast<size_t>(c0 + x);
          return (bits[static_cast<size_t>(r0 + y) * words + (c >> 6)] >> (c & 63)) & 1u;
        },
        kept.rect);
    kept.rect[0] += c0;
    kept.rect[2] += c0;
    kept.rect[1] += r0;
    kept.rect[3] += r0;
  }
  return kept.rect[2] > kept.rect[0] && kept.rect[3] > kept.rect[1] ? kept.rect : nullptr;
}

template <typename Replace>
void Device::RewriteEndedQuads(Replace&& replace) {
  cutBytes_.clear();
  cutBytes_.reserve(deferredBytes_.size());
  size_t order = 0;
  for (const DeferredRun& run : deferredRuns_) {
    const size_t stride = static_cast<size_t>(run.layout.stride);
    for (size_t p = run.partsBegin; p < run.partsEnd; ++p) {
      HeldPart& part = deferredParts_[p];
      const uint8_t* in = deferredBytes_.data() + part.begin;
      const size_t begin = cutBytes_.size();
      if (part.count % 6 != 0) {
        cutBytes_.insert(cutBytes_.end(), in, in + static_cast<size_t>(part.count) * stride);
      } else {
        for (int q = 0; q < part.count / 6; ++q, ++order) {
          const uint8_t* quad = in + static_cast<size_t>(q) * 6 * stride;
          if (!replace(run, part, quad, order)) cutBytes_.insert(cutBytes_.end(), quad, quad + 6 * stride);
        }
      }
      part.begin = begin;
      part.count = static_cast<int>((cutBytes_.size() - begin) / stride);
    }
  }
  deferredBytes_.swap(cutBytes_);
}

const Device::TextureRecord* Device::TrimmableTexture(const DeferredRun& run, const HeldPart& part) const {
  if (!part.texelOnPixel || !EnginePixelsDrawn() || part.count % 6 != 0 || part.texture == 0) return nullptr;
  const VertexLayout& layout = run.layout;
  if (layout.positionComponents != 2 || layout.uvOffset < 0 || layout.colorOffset < 0 || layout.uv2Offset >= 0)
    return nullptr;
  // The alpha test passes only alphas above its reference, and blending by the fragment's alpha
  // weighs an alpha of 0 as nothing: either way a fragment of alpha 0 leaves the pixel as it was.
  const PixelStates& asked = run.asked;
  if (!asked.alphaTest && !(asked.blend && asked.src == Blend::SrcAlpha && asked.dst == Blend::InvSrcAlpha))
    return nullptr;
  // The fragment's alpha is the texel's, or that times something.
  const Stage& s = run.stages[0];
  if (s.colorOp == op::Disable || run.stages[1].colorOp != op::Disable) return nullptr;
  const bool fromTexel = (s.alphaOp == op::SelectArg1 && s.alphaArg1 == arg::Texture) ||
                         (s.alphaOp == op::SelectArg2 && s.alphaArg2 == arg::Texture) ||
                         (s.alphaOp == op::Modulate && (s.alphaArg1 == arg::Texture || s.alphaArg2 == arg::Texture));
  if (!fromTexel) return nullptr;
  const auto it = textures_.find(part.texture);
  if (it == textures_.end() || it->second.clear.empty()) return nullptr;
  return &it->second;
}

long Device::FindBands(const TextureRecord& texture, int c0, int r0, int c1, int r1, int xPhase, int yPhase) {
  // The rasteriser shades pixels in blocks of 4 x 4 from the target's corner, each block a
  // triangle touches whole: bands and their sides keep to those blocks (texel edges e with e +
  // phase a multiple of 4), or a block two bands share would be shaded twice. Blocks of rows top
  // down, each joining the band above while the clear pixels the band's columns take in beside
  // the blocks' own spans stay within what another band costs (its set-up, taken as this many
  // pixels).
  constexpr long kBandCost = 96;
  constexpr int kBlock = 4;
  const auto down = [](int e, int phase) { return e - (e + phase) % kBlock; };
  const auto up = [](int e, int phase) { return (e + phase) % kBlock ? e + kBlock - (e + phase) % kBlock : e; };
  const size_t words = ClearWords(texture.width);
  bands_.clear();
  Band band{r0, r0, c1, c0 - 1};
  long shown = 0;  // the band's blocks' own spans, in pixels
  for (int top = r0; top < r1;) {
    const int bottom = std::min(r1, down(top, yPhase) + kBlock);
    int first = c1, last = c0 - 1;
    for (int r = top; r < bottom; ++r) {
      const uint64_t* row = texture.clear.data() + static_cast<size_t>(r) * words;
      const int f = FirstShown(row, c0, c1);
      if (f >= c1) continue;
      first = std::min(first, f);
      last = std::max(last, LastShown(row, f, c1));
    }
    if (first <= last) {
      first = std::max(c0, down(first, xPhase));
      last = std::min(c1, up(last + 1, xPhase)) - 1;
    }
    const long area = first <= last ? static_cast<long>(bottom - top) * (last - first + 1) : 0;
    const int left = std::min(band.left, first), right = std::max(band.right, last);
    const long joined = std::max(0, right - left + 1) * static_cast<long>(bottom - band.top);
    if (band.bottom == band.top || joined - shown - area <= kBandCost) {
      band.bottom = bottom;
      band.left = left;
      band.right = right;
      shown += area;
    } else {
      bands_.push_back(band);
      band = Band{top, bottom, first, last};
      shown = area;
    }
    top = bottom;
  }
  bands_.push_back(band);
  long kept = 0;
  size_t pieces = 0;
  for (const Band& b : bands_)
    if (b.left <= b.right) {
      kept += static_cast<long>(b.bottom - b.top) * (b.right - b.left + 1);
      ++pieces;
    }
  const long saved = static_cast<long>(c1 - c0) * (r1 - r0) - kept;
  // Bands beyond the first must pay for themselves.
  constexpr size_t kPiecesMost = 16;
  if (pieces > kPiecesMost || saved <= kBandCost * static_cast<long>(pieces > 0 ? pieces - 1 : 0)) return 0;
  return saved;
}

bool Device::TrimQuad(const uint8_t* quad, const VertexLayout& layout, uint32_t id, const TextureRecord& texture) {
  const size_t stride = static_cast<size_t>(layout.stride);
  float box[4], uv[4];
  if (!UprightQuad(quad, stride, box)) return false;
  // Each triangle costs the rasteriser a set-up, and the look costs this thread a pass over the
  // quad's rows: a small sprite is sent whole.
  constexpr float kLeastPixels = 24.0f * 24.0f;
  if ((box[2] - box[0]) * (box[3] - box[1]) < kLeastPixels) return false;
  uint32_t colour;
  std::memcpy(&colour, quad + layout.colorOffset, sizeof colour);
  for (size_t k = 1; k < 6; ++k)
    if (std::memcmp(quad + k * stride + layout.colorOffset, &colour, sizeof colour) != 0) return false;
  if (!SideCoordinates(quad, stride, layout.uvOffset, box, uv)) return false;
  // Texel edges on pixel edges, one texel a pixel, mirrored or not: each pixel centre samples the
  // centre of the texel it lies on, and a band's sides cut between texels exactly.
  const double w = texture.width, h = texture.height;
  const double s0 = uv[0] * w, s1 = uv[1] * w, t0 = uv[2] * h, t1 = uv[3] * h;
  const double width = static_cast<double>(box[2]) - box[0], height = static_cast<double>(box[3]) - box[1];
  if (std::floor(s0) != s0 || std::floor(s1) != s1 || std::floor(t0) != t0 || std::floor(t1) != t1 ||
      std::fabs(s1 - s0) != width || std::fabs(t1 - t0) != height ||
      std::floor(static_cast<double>(box[0]) + 0.5) != static_cast<double>(box[0]) + 0.5 ||
      std::floor(static_cast<double>(box[1]) + 0.5) != static_cast<double>(box[1]) + 0.5)
    return false;
  const int c0 = static_cast<int>(std::min(s0, s1)), c1 = static_cast<int>(std::max(s0, s1));
  const int r0 = static_cast<int>(std::min(t0, t1)), r1 = static_cast<int>(std::max(t0, t1));
  if (c0 < 0 || r0 < 0 || c1 > texture.width || r1 > texture.height) return false;
  // A frame draws mostly the sprites of the frame before: their bands are kept.
  constexpr size_t kKeptMost = 1 << 14, kKeptBandsMost = 1 << 16;
  if (trimKept_.size() > kKeptMost || trimBands_.size() > kKeptBandsMost) {
    trimBands_.clear();
    trimKept_.clear();
  }
  // Where the texel edges lie among the rasteriser's blocks of pixels (see FindBands).
  const auto phase = [](double v) { return static_cast<int>(((static_cast<long>(v) % 4) + 4) % 4); };
  const double x = static_cast<double>(box[0]) + 0.5, y = static_cast<double>(box[1]) + 0.5;
  const int xPhase = phase(s1 < s0 ? -(x + c1) : x - c0), yPhase = phase(t1 < t0 ? -(y + r1) : y - r0);
  TrimKept& kept = trimKept_[TrimKey{id, c0, r0, c1, r1, xPhase * 4 + yPhase}];
  if (kept.version != texture.version) {
    kept.version = texture.version;
    kept.first = trimBands_.size();
    kept.saved = FindBands(texture, c0, r0, c1, r1, xPhase, yPhase);
    if (kept.saved > 0)
      for (const Band& b : bands_)
        if (b.left <= b.right) trimBands_.push_back(b);
    kept.count = trimBands_.size() - kept.first;
  }
  if (kept.saved <= 0) return false;
  // A band's texel columns and rows as pixel edges, and the texture coordinate at each.
  const bool mirroredX = s1 < s0, mirroredY = t1 < t0;
  for (size_t i = kept.first; i < kept.first + kept.count; ++i) {
    const Band& b = trimBands_[i];
    const double tl = mirroredX ? b.right + 1 : b.left, tr = mirroredX ? b.left : b.right + 1;
    const double tt = mirroredY ? b.bottom : b.top, tb = mirroredY ? b.top : b.bottom;
    const float l = static_cast<float>(box[0] + std::fabs(tl - s0)),
                r = static_cast<float>(box[0] + std::fabs(tr - s0));
    const float t = static_cast<float>(box[1] + std::fabs(tt - t0)),
                bottom = static_cast<float>(box[1] + std::fabs(tb - t0));
    const float ul = l == box[0] ? uv[0] : static_cast<float>(tl / w),
                ur = r == box[2] ? uv[1] : static_cast<float>(tr / w);
    const float vt = t == box[1] ? uv[2] : static_cast<float>(tt / h),
                vb = bottom == box[3] ? uv[3] : static_cast<float>(tb / h);
    const float piece[4] = {l, t, r, bottom}, sides[4] = {ul, ur, vt, vb};
    AppendPiece(cutBytes_, quad, stride, layout.uvOffset, box, piece, sides);
  }
  clearPixelsLeftOut += static_cast<uint64_t>(kept.saved);
  ++quadsTrimmed;
  return true;
}

void Device::TrimClearTexels() {
  bool any = false;
  for (const DeferredRun& run : deferredRuns_)
    for (size_t p = run.partsBegin; p < run.partsEnd && !any; ++p) any = TrimmableTexture(run, deferredParts_[p]);
  if (!any) return;
  // A part's quads come in a row: its texture is looked up once.
  const HeldPart* looked = nullptr;
  const TextureRecord* texture = nullptr;
  RewriteEndedQuads([&](const DeferredRun& run, const HeldPart& part, const uint8_t* quad, size_t) {
    if (looked != &part) {
      looked = &part;
      texture = TrimmableTexture(run, part);
    }
    return texture && TrimQuad(quad, run.layout, part.texture, *texture);
  });
}

}  // namespace platform::gl
