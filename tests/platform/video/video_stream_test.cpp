// The AVI reader on clips made by an independent tool and by our own writer, random access,
// conversion and row order, and bad input: damaged headers, truncation, other formats, and
// sources that are not plain files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/video/avi_writer.h"
#include "platform/video/video_stream.h"

namespace {

using platform::video::VideoStream;

std::string Fixture(const std::string& name) {
  return std::string(VELANDRA_SOURCE_DIR) + "/tests/platform/video/fixtures/" + name;
}

// A file that cannot be opened gives an empty vector, so callers check for that before they patch
// the bytes.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives the offset of the first match at any byte position, without following the chunk structure.
// Callers add fixed offsets to the result, so the tag has to be present.
size_t FindTag(const std::vector<uint8_t>& bytes, const char* tag) {
  for (size_t i = 0; i + 4 <= bytes.size(); ++i)
    if (std::memcmp(bytes.data() + i, tag, 4) == 0) return i;
  return std::string::npos;
}

// Overwrites four bytes in little-endian order, as AVI headers store them: 100000 becomes A0 86 01
// 00. All four positions must already exist.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Plain ints, so that subtracting two channels can go below zero without wrapping.
struct Rgb {
  int r, g, b;
};

// Converts the current frame top-down and gives pixel (x, y).
struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> bgra;
  Rgb At(int x, int y) const {
    // Rows follow each other without padding, and each pixel is stored blue, green, red, alpha. In
    // a frame 32 wide, pixel (1, 2) starts at byte (2 * 32 + 1) * 4 = 260.
    const uint8_t* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
    return {p[2], p[1], p[0]};
  }
  int Alpha(int x, int y) const { return bgra[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

// Needs a decoded frame in the stream. The check is an EXPECT because ASSERT cannot be used in a
// function that returns a value; after a failure the picture stays all zero.
Frame Convert(VideoStream& s, bool bottomUp = false) {
  Frame f;
  f.width = s.Info().width;
  f.height = s.Info().height;
  f.bgra.assign(static_cast<size_t>(f.width) * f.height * 4, 0);
  std::string error;
  EXPECT_TRUE(s.ConvertFrame(f.bgra.data(), f.width * 4, bottomUp, error)) << error;
  return f;
}

// Largest channel difference from the expected picture over the whole frame.
int MaxError(const Frame& f, const std::function<Rgb(int, int)>& expected) {
  int worst = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const Rgb a = f.At(x, y), e = expected(x, y);
      // One wrong pixel is enough to raise the result, which an average over the frame would hide.
      worst = std::max({worst, std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b)});
    }
  return worst;
}

struct FixtureCase {
  const char* file;
  int width, height;
  int64_t frames, durationMs;
  const char* codec;
  int tolerance;  // per channel: 0 for uncompressed, the codec's loss otherwise
  // The picture the clip was made from, as a formula of position and frame number, so no reference
  // images are needed.
  std::function<Rgb(int x, int y, int n)> pixel;
};

// Built once and shared by reference. The order matters: the random access test takes the first
// entry and expects exact pixels from it.
const std::vector<FixtureCase>& FixtureCases() {
  static const std::vector<FixtureCase> cases = {
      {"ffmpeg_raw_bgr24.avi", 32, 16, 10, 1000, "rawvideo", 0,
       [](int x, int y, int n) {
         // The largest values are 31 * 8 = 248, 15 * 16 = 240 and 9 * 25 = 225, so no channel
         // overflows a byte.
         return Rgb{x * 8, y * 16, n * 25};
       }},
      {"ffmpeg_mjpeg_422.avi", 64, 48, 10, 400, "mjpeg", 10,
       [](int x, int y, int n) {
         return Rgb{x * 4, y * 5, n * 25};
       }},
      // B-frames: stored out of presentation order, with timestamps one or two ahead.
      {"ffmpeg_mpeg4_bframes.avi", 32, 32, 12, 1200, "mpeg4", 12,
       [](int, int, int n) {
         // Neighbouring frames differ by 20 in red and green, more than the tolerance of 12, so a
         // frame shown one place too early or too late is caught.
         return Rgb{n * 20, 240 - n * 20, 128};
       }},
      {"ffmpeg_h264_bframes.avi", 32, 32, 12, 1200, "h264", 12,
       [](int, int, int n) {
         return Rgb{n * 20, 240 - n * 20, 128};
       }},
  };
  return cases;
}

TEST(VideoStream, IndependentClipsDecodeFrameByFrame) {
  for (const FixtureCase& c : FixtureCases()) {
    SCOPED_TRACE(c.file);
    VideoStream s;
    std::string error;
    // The stream's description is available after opening; frames need OpenDecoder as well.
    ASSERT_TRUE(s.OpenFile(Fixture(c.file), error)) << error;
    EXPECT_EQ(s.Info().width, c.width);
    EXPECT_EQ(s.Info().height, c.height);
    EXPECT_EQ(s.Info().frameCount, c.frames);
    // Ten frames in 1000 ms are 10 frames a second, and ten in 400 ms are 25.
    EXPECT_EQ(s.Info().durationMs, c.durationMs);
    EXPECT_EQ(s.Info().codec, c.codec);
    ASSERT_TRUE(s.OpenDecoder(error)) << error;
    // No frame is current until the first one has been decoded.
    EXPECT_EQ(s.CurrentIndex(), -1);
    for (int n = 0; n < c.frames; ++n) {
      ASSERT_TRUE(s.DecodeFrame(n, error)) << "frame " << n << ": " << error;
      EXPECT_EQ(s.CurrentIndex(), n);
      const Frame f = Convert(s);
      EXPECT_LE(MaxError(f, [&](int x, int y) { return c.pixel(x, y, n); }), c.tolerance) << "frame " << n;
      // Convert starts from a buffer of zeros, so full alpha in the first and last pixel shows
      // that the conversion wrote it.
      EXPECT_EQ(f.Alpha(0, 0), 255);
      EXPECT_EQ(f.Alpha(c.width - 1, c.height - 1), 255);
    }
    // The last frame is current here, so both asking for the next one and asking for the index
    // just past the end must fail.
    EXPECT_FALSE(s.DecodeNext(error));  // the end
    EXPECT_FALSE(s.DecodeFrame(c.frames, error));
  }
}

TEST(VideoStream, RandomAccessRewindsAndBottomUpReversesRows) {
  // The uncompressed clip, whose pixels can be compared without any tolerance.
  const FixtureCase& c = FixtureCases()[0];
  VideoStream s;
  std::string error;
  ASSERT_TRUE(s.OpenFile(Fixture(c.file), error)) << error;
  ASSERT_TRUE(s.OpenDecoder(error)) << error;
  // Mixes skips forward, steps back, the last frame, the first one and the same frame twice. It
  // ends on 5, which the bottom-up check below uses.
  for (int n : {7, 2, 9, 0, 0, 5}) {
    ASSERT_TRUE(s.DecodeFrame(n, error)) << n << ": " << error;
    EXPECT_EQ(s.CurrentIndex(), n);
    EXPECT_EQ(MaxError(Convert(s), [&](int x, int y) { return c.pixel(x, y, n); }), 0) << n;
  }
  // A device-independent bitmap's order: the frame's bottom row comes first.
  const Frame up = Convert(s, true);
  // Row 0 of the buffer must hold row 15 of the picture, and row 15 must hold row 0. The frame is
  // converted a second time without being decoded again.
  EXPECT_EQ(MaxError(up, [&](int x, int y) { return c.pixel(x, c.height - 1 - y, 5); }), 0);
  EXPECT_FALSE(s.DecodeFrame(-1, error));
}

TEST(VideoStream, ReorderedClipsSeekToTheFrameAsked) {
  for (const FixtureCase& c : FixtureCases()) {
    // Clips are picked by their frame count, so another clip of 12 frames in the table would join
    // this test.
    if (c.frames != 12) continue;  // the B-frame clips
    SCOPED_TRACE(c.file);
    VideoStream s;
    std::string error;
    ASSERT_TRUE(s.OpenFile(Fixture(c.file), error)) << error;
    ASSERT_TRUE(s.OpenDecoder(error)) << error;
    // Goes to the last frame first and then mostly backwards. With frames stored out of order, a
    // seek that trusts the stored order would land on a neighbour, and the colours would show it.
    for (int n : {11, 7, 2, 6, 0, 0, 5, 11, 9}) {
      ASSERT_TRUE(s.DecodeFrame(n, error)) << n << ": " << error;
      EXPECT_EQ(s.CurrentIndex(), n);
      EXPECT_LE(MaxError(Convert(s), [&](int x, int y) { return c.pixel(x, y, n); }), c.tolerance) << n;
    }
  }
}

// An empty chunk is a frame the recorder dropped: it shows the picture before it, and the
// frames after it keep their places.
TEST(VideoStream, AnEmptyChunkHoldsThePreviousPicture) {
  VideoStream s;
  std::string error;
  ASSERT_TRUE(s.OpenFile(Fixture("ffmpeg_mjpeg_dropped.avi"), error)) << error;
  ASSERT_EQ(s.Info().frameCount, 8);
  ASSERT_TRUE(s.OpenDecoder(error)) << error;
  // Frame 3 is the empty chunk, so it shows the picture of frame 2; the frames after it keep their
  // own colours.
  const auto shown = [](int n) { return n == 3 ? 2 : n; };
  const auto colour = [](int n) { return Rgb{n * 25, 200 - n * 25, 64}; };
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "in order" : "after a rewind");
    // The second pass begins at the dropped frame while frame 7 is current. The stream has to go
    // back and find the picture of frame 2, although that frame was not asked for.
    for (int n = pass == 0 ? 0 : 3; n < 8; ++n) {
      ASSERT_TRUE(s.DecodeFrame(n, error)) << n << ": " << error;
      EXPECT_EQ(s.CurrentIndex(), n);
      // Colours change by 25 from frame to frame, so a tolerance of 12 still tells neighbours
      // apart.
      EXPECT_LE(MaxError(Convert(s), [&](int, int) { return colour(shown(n)); }), 12) << "frame " << n;
    }
  }
  EXPECT_FALSE(s.DecodeNext(error));
}

