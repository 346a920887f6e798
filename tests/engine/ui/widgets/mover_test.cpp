// Widget animation scripts: tick-exact timelines with a fixed frame time, queueing, clearing,
// particle movers that wait for their particles, and finish scripts that delete what runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/anim/particles/part2d.h"
#include "engine/anim/particles/part2d_cache.h"
#include "engine/render/image_cache.h"
#include "engine/ui/widgets/ui_mover.h"
#include "engine/ui/widgets/ui_progress.h"
#include "tests/engine/ui/widgets/ui_fixture.h"

namespace {

using math::Vec2;
using math::Vec3;
using math::Vec4;

// A quarter second is exact in binary, so sums of ticks carry no rounding error and a run time of
// 1.0 ends on the same tick in every run.
constexpr float kDt = 0.25f;

// A particle file whose particles all live exactly `life` seconds; 8 of them at most, so the
// movers emit 8 / 4 = 2 rounds along the four edges.
std::string ParticleFile(float life) {
  // Both lifespan bounds get the same number, which leaves no spread, so the tests can count on
  // when the last particle dies. For 0.5 the text reads "0.500000, 0.500000".
  return "Part2D = { { Image = \"spark.png\", MaxC = 8, GenRate = 0, Lifespan = { " + std::to_string(life) + ", " +
         std::to_string(life) + " }, Color = { { 1, 1, 1, 1 } } } }\n";
}

// Each test steps time itself through Ticks, so the number of ticks is the only clock. The Lua
// globals that the finish scripts set are the record of what ran and when.
class MoverTest : public ui_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    graphics.AddImageFile("spark.png", 4, 4);
  }
  void TearDown() override {
    UITest::TearDown();
    // The cached systems hold images of this test's renderer.
    part2d::Part2DCache::GetInstance().Clear();
  }
  ui::UIWidget* Widget(const std::string& name = "w") {
    // A null parent makes the widget a panel of its own at the screen's origin, so the positions
    // read back are the movers' values with no parent offset added.
    return Add(nullptr, name, Vec2(0.0f, 0.0f), Vec2(0.2f, 0.1f));
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) ui::GetUIMan().Tick(kDt);
  }
};

// Pins the tick on which each stage of a queue falls; the other tests' tick counts rest on this
// pattern. A move of 1.0 s takes six ticks: one for the delay, then t = 0, 0.25, 0.5, 0.75 and
// 1.0.
TEST_F(MoverTest, TwoMovesRunOneAfterTheOtherTickByTick) {
  ui::UIWidget* w = Widget();
  // The script adds to its variable instead of setting it, so a script that ran twice would show
  // as 2.
  ui::AddUIMove(w, 0.0f, 1.0f, Vec4(0.0f, 0.0f, 0.4f, 0.0f), "first = (first or 0) + 1");
  ui::AddUIMove(w, 0.0f, 0.5f, Vec4(0.4f, 0.0f, 0.4f, 0.4f), "second = (second or 0) + 1");
  // The zero delay costs a tick; the run time ends on the tick that takes it below zero; the
  // finished move leaves on the next tick, when the second starts its delay.
  const std::vector<Vec2> expected = {
      {0.0f, 0.0f}, {0.0f, 0.0f}, {0.1f, 0.0f}, {0.2f, 0.0f}, {0.3f, 0.0f}, {0.4f, 0.0f},  // move 1
      {0.4f, 0.0f},                                                                          // leaves
      {0.4f, 0.0f}, {0.4f, 0.2f}, {0.4f, 0.4f},                                              // move 2
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    Ticks(1);
    EXPECT_FLOAT_EQ(w->GetPosition().x, expected[i].x) << "tick " << i + 1;
    EXPECT_FLOAT_EQ(w->GetPosition().y, expected[i].y) << "tick " << i + 1;
    // The script must run on tick 6, the same tick that puts the widget on its target, and not on
    // tick 7 when the mover leaves the queue.
    EXPECT_EQ(IsNil("first"), i + 1 < 6) << "tick " << i + 1;
  }
  EXPECT_EQ(Number("first"), 1);
  EXPECT_EQ(Number("second"), 1);
  // The second move has reached its end on tick 10 but is still queued, so the widget counts as
  // animated for one more tick.
  EXPECT_TRUE(w->HasAnimation());
  Ticks(1);
  EXPECT_FALSE(w->HasAnimation());
}

