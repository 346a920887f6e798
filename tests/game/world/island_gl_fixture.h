// An island drawn by the GL renderer into an 800 x 600 hidden window, over a content folder of
// its own that the tests write records and images into.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/vfs/file_system.h"
#include "engine/sprites/sprite_set.h"
#include "game/buildings/building.h"
#include "game/tables/building_data.h"
#include "game/tables/building_sprites.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"
#include "game/shell/constants.h"
#include "game/world/glade.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/support/png_bytes.h"

namespace island_test {

class IslandGlTest : public render_test::DiskImagesFixture<800, 600> {
 protected:
  IslandGlTest() : DiskImagesFixture("velandra_island_gl") {}
  // The folder and the window; the test writes its records, then calls MakeIsland.
  void SetUp() override {
    DiskImagesFixture::SetUp();
    SetScreenGlobals(800, 600);
  }
  void TearDown() override {
    island.reset();
    VDABorderBuilding::Destroy();
    DestroyBuildingData();
    DestroyBuildingSprites();
    DestroyResourceTables();
    DestroyLevelTables();
    DestroyConstants();
    ui::SpriteSet::Get().Clear();
    DiskImagesFixture::TearDown();
  }
  void MakeIsland() { island = std::make_unique<VDAGlade>(); }

  void WriteText(const std::string& name, const std::string& text) {
    Write(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  // A sprite-set sprite of one frame over an image file.
  void Sprite(const std::string& name, const std::string& file) {
    if (ui::SpriteSet::Get().GetSprite(name)) return;
    ASSERT_NE(ui::SpriteSet::Get().AddSprite(name, file, 1, 0.1f, false, false, 0, 0, false), nullptr) << name;
  }
  // A square image of one colour under that sprite name.
  void Solid(const std::string& name, uint32_t argb, int side) {
    const std::string file = "img/" + name + ".png";
    Write(file, testing_support::EncodePng(side, side, std::vector<uint32_t>(static_cast<size_t>(side * side), argb)));
    Sprite(name, file);
  }

  std::unique_ptr<VDAGlade> island;
};

}  // namespace island_test
