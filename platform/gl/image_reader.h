// Bounds-checked little-endian reading over a byte buffer, shared by our own decoders.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::gl {

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }
  uint8_t U8(size_t offset) const { return Has(offset, 1) ? data_[offset] : 0; }
  uint16_t U16(size_t offset) const {
    return Has(offset, 2) ? static_cast<uint16_t>(data_[offset] | (data_[offset + 1] << 8)) : 0;
  }
  uint32_t U32(size_t offset) const {
    return Has(offset, 4)
               ? static_cast<uint32_t>(data_[offset]) | (static_cast<uint32_t>(data_[offset + 1]) << 8) |
                     (static_cast<uint32_t>(data_[offset + 2]) << 16) | (static_cast<uint32_t>(data_[offset + 3]) << 24)
               : 0;
  }
  const uint8_t* At(size_t offset) const { return data_ + offset; }
  size_t Size() const { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

// Expands a channel of `bits` bits to 8 bits.
inline uint32_t ExpandBits(uint32_t value, int bits) {
  if (bits <= 0) return 0;
  if (bits >= 8) return value >> (bits - 8);
  const uint32_t max = (1u << bits) - 1;
  return (value * 255 + max / 2) / max;
}

// Extracts the channel under a bit mask and scales it to 8 bits.
inline uint32_t MaskChannel(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  int bits = 0;
  while (shift + bits < 32 && ((mask >> (shift + bits)) & 1)) ++bits;
  return ExpandBits((pixel & mask) >> shift, bits);
}

}  // namespace platform::gl
