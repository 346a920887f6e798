/*
 * Turns plain values into SWF tags and joins them into a movie. BitWriter packs bit fields from
 * the high bit down, and its byte-sized writes first pad a partial byte, which lets bit records
 * and little-endian integers share one body. The tag functions fill such a body and pass it to
 * Tag, which puts the code and length in front; the action functions return bare bytes for
 * DoAction to wrap. Movie comes last, since its header needs the size of the finished body. Ids,
 * depths and frame counts are written as given.
 */
#include "tools/swfgen/swf_writer.h"

#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace swfgen {

// Writes the low `count` bits of value, highest first, so Bits(5, 3) gives 101. Between calls acc_
// holds the used_ (0 to 7) bits that do not yet fill a byte; higher bits of value are ignored.
void BitWriter::Bits(uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    acc_ = static_cast<uint8_t>((acc_ << 1) | ((value >> i) & 1u));
    if (++used_ == 8) {
      data_.push_back(acc_);
      acc_ = 0;
      used_ = 0;
    }
  }
}
// Two's complement cut to `count` bits: -3 in 3 bits is 101. The count must be at least
// SignedBits(value), or the sign is lost.
void BitWriter::SBits(int32_t value, int count) { Bits(static_cast<uint32_t>(value), count); }
void BitWriter::Align() {
  // Pads with zeros at the low end. On a byte boundary it does nothing, so repeated calls add no
  // bytes.
  if (used_ > 0) Bits(0, 8 - used_);
}
void BitWriter::U8(uint32_t v) {
  Align();
  data_.push_back(static_cast<uint8_t>(v));
}
void BitWriter::U16(uint32_t v) {
  U8(v & 0xFF);
  U8((v >> 8) & 0xFF);
}
void BitWriter::U32(uint32_t v) {
  U16(v & 0xFFFF);
  U16(v >> 16);
}
void BitWriter::Str(const std::string& s) {
  for (char c : s) U8(static_cast<uint8_t>(c));
  U8(0);
}
void BitWriter::Append(const Bytes& b) {
  Align();
  data_.insert(data_.end(), b.begin(), b.end());
}

// Finds the smallest n with -2^(n-1) <= v < 2^(n-1), sign bit included: 0 and -1 need 1 bit, 1
// needs 2, 500 needs 10. The limit of 32 keeps the shift in range.
int SignedBits(int32_t v) {
  int n = 1;
  while (n < 32 && (v < -(1 << (n - 1)) || v >= (1 << (n - 1)))) ++n;
  return n;
}

// The four values share one width, so the largest decides it. For 0, 3200, 0, 2400 that is 13
// bits: 5 + 4 x 13 = 57 bits, padded to 8 bytes. Both x values come before the y values, and the
// 5-bit width field allows at most 31.
void WriteRect(BitWriter& w, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  int n = 1;
  for (int32_t v : {x0, x1, y0, y1}) n = std::max(n, SignedBits(v));
  w.Align();
  w.Bits(static_cast<uint32_t>(n), 5);
  for (int32_t v : {x0, x1, y0, y1}) w.SBits(v, n);
  w.Align();
}

void WriteMatrix(BitWriter& w, double sx, double sy, int32_t tx, int32_t ty) {
  w.Align();
  // A scale of exactly 1 on both axes is left out, which readers take as 1.0.
  const bool scale = sx != 1.0 || sy != 1.0;
  w.Bits(scale ? 1 : 0, 1);
  if (scale) {
    const int32_t a = static_cast<int32_t>(std::lround(sx * 65536)), d = static_cast<int32_t>(std::lround(sy * 65536));
    const int n = std::max(SignedBits(a), SignedBits(d));
    w.Bits(static_cast<uint32_t>(n), 5);
    w.SBits(a, n);
    w.SBits(d, n);
  }
  // No rotation or skew.
  w.Bits(0, 1);
  const int n = std::max(SignedBits(tx), SignedBits(ty));
  w.Bits(static_cast<uint32_t>(n), 5);
  w.SBits(tx, n);
  w.SBits(ty, n);
  w.Align();
}

// Both flags are set, so multipliers and added terms are present even when neutral. The width
// field has 4 bits, so a term must fit in 15 bits (-16384 to 16383); 256 takes 10.
void WriteCxForm(BitWriter& w, int mr, int mg, int mb, int ma, int ar, int ag, int ab, int aa, bool withAlpha) {
  w.Align();
  w.Bits(1, 1);
  w.Bits(1, 1);
  int n = 1;
  for (int v : {mr, mg, mb, ma, ar, ag, ab, aa}) n = std::max(n, SignedBits(v));
  w.Bits(static_cast<uint32_t>(n), 4);
  w.SBits(mr, n);
  w.SBits(mg, n);
  w.SBits(mb, n);
  if (withAlpha) w.SBits(ma, n);
  w.SBits(ar, n);
  w.SBits(ag, n);
  w.SBits(ab, n);
  if (withAlpha) w.SBits(aa, n);
  w.Align();
}