TEST(VideoStream, OwnWriterRoundTrip) {
  const std::string path = ::testing::TempDir() + "/writer_round_trip.avi";
  platform::video::AviWriterSettings settings;
  settings.width = 48;
  settings.height = 32;
  settings.framesPerSecond = 20;
  settings.quality = 2;
  // At the far corner of the last frame the channels are 181, 185 and 185, so they fit in a byte.
  // Blue changes by 15 a frame, more than the tolerance of 10 used below.
  auto picture = [](int x, int y, int n) { return Rgb{40 + x * 3, 30 + y * 5, 20 + n * 15}; };
  {
    platform::video::AviWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Open(path, settings, error)) << error;
    for (int n = 0; n < 12; ++n) {
      std::vector<uint8_t> bgra(48 * 32 * 4);
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
          const Rgb p = picture(x, y, n);
          uint8_t* d = &bgra[(y * 48 + x) * 4];
          d[0] = static_cast<uint8_t>(p.b);
          d[1] = static_cast<uint8_t>(p.g);
          d[2] = static_cast<uint8_t>(p.r);
          d[3] = 255;
        }
      ASSERT_TRUE(writer.WriteFrame(bgra.data(), 48 * 4, error)) << error;
    }
    // Finish has to succeed before the file is read back. The block then ends the writer's life
    // before the reader opens the same path.
    ASSERT_TRUE(writer.Finish(error)) << error;
  }
  VideoStream s;
  std::string error;
  ASSERT_TRUE(s.OpenFile(path, error)) << error;
  EXPECT_EQ(s.Info().frameCount, 12);
  // 12 frames at 20 a second last 600 ms.
  EXPECT_EQ(s.Info().durationMs, 600);
  EXPECT_EQ(s.Info().codec, "mjpeg");
  ASSERT_TRUE(s.OpenDecoder(error)) << error;
  for (int n : {0, 11, 4}) {
    ASSERT_TRUE(s.DecodeFrame(n, error)) << error;
    EXPECT_LE(MaxError(Convert(s), [&](int x, int y) { return picture(x, y, n); }), 10) << n;
  }
  std::remove(path.c_str());
}

