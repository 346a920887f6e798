// Particle tests on a recording Graphics, in a temporary folder for particle files, with the
// image "dot.png" available, both random generators seeded and the log captured.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/anim/particles/part2d.h"
#include "engine/core/log/log.h"
#include "engine/core/util/random.h"
#include "engine/core/vfs/file_system.h"
#include "engine/ui/sprites/sprite_set.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_graphics.h"

namespace particle_test {

namespace fs = std::filesystem;

class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("velandra_particles_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    vfs::FileSystem::Instance().ForgetDiskListings();
    for (int level = 0; level < util::Log::kLevelCount; ++level)
      util::Log::Instance().SetLevelMask(level, util::kLogSinkHook);
    log_ = std::make_unique<testing_support::LogCapture>();
    gfx_ = std::make_unique<testing_support::RecordingGraphics>(800, 600);
    gfx_->AddImageFile("dot.png", 16, 16);
    ui::SpriteSet::Get().Clear();
    num::Random::Instance().Seed(1234);
    std::srand(77);
  }
  void TearDown() override {
    ui::SpriteSet::Get().Clear();
    gfx_.reset();
    log_.reset();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void WriteFile(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    vfs::FileSystem::Instance().ForgetDiskListings();
  }
  std::string ReadFile(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A group with the test image, so that it updates and draws.
  part2d::PartGroup* DrawableGroup(part2d::Part2D& system, int32_t capacity) {
    part2d::PartGroup* g = system.CreateGroup();
    g->SetImage("dot.png");
    g->SetMaxC(capacity);
    return g;
  }
  testing_support::RecordingGraphics& gfx() { return *gfx_; }
  testing_support::LogCapture& log() { return *log_; }

 private:
  fs::path dir_, old_;
  std::unique_ptr<testing_support::LogCapture> log_;
  std::unique_ptr<testing_support::RecordingGraphics> gfx_;
};

}  // namespace particle_test
