// Decoder tests: each file type gives known pixels and its nominal format; bad files fail.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/gl/image_codec.h"
#include "tests/platform/gl/image_fixtures.h"
#include "tests/support/png_bytes.h"

namespace platform::gl {
namespace {

// Each value is 0xAARRGGBB, top row first. The alphas differ and 0x00123456 keeps a colour under
// zero alpha, so a decoder that drops alpha, premultiplies or clears hidden colour gives different
// numbers.
const std::vector<uint32_t> kPixels = {0xFFFF0000, 0x8000FF00, 0x400000FF, 0xFFFFFFFF, 0x00123456, 0xFF000000};  // 3x2

// Builds a PNG in memory with libpng's simplified API. The colours are split low byte first, which
// gives the B, G, R, A order that the chosen format names. Without alpha the top byte is dropped,
// so callers compare against Opaque(px).
std::vector<uint8_t> Png(uint32_t w, uint32_t h, const std::vector<uint32_t>& px, bool alpha) {
  png_image image;
  // libpng needs the control structure zeroed, its opaque pointer included, and the version set
  // before any call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  std::vector<uint8_t> rows;
  for (uint32_t c : px) {
    rows.push_back(static_cast<uint8_t>(c));
    rows.push_back(static_cast<uint8_t>(c >> 8));
    rows.push_back(static_cast<uint8_t>(c >> 16));
    if (alpha) rows.push_back(static_cast<uint8_t>(c >> 24));
  }
  png_alloc_size_t size = 0;
  // With a null buffer this call only works out how many bytes are needed. The row stride of 0
  // means tightly packed rows, for example 9 bytes for three BGR pixels.
  png_image_write_to_memory(&image, nullptr, &size, 0, rows.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rows.data(), 0, nullptr));
  // The second call stored the number of bytes really written in size, so the buffer is cut to
  // that length.
  out.resize(size);
  return out;
}

// Compresses a picture of a single colour: one row is filled once and written h times. A flat
// picture keeps the loss small enough for a test to compare colours within a narrow tolerance.
std::vector<uint8_t> Jpeg(uint32_t w, uint32_t h, uint32_t rgb) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The error handler has to be in place before jpeg_create_compress, which may already report
  // through it. The standard handler ends the process on a fatal error, so no return codes are
  // checked here.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // A null pointer with size 0 makes libjpeg allocate the output itself and grow it as needed; the
  // caller then owns the buffer.
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that must be set first; the quality call then
  // adjusts the tables the defaults put in place.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(w * 3);
  for (uint32_t x = 0; x < w; ++x) {
    row[x * 3] = static_cast<uint8_t>(rgb >> 16);
    row[x * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
    row[x * 3 + 2] = static_cast<uint8_t>(rgb);
  }
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (c.next_scanline < h) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  // mem and size are final only after jpeg_finish_compress has flushed the last bytes. Destroying
  // the compressor does not release mem, hence the separate free.
  std::vector<uint8_t> out(mem, mem + size);
  jpeg_destroy_compress(&c);
  free(mem);
  return out;
}

// Gives the pixels expected from a file without alpha: 0x8000FF00 becomes 0xFF00FF00. The
// parameter is a copy, so kPixels itself stays unchanged.
std::vector<uint32_t> Opaque(std::vector<uint32_t> px) {
  for (uint32_t& p : px) p |= 0xFF000000u;
  return px;
}

// Every case is built from kPixels, so results can be compared directly. The BMP stores its bottom
// row first, yet the expected order is still top row first: the decoder has to undo the file's row
// order.
TEST(ImageCodec, EachFileTypeGivesPixelsAndNominalFormat) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    uint32_t format;
    std::vector<uint32_t> pixels;
  } cases[] = {
      {"png rgba", Png(3, 2, kPixels, true), format::A8R8G8B8, kPixels},
      {"png rgb", Png(3, 2, kPixels, false), format::X8R8G8B8, Opaque(kPixels)},
      {"bmp 24", EncodeBmp(3, 2, kPixels.data()), format::X8R8G8B8, Opaque(kPixels)},
      {"tga 24", fixtures::Tga(3, 2, kPixels, 24, false, false), format::X8R8G8B8, Opaque(kPixels)},
      {"tga 32 rle top", fixtures::Tga(3, 2, kPixels, 32, true, true), format::A8R8G8B8, kPixels},
      {"tga 32 bottom", fixtures::Tga(3, 2, kPixels, 32, false, false), format::A8R8G8B8, kPixels},
  };
  for (const Case& c : cases) {
    DecodedImage img;
    std::string error;
    ASSERT_TRUE(DecodeImage(c.file.data(), c.file.size(), img, error)) << c.name << ": " << error;
    EXPECT_EQ(img.width, 3u) << c.name;
    EXPECT_EQ(img.height, 2u) << c.name;
    EXPECT_EQ(img.format, c.format) << c.name;
    EXPECT_EQ(img.pixels, c.pixels) << c.name;
  }
}