// Narrow frames: libswscale's vector code writes whole blocks of pixels, which must not land
// past the caller's rows.
TEST(VideoStream, ConversionWritesOnlyTheFrame) {
  const std::string path = ::testing::TempDir() + "/narrow.avi";
  // None of these widths is a multiple of 16, so a block of 16 pixels would run past the end of
  // the row.
  for (int width : {8, 10, 24}) {
    SCOPED_TRACE(width);
    platform::video::AviWriterSettings settings;
    settings.width = width;
    settings.height = 6;
    std::string error;
    {
      platform::video::AviWriter writer;
      ASSERT_TRUE(writer.Open(path, settings, error)) << error;
      const std::vector<uint8_t> bgra(static_cast<size_t>(width) * 6 * 4, 0x80);
      ASSERT_TRUE(writer.WriteFrame(bgra.data(), width * 4, error)) << error;
      ASSERT_TRUE(writer.Finish(error)) << error;
    }
    VideoStream s;
    ASSERT_TRUE(s.OpenFile(path, error)) << error;
    ASSERT_TRUE(s.OpenDecoder(error)) << error;
    ASSERT_TRUE(s.DecodeFrame(0, error)) << error;
    for (bool bottomUp : {false, true}) {
      const size_t frame = static_cast<size_t>(width) * 6 * 4;
      // Puts 256 marker bytes on both sides of the frame. Both row orders are tried because
      // bottom-up output begins at the last row and moves towards the front of the buffer.
      std::vector<uint8_t> buffer(256 + frame + 256, 0xAB);
      ASSERT_TRUE(s.ConvertFrame(buffer.data() + 256, width * 4, bottomUp, error)) << error;
      EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 256, [](uint8_t b) { return b == 0xAB; }));
      EXPECT_TRUE(std::all_of(buffer.end() - 256, buffer.end(), [](uint8_t b) { return b == 0xAB; }));
      // The first byte of the frame has to be near the grey that was written, so a conversion that
      // writes nothing cannot pass.
      EXPECT_NEAR(buffer[256], 0x80, 4);
    }
  }
  std::remove(path.c_str());
}

