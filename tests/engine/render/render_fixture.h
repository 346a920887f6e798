// A real GL Graphics on a hidden window, with log capture, for the renderer's tests.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/render/gl/gl_graphics.h"
#include "engine/render/res_man.h"
#include "tests/support/gl/test_window.h"

namespace render_test {

inline std::vector<std::string>& Captured() {
  static std::vector<std::string> lines;
  return lines;
}
inline void CaptureLine(const char* text) { Captured().emplace_back(text); }

inline void StartLogCapture() {
  util::Log& log = util::Log::Instance();
  log.hook = CaptureLine;
  for (int level = 0; level < util::Log::kLevelCount; ++level) log.SetLevelMask(level, util::kLogSinkHook);
  Captured().clear();
}

inline bool Logged(const std::string& text) {
  for (const std::string& line : Captured())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// A frame begun and cleared on a hidden window of the given size.
template <int Width, int Height>
class GlGraphicsFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = Width;
  static constexpr int kHeight = Height;

  void SetUp() override {
    StartLogCapture();
    std::string error;
    ASSERT_TRUE(window.Open(kWidth, kHeight, error)) << error;
    StartGraphics();
  }
  void TearDown() override { StopGraphics(); }
  // The renderer on the window, a frame begun and cleared.
  void StartGraphics() {
    CreateGraphics();
    g = GetGlGraphics();
    g->SetDeviceWindow(window.Handle());
    ASSERT_TRUE(g->Init());
    ASSERT_TRUE(g->CreateDevice(kWidth, kHeight, false, false));
    ASSERT_TRUE(g->BeginFrame());
    g->SetDefaultStates();
    g->Clear(0xFF000000, 1.0f, 0, 1);
  }
  void StopGraphics() {
    res::ResMan::Instance().Clear();
    DestroyGraphics();
  }
  uint32_t Pixel(int x, int y) {
    uint32_t p = 0;
    EXPECT_TRUE(g->Device().ReadPixels(x, y, 1, 1, &p));
    return p;
  }
  std::vector<uint32_t> Read(int x, int y, int w, int h) {
    std::vector<uint32_t> px(static_cast<size_t>(w * h));
    EXPECT_TRUE(g->Device().ReadPixels(x, y, w, h, px.data()));
    return px;
  }

  testing_support::TestWindow window;
  GlGraphics* g = nullptr;
};

using GraphicsTest = GlGraphicsFixture<64, 48>;

// The renderer with the working folder on a fresh temporary folder, where the disk fallback
// finds the image files a test writes.
template <int Width, int Height>
class DiskImagesFixture : public GlGraphicsFixture<Width, Height> {
 protected:
  explicit DiskImagesFixture(std::string folder) : folder_(std::move(folder)) {}
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / (folder_ + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    vfs::FileSystem::Instance().ForgetDiskListings();
    GlGraphicsFixture<Width, Height>::SetUp();
  }
  void TearDown() override {
    GlGraphicsFixture<Width, Height>::TearDown();
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
    vfs::FileSystem::Instance().ForgetDiskListings();
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories((dir / name).parent_path());
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    vfs::FileSystem::Instance().ForgetDiskListings();
  }

  std::filesystem::path dir, old;
  // The temporary folder's name, before the process id; a fixture may change it before SetUp.
  std::string folder_;
};

using DiskImagesTest = DiskImagesFixture<64, 48>;

}  // namespace render_test
