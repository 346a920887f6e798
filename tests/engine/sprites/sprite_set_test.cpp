// Sprite files, frame rectangles of strips, the animation clock and frame sizes.
#include <cmath>
#include <limits>

#include "engine/render/image.h"
#include "tests/engine/sprites/sprite_fixture.h"

namespace sprite_test {
namespace {

using ui::SpriteInstance;
using ui::SpriteSet;

// Fills the shared SpriteSet, from Lua files through Load or directly through AddSprite, and
// checks the SpriteInstance records that come out. A record holds the strip's layout and frame
// time, but the animation clock belongs to the caller: Advance moves a time and a cycle count
// passed by reference, and GetUVAtTime or GetFrameUV turns a time or frame number into a texture
// rectangle. Names are unique within the set, so tests that add one name repeatedly clear the set
// first and use the new pointer.
class SpriteSetTest : public SpriteTest {};

TEST_F(SpriteSetTest, SpriteFileEntriesBecomeSprites) {
  gfx().AddImageFile("img/strip.png", 128, 32);
  gfx().AddImageFile("img/tall.png", 32, 128);
  // Of the eight entries, walk, fall and still survive. The others have no frames, are not a
  // table, have an empty name, repeat a name or lack their image.
  WriteFile("img/sprites.lua", R"(
Sprites = {
  { Name = "walk", ImageFile = "img/strip.png", SpriteC = 4, FrameTime = 8 },
  { Name = "fall", ImageFile = "img/tall.png", SpriteC = -4, FrameTime = -10 },
  { Name = "skipped", ImageFile = "img/strip.png", SpriteC = 0 },
  "not a table",
  { Name = "", ImageFile = "img/strip.png", SpriteC = 1 },
  { Name = "WALK", ImageFile = "img/tall.png", SpriteC = 1 },
  { Name = "ghost", ImageFile = "img/none.png", SpriteC = 2 },
  { Name = "still", ImageFile = "img/strip.png", SpriteC = 1, FlipU = true, Force = true,
    ClipX = 6, ClipY = 2 },
}
)");
  int progress = 0;
  // The hook refers to a local variable; the fixture's TearDown takes the hook away.
  LoadProgress::SetHook([&progress] { ++progress; });
  ASSERT_TRUE(SpriteSet::Get().Load("img/sprites.lua"));

  EXPECT_EQ(SpriteSet::Get().Count(), 3u);
  EXPECT_EQ(progress, 3);  // one step per sprite added with its image
  const SpriteInstance* walk = SpriteSet::Get().GetSprite("Walk");
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->frameCount, 4);
  EXPECT_FALSE(walk->vertical);
  // FrameTime in the file is a rate in frames per second, so 8 becomes 1/8 s.
  EXPECT_FLOAT_EQ(walk->secondsPerFrame, 0.125f);
  const SpriteInstance* fall = SpriteSet::Get().GetSprite("fall");
  ASSERT_NE(fall, nullptr);
  // The minus sign of SpriteC means a vertical strip and is not part of the count; the sign of
  // FrameTime is ignored, so -10 gives 0.1 s.
  EXPECT_EQ(fall->frameCount, 4);
  EXPECT_TRUE(fall->vertical);
  EXPECT_FLOAT_EQ(fall->secondsPerFrame, 0.1f);
  const SpriteInstance* still = SpriteSet::Get().GetSprite("still");
  ASSERT_NE(still, nullptr);
  EXPECT_TRUE(still->force);
  // The clip comes off the right and bottom before the flip swaps the sides: 128 - 6 = 122 across
  // and 32 - 2 = 30 down.
  EXPECT_FLOAT_EQ(still->uvMin.x, 122.0f / 128.0f);  // flipped: the clipped right edge first
  EXPECT_FLOAT_EQ(still->uvMax.x, 0.0f);
  EXPECT_FLOAT_EQ(still->uvMax.y, 30.0f / 32.0f);
  EXPECT_EQ(SpriteSet::Get().GetSprite("skipped"), nullptr);
  EXPECT_EQ(SpriteSet::Get().GetSprite("ghost"), nullptr);

