// A level played by synthetic input (a workshop placed, a road laid), saved into the player's
// profile, the store written to disk, the island dropped, the store read back from disk and the
// level restored: the same tiles, buildings and Gold. Two such runs save the same bytes.
#include <cstdio>
#include <set>
#include <sstream>

#include "game/economy/profile_store.h"
#include "tests/game/world/tools/input_forwarder.h"
#include "tests/game/world/tools/tools_fixture.h"
#include "tests/support/synthetic_input.h"

namespace tools_test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class SavedPlayTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    UseSampleContent();
    island.reset();
    input::MouseManager::Instance().Reset();
  }
  void TearDown() override {
    island.reset();
    GameRMS::SetScriptInstance(nullptr);
    store.reset();
    input::MouseManager::Instance().Reset();
    ToolsTest::TearDown();
  }

  void OpenStore() {
    store = std::make_unique<VDAGameRMS>("velandra.rms");
    store->Load();
    if (store->GetProfileC() == 0) {
      ASSERT_TRUE(store->AddProfile("Ann", "english", "Harbour"));
    }
    store->SetProfile(0);
    GameRMS::SetScriptInstance(store.get());
  }
  void OpenLevel() {
    island = std::make_unique<VDAGlade>();
    island->InputLinks().critters = &critters;
    island->AttachSaveBook(store.get());
    ASSERT_TRUE(island->Load("maps/level_1.lua"));
    island->LoadFromRMS();
  }

  static std::string Snapshot(VDAGlade& glade) {
    std::ostringstream out;
    for (int32_t y = 0; y < glade.GridHeight(); ++y)
      for (int32_t x = 0; x < glade.GridWidth(); ++x) out << static_cast<char>('a' + glade.GetTile(x, y)->kind);
    std::multiset<std::string> buildings;
    for (const VDABuilding* b : glade.Buildings())
      buildings.insert(b->name + "@" + std::to_string(b->tileX) + "," + std::to_string(b->tileY) +
                       (b->constructing ? "c" : ""));
    for (const std::string& b : buildings) out << '|' << b;
    out << "|gold " << glade.GoldCount();
    return out.str();
  }
  math::Vec2 Centre(int32_t x, int32_t y) {
    return island->TileToWorld(x, y) + island->TileSize() * 0.5f - island->CameraPosition();
  }

  // Plays on a fresh profile store and returns the island left and the saved bytes.
  std::string Play(std::string& saved) {
    std::remove("velandra.rms");
    std::srand(5);  // the ground variants of a freshly loaded level
    OpenStore();
    OpenLevel();
    IslandInputForwarder forward(*island);
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) forward.Frame(kFrame);
    };
    island->BuildBuilding("Workshop");
    auto* brush = dynamic_cast<VDABuildingBrush*>(island->Brush());
    EXPECT_NE(brush, nullptr);
    const auto [cx, cy] = FirstValidTile(brush);
    EXPECT_GE(cx, 0);
    frames(40);
    testing_support::Click(Centre(cx, cy) + island->TileSize() * 0.5f);
    frames(2);
    island->SetRoadBrush();
    input::MouseManager& mouse = input::MouseManager::Instance();
    mouse.OnMove(Centre(cx + 2, cy));
    mouse.OnButtonDown(0);
    for (int32_t i = 1; i <= 6; ++i) {
      mouse.OnMove(Centre(cx + 2 + i, cy));
      frames(1);
    }
    mouse.OnButtonUp(0);
    frames(1);
    island->ClearBrush();
    const std::string played = Snapshot(*island);
    island->SaveToRMS();
    EXPECT_TRUE(store->Save());
    saved = store->Serialize();
    store->SaveExtra(saved);
    return played;
  }

  std::unique_ptr<VDAGameRMS> store;
};

TEST_F(SavedPlayTest, APlayedLevelComesBackFromDiskAndTwoRunsSaveTheSame) {
  std::string savedFirst, savedSecond;
  const std::string played = Play(savedFirst);
  ASSERT_NE(played.find("Workshop"), std::string::npos);
  // Dropped, then read back from disk into a new store and a new island.
  island.reset();
  store.reset();
  GetResource().SetResourceC("Gold", 0);
  OpenStore();
  OpenLevel();
  const std::string restored = Snapshot(*island);
  EXPECT_TRUE(restored == played) << "the restored island differs from the played one: "
                                  << restored.substr(restored.find("|")) << " against " << played.substr(played.find("|"));
  island.reset();
  store.reset();
  EXPECT_EQ(Play(savedSecond), played);
  EXPECT_TRUE(savedFirst == savedSecond) << "two runs saved different stores";
}

}  // namespace
}  // namespace tools_test
