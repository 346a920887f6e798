// SWF movies drawn headless through the GL renderer and read back: solid fills, a colour
// transform, bitmaps, a sprite, looping, and the driver's callbacks and failures.
#include "engine/render/flash_movie.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/render/flash_render_handler.h"
#include "tests/engine/render/render_fixture.h"
#include "tools/swfgen/sample_movies.h"

namespace {

using render_test::Captured;
using swfgen::Color;

// Plays generated sample movies on a 160 by 120 GL screen and compares single pixels with the
// colours the generator used. A test loads a movie, moves it on with Update, redraws it with Show
// and reads pixels back; log lines are checked through Count. The driver must be initialised and
// registered before a Load can succeed. Movies are locals of the test body, so they are gone
// before TearDown shuts the driver down.
class FlashMovieTest : public render_test::GlGraphicsFixture<160, 120> {
 protected:
  void SetUp() override {
    GlGraphicsFixture::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this check the
    // driver would start with no usable device.
    if (HasFatalFailure()) return;
    driver.Init();
    SetFlashDriver(&driver);
  }
  void TearDown() override {
    // The driver goes first because its render handler was made on the device that the base
    // fixture tears down.
    driver.Shutdown();
    GlGraphicsFixture::TearDown();
  }
  static std::string Path(const std::string& name) { return std::string(VELANDRA_SWF_DIR) + "/" + name; }
  // Clears to opaque black first, so a pixel the movie leaves alone reads as black and not as the
  // previous frame.
  void Show(FlashMovie& movie, math::Vec2 p = {0, 0}, math::Vec2 s = {1, 1}) {
    g->Clear(0xFF000000, 1.0f, 0, 1);
    movie.Display(p, s);
  }
  // Compares red, green and blue, each within the tolerance inclusive; alpha is ignored.
  static bool Near(uint32_t argb, Color c, int tolerance = 3) {
    const int r = (argb >> 16) & 0xFF, gg = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return std::abs(r - c.r) <= tolerance && std::abs(gg - c.g) <= tolerance && std::abs(b - c.b) <= tolerance;
  }
  // Counts matching log lines, not occurrences: a line holding the text twice adds one.
  static int Count(const std::string& text) {
    int n = 0;
    for (const std::string& line : Captured())
      if (line.find(text) != std::string::npos) ++n;
    return n;
  }