  // The duplicate (names ignore case) is an error at once; the missing image a comment after
  // the whole file.
  const int duplicate = log().Find("Duplicate sprite found WALK(img/tall.png). Already exists as (img/strip.png");
  // Find gives an index into the log's lines, so comparing two results compares their order, and
  // the index serves to read the line's tag below.
  const int missing = log().Find("Missing Sprite ghost : img/none.png");
  EXPECT_GE(duplicate, 0) << log().All();
  EXPECT_GT(missing, duplicate);
  EXPECT_NE(log().lines()[static_cast<size_t>(missing)].find("[MSG_COMMENT]"), std::string::npos);
  EXPECT_NE(log().lines()[static_cast<size_t>(duplicate)].find("[MSG_ERROR]"), std::string::npos);
  // An entry with no frames is left out silently, unlike a duplicate or a missing image.
  EXPECT_EQ(log().Count("skipped"), 0);
}

TEST_F(SpriteSetTest, BrokenOrMissingFileAddsNothing) {
  EXPECT_FALSE(SpriteSet::Get().Load("nowhere/sprites.lua"));
  EXPECT_TRUE(log().Contains("Unable to load Sprite set nowhere/sprites.lua!"));
  WriteFile("bad/sprites.lua", "Sprites = { {");
  EXPECT_FALSE(SpriteSet::Get().Load("bad/sprites.lua"));
  // The file runs, but Sprites is not a table: that counts as a successful load of nothing, while
  // the syntax error above fails the load.
  WriteFile("odd/sprites.lua", "Sprites = 5");
  EXPECT_TRUE(SpriteSet::Get().Load("odd/sprites.lua"));
  EXPECT_EQ(SpriteSet::Get().Count(), 0u);
}

TEST_F(SpriteSetTest, LongNamesKeepTheirLastCharacters) {
  gfx().AddImageFile("a.png", 16, 16);
  // 40 + 127 = 167 characters, of which the name keeps the last 127.
  const std::string head(40, 'h'), tail(127, 't');
  ASSERT_NE(SpriteSet::Get().AddSprite(head + tail, "a.png", 1, 0.1f, false, false, 0, 0, false), nullptr);
  const SpriteInstance* s = SpriteSet::Get().GetSprite(head + tail);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->name, tail);
  // Lookups cut the name in the same way, so names that differ just before their last 127
  // characters lead to the same sprite.
  EXPECT_EQ(SpriteSet::Get().GetSprite(tail), s);
}

struct FrameCase {
  int32_t spriteC;
  bool flipU;
  uint32_t frame;
  // The corners as GetFrameUV returns them, first and second; for a flipped strip u0 is greater
  // than u1.
  float u0, v0, u1, v1;
};

TEST_F(SpriteSetTest, FrameRectanglesOfStrips) {
  gfx().AddImageFile("s.png", 256, 256);
  // Frame numbers wrap around the count: 6 of 4 is frame 2, and 0xFFFFFFFF is frame 3, as the
  // number is unsigned. Flipping mirrors the whole strip, so frame 0 runs from 1.0 down to 0.75.
  const FrameCase cases[] = {
      {4, false, 0, 0.0f, 0.0f, 0.25f, 1.0f},
      {4, false, 2, 0.5f, 0.0f, 0.75f, 1.0f},
      {4, false, 6, 0.5f, 0.0f, 0.75f, 1.0f},
      {-4, false, 1, 0.0f, 0.25f, 1.0f, 0.5f},
      {4, true, 0, 1.0f, 0.0f, 0.75f, 1.0f},
      {1, false, 5, 0.0f, 0.0f, 1.0f, 1.0f},
      {4, false, 0xFFFFFFFFu, 0.75f, 0.0f, 1.0f, 1.0f},
  };
  for (const FrameCase& c : cases) {
    SpriteSet::Get().Clear();
    SpriteInstance* s = SpriteSet::Get().AddSprite("s", "s.png", c.spriteC, 0.1f, c.flipU, false, 0.0f, 0.0f, false);
    ASSERT_NE(s, nullptr);
    math::Vec2 lo, hi;
    s->GetFrameUV(c.frame, lo, hi);
    SCOPED_TRACE(testing::Message() << "spriteC " << c.spriteC << " flip " << c.flipU << " frame " << c.frame);
    EXPECT_FLOAT_EQ(lo.x, c.u0);
    EXPECT_FLOAT_EQ(lo.y, c.v0);
    EXPECT_FLOAT_EQ(hi.x, c.u1);
    EXPECT_FLOAT_EQ(hi.y, c.v1);
  }
  SpriteSet::Get().Clear();
  const SpriteInstance* clipped = SpriteSet::Get().AddSprite("c", "s.png", 1, 0.1f, false, false, 6.0f, 0.0f, false);
  // Six clipped pixels leave 256 - 6 = 250.
  EXPECT_FLOAT_EQ(clipped->uvMax.x, 250.0f / 256.0f);
}

struct AdvanceCase {
  int32_t frames;
  bool loop;
  float startTime;
  float dt;
  // False means a cycle ended in this step, except for a single frame that does not loop, where
  // the result stays true.
  bool result;
  float endTime;
  uint32_t endCycles;
};

