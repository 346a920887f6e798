// The island drawn by the GL renderer and read back: a road piece on its tile, a building over
// the ground with its transparent part showing what lies below, and the selection outline.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/base/vfs/file_system.h"
#include "engine/ui/sprites/sprite_set.h"
#include "game/buildings/building.h"
#include "game/buildings/data/building_data.h"
#include "game/buildings/data/building_sprites.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"
#include "game/shell/constants.h"
#include "game/world/glade.h"
#include "game/world/road_shapes.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/support/png_bytes.h"

namespace island_test {
namespace {

namespace fs = std::filesystem;
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kBlack = 0xFF000000;

class IslandPixelsTest : public render_test::GlGraphicsFixture<800, 600> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velandra_island_pixels_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    vfs::FileSystem::Instance().ForgetDiskListings();
    GlGraphicsFixture::SetUp();
    SetScreenGlobals(800, 600);
    WriteText("info/buildings.lua", "Buildings = { { Name = 'Hut', Desc = 'HUT', Type = 'cabin' } }");
    WriteText("info/building_sprites.lua", "BuildingSprites = { { Name = 'Hut', BaseSprite = 'hut' } }");
    // The hut: opaque blue below, transparent above.
    std::vector<uint32_t> hut(32 * 32, kBlue);
    for (size_t i = 0; i < 32 * 16; ++i) hut[i] = 0;
    Write("img/hut.png", testing_support::EncodePng(32, 32, hut));
    Write("img/road.png", testing_support::EncodePng(32, 32, std::vector<uint32_t>(32 * 32, kRed)));
    Write("img/border.png", testing_support::EncodePng(8, 8, std::vector<uint32_t>(64, kGreen)));
    Sprite("hut", "img/hut.png");
    island = std::make_unique<VDAGlade>();
    for (int32_t v = 0; v < kGroundVariants; ++v)
      Sprite(RoadSpriteName(island->RoadPrefix(), RoadShapeFor(0), v), "img/road.png");
    for (int32_t p = 1; p < AutoBorder::kPieceCount; ++p)
      Sprite("border2_" + VDABorderBuilding().PieceName(p), "img/border.png");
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
    GlGraphicsFixture::TearDown();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    vfs::FileSystem::Instance().ForgetDiskListings();
  }
  void WriteText(const std::string& name, const std::string& text) {
    Write(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  void Sprite(const std::string& name, const std::string& file) {
    if (ui::SpriteSet::Get().GetSprite(name)) return;
    ASSERT_NE(ui::SpriteSet::Get().AddSprite(name, file, 1, 0.1f, false, false, 0, 0, false), nullptr) << name;
  }

  fs::path dir_, old_;
  std::unique_ptr<VDAGlade> island;
};

TEST_F(IslandPixelsTest, RoadBuildingAndOutlineLandOnTheirTiles) {
  island->GetTile(2, 2)->kind = kTileRoad;
  island->RefreshAllTileSprites();
  std::unique_ptr<VDABuilding> hut = CreateBuilding("Hut", island.get());
  ASSERT_NE(hut, nullptr);
  hut->SetPosition(5, 2);
  VDABuilding* placed = island->AddBuilding(std::move(hut));
  island->Render();
  EXPECT_EQ(Pixel(2 * 32 + 16, 2 * 32 + 16), kRed);    // the road piece
  EXPECT_EQ(Pixel(3 * 32 + 16, 2 * 32 + 16), kBlack);  // bare ground beside it
  EXPECT_EQ(Pixel(5 * 32 + 16, 2 * 32 + 24), kBlue);   // the hut's opaque half
  EXPECT_EQ(Pixel(5 * 32 + 16, 2 * 32 + 4), kBlack);   // its transparent half shows the ground

  // The outline around the hut's tile, its pieces centred in the cell.
  g->Clear(0xFF000000, 1.0f, 0, 1);
  VDABorderBuilding& border = VDABorderBuilding::Get(*placed);
  border.UpdateCell(5, 2);
  border.Render(math::Vec2(0.0f, 0.0f), 0xFFFFFFFF);
  EXPECT_EQ(Pixel(5 * 32 + 16, 2 * 32 + 16), kGreen);
  EXPECT_EQ(Pixel(5 * 32 + 2, 2 * 32 + 2), kBlack);
}

}  // namespace
}  // namespace island_test
