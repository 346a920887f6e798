// The game's frame before any screen exists: a window, a cleared frame and the debug prints drawn in the game's fonts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/app/debug_draw/debug_draw.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/core/base/frame/frame_services.h"
#include "engine/core/app/window/window_handler.h"
#include "engine/render/font/font_manager.h"
#include "engine/render/gl/gl_graphics.h"
#include "engine/core/app/render_service.h"

namespace {

namespace fs = std::filesystem;

struct Bmp {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;
  size_t dataOffset = 0;
  // Brightest channel of the pixel at (x, y), y counted from the top.
  int Brightness(int x, int y) const {
    const size_t row = static_cast<size_t>(height - 1 - y);  // rows are stored bottom up
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    const uint8_t* p = &bytes[dataOffset + row * stride + static_cast<size_t>(x) * 3];
    return std::max({p[0], p[1], p[2]});
  }
};

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

bool ReadBmp(const fs::path& p, Bmp& out) {
  std::ifstream in(p, std::ios::binary);
  out.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (out.bytes.size() < 54 || out.bytes[0] != 'B' || out.bytes[1] != 'M') return false;
  out.dataOffset = Le32(out.bytes, 10);
  out.width = static_cast<int>(Le32(out.bytes, 18));
  out.height = static_cast<int>(Le32(out.bytes, 22));
  return out.bytes[28] == 24 && out.width > 0 && out.height > 0;
}

// Lit pixels of a rectangle of the picture, and their bounding box.
struct Ink {
  int lit = 0;
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  int BoxArea() const { return lit ? (x1 - x0 + 1) * (y1 - y0 + 1) : 0; }
};
Ink InkIn(const Bmp& bmp, int x0, int y0, int x1, int y1) {
  Ink ink;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (bmp.Brightness(x, y) > 128) {
        ++ink.lit;
        ink.x0 = std::min(ink.x0, x), ink.y0 = std::min(ink.y0, y);
        ink.x1 = std::max(ink.x1, x), ink.y1 = std::max(ink.y1, y);
      }
  return ink;
}

// Counts lit pixels in a rectangle of the picture.
int LitPixels(const Bmp& bmp, int x0, int y0, int x1, int y1) {
  int lit = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) lit += bmp.Brightness(x, y) > 128;
  return lit;
}

TEST(GameFrame, DrawsTheDebugPrintsOnAClearedFrame) {
  // The game folder of the build: the archive, and the faces on disk.
  const fs::path game = VELANDRA_BINARY_DIR "/game";
  ASSERT_TRUE(fs::exists(game / "fonts")) << "content not built";
  // An app-data folder of its own, so the single-instance lock meets no other run.
  const fs::path data = fs::temp_directory_path() / ("velandra_frame_data_" + std::to_string(getpid()));
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  const fs::path old = fs::current_path();
  fs::current_path(game);
  vfs::FileSystem::Instance().MountArchive("velandra.arc");

  WindowHandlerSDL handler;
  ASSERT_TRUE(handler.Create("Velandra", "Velandra", 1024, 768));
  RenderService renderer;
  ASSERT_TRUE(renderer.InitGraphics(handler));

  FontManager& fonts = FontManager::Instance();
  fonts.Init("times new roman", 6, 12);
  fonts.Print(math::Vec2(0.01f, 0.01f), "Velandra %d", 60);
  // A debug shape drawn before the prints must not leave its states to the text.
  dd::DebugDraw::Instance().AddLine2D(math::Vec2(0.5f, 0.5f), math::Vec2(0.6f, 0.5f), 0xFFFFFFFF, false);
  const fs::path shot = fs::temp_directory_path() / ("velandra_frame_" + std::to_string(getpid()));
  GetGlGraphics()->RequestScreenshot(shot.string(), false);
  EXPECT_TRUE(renderer.RenderFrame());
  EXPECT_TRUE(fonts.Prints().empty()) << "the frame empties the print queue";

  Bmp bmp;
  ASSERT_TRUE(ReadBmp(shot.string() + ".bmp", bmp));
  EXPECT_EQ(bmp.width, 1024);
  EXPECT_EQ(bmp.height, 768);
  // Text near the top-left corner: letters, not solid boxes, so much of the
  // area the ink spans stays dark.
  const Ink text = InkIn(bmp, 0, 0, 300, 40);
  EXPECT_GT(text.lit, 20);
  EXPECT_LT(text.lit * 10, text.BoxArea() * 6) << "text drawn as filled quads";
  // The debug line (x 512..614 on row 384), and nothing anywhere else.
  EXPECT_GT(LitPixels(bmp, 500, 380, 630, 390), 80);
  EXPECT_EQ(LitPixels(bmp, 0, 60, 1024, 380), 0);

  fonts.UnregisterTTFs();
  renderer.Shutdown();
  fs::remove(shot.string() + ".bmp");
  fs::current_path(old);
  fs::remove_all(data);
}

}  // namespace
