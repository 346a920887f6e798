// Shared by the GL device's own files alone: GL entry points, limits, state mapping and texel arithmetic.
#pragma once

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gl/gl_device.h"

namespace platform::gl::detail {

// Entry points above OpenGL 1.1 are resolved per context through SDL.
struct GlFunctions {
  PFNGLACTIVETEXTUREPROC ActiveTexture = nullptr;
  PFNGLCLIENTACTIVETEXTUREARBPROC ClientActiveTexture = nullptr;
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
  // Copies between framebuffers (OpenGL 3.0, ARB_framebuffer_object or EXT_framebuffer_blit);
  // absent, no backdrop is kept.
  PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
  // Assembly fragment programs (ARB_fragment_program), for drawing a backdrop's copy back only.
  PFNGLGENPROGRAMSARBPROC GenPrograms = nullptr;
  PFNGLBINDPROGRAMARBPROC BindProgram = nullptr;
  PFNGLPROGRAMSTRINGARBPROC ProgramString = nullptr;
  PFNGLDELETEPROGRAMSARBPROC DeletePrograms = nullptr;
  PFNGLGENBUFFERSPROC GenBuffers = nullptr;
  PFNGLDELETEBUFFERSPROC DeleteBuffers = nullptr;
  PFNGLBINDBUFFERPROC BindBuffer = nullptr;
  PFNGLBUFFERDATAPROC BufferData = nullptr;
  PFNGLBUFFERSUBDATAPROC BufferSubData = nullptr;
  // Fences (OpenGL 3.2 or ARB_sync); absent, a frame waits with glFinish instead.
  PFNGLFENCESYNCPROC FenceSync = nullptr;
  PFNGLCLIENTWAITSYNCPROC ClientWaitSync = nullptr;
  PFNGLDELETESYNCPROC DeleteSync = nullptr;
};
inline GlFunctions g_fn;

// Where the stream buffers' contents start. With the driver's own thread (see
// PrepareWindowAttributes), Mesa makes a longer write to a buffer's very start wait until its
// thread has run every call before it (and Upload keeps each write short for the same reason).
constexpr size_t kStreamOffset = 64;

// Triangle lists go in indexed pieces of at most 1,023 indices, the software rasteriser's own
// pieces (it spends about twice as much time per vertex on much longer lists). In a piece of whole
// triangle pairs (a multiple of six indices) it draws each pair whose corners lie on an upright
// rectangle as one rectangle, at about two thirds of the cost, but from one triangle's corners
// only, and samples a filtered texture there with coarser rounding. Only the held runs of
// unfiltered textures come in such pieces, with their pairs made for it (see ShareCorners); every
// other piece holds an odd number of triangles, which it takes one by one.
constexpr int kPairedChunk = 1020, kSingleChunk = 1023;

// What a backdrop's record holds, call by call.
constexpr uint32_t kRecordClear = 1, kRecordDraw = 2, kRecordQueue = 3;
// A record past this size is not worth comparing: a backdrop is a frame's ground, not its whole.
constexpr size_t kBackdropRecordLimit = size_t{4} << 20;

template <typename T>
bool Load(T& fn, const char* name, const char* fallback = nullptr) {
  fn = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
  if (!fn && fallback) fn = reinterpret_cast<T>(SDL_GL_GetProcAddress(fallback));
  return fn != nullptr;
}

inline GLenum BlendToGl(Blend b) {
  switch (b) {
    case Blend::Zero: return GL_ZERO;
    case Blend::One: return GL_ONE;
    case Blend::SrcColor: return GL_SRC_COLOR;
    case Blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha: return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha: return GL_DST_ALPHA;
    case Blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor: return GL_DST_COLOR;
    case Blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
  }
  return GL_SRC_ALPHA;
}

inline GLenum PrimitiveToGl(Primitive p) {
  switch (p) {
    case Primitive::Points: return GL_POINTS;
    case Primitive::Lines: return GL_LINES;
    case Primitive::LineStrip: return GL_LINE_STRIP;
    case Primitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    case Primitive::TriangleFan: return GL_TRIANGLE_FAN;
    case Primitive::Triangles: break;
  }
  return GL_TRIANGLES;
}

inline GLenum ArgToGl(uint32_t a) {
  switch (a) {
    case arg::Diffuse: return GL_PRIMARY_COLOR;
    case arg::Current: return GL_PREVIOUS;
    case arg::TFactor: return GL_CONSTANT;
    default: return GL_TEXTURE;
  }
}

// One combiner (colour or alpha) of a unit, following the Direct3D operation.
inline void SetCombiner(bool alpha, uint32_t operation, uint32_t a1, uint32_t a2) {
  const GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
  const GLenum src0 = alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB;
  const GLenum src1 = alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB;
  const GLenum src2 = alpha ? GL_SRC2_ALPHA : GL_SRC2_RGB;
  const GLenum opnd0 = alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB;
  const GLenum opnd1 = alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB;
  const GLenum opnd2 = alpha ? GL_OPERAND2_ALPHA : GL_OPERAND2_RGB;
  const GLint operand = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
  GLint mode = GL_MODULATE;
  GLenum s0 = ArgToGl(a1), s1 = ArgToGl(a2);
  switch (operation) {
    case op::SelectArg1: mode = GL_REPLACE; break;
    case op::SelectArg2:
      mode = GL_REPLACE;
      s0 = ArgToGl(a2);
      break;
    case op::Add: mode = GL_ADD; break;
    case op::BlendCurrentAlpha: mode = GL_INTERPOLATE; break;
    case op::Modulate: break;
    default:  // an alpha stage left disabled under an enabled colour stage passes alpha through
      mode = GL_REPLACE;
      s0 = GL_PREVIOUS;
      break;
  }
  glTexEnvi(GL_TEXTURE_ENV, combine, mode);
  glTexEnvi(GL_TEXTURE_ENV, src0, static_cast<GLint>(s0));
  glTexEnvi(GL_TEXTURE_ENV, opnd0, operand);
  glTexEnvi(GL_TEXTURE_ENV, src1, static_cast<GLint>(s1));
  glTexEnvi(GL_TEXTURE_ENV, opnd1, operand);
  glTexEnvi(GL_TEXTURE_ENV, src2, GL_PREVIOUS);
  glTexEnvi(GL_TEXTURE_ENV, opnd2, GL_SRC_ALPHA);
}

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// What the alphas of texels show: whether any is 0, and the smallest other (256: none).
struct AlphaRange {
  bool clear = false;
  bool full = false;  // some alpha is 255
  uint32_t leastVisible = 256;
  bool Opaque() const { return !clear && leastVisible == 255; }
};
inline AlphaRange Alphas(const uint32_t* pixels, size_t count) {
  AlphaRange r;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t a = pixels[i] >> 24;
    if (a == 0)
      r.clear = true;
    else if (a < r.leastVisible)
      r.leastVisible = a;
    if (a == 0xFFu) r.full = true;
    if (r.clear && r.full && r.leastVisible == 1) break;  // nothing more to learn
  }
  return r;
}

