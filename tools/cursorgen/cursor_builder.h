// Builds small cursor files (".cur" and RIFF ".ani") in memory: the sample cursors, test files and seed corpora.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cursor_test {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
inline void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
inline void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

struct DibSpec {
  int width = 4;
  int height = 4;
  int bpp = 32;
  uint32_t colour = 0xFF112233;  // 32 bpp: pixel value; others: palette entry 1
  bool alpha = true;             // 32 bpp: keep the alpha byte (else 0, mask decides)
  bool maskFirstPixel = false;   // set the mask bit of the top-left pixel
};

// A DIB: header, palette, bottom-up colour rows of palette index 1 / the colour, mask rows.
inline Bytes Dib(const DibSpec& s) {
  Bytes b;
  Put32(b, 40);
  Put32(b, s.width);
  Put32(b, s.height * 2);
  Put16(b, 1);
  Put16(b, s.bpp);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  if (s.bpp <= 8) {
    const int colours = 1 << s.bpp;
    for (int i = 0; i < colours; ++i) Put32(b, i == 1 ? (s.colour & 0xFFFFFF) : 0);
  }
  const size_t stride = ((static_cast<size_t>(s.width) * s.bpp + 31) / 32) * 4;
  for (int y = 0; y < s.height; ++y) {
    Bytes row(stride, 0);
    for (int x = 0; x < s.width; ++x) {
      switch (s.bpp) {
        case 32:
          row[x * 4 + 0] = s.colour & 0xFF;
          row[x * 4 + 1] = (s.colour >> 8) & 0xFF;
          row[x * 4 + 2] = (s.colour >> 16) & 0xFF;
          row[x * 4 + 3] = s.alpha ? (s.colour >> 24) & 0xFF : 0;
          break;
        case 24:
          row[x * 3 + 0] = s.colour & 0xFF;
          row[x * 3 + 1] = (s.colour >> 8) & 0xFF;
          row[x * 3 + 2] = (s.colour >> 16) & 0xFF;
          break;
        case 8: row[x] = 1; break;
        case 4: row[x / 2] |= (x % 2) ? 0x01 : 0x10; break;
        case 1: row[x / 8] |= 0x80 >> (x % 8); break;
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  const size_t maskStride = ((static_cast<size_t>(s.width) + 31) / 32) * 4;
  for (int y = 0; y < s.height; ++y) {
    Bytes row(maskStride, 0);
    // Bottom-up: the last stored row is the top of the image.
    if (s.maskFirstPixel && y == s.height - 1) row[0] = 0x80;
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// A ".cur" file holding the given images (type 2, hot spot per image).
inline Bytes Cur(const std::vector<Bytes>& images, int hotX = 1, int hotY = 2, int type = 2) {
  Bytes b;
  Put16(b, 0);
  Put16(b, type);
  Put16(b, static_cast<uint32_t>(images.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (const Bytes& img : images) {
    const uint32_t w = img.size() >= 8 ? img[4] : 0;
    b.push_back(static_cast<uint8_t>(w));
    b.push_back(static_cast<uint8_t>(w));
    b.push_back(0);
    b.push_back(0);
    Put16(b, hotX);
    Put16(b, hotY);
    Put32(b, static_cast<uint32_t>(img.size()));
    Put32(b, offset);
    offset += static_cast<uint32_t>(img.size());
  }
  for (const Bytes& img : images) b.insert(b.end(), img.begin(), img.end());
  return b;
}

inline Bytes Chunk(const char* id, const Bytes& body) {
  Bytes b(id, id + 4);
  Put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
  return b;
}

struct AniLayout {
  int frames = 2;
  int steps = 2;  // written into the header
  int displayRate = 6;
  uint32_t flags = 1;           // 1 icon frames, 2 sequenced
  std::vector<uint32_t> rates;  // written as a 'rate' chunk when not empty
  std::vector<uint32_t> seq;    // written as a 'seq ' chunk when not empty
  int frameImages = -1;         // 'icon' chunks actually written (-1: as many as frames)
};

inline Bytes Ani(const AniLayout& s) {
  Bytes anih;
  Put32(anih, 36);
  Put32(anih, s.frames);
  Put32(anih, s.steps);
  Put32(anih, 0);
  Put32(anih, 0);
  Put32(anih, 0);
  Put32(anih, 0);
  Put32(anih, s.displayRate);
  Put32(anih, s.flags);
  Bytes body = {'A', 'C', 'O', 'N'};
  const Bytes h = Chunk("anih", anih);
  body.insert(body.end(), h.begin(), h.end());
  if (!s.rates.empty()) {
    Bytes r;
    for (uint32_t v : s.rates) Put32(r, v);
    const Bytes c = Chunk("rate", r);
    body.insert(body.end(), c.begin(), c.end());
  }
  if (!s.seq.empty()) {
    Bytes r;
    for (uint32_t v : s.seq) Put32(r, v);
    const Bytes c = Chunk("seq ", r);
    body.insert(body.end(), c.begin(), c.end());
  }
  Bytes list = {'f', 'r', 'a', 'm'};
  const int images = s.frameImages < 0 ? s.frames : s.frameImages;
  for (int i = 0; i < images; ++i) {
    DibSpec d;
    d.colour = 0xFF000000u | static_cast<uint32_t>(0x10 * (i + 1));
    const Bytes icon = Chunk("icon", Cur({Dib(d)}));
    list.insert(list.end(), icon.begin(), icon.end());
  }
  const Bytes l = Chunk("LIST", list);
  body.insert(body.end(), l.begin(), l.end());
  Bytes file = {'R', 'I', 'F', 'F'};
  Put32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

}  // namespace cursor_test