// The short header packs the code above a 6-bit length, so an empty tag of code 1 is 0x0040.
// Length 0x3F marks the long form with a 32-bit length after it, which is why a body of exactly 63
// bytes cannot be short.
Bytes Tag(int code, const Bytes& body, bool forceLong) {
  BitWriter w;
  if (body.size() < 0x3F && !forceLong) {
    w.U16(static_cast<uint32_t>(code << 6) | static_cast<uint32_t>(body.size()));
  } else {
    w.U16(static_cast<uint32_t>(code << 6) | 0x3F);
    w.U32(static_cast<uint32_t>(body.size()));
  }
  w.Append(body);
  return w.Data();
}

// Runs clockwise on screen, as y points down, which keeps the inside on the right where
// DefineShape puts the fill. The offsets sum to zero, closing the path.
std::vector<Edge> RectEdges(int32_t width, int32_t height) {
  return {{false, 0, 0, width, 0}, {false, 0, 0, 0, height}, {false, 0, 0, -width, 0}, {false, 0, 0, 0, -height}};
}

std::vector<Edge> CircleEdges(int32_t r) {
  // Eight quadratic arcs; each control point sits on the tangent lines' crossing.
  std::vector<Edge> edges;
  const double k = std::tan(M_PI / 8);
  double px = r, py = 0;
  int32_t ix = r, iy = 0;
  for (int i = 1; i <= 8; ++i) {
    const double a0 = (i - 1) * M_PI / 4, a1 = i * M_PI / 4;
    const double cx = r * (std::cos(a0) - k * std::sin(a0)), cy = r * (std::sin(a0) + k * std::cos(a0));
    const double ax = r * std::cos(a1), ay = r * std::sin(a1);
    const int32_t icx = static_cast<int32_t>(std::lround(cx)), icy = static_cast<int32_t>(std::lround(cy));
    const int32_t iax = static_cast<int32_t>(std::lround(ax)), iay = static_cast<int32_t>(std::lround(ay));
    // Offsets are taken between rounded points, so rounding errors do not add up and the last arc
    // ends back at (r, 0). With r = 500 the first arc has control (500, 207) and anchor (354,
    // 354), giving 0, 207, -146, 147.
    edges.push_back({true, icx - ix, icy - iy, iax - icx, iay - icy});
    ix = iax;
    iy = iay;
    px = ax;
    py = ay;
  }
  (void)px;
  (void)py;
  return edges;
}

