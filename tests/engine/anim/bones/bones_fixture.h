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
#include "engine/core/base/log/log.h"
#include "engine/core/base/frame/load_progress.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/sprites/sprite_set.h"
#include "tests/support/content_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_graphics.h"

namespace bones_test {

namespace fs = std::filesystem;

// Gives each test a 1024 x 768 screen and an empty sprite set. The base is set up first and torn
// down last, so the sprites are cleared while what it provides still exists. The sprite set and
// the load hook are shared by the whole process, and what one test left there would reach the
// next.
class BonesTest : public testing_support::ContentTest {
 protected:
  BonesTest() : ContentTest("bones", 1024, 768) {}
  void SetUp() override {
    ContentTest::SetUp();
    ui::SpriteSet::Get().Clear();
  }
  void TearDown() override {
    // Hooks set by the tests refer to counters in the test body, which are gone by now.
    LoadProgress::SetHook(nullptr);
    ui::SpriteSet::Get().Clear();
    ContentTest::TearDown();
  }
};

// The values go into the key as they are, so x and y are in the library's units, not the script's
// pixels, and rot is in degrees.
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
  // Without keys in any bone the count stays 0, and so does the duration.
  for (const BoneSpec& wanted : specs) frames = std::max(frames, static_cast<int32_t>(wanted.keys.size()));
  for (const BoneSpec& wanted : specs) {
    bones::BipedBone bone;
    bones::SetTextField(bone.Name, wanted.name);
    // Hashed with case ignored, as the script loader's result is.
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
  // A fixed box, not worked out from the keys; the bounds test compares with these very numbers.
  animation->Min = math::Vec2(-0.1f, -0.2f);
  animation->Max = math::Vec2(0.1f, 0.0f);
  return animation;
}

}  // namespace bones_test
