// How vertices reach GL: draws at once through the stream buffers, and held runs as indexed pieces.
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

void Device::Draw(const void* vertices, int vertexCount, const VertexLayout& layout, Primitive kind,
                  const uint16_t* indices, int indexCount) {
  DrawRange(vertices, 0, vertexCount, layout, kind, indices, indexCount);
}

namespace {

// Direct3D's ARGB colour as GL's RGBA bytes, for GL without BGRA vertex arrays.
void SwizzleColours(uint8_t* base, int count, const VertexLayout& layout) {
  for (int i = 0; i < count; ++i) {
    uint8_t* at = base + static_cast<size_t>(i) * layout.stride + layout.colorOffset;
    uint32_t c;
    std::memcpy(&c, at, 4);
    at[0] = static_cast<uint8_t>(c >> 16);
    at[1] = static_cast<uint8_t>(c >> 8);
    at[2] = static_cast<uint8_t>(c);
    at[3] = static_cast<uint8_t>(c >> 24);
  }
}
}  // namespace

void Device::Upload(uint32_t target, size_t& capacity, size_t bytes, const void* data) {
  // The software rasteriser gives each new storage a fresh allocation, cleared page by page,
  // before the copy: storage that only grows makes an upload the copy alone.
  if (bytes + kStreamOffset > capacity) {
    capacity = std::max({bytes + kStreamOffset, capacity * 2, size_t{64} << 10});
    g_fn.BufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  }
  // With the driver's own thread, Mesa copies a write of a few KiB into the thread's queue and goes
  // on; a longer one waits until the thread is idle and runs the calls queued before it on this
  // thread (a run's draws, set up and binned here instead of there).
  constexpr size_t kPiece = 4096;
  const auto* bytesIn = static_cast<const uint8_t*>(data);
  for (size_t at = 0; at < bytes; at += kPiece)
    g_fn.BufferSubData(target, static_cast<GLintptr>(kStreamOffset + at),
                       static_cast<GLsizeiptr>(std::min(kPiece, bytes - at)), bytesIn + at);
}

void Device::StreamVertices(const uint8_t* base, int vertexCount, const VertexLayout& layout) {
  const size_t bytes = static_cast<size_t>(vertexCount) * static_cast<size_t>(layout.stride);
  verticesSent += static_cast<uint64_t>(vertexCount);
  const bool swizzle = !info_.bgraVertexColors;
  if (swizzle) {
    staging_.assign(base, base + bytes);
    SwizzleColours(staging_.data(), vertexCount, layout);
    base = staging_.data();
  }
  BindStream(GL_ARRAY_BUFFER, vertexBuffer_);
  Upload(GL_ARRAY_BUFFER, vertexCapacity_, bytes, base);
  // The pointers name the buffer, not its storage: they stay right across uploads of one layout.
  const bool same = arraysValid_ && SameLayout(arraysLayout_, layout) && arraysUnits_[0] == unitEnabled_[0] &&
                    arraysUnits_[1] == unitEnabled_[1];
  if (!same) {
    const auto at = [](int offset) {
      return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset) + kStreamOffset);
    };
    glVertexPointer(layout.positionComponents, GL_FLOAT, layout.stride, at(0));
    glEnableClientState(GL_COLOR_ARRAY);
    if (swizzle)
      glColorPointer(4, GL_UNSIGNED_BYTE, layout.stride, at(layout.colorOffset));
    else
      glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, layout.stride, at(layout.colorOffset));
    for (int u = 0; u < kStages; ++u) {
      const int offset = u == 0 ? layout.uvOffset : (layout.uv2Offset >= 0 ? layout.uv2Offset : layout.uvOffset);
      g_fn.ClientActiveTexture(GL_TEXTURE0 + u);
      if (unitEnabled_[u] && offset >= 0) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, layout.stride, at(offset));
      } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      }
    }
    g_fn.ClientActiveTexture(GL_TEXTURE0);
    arraysValid_ = true;
    arraysLayout_ = layout;
    arraysUnits_[0] = unitEnabled_[0];
    arraysUnits_[1] = unitEnabled_[1];
  }
}

