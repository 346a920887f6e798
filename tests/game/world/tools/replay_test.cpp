// A recorded sequence of mouse and key events with a fixed frame time, replayed twice on the
// sample level, builds the same island both times.
#include <sstream>

#include "tests/game/world/tools/input_forwarder.h"
#include "tests/game/world/tools/tools_fixture.h"
#include "tests/support/synthetic_input.h"

namespace tools_test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class ReplayTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    UseSampleContent();
    island.reset();
    input::MouseManager::Instance().Reset();
  }
  void TearDown() override {
    input::MouseManager::Instance().Reset();
    ToolsTest::TearDown();
  }

  // Everything the player's actions can change: tiles, buildings and their states, the Gold.
  static std::string Snapshot(VDAGlade& glade) {
    std::ostringstream out;
    for (int32_t y = 0; y < glade.GridHeight(); ++y)
      for (int32_t x = 0; x < glade.GridWidth(); ++x) out << static_cast<char>('a' + glade.GetTile(x, y)->kind);
    for (const VDABuilding* b : glade.Buildings())
      out << '|' << b->name << '@' << b->tileX << ',' << b->tileY << (b->constructing ? "c" : "")
          << (b->demolitionOrdered ? "d" : "");
    out << "|gold " << glade.GoldCount();
    return out.str();
  }

  math::Vec2 Centre(VDAGlade& glade, int32_t x, int32_t y) {
    return glade.TileToWorld(x, y) + glade.TileSize() * 0.5f - glade.CameraPosition();
  }

  // Plays the session on a freshly loaded level and returns the island it leaves.
  std::string Play() {
    island = std::make_unique<VDAGlade>();
    EXPECT_TRUE(island->Load("maps/level_1.lua"));
    island->InputLinks().critters = &critters;
    island->RebuildRoadNetwork(true);
    SetGold(5000);
    SetWood(500);
    const std::string before = Snapshot(*island);
    const size_t buildingsBefore = island->Buildings().size();
    auto roads = [&] {
      int n = 0;
      for (int32_t y = 0; y < island->GridHeight(); ++y)
        for (int32_t x = 0; x < island->GridWidth(); ++x) n += island->GetTile(x, y)->kind == kTileRoad;
      return n;
    };
    const int roadsBefore = roads();
    IslandInputForwarder forward(*island);
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) forward.Frame(kFrame);
    };
    // A workshop (the sample level has nothing to staff a cabin) on the first place offered.
    island->BuildBuilding("Workshop");
    auto* brush = dynamic_cast<VDABuildingBrush*>(island->Brush());
    EXPECT_NE(brush, nullptr);
    const auto [cx, cy] = FirstValidTile(brush);
    EXPECT_GE(cx, 0);
    frames(40);
    testing_support::Click(Centre(*island, cx, cy) + island->TileSize() * 0.5f);
    frames(2);
    // A road from beside the cabin, dragged out and back.
    island->SetRoadBrush();
    input::MouseManager& mouse = input::MouseManager::Instance();
    mouse.OnMove(Centre(*island, cx + 2, cy));
    mouse.OnButtonDown(0);
    for (int32_t i = 1; i <= 6; ++i) {
      mouse.OnMove(Centre(*island, cx + 2 + i, cy + i / 2));
      frames(1);
    }
    mouse.OnMove(Centre(*island, cx + 4, cy + 1));
    frames(1);
    mouse.OnButtonUp(0);
    frames(1);
    mouse.OnWheel(1);
    testing_support::Click(Centre(*island, 1, 1), 1);  // right click: the tool goes
    // Demolition of the new workshop, then a pan with the left button.
    island->SetDestroyBrush();
    testing_support::Click(Centre(*island, cx, cy));
    frames(20);
    testing_support::PressKey(' ');
    island->ClearBrush();
    testing_support::Drag(math::Vec2(0.5f, 0.5f), math::Vec2(0.3f, 0.4f));
    frames(3);
    const std::string after = Snapshot(*island);
    // The session placed the workshop and laid road.
    EXPECT_EQ(island->Buildings().size(), buildingsBefore + 1);
    EXPECT_GT(roads(), roadsBefore);
    EXPECT_TRUE(after != before) << "the session changed nothing";
    island->ClearBrush();
    return after;
  }
};

TEST_F(ReplayTest, TheSameEventsBuildTheSameIsland) {
  const std::string first = Play();
  const std::string second = Play();
  // Compared whole; the strings are too long to print.
  EXPECT_TRUE(first == second);
}

}  // namespace
}  // namespace tools_test
