// Table-driven CRC-32 (reflected 0x04C11DB7, not inverted at the end).
#include "engine/core/util/crc32.h"

#include <cstring>

namespace num {

Crc32& Crc32::Instance() {
  static Crc32 instance;
  return instance;
}

Crc32::Crc32() {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
    table_[i] = c;
  }
}

uint32_t Crc32::Update(size_t byteCount, const void* bytes) const {
  uint32_t crc = 0xFFFFFFFFu;
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < byteCount; ++i) crc = (crc >> 8) ^ table_[(crc ^ p[i]) & 0xFFu];
  return crc;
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
  uint32_t crc = 0xFFFFFFFFu;
  for (char ch : text) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - ('a' - 'A'));
    crc = (crc >> 8) ^ table_[(crc ^ b) & 0xFFu];
  }
  return crc;
}

}  // namespace num
