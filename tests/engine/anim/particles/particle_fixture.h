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
#include "engine/core/base/log/log.h"
#include "engine/core/base/util/random.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/sprites/sprite_set.h"
#include "tests/support/content_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_graphics.h"

namespace particle_test {

namespace fs = std::filesystem;

class ParticleTest : public testing_support::ContentTest {
 protected:
  ParticleTest() : ContentTest("particles", 800, 600) {}
  void SetUp() override {
    ContentTest::SetUp();
    gfx().AddImageFile("dot.png", 16, 16);
    ui::SpriteSet::Get().Clear();
    num::Random::Instance().Seed(1234);
    std::srand(77);
  }
  void TearDown() override {
    ui::SpriteSet::Get().Clear();
    ContentTest::TearDown();
  }
  // A group with the test image, so that it updates and draws.
  part2d::PartGroup* DrawableGroup(part2d::Part2D& system, int32_t capacity) {
    part2d::PartGroup* g = system.CreateGroup();
    g->SetImage("dot.png");
    g->SetMaxC(capacity);
    return g;
  }
};

}  // namespace particle_test
