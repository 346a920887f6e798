// Cursor file parsing: good files decode to the right pixels and timing; broken ones are refused cleanly.
#include "platform/sdl/cursor_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "tools/cursorgen/cursor_builder.h"

namespace {

using namespace cursor_test;
using platform::CursorAnimation;
using platform::ParseCursorFile;

// Runs ParseCursorFile over the whole buffer and returns the animation by value. On success the
// caller's error is emptied, so comparing it with "" checks for success and prints the reason when
// it fails.
CursorAnimation Parse(const Bytes& b, std::string* error = nullptr) {
  CursorAnimation a;
  std::string why;
  const bool ok = ParseCursorFile(b.data(), b.size(), a, why);
  if (error) *error = ok ? std::string() : why;
  return a;
}

TEST(CursorFile, DecodesEveryBitDepthTopDown) {
  struct Case {
    int bpp;
    uint32_t colour;
    uint32_t expect;
  };
  // Only 32-bit images carry alpha of their own, so 0x80 stays; at the lower depths each opaque
  // pixel gets 0xFF on top of its colour.
  const Case cases[] = {
      {32, 0x80112233, 0x80112233}, {24, 0x00445566, 0xFF445566}, {8, 0x00AABBCC, 0xFFAABBCC},
      {4, 0x00102030, 0xFF102030},  {1, 0x00FFFFFF, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpp);
    DibSpec d;
    // At 24 bits a row of five pixels fills 15 bytes and is stored as 16; at 4 bits it ends in
    // half a byte and is stored as 4.
    d.width = 5;  // odd width exercises row padding and nibble order
    d.height = 3;
    d.bpp = c.bpp;
    d.colour = c.colour;
    std::string error;
    const CursorAnimation a = Parse(Cur({Dib(d)}, 2, 1), &error);
    // Stops here on a refused file, since the lines below index frames[0].
    ASSERT_EQ(error, "");
    ASSERT_EQ(a.frames.size(), 1u);
    const auto& f = a.frames[0];
    EXPECT_EQ(f.width, 5);
    EXPECT_EQ(f.height, 3);
    EXPECT_EQ(f.hotX, 2);
    EXPECT_EQ(f.hotY, 1);
    for (uint32_t px : f.argb) EXPECT_EQ(px, c.expect);
    // A plain cursor still gets a sequence: one step showing frame 0.
    EXPECT_EQ(a.sequence, std::vector<int>{0});
  }
}

TEST(CursorFile, MaskMakesBlackTransparentAndInvertedPixelsBlack) {
  DibSpec d;
  d.bpp = 24;
  d.colour = 0;
  // Only the first pixel is masked, so argb[0] shows what the mask does and argb[1] what the
  // colour gives without it. The setting stays on for all three images.
  d.maskFirstPixel = true;
  CursorAnimation a = Parse(Cur({Dib(d)}));
  ASSERT_EQ(a.frames.size(), 1u);
  EXPECT_EQ(a.frames[0].argb[0], 0x00000000u);  // top-left: masked and black
  EXPECT_EQ(a.frames[0].argb[1], 0xFF000000u);

  d.colour = 0x00FFFFFF;
  a = Parse(Cur({Dib(d)}));
  EXPECT_EQ(a.frames[0].argb[0], 0xFF000000u);  // masked white would invert: shown black
  EXPECT_EQ(a.frames[0].argb[1], 0xFFFFFFFFu);

  // 32-bit images without any alpha fall back to the mask.
  d.bpp = 32;
  d.colour = 0x00123456;
  // Every alpha byte is then zero, which is read as no alpha at all rather than as a fully
  // transparent image. The mask decides instead, and the unmasked 0x00123456 becomes opaque.
  d.alpha = false;
  a = Parse(Cur({Dib(d)}));
  EXPECT_EQ(a.frames[0].argb[0], 0xFF000000u);
  EXPECT_EQ(a.frames[0].argb[1], 0xFF123456u);
}

TEST(CursorFile, PicksImageNearestThirtyTwoPixels) {
  DibSpec small, mid, big;
  small.width = small.height = 16;
  mid.width = mid.height = 32;
  big.width = big.height = 64;
  // The 32-pixel image is neither first nor largest, so taking the first would give 16 and taking
  // the largest 64.
  const CursorAnimation a = Parse(Cur({Dib(small), Dib(big), Dib(mid)}));
  ASSERT_EQ(a.frames.size(), 1u);
  EXPECT_EQ(a.frames[0].width, 32);
}

TEST(CursorFile, HotSpotIsClampedAndIconsHaveNone) {
  // Both values lie outside the small image and come down to 3, its last column and row.
  CursorAnimation a = Parse(Cur({Dib(DibSpec())}, 100, 200));
  ASSERT_EQ(a.frames.size(), 1u);
  EXPECT_EQ(a.frames[0].hotX, 3);
  EXPECT_EQ(a.frames[0].hotY, 3);
  // In an icon's directory the same two fields hold planes and bit depth, so the 2 must not be
  // read as a hot spot.
  a = Parse(Cur({Dib(DibSpec())}, 2, 2, /*type=*/1));
  ASSERT_EQ(a.frames.size(), 1u);
  EXPECT_EQ(a.frames[0].hotX, 0);
}

TEST(CursorFile, AnimatedCursorSequenceAndRates) {
  struct Case {
    const char* name;
    AniLayout layout;
    std::vector<int> sequence;
    std::vector<int> jiffies;
  };
  AniLayout plain;  // two frames in order at the header's rate
  AniLayout rated = plain;
  // One rate for each step, used in place of the header's single rate.
  rated.rates = {3, 9};
  AniLayout sequenced;
  sequenced.frames = 2;
  sequenced.steps = 3;
  // Bit 0 says the frames are icons, bit 1 that a seq chunk gives the order of the steps.
  sequenced.flags = 3;
  sequenced.seq = {1, 0, 1};
  sequenced.rates = {0, 5, 1000000};  // zero and absurd steps are bounded
  // Rates are in jiffies of 1/60 s. In the last case 0 rises to 1, 5 is kept, and 1000000 drops to
  // 3600, which is one minute.
  const Case cases[] = {
      {"plain", plain, {0, 1}, {6, 6}},
      {"rated", rated, {0, 1}, {3, 9}},
      {"sequenced", sequenced, {1, 0, 1}, {1, 5, 3600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const CursorAnimation a = Parse(Ani(c.layout), &error);
    ASSERT_EQ(error, "");
    // Frames and steps are counted apart: the sequenced case has two frames but three steps, as
    // frame 1 is shown twice.
    EXPECT_EQ(a.frames.size(), static_cast<size_t>(c.layout.frames));
    EXPECT_EQ(a.sequence, c.sequence);
    EXPECT_EQ(a.jiffies, c.jiffies);
  }
  // Frames keep their own pixels, in file order.
  const CursorAnimation a = Parse(Ani(plain));
  ASSERT_EQ(a.frames.size(), 2u);
  EXPECT_EQ(a.frames[0].argb[0], 0xFF000010u);
  EXPECT_EQ(a.frames[1].argb[0], 0xFF000020u);
}

// Most cases build a valid file and spoil one thing in it. The expected part of the message then
// shows that the check meant for that fault refused the file, not some other one.
TEST(CursorFile, BrokenFilesAreRefused) {
  struct Case {
    const char* name;
    std::function<Bytes()> make;
    const char* errorPart;
  };
  const Case cases[] = {
      {"empty", [] { return Bytes(); }, "empty"},
      {"not a cursor", [] { return Bytes{1, 2, 3, 4, 5, 6, 7, 8}; }, "not a cursor"},
      {"no images", [] { return Cur({}); }, "no images"},
      {"directory truncated",
       [] {
         Bytes b = Cur({Dib(DibSpec())});
         // Keeps the 6-byte header and only 4 of the 16 bytes of the first directory entry.
         b.resize(10);
         return b;
       },
       "truncated"},
      {"image offset beyond file",
       [] {
         Bytes b = Cur({Dib(DibSpec())});
         // Bytes 12 to 15 of the entry hold the image offset. This value is so close to the 32-bit
         // limit that adding the image size would wrap to a small number and seem to fit.
         Set32(b, 6 + 12, 0xFFFFFFF0u);
         return b;
       },
       "outside"},
      {"image size beyond file",
       [] {
         Bytes b = Cur({Dib(DibSpec())});
         Set32(b, 6 + 8, 0x7FFFFFFFu);
         return b;
       },
       "outside"},
      {"pixels truncated",
       [] {
         DibSpec d;
         d.bpp = 24;
         Bytes b = Cur({Dib(d)});
         b.resize(b.size() - 20);
         // The entry's size is lowered to the 40-byte header plus 20 bytes of pixels. Left alone,
         // it would reach past the shortened file and give the "outside" error instead.
         Set32(b, 6 + 8, 40 + 20);
         return b;
       },
       "truncated"},
      {"width too large",
       [] {
         Bytes img = Dib(DibSpec());
         Set32(img, 4, 300);
         return Cur({img});
       },
       "width"},
      {"odd height",
       [] {
         Bytes img = Dib(DibSpec());
         // The stored height counts the colour rows and the mask rows together, so it must be
         // even: 7 cannot be halved.
         Set32(img, 8, 7);
         return Cur({img});
       },
       "height"},
      {"negative height",
       [] {
         Bytes img = Dib(DibSpec());
         // In a bitmap header a negative height means rows stored top-down, which is refused here.
         Set32(img, 8, static_cast<uint32_t>(-8));
         return Cur({img});
       },
       "height"},
      {"bit depth 16",
       [] {
         Bytes img = Dib(DibSpec());
         img[14] = 16;
         return Cur({img});
       },
       "bit depth"},
      {"compressed",
       [] {
         Bytes img = Dib(DibSpec());
         Set32(img, 16, 1);
         return Cur({img});
       },
       "compressed"},
      {"palette too big",
       [] {
         DibSpec d;
         d.bpp = 4;
         Bytes img = Dib(d);
         // Offset 32 holds the number of palette colours; 4-bit pixels can name only 16.
         Set32(img, 32, 17);
         return Cur({img});
       },
       "palette"},
      {"PNG image",
       [] {
         Bytes img = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
         return Cur({img});
       },
       "PNG"},
      {"RIFF of another kind",
       [] {
         Bytes b = Ani(AniLayout());
         // Byte 8 starts the RIFF form type, which tells an animated cursor from other RIFF files.
         b[8] = 'W';
         return b;
       },
       "not an animated cursor"},
      {"no anih",
       [] {
         Bytes b = Ani(AniLayout());
         // Byte 12 starts the first chunk's name, so the header chunk is no longer recognised.
         b[12] = 'x';
         return b;
       },
       "anih"},
      {"chunk size beyond file",
       [] {
         Bytes b = Ani(AniLayout());
         // Bytes 16 to 19 hold the first chunk's size, here 65536 bytes in a far smaller file.
         Set32(b, 16, 0x10000);
         return b;
       },
       "runs past"},
      {"frame count zero",
       [] {
         AniLayout s;
         s.frames = 0;
         s.frameImages = 0;
         return Ani(s);
       },
       "frame count"},
      {"fewer frames than declared",
       [] {
         AniLayout s;
         s.frameImages = 1;
         return Ani(s);
       },
       "declares 2 frames"},
      {"more frames than declared",
       [] {
         AniLayout s;
         s.frameImages = 3;
         return Ani(s);
       },
       "declares 2 frames"},
      {"too many steps",
       [] {
         AniLayout s;
         s.flags = 3;
         // The seq chunk is too short as well, but the message must be about the step count, so
         // that limit is checked first.
         s.steps = 5000;
         s.seq = {0};
         return Ani(s);
       },
       "step count"},
      {"sequence without chunk",
       [] {
         AniLayout s;
         // The flags promise a sequence while the layout's seq list stays empty.
         s.flags = 3;
         return Ani(s);
       },
       "seq"},
      {"sequence names missing frame",
       [] {
         AniLayout s;
         s.flags = 3;
         s.seq = {0, 7};
         return Ani(s);
       },
       "names frame 7"},
      {"short rate chunk",
       [] {
         AniLayout s;
         // One rate for two steps.
         s.rates = {4};
         return Ani(s);
       },
       "rate"},
      {"raw bitmap frames",
       [] {
         AniLayout s;
         // With bit 0 clear the frames are bare bitmaps without an icon directory.
         s.flags = 0;
         return Ani(s);
       },
       "raw bitmap"},
      {"broken frame",
       [] {
         Bytes b = Ani(AniLayout());
         // Break the first icon's bit depth: find the first "icon" chunk.
         for (size_t i = 0; i + 4 < b.size(); ++i)
           if (b[i] == 'i' && b[i + 1] == 'c' && b[i + 2] == 'o' && b[i + 3] == 'n') {
             // Skips the chunk's name and size (8), the icon header (6) and one directory entry
             // (16), then goes 14 into the bitmap header to its bit depth.
             b[i + 8 + 6 + 16 + 14] = 7;
             break;
           }
         return b;
       },
       "frame 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = c.make();
    CursorAnimation a;
    // A leftover value, so the checks below prove that a refused file clears the result instead of
    // leaving old steps in it.
    a.sequence = {42};
    std::string error;
    EXPECT_FALSE(ParseCursorFile(bytes.data(), bytes.size(), a, error));
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    EXPECT_TRUE(a.frames.empty());
    EXPECT_TRUE(a.sequence.empty());
  }
}

// Cuts a file with both seq and rate chunks at every length. The results are not checked, only
// that no cut reads out of bounds.
TEST(CursorFile, EveryTruncationIsSafe) {
  AniLayout s;
  s.flags = 3;
  s.steps = 2;
  s.seq = {1, 0};
  s.rates = {2, 3};
  const Bytes full = Ani(s);
  for (size_t n = 0; n < full.size(); ++n) {
    CursorAnimation a;
    std::string error;
    // Copy so that the sanitizers see any read past the shortened buffer.
    const Bytes cut(full.begin(), full.begin() + n);
    ParseCursorFile(cut.empty() ? nullptr : cut.data(), cut.size(), a, error);
  }
  CursorAnimation a;
  std::string error;
  // The whole file must parse, or the cuts above would only have tried a file that was bad from
  // the start.
  EXPECT_TRUE(ParseCursorFile(full.data(), full.size(), a, error)) << error;
}

}  // namespace