// Reads a whole fixture file as raw bytes. A file that can't be opened records a failure but does
// not stop the caller, which then goes on with an empty vector.
std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream f(std::string(VELANDRA_SOURCE_DIR) + "/tests/platform/gl/fixtures/" + name, std::ios::binary);
  EXPECT_TRUE(f.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// PNGs of every colour type, depth and interlace, written by ImageMagick or Python, give the
// pixels ImageMagick decodes from them (high bytes of 16-bit channels); a gAMA chunk or its
// absence changes nothing.
TEST(ImageCodec, PngFilesOfOtherEncodersGiveTheirStoredPixels) {
  // alpha tells which nominal format is expected: A8R8G8B8 when the file carries transparency,
  // including a palette with a transparency chunk, otherwise X8R8G8B8.
  const struct {
    const char* name;
    bool alpha;
  } cases[] = {
      {"rgba16", true},
      {"rgba16_adam7", true},
      {"rgb16", false},
      {"rgb16_gama", false},
      {"gray16", false},
      {"graya8", true},
      {"graya16_adam7_gama", true},
      {"rgb8_adam7_gama", false},
      {"gray4", false},
      {"palette2", false},
      {"palette_trns", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = Fixture(std::string(c.name) + ".png");
    const auto rgba = Fixture(std::string(c.name) + ".rgba16");
    // The reference holds 9 x 9 pixels of four 16-bit channels, 648 bytes. This must be fatal,
    // because the loop below indexes into it.
    ASSERT_EQ(rgba.size(), 9u * 9u * 8u);
    DecodedImage img;
    std::string error;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), img, error)) << error;
    ASSERT_EQ(img.width, 9u);
    ASSERT_EQ(img.height, 9u);
    EXPECT_EQ(img.format, c.alpha ? format::A8R8G8B8 : format::X8R8G8B8);
    int wrong = 0;
    for (size_t i = 0; i < img.pixels.size(); ++i) {
      const uint8_t* p = &rgba[i * 8];  // the high byte of each big-endian channel
      // Reference channels are stored R, G, B, A while the result is packed as ARGB. Bytes 12 34
      // 56 78 9A BC FF FF therefore give 0xFF12569A.
      const uint32_t want = (uint32_t{p[6]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[2]} << 8) | p[4];
      // wrong counts every mismatch, but only the first three are printed, so a wholly wrong image
      // does not flood the log. Index 20 is reported as pixel 2,2.
      if (img.pixels[i] != want && ++wrong <= 3)
        ADD_FAILURE() << "pixel " << i % 9 << "," << i / 9 << ": " << std::hex << img.pixels[i] << " want " << want;
    }
    EXPECT_EQ(wrong, 0);
  }
}

// TGA has no signature at its start, so a decoder could take foreign files for damaged TGAs. The
// error text is checked as well as the failure, to tell the two outcomes apart.
TEST(ImageCodec, OtherImageFormatsAreUnknownNotBadTga) {
  for (const char* name : {"gif.gif", "tiff.tif", "webp.webp", "ico.ico"}) {
    const auto file = Fixture(name);
    ASSERT_FALSE(file.empty()) << name;
    DecodedImage img;
    std::string error;
    EXPECT_FALSE(DecodeImage(file.data(), file.size(), img, error)) << name;
    EXPECT_NE(error.find("unknown image format"), std::string::npos) << name << ": " << error;
    EXPECT_TRUE(img.pixels.empty()) << name;
  }
  // A colour-mapped TGA of its own kind still decodes: index 0 of a one-entry map.
  const std::vector<uint8_t> tga = {0, 1, 1, 0, 0, 1, 0, 24, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0x20, 0x30, 0x20, 0x10, 0};
  DecodedImage img;
  std::string error;
  ASSERT_TRUE(DecodeImage(tga.data(), tga.size(), img, error)) << error;
  EXPECT_EQ(img.pixels, std::vector<uint32_t>{0xFF102030u});
}

