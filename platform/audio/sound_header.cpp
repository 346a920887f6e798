// Ogg page walking, Vorbis identification headers and WAV chunks, read without any decoder.
#include "platform/audio/sound_header.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace platform::sound {
namespace {

constexpr size_t kPageHeader = 27;

std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i << 24;
    for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    table[i] = r;
  }
  return table;
}

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

uint64_t Le64(const uint8_t* p) { return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32); }

struct Page {
  size_t headerSize = 0;  // the fixed header and the lacing table
  size_t bodySize = 0;
  uint64_t granule = 0;
  uint32_t serial = 0;
};

// A whole page at `at` whose checksum holds; false for anything else.
bool ReadPage(const uint8_t* d, size_t size, size_t at, Page& page) {
  if (size - at < kPageHeader || std::memcmp(d + at, "OggS", 4) != 0 || d[at + 4] != 0) return false;
  const size_t segments = d[at + 26];
  if (size - at < kPageHeader + segments) return false;
  size_t body = 0;
  for (size_t i = 0; i < segments; ++i) body += d[at + kPageHeader + i];
  if (size - at - kPageHeader - segments < body) return false;
  page.headerSize = kPageHeader + segments;
  page.bodySize = body;
  page.granule = Le64(d + at + 6);
  page.serial = Le32(d + at + 14);
  uint8_t header[kPageHeader];
  std::memcpy(header, d + at, kPageHeader);
  std::memset(header + 22, 0, 4);  // the checksum is taken with its own field zeroed
  uint32_t crc = OggCrc(header, kPageHeader);
  crc = OggCrc(d + at + kPageHeader, segments + body, crc);
  return crc == Le32(d + at + 22);
}

}  // namespace

uint32_t OggCrc(const uint8_t* bytes, size_t size, uint32_t crc) {
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[i]) & 0xFF];
  return crc;
}

bool LooksLikeOggVorbis(const void* data, size_t size) {
  const auto* d = static_cast<const uint8_t*>(data);
  if (!d || size < kPageHeader + 1 || std::memcmp(d, "OggS", 4) != 0) return false;
  const size_t at = kPageHeader + d[26];
  return d[26] > 0 && size >= at + 7 && std::memcmp(d + at, "\x01vorbis", 7) == 0;
}

bool ReadOggVorbisInfo(const void* data, size_t size, SoundInfo& info, std::string& why) {
  info = SoundInfo{};
  const auto* d = static_cast<const uint8_t*>(data);
  if (!LooksLikeOggVorbis(data, size)) {
    why = "not an Ogg Vorbis stream";
    return false;
  }
  // The three header packets, reassembled from their lacing values: a value below 255 ends a
  // packet. Only their first bytes matter here, and the identification packet's 30.
  std::string packets[3];
  int packet = 0;
  bool first = true;
  uint32_t serial = 0;
  size_t at = 0;
  uint64_t lastGranule = 0;
  bool haveSound = false;
  while (at < size) {
    Page page;
    if (!ReadPage(d, size, at, page)) {
      // A damaged page in the sound is skipped as a decoder does, finding the next page.
      if (packet < 3) break;
      const uint8_t* next = nullptr;
      for (size_t i = at + 1; i + 4 <= size && !next; ++i)
        if (std::memcmp(d + i, "OggS", 4) == 0) next = d + i;
      if (!next) break;
      at = static_cast<size_t>(next - d);
      continue;
    }
    if (first) {
      serial = page.serial;
      first = false;
    } else if (page.serial != serial) {
      break;  // a second chained stream: what the first one holds is what plays
    }
    size_t body = at + page.headerSize;
    for (size_t i = 0; i < d[at + 26]; ++i) {
      const size_t lace = d[at + kPageHeader + i];
      if (packet < 3) {
        packets[packet].append(reinterpret_cast<const char*>(d + body), std::min<size_t>(lace, 64));
        if (lace < 255) ++packet;
      }
      body += lace;
    }
    // Pages before the last header packet ends carry no sound position (theirs is 0).
    if (packet >= 3 && page.granule != ~uint64_t{0}) {
      lastGranule = page.granule;
      haveSound = true;
    }
    at += page.headerSize + page.bodySize;
  }
  if (packet < 3) {
    why = "Ogg stream without its three Vorbis headers (cut short or damaged)";
    return false;
  }
  const std::string& id = packets[0];
  if (id.size() < 30 || id.compare(0, 7, "\x01vorbis") != 0 ||
      Le32(reinterpret_cast<const uint8_t*>(id.data()) + 7) != 0) {
    why = "Ogg stream is not Vorbis";
    return false;
  }
  const auto* idb = reinterpret_cast<const uint8_t*>(id.data());
  info.channels = idb[11];
  info.rate = Le32(idb + 12);
  if (info.channels == 0 || info.rate == 0 || (idb[29] & 1) == 0) {
    why = "Vorbis identification header is invalid";
    return false;
  }
  if (packets[1].compare(0, 7, "\x03vorbis") != 0 || packets[2].compare(0, 7, "\x05vorbis") != 0) {
    why = "Vorbis comment or setup header is missing";
    return false;
  }
  if (!haveSound || lastGranule == 0) {
    why = "no samples in the sound data";
    return false;
  }
  info.frames = lastGranule;
  return true;
}

namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The WAV's "fmt " and "data" chunks (offset of the body, size as declared); false without both.
bool FindWavChunks(const uint8_t* d, size_t size, size_t& fmt, uint32_t& fmtSize, size_t& dataAt, uint32_t& dataSize) {
  if (size < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) return false;
  fmt = dataAt = 0;
  size_t at = 12;
  while (size - at >= 8) {
    const uint32_t chunk = Le32(d + at + 4);
    if (std::memcmp(d + at, "fmt ", 4) == 0 && fmt == 0) {
      fmt = at + 8;
      fmtSize = chunk;
    } else if (std::memcmp(d + at, "data", 4) == 0) {
      dataAt = at + 8;
      dataSize = chunk;
      break;  // sound comes after its format; what follows the data does not matter
    }
    const uint64_t next = at + 8 + static_cast<uint64_t>(chunk) + (chunk & 1);
    if (next > size) break;
    at = static_cast<size_t>(next);
  }
  return fmt != 0 && dataAt != 0 && fmtSize >= 16 && fmt + 16 <= size;
}

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Where the chunks of a WAV file begin: after "RIFF", its size and "WAVE", or after a bare "WAVE",
// which SDL's loader takes as well. Zero for anything else.
size_t WavChunksStart(const uint8_t* d, size_t size) {
  if (!d || size < 4) return 0;
  if (std::memcmp(d, "WAVE", 4) == 0) return 4;
  if (size >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WAVE", 4) == 0) return 12;
  return 0;
}

}  // namespace

std::vector<uint8_t> WavFittedToItsBytes(const void* data, size_t size) {
  const auto* d = static_cast<const uint8_t*>(data);
  const size_t start = WavChunksStart(d, size);
  if (start == 0) return {};
  std::vector<uint8_t> fitted;
  const auto change = [&](size_t at, uint32_t value) {
    if (fitted.empty()) fitted.assign(d, d + size);
    PutLe32(fitted.data() + at, value);
  };
  const uint64_t riffHeld = size - 8;
  if (start == 12 && Le32(d + 4) > riffHeld) change(4, static_cast<uint32_t>(std::min<uint64_t>(riffHeld, UINT32_MAX)));
  size_t at = start;
  while (size - at >= 8) {
    const uint32_t chunk = Le32(d + at + 4);
    const uint64_t held = size - at - 8;
    if (chunk > held) {
      change(at + 4, static_cast<uint32_t>(held));  // the last chunk there is: the file ends inside it
      break;
    }
    at += 8 + chunk + (chunk & 1);
    if (at > size) break;
  }
  return fitted;
}

bool WavRateRefused(const void* data, size_t size, std::string& why) {
  const auto* d = static_cast<const uint8_t*>(data);
  const size_t start = WavChunksStart(d, size);
  if (start == 0) return false;
  for (size_t at = start; size - at >= 8;) {
    const uint32_t chunk = Le32(d + at + 4);
    if (std::memcmp(d + at, "fmt ", 4) == 0) {
      if (chunk < 8 || size - at - 8 < 8) return false;  // no rate to judge; the decoder refuses it
      const uint32_t rate = Le32(d + at + 12);
      if (rate >= kMinWavRate && rate <= kMaxWavRate) return false;
      why = "WAV sample rate " + std::to_string(rate) + " lies outside " + std::to_string(kMinWavRate) + ".." +
            std::to_string(kMaxWavRate);
      return true;
    }
    const uint64_t next = at + 8 + static_cast<uint64_t>(chunk) + (chunk & 1);
    if (next > size) break;
    at = static_cast<size_t>(next);
  }
  return false;
}

bool LooksLikePcmWav(const void* data, size_t size) {
  const auto* d = static_cast<const uint8_t*>(data);
  size_t fmt = 0, dataAt = 0;
  uint32_t fmtSize = 0, dataSize = 0;
  if (!d || !FindWavChunks(d, size, fmt, fmtSize, dataAt, dataSize)) return false;
  const uint16_t tag = Le16(d + fmt);
  const uint16_t bits = Le16(d + fmt + 14);
  return tag == 1 && (bits == 8 || bits == 16);
}

bool ReadPcmWavInfo(const void* data, size_t size, SoundInfo& info, std::string& why) {
  info = SoundInfo{};
  const auto* d = static_cast<const uint8_t*>(data);
  size_t fmt = 0, dataAt = 0;
  uint32_t fmtSize = 0, dataSize = 0;
  if (!LooksLikePcmWav(data, size) || !FindWavChunks(d, size, fmt, fmtSize, dataAt, dataSize)) {
    why = "not a PCM WAV file";
    return false;
  }
  info.channels = Le16(d + fmt + 2);
  info.rate = Le32(d + fmt + 4);
  const uint16_t bits = Le16(d + fmt + 14);
  const uint64_t frameBytes = static_cast<uint64_t>(info.channels) * (bits / 8);
  if (info.channels == 0 || info.rate == 0) {
    why = "WAV format chunk is invalid";
    return false;
  }
  // A file cut inside its data keeps the whole frames it holds.
  const uint64_t held = std::min<uint64_t>(dataSize, size - std::min(size, dataAt));
  info.frames = held / frameBytes;
  if (info.frames == 0) {
    why = "no samples in the sound data";
    return false;
  }
  return true;
}

}  // namespace platform::sound
