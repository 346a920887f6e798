// Test helper: a fixture for tests that read and write content files. Each test runs in a fresh
// temporary folder made the working folder (the disk side of the file system is relative), with
// every log level sent to a capture and a recording Graphics installed as the renderer.
// Fixtures derive from it, call its SetUp first and its TearDown last.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_system.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_graphics.h"

namespace testing_support {

class ContentTest : public ::testing::Test {
 protected:
  // The folder is named after the prefix, the process and the test, so that parallel runs and
  // tests do not share one; the Graphics has a screen of width by height.
  ContentTest(std::string prefix, int32_t width, int32_t height)
      : prefix_(std::move(prefix)), width_(width), height_(height) {}

  void SetUp() override {
    namespace fs = std::filesystem;
    dir_ = fs::temp_directory_path() / ("velandra_" + prefix_ + "_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    vfs::FileSystem::Instance().ForgetDiskListings();
    for (int level = 0; level < util::Log::kLevelCount; ++level)
      util::Log::Instance().SetLevelMask(level, util::kLogSinkHook);
    log_ = std::make_unique<LogCapture>();
    gfx_ = std::make_unique<RecordingGraphics>(width_, height_);
  }
  void TearDown() override {
    gfx_.reset();
    log_.reset();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  // Writes the bytes to a file of the test folder, making its folders.
  void WriteFile(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    vfs::FileSystem::Instance().ForgetDiskListings();
  }
  // The bytes of a file of the test folder; empty when it cannot be read.
  std::string ReadFile(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(dir_ / name); }

  RecordingGraphics& gfx() { return *gfx_; }
  LogCapture& log() { return *log_; }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::string prefix_;
  int32_t width_, height_;
  std::filesystem::path dir_, old_;
  std::unique_ptr<LogCapture> log_;
  std::unique_ptr<RecordingGraphics> gfx_;
};

}  // namespace testing_support
