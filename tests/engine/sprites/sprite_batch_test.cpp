// The sprite batch: texture runs with and without sorting, positions, rotation, the full batch.
#include "engine/render/image.h"
#include "engine/sprites/sprite_batch.h"
#include "engine/sprites/ui_sprite.h"
#include "tests/engine/sprites/sprite_fixture.h"

namespace sprite_test {
namespace {

using ui::UISprite;

// Queues sprites in a SpriteBatch, flushes them and compares the draws the recording Graphics saw.
// Add takes a sprite with its position and its rotation at that moment; Flush takes the origin off
// the positions, joins neighbours that share a surface into one draw, and leaves the batch empty.
// A queued sprite gives six vertices, so the number of draws tells how entries were grouped and
// the number of vertices how many were drawn.
class SpriteBatchTest : public SpriteTest {
 protected:
  UISprite Sprite(const char* file) {
    UISprite s;
    s.Create(file, {0, 0}, {1, 1}, false);
    // This replaces the size Create gave: 0.01 of the screen is 8 x 6 pixels, so a 16 x 16 image
    // is drawn scaled.
    s.size = {0.01f, 0.01f};
    return s;
  }
};

TEST_F(SpriteBatchTest, SortingGroupsSheetsIntoRuns) {
  gfx().AddImageFile("a.png", 16, 16);
  gfx().AddImageFile("b.png", 16, 16);
  UISprite a1 = Sprite("a.png"), b = Sprite("b.png"), a2 = Sprite("a.png");
  for (bool sort : {false, true}) {
    SCOPED_TRACE(sort ? "sorted" : "unsorted");
    gfx().ClearRecords();
    SpriteBatch batch;
    batch.Add(&a1, {0.1f, 0.1f});
    batch.Add(&b, {0.2f, 0.1f});
    batch.Add(&a2, {0.3f, 0.1f});
    batch.Flush({0, 0}, sort);
    // Unsorted, b stands between the two sprites of a.png and splits them: a, b, a makes three
    // draws. Sorted, the two meet and make one, with b as the second.
    ASSERT_EQ(gfx().draws.size(), sort ? 2u : 3u);
    size_t vertices = 0;
    for (const auto& d : gfx().draws) vertices += d.vertices.size();
    EXPECT_EQ(vertices, 18u);
    EXPECT_EQ(batch.Count(), 0);
  }
}

TEST_F(SpriteBatchTest, ImagesOfOneFileShareARunAndEmptySpritesAreSkipped) {
  gfx().AddImageFile("a.png", 16, 16);
  UISprite first = Sprite("a.png"), second = Sprite("a.png"), empty;
  // Runs must be told apart by surface. If image pointers were compared, these two sprites would
  // make two draws.
  ASSERT_NE(first.GetImage(), second.GetImage());  // two images, one surface
  SpriteBatch batch;
  batch.Add(&first, {0.1f, 0.1f});
  batch.Add(&empty, {0.2f, 0.1f});
  batch.Add(&second, {0.3f, 0.1f});
  batch.Flush({0, 0}, false);
  ASSERT_EQ(gfx().draws.size(), 1u);
  // The empty sprite adds no vertices and does not break the run around it: 2 x 6 = 12.
  EXPECT_EQ(gfx().draws[0].vertices.size(), 12u);
}

TEST_F(SpriteBatchTest, EmptyFlushTouchesNothing) {
  SpriteBatch batch;
  batch.Flush({0, 0}, true);
  // No draw is not enough: an empty flush must leave the bound texture alone as well.
  EXPECT_EQ(gfx().setTextureCalls, 0);
  EXPECT_TRUE(gfx().draws.empty());
}

TEST_F(SpriteBatchTest, PositionsLessOriginAndRotationAsQueued) {
  gfx().AddImageFile("a.png", 16, 16);
  UISprite s = Sprite("a.png");
  SpriteBatch batch;
  batch.Add(&s, {0.5f, 0.5f});
  s.rotation = 90.0f;
  batch.Add(&s, {0.25f, 0.25f});  // queued turned; the first entry stays unturned
  batch.Flush({0.25f, 0.25f}, false);
  EXPECT_FLOAT_EQ(s.position.x, 0.0f);  // the sprite keeps its last drawn position
  ASSERT_EQ(gfx().draws.size(), 1u);
  const auto& v = gfx().draws[0].vertices;
  ScreenVertex plain[6], turned[6];
  // Expected positions are the queued ones less the origin: 0.5 - 0.25 = 0.25 for the first entry
  // and 0.25 - 0.25 = 0 for the second. The sprite's rotation is still 90 here, yet BuildQuad must
  // match the entry queued before the turn.
  s.position = {0.25f, 0.25f};
  s.BuildQuad(plain);
  s.position = {0.0f, 0.0f};
  s.BuildBatchQuad(turned, 90.0f);
  // Unsorted entries keep their order, so vertices 0 to 5 are the first entry and 6 to 11 the
  // second.
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, plain[i].x);
    EXPECT_FLOAT_EQ(v[6 + i].x, turned[i].x);
    EXPECT_FLOAT_EQ(v[6 + i].y, turned[i].y);
  }
}