// The stream buffers stay bound from one flush to the next (a run of sprites that each bind a
// texture of their own is one upload and one draw apiece); InvalidateState unbinds them for
// whatever draws from client memory next.
void Device::BindStream(uint32_t target, uint32_t buffer) {
  uint32_t& bound = target == GL_ARRAY_BUFFER ? boundArray_ : boundElements_;
  if (bound == buffer) return;
  g_fn.BindBuffer(target, buffer);
  bound = buffer;
}

void Device::DrawStreamed(Primitive kind, int first, int vertexCount, const uint16_t* indices, int indexCount,
                          bool paired) {
  MakePendingClear();
  if (!indices && kind == Primitive::Triangles && vertexCount <= (1 << 16)) {
    // A plain list goes by index too, so that the rasteriser never pairs its triangles.
    const int whole = vertexCount - vertexCount % 3;
    if (whole == 0) return;
    if (plainIndices_.size() < static_cast<size_t>(whole) + 3) plainIndices_.resize(static_cast<size_t>(whole) + 3);
    for (int i = 0; i < whole; ++i) plainIndices_[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
    size_t count = static_cast<size_t>(whole);
    PadLastPiece(plainIndices_.data(), count);
    indices = plainIndices_.data();
    indexCount = static_cast<int>(count);
    paired = false;
  }
  if (indices) {
    BindStream(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    Upload(GL_ELEMENT_ARRAY_BUFFER, indexCapacity_, static_cast<size_t>(indexCount) * 2, indices);
    const auto draw = [&](int start, int count) {
      glDrawElements(PrimitiveToGl(kind), count, GL_UNSIGNED_SHORT,
                     reinterpret_cast<const void*>(static_cast<uintptr_t>(start) * sizeof(uint16_t) + kStreamOffset));
      ++drawCalls;
    };
    if (kind != Primitive::Triangles) {
      draw(0, indexCount);
    } else {
      const int chunk = paired ? kPairedChunk : kSingleChunk;
      for (int done = 0; done < indexCount; done += chunk) {
        const int count = std::min(chunk, indexCount - done);
        if (!paired && count % 6 == 0) {
          // An even number of triangles (a caller's own indices): the last one on its own.
          draw(done, count - 3);
          draw(done + count - 3, 3);
        } else {
          draw(done, count);
        }
      }
    }
  } else if (kind == Primitive::Triangles) {
    // Longer than indices reach: pieces of whole triangles, drawn in order, put down the same pixels.
    for (int done = 0; done < vertexCount; done += kSingleChunk) {
      const int count = std::min(kSingleChunk, vertexCount - done);
      const int alone = count % 6 == 0 ? 3 : 0;
      glDrawArrays(GL_TRIANGLES, first + done, count - alone);
      if (alone) glDrawArrays(GL_TRIANGLES, first + done + count - alone, alone);
      drawCalls += alone ? 2 : 1;
    }
  } else {
    glDrawArrays(PrimitiveToGl(kind), first, vertexCount);
    ++drawCalls;
  }
}

void Device::DrawRange(const void* vertices, int first, int vertexCount, const VertexLayout& layout, Primitive kind,
                       const uint16_t* indices, int indexCount) {
  if (!context_ || !vertices || vertexCount <= 0 || first < 0) return;
  if (indices && indexCount <= 0) return;
  if (backdrop_.recording) {
    const auto* from = static_cast<const uint8_t*>(vertices);
    const size_t stride = static_cast<size_t>(layout.stride);
    // Indices count from the array's start.
    if (indices)
      RecordDraw(kRecordDraw | static_cast<uint32_t>(kind) << 8, from, (first + vertexCount) * stride, layout, indices,
                 indexCount, nullptr);
    else
      RecordDraw(kRecordDraw | static_cast<uint32_t>(kind) << 8, from + first * stride, vertexCount * stride, layout,
                 nullptr, 0, nullptr);
  }
  Flush();
  ApplyStages(RunFacts{});
  ApplyPixelStates(RunFacts{});
  ApplyProjection(layout.positionComponents == 3);
  const auto* base = static_cast<const uint8_t*>(vertices);
  if (indices) {
    // Indices count from the array's start: the whole array goes up.
    StreamVertices(base, first + vertexCount, layout);
    DrawStreamed(kind, 0, 0, indices, indexCount, false);
  } else {
    StreamVertices(base + static_cast<size_t>(first) * layout.stride, vertexCount, layout);
    DrawStreamed(kind, 0, vertexCount, nullptr, 0, false);
  }
}

namespace {
// The engine's common vertex carries z and rhw after x and y, which a pre-transformed draw never
// reads: a held run of it goes up without them, x, y, colour, u, v. Every byte sent is copied on
// this thread into the driver's upload buffer, and a quad's four corners are most of a run.
constexpr VertexLayout kPackedScreenLayout{20, 2, 8, 12, -1};

// The held run's triangles as vertices and indices (see Device::ShareCorners), into outputs sized
// for the worst case; the number of vertices and of indices written. Stride is a compile-time
// constant for the engine's common vertex, so that each comparison is a few fixed-size loads;
// with kPack, that vertex is written as kPackedScreenLayout. Corners are compared whole, as they
// came, so packing changes which corners are shared in nothing.
template <size_t kStride, bool kPack = false>
std::pair<size_t, size_t> IndexTriangles(const uint8_t* in, int vertexCount, size_t runtimeStride, bool pairs,
                                         size_t colourOffset, uint8_t* vertices, uint16_t* indices, uint32_t& colours) {
  static_assert(!kPack || kStride == 28, "only the common vertex is packed");
  uint32_t all = 0xFFFFFFFFu;
  const size_t stride = kStride ? kStride : runtimeStride;
  const auto same = [stride](const uint8_t* a, const uint8_t* b) {
    // The position first: most corners differ there.
    if (std::memcmp(a, b, 8) != 0) return false;
    return kStride ? std::memcmp(a + 8, b + 8, kStride - 8) == 0 : std::memcmp(a + 8, b + 8, stride - 8) == 0;
  };
  const auto put = [stride, vertices](size_t at, const uint8_t* v) {
    if (kPack) {
      uint8_t* out = vertices + at * static_cast<size_t>(kPackedScreenLayout.stride);
      std::memcpy(out, v, 8);
      std::memcpy(out + 8, v + 16, 12);
    } else {
      std::memcpy(vertices + at * stride, v, stride);
    }
  };
  size_t vertexOut = 0, indexOut = 0;
  uint16_t previous[3] = {0, 0, 0};
  // The corners of the triangle before as they came in, each equal to the vertex it named.
  const uint8_t* previousIn[3] = {nullptr, nullptr, nullptr};
  bool havePrevious = false;
  // The rasteriser takes the triangles of each piece two by two and draws a pair whose corners
  // lie on an upright rectangle as one rectangle, with the attributes of one triangle's corners
  // only: a pair is either a quad whose two triangles share two whole corners, or a triangle with
  // a zero-area one that puts down no pixel. Whether the last triangle sent waits for its partner:
  bool open = false;
  const int whole = vertexCount - vertexCount % 3;
  for (int t = 0; t < vertexCount; t += 3) {
    const int corners = t < whole ? 3 : vertexCount - t;
    uint16_t current[3] = {0, 0, 0};
    const uint8_t* currentIn[3] = {nullptr, nullptr, nullptr};
    int repeated = 0;
    for (int k = 0; k < corners; ++k) {
      const uint8_t* v = in + static_cast<size_t>(t + k) * stride;
      int found = -1;
      for (int j = 0; j < 3 && havePrevious && found < 0; ++j)
        if (same(previousIn[j], v)) found = previous[j];
      if (found < 0) {
        found = static_cast<int>(vertexOut);
        put(vertexOut, v);
        uint32_t colour;
        std::memcpy(&colour, v + colourOffset, sizeof colour);
        all &= colour;
        ++vertexOut;
      } else {
        ++repeated;
      }
      current[k] = static_cast<uint16_t>(found);
      currentIn[k] = v;
    }
    if (pairs) {
      if (open && corners == 3 && repeated == 2) {
        open = false;
      } else {
        if (open) {
          indices[indexOut] = indices[indexOut + 1] = indices[indexOut + 2] = previous[0];
          indexOut += 3;
        }
        open = corners == 3;
      }
    }
    for (int k = 0; k < corners; ++k) indices[indexOut++] = current[k];
    std::copy(current, current + 3, previous);
    std::copy(currentIn, currentIn + 3, previousIn);
    havePrevious = corners == 3;
  }
  if (open) {
    indices[indexOut] = indices[indexOut + 1] = indices[indexOut + 2] = previous[0];
    indexOut += 3;
  }
  colours = all;
  return {vertexOut, indexOut};
}
}  // namespace

void Device::PadLastPiece(uint16_t* indices, size_t& count) {
  const size_t last = count % static_cast<size_t>(kSingleChunk);
  if (count == 0 || count % 3 != 0 || last % 6 != 0 || last == 0) return;
  indices[count] = indices[count + 1] = indices[count + 2] = indices[count - 1];
  count += 3;
}

uint32_t Device::ColourAnd(const uint8_t* vertices, int vertexCount, const VertexLayout& layout) {
  if (layout.colorOffset < 0 || layout.colorOffset + 4 > layout.stride) return 0;
  uint32_t all = 0xFFFFFFFFu;
  for (int i = 0; i < vertexCount; ++i) {
    uint32_t colour;
    std::memcpy(&colour, vertices + static_cast<size_t>(i) * layout.stride + layout.colorOffset, sizeof colour);
    all &= colour;
  }
  return all;
}

bool Device::ShareCorners(const uint8_t* in, int vertexCount, bool pairs, uint32_t& colours) {
  constexpr int kIndexRange = 1 << 16;
  const size_t stride = static_cast<size_t>(pendingLayout_.stride);
  if (vertexCount < 6 || vertexCount > kIndexRange || stride < 8 || pendingLayout_.colorOffset < 0 ||
      pendingLayout_.colorOffset + 4 > pendingLayout_.stride)
    return false;
  const size_t colourOffset = static_cast<size_t>(pendingLayout_.colorOffset);
  // At most every vertex once, and every triangle beside a zero-area one. The buffers only grow:
  // growing a vector clears what it adds, on every flush.
  if (shared_.size() < static_cast<size_t>(vertexCount) * stride)
    shared_.resize(static_cast<size_t>(vertexCount) * stride);
  if (sharedIndices_.size() < static_cast<size_t>(vertexCount) * 2 + 3)
    sharedIndices_.resize(static_cast<size_t>(vertexCount) * 2 + 3);
  const bool pack = SameLayout(pendingLayout_, kScreenLayout);
  const auto [vertices, indices] = pack ? IndexTriangles<28, true>(in, vertexCount, stride, pairs, colourOffset,
                                                                   shared_.data(), sharedIndices_.data(), colours)
                                   : stride == 28 ? IndexTriangles<28>(in, vertexCount, stride, pairs, colourOffset,
                                                                       shared_.data(), sharedIndices_.data(), colours)
                                                  : IndexTriangles<0>(in, vertexCount, stride, pairs, colourOffset,
                                                                      shared_.data(), sharedIndices_.data(), colours);
  sharedLayout_ = pack ? kPackedScreenLayout : pendingLayout_;
  sharedVertexCount_ = vertices;
  sharedIndexCount_ = indices;
  if (!pairs) PadLastPiece(sharedIndices_.data(), sharedIndexCount_);
  return true;
}

}  // namespace platform::gl