// Bad input: a reason and no stream (or no frame), never a crash or a hang.
TEST(VideoStream, DamagedAndForeignInputIsRefused) {
  const std::vector<uint8_t> raw = ReadAll(Fixture("ffmpeg_raw_bgr24.avi"));
  const std::vector<uint8_t> mjpeg = ReadAll(Fixture("ffmpeg_mjpeg_422.avi"));
  ASSERT_FALSE(raw.empty());
  ASSERT_FALSE(mjpeg.empty());
  // Skips the four bytes of the tag and the four of the chunk's size. In the header that follows,
  // the width is at offset 4, the height at 8 and the codec's code at 16.
  const size_t strf = FindTag(mjpeg, "strf") + 8;  // BITMAPINFOHEADER
  const size_t strh = FindTag(raw, "strh") + 8;    // stream header

  // The stage at which each input must be stopped: opening, finding a decoder, or decoding the
  // first frame.
  enum Outcome { kNoOpen, kNoDecoder, kNoFrame };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    Outcome outcome;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, kNoOpen});
  cases.push_back({"RIFF tag only", {'R', 'I', 'F', 'F'}, kNoOpen});
  {
    // A complete WAV header for 16-bit mono at 44100 Hz with no samples. It begins with RIFF just
    // as an AVI does, so the form type has to be looked at too.
    std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 36, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                                ' ', 16,  0,   0,   0,  1, 0,   1,   0,   0x44, 0xAC, 0,   0,   0x88, 0x58,
                                1,   0,   2,   0,   16, 0, 'd', 'a', 't', 'a',  0,    0,   0,   0};
    cases.push_back({"a WAV file", wav, kNoOpen});
  }
  {
    // A valid signature followed only by zeros.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.resize(512, 0);
    cases.push_back({"a PNG header", png, kNoOpen});
  }
  {
    std::vector<uint8_t> noise(4096);
    uint32_t seed = 12345;
    // A generator with a set seed gives the same noise on each run, so a failure can be repeated.
    for (uint8_t& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    cases.push_back({"noise", noise, kNoOpen});
  }
  {
    std::vector<uint8_t> v = mjpeg;
    std::memcpy(&v[strf + 16], "XQZV", 4);
    // The codec is named twice, in the format header and right after "vids" in the stream header.
    // Both are overwritten so that neither leads to a decoder.
    const size_t handler = FindTag(v, "vids") + 4;
    std::memcpy(&v[handler], "XQZV", 4);
    cases.push_back({"a codec no decoder knows", v, kNoDecoder});
  }
  {
    std::vector<uint8_t> v = mjpeg;
    Put32(v, strf + 4, 100000);
    cases.push_back({"absurd width", v, kNoOpen});
  }
  {
    std::vector<uint8_t> v = mjpeg;
    Put32(v, strf + 8, 0);
    cases.push_back({"zero height", v, kNoOpen});
  }
  {
    // The header and index survive, the frame data is cut away.
    std::vector<uint8_t> v(raw.begin(), raw.begin() + static_cast<long>(FindTag(raw, "movi") + 4));
    cases.push_back({"truncated before the frames", v, kNoFrame});
  }
  {
    std::vector<uint8_t> v = raw;
    // Offset 32 of the stream header holds the number of frames. The clip still opens and finds
    // its decoder; only asking for frame 0 fails.
    Put32(v, strh + 32, 0);  // length 0
    cases.push_back({"no frames in the header", v, kNoFrame});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VideoStream s;
    std::string error;
    const bool opened = s.OpenMemory(c.bytes.data(), c.bytes.size(), error);
    if (c.outcome == kNoOpen) {
      EXPECT_FALSE(opened);
      EXPECT_FALSE(error.empty());
      EXPECT_FALSE(s.IsOpen());
      continue;
    }
    ASSERT_TRUE(opened) << error;
    const bool decoder = s.OpenDecoder(error);
    if (c.outcome == kNoDecoder) {
      EXPECT_FALSE(decoder);
      EXPECT_FALSE(error.empty());
      // Asking for a frame after the decoder failed to open must give an error as well.
      EXPECT_FALSE(s.DecodeFrame(0, error));
      continue;
    }
    ASSERT_TRUE(decoder) << error;
    EXPECT_FALSE(s.DecodeFrame(0, error));
    EXPECT_FALSE(error.empty());
    // The four extra bytes keep the buffer from being empty, so its pointer is usable whatever
    // size the stream reports.
    std::vector<uint8_t> out(static_cast<size_t>(s.Info().width) * s.Info().height * 4 + 4);
    // No frame has been decoded, so there is nothing to convert, and the call must say so.
    EXPECT_FALSE(s.ConvertFrame(out.data(), s.Info().width * 4, false, error));
  }
}

