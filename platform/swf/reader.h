// Bounds-checked reading of SWF's little-endian bytes and bit fields: reading past the end
// gives zeros and marks the reader failed, so callers check once per record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/swf/swf_types.h"

namespace swf {

// Walks a byte buffer it does not own, serving whole bytes, bit fields packed from the highest bit
// down, and the records built from them. Byte reads and the record readers first drop any unread
// bits through Align, while UBits and SBits carry on inside the current byte, so the order of
// calls decides where a field starts. A short read ends in Fail, which moves to the end so that
// later reads find nothing either. The buffer must outlive the reader.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Failed() const { return failed_; }
  size_t Pos() const { return pos_; }
  size_t Size() const { return size_; }
  size_t Left() const { return failed_ ? 0 : size_ - pos_; }
  const uint8_t* Here() const { return data_ + pos_; }

  bool Skip(size_t n) {
    Align();
    // Comparing with what is left, not pos_ + n with size_, keeps a huge n from wrapping round;
    // pos_ never exceeds size_.
    if (n > size_ - pos_) return Fail();
    pos_ += n;
    return true;
  }
  uint8_t U8() {
    Align();
    if (pos_ >= size_) return Fail(), 0;
    return data_[pos_++];
  }
  uint16_t U16() {
    // The low byte gets its own statement because C++ does not fix which side of | is evaluated
    // first.
    const uint16_t lo = U8();
    return static_cast<uint16_t>(lo | (U8() << 8));
  }
  int16_t S16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() {
    const uint32_t lo = U16();
    return lo | (static_cast<uint32_t>(U16()) << 16);
  }
  float Fixed8() { return S16() / 256.0f; }

  uint32_t UBits(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      if (bitsLeft_ == 0) {
        if (pos_ >= size_) return Fail(), 0;
        bitByte_ = data_[pos_++];
        bitsLeft_ = 8;
      }
      --bitsLeft_;
      v = (v << 1) | ((bitByte_ >> bitsLeft_) & 1u);
    }
    return v;
  }
  int32_t SBits(int n) {
    if (n <= 0) return 0;
    const uint32_t v = UBits(n);
    // Copies the sign bit upwards: the 5-bit value 11110 (30) becomes -2. At 32 bits there is
    // nothing to extend, and the shift would be undefined.
    if (n < 32 && (v & (1u << (n - 1)))) return static_cast<int32_t>(v | (~0u << n));
    return static_cast<int32_t>(v);
  }
  // 16.16 fixed point in n bits.
  float FBits(int n) { return SBits(n) / 65536.0f; }
  void Align() { bitsLeft_ = 0; }

  std::string String() {
    Align();
    std::string s;
    while (pos_ < size_ && data_[pos_] != 0) s.push_back(static_cast<char>(data_[pos_++]));
    if (pos_ >= size_) return Fail(), s;
    ++pos_;
    return s;
  }

  Rect ReadRect() {
    Align();
    const int n = static_cast<int>(UBits(5));
    Rect r;
    r.xMin = static_cast<float>(SBits(n));
    r.xMax = static_cast<float>(SBits(n));
    r.yMin = static_cast<float>(SBits(n));
    r.yMax = static_cast<float>(SBits(n));
    Align();
    return r;
  }
  Matrix ReadMatrix() {
    Align();
    Matrix m;
    // Scale and rotation each sit behind a flag bit and keep Matrix's defaults when absent; the
    // translation has no flag and is read every time.
    if (UBits(1)) {
      const int n = static_cast<int>(UBits(5));
      m.a = FBits(n);
      m.d = FBits(n);
    }
    if (UBits(1)) {
      const int n = static_cast<int>(UBits(5));
      m.c = FBits(n);  // RotateSkew0: x into y
      m.b = FBits(n);  // RotateSkew1: y into x
    }
    const int n = static_cast<int>(UBits(5));
    m.tx = static_cast<float>(SBits(n));
    m.ty = static_cast<float>(SBits(n));
    Align();
    return m;
  }
  CxForm ReadCxForm(bool withAlpha) {
    Align();
    CxForm cx;
    // The add flag comes first, yet the multipliers are stored before the addends. A multiplier of
    // 256 means 1.0.
    const bool hasAdd = UBits(1) != 0;
    const bool hasMult = UBits(1) != 0;
    const int n = static_cast<int>(UBits(4));
    if (hasMult) {
      cx.mr = SBits(n) / 256.0f;
      cx.mg = SBits(n) / 256.0f;
      cx.mb = SBits(n) / 256.0f;
      if (withAlpha) cx.ma = SBits(n) / 256.0f;
    }
    if (hasAdd) {
      cx.ar = static_cast<float>(SBits(n));
      cx.ag = static_cast<float>(SBits(n));
      cx.ab = static_cast<float>(SBits(n));
      if (withAlpha) cx.aa = static_cast<float>(SBits(n));
    }
    Align();
    return cx;
  }
  Rgba ReadRgb() {
    Rgba c;
    c.r = U8();
    c.g = U8();
    c.b = U8();
    return c;
  }
  Rgba ReadRgba() {
    Rgba c = ReadRgb();
    c.a = U8();
    return c;
  }

 private:
  bool Fail() {
    failed_ = true;
    pos_ = size_;
    // Without this, UBits could still hand out bits of the last byte after a failure.
    bitsLeft_ = 0;
    return false;
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  uint8_t bitByte_ = 0;
  int bitsLeft_ = 0;
  bool failed_ = false;
};

}  // namespace swf