TEST(ImageCodec, JpegDecodesOpaqueColour) {
  const auto file = Jpeg(16, 8, 0x2080C0);
  DecodedImage img;
  std::string error;
  ASSERT_TRUE(DecodeImage(file.data(), file.size(), img, error)) << error;
  EXPECT_EQ(img.format, format::X8R8G8B8);
  ASSERT_EQ(img.pixels.size(), 128u);
  // Pixel 37 is column 5 of row 2 in the 16-wide picture. JPEG is lossy, so the colours may be off
  // by 3, but alpha must be exactly 0xFF.
  const uint32_t p = img.pixels[37];
  EXPECT_EQ(p >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x20, 3);
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x80, 3);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 0xC0, 3);
}

TEST(ImageCodec, BmpPaletteAndBitFields) {
  // 8-bit palette, top-down, width 3 (row padded to 4 bytes).
  std::vector<uint8_t> v = {'B', 'M'};
  fixtures::Put32(v, 0);
  fixtures::Put32(v, 0);
  // The pixels start after the 14-byte file header, the 40-byte info header and two 4-byte palette
  // entries, at offset 62. The file size field before it is left at zero, and decoding must still
  // succeed.
  fixtures::Put32(v, 14 + 40 + 8);
  fixtures::Put32(v, 40);
  fixtures::Put32(v, 3);
  // A negative height marks a top-down BMP: two rows, with the top one stored first.
  fixtures::Put32(v, static_cast<uint32_t>(-2));
  fixtures::Put16(v, 1);
  fixtures::Put16(v, 8);
  fixtures::Put32(v, 0);
  fixtures::Put32(v, 0);
  fixtures::Put32(v, 0);
  fixtures::Put32(v, 0);
  fixtures::Put32(v, 2);
  fixtures::Put32(v, 0);
  fixtures::Put32(v, 0x00FF0000);                             // index 0: red (B, G, R, 0)
  fixtures::Put32(v, 0x000000FF);                             // index 1: blue
  // The fourth byte of each row is padding and must not become a pixel. The index past the palette
  // is expected to decode as opaque black instead of failing the file.
  for (uint8_t b : {0, 1, 7, 0, 1, 1, 0, 0}) v.push_back(b);  // index 7 is past the palette
  DecodedImage img;
  std::string error;
  ASSERT_TRUE(DecodeBmp(v.data(), v.size(), img, error)) << error;
  EXPECT_EQ(img.pixels,
            (std::vector<uint32_t>{0xFFFF0000, 0xFF0000FF, 0xFF000000, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000}));

  // 32-bit with an alpha bit field (V3 header of 56 bytes).
  std::vector<uint8_t> b = {'B', 'M'};
  fixtures::Put32(b, 0);
  fixtures::Put32(b, 0);
  fixtures::Put32(b, 14 + 56);
  fixtures::Put32(b, 56);
  fixtures::Put32(b, 1);
  fixtures::Put32(b, 1);
  fixtures::Put16(b, 1);
  fixtures::Put16(b, 32);
  // Compression 3 means that the channels are found through bit masks, which here sit inside the
  // header after five fields left at zero.
  fixtures::Put32(b, 3);
  for (int i = 0; i < 5; ++i) fixtures::Put32(b, 0);
  fixtures::Put32(b, 0x0000FF00);  // red mask
  fixtures::Put32(b, 0x00FF0000);  // green
  fixtures::Put32(b, 0xFF000000);  // blue
  fixtures::Put32(b, 0x000000FF);  // alpha
  // Each mask picks one byte: alpha 0x44, red 0x33, green 0x22 and blue 0x11, which repack to
  // 0x44332211.
  fixtures::Put32(b, 0x11223344);
  ASSERT_TRUE(DecodeBmp(b.data(), b.size(), img, error)) << error;
  EXPECT_EQ(img.format, format::A8R8G8B8);
  EXPECT_EQ(img.pixels[0], 0x44332211u);
}