// Shows that a script mover has no delay to count: it is first on tick 1, runs on tick 2 and
// leaves on tick 3. The delay script behind it uses that same tick 3 for its zero delay and runs
// on tick 4.
TEST_F(MoverTest, InstantMoversActOneTickAfterTheyBecomeFirst) {
  ui::UIWidget* w = Widget();
  ui::AddUIScript(w, "ran = (ran or 0) + 1");
  ui::AddUIDelayScript(w, 0.0f, "late = 1");
  Ticks(1);
  EXPECT_TRUE(IsNil("ran"));
  Ticks(1);
  EXPECT_EQ(Number("ran"), 1);
  Ticks(1);  // the script mover leaves; the delay script counts its zero delay
  EXPECT_TRUE(IsNil("late"));
  Ticks(1);
  EXPECT_EQ(Number("late"), 1);
  EXPECT_EQ(Number("ran"), 1);
  Ticks(1);
  EXPECT_EQ(w->MoverCount(), 0u);
}

// The start value must appear when the counter is queued, before any tick, so the old text does
// not show through the delay.
TEST_F(MoverTest, NumberCounterShowsStartAtOnceAndGroupedEnd) {
  ui::UIWidget* w = Widget();
  ui::AddNumCounter(w, Vec2(0.0f, 1.0f), 0, 12345, "counted = 1");
  EXPECT_EQ(w->GetText(), "0");
  Ticks(3);  // delay, t = 0, t = 0.25
  // A quarter of 12345 is 3086.25, shown as a whole number with grouping.
  EXPECT_EQ(w->GetText(), "3,086");
  Ticks(3);
  EXPECT_EQ(w->GetText(), "12,345");
  EXPECT_EQ(Number("counted"), 1);
}

// The span here is 4294967295, which does not fit a 32-bit int, and a float cannot hold 2147483647
// exactly. The counter must therefore widen its arithmetic and still end on the exact target.
TEST_F(MoverTest, NumberCounterSpansTheWholeIntegerRange) {
  ui::UIWidget* w = Widget();
  // The lowest int is written as a subtraction because 2147483648 with a minus sign in front is
  // not an int literal.
  ui::AddNumCounter(w, Vec2(0.0f, 1.0f), -2147483647 - 1, 2147483647, "");
  EXPECT_EQ(w->GetText(), "-2,147,483,648");
  Ticks(8);
  EXPECT_EQ(w->GetText(), "2,147,483,647");
}

TEST_F(MoverTest, PanOfAChildStartsWhereItIsAndEndsRelativeToItsParent) {
  ui::UIWidget* parent = Add(nullptr, "p", Vec2(0.2f, 0.2f), Vec2(0.5f, 0.5f));
  ui::UIWidget* child = Add(parent, "c", Vec2(0.1f, 0.1f), Vec2(0.1f, 0.1f));
  // The target is relative to the parent but GetPosition gives screen values: the child starts at
  // 0.2 + 0.1 = 0.3 on both axes and ends at x = 0.2 + 0.3 = 0.5, y = 0.2 + 0.0 = 0.2.
  ui::AddUIPan(child, 0.0f, 0.5f, Vec2(0.3f, 0.0f));
  Ticks(2);
  EXPECT_FLOAT_EQ(child->GetPosition().x, 0.3f);
  EXPECT_FLOAT_EQ(child->GetPosition().y, 0.3f);
  Ticks(3);
  EXPECT_FLOAT_EQ(child->GetPosition().x, 0.5f);
  EXPECT_FLOAT_EQ(child->GetPosition().y, 0.2f);
}

