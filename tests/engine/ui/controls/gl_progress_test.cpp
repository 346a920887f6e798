// A horizontal progress bar drawn by the GL renderer and read back: at a quarter, the full image
// covers the left quarter of the bar and the empty image the rest.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/base/vfs/file_system.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_progress.h"
#include "tests/engine/render/render_fixture.h"

namespace {

namespace fs = std::filesystem;
// Writes two solid PNGs and a panel file to a temporary directory, loads the panel through the UI
// manager and compares single pixels of one drawn frame. The fixture makes that directory the
// working one, so the panel's relative ui/ paths resolve there, and restores the old one
// afterwards. Colours are 0xAARRGGBB for the images, the clear and the pixels read back.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlack = 0xFF000000;

// A square PNG of one colour, written by libpng.
void WriteSolidPng(const fs::path& path, uint32_t side, uint32_t argb) {
  const std::vector<uint32_t> px(side * side, argb);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = side;
  image.height = side;
  // On a little-endian machine 0xAARRGGBB lies in memory as B, G, R, A, so the pixels need no
  // swapping.
  image.format = PNG_FORMAT_BGRA;
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, px.data(), 0, nullptr));
}

class GlProgressTest : public render_test::GlGraphicsFixture<64, 48> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velandra_gl_progress_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "ui");
    old_ = fs::current_path();
    fs::current_path(dir_);
    WriteSolidPng(dir_ / "ui/full.png", 16, kGreen);
    WriteSolidPng(dir_ / "ui/empty.png", 16, kRed);
    vfs::FileSystem::Instance().ForgetDiskListings();
    GlGraphicsFixture::SetUp();
    ui::GetUIMan().EnableInput(false);
    ui::GetUIMan().shown = true;
  }
  void TearDown() override {
    ui::GetUIMan().Clear();
    ui::GetUIMan().EnableInput(true);
    GlGraphicsFixture::TearDown();
    // The directory is left before it is deleted.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }

  fs::path dir_, old_;
};

// The edge lies at 64 * 0.25 = 16, with columns 14 and 17 on either side of it. Rows 13 and 35 are
// just inside the bar; rows 4 and 44 are outside, where the clear colour must remain.
TEST_F(GlProgressTest, AQuarterFullBarShowsTheFullImageOverItsLeftQuarter) {
  // The bar covers pixels 0..64 by 12..36.
  std::ofstream("ui/bar.ui") << "Panel = { Name = 'Loading', Type = 'progress', Pos = { 0, 0.25 }, Size = { 1, 0.5 },\n"
                                "  ProgressType = 'horz', Progress = 0.25,\n"
                                "  ProgressFull = 'ui/full.png', ProgressEmpty = 'ui/empty.png' }\n";
  // bar.ui was written after SetUp dropped the listings, so they are dropped again.
  vfs::FileSystem::Instance().ForgetDiskListings();
  ui::UIManager& m = ui::GetUIMan();
  auto* bar = dynamic_cast<ui::UIProgress*>(m.AddPanel("ui/bar.ui"));
  ASSERT_NE(bar, nullptr);
  g->Clear(kBlack, 1.0f, 0, 1);
  m.Tick(0.016f);
  m.Render();
  for (int y : {13, 24, 35}) {
    EXPECT_EQ(Pixel(1, y), kGreen) << y;
    EXPECT_EQ(Pixel(14, y), kGreen) << y;
    EXPECT_EQ(Pixel(17, y), kRed) << y;
    EXPECT_EQ(Pixel(62, y), kRed) << y;
  }
  EXPECT_EQ(Pixel(30, 4), kBlack);
  EXPECT_EQ(Pixel(30, 44), kBlack);
}

}  // namespace
