// Bone-animation tests in a temporary working folder with a recording Graphics of 1024 x 768,
// the log captured, and helpers to write files and make animations by hand.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/bones/biped_animation.h"
#include "engine/core/log/log.h"
#include "engine/core/services/load_progress.h"
#include "engine/core/vfs/file_system.h"
#include "engine/ui/sprites/sprite_set.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_graphics.h"

namespace bones_test {

namespace fs = std::filesystem;

class BonesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("velandra_bones_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    vfs::FileSystem::Instance().ForgetDiskListings();
    for (int level = 0; level < util::Log::kLevelCount; ++level)
      util::Log::Instance().SetLevelMask(level, util::kLogSinkHook);
    log_ = std::make_unique<testing_support::LogCapture>();
    gfx_ = std::make_unique<testing_support::RecordingGraphics>(1024, 768);
    ui::SpriteSet::Get().Clear();
  }
  void TearDown() override {
    LoadProgress::SetHook(nullptr);
    ui::SpriteSet::Get().Clear();
    gfx_.reset();
    log_.reset();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void WriteFile(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    vfs::FileSystem::Instance().ForgetDiskListings();
  }
  std::string ReadFile(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& name) { return fs::exists(dir_ / name); }
  testing_support::RecordingGraphics& gfx() { return *gfx_; }
  testing_support::LogCapture& log() { return *log_; }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_, old_;
  std::unique_ptr<testing_support::LogCapture> log_;
  std::unique_ptr<testing_support::RecordingGraphics> gfx_;
};

struct KeySpec {
  float x, y, rot;
  bool visible;
};

struct BoneSpec {
  std::string name;
  std::string image;
  float sortL, sortR;
  std::vector<KeySpec> keys;
};

// An animation with every bone at the longest key count, as the loaders make them.
inline std::unique_ptr<bones::BipedAnimation> MakeAnimation(const std::string& name,
                                                            const std::vector<BoneSpec>& specs) {
  auto animation = std::make_unique<bones::BipedAnimation>();
  bones::SetTextField(animation->Name, name);
  bones::SetTextField(animation->File, "anim/" + name + ".sbp");
  int32_t frames = 0;
  for (const BoneSpec& wanted : specs) frames = std::max(frames, static_cast<int32_t>(wanted.keys.size()));
  for (const BoneSpec& wanted : specs) {
    bones::BipedBone bone;
    bones::SetTextField(bone.Name, wanted.name);
    bone.Hash = num::HashString(wanted.name, true);
    bones::SetTextField(bone.DefaultImg, wanted.image);
    bone.SortL = wanted.sortL;
    bone.SortR = wanted.sortR;
    bone.Height = 0.1f;
    for (const KeySpec& k : wanted.keys) bone.Keys.push_back({k.x, k.y, k.rot, k.visible ? 1u : 0u});
    bone.KeyCount = static_cast<int32_t>(bone.Keys.size());
    animation->Bones.push_back(bone);
  }
  animation->BoneCount = static_cast<int32_t>(animation->Bones.size());
  animation->FrameCount = frames;
  animation->Duration = static_cast<float>(frames) / 30.0f;
  animation->Min = math::Vec2(-0.1f, -0.2f);
  animation->Max = math::Vec2(0.1f, 0.0f);
  return animation;
}

}  // namespace bones_test