TEST_F(MoverTest, CrossFadeOutEndsTransparentButVisibleAndActiveWithItsColourKept) {
  ui::UIWidget* w = Widget();
  w->SetColor(0.2f, 0.4f, 0.6f, 1.0f);
  // The colour is packed with alpha in the top byte, so this mask keeps the three colour channels,
  // which the fade must not touch.
  const uint32_t rgb = w->GetColor() & 0x00FFFFFFu;
  ui::AddUIXFade(w, 0.0f, 0.5f, Vec2(1.0f, 0.0f));
  Ticks(3);
  // On the third tick t is 0.25 of 0.5, so alpha is 0.5 * 255 = 127.5, cut down to 127.
  EXPECT_EQ(w->GetColor() >> 24, 127u);  // halfway
  EXPECT_EQ(w->GetColor() & 0x00FFFFFFu, rgb);
  Ticks(3);
  // Equality with the masked value checks two things at once: the alpha byte is 0 and the colour
  // channels are unchanged.
  EXPECT_EQ(w->GetColor(), rgb);
  EXPECT_TRUE(w->GetIsVisible());
  EXPECT_TRUE(w->GetIsActive());
}

TEST_F(MoverTest, HideAfterAMoveHidesWhenTheMoveIsOver) {
  ui::UIWidget* w = Widget();
  ui::AddUIMove(w, 0.0f, 0.5f, Vec4(0.0f, 0.0f, 0.2f, 0.2f));
  ui::UIMover* hide = ui::AddUIHide(w);
  EXPECT_TRUE(hide->finishScript.empty());
  // The move of 0.5 s ends on tick 4. On tick 5 it leaves and the hide becomes first, and on tick
  // 6 the hide acts, so the widget is still visible here.
  Ticks(4);
  EXPECT_TRUE(w->GetIsVisible());
  Ticks(2);
  EXPECT_FALSE(w->GetIsVisible());
  EXPECT_FLOAT_EQ(w->GetPosition().x, 0.2f);
  // An invisible widget has no animation, but it still empties its queue.
  EXPECT_FALSE(w->HasAnimation());
  Ticks(1);
  EXPECT_EQ(w->MoverCount(), 0u);
}

// Clearing is a shortcut to the final state: the widget lands on the move's target and the queued
// hide takes effect, while everything that would tell the game about it is dropped.
TEST_F(MoverTest, ClearMoversJumpsToTheEndWithoutScriptsOrCallbacks) {
  ui::UIWidget* w = Widget();
  int callbacks = 0;
  ui::UIMover* move = ui::AddUIMove(w, 0.0f, 1.0f, Vec4(0.0f, 0.0f, 0.4f, 0.4f), "moved = 1");
  move->finishCallback = [&](ui::UIMover*) { ++callbacks; };
  ui::AddUIScript(w, "ran = 1");
  ui::AddUIHide(w);
  // Two ticks bring the move only to t = 0, so the target position found below can come only from
  // the clearing.
  Ticks(2);
  w->ClearMovers();
  Ticks(10);
  EXPECT_FLOAT_EQ(w->GetPosition().x, 0.4f);
  EXPECT_FLOAT_EQ(w->GetPosition().y, 0.4f);
  EXPECT_TRUE(IsNil("moved"));
  EXPECT_TRUE(IsNil("ran"));
  EXPECT_EQ(callbacks, 0);
  // A cleared instant mover still does its own part.
  EXPECT_FALSE(w->GetIsVisible());
  EXPECT_EQ(w->MoverCount(), 0u);
}

TEST_F(MoverTest, SineAndSetImageAreInstant) {
  ui::UIWidget* w = Widget();
  w->SetPosition(Vec2(0.3f, 0.3f));
  graphics.AddImageFile("ui/next.png", 4, 4);
  ui::AddUISine(w, Vec3(0.1f, 1.0f, 0.0f), Vec3(0.1f, 1.0f, 0.0f));
  ui::AddUISetImage(w, 0.5f, "ui/next.png", "imaged = 1");
  // Moved after the sine was queued, to show which position counts: the sine puts the widget back
  // at 0.3, where it stood when the mover was added.
  w->SetPosition(Vec2(0.5f, 0.5f));
  Ticks(2);
  EXPECT_FLOAT_EQ(w->GetPosition().x, 0.3f);
  // The 0.5 s delay goes 0.25, 0, -0.25 over ticks 3 to 5 and ends only once it is below zero, so
  // the image is set on tick 6.
  Ticks(3);  // leaves, then the half-second delay
  EXPECT_TRUE(IsNil("imaged"));
  Ticks(1);
  EXPECT_EQ(Number("imaged"), 1);
  EXPECT_TRUE(w->images[0].HasImage());
}

