// Round-robin pools of vertex and index buffers that pre-transformed draws copy into.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// A buffer of `capacity` elements; Fill copies the caller's elements in (discarding the old).
class GraphicsBuffer {
 public:
  virtual ~GraphicsBuffer();
  virtual void Fill(const void* data, uint32_t count) = 0;
  const uint8_t* Data() const { return storage_; }
  bool HasStorage() const { return storage_ != nullptr; }
  // The buffers of a set are slices of one block: its start and this slice's first element.
  const uint8_t* ArenaBase() const { return arena_; }
  uint32_t FirstElement() const { return first_; }
  void Place(uint8_t* arena, uint32_t first) {
    arena_ = arena;
    first_ = first;
    storage_ = arena + static_cast<size_t>(first) * stride;
  }

  uint32_t byteSize = 0;
  uint32_t capacity = 0;
  uint32_t stride = 0;

 protected:
  uint8_t* storage_ = nullptr;  // the GL draw reads client memory
  uint8_t* arena_ = nullptr;
  uint32_t first_ = 0;
};

class GlVertexBuffer : public GraphicsBuffer {
 public:
  GlVertexBuffer(uint32_t capacity, uint32_t stride, uint32_t vertexFormat);
  void Fill(const void* data, uint32_t count) override;
  uint32_t vertexFormat = 0;
};

class GlIndexBuffer : public GraphicsBuffer {
 public:
  explicit GlIndexBuffer(uint32_t capacity);
  void Fill(const void* data, uint32_t count) override;
};

class GraphicsBufferSet {
 public:
  virtual ~GraphicsBufferSet();
  // The set's next buffer in turn, or null when the set has none.
  GraphicsBuffer* Next();

  std::vector<std::unique_ptr<GraphicsBuffer>> buffers;
  uint32_t nextUse = 0;
  uint32_t capacity = 0;

 protected:
  // Left uninitialised: a draw reads only what its Fill wrote, and the largest sets' pages
  // that no draw reaches then never take memory.
  std::unique_ptr<uint8_t[]> arena_;
};

class GlVBSet : public GraphicsBufferSet {
 public:
  GlVBSet(uint32_t count, uint32_t capacity, uint32_t stride, uint32_t vertexFormat);
};

class GlIBSet : public GraphicsBufferSet {
 public:
  GlIBSet(uint32_t count, uint32_t capacity);
};

// The pools: made on first use, in the fixed order of sizes below.
class BufferPools {
 public:
  GlVertexBuffer* GetVertexBuffer(uint32_t count);
  GlIndexBuffer* GetIndexBuffer(uint32_t count);
  void DestroyBufferSets();
  const std::vector<std::unique_ptr<GraphicsBufferSet>>& VertexSets() const { return vertexSets_; }
  const std::vector<std::unique_ptr<GraphicsBufferSet>>& IndexSets() const { return indexSets_; }

 private:
  std::vector<std::unique_ptr<GraphicsBufferSet>> vertexSets_;
  std::vector<std::unique_ptr<GraphicsBufferSet>> indexSets_;
};
