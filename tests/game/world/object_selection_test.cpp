// The pointer's feedback: outlines through the renderer's image cache, the surface laid over
// the screen, and the name labels.
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/image_cache.h"
#include "engine/ui/widgets/ui_widget.h"
#include "game/world/object_selection.h"
#include "tests/game/world/world_fixture.h"

namespace {

using world_test::FakeGlade;
using world_test::TestObject;

class FakeCache : public ImageCache {
 public:
  void Create(int32_t w, int32_t h, int32_t b) override {
    width = w;
    height = h;
    bits = b;
  }
  void Clear(uint32_t colour) override { cleared.push_back(colour); }
  bool Begin() override {
    ++begins;
    return canBegin;
  }
  void End() override { ++ends; }
  void ReleaseDeviceObjects() override {}
  void RecreateDeviceObjects() override {}
  void Bind(int32_t stage) override { bound.push_back(stage); }

  bool canBegin = true;
  int32_t begins = 0, ends = 0;
  std::vector<uint32_t> cleared;
  std::vector<int32_t> bound;
};

// A recording renderer that hands out render targets, as the GL renderer does.
class CachingGraphics : public testing_support::RecordingGraphics {
 public:
  std::unique_ptr<ImageCache> CreateImageCache(int32_t w, int32_t h, int32_t bits) override {
    auto cache = std::make_unique<FakeCache>();
    cache->Create(w, h, bits);
    made = cache.get();
    return cache;
  }
  FakeCache* made = nullptr;
};

class Selection : public world_test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    graphics.reset();
    auto caching = std::make_unique<CachingGraphics>();
    cachingGraphics = caching.get();
    graphics = std::move(caching);
    trash.kind = kObjectTrash;
    trash.tileX = 7;  // a footprint whose corner lies past the bounds: clipping keeps them
    trash.tileY = 8;
    trash.boundsMin = math::Vec2(0.2f, 0.3f);
    trash.boundsMax = math::Vec2(0.3f, 0.4f);
    other.boundsMin = math::Vec2(0.5f, 0.5f);
    other.boundsMax = math::Vec2(0.6f, 0.6f);
  }
  CachingGraphics* cachingGraphics = nullptr;
  FakeGlade glade{8, 8};
  std::vector<std::string> calls;
  TestObject trash{&glade, "trash", &calls};
  TestObject other{&glade, "other", &calls};
};

TEST_F(Selection, NothingHoveredOrSelectedDrawsNothing) {
  VDAObjectSelection selection(&glade);
  FakeCache* cache = cachingGraphics->made;
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->width, 1024);
  EXPECT_EQ(cache->bits, 32);
  EXPECT_FALSE(selection.RenderOutlines());
  EXPECT_EQ(cache->begins, 0);
  selection.DrawFeedback();
  EXPECT_TRUE(graphics->draws.empty());
  EXPECT_TRUE(font->draws.empty());
}

TEST_F(Selection, HoveredAndSelectedObjectGetsOneOutlineAndOneOpaqueLabel) {
  VDAObjectSelection selection(&glade);
  FakeCache* cache = cachingGraphics->made;
  trash.selected = true;
  glade.hover = {&trash, &other};
  glade.selection = {&trash};
  ASSERT_TRUE(selection.RenderOutlines());
  EXPECT_EQ(cache->cleared, std::vector<uint32_t>{0x00FFFFFFu});
  EXPECT_EQ(cache->ends, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"other:hover", "trash:select"}));

  selection.DrawFeedback();
  // One quad over the whole screen from the surface, added onto it.
  ASSERT_EQ(graphics->draws.size(), 1u);
  const testing_support::RecordedDraw& quad = graphics->draws[0];
  EXPECT_EQ(cache->bound, std::vector<int32_t>{0});
  EXPECT_TRUE(quad.Additive());
  EXPECT_EQ(quad.vertices.size(), 6u);
  EXPECT_EQ(quad.vertices[0].color, 0x40FFFFFFu);
  float l, t, r, b;
  quad.Bounds(l, t, r, b);
  EXPECT_NEAR(r - l, 800.0f, 0.01f);
  EXPECT_NEAR(b - t, 600.0f, 0.01f);
  float maxV = 0.0f;
  for (const ScreenVertex& v : quad.vertices) maxV = std::max(maxV, v.v);
  EXPECT_NEAR(maxV, 600.0f / 800.0f, 1e-6f);
  EXPECT_EQ(graphics->renderStates[kRsDestBlend], kBlendInvSrcAlpha);
  // Only the trash has a label; it is selected, so it is drawn once, opaque.
  ASSERT_EQ(font->draws.size(), 1u);
  EXPECT_EQ(font->draws[0].color >> 24, 0xFFu);
  EXPECT_EQ(selection.Label()->GetText(), "TRASH_TXT");
}

TEST_F(Selection, HoverLabelIsFaintAndStraddlesTheTopEdge) {
  VDAObjectSelection selection(&glade);
  glade.camera = math::Vec2(0.1f, 0.1f);
  selection.DrawNameLabel(&trash, VDAObjectSelection::kHoverLabelColour);
  ASSERT_EQ(font->draws.size(), 1u);
  EXPECT_EQ(font->draws[0].color >> 24, 0x80u);
  const ui::UIWidget& label = *selection.Label();
  // "TRASH_TXT": nine 10-pixel glyphs by one 20-pixel line, plus the margin.
  const math::Vec2 size(90.0f / 800.0f + 0.15f, 20.0f / 600.0f + 0.06f);
  EXPECT_NEAR(label.GetSize().x, size.x, 1e-5f);
  EXPECT_NEAR(label.GetPosition().x, 0.15f - size.x / 2, 1e-5f);
  EXPECT_NEAR(label.GetPosition().y, 0.2f - size.y / 2, 1e-5f);
  font->draws.clear();
  selection.DrawNameLabel(&other, VDAObjectSelection::kHoverLabelColour);
  EXPECT_TRUE(font->draws.empty());
}

TEST_F(Selection, SurfaceThatCannotBeginDrawsNoOutlinesButStillLabels) {
  VDAObjectSelection selection(&glade);
  cachingGraphics->made->canBegin = false;
  glade.hover = {&trash};
  EXPECT_FALSE(selection.RenderOutlines());
  EXPECT_TRUE(calls.empty());
  selection.DrawFeedback();
  EXPECT_TRUE(graphics->draws.empty());
  EXPECT_EQ(font->draws.size(), 1u);
}

TEST_F(Selection, RendererWithoutRenderTargetsIsNoFault) {
  // The old one goes first: each recording graphics puts back the one it replaced when it dies,
  // so replacing in place would leave the dead caching one current for the next test.
  graphics.reset();
  graphics = std::make_unique<testing_support::RecordingGraphics>(800, 600);
  VDAObjectSelection selection(&glade);
  glade.selection = {&trash};
  EXPECT_FALSE(selection.RenderOutlines());
  selection.DrawFeedback();
  EXPECT_TRUE(graphics->draws.empty());
}

}  // namespace
