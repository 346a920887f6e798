// Test helpers that damage Ogg files as a broken encoder or disk would, keeping every page's
// checksum right so that only the damage itself is seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio/sound_header.h"

namespace ogg_test {

struct PageSpan {
  size_t at = 0;      // offset of "OggS"
  size_t header = 0;  // fixed header and lacing table
  size_t body = 0;
};

inline std::vector<PageSpan> Pages(const std::vector<uint8_t>& d) {
  std::vector<PageSpan> pages;
  size_t at = 0;
  while (at + 27 <= d.size() && std::memcmp(&d[at], "OggS", 4) == 0) {
    PageSpan p;
    p.at = at;
    p.header = 27 + d[at + 26];
    for (size_t i = 0; i < d[at + 26]; ++i) p.body += d[at + 27 + i];
    pages.push_back(p);
    at += p.header + p.body;
  }
  return pages;
}

// Recomputes the checksum of every page.
inline void Reseal(std::vector<uint8_t>& d) {
  for (const PageSpan& p : Pages(d)) {
    std::memset(&d[p.at + 22], 0, 4);
    const uint32_t crc = platform::sound::OggCrc(&d[p.at], p.header + p.body);
    for (int i = 0; i < 4; ++i) d[p.at + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
  }
}

// Offset of the first occurrence of a byte string, or SIZE_MAX.
inline size_t Find(const std::vector<uint8_t>& d, const char* what, size_t n) {
  for (size_t i = 0; i + n <= d.size(); ++i)
    if (std::memcmp(&d[i], what, n) == 0) return i;
  return SIZE_MAX;
}

// The setup header's codebooks overwritten: every page still whole and sealed, so the file
// passes a look at its pages, but no decoder can build its codebooks.
inline std::vector<uint8_t> WithBrokenSetup(std::vector<uint8_t> d) {
  const size_t setup = Find(d, "\x05vorbis", 7);
  if (setup == SIZE_MAX) return {};
  for (size_t i = setup + 7; i < setup + 40 && i < d.size(); ++i) d[i] = 0xA5;
  Reseal(d);
  return d;
}

}  // namespace ogg_test