Bytes DefineShape(const ShapeSpec& s) {
  const bool alpha = s.tagCode >= 32;
  BitWriter w;
  w.U16(static_cast<uint32_t>(s.id));
  // Bounds: generous, from the path's extremes.
  int32_t x = s.x, y = s.y, x0 = x, x1 = x, y0 = y, y1 = y;
  // A quadratic curve stays within the hull of its three points, so including control points can
  // make the box too large but not cut the path.
  for (const Edge& e : s.edges) {
    if (e.curve) {
      x0 = std::min(x0, x + e.cx), x1 = std::max(x1, x + e.cx);
      y0 = std::min(y0, y + e.cy), y1 = std::max(y1, y + e.cy);
      x += e.cx, y += e.cy;
    }
    x += e.dx, y += e.dy;
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  WriteRect(w, x0, x1, y0, y1);
  w.U8(1);  // one fill style
  if (s.bitmapId >= 0) {
    w.U8(s.clipped ? 0x41 : 0x40);
    w.U16(static_cast<uint32_t>(s.bitmapId));
    WriteMatrix(w, s.bitmapScale, s.bitmapScale, s.bitmapX, s.bitmapY);
  } else {
    w.U8(0);
    w.U8(s.fill.r), w.U8(s.fill.g), w.U8(s.fill.b);
    if (alpha) w.U8(s.fill.a);
  }
  if (s.lineWidth > 0) {
    w.U8(1);
    w.U16(static_cast<uint32_t>(s.lineWidth));
    w.U8(s.line.r), w.U8(s.line.g), w.U8(s.line.b);
    if (alpha) w.U8(s.line.a);
  } else {
    w.U8(0);
  }
  // One index bit is enough for style 0 (none) or 1. The style values written below depend on
  // these widths.
  w.Bits(1, 4);  // fill bits
  w.Bits(1, 4);  // line bits
  // Move to the start with fill 1 on the right-hand side and the line style.
  w.Bits(0, 1);
  // Flags of a style-change record: move, right-hand fill, and line style if there is one. The
  // values must follow in that same order.
  w.Bits(0x01 | 0x04 | (s.lineWidth > 0 ? 0x08 : 0), 5);
  const int n = std::max(SignedBits(s.x), SignedBits(s.y));
  w.Bits(static_cast<uint32_t>(n), 5);
  w.SBits(s.x, n);
  w.SBits(s.y, n);
  w.Bits(1, 1);  // fill style 1
  if (s.lineWidth > 0) w.Bits(1, 1);
  for (const Edge& e : s.edges) {
    w.Bits(1, 1);
    if (e.curve) {
      w.Bits(0, 1);
      // The file stores the width minus 2 in 4 bits, so 2 is the minimum and 17 the maximum,
      // limiting an offset to -65536..65535.
      int m = 2;
      for (int32_t v : {e.cx, e.cy, e.dx, e.dy}) m = std::max(m, SignedBits(v));
      w.Bits(static_cast<uint32_t>(m - 2), 4);
      for (int32_t v : {e.cx, e.cy, e.dx, e.dy}) w.SBits(v, m);
    } else {
      w.Bits(1, 1);
      const int m = std::max({2, SignedBits(e.dx), SignedBits(e.dy)});
      w.Bits(static_cast<uint32_t>(m - 2), 4);
      w.Bits(1, 1);  // general line
      w.SBits(e.dx, m);
      w.SBits(e.dy, m);
    }
  }
  // A non-edge record with no flags set ends the path; Data() pads the last byte.
  w.Bits(0, 6);  // end of shape
  return Tag(s.tagCode, w.Data());
}

static Bytes Deflate(const Bytes& in) {
  // An upper bound on the output, so one call has room; compress2 then puts the real length in
  // len.
  uLongf len = compressBound(static_cast<uLong>(in.size()));
  Bytes out(len);
  compress2(out.data(), &len, in.data(), static_cast<uLong>(in.size()), 9);
  out.resize(len);
  return out;
}

Bytes DefineBitsLossless(int id, int width, int height, const std::vector<uint32_t>& argb, bool withAlpha) {
  Bytes raw;
  for (uint32_t p : argb) {
    const uint32_t a = withAlpha ? (p >> 24) : 255;
    // Colours with alpha are stored premultiplied: 200 at alpha 128 becomes 200 * 128 / 255 = 100.
    auto pm = [&](uint32_t c) { return withAlpha ? c * a / 255 : c; };
    raw.push_back(static_cast<uint8_t>(a));
    raw.push_back(static_cast<uint8_t>(pm((p >> 16) & 0xFF)));
    raw.push_back(static_cast<uint8_t>(pm((p >> 8) & 0xFF)));
    raw.push_back(static_cast<uint8_t>(pm(p & 0xFF)));
  }
  BitWriter w;
  w.U16(static_cast<uint32_t>(id));
  w.U8(5);
  w.U16(static_cast<uint32_t>(width));
  w.U16(static_cast<uint32_t>(height));
  w.Append(Deflate(raw));
  return Tag(withAlpha ? 36 : 20, w.Data(), true);
}

Bytes DefineBitsJpeg2(int id, int width, int height, const std::vector<uint32_t>& argb, int quality) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  // Starting from null and 0 makes libjpeg allocate the buffer itself. The caller owns it, and mem
  // and memSize are final once jpeg_finish_compress has run.
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  jpeg_mem_dest(&c, &mem, &memSize);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = argb[static_cast<size_t>(y) * width + x];
      row[x * 3] = static_cast<uint8_t>(p >> 16);
      row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(p);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  BitWriter w;
  w.U16(static_cast<uint32_t>(id));
  w.Append(Bytes(mem, mem + memSize));
  std::free(mem);
  return Tag(21, w.Data(), true);
}