TEST_F(SpriteSetTest, AnimationClock) {
  gfx().AddImageFile("s.png", 64, 16);
  // Four frames last 0.4 s. From 0.25 a step of 0.25 gives 0.5, past the end: looping restarts at
  // 0, not at 0.1, and a one-shot stops at 0.4. A one-shot already at its end counts no further
  // cycle. In the last case 0.05 + 0.05 just meets the length of 0.1, and that already counts as
  // the end.
  const AdvanceCase cases[] = {
      {4, true, 0.0f, 0.25f, true, 0.25f, 0},    // 4 frames of 0.1 s
      {4, true, 0.25f, 0.25f, false, 0.0f, 1},   // wraps: overshoot dropped
      {4, false, 0.25f, 0.25f, false, 0.4f, 1},  // one-shot reaches its end
      {4, false, 0.4f, 0.25f, true, 0.4f, 0},    // and then rests there
      {1, false, 0.0f, 0.25f, true, 0.1f, 1},    // one frame: true even on reaching the end
      {1, true, 0.05f, 0.05f, false, 0.0f, 1},
  };
  for (const AdvanceCase& c : cases) {
    SpriteSet::Get().Clear();
    SpriteInstance* s = SpriteSet::Get().AddSprite("s", "s.png", c.frames, 0.1f, false, false, 0, 0, false);
    ASSERT_NE(s, nullptr);
    uint32_t cycles = 0;
    float time = c.startTime;
    SCOPED_TRACE(testing::Message() << c.frames << " frames, loop " << c.loop << ", from " << c.startTime);
    EXPECT_EQ(s->Advance(cycles, time, c.dt, c.loop), c.result);
    EXPECT_NEAR(time, c.endTime, 1e-6);
    EXPECT_EQ(cycles, c.endCycles);
  }
}

TEST_F(SpriteSetTest, ZeroFrameTimeStaysOnTheFirstFrame) {
  gfx().AddImageFile("s.png", 64, 16);
  WriteFile("sprites.lua", "Sprites = { { Name = 's', ImageFile = 's.png', SpriteC = 4, FrameTime = 0 } }");
  ASSERT_TRUE(SpriteSet::Get().Load("sprites.lua"));
  SpriteInstance* s = SpriteSet::Get().GetSprite("s");
  ASSERT_NE(s, nullptr);
  uint32_t cycles = 0;
  float time = 0.0f;
  // With no frame time there is no cycle to finish, so even steps of 5 s report true.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(s->Advance(cycles, time, 5.0f, true));
  math::Vec2 lo, hi;
  s->GetUVAtTime(time, lo, hi);
  EXPECT_FLOAT_EQ(lo.x, 0.0f);
  EXPECT_FLOAT_EQ(hi.x, 0.25f);
  // A NaN time must be caught before it becomes a frame number, since converting NaN to an integer
  // is undefined in C++.
  s->GetUVAtTime(std::numeric_limits<float>::quiet_NaN(), lo, hi);
  EXPECT_FLOAT_EQ(lo.x, 0.0f);
}

TEST_F(SpriteSetTest, FrameSizeInScreenFractions) {
  gfx().AddImageFile("h.png", 128, 32);
  gfx().AddImageFile("v.png", 32, 128);
  const SpriteInstance* h = SpriteSet::Get().AddSprite("h", "h.png", 4, 0.1f, true, false, 0, 0, false);
  const SpriteInstance* v = SpriteSet::Get().AddSprite("v", "v.png", -4, 0.1f, false, false, 0, 0, false);
  // The flip makes the u range run from 1 to 0, so its width must be taken without the sign: 128 /
  // 4 = 32 pixels, not -32.
  EXPECT_FLOAT_EQ(h->GetFrameSize().x, 32.0f / 800.0f);  // a flipped strip is no smaller
  EXPECT_FLOAT_EQ(h->GetFrameSize().y, 32.0f / 600.0f);
  EXPECT_FLOAT_EQ(v->GetFrameSize().x, 32.0f / 800.0f);
  EXPECT_FLOAT_EQ(v->GetFrameSize().y, 32.0f / 600.0f);
}

TEST_F(SpriteSetTest, FailedImageIsNotTriedAgain) {
  gfx().AddImageFile("s.png", 16, 16);
  SpriteInstance* s = SpriteSet::Get().AddSprite("s", "s.png", 1, 0.1f, false, false, 0, 0, false);
  ASSERT_NE(s, nullptr);
  // The image must be forgotten first, or LoadImage would have nothing to load; then the file goes
  // away, so the next try fails.
  s->ForgetImage();
  gfx().RemoveImageFile("s.png");
  // Clears the request made by AddSprite, so the count below covers the two calls to LoadImage
  // alone.
  gfx().ClearRecords();
  // The result is true even though the load failed; callers have to look at image, which stays
  // null.
  EXPECT_TRUE(s->LoadImage());
  EXPECT_EQ(s->image, nullptr);
  EXPECT_TRUE(s->loadFailed);
  EXPECT_TRUE(s->LoadImage());
  // The first call asked for the file and set loadFailed; the second saw the flag and made no
  // request.
  EXPECT_EQ(gfx().loadRequests.size(), 1u);
}

}  // namespace
}  // namespace sprite_test