TEST(ImageCodec, DdsBlockFormatsAndMasks) {
  // DXT1: colour 0 red, colour 1 blue, c0 > c1 so four colours; indices 0,1,2,3 per row.
  auto dxt1 = fixtures::DdsHeader(4, 4, format::DXT1, 0, 0, 0, 0, 0);
  // The endpoints are little-endian RGB565: 0xF800 is red and 0x001F is blue. 0xE4 is binary
  // 11100100, read from the low bits up as indices 0, 1, 2, 3. Pixel 2 then has red 2 * 255 / 3 =
  // 170 (0xAA) and blue 85 (0x55).
  for (uint8_t b : {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4}) dxt1.push_back(b);
  DecodedImage img;
  std::string error;
  ASSERT_TRUE(DecodeImage(dxt1.data(), dxt1.size(), img, error)) << error;
  EXPECT_EQ(img.format, format::DXT1);
  EXPECT_EQ(img.pixels[0], 0xFFFF0000u);
  EXPECT_EQ(img.pixels[1], 0xFF0000FFu);
  EXPECT_EQ(img.pixels[2], 0xFFAA0055u);  // 2/3 red + 1/3 blue
  EXPECT_EQ(img.pixels[3], 0xFF5500AAu);

  // DXT1 with c0 <= c1: index 3 is transparent black.
  auto dxt1a = fixtures::DdsHeader(4, 4, format::DXT1, 0, 0, 0, 0, 0);
  for (uint8_t b : {0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF}) dxt1a.push_back(b);
  ASSERT_TRUE(DecodeImage(dxt1a.data(), dxt1a.size(), img, error)) << error;
  EXPECT_EQ(img.pixels[5], 0u);

  // DXT5: alpha endpoints 255 and 0, all indices 1 (alpha 0); colour all red.
  auto dxt5 = fixtures::DdsHeader(4, 4, format::DXT5, 0, 0, 0, 0, 0);
  // After the two endpoints come sixteen 3-bit indices. Index 1 repeated eight times is 0x249249,
  // stored as 49 92 24, once for each half of the block. The colour must survive the zero alpha.
  for (uint8_t b : {0xFF, 0x00, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24}) dxt5.push_back(b);
  for (uint8_t b : {0x00, 0xF8, 0x00, 0xF8, 0x00, 0x00, 0x00, 0x00}) dxt5.push_back(b);
  ASSERT_TRUE(DecodeImage(dxt5.data(), dxt5.size(), img, error)) << error;
  EXPECT_EQ(img.format, format::DXT5);
  EXPECT_EQ(img.pixels[7], 0x00FF0000u);

  // DXT3: explicit 4-bit alpha 0x8 everywhere.
  auto dxt3 = fixtures::DdsHeader(4, 4, format::DXT3, 0, 0, 0, 0, 0);
  // Eight bytes hold sixteen 4-bit alphas. A nibble widens by repeating itself, so 0x8 becomes
  // 0x88.
  for (int i = 0; i < 8; ++i) dxt3.push_back(0x88);
  for (uint8_t b : {0x1F, 0x00, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00}) dxt3.push_back(b);
  ASSERT_TRUE(DecodeImage(dxt3.data(), dxt3.size(), img, error)) << error;
  EXPECT_EQ(img.format, format::DXT3);
  EXPECT_EQ(img.pixels[15], 0x880000FFu);

  // Uncompressed A8R8G8B8, 2x1.
  auto argb = fixtures::DdsHeader(2, 1, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
  fixtures::Put32(argb, 0x80112233);
  fixtures::Put32(argb, 0xFF445566);
  ASSERT_TRUE(DecodeImage(argb.data(), argb.size(), img, error)) << error;
  EXPECT_EQ(img.format, format::A8R8G8B8);
  EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0x80112233, 0xFF445566}));
}

