// A panel file drawn by the GL renderer and read back: the button shows its normal image, its
// hover image while the pointer is over it, and its pressed image while the button is held.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/base/vfs/file_system.h"
#include "engine/ui/manager/ui_manager.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/support/png_bytes.h"

namespace {

namespace fs = std::filesystem;
// Colours are ARGB with full alpha, so a pixel read back equals the image colour with nothing
// blended in. Black is the clear colour and marks pixels that no widget covers.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kGrey = 0xFF404040, kBlack = 0xFF000000;

// Every pixel has the same colour, so stretching the image over a widget can't change the value
// read back.
std::vector<uint8_t> SolidPng(uint32_t side, uint32_t argb) {
  return testing_support::EncodePng(side, side, std::vector<uint32_t>(side * side, argb));
}

class GlPanelTest : public render_test::GlGraphicsFixture<64, 48> {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("velandra_gl_panel_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "ui");
    old_ = fs::current_path();
    fs::current_path(dir_);
    for (auto [name, colour] : {std::pair<const char*, uint32_t>{"ui/back.png", kGrey},
                                {"ui/off.png", kRed},
                                {"ui/over.png", kGreen},
                                {"ui/click.png", kBlue}}) {
      const std::vector<uint8_t> png = SolidPng(16, colour);
      std::ofstream(dir_ / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    // The images have just been written, so a directory listing taken earlier would not include
    // them.
    vfs::FileSystem::Instance().ForgetDiskListings();
    GlGraphicsFixture::SetUp();
    // The test calls the manager's pointer methods itself, so the manager's own input is switched
    // off until TearDown.
    ui::GetUIMan().EnableInput(false);
    ui::GetUIMan().shown = true;
  }
  // The widgets go before the graphics they draw with, and the old working directory is restored
  // before the temporary one is removed.
  void TearDown() override {
    ui::GetUIMan().Clear();
    ui::GetUIMan().EnableInput(true);
    GlGraphicsFixture::TearDown();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void Frame() {
    g->Clear(kBlack, 1.0f, 0, 1);
    ui::GetUIMan().Tick(0.016f);
    ui::GetUIMan().Render();
  }
  // Pointer positions are fractions of the screen: pixel (16, 12) on the 64 by 48 target becomes
  // (0.25, 0.25).
  static math::Vec2 Px(float x, float y) { return math::Vec2(x / kWidth, y / kHeight); }

  fs::path dir_, old_;
};

TEST_F(GlPanelTest, AButtonFollowsThePointer) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before AddPanel reads it.
  std::ofstream("ui/menu.ui")
      << "Panel = { Name = 'Menu', Pos = { 0.125, 0.125 }, Size = { 0.75, 0.75 }, "
         "MouseOff = 'ui/back.png', Children = {\n"
         "  { Name = 'Button', Pos = { 0.125, 0.125 }, Size = { 0.25, 0.333333 },\n"
         "    MouseOff = 'ui/off.png', MouseOver = 'ui/over.png', MouseClick = 'ui/click.png' },\n"
         "} }\n";
  vfs::FileSystem::Instance().ForgetDiskListings();
  ui::UIManager& m = ui::GetUIMan();
  // A child's position is added to its parent's corner in screen fractions, not scaled by the
  // parent's size: 8 + 0.125 * 64 = 16 across and 6 + 0.125 * 48 = 12 down.
  ASSERT_NE(m.AddPanel("ui/menu.ui"), nullptr);
  // The panel covers pixels 8..56 by 6..42, the button 16..32 by 12..28.
  Frame();
  EXPECT_EQ(Pixel(10, 8), kGrey);
  EXPECT_EQ(Pixel(20, 20), kRed);
  EXPECT_EQ(Pixel(4, 4), kBlack);

  m.OnMove(Px(2, 2), Px(20, 20));
  Frame();
  EXPECT_EQ(Pixel(20, 20), kGreen);
  m.OnButtonHeld(input::MouseButton{0, false, true}, Px(20, 20));
  Frame();
  EXPECT_EQ(Pixel(20, 20), kBlue);
  m.OnButtonUp(input::MouseButton{0, true, false}, Px(20, 20));
  // The pointer ends on the panel but off the button, so the button must fall back to its normal
  // image.
  m.OnMove(Px(20, 20), Px(50, 30));
  Frame();
  EXPECT_EQ(Pixel(20, 20), kRed);
  EXPECT_EQ(Pixel(50, 30), kGrey);
}

}  // namespace