// Callers may pass the result of a failed widget lookup straight to a creator, so each one must
// answer null for a null widget instead of using it.
TEST_F(MoverTest, CreatorsGiveNullForNoWidgetAndProgressOnlyForProgressWidgets) {
  EXPECT_EQ(ui::AddUIMove(nullptr, 0, 1, Vec4(), ""), nullptr);
  EXPECT_EQ(ui::AddUIPan(nullptr, 0, 1, Vec2(), ""), nullptr);
  EXPECT_EQ(ui::AddUIXFade(nullptr, 0, 1, Vec2(), ""), nullptr);
  EXPECT_EQ(ui::AddUIMoveProgress(nullptr, 1, 0, 1, ""), nullptr);
  EXPECT_EQ(ui::AddUISetImage(nullptr, 0, "x", ""), nullptr);
  EXPECT_EQ(ui::AddUIScript(nullptr, "x = 1"), nullptr);
  EXPECT_EQ(ui::AddUIHide(nullptr), nullptr);
  EXPECT_EQ(ui::AddUISine(nullptr, Vec3(), Vec3()), nullptr);
  EXPECT_EQ(ui::AddUIPartFade(nullptr, Vec2(), Vec2(), "", ""), nullptr);
  EXPECT_EQ(ui::AddUIPartZoom(nullptr, Vec2(), true, "", ""), nullptr);
  EXPECT_EQ(ui::AddNumCounter(nullptr, Vec2(), 0, 1, ""), nullptr);
  EXPECT_EQ(ui::AddUIDelayScript(nullptr, 1, ""), nullptr);
  EXPECT_EQ(ui::AddUIPartScale(nullptr, 0, 1, true, ""), nullptr);
  EXPECT_EQ(ui::AddUIPartRotate(nullptr, 0, 1, 1, true, ""), nullptr);

  ui::UIWidget* plain = Widget("plain");
  // A refused mover must also leave nothing behind in the queue.
  EXPECT_EQ(ui::AddUIMoveProgress(plain, 1.0f, 0.0f, 1.0f, ""), nullptr);
  EXPECT_EQ(plain->MoverCount(), 0u);

  auto owned = std::make_unique<ui::UIProgress>(nullptr, "bar");
  owned->Create("bar", Vec2(0.0f, 0.0f), Vec2(0.2f, 0.05f));
  // The raw pointer is taken before the move below, which hands the widget to the manager and
  // leaves the unique pointer empty.
  ui::UIProgress* bar = owned.get();
  ASSERT_TRUE(ui::GetUIMan().AddPanelToList(std::move(owned)));
  ASSERT_NE(ui::AddUIMoveProgress(bar, 0.5f, 0.0f, 1.0f, ""), nullptr);
  std::vector<float> seen;
  for (int i = 0; i < 4; ++i) {
    Ticks(1);
    seen.push_back(bar->GetProgress());
  }
  // The first tick starts the mover; the bar then follows it and ends on the target.
  EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.0f, 0.5f, 1.0f}));
}

