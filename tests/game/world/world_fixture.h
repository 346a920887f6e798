// The island world tests' kit: a small stand-in island (tiles drawn as ASCII rows, a camera,
// hover and selection lists), map objects whose footprint, bounds and flags a test sets and
// whose calls are written to a shared log, and a renderer fixture with a fixed-metric
// "SmallFont".
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/font/font_manager.h"
#include "engine/render/graphics.h"
#include "engine/sprites/sprite_set.h"
#include "game/world/glade_view.h"
#include "game/world/map_object.h"
#include "tests/support/fixed_font.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_graphics.h"

namespace world_test {

// Tiles by letter: '.' walk, 'b' beach (walk with the beach mark), '=' road, 'W' walk-on
// footprint, 'B' building footprint, 'X' blocked, '~' water, 'J' jetty. 'S' and 'G' are roads
// whose places the test asks for with Find; 's' and 'g' the same on a building footprint.
class FakeGlade : public GladeView {
 public:
  FakeGlade(int32_t w, int32_t h) { Rebuild(w, h); }
  explicit FakeGlade(const std::vector<std::string>& rows) { SetRows(rows); }

  // A new tile array, as a second level load makes: every tile walk land.
  void Rebuild(int32_t w, int32_t h) {
    width = w;
    height = h;
    tiles = std::make_unique<VDATile[]>(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        tiles[static_cast<size_t>(y * w + x)].x = x;
        tiles[static_cast<size_t>(y * w + x)].y = y;
      }
  }

  void SetRows(const std::vector<std::string>& rows) {
    rows_ = rows;
    Rebuild(static_cast<int32_t>(rows.empty() ? 0 : rows[0].size()), static_cast<int32_t>(rows.size()));
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        VDATile& t = *GetTile(x, y);
        switch (rows[static_cast<size_t>(y)][static_cast<size_t>(x)]) {
          case 'b': t.beach = 1; break;
          case '=': case 'S': case 'G': t.kind = kTileRoad; break;
          case 'W': t.kind = kTileWalkOnFootprint; break;
          case 'B': case 's': case 'g': t.kind = kTileBuildingFootprint; break;
          case 'X': t.kind = kTileBlocked; break;
          case '~': t.kind = kTileWater; break;
          case 'J': t.kind = kTileJetty; break;
          default: break;
        }
      }
  }

  // The first tile marked with that letter.
  VDATile* Find(char mark) {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        if (rows_[static_cast<size_t>(y)][static_cast<size_t>(x)] == mark) return GetTile(x, y);
    return nullptr;
  }

  int32_t GridWidth() const override { return width; }
  int32_t GridHeight() const override { return height; }
  VDATile* Tiles() override { return tiles.get(); }
  math::Vec2 TileSize() const override { return tileSize; }
  math::Vec2 CameraPosition() const override { return camera; }
  const std::vector<VDAObject*>& HoverList() const override { return hover; }
  const std::vector<VDAObject*>& SelectionList() const override { return selection; }

  int32_t width = 0;
  int32_t height = 0;
  std::unique_ptr<VDATile[]> tiles;
  math::Vec2 tileSize{32.0f / 800.0f, 32.0f / 600.0f};
  math::Vec2 camera{0.0f, 0.0f};
  std::vector<VDAObject*> hover;
  std::vector<VDAObject*> selection;

 private:
  std::vector<std::string> rows_;
};

// A map object whose answers the test sets; its calls go to the log as "<name>:<call>".
class TestObject : public VDAObject {
 public:
  TestObject(GladeView* glade, std::string tag, std::vector<std::string>* calls = nullptr)
      : VDAObject(glade), tag_(std::move(tag)), calls_(calls) {}

  void Update(float) override {}
  void Render(const math::Vec2&) override { Note("render"); }
  void RenderOverlay(const math::Vec2&) override { Note("overlay"); }
  void RenderHoverHighlight(const math::Vec2&) override { Note("hover"); }
  void RenderSelectHighlight(const math::Vec2&) override { Note("select"); }
  void GetBounds(math::Vec2& min, math::Vec2& max, bool clip) const override {
    min = boundsMin;
    max = boundsMax;
    if (clip) {
      const math::Vec2 corner = glade->TileToWorld(tileX + width, tileY + height);
      max.x = std::fmin(max.x, corner.x);
      max.y = std::fmin(max.y, corner.y);
    }
  }
  bool IsFlat() const override { return flat; }
  bool IsOnTop() const override { return onTop; }

  math::Vec2 boundsMin{0.0f, 0.0f};
  math::Vec2 boundsMax{0.1f, 0.1f};
  bool flat = false;
  bool onTop = false;

 private:
  void Note(const char* call) {
    if (calls_) calls_->push_back(tag_ + ":" + call);
  }
  std::string tag_;
  std::vector<std::string>* calls_;
};

// An 800 x 600 recording renderer, a fixed-metric "SmallFont" as the default font, and an
// empty sprite set, all put back afterwards.
class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetScreenGlobals(800, 600);
    graphics = std::make_unique<testing_support::RecordingGraphics>(800, 600);
    font = new testing_support::FixedFont("SmallFont");
    FontManager::Instance().Add("SmallFont", font);
    FontManager::Instance().SetDefaultFont(font);
    ui::SpriteSet::Get().Clear();
  }
  void TearDown() override {
    ui::SpriteSet::Get().Clear();
    FontManager::Instance().SetDefaultFont(nullptr);
    FontManager::Instance().Clear();
    graphics.reset();
  }
  // A sprite-set sprite of one frame over a fake image of that many pixels.
  void AddSprite(const std::string& name, int32_t w, int32_t h) {
    graphics->AddImageFile(name + ".png", w, h);
    ASSERT_NE(ui::SpriteSet::Get().AddSprite(name, name + ".png", 1, 0.1f, false, false, 0.0f, 0.0f, false), nullptr);
  }
  std::vector<testing_support::RecordedDraw> DrawsOf(const std::string& sprite) const {
    std::vector<testing_support::RecordedDraw> out;
    ui::SpriteInstance* instance = ui::SpriteSet::Get().GetSprite(sprite);
    for (const auto& d : graphics->draws)
      if (instance && d.texture == instance->image.get()) out.push_back(d);
    return out;
  }

  std::unique_ptr<testing_support::RecordingGraphics> graphics;
  testing_support::FixedFont* font = nullptr;
};

}  // namespace world_test
