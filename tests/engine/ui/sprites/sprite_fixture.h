// Sprite tests on a recording Graphics, in a temporary folder where sprite and skin files are
// written; the sprite set, skin table and log capture start empty.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/log/log.h"
#include "engine/core/services/load_progress.h"
#include "engine/core/vfs/file_system.h"
#include "engine/ui/sprites/sprite_set.h"
#include "engine/ui/sprites/ui_skin.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_graphics.h"

namespace sprite_test {

namespace fs = std::filesystem;

// Gives each test a folder of its own as the working directory, so relative file names resolve
// there, and swaps in a recording renderer and a log capture. The sprite and skin sets are
// process-wide, so they are emptied around the test rather than rebuilt. Teardown runs roughly
// backwards: shared sets first, while the renderer still exists, then the renderer, the log and
// the folder.
class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep test processes running side by side out of each
    // other's files.
    dir_ = fs::temp_directory_path() /
           ("velandra_sprites_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    vfs::FileSystem::Instance().ForgetDiskListings();
    for (int level = 0; level < util::Log::kLevelCount; ++level)
      util::Log::Instance().SetLevelMask(level, util::kLogSinkHook);
    log_ = std::make_unique<testing_support::LogCapture>();
    gfx_ = std::make_unique<testing_support::RecordingGraphics>(800, 600);
    ui::SpriteSet::Get().Clear();
  }
  void TearDown() override {
    LoadProgress::SetHook(nullptr);
    ui::GetSkinSet().Clear();
    ui::SpriteSet::Get().Clear();
    gfx_.reset();
    log_.reset();
    // The old directory comes back before the folder is removed, so the process is never left in a
    // deleted one.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void WriteFile(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // listings are dropped; a listing taken earlier would not contain it.
    std::ofstream(path, std::ios::binary) << text;
    vfs::FileSystem::Instance().ForgetDiskListings();
  }
  testing_support::RecordingGraphics& gfx() { return *gfx_; }
  testing_support::LogCapture& log() { return *log_; }

 private:
  fs::path dir_, old_;
  std::unique_ptr<testing_support::LogCapture> log_;
  std::unique_ptr<testing_support::RecordingGraphics> gfx_;
};

}  // namespace sprite_test