// The largest rectangle of width x height cells that opaque(x, y) all answer true for (columns
// box[0] .. box[2] - 1, rows box[1] .. box[3] - 1; empty where there is none): each row's counts of
// opaque cells straight above and in it, and for each the widest span of columns at least that
// high, found with a stack of rising counts.
template <typename Opaque>
inline void LargestRectangle(int width, int height, Opaque&& opaque, int box[4]) {
  box[0] = box[1] = box[2] = box[3] = 0;
  std::vector<int> heights(static_cast<size_t>(width) + 1, 0), rising;
  rising.reserve(heights.size());
  long best = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      heights[static_cast<size_t>(x)] = opaque(x, y) ? heights[static_cast<size_t>(x)] + 1 : 0;
    rising.clear();
    for (int x = 0; x <= width; ++x) {
      const int h = heights[static_cast<size_t>(x)];  // the last is 0 and empties the stack
      while (!rising.empty() && heights[static_cast<size_t>(rising.back())] >= h) {
        const int top = heights[static_cast<size_t>(rising.back())];
        rising.pop_back();
        const int left = rising.empty() ? 0 : rising.back() + 1;
        const long area = static_cast<long>(top) * (x - left);
        if (area > best) {
          best = area;
          box[0] = left;
          box[1] = y + 1 - top;
          box[2] = x;
          box[3] = y + 1;
        }
      }
      rising.push_back(x);
    }
  }
}

