// CRC-32 (reflected 0x04C11DB7, not inverted at the end) over zlib's crc32.
#include "engine/core/base/util/crc32.h"

#include <zlib.h>

#include <cstring>

namespace num {

Crc32& Crc32::Instance() {
  static Crc32 instance;
  return instance;
}

Crc32::Crc32() = default;

// zlib keeps the register inverted between calls and at the end: its value
// over the same bytes is the complement of ours.
uint32_t Crc32::Update(size_t byteCount, const void* bytes) const {
  if (byteCount == 0) return 0xFFFFFFFFu;
  const uLong crc = crc32_z(0, static_cast<const Bytef*>(bytes), byteCount);
  return ~static_cast<uint32_t>(crc);
}

uint32_t Crc32::OfChars(const char* text, bool upperCase) const {
  if (text == nullptr) return 0xFFFFFFFFu;
  return OfString(std::string_view(text, std::strlen(text)), upperCase);
}

// The text ends at its first zero byte, as for OfChars. It is hashed whole,
// however long: a key cut to a prefix would make distinct long names collide.
uint32_t Crc32::OfString(std::string_view text, bool upperCase) const {
  size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  if (!upperCase) return Update(text.size(), text.data());
  uLong crc = 0;
  unsigned char folded[256];
  while (!text.empty()) {
    const size_t n = text.size() < sizeof(folded) ? text.size() : sizeof(folded);
    for (size_t i = 0; i < n; ++i) {
      unsigned char b = static_cast<unsigned char>(text[i]);
      if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - ('a' - 'A'));
      folded[i] = b;
    }
    crc = crc32_z(crc, folded, n);
    text.remove_prefix(n);
  }
  return ~static_cast<uint32_t>(crc);
}

}  // namespace num