  FlashDriver driver;
};

TEST_F(FlashMovieTest, DriverMakesARenderHandlerOnTheDevice) {
  EXPECT_NE(driver.RenderHandler(), nullptr);
  EXPECT_EQ(swf::GetRenderHandler(), driver.RenderHandler());
}

TEST_F(FlashMovieTest, SolidFillsLinesAndAColourTransform) {
  FlashMovie movie;
  ASSERT_TRUE(movie.Load(Path("shapes.swf")));
  movie.looping = false;
  Show(movie);
  EXPECT_TRUE(Near(Pixel(40, 60), swfgen::kShapesRed)) << std::hex << Pixel(40, 60);
  EXPECT_TRUE(Near(Pixel(120, 60), swfgen::kShapesGreen)) << std::hex << Pixel(120, 60);
  EXPECT_TRUE(Near(Pixel(0, 0), swfgen::kShapesRed));
  EXPECT_TRUE(Near(Pixel(159, 119), swfgen::kShapesGreen));

  // One frame of shapes.swf lasts 0.1 seconds, so each such update moves on by one frame.
  movie.Update(0.1f);
  Show(movie);
  EXPECT_TRUE(Near(Pixel(80, 60), swfgen::kShapesBlue)) << std::hex << Pixel(80, 60);
  // The circle's 2-pixel outline at radius 25.
  bool dark = false;
  // The outline lies near x = 80 + 25 = 105. Scanning a few pixels with a wide tolerance allows
  // for blended edges.
  for (int x = 102; x <= 107; ++x) dark = dark || Near(Pixel(x, 60), Color{0, 0, 0, 255}, 40);
  EXPECT_TRUE(dark);

  movie.Update(0.1f);
  Show(movie);
  EXPECT_TRUE(Near(Pixel(80, 60), swfgen::kShapesYellow)) << std::hex << Pixel(80, 60);
  movie.Update(0.1f);  // not looping: the last frame stays
  EXPECT_EQ(movie.Movie()->GetCurrentFrame(), 2);
}

TEST_F(FlashMovieTest, LoopingMovieIsBackAtFrameZeroAfterItsLastFrame) {
  FlashMovie movie;
  ASSERT_TRUE(movie.Load(Path("shapes.swf")));
  movie.Update(0.1f);
  EXPECT_EQ(movie.Movie()->GetCurrentFrame(), 1);
  // This step reaches the last frame, index 2, and a looping movie wraps within the same update,
  // so frame 0 is current at once.
  movie.Update(0.1f);
  EXPECT_EQ(movie.Movie()->GetCurrentFrame(), 0);
  Show(movie);
  EXPECT_TRUE(Near(Pixel(80, 60), swfgen::kShapesGreen)) << std::hex << Pixel(80, 60);
  EXPECT_TRUE(Near(Pixel(40, 60), swfgen::kShapesRed));
}

TEST_F(FlashMovieTest, BitmapsLosslessJpegAndAlpha) {
  FlashMovie movie;
  ASSERT_TRUE(movie.Load(Path("bitmap.swf")));
  Show(movie, {0, 0}, {96.0f / 160, 32.0f / 120});
  EXPECT_TRUE(Near(Pixel(8, 16), swfgen::kBitmapMagenta)) << std::hex << Pixel(8, 16);
  EXPECT_TRUE(Near(Pixel(24, 16), swfgen::kBitmapCyan)) << std::hex << Pixel(24, 16);
  // JPEG is lossy, hence the wider tolerance than for the lossless colours.
  EXPECT_TRUE(Near(Pixel(48, 16), swfgen::kBitmapJpeg, 12)) << std::hex << Pixel(48, 16);
  // Smoothed bitmap fills take a little of the transparent neighbour texel.
  EXPECT_TRUE(Near(Pixel(72, 16), swfgen::kBitmapYellow, 24)) << std::hex << Pixel(72, 16);
  EXPECT_TRUE(Near(Pixel(88, 16), Color{0, 0, 0, 255})) << std::hex << Pixel(88, 16);
  EXPECT_TRUE(Near(Pixel(120, 16), Color{0, 0, 0, 255}));  // outside the viewport
}

TEST_F(FlashMovieTest, SpriteMovesOnItsOwnTimeline) {
  FlashMovie movie;
  ASSERT_TRUE(movie.Load(Path("sprite.swf")));
  // A viewport of 100 by 100 pixels on the 160 by 120 screen.
  const math::Vec2 size{100.0f / 160, 100.0f / 120};
  Show(movie, {0, 0}, size);
  EXPECT_TRUE(Near(Pixel(20, 20), swfgen::kSpriteBlue));
  EXPECT_TRUE(Near(Pixel(60, 20), Color{0, 0, 0, 255}));
  movie.Update(1.0f / 12);
  Show(movie, {0, 0}, size);
  EXPECT_TRUE(Near(Pixel(60, 20), swfgen::kSpriteBlue));
  EXPECT_TRUE(Near(Pixel(20, 20), Color{0, 0, 0, 255}));
  // Placed lower right, the same square shows there.
  Show(movie, {0.25f, 0.1f}, size);
  // The offset is 0.25 x 160 = 40 and 0.1 x 120 = 12 pixels, added to the earlier hit at (60, 20).
  EXPECT_TRUE(Near(Pixel(40 + 60, 12 + 20), swfgen::kSpriteBlue)) << std::hex << Pixel(40 + 60, 12 + 20);
  // Guards against the vertical offset being applied twice, which would move that blue pixel down
  // to here.
  EXPECT_TRUE(Near(Pixel(40 + 60, 12 + 20 + 12), Color{0, 0, 0, 255}));
}

TEST_F(FlashMovieTest, RectangleBeyondTheScreenDrawsNothing) {
  FlashMovie movie;
  ASSERT_TRUE(movie.Load(Path("shapes.swf")));
  // The right edge is 0.5 + 0.6 = 1.1 of the width. The movie is not clipped but skipped entirely,
  // so a pixel inside the rectangle stays black.
  Show(movie, {0.5f, 0.0f}, {0.6f, 1.0f});
  EXPECT_TRUE(Near(Pixel(100, 60), Color{0, 0, 0, 255}));
  Show(movie, {0.0f, 0.0f}, {1.0f, 1.0f});
  EXPECT_TRUE(Near(Pixel(100, 60), swfgen::kShapesGreen));
}

TEST_F(FlashMovieTest, FsCommandGivesThreeLogLines) {
  FlashMovie movie;
  ASSERT_TRUE(movie.Load(Path("sprite.swf")));
  // Drops whatever was logged earlier, so the total of three below covers this update alone.
  Captured().clear();
  movie.Update(1.0f / 12);
  EXPECT_EQ(Count("fs_callback: '"), 1);
  EXPECT_EQ(Count("   Command  : hello"), 1);
  EXPECT_EQ(Count("   Argument : world"), 1);
  EXPECT_EQ(Captured().size(), 3u);
}

TEST_F(FlashMovieTest, PausedMovieDoesNotMove) {
  FlashMovie movie;
  ASSERT_TRUE(movie.Load(Path("shapes.swf")));
  movie.paused = true;
  // Ten frames' worth of time, which must be discarded and not saved up for when the pause ends.
  movie.Update(1.0f);
  EXPECT_EQ(movie.Movie()->GetCurrentFrame(), 0);
  movie.paused = false;
  movie.timeScale = 0.5f;
  // 0.1 x 0.5 = 0.05 seconds; the remainder is kept, so the next equal update completes the frame.
  movie.Update(0.1f);  // half a frame
  EXPECT_EQ(movie.Movie()->GetCurrentFrame(), 0);
  movie.Update(0.1f);
  EXPECT_EQ(movie.Movie()->GetCurrentFrame(), 1);
}

TEST_F(FlashMovieTest, LoadFailuresAreLoggedAndLeaveNoMovie) {
  FlashMovie movie;
  ASSERT_TRUE(movie.Load(Path("shapes.swf")));
  // A failed load drops the movie that was playing, but FileName keeps the last path that loaded.
  EXPECT_FALSE(movie.Load(Path("missing.swf")));
  EXPECT_EQ(movie.Movie(), nullptr);
  EXPECT_EQ(movie.FileName(), Path("shapes.swf"));
  EXPECT_EQ(Count("Can't create a movie Instance from flash file " + Path("missing.swf")), 1);
  EXPECT_EQ(Count("swf: cannot open"), 1);
  movie.Update(0.1f);
  Show(movie);  // nothing to draw, and nothing breaks
  // Without a registered driver even a file that loaded before is refused.
  SetFlashDriver(nullptr);
  EXPECT_FALSE(movie.Load(Path("shapes.swf")));
}

}  // namespace