// The largest rectangle of opaque texels of an image.
inline void OpaqueBox(const uint32_t* pixels, int width, int height, int box[4]) {
  LargestRectangle(
      width, height,
      [&](int x, int y) {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] >> 24 == 0xFFu;
      },
      box);
}

inline size_t ClearWords(int width) { return (static_cast<size_t>(width) + 63) / 64; }

// Marks in a texture's bits of one alpha (rows of ClearWords(textureWidth) words) which texels of a
// rectangle of it, from (x, y), have that alpha.
inline void MarkAlpha(std::vector<uint64_t>& bits, int textureWidth, int x, int y, int width, int height,
                      const uint32_t* pixels, uint32_t alpha) {
  const size_t words = ClearWords(textureWidth);
  for (int j = 0; j < height; ++j) {
    uint64_t* row = bits.data() + static_cast<size_t>(y + j) * words;
    const uint32_t* in = pixels + static_cast<size_t>(j) * static_cast<size_t>(width);
    for (int i = 0; i < width; ++i) {
      const int c = x + i;
      const uint64_t bit = uint64_t{1} << (c & 63);
      if (in[i] >> 24 == alpha)
        row[c >> 6] |= bit;
      else
        row[c >> 6] &= ~bit;
    }
  }
}

// The first column from `from` to `to` - 1 of a row of clear bits whose texel is not known clear
// (`to` where there is none), and the last (from - 1 where there is none).
inline int FirstShown(const uint64_t* row, int from, int to) {
  for (int w = from >> 6; w << 6 < to; ++w) {
    uint64_t shown = ~row[w];
    if (w == from >> 6) shown &= ~uint64_t{0} << (from & 63);
    if (shown) return std::min(to, (w << 6) + __builtin_ctzll(shown));
  }
  return to;
}
inline int LastShown(const uint64_t* row, int from, int to) {
  for (int w = (to - 1) >> 6; w >= 0 && (w << 6) + 63 >= from; --w) {
    uint64_t shown = ~row[w];
    if (w == (to - 1) >> 6 && (to & 63) != 0) shown &= ~uint64_t{0} >> (64 - (to & 63));
    if (shown) return std::max(from - 1, (w << 6) + 63 - __builtin_clzll(shown));
  }
  return from - 1;
}

// Pixel centres lie on whole coordinates. A rasteriser snaps corners to a grid finer than a
// sixteenth of a pixel: a centre that far inside a box is surely drawn by it, and none further
// than that outside it is, whatever the snapping and the rule for centres on an edge.
inline constexpr float kEdgeMargin = 1.0f / 16.0f;

// The box round count vertices' positions (left, top, right, bottom); false where one is not a
// number.
inline bool VertexBox(const uint8_t* at, int count, size_t stride, float box[4]) {
  box[0] = box[1] = FLT_MAX;
  box[2] = box[3] = -FLT_MAX;
  for (int k = 0; k < count; ++k, at += stride) {
    float xy[2];
    std::memcpy(xy, at, sizeof xy);
    if (!std::isfinite(xy[0]) || !std::isfinite(xy[1])) return false;
    box[0] = std::min(box[0], xy[0]);
    box[1] = std::min(box[1], xy[1]);
    box[2] = std::max(box[2], xy[0]);
    box[3] = std::max(box[3], xy[1]);
  }
  return true;
}