// The flags tell the reader which optional fields follow, so the writes below must keep their
// order. Move without a character changes what is at the depth; move with one replaces it. The
// colour tint of an existing object gives 0x01 | 0x08 = 0x09.
Bytes PlaceObject2(const Place& p) {
  BitWriter w;
  uint32_t flags = 0;
  if (p.move) flags |= 0x01;
  if (p.characterId >= 0) flags |= 0x02;
  if (p.hasMatrix) flags |= 0x04;
  if (p.hasCxForm) flags |= 0x08;
  if (p.clipDepth > 0) flags |= 0x40;
  w.U8(flags);
  w.U16(static_cast<uint32_t>(p.depth));
  if (p.characterId >= 0) w.U16(static_cast<uint32_t>(p.characterId));
  if (p.hasMatrix) WriteMatrix(w, p.sx, p.sy, p.tx, p.ty);
  if (p.hasCxForm) WriteCxForm(w, p.cx[0], p.cx[1], p.cx[2], p.cx[3], p.cx[4], p.cx[5], p.cx[6], p.cx[7], true);
  if (p.clipDepth > 0) w.U16(static_cast<uint32_t>(p.clipDepth));
  return Tag(26, w.Data());
}

Bytes RemoveObject2(int depth) {
  BitWriter w;
  w.U16(static_cast<uint32_t>(depth));
  return Tag(28, w.Data());
}
Bytes ShowFrame() { return Tag(1, {}); }
Bytes End() { return Tag(0, {}); }
Bytes FrameLabel(const std::string& label) {
  BitWriter w;
  w.Str(label);
  return Tag(43, w.Data());
}
Bytes SetBackgroundColor(Color c) { return Tag(9, {c.r, c.g, c.b}); }
// The closing End is added here, so `tags` must not bring its own, and `frames` should equal its
// ShowFrame count.
Bytes DefineSprite(int id, int frames, const Bytes& tags) {
  BitWriter w;
  w.U16(static_cast<uint32_t>(id));
  w.U16(static_cast<uint32_t>(frames));
  w.Append(tags);
  w.Append(End());
  return Tag(39, w.Data(), true);
}

// Action codes below 0x80 stand alone; the higher ones carry a 16-bit length.
Bytes ActionStop() { return {0x07}; }
Bytes ActionPlay() { return {0x06}; }
Bytes ActionGotoFrame(int frame) {
  return {0x81, 2, 0, static_cast<uint8_t>(frame & 0xFF), static_cast<uint8_t>(frame >> 8)};
}
Bytes ActionGotoLabel(const std::string& label) {
  BitWriter w;
  w.U8(0x8C);
  w.U16(static_cast<uint32_t>(label.size() + 1));
  w.Str(label);
  return w.Data();
}
// The length counts both terminating zeros: "FSCommand:hello" and "world" give 15 + 5 + 2 = 22.
Bytes ActionGetUrl(const std::string& url, const std::string& target) {
  BitWriter w;
  w.U8(0x83);
  w.U16(static_cast<uint32_t>(url.size() + target.size() + 2));
  w.Str(url);
  w.Str(target);
  return w.Data();
}
Bytes DoAction(const Bytes& actions) {
  Bytes body = actions;
  body.push_back(0);
  return Tag(12, body);
}

Bytes DefineSoundPcm16(int id, int rateIndex, const std::vector<int16_t>& samples) {
  BitWriter w;
  w.U16(static_cast<uint32_t>(id));
  // With rateIndex 2 (22 kHz) this is 48 + 8 + 2 = 58. The index has two bits, so it must be 0 to
  // 3.
  w.U8(static_cast<uint32_t>((3 << 4) | (rateIndex << 2) | 2));  // uncompressed LE, 16-bit, mono
  w.U32(static_cast<uint32_t>(samples.size()));
  for (int16_t s : samples) w.U16(static_cast<uint16_t>(s));
  return Tag(14, w.Data(), true);
}
Bytes StartSound(int id, bool stop) {
  BitWriter w;
  w.U16(static_cast<uint32_t>(id));
  w.U8(stop ? 0x20 : 0);
  return Tag(15, w.Data());
}

Bytes Movie(int32_t width, int32_t height, double fps, int frames, const Bytes& tags, bool compressed, int version) {
  BitWriter body;
  WriteRect(body, 0, width, 0, height);
  // Frame rate as 8.8 fixed point: 12 becomes 3072.
  body.U16(static_cast<uint32_t>(std::lround(fps * 256)));
  body.U16(static_cast<uint32_t>(frames));
  body.Append(tags);
  body.Append(End());
  const Bytes& b = body.Data();
  BitWriter out;
  out.U8(compressed ? 'C' : 'F');
  out.U8('W');
  out.U8('S');
  out.U8(static_cast<uint32_t>(version));
  // The length is that of the uncompressed file, including the 8 bytes up to and with this field,
  // even for a compressed movie. Those 8 bytes stay uncompressed.
  out.U32(static_cast<uint32_t>(b.size() + 8));
  out.Append(compressed ? Deflate(b) : b);
  return out.Data();
}

}  // namespace swfgen