TEST(ImageCodec, DdsCubeMapKeepsSixFaces) {
  // 0xFE00 sets the cube map flag together with all six face flags. The alpha mask is 0, so the
  // faces must come out opaque: face 5 stores 0x50 and gives 0xFF000050.
  auto cube = fixtures::DdsHeader(1, 1, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0, 0xFE00);
  for (uint32_t f = 0; f < 6; ++f) fixtures::Put32(cube, 0x10 * f);
  EXPECT_TRUE(IsDdsCubeMap(cube.data(), cube.size()));
  DecodedImage img;
  std::string error;
  ASSERT_TRUE(DecodeImage(cube.data(), cube.size(), img, error)) << error;
  EXPECT_TRUE(img.cube);
  ASSERT_EQ(img.pixels.size(), 6u);
  EXPECT_EQ(img.pixels[5], 0xFF000050u);
  cube.resize(cube.size() - 4);  // a face short
  EXPECT_FALSE(DecodeImage(cube.data(), cube.size(), img, error));
}

TEST(ImageCodec, BadFilesFailWithoutPixels) {
  std::vector<std::pair<const char*, std::vector<uint8_t>>> bad;
  // Works on a copy, and keep must be below the file's length: a larger value would pad with zeros
  // instead of cutting.
  auto trunc = [](std::vector<uint8_t> v, size_t keep) {
    v.resize(keep);
    return v;
  };
  bad.push_back({"empty", {}});
  bad.push_back({"png truncated", trunc(Png(3, 2, kPixels, true), 40)});
  bad.push_back({"png cut inside its pixels", trunc(Fixture("rgba16_adam7.png"), 300)});
  auto badCrc = Fixture("rgb16.png");
  badCrc[50] ^= 0x55;  // inside the image data: its checksum no longer matches
  bad.push_back({"png with damaged pixel data", badCrc});
  bad.push_back({"jpeg truncated", trunc(Jpeg(16, 16, 0x808080), 100)});
  // The whole file is 54 + 2 * 12 = 78 bytes, so 60 leaves the headers intact and only six bytes
  // of the first stored row.
  bad.push_back({"bmp truncated", trunc(EncodeBmp(3, 2, kPixels.data()), 60)});
  bad.push_back({"tga truncated", trunc(fixtures::Tga(3, 2, kPixels, 32, false, false), 30)});
  bad.push_back({"tga rle truncated", trunc(fixtures::Tga(3, 2, kPixels, 32, true, false), 30)});
  // The header alone, with no blocks after it; 64x64 in DXT5 needs 16 * 16 * 16 = 4096 bytes.
  bad.push_back({"dds truncated", fixtures::DdsHeader(64, 64, format::DXT5, 0, 0, 0, 0, 0)});
  // The pixel count is 2^40, which wraps to 0 in 32 bits, so a size check done in 32-bit
  // arithmetic could let this through.
  bad.push_back({"dds huge", fixtures::DdsHeader(1u << 20, 1u << 20, format::DXT1, 0, 0, 0, 0, 0)});
  bad.push_back({"dds zero", fixtures::DdsHeader(0, 4, format::DXT1, 0, 0, 0, 0, 0)});
  bad.push_back({"dds unknown fourcc", fixtures::DdsHeader(4, 4, FourCC('A', 'T', 'I', '2'), 0, 0, 0, 0, 0)});
  auto hugeTga = fixtures::Tga(3, 2, kPixels, 24, false, false);
  // Bytes 12 to 15 are the little-endian width and height. The pixel count still just fits in 32
  // bits, but the byte count does not.
  hugeTga[12] = hugeTga[13] = hugeTga[14] = hugeTga[15] = 0xFF;  // 65535 x 65535
  bad.push_back({"tga huge", hugeTga});
  auto hugeBmp = EncodeBmp(3, 2, kPixels.data());
  hugeBmp[18] = hugeBmp[19] = hugeBmp[20] = 0xFF;  // width 16M
  bad.push_back({"bmp huge", hugeBmp});
  bad.push_back({"garbage", {1, 2, 3, 4, 5}});
  for (const auto& [name, file] : bad) {
    // Fresh for each file, so the checks below can't see an error or pixels left by an earlier
    // one.
    DecodedImage img;
    std::string error;
    EXPECT_FALSE(DecodeImage(file.data(), file.size(), img, error)) << name;
    EXPECT_FALSE(error.empty()) << name;
    EXPECT_TRUE(img.pixels.empty()) << name;
  }
}

