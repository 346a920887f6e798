// CRC-32 of bytes and texts: the key of goal groups and high-score records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace num {

// The reflected CRC-32 of polynomial 0x04C11DB7 with the register starting at
// 0xFFFFFFFF and no final inversion: the complement of zlib's crc32, which
// computes it. Keys stored in profiles and sent to the score server depend on
// this exact form.
class Crc32 {
 public:
  static Crc32& Instance();
  Crc32();

  // No bytes give 0xFFFFFFFF.
  uint32_t Update(size_t byteCount, const void* bytes) const;
  // The text up to its first zero byte; upperCase folds a..z only.
  uint32_t OfChars(const char* text, bool upperCase) const;
  uint32_t OfString(std::string_view text, bool upperCase) const;
};

}  // namespace num