// Guards the case where the code being run removes its own surroundings: the first callback
// deletes the queue that holds its own mover, and the second removes the panel it belongs to and
// then goes on using it.
TEST_F(MoverTest, FinishScriptMayDeleteItsOwnMoversAndItsOwnWidget) {
  ui::UIWidget* w = Widget();
  ui::UIWidget* other = Widget("other");
  ui::UIMover* first = ui::AddUIMove(w, 0.0f, 0.25f, Vec4(0.0f, 0.0f, 0.1f, 0.1f));
  first->finishCallback = [w](ui::UIMover*) { w->DeleteMovers(); };
  ui::AddUIScript(w, "never = 1");
  ui::AddUIScript(other, "ui_remove = 1");
  ui::UIMover* own = other->MoverAt(0);
  own->finishCallback = [other](ui::UIMover*) {
    // The next two lines still use the widget, so removing a panel must not free it before the
    // callback has returned.
    ui::GetUIMan().RemovePanel(other);
    other->DeleteMovers();
    ui::AddUIScript(other, "after = 1");
  };
  // Taken while the widget is alive, because the raw pointer cannot be used once the panel is
  // gone; a handle resolves to null instead.
  const ui::WidgetHandle otherHandle = other->GetHandle();
  Ticks(4);
  EXPECT_EQ(w->MoverCount(), 0u);
  EXPECT_TRUE(IsNil("never"));
  EXPECT_EQ(ui::ResolveWidget(otherHandle), nullptr);
  EXPECT_EQ(Number("ui_remove"), 1);
  // Further ticks after the removal, so that a stale reference left in the manager would be met
  // here.
  Ticks(2);
}

TEST_F(MoverTest, ParticleFadeInWaitsForItsParticlesBeforeItsScript) {
  WriteFile("fadein.p2d", ParticleFile(0.5f));
  ui::UIWidget* w = Widget();
  ui::UIMover* m = ui::AddUIPartFade(w, Vec2(0.0f, 0.5f), Vec2(0.0f, 1.0f), "fadein.p2d", "faded = 1");
  auto* fade = static_cast<ui::UIPartFade*>(m);
  ASSERT_NE(fade->GetSystem(), nullptr);
  // The fade-in sets its starting state at creation, transparent and inactive, so the widget does
  // not flash up or take clicks before the first tick.
  EXPECT_EQ(w->GetColor() >> 24, 0u);
  EXPECT_FALSE(w->GetIsActive());
  EXPECT_FALSE(m->drawsTextAndChildren);
  Ticks(3);  // delay, t = 0, t = 0.5
  EXPECT_FALSE(w->GetIsActive());
  EXPECT_FALSE(fade->HasEmitted());
  Ticks(1);  // the run time ends: particles go out along the edges
  EXPECT_TRUE(fade->HasEmitted());
  // Two rounds over the four edges give 2 * 4 = 8, which is also the most the group can hold.
  EXPECT_EQ(fade->GetSystem()->GetGroup(0)->GetLiveCount(), 8);
  EXPECT_EQ(w->GetColor() >> 24, 255u);
  EXPECT_TRUE(w->GetIsActive());
  EXPECT_TRUE(IsNil("faded"));
  EXPECT_TRUE(w->HasAnimation());
  // Waits for the particles to die without fixing the tick, but gives up after 8 ticks so a mover
  // that never ends fails the test instead of hanging it. Meanwhile the widget must count as
  // animated.
  for (int i = 0; i < 8 && IsNil("faded"); ++i) {
    EXPECT_TRUE(w->HasAnimation());
    Ticks(1);
  }
  EXPECT_EQ(Number("faded"), 1);
  Ticks(1);
  EXPECT_FALSE(w->HasAnimation());
  EXPECT_TRUE(w->GetIsActive());
}

TEST_F(MoverTest, ParticleFadeOutEmitsFirstAndAMissingFileMeansNoParticles) {
  WriteFile("fadeout.p2d", ParticleFile(0.25f));
  ui::UIWidget* w = Widget();
  auto* fade = static_cast<ui::UIPartFade*>(
      ui::AddUIPartFade(w, Vec2(0.0f, 0.5f), Vec2(1.0f, 0.0f), "fadeout.p2d", "out = 1"));
  // A fade-out sends its particles on the tick of t = 0, not at the end of the run time as the
  // fade-in does.
  Ticks(2);
  EXPECT_TRUE(fade->HasEmitted());
  Ticks(8);
  EXPECT_EQ(Number("out"), 1);
  EXPECT_EQ(w->MoverCount(), 0u);

  ui::UIWidget* bare = Widget("bare");
  ui::UIMover* none = ui::AddUIPartFade(bare, Vec2(0.0f, 0.5f), Vec2(1.0f, 0.0f), "missing.p2d", "bare = (bare or 0) + 1");
  // A file that cannot be loaded still gives a working mover; it has no system and so nothing to
  // wait for, and its script runs on tick 4, when the run time ends.
  EXPECT_EQ(static_cast<ui::UIPartFade*>(none)->GetSystem(), nullptr);
  Ticks(4);
  EXPECT_EQ(Number("bare"), 1);
  Ticks(2);  // done on the next tick, gone on the one after; the script ran once
  EXPECT_EQ(Number("bare"), 1);
  EXPECT_EQ(bare->MoverCount(), 0u);
  EXPECT_TRUE(bare->GetIsActive());
}

