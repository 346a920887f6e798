// Sprite tests on a recording Graphics, in a temporary folder where sprite and skin files are
// written; the sprite set, skin table and log capture start empty.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/base/log/log.h"
#include "engine/core/base/frame/load_progress.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/sprites/sprite_set.h"
#include "engine/sprites/ui_skin.h"
#include "tests/support/content_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_graphics.h"

namespace sprite_test {

namespace fs = std::filesystem;

class SpriteTest : public testing_support::ContentTest {
 protected:
  SpriteTest() : ContentTest("sprites", 800, 600) {}
  void SetUp() override {
    ContentTest::SetUp();
    ui::SpriteSet::Get().Clear();
  }
  void TearDown() override {
    LoadProgress::SetHook(nullptr);
    ui::GetSkinSet().Clear();
    ui::SpriteSet::Get().Clear();
    ContentTest::TearDown();
  }
};

}  // namespace sprite_test
