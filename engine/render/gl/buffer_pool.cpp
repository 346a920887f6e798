// Round-robin pools of vertex and index buffers that pre-transformed draws copy into.
#include "engine/render/gl/buffer_pool.h"

#include <cstring>

#include "engine/render/graphics.h"

// Hands out vertex and index buffers by element count, so that a draw can copy its data into
// memory owned by the pools. A request picks the smallest set with room to spare and takes that
// set's next buffer in turn. The buffers of a set are slices of one block, which the set owns and
// the buffers only point into. A returned pointer therefore lasts until DestroyBufferSets, and its
// contents until the turn comes round again.
GraphicsBuffer::~GraphicsBuffer() = default;

GlVertexBuffer::GlVertexBuffer(uint32_t cap, uint32_t str, uint32_t format) : vertexFormat(format) {
  capacity = cap;
  stride = str;
  byteSize = cap * str;
}

void GlVertexBuffer::Fill(const void* data, uint32_t count) {
  // The product is taken in 64 bits so that a huge count can't wrap and pass the test. Data that
  // doesn't fit is not copied at all, and the old contents stay.
  if (!storage_ || !data || static_cast<uint64_t>(count) * stride > byteSize) return;
  std::memcpy(storage_, data, static_cast<size_t>(count) * stride);
}

GlIndexBuffer::GlIndexBuffer(uint32_t cap) {
  capacity = cap;
  stride = 2;
  // Indices are 16 bits wide: 32 of them fill 64 bytes, and a Fill of 33 is refused.
  byteSize = cap * 2;
}

void GlIndexBuffer::Fill(const void* data, uint32_t count) {
  if (!storage_ || !data || static_cast<uint64_t>(count) * stride > byteSize) return;
  std::memcpy(storage_, data, static_cast<size_t>(count) * stride);
}

GraphicsBufferSet::~GraphicsBufferSet() = default;

GraphicsBuffer* GraphicsBufferSet::Next() {
  if (buffers.empty()) return nullptr;
  // The counter runs on and the remainder picks the slot: in a set of 30, the 31st call returns
  // the first buffer again.
  GraphicsBuffer* b = buffers[nextUse % buffers.size()].get();
  ++nextUse;
  return b;
}

GlVBSet::GlVBSet(uint32_t count, uint32_t cap, uint32_t stride, uint32_t format) {
  capacity = cap;
  arena_.reset(new uint8_t[static_cast<size_t>(count) * cap * stride]);
  for (uint32_t i = 0; i < count; ++i) {
    buffers.push_back(std::make_unique<GlVertexBuffer>(cap, stride, format));
    // Place multiplies by the stride, so the constructor must have set it already. In a set of
    // capacity 128, buffer 2 starts at element 256.
    buffers.back()->Place(arena_.get(), i * cap);
  }
}

GlIBSet::GlIBSet(uint32_t count, uint32_t cap) {
  capacity = cap;
  arena_.reset(new uint8_t[static_cast<size_t>(count) * cap * 2]);
  for (uint32_t i = 0; i < count; ++i) {
    buffers.push_back(std::make_unique<GlIndexBuffer>(cap));
    buffers.back()->Place(arena_.get(), i * cap);
  }
}

namespace {
// The first set whose capacity exceeds the count (a count equal to a capacity goes higher).
GraphicsBuffer* Choose(std::vector<std::unique_ptr<GraphicsBufferSet>>& sets, uint32_t count) {
  for (auto& set : sets)
    if (set->capacity > count) return set->Next();
  return nullptr;
}
}  // namespace

GlVertexBuffer* BufferPools::GetVertexBuffer(uint32_t count) {
  if (vertexSets_.empty()) {
    const uint32_t stride = sizeof(ScreenVertex);
    // Choose stops at the first fit, so the sets must stay in rising order of capacity. A count of
    // 31 gets the first set and 32 the second; 65536 or more gets null, which callers must handle.
    vertexSets_.push_back(std::make_unique<GlVBSet>(30, 32, stride, kFvfScreenVertex));
    vertexSets_.push_back(std::make_unique<GlVBSet>(10, 128, stride, kFvfScreenVertex));
    vertexSets_.push_back(std::make_unique<GlVBSet>(5, 1024, stride, kFvfScreenVertex));
    vertexSets_.push_back(std::make_unique<GlVBSet>(2, 65536, stride, kFvfScreenVertex));
  }
  return static_cast<GlVertexBuffer*>(Choose(vertexSets_, count));
}

GlIndexBuffer* BufferPools::GetIndexBuffer(uint32_t count) {
  if (indexSets_.empty()) {
    indexSets_.push_back(std::make_unique<GlIBSet>(30, 32));
    indexSets_.push_back(std::make_unique<GlIBSet>(5, 1024));
    indexSets_.push_back(std::make_unique<GlIBSet>(5, 65536));
  }
  // The cast holds because only GlIBSet objects, filled with GlIndexBuffer, go into this list.
  return static_cast<GlIndexBuffer*>(Choose(indexSets_, count));
}

void BufferPools::DestroyBufferSets() {
  // All buffers handed out earlier dangle after this; the next request builds the sets anew.
  vertexSets_.clear();
  indexSets_.clear();
}