// libpng inflates all that the image data holds past the last row: a gigabyte of zeros packed
// into a megabyte took two seconds an image. Data that goes on far past the rows is refused before
// libpng inflates it; a few stray bytes after them still decode.
TEST(ImageCodec, APngWhoseDataInflatesFarPastItsRowsIsRefused) {
  struct Case {
    size_t extra;
    bool decodes;
  };
  // The limit lies somewhere between 60000 bytes and 1 MiB; the cases do not pin its exact value.
  const Case cases[] = {{0, true}, {3, true}, {60000, true}, {1u << 20, false}, {64u << 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    const std::vector<uint8_t> file = testing_support::PngWithDataPastItsRows(c.extra);
    DecodedImage img;
    std::string error;
    EXPECT_EQ(DecodeImage(file.data(), file.size(), img, error), c.decodes) << error;
    if (c.decodes) {
      ASSERT_EQ(img.pixels.size(), 1u);
      EXPECT_EQ(img.pixels[0], 0xFFFF0000u);
    } else {
      // The message shows that the file was refused for its surplus data and not for some other
      // defect.
      EXPECT_NE(error.find("inflates past"), std::string::npos) << error;
      EXPECT_TRUE(img.pixels.empty());
    }
  }
}

TEST(ImageCodec, HalveAveragesTwoByTwoBoxes) {
  const std::vector<uint32_t> px = {0xFF000000, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF0000FF, 0xFF000000, 0, 0, 0};
  // 3x3: only the top-left box survives.
  const auto half = HalveImage(3, 3, px.data());
  ASSERT_EQ(half.size(), 1u);
  // The box takes pixels 0, 1, 3 and 4. Blue is (0 + 255 + 0 + 255) / 4 = 127.5 and must round up
  // to 0x80; truncating would give 0x7F.
  EXPECT_EQ(half[0], 0xFF000080u);  // two black, two blue
}

TEST(ImageCodec, BmpWriterHeaderAndBottomUpRows) {
  const auto bmp = EncodeBmp(3, 2, kPixels.data());
  // 54 bytes of headers, then two rows of 3 * 3 = 9 bytes, each padded to 12. The second stored
  // row therefore starts at 66, not 63.
  ASSERT_EQ(bmp.size(), 54u + 2 * 12);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[28], 24);
  // The first stored row is the bottom one: 0xFFFFFFFF, 0x00123456, ...
  EXPECT_EQ(bmp[54], 0xFF);
  EXPECT_EQ(bmp[57], 0x56);
  EXPECT_EQ(bmp[58], 0x34);
  EXPECT_EQ(bmp[59], 0x12);
  EXPECT_EQ(bmp[66], 0x00);  // then the top row: red
  EXPECT_EQ(bmp[68], 0xFF);
}

// Screenshots go to their file through the piecewise writer: the header, then one padded row per
// piece (never the whole picture at once), the same bytes as the whole file; a failed write ends it.
TEST(ImageCodec, BmpWriterHandsOutHeaderThenOneRowAtATime) {
  std::vector<size_t> pieces;
  std::vector<uint8_t> joined;
  ASSERT_TRUE(WriteBmp(3, 2, kPixels.data(), [&](const uint8_t* bytes, size_t count) {
    pieces.push_back(count);
    joined.insert(joined.end(), bytes, bytes + count);
    return true;
  }));
  EXPECT_EQ(pieces, (std::vector<size_t>{54, 12, 12}));
  EXPECT_EQ(joined, EncodeBmp(3, 2, kPixels.data()));
  int calls = 0;
  // This callback accepts the header and refuses the first row. Exactly two calls show that the
  // writer stops at the refusal and does not offer the remaining row.
  EXPECT_FALSE(WriteBmp(3, 2, kPixels.data(), [&](const uint8_t*, size_t) { return ++calls == 1; }));
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace platform::gl