TEST_F(MoverTest, ParticleZoomHidesTheWidgetsOwnDrawingUntilZoomedIn) {
  ui::UIWidget* p = Widget("p");
  Add(p, "child", Vec2(0.0f, 0.0f), Vec2(0.1f, 0.1f));
  ui::UIManager& m = ui::GetUIMan();
  // Counts the widgets drawn by one render; the manager's counter adds up, so it is set to zero
  // first.
  auto drawn = [&] {
    m.widgetsDrawn = 0;
    p->Render(false);
    return m.widgetsDrawn;
  };
  EXPECT_EQ(drawn(), 2);
  ui::UIMover* zoom = ui::AddUIPartZoom(p, Vec2(0.0f, 0.5f), true, "", "zoomed = 1");
  EXPECT_FALSE(p->GetIsActive());
  Ticks(3);
  EXPECT_EQ(drawn(), 1);
  // On tick 3 the zoom is halfway, t = 0.25 of 0.5, so the sprite is half of the widget's width of
  // 0.2.
  EXPECT_FLOAT_EQ(static_cast<ui::UIPartZoom*>(zoom)->GetSprite().size.x, 0.1f);
  Ticks(1);
  EXPECT_EQ(drawn(), 2);
  EXPECT_TRUE(p->GetIsActive());
  Ticks(2);
  EXPECT_EQ(Number("zoomed"), 1);
}

// An image cache that records its use.
class FakeCache : public ImageCache {
 public:
  // The list is borrowed, not owned: cache and renderer write to the same one, so the tests see
  // the order of calls across both.
  explicit FakeCache(std::vector<std::string>* calls) : calls_(calls) {}
  void Create(int32_t, int32_t, int32_t) override {}
  void Clear(uint32_t color) override { calls_->push_back("Clear " + std::to_string(color)); }
  bool Begin() override {
    calls_->push_back("Begin");
    return true;
  }
  void End() override { calls_->push_back("End"); }
  void ReleaseDeviceObjects() override {}
  void RecreateDeviceObjects() override {}
  void Bind(int32_t) override { calls_->push_back("Bind"); }

 private:
  std::vector<std::string>* calls_;
};

class CacheGraphics : public testing_support::RecordingGraphics {
 public:
  CacheGraphics() : RecordingGraphics(1024, 768) {}
  // The cache gets the address of this object's list, so the renderer must stay where it is while
  // a cache records into it.
  std::unique_ptr<ImageCache> CreateImageCache(int32_t w, int32_t, int32_t) override {
    calls.push_back("Create " + std::to_string(w));
    return std::make_unique<FakeCache>(&calls);
  }
  void KeepImageCacheReady(int32_t w, int32_t) override { calls.push_back("Keep " + std::to_string(w)); }
  std::vector<std::string> calls;
};

// A level readies the zoom's picture cache while it loads; with a sample widget it also draws it
// once into such a cache (thrown away) and leaves the widget where it was.
TEST_F(MoverTest, ParticleScalePreparesItsCacheAheadWithOrWithoutASample) {
  CacheGraphics cacheGraphics;
  ui::UIPartScale::PrepareCache();
  // Without a sample nothing is created or drawn here; the renderer is only asked to keep a cache
  // ready.
  EXPECT_EQ(cacheGraphics.calls, (std::vector<std::string>{"Keep 1024"}));
  cacheGraphics.calls.clear();
  ui::UIWidget* w = Widget();
  w->SetPosition(Vec2(0.5f, 0.25f));
  w->SetSize(Vec2(0.25f, 0.5f));
  ui::UIPartScale::PrepareCache(w);
  EXPECT_EQ(cacheGraphics.calls, (std::vector<std::string>{"Create 1024", "Begin", "Clear " + std::to_string(0x00FFFFFF),
                                                           "End", "Keep 1024"}));
  EXPECT_FLOAT_EQ(w->GetPosition().x, 0.5f);
  EXPECT_FLOAT_EQ(w->GetPosition().y, 0.25f);
}