TEST(VideoStream, TruncatedClipPlaysTheFramesItHas) {
  const std::vector<uint8_t> raw = ReadAll(Fixture("ffmpeg_raw_bgr24.avi"));
  // Frames are 32 x 16 x 3 bytes plus an 8-byte chunk header; keep the first three.
  const size_t movi = FindTag(raw, "movi") + 4;
  // Each frame takes 8 + 1536 = 1544 bytes, so 4632 bytes are kept after the tag.
  std::vector<uint8_t> cut(raw.begin(), raw.begin() + static_cast<long>(movi + 3 * (8 + 32 * 16 * 3)));
  VideoStream s;
  std::string error;
  ASSERT_TRUE(s.OpenMemory(cut.data(), cut.size(), error)) << error;
  ASSERT_TRUE(s.OpenDecoder(error)) << error;
  // Frame 2 is the last whole one, and frame 3 would begin exactly where the data ends.
  EXPECT_TRUE(s.DecodeFrame(2, error)) << error;
  EXPECT_FALSE(s.DecodeFrame(3, error));
  EXPECT_FALSE(error.empty());
  // The current frame is still there, and the stream rewinds.
  EXPECT_TRUE(s.DecodeFrame(0, error)) << error;
}

TEST(VideoStream, OnlyRegularFilesAreOpened) {
  const std::string dir = ::testing::TempDir() + "/video_sources";
  std::filesystem::create_directories(dir);
  const std::string fifo = dir + "/pipe.avi";
  ::unlink(fifo.c_str());
  // mkfifo fails if the name exists, which is why a pipe left by an earlier run is removed first.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A pipe, a directory, a missing file and a device that never ends. Reading the last to its end
  // would never finish.
  for (const std::string& path : {fifo, dir, dir + "/missing.avi", std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    VideoStream s;
    std::string error;
    EXPECT_FALSE(s.OpenFile(path, error));  // returns at once: a FIFO with no writer
    EXPECT_FALSE(error.empty());
  }
  ::unlink(fifo.c_str());
  // Names that look like URLs are only ever file names.
  VideoStream s;
  std::string error;
  EXPECT_FALSE(s.OpenFile("http://127.0.0.1:9/clip.avi", error));
  // The clip exists, but no file has this name with the prefix in front, so opening it would mean
  // the name had been read as a URL.
  EXPECT_FALSE(s.OpenFile("file:" + Fixture("ffmpeg_raw_bgr24.avi"), error));
}

}  // namespace
