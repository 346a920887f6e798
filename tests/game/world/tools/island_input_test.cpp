// The island's input: clicks and selection, right-click orders, the pan, the key table, the
// cheats and the tool slot's script methods.
#include <filesystem>

#include "engine/core/app/profile/game_rms.h"
#include "engine/core/services/input/key_codes.h"
#include "game/buildings/building_kinds.h"
#include "game/shell/constants.h"
#include "game/world/island_frame.h"
#include "tests/game/world/tools/tools_fixture.h"

namespace tools_test {
namespace {

class IslandInputTest : public ToolsTest {};

TEST_F(IslandInputTest, HandleClickTable) {
  Paint({"==========..", "............", "............", "XX~~........", "............"});
  VDABuilding* hut = Place("Hut", 2, 1);
  VDABuilding* rock = Place("Rock", 8, 3);
  ASSERT_NE(hut, nullptr);
  ASSERT_NE(rock, nullptr);
  FakeCritter critter(island.get());

  struct Case {
    const char* what;
    int button;
    TilePos at;
    std::vector<VDAObject*> selectedBefore;
    bool result;
    std::vector<VDAObject*> selectedAfter;
    size_t orders;
  };
  const std::vector<Case> cases = {
      {"left on nothing", 0, {6, 4}, {}, false, {}, 0},
      {"left on a new object", 0, {2, 1}, {}, true, {hut}, 0},
      {"left on the selected object", 0, {3, 2}, {hut}, false, {hut}, 0},
      {"right with nothing selected", 1, {6, 4}, {}, false, {}, 0},
      {"right on a blocked tile", 1, {0, 3}, {&critter}, true, {&critter}, 0},
      {"right on water", 1, {3, 3}, {&critter}, true, {&critter}, 0},
      {"right on a blocker's footprint", 1, {8, 3}, {&critter}, true, {&critter}, 0},
      {"right on open land orders the critter", 1, {6, 4}, {&critter, hut}, true, {&critter, hut}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    island->ClearSelection(true);
    for (VDAObject* o : c.selectedBefore) ASSERT_TRUE(island->SelectObject(o));
    critters.sent.clear();
    EXPECT_EQ(island->HandleClick(c.button, TilePointer(c.at.x, c.at.y)), c.result);
    EXPECT_EQ(island->SelectionList(), c.selectedAfter);
    EXPECT_EQ(critters.sent.size(), c.orders);
  }
  // The order goes to the point clicked.
  EXPECT_FLOAT_EQ(critters.target.x, TilePointer(6, 4).x);
  island->ClearSelection(true);
}

TEST_F(IslandInputTest, ClicksThroughTheMouseOperations) {
  Paint({"==========..", "............", "............", "............"});
  VDABuilding* hut = Place("Hut", 2, 1);
  // A press and release on a building selects it; a click on nothing clears the selection.
  island->OnMouseDown(0, TilePointer(2, 1));
  island->OnMouseUp(0, TilePointer(2, 1));
  EXPECT_EQ(island->SelectionList(), std::vector<VDAObject*>{hut});
  EXPECT_TRUE(island->PointerList().empty());
  // A drag that moved the camera is no click: the selection stays.
  island->OnMouseDown(0, math::Vec2(0.5f, 0.5f));
  island->OnMouseMove(math::Vec2(0.5f, 0.5f), math::Vec2(0.4f, 0.45f));
  EXPECT_TRUE(island->IsDragging());
  EXPECT_FLOAT_EQ(island->CameraPosition().x, 0.1f);
  island->OnMouseUp(0, math::Vec2(0.4f, 0.45f));
  EXPECT_EQ(island->SelectionList(), std::vector<VDAObject*>{hut});
  // The pan stops at the map's edge.
  island->OnMouseDown(0, math::Vec2(0.5f, 0.5f));
  island->OnMouseMove(math::Vec2(0.5f, 0.5f), math::Vec2(0.9f, -4.0f));
  EXPECT_FLOAT_EQ(island->CameraPosition().x, 0.0f);
  EXPECT_FLOAT_EQ(island->CameraPosition().y, VDAGlade::kMapSize - 1.0f);
  island->OnMouseUp(0, math::Vec2(0.9f, -4.0f));
  island->OnMouseMove(math::Vec2(0.9f, -4.0f), math::Vec2(0.5f, 0.5f));
  EXPECT_FALSE(island->IsDragging());
  // A click on empty land clears the selection and tells the object.
  island->ClearSelection(true);
  FakeCritter critter(island.get());
  island->SelectObject(&critter);
  island->OnMouseDown(0, math::Vec2(0.99f, 0.99f));
  island->OnMouseUp(0, math::Vec2(0.99f, 0.99f));
  EXPECT_TRUE(island->SelectionList().empty());
  EXPECT_EQ(critter.deselected, 1);
}

TEST_F(IslandInputTest, SelectionKeepsOrderAndSilentClearKeepsFlags) {
  FakeCritter a(island.get()), b(island.get());
  EXPECT_TRUE(island->SelectObject(&a));
  EXPECT_TRUE(island->SelectObject(&a));  // already selected
  EXPECT_TRUE(island->SelectObject(&b));
  EXPECT_EQ(island->SelectionList(), (std::vector<VDAObject*>{&a, &b}));
  EXPECT_EQ(island->GetSelectedCritter(), &a);
  island->DeselectObject(&a, true, true);
  EXPECT_FALSE(a.selected);
  EXPECT_EQ(a.deselected, 1);
  island->ClearSelection(true);
  EXPECT_TRUE(b.selected);  // silent: the object is not told
  EXPECT_EQ(b.deselected, 0);
  EXPECT_FALSE(island->SelectObject(nullptr));
}

class KeyTest : public IslandInputTest {
 protected:
  void SetUp() override {
    IslandInputTest::SetUp();
    store = std::make_unique<GameRMS>((dir() / "store").string());
    store->SetCheatProfileName("tester");
    store->Load();
    island->InputLinks().editor = &editor;
    island->InputLinks().cheats = &cheats;
    GameRMS::SetScriptInstance(store.get());
  }
  void TearDown() override {
    GameRMS::SetScriptInstance(nullptr);
    store.reset();
    IslandInputTest::TearDown();
  }
  void UseProfile(const std::string& name) {
    store->AddProfile(name, "english", "Harbour");
    store->SetProfile(store->GetProfileC() - 1);
  }
  void Key(int code, bool ctrl = false) {
    input::KeyboardManager& kb = input::KeyboardManager::Instance();
    if (ctrl) kb.OnKeyDown(input::key::Control);
    island->OnKeyDown(code);
    if (ctrl) kb.OnKeyUp(input::key::Control);
  }
  std::unique_ptr<GameRMS> store;
  FakeEditor editor;
  FakeCheats cheats;
};

TEST_F(KeyTest, CheatKeysOnlyForTheTester) {
  struct Case {
    int key;
    bool ctrl;
    std::string script;
    std::string cheat;
  };
  const std::vector<Case> cases = {
      {'G', false, "GetResource():IncreaseResource('Gold', 1000)", ""},
      {'W', false, "GetResource():IncreaseResource('Wood', 100)", ""},
      {'W', true, "GetResource():IncreaseResource('Wood', 100)", ""},
      {'N', true, "CheatNextLevel()", ""},
      {'N', false, "", ""},
      {'D', false, "", ""},
      {'H', false, "", "tips"},
      {'H', true, "", "tips"},
      {'Q', true, "", ""},
  };
  for (const char* profile : {"Ann", "TESTER"}) {
    UseProfile(profile);
    const bool tester = std::string(profile) == "TESTER";
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(profile) + " key " + static_cast<char>(c.key) + (c.ctrl ? " ctrl" : ""));
      Scripts().clear();
      cheats.calls.clear();
      Key(c.key, c.ctrl);
      EXPECT_EQ(Scripts(), tester && !c.script.empty() ? std::vector<std::string>{c.script} : std::vector<std::string>{});
      EXPECT_EQ(cheats.calls, tester && !c.cheat.empty() ? std::vector<std::string>{c.cheat} : std::vector<std::string>{});
    }
  }
}

// The island's own cheats, with Ctrl held, for the tester only.
TEST_F(KeyTest, CheatKeysReachTheirActions) {
  class CountingIncidents : public IslandIncidents {
   public:
    bool TryRandomBuildingEvent() override {
      ++tries;
      return false;
    }
    int tries = 0;
  } incidents;
  island->FrameHooks().incidents = &incidents;
  Paint({"==========", ".........."});
  auto* airport = dynamic_cast<VDABuildingAirport*>(Place("Airport", 0, 1));
  ASSERT_NE(airport, nullptr);
  const int32_t dayUnits = GetConstant().Int(kDayUnits);
  ASSERT_GT(dayUnits, 1);
  for (const char* profile : {"Ann", "TESTER"}) {
    SCOPED_TRACE(profile);
    UseProfile(profile);
    const bool tester = std::string(profile) == "TESTER";
    airport->credit = 0.0f;
    Key('D', false);
    Key('T', false);
    EXPECT_EQ(island->UnitsToday(), 0);
    EXPECT_EQ(airport->credit, 0.0f);
    Key('D', true);
    EXPECT_EQ(island->UnitsToday(), tester ? dayUnits - 1 : 0);
    Key('E', true);
    EXPECT_EQ(incidents.tries, tester ? 1 : 0);
    // No lodging to fill: the arrival credit waits for one.
    Key('T', true);
    EXPECT_EQ(airport->credit, tester ? 1.0f : 0.0f);
    // Without goals or jungle records these change nothing, and say nothing.
    Key('G', true);
    Key('J', true);
    EXPECT_TRUE(Scripts().empty());
  }
  island->FrameHooks().incidents = nullptr;
}

TEST_F(KeyTest, KeyTable) {
  UseProfile("Ann");
  // Escape opens the pause menu until the level is complete.
  Key(input::key::Escape);
  EXPECT_EQ(Scripts(), std::vector<std::string>{"TogglePauseMenu()"});
  // Space ends a press.
  island->OnMouseDown(0, math::Vec2(0.5f, 0.5f));
  Key(input::key::Space);
  EXPECT_FALSE(island->IsButtonDown());
  // F1 does nothing while dev.lua keeps the editor off, nor does a missing dev.lua.
  Key(input::key::F1);
  WriteFile("dev.lua", "DEV_DATA = { EnableEditor = false }");
  Key(input::key::F1);
  EXPECT_TRUE(editor.calls.empty());
  EXPECT_FALSE(island->IsEditorOpen());
  WriteFile("dev.lua", "DEV_DATA = { EnableEditor = true }");
  Key(input::key::F1);
  EXPECT_TRUE(island->IsEditorOpen());
  // Other keys go to the editor only while it is open.
  Key('G');
  Key(input::key::F1);
  EXPECT_FALSE(island->IsEditorOpen());
  Key(input::key::F1, true);
  EXPECT_EQ(editor.calls, (std::vector<std::string>{"level fresh", "key 71", "close", "building"}));
  Key(input::key::F1);
  WriteFile("dev.lua", "this is not lua (");
  editor.calls.clear();
  Key(input::key::F1);
  EXPECT_TRUE(editor.calls.empty());
  EXPECT_TRUE(log().Contains("dev.lua"));
}

TEST_F(IslandInputTest, ToolSlotScriptMethods) {
  // Without workers neither the road nor the demolition tool starts: the prompt says why.
  Paint({"==========..", "............", "............", "............"});
  island->SetDestroyBrush();
  island->SetRoadBrush();
  EXPECT_EQ(island->Brush(), nullptr);
  EXPECT_EQ(Scripts(), (std::vector<std::string>{"CreatePrompt('NOT_ENOUGH_WORKERS','')",
                                                  "CreatePrompt('NOT_ENOUGH_WORKERS','')"}));
  Place("Workshop", 0, 1);
  island->RebuildRoadNetwork(true);
  // The road tool toggles: twice leaves none.
  island->SetRoadBrush();
  ASSERT_NE(island->Brush(), nullptr);
  EXPECT_EQ(island->Brush()->kind, kBrushRoad);
  island->SetRoadBrush();
  EXPECT_EQ(island->Brush(), nullptr);
  island->SetDestroyBrush();
  EXPECT_EQ(island->Brush()->kind, kBrushDemolish);
  island->SetClearRoadBrush();
  EXPECT_EQ(island->Brush(), nullptr);
  // Building tools: unknown and unaffordable names leave no tool and say why.
  SetGold(0);
  island->BuildBuilding("Nothing");
  island->BuildBuilding("Hut");
  EXPECT_EQ(island->Brush(), nullptr);
  EXPECT_TRUE(log().Contains("Unable to create building type Nothing"));
  EXPECT_TRUE(log().Contains("Insufficient resources to build  Hut"));
  SetGold(10);
  island->BuildBuilding("Hut");
  ASSERT_NE(island->Brush(), nullptr);
  // A right release cancels the tool; a fresh tool survives a mouse reset, an older one not.
  island->OnMouseDown(1, math::Vec2(0.5f, 0.5f));
  island->OnMouseUp(1, math::Vec2(0.5f, 0.5f));
  EXPECT_EQ(island->Brush(), nullptr);
  island->StartTilling();
  island->ResetMouseState();
  ASSERT_NE(island->Brush(), nullptr);
  island->UpdateBrush(0.01f);
  island->ResetMouseState();
  EXPECT_EQ(island->Brush(), nullptr);
  // In the editor a right release keeps the tool.
  island->SetEditorOpen(true);
  island->SetBrush(std::make_unique<VDATillBrush>(island.get()));
  island->OnMouseDown(1, math::Vec2(0.5f, 0.5f));
  island->OnMouseUp(1, math::Vec2(0.5f, 0.5f));
  EXPECT_NE(island->Brush(), nullptr);
  island->SetEditorOpen(false);
}

}  // namespace
}  // namespace tools_test
