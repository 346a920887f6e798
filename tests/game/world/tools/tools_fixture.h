// The island fixture with a few more records for the tools, recorders for sounds and console
// lines, and fakes for the critters, the editor, the cheats and the purchase log.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/services/input/input.h"
#include "engine/ui/widgets/ui_widget.h"
#include "game/economy/economy_hooks.h"
#include "game/world/text_fx.h"
#include "game/world/tools/brush.h"
#include "tests/game/sample_content.h"
#include "tests/game/world/island_fixture.h"

namespace tools_test {

inline std::vector<int>& Sounds() {
  static std::vector<int> s;
  return s;
}
inline std::vector<std::string>& Scripts() {
  static std::vector<std::string> s;
  return s;
}

// Critters stand on the tiles the test names.
class FakeCritters : public IslandCritters {
 public:
  bool IsCritterNear(int32_t x, int32_t y, int32_t r) const override {
    for (const TilePos& t : standing)
      if (std::abs(t.x - x) <= r && std::abs(t.y - y) <= r) return true;
    return false;
  }
  // Critters are never hit by a click here: the tests select through the island's own objects.
  VDAObject* CritterAt(const math::Vec2&) const override { return nullptr; }
  bool SendTo(VDAObject& object, const math::Vec2& world) override {
    sent.push_back(&object);
    target = world;
    return true;
  }
  std::vector<TilePos> standing;
  std::vector<VDAObject*> sent;
  math::Vec2 target{0.0f, 0.0f};
};

class FakeEditor : public IslandEditorLink {
 public:
  bool Open(bool buildingEditor, bool freshHistory) override {
    calls.push_back(std::string(buildingEditor ? "building" : "level") + (freshHistory ? " fresh" : ""));
    return true;
  }
  void Close() override { calls.push_back("close"); }
  void OnMouseDown(int button, const math::Vec2&) override { calls.push_back("down " + std::to_string(button)); }
  void OnMouseMove(const math::Vec2&, const math::Vec2&) override { calls.push_back("move"); }
  void OnMouseHeld(int button, const math::Vec2&) override { calls.push_back("held " + std::to_string(button)); }
  void OnMouseWheel(int a, int) override { calls.push_back("wheel " + std::to_string(a)); }
  void OnKeyDown(int key) override { calls.push_back("key " + std::to_string(key)); }
  void OnKeyHeld(int key) override { calls.push_back("held key " + std::to_string(key)); }
  bool HasBrush() const override { return false; }
  void ClearBrush() override { calls.push_back("clear brush"); }
  void TakeSnapshot() override { calls.push_back("snapshot"); }
  std::vector<std::string> calls;
};

class FakeCheats : public IslandCheats {
 public:
  void ResetHelpTips() override { calls.push_back("tips"); }
  std::vector<std::string> calls;
};

class CountingPurchases : public PurchaseLog {
 public:
  void CountBuildingBought(int32_t, int32_t) override { ++bought; }
  void CountBuildingDemolished(int32_t) override {}
  int32_t CheckBuildingTrophies(const std::string&) override { return 0; }
  int bought = 0;
};

// A critter as selection sees it: clickable, with a one-tile footprint.
class FakeCritter : public VDAObject {
 public:
  explicit FakeCritter(GladeView* glade) : VDAObject(glade) { kind = kObjectCritter; }
  void Update(float) override {}
  void Render(const math::Vec2&) override {}
  void GetBounds(math::Vec2& min, math::Vec2& max, bool) const override { min = max = math::Vec2(); }
  void OnDeselect() override { ++deselected; }
  int deselected = 0;
};

class ToolsTest : public island_test::IslandTest {
 protected:
  void SetUp() override {
    IslandTest::SetUp();
    WriteFile("info/building_sprites.lua", WithRows(island_test::kSprites, R"(
  { Name = "Lodge", BaseSprite = "cabin", Width = 2, Height = 2 },
  { Name = "Hut", BaseSprite = "cabin", Width = 2, Height = 2 },)"));
    WriteFile("info/buildings.lua", WithRows(island_test::kBuildings, R"(
  { Name = "Lodge", Desc = "LODGE", Type = "cabin", BuildRes1 = "Gold", BuildCount1 = 50,
    BuildRes2 = "Wood", BuildCount2 = 5, BuildTime = 8, MaxWorkers = 1 },
  { Name = "Hut", Desc = "HUT", Type = "cabin", BuildRes1 = "Gold", BuildCount1 = 10,
    BuildTime = 5, DemolishCost = 50, MaxWorkers = 1 },
  { Name = "Bush", Desc = "BUSH", Type = "jungle", BuildTime = 5 },
  { Name = "Rock", Desc = "ROCK", Type = "blocker", BuildTime = 5 },)"));
    WriteFile("info/constants.lua", testing_support::SampleFile("info/constants.lua"));
    Sounds().clear();
    Scripts().clear();
    econ::SetSoundSink([](int i) { Sounds().push_back(i); });
    econ::SetScriptSink([](const std::string& t) { Scripts().push_back(t); });
    island->InputLinks().critters = &critters;
    island->Hooks().purchases = &purchases;
    input::KeyboardManager::Instance().Reset();
  }
  void TearDown() override {
    econ::SetSoundSink(nullptr);
    econ::SetScriptSink(nullptr);
    input::KeyboardManager::Instance().Reset();
    IslandTest::TearDown();
  }

  // A table file with more rows before its closing brace.
  static std::string WithRows(const std::string& table, const std::string& rows) {
    const size_t end = table.rfind('}');
    return table.substr(0, end) + rows + "\n" + table.substr(end);
  }
  // The pointer position (game-area fractions) that puts a w x h ghost's top-left tile at (x, y).
  math::Vec2 GhostPointer(int32_t x, int32_t y, int32_t w, int32_t h) const {
    const math::Vec2 tile = island->TileSize();
    return island->TileToWorld(x, y) + math::Vec2(tile.x * static_cast<float>(w), tile.y * static_cast<float>(h)) * 0.5f -
           island->CameraPosition();
  }
  // The texts showing over the island.
  std::vector<std::string> ShownTexts() const {
    std::vector<std::string> out;
    for (const VDATextFX::Entry& e : island->TextFx().Entries())
      if (e.active && e.widget) out.push_back(e.widget->GetText());
    return out;
  }
  // Long enough for every text over the island to have gone.
  void LetTextsGo() { island->TextFx().Update(60.0f); }
  // The centre of a tile, as a pointer position.
  math::Vec2 TilePointer(int32_t x, int32_t y) const {
    return island->TileToWorld(x, y) + island->TileSize() * 0.5f - island->CameraPosition();
  }
  // A road along row 0 and a finished workshop below its left end.
  VDABuilding* RoadAndWorkshop() {
    Paint({"==========..", "............", "............", "............", "............", "............"});
    VDABuilding* w = Place("Workshop", 0, 1);
    island->RebuildRoadNetwork(true);
    return w;
  }
  // The first tile, row by row, where the building tool may place; (-1, -1) without one.
  std::pair<int32_t, int32_t> FirstValidTile(VDABuildingBrush* brush) const {
    for (int32_t y = 0; brush && y < island->GridHeight(); ++y)
      for (int32_t x = 0; x < island->GridWidth(); ++x)
        if (brush->IsValidAt(x, y)) return {x, y};
    return {-1, -1};
  }
  void SetWood(int64_t n) { GetResource().SetResourceC("Wood", n); }
  int32_t Gold() { return GetResource().GetResourceC("Gold"); }

  FakeCritters critters;
  CountingPurchases purchases;
};

}  // namespace tools_test
