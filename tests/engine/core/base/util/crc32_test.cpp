// Tests of the CRC-32 (no final inversion) against zlib's crc32.
#include "engine/core/base/util/crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

// Ours is zlib's CRC-32 with the final inversion left out.
uint32_t ZlibComplement(const std::string& bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  return static_cast<uint32_t>(crc) ^ 0xFFFFFFFFu;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

TEST(Crc32Test, KnownValues) {
  const num::Crc32& crc = num::Crc32::Instance();
  EXPECT_EQ(crc.OfChars("abc", false), 0xCADBBE3Du);
  EXPECT_EQ(crc.OfChars("abc", true), 0x5C7CFCB7u);
  EXPECT_EQ(crc.OfChars("ABC", false), 0x5C7CFCB7u);
  EXPECT_EQ(crc.OfChars("", false), 0xFFFFFFFFu);
  EXPECT_EQ(crc.Update(0, nullptr), 0xFFFFFFFFu);
  // The usual check value 0xCBF43926, complemented.
  EXPECT_EQ(crc.OfString("123456789", false), ~0xCBF43926u);
}

TEST(Crc32Test, MatchesZlibComplementOverTexts) {
  const num::Crc32& crc = num::Crc32::Instance();
  std::string high("\x80\xE9\xFF mixed", 9);
  std::string longText(5000, 'x');
  longText[4999] = 'y';
  const std::vector<std::string> texts = {
      "a", "Hotel", "GOAL_GROUP_3", "hello world", "MiXeD 123 _!", high, longText,
  };
  for (const std::string& t : texts) {
    SCOPED_TRACE(t.substr(0, 20));
    EXPECT_EQ(crc.OfString(t, false), ZlibComplement(t));
    EXPECT_EQ(crc.OfString(t, true), ZlibComplement(Upper(t)));
    EXPECT_EQ(crc.OfChars(t.c_str(), true), ZlibComplement(Upper(t)));
    EXPECT_EQ(crc.Update(t.size(), t.data()), ZlibComplement(t));
  }
}

// Bit by bit, straight from the definition: no table, no library.
uint32_t Reference(const unsigned char* p, size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1u) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc;
}

// Fast CRC code takes whole words at a time: every length and start
// alignment must give the same value as the definition.
TEST(Crc32Test, LargeAndMisalignedBuffersMatchTheDefinition) {
  std::vector<unsigned char> data((1u << 20) + 64);
  uint32_t x = 12345;
  for (unsigned char& b : data) {
    x = x * 1103515245u + 12345u;
    b = static_cast<unsigned char>(x >> 24);
  }
  const num::Crc32& crc = num::Crc32::Instance();
  const size_t lengths[] = {1, 3, 7, 8, 15, 16, 31, 32, 33, 255, 256, 257, 1000, 4096, 65537, 1u << 20};
  for (size_t length : lengths) {
    for (size_t offset : {0, 1, 3, 7}) {
      SCOPED_TRACE(std::to_string(length) + " bytes at offset " + std::to_string(offset));
      const unsigned char* p = data.data() + offset;
      EXPECT_EQ(crc.Update(length, p), Reference(p, length));
      if (length > 70000) continue;
      // Upper-casing works in pieces: their seams must not show.
      std::string text(reinterpret_cast<const char*>(p), length);
      for (char& c : text)
        if (c == '\0') c = 'q';
      std::string upper = Upper(text);
      EXPECT_EQ(crc.OfString(text, true),
                Reference(reinterpret_cast<const unsigned char*>(upper.data()), upper.size()));
    }
  }
}

TEST(Crc32Test, BinaryBytesAreUnsignedAndEveryValueCounts) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(num::Crc32::Instance().Update(all.size(), all.data()), ZlibComplement(all));
}

TEST(Crc32Test, UpperCasingTouchesOnlyAsciiLetters) {
  const num::Crc32& crc = num::Crc32::Instance();
  // 0xE9 and 0xC9 are é/É in Latin-1: they must stay distinct.
  EXPECT_NE(crc.OfChars("\xE9", true), crc.OfChars("\xC9", true));
  EXPECT_EQ(crc.OfChars("x1_-", true), crc.OfChars("X1_-", false));
}

TEST(Crc32Test, LongTextsAreHashedWhole) {
  // Two names that differ only after 1023 characters keep distinct keys.
  std::string a(1100, 'n'), b(1100, 'n');
  b[1050] = 'm';
  EXPECT_NE(num::Crc32::Instance().OfString(a, false), num::Crc32::Instance().OfString(b, false));
}

TEST(Crc32Test, StringStopsAtZeroLikeChars) {
  std::string withZero("key\0tail", 8);
  EXPECT_EQ(num::Crc32::Instance().OfString(withZero, false), num::Crc32::Instance().OfChars("key", false));
  EXPECT_EQ(num::Crc32::Instance().OfChars(nullptr, false), 0xFFFFFFFFu);
}

}  // namespace
