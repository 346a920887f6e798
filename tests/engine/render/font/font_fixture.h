// Shared pieces of the font tests: a recording Graphics, a fixed-metric font, log capture, a GL fixture.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/log/log.h"
#include "engine/render/font/font.h"
#include "engine/render/gl/gl_graphics.h"
#include "engine/render/graphics.h"
#include "engine/render/image.h"
#include "engine/render/image_cache.h"
#include "engine/render/null_graphics.h"
#include "engine/render/res_man.h"
#include "tests/engine/render/render_fixture.h"

namespace font_test {

using render_test::Captured;
using render_test::StartLogCapture;
inline int LoggedCount(const std::string& text) {
  int n = 0;
  for (const std::string& line : Captured()) n += line.find(text) != std::string::npos;
  return n;
}

// Records draws and texture binds; images come from a table of names and sizes.
class RecordingGraphics : public NullGraphics {
 public:
  struct DrawCall {
    std::vector<ScreenVertex> vertices;
    int32_t kind;
    Image* texture;
  };
  std::vector<DrawCall> draws;
  Image* bound[2] = {nullptr, nullptr};
  std::map<std::string, std::pair<int, int>> images;  // name -> size
  std::vector<std::string> loadedImages;
  int fontsCreated = 0;

  bool SetTexture(int32_t stage, Image* image) override {
    if (stage == 0 || stage == 1) bound[stage] = image;
    return true;
  }
  void DrawArray(const ScreenVertex* v, int32_t count, int32_t kind) override {
    draws.push_back({std::vector<ScreenVertex>(v, v + count), kind, bound[0]});
  }
  std::unique_ptr<Image> LoadImage(const std::string& name) override {
    loadedImages.push_back(name);
    auto it = images.find(name);
    if (it == images.end()) return nullptr;
    auto image = std::make_unique<Image>();
    image->name = name;
    image->width = it->second.first;
    image->height = it->second.second;
    return image;
  }
  std::unique_ptr<Font> CreateFont(const std::string& name) override;
};

// Every glyph of the test font: printable ASCII 10 wide (space 5, 'W' 14), 20 high.
class FixedFont : public Font {
 public:
  explicit FixedFont(const std::string& name, int32_t lineHeight = 20) : Font(name) {
    height = lineHeight;
    textureWidth = 256;
    textureHeight = 256;
    for (uint16_t c = 32; c < 127; ++c) {
      auto* g = new GlyphData();
      g->code = c;
      g->w = c == ' ' ? 5 : c == 'W' ? 14 : 10;
      g->h = lineHeight;
      g->x = (c - 32) % 16 * 16;
      g->y = (c - 32) / 16 * 16;
      g->u = static_cast<float>(g->x) / 256.0f;
      g->v = static_cast<float>(g->y) / 256.0f;
      glyphs.AddKey(c, g);
    }
  }
  void DrawW(std::u16string_view text, const math::Vec2& position, const math::Vec2& box, uint32_t flags,
             uint32_t color) override {
    if (box.x <= 0.00001f || text.empty()) return;
    lineCount = charCount = 0;
    LayoutText(text, 1024.0f * box.x, 768.0f * box.y, lines, glyphArray, &lineCount, &charCount);
    DrawLines(position, box, color, lines, glyphArray, lineCount, charCount, flags, true, text);
  }
  void BindTexture() override { ++binds; }

  TextLine lines[kMaxLines];
  GlyphData* glyphArray[kMaxChars] = {};
  int32_t lineCount = 0, charCount = 0;
  int binds = 0;
};

inline std::unique_ptr<Font> RecordingGraphics::CreateFont(const std::string& name) {
  ++fontsCreated;
  return std::make_unique<FixedFont>(name);
}

// A 1024x768 recording Graphics installed as the renderer for the test's life.
class RecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartLogCapture();
    previous_ = g_graphics;
    g_graphics = &graphics;
    graphics.SetScreenSize(1024, 768);
  }
  void TearDown() override { g_graphics = previous_; }
  RecordingGraphics graphics;

 private:
  Graphics* previous_ = nullptr;
};

// A real GL Graphics on a hidden window.
using GlFontTest = render_test::GlGraphicsFixture<256, 128>;

// Runs a test body in a scratch folder (the disk side of the file system is relative).
class ScratchDir {
 public:
  ScratchDir() {
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("fonts_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "fonts");
    std::filesystem::current_path(dir_);
  }
  ~ScratchDir() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& Path() const { return dir_; }

 private:
  std::filesystem::path old_, dir_;
};

}  // namespace font_test