// The corners of a quad's two triangles (six vertices) as its box, when together they fill an
// upright rectangle: four corners on two x and two y values, the triangles sharing a diagonal.
inline bool UprightQuad(const uint8_t* quad, size_t stride, float box[4]) {
  float x[6], y[6];
  for (size_t k = 0; k < 6; ++k) {
    std::memcpy(&x[k], quad + k * stride, sizeof(float));
    std::memcpy(&y[k], quad + k * stride + sizeof(float), sizeof(float));
    if (!std::isfinite(x[k]) || !std::isfinite(y[k])) return false;
  }
  const float left = *std::min_element(x, x + 6), right = *std::max_element(x, x + 6);
  const float top = *std::min_element(y, y + 6), bottom = *std::max_element(y, y + 6);
  if (!(left < right && top < bottom)) return false;
  // Each corner of each triangle is a corner of the box, and each triangle has three of them.
  int corner[6];
  for (size_t k = 0; k < 6; ++k) {
    if ((x[k] != left && x[k] != right) || (y[k] != top && y[k] != bottom)) return false;
    corner[k] = (x[k] == right ? 1 : 0) | (y[k] == bottom ? 2 : 0);
  }
  const auto mask = [&](int t) {
    const int m = (1 << corner[t]) | (1 << corner[t + 1]) | (1 << corner[t + 2]);
    return __builtin_popcount(static_cast<unsigned>(m)) == 3 ? m : 0;
  };
  const int a = mask(0), b = mask(3);
  // Two three-corner triangles fill the box when together they have all four corners and the
  // two they share lie on a diagonal (corners 0 and 3, or 1 and 2).
  if (!a || !b || (a | b) != 0xF) return false;
  const int shared = a & b;
  if (shared != 0x9 && shared != 0x6) return false;
  box[0] = left;
  box[1] = top;
  box[2] = right;
  box[3] = bottom;
  return true;
}

// Bits first..last (inclusive) of a row of 64-bit words: all set (test) or set them.
inline bool RowAllSet(const uint64_t* row, int first, int last) {
  for (int w = first >> 6; w <= last >> 6; ++w) {
    const int lo = std::max(first, w << 6) & 63, hi = std::min(last, (w << 6) + 63) & 63;
    const uint64_t bits = (hi == 63 ? ~uint64_t{0} : ((uint64_t{1} << (hi + 1)) - 1)) & (~uint64_t{0} << lo);
    if ((row[w] & bits) != bits) return false;
  }
  return true;
}
inline void RowSet(uint64_t* row, int first, int last) {
  for (int w = first >> 6; w <= last >> 6; ++w) {
    const int lo = std::max(first, w << 6) & 63, hi = std::min(last, (w << 6) + 63) & 63;
    row[w] |= (hi == 63 ? ~uint64_t{0} : ((uint64_t{1} << (hi + 1)) - 1)) & (~uint64_t{0} << lo);
  }
}

// Whether two layouts place every field alike.
inline bool SameLayout(const VertexLayout& a, const VertexLayout& b) {
  return a.stride == b.stride && a.positionComponents == b.positionComponents && a.colorOffset == b.colorOffset &&
         a.uvOffset == b.uvOffset && a.uv2Offset == b.uv2Offset;
}

// Puts into out the pieces (each l, t, r, b), where one meets the rectangle l .. r by t .. b, the
// parts of it beside the rectangle: above, below, left and right.
template <typename Piece, typename T>
void CutAround(const std::vector<Piece>& pieces, T l, T t, T r, T b, std::vector<Piece>& out) {
  out.clear();
  for (const Piece& p : pieces) {
    if (p.r <= l || p.l >= r || p.b <= t || p.t >= b) {
      out.push_back(p);
      continue;
    }
    const T mt = std::max(p.t, t), mb = std::min(p.b, b);
    if (p.t < t) out.push_back(Piece{p.l, p.t, p.r, t});
    if (p.b > b) out.push_back(Piece{p.l, b, p.r, p.b});
    if (p.l < l) out.push_back(Piece{p.l, mt, l, mb});
    if (p.r > r) out.push_back(Piece{r, mt, p.r, mb});
  }
}

// Covers are kept by the cells of a grid this many pixels a side.
inline constexpr int kCoverCell = 64;

}  // namespace platform::gl::detail