TEST_F(SpriteBatchTest, FullBatchDropsWithOneWarning) {
  gfx().AddImageFile("a.png", 16, 16);
  UISprite s = Sprite("a.png");
  SpriteBatch batch;
  // The last five do not fit; they are dropped, and together they log one warning rather than
  // five.
  for (int i = 0; i < SpriteBatch::kCapacity + 5; ++i) batch.Add(&s, {0.0f, 0.0f});
  EXPECT_EQ(batch.Count(), SpriteBatch::kCapacity);
  EXPECT_TRUE(batch.IsFull());
  EXPECT_EQ(log().Count("Sprite batch full"), 1);
  batch.Flush({0, 0}, true);
  ASSERT_EQ(gfx().draws.size(), 1u);
  EXPECT_EQ(gfx().draws[0].vertices.size(), 6u * SpriteBatch::kCapacity);
}

TEST_F(SpriteBatchTest, FiltersOnlyWhereSpritesAreNotOneToOneOnThePixelGrid) {
  gfx().AddImageFile("a.png", 16, 8);
  UISprite s;
  ASSERT_TRUE(s.Create("a.png", {0, 0}, {1, 1}, false));  // 16 x 8 pixels, as the texels
  UISprite half = s;
  // Half the sheet on half the width: 8 texels across 8 pixels, still one to one.
  half.uvMax = {0.5f, 1.0f};
  half.size = {8.0f / 800, 8.0f / 600};
  struct Case {
    const char* what;
    UISprite* sprite;
    math::Vec2 position;
    float rotation;
    bool filtered;
  } cases[] = {
      {"whole pixels", &s, {10.0f / 800, 20.0f / 600}, 0.0f, false},
      {"half of the sheet, whole pixels", &half, {10.0f / 800, 20.0f / 600}, 0.0f, false},
      {"between pixels", &s, {10.5f / 800, 20.0f / 600}, 0.0f, true},
      {"turned", &s, {10.0f / 800, 20.0f / 600}, 45.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gfx().ClearRecords();
    c.sprite->rotation = c.rotation;
    SpriteBatch batch;
    // The offset is 200 x 150 pixels and comes off again as the origin, so it moves no case on or
    // off the pixel grid.
    batch.Add(c.sprite, c.position + math::Vec2(0.25f, 0.25f));
    batch.Flush({0.25f, 0.25f}, false);
    // The cases share the sprite, and big is copied from it below, so the turn must not stay on
    // it.
    c.sprite->rotation = 0.0f;
    ASSERT_EQ(gfx().draws.size(), 1u);
    EXPECT_EQ(gfx().draws[0].filtered, c.filtered);
    EXPECT_TRUE(gfx().IsFiltering());  // as it was before the flush
  }
  // Scaled: one sprite off the grid keeps the whole flush filtered.
  gfx().ClearRecords();
  // Twice the size spreads 16 x 8 texels over 32 x 16 pixels. The sprite s alone would turn
  // filtering off, but the choice is made once for the whole flush.
  UISprite big = s;
  big.size = s.size * 2.0f;
  SpriteBatch batch;
  batch.Add(&s, {0.0f, 0.0f});
  batch.Add(&big, {0.5f, 0.5f});
  batch.Flush({0, 0}, false);
  EXPECT_TRUE(gfx().filteringChanges.empty());
}

TEST_F(SpriteBatchTest, ReleasedSpriteSetImagesAreLoadedAgainForTheRun) {
  gfx().AddImageFile("strip.png", 64, 16);
  ASSERT_NE(ui::SpriteSet::Get().AddSprite("wave", "strip.png", 4, 0.1f, false, false, 0, 0, false), nullptr);
  // Create is given the name of a sprite in the set here, not a file.
  UISprite s = Sprite("wave");
  s.ReleaseTexture();
  SpriteBatch batch;
  batch.Add(&s, {0.1f, 0.1f});
  batch.Flush({0, 0}, true);
  ASSERT_EQ(gfx().draws.size(), 1u);
  // The draw count alone would not show whether the released image came back, so the texture is
  // checked too.
  EXPECT_NE(gfx().draws[0].texture, nullptr);
}

}  // namespace
}  // namespace sprite_test