TEST_F(MoverTest, ParticleScaleDrawsThePictureOfTheWidgetOnly) {
  CacheGraphics cacheGraphics;
  ui::UIWidget* w = Widget();
  w->SetPosition(Vec2(0.5f, 0.5f));
  w->SetSize(Vec2(0.25f, 0.5f));
  ui::UIMover* rotate = ui::AddUIPartRotate(w, 0.0f, 1.0f, 1.0f, false, "");
  EXPECT_TRUE(static_cast<ui::UIPartScale*>(rotate)->HasPicture());
  EXPECT_EQ(cacheGraphics.calls,
            (std::vector<std::string>{"Create 1024", "Begin", "Clear " + std::to_string(0x00FFFFFF), "End"}));
  EXPECT_FLOAT_EQ(w->GetPosition().x, 0.5f);
  // One full turn in 1.0 s while shrinking to nothing.
  Ticks(3);  // delay, t = 0, t = 0.25: a quarter turn, at 3/4 of the size
  // Drops what was drawn while the picture was taken, so only the frame below is counted.
  cacheGraphics.draws.clear();
  w->Render(false);
  // One draw of six vertices, two triangles, means the picture alone stands in for the widget.
  ASSERT_EQ(cacheGraphics.draws.size(), 1u);
  const std::vector<ScreenVertex>& v = cacheGraphics.draws[0].vertices;
  ASSERT_EQ(v.size(), 6u);
  // The top-left corner of the texture: its picture covers 256 x 384 pixels of the cache.
  float maxU = 0.0f, maxV = 0.0f;
  for (const ScreenVertex& p : v) {
    maxU = std::max(maxU, p.u);
    maxV = std::max(maxV, p.v);
  }
  // The picture is 0.25 * 1024 = 256 pixels wide and 0.5 * 768 = 384 high, in a cache 1024 on each
  // side: 256 / 1024 = 0.25 and 384 / 1024 = 0.375. Turning and shrinking move the corners on
  // screen but not these texture coordinates.
  EXPECT_FLOAT_EQ(maxU, 0.25f);
  EXPECT_FLOAT_EQ(maxV, 0.375f);
}

// The same script with the same frame time gives the same frames.
TEST_F(MoverTest, FixedFrameTimeGivesTheSameFramesEveryRun) {
  auto run = [&](const std::string& name) {
    ui::UIWidget* w = Widget(name);
    ui::AddUIMove(w, 0.1f, 0.7f, Vec4(0.0f, 0.0f, 0.33f, 0.71f));
    ui::AddUIPan(w, 0.0f, 0.3f, Vec2(0.1f, 0.9f));
    ui::AddUIXFade(w, 0.05f, 0.9f, Vec2(1.0f, 0.2f));
    ui::AddNumCounter(w, Vec2(0.0f, 0.6f), 5, 9999, "");
    std::vector<std::string> frames;
    // Forty ticks are about 1.33 s. The three movers ahead of the counter need over 2 s, so the
    // counter contributes only its start text.
    for (int i = 0; i < 40; ++i) {
      ui::GetUIMan().Tick(1.0f / 30.0f);
      char line[128];
      // Nine significant digits tell any two different floats apart, so equal lines mean bit-equal
      // positions, apart from the sign or kind of a NaN.
      std::snprintf(line, sizeof(line), "%.9g %.9g %08x %s", w->GetPosition().x, w->GetPosition().y,
                    w->GetColor(), w->GetText().c_str());
      frames.push_back(line);
    }
    return frames;
  };
  const std::vector<std::string> a = run("a");
  const std::vector<std::string> b = run("b");
  EXPECT_EQ(a, b);
  // Without this, two runs in which nothing moved would also compare equal.
  EXPECT_NE(a.front(), a.back());
}

}  // namespace
