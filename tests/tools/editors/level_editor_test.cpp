// The level editor on a small island: the snapshot history as the scripts see it, the brushes
// and their fills, and a level edited, saved and loaded back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/services/input/input.h"
#include "engine/core/services/input/key_codes.h"
#include "game/economy/economy_hooks.h"
#include "game/economy/profile_store.h"
#include "game/world/level_snapshot.h"
#include "tests/game/world/island_fixture.h"
#include "tools/editors/editor_frame.h"
#include "tools/editors/editor_keys.h"
#include "tools/editors/level_brushes.h"
#include "tools/editors/level_editor.h"
#include "tools/editors/level_editor_link.h"

namespace level_editor_test {
namespace {

using editor::Letter;

// The scripts' side, recorded: every text the editor runs, and SaveGroveFile / LoadGroveFile
// carried out on the island as the game's scripts do (unless saving is switched off).
std::vector<std::string> g_ran;
VDAGlade* g_island = nullptr;
bool g_scriptsSave = true;

std::string QuotedArgument(const std::string& text) {
  const size_t a = text.find('"'), b = text.rfind('"');
  return a == std::string::npos || b <= a ? std::string() : text.substr(a + 1, b - a - 1);
}

void RecordScript(const std::string& text) {
  g_ran.push_back(text);
  const std::string file = QuotedArgument(text);
  if (text.rfind("SaveGroveFile(", 0) == 0 && !file.empty() && g_scriptsSave) g_island->Save(file);
  if (text.rfind("LoadGroveFile(", 0) == 0 && !file.empty()) g_island->Load(file);
}

constexpr const char* kLevel = R"(UID = { Value = 3 }
Tiles = { { ID = 8, X = 10, Y = 10 }, { ID = 8, X = 11, Y = 10 }, { ID = 8, X = 10, Y = 11 },
          { ID = 1, X = 3, Y = 4, Prime = 1 } }
Buildings = { { Name = "Workshop", X = 0, Y = 0 } }
)";

class LevelEditorTest : public island_test::IslandTest {
 protected:
  void SetUp() override {
    IslandTest::SetUp();
    input::KeyboardManager::Instance().Reset();
    LevelSnapshots() = LevelSnapshotState();
    editor::Settings().devFolder = (dir() / "dev").string();
    std::filesystem::create_directories(dir() / "dev" / "autosave");
    WriteFile("maps/tiny.lua", kLevel);
    ASSERT_TRUE(island->Load("maps/tiny.lua"));
    g_ran.clear();
    g_island = island.get();
    g_scriptsSave = true;
    econ::SetScriptSink(&RecordScript);
  }
  void TearDown() override {
    editor.reset();
    econ::SetScriptSink(nullptr);
    g_island = nullptr;
    LevelSnapshots() = LevelSnapshotState();
    editor::Settings() = editor::EditorSettings();
    input::KeyboardManager::Instance().Reset();
    IslandTest::TearDown();
  }

  editor::VDAEditor& Open() {
    editor = std::make_unique<editor::VDAEditor>(*island);
    editor->Enter();
    editor->ResetUndoHistory();
    return *editor;
  }
  void Ctrl(int key) {
    input::KeyboardManager::Instance().OnKeyDown(input::key::Control);
    editor->KeyDown(key);
    input::KeyboardManager::Instance().OnKeyUp(input::key::Control);
  }
  // Moves the brush onto the tile's centre (the camera stays at the map's corner).
  void PointAt(int32_t x, int32_t y) {
    const math::Vec2 t = island->TileSize();
    const math::Vec2 p((static_cast<float>(x) + 0.5f) * t.x, (static_cast<float>(y) + 0.5f) * t.y);
    editor->MouseMove(p, p);
  }
  void PaintAt(int32_t x, int32_t y) {
    PointAt(x, y);
    editor->MouseDown(0, editor->pointer);
  }
  std::vector<std::string> Ran(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& s : g_ran)
      if (s.rfind(prefix, 0) == 0) out.push_back(std::filesystem::path(QuotedArgument(s)).filename().string());
    return out;
  }
  int32_t Kind(int32_t x, int32_t y) { return island->GetTile(x, y)->kind; }

  std::unique_ptr<editor::VDAEditor> editor;
};

using Files = std::vector<std::string>;

TEST_F(LevelEditorTest, SnapshotsFollowPaintUndoAndRedo) {
  Open();
  EXPECT_EQ(g_ran.front(), "OnStartEditor()");
  EXPECT_EQ(Ran("SaveGroveFile("), Files{"autosave_0.lua"});
  Ctrl(Letter('Z'));  // nothing to undo yet
  EXPECT_TRUE(Ran("LoadGroveFile(").empty());

  editor->KeyDown(Letter('T'));
  ASSERT_NE(dynamic_cast<editor::VDATileBrush*>(editor->Brush()), nullptr);
  editor->KeyDown(input::key::Up);  // Walk -> Road
  for (int32_t x : {20, 21, 22}) PaintAt(x, 20);
  EXPECT_EQ((Files{"autosave_0.lua", "autosave_1.lua", "autosave_2.lua", "autosave_3.lua"}), Ran("SaveGroveFile("));
  EXPECT_EQ(LevelSnapshots().index, 3);

  Ctrl(Letter('Z'));
  Ctrl(Letter('Z'));
  EXPECT_EQ((Files{"autosave_2.lua", "autosave_1.lua"}), Ran("LoadGroveFile("));
  EXPECT_EQ(Kind(20, 20), kTileRoad);
  EXPECT_EQ(Kind(21, 20), kTileWalk);
  // The island keeps its own name through snapshot saves and loads.
  EXPECT_EQ(island->LevelName(), "maps/tiny.lua");
  EXPECT_EQ(island->Buildings().size(), 1u);

  PaintAt(25, 20);
  EXPECT_EQ(Ran("SaveGroveFile(").back(), "autosave_2.lua");
  EXPECT_EQ(LevelSnapshots().top, 2);
  g_ran.clear();
  Ctrl(Letter('Y'));  // the new change is the top
  EXPECT_TRUE(Ran("LoadGroveFile(").empty());
  Ctrl(Letter('Z'));
  Ctrl(Letter('Y'));
  EXPECT_EQ((Files{"autosave_1.lua", "autosave_2.lua"}), Ran("LoadGroveFile("));
  EXPECT_EQ(Kind(25, 20), kTileRoad);
  EXPECT_EQ(Kind(21, 20), kTileWalk);

  editor->Exit();
  EXPECT_EQ(g_ran.back(), "OnStopEditor()");
}

TEST_F(LevelEditorTest, AFailedSnapshotKeepsTheCountersAndOldFilesAreNeverLoaded) {
  // A snapshot 0 left by an earlier run, with a different level in it.
  WriteFile("dev/autosave/autosave_0.lua", "Tiles = { { ID = 2, X = 1, Y = 1 } }\n");
  g_scriptsSave = false;
  Open();
  EXPECT_EQ(log().Count("was not written"), 1);
  EXPECT_EQ(LevelSnapshots().index, 0);
  g_scriptsSave = true;
  editor->KeyDown(Letter('P'));
  PaintAt(30, 30);
  EXPECT_EQ(LevelSnapshots().index, 1);
  EXPECT_TRUE(island->GetTile(30, 30)->prime);
  Ctrl(Letter('Z'));
  EXPECT_TRUE(Ran("LoadGroveFile(").empty());
  EXPECT_EQ(LevelSnapshots().index, 1);
  EXPECT_NE(Kind(1, 1), kTileBlocked);

  // A folder that cannot be written: the island's save fails, the history stays.
  editor::Settings().devFolder = (dir() / "missing").string();
  PaintAt(31, 30);
  EXPECT_EQ(LevelSnapshots().index, 1);
  EXPECT_EQ(LevelSnapshots().top, 1);
  EXPECT_FALSE(LevelSnapshots().restoreFromSnapshot);
}

TEST_F(LevelEditorTest, HeldBrushesSnapshotOnlyWhatChanged) {
  Open();
  g_ran.clear();
  editor->KeyDown(Letter('T'));
  // Outside the grid: the held button repeats every frame and changes nothing.
  const math::Vec2 outside(-0.2f, -0.2f);
  editor->MouseMove(outside, outside);
  for (int i = 0; i < 5; ++i) editor->MouseHeld(0, outside);
  input::KeyboardManager::Instance().OnKeyDown(input::key::Control);
  editor->MouseHeld(0, outside);
  input::KeyboardManager::Instance().OnKeyUp(input::key::Control);
  EXPECT_TRUE(Ran("SaveGroveFile(").empty());

  editor->KeyDown(Letter('P'));
  for (int32_t x = 40; x < 45; ++x) {
    PointAt(x, 5);
    for (int i = 0; i < 3; ++i) editor->MouseHeld(0, editor->pointer);
  }
  EXPECT_EQ(Ran("SaveGroveFile(").size(), 5u);
  for (int32_t x = 40; x < 45; ++x) PaintAt(x, 5);
  EXPECT_EQ(Ran("SaveGroveFile(").size(), 5u);

  // A flag brush's right click never removes the building under it; the tile brush's does.
  PointAt(0, 0);
  editor->MouseDown(1, editor->pointer);
  EXPECT_EQ(island->Buildings().size(), 1u);
  // The tile brush first erases the footprint tile to Walk, then the building goes: two steps.
  editor->KeyDown(Letter('T'));
  editor->MouseDown(1, editor->pointer);
  island->RemoveDeadObjects();
  EXPECT_TRUE(island->Buildings().empty());
  EXPECT_EQ(Ran("SaveGroveFile(").size(), 7u);
}

TEST_F(LevelEditorTest, KeysClearFlagsKindsAndEverything) {
  Open();
  Ctrl(Letter('P'));
  EXPECT_FALSE(island->GetTile(3, 4)->prime);
  Ctrl(Letter('R'));
  EXPECT_EQ(Kind(3, 4), kTileWalk);
  EXPECT_EQ(LevelSnapshots().index, 2);
  Ctrl(Letter('X'));  // clear all takes no snapshot
  EXPECT_TRUE(island->Buildings().empty());
  EXPECT_EQ(Kind(10, 10), kTileWalk);
  EXPECT_EQ(LevelSnapshots().index, 2);
  editor->KeyDown(Letter('G'));
  EXPECT_TRUE(editor->gridSnap);
}

TEST(LevelEditorGrid, SnapCutsToTenthsTowardZero) {
  struct Case {
    float x, y, wantX, wantY;
  };
  for (const Case& c : {Case{0.37f, 0.92f, 0.3f, 0.9f}, Case{0.0f, 0.05f, 0.0f, 0.0f}, Case{-0.37f, 1.99f, -0.3f, 1.9f},
                        Case{2.5f, 0.1f, 2.5f, 0.1f}}) {
    const math::Vec2 p = editor::GridSnap(math::Vec2(c.x, c.y));
    EXPECT_NEAR(p.x, c.wantX, 1e-6f) << c.x;
    EXPECT_NEAR(p.y, c.wantY, 1e-6f) << c.y;
  }
}

TEST_F(LevelEditorTest, TileKindsCycleByWheelAndKeys) {
  Open();
  editor->KeyDown(Letter('T'));
  auto* brush = dynamic_cast<editor::VDATileBrush*>(editor->Brush());
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->kindName, "Walk");
  const std::vector<std::string> want = {"Road", "Blocked", "Water", "Jetty", "Walk", "Road"};
  editor->Wheel(-1, math::Vec2());
  editor->Wheel(3, math::Vec2());
  editor->KeyDown(input::key::Down);
  editor->KeyDown(input::key::Prior);
  editor->KeyDown(input::key::Left);
  editor->KeyDown(input::key::Home);
  EXPECT_EQ(brush->kindName, "Road");
  brush->kind = kTileTilledField;  // not in the cycle
  brush->Step(1);
  EXPECT_EQ(brush->kindName, "Walk");
  EXPECT_EQ(editor::NextTileKind(kTileJetty), kTileWalk);
}

// Fill cases on the top-left corner of a cleared grid ('.' walk, '=' road, '~' water).
TEST_F(LevelEditorTest, FloodAndHoleFills) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    bool hole;  // hole fill with Walk, else flood fill with Walk from (1, 1)
    int32_t changed;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"lake", {"......", ".~~~..", ".~.~~.", ".~~...", "......"}, false, 8,
       {"......", "......", "......", "......", "......"}},
      {"single hole", {"...", ".=.", "..."}, true, 1, {"...", "...", "..."}},
      {"hole on the border", {".=.", "...", "..."}, true, 1, {"...", "...", "..."}},
      {"two odd tiles in a row", {"....", ".==.", "...."}, true, 0, {"....", ".==.", "...."}},
      {"no hole", {"....", "....", "...."}, true, 0, {"....", "....", "...."}},
  };
  for (const Case& c : cases) {
    island->InitGrid();
    Paint(c.rows);
    int32_t changed = 0;
    if (c.hole) {
      changed = editor::HoleFill(*island, kTileWalk) ? 1 : 0;
    } else {
      changed = editor::FloodFill(*island, 1, 1, kTileWalk);
    }
    EXPECT_EQ(changed, c.changed) << c.what;
    for (size_t y = 0; y < c.want.size(); ++y)
      for (size_t x = 0; x < c.want[y].size(); ++x) {
        const int32_t want = c.want[y][x] == '=' ? kTileRoad : c.want[y][x] == '~' ? kTileWater : kTileWalk;
        EXPECT_EQ(Kind(static_cast<int32_t>(x), static_cast<int32_t>(y)), want) << c.what << " " << x << "," << y;
      }
  }
  // A region as large as the grid, winding in rows: no recursion to run out of stack.
  island->InitGrid();
  for (int32_t y = 0; y < island->GridHeight(); ++y)
    for (int32_t x = 0; x < island->GridWidth(); ++x)
      if (y % 2 == 1 && x != (y % 4 == 1 ? island->GridWidth() - 1 : 0)) island->GetTile(x, y)->kind = kTileBlocked;
  EXPECT_GT(editor::FloodFill(*island, 0, 0, kTileWater), island->GridWidth() * (island->GridHeight() / 2));
  EXPECT_EQ(Kind(0, island->GridHeight() - 1), kTileWater);
}

TEST_F(LevelEditorTest, BrushFillsTakeOneSnapshotOrNone) {
  Open();
  g_ran.clear();
  editor->KeyDown(Letter('T'));  // Walk
  input::KeyboardManager::Instance().OnKeyDown(input::key::Control);
  PaintAt(10, 10);  // the lake of three water tiles
  PaintAt(5, 5);    // Walk already: fills the lone road tile at (3, 4)
  PaintAt(5, 5);    // no hole left
  input::KeyboardManager::Instance().OnKeyUp(input::key::Control);
  EXPECT_EQ(Ran("SaveGroveFile(").size(), 2u);
  EXPECT_EQ(Kind(3, 4), kTileWalk);
  EXPECT_EQ(Kind(11, 10), kTileWalk);
  EXPECT_EQ(Kind(10, 11), kTileWalk);
}

TEST_F(LevelEditorTest, AnEditedLevelSavesAndLoadsBackEqual) {
  Open();
  editor->KeyDown(Letter('T'));
  editor->KeyDown(input::key::Up);
  editor->KeyDown(input::key::Up);  // Blocked
  PaintAt(12, 12);
  editor->KeyDown(Letter('C'));
  PaintAt(13, 12);
  editor->KeyDown(Letter('E'));
  PaintAt(14, 12);
  editor->KeyDown(editor::FunctionKey(9));
  const std::string saved = editor::LevelSaveFile("maps/tiny.lua");
  ASSERT_TRUE(std::filesystem::exists(saved)) << saved;
  EXPECT_EQ(saved, (dir() / "dev" / "maps" / "tiny.lua").string());

  VDAGlade again;
  ASSERT_TRUE(again.Load(saved));
  for (int32_t y = 0; y < island->GridHeight(); ++y)
    for (int32_t x = 0; x < island->GridWidth(); ++x) {
      const VDATile& a = *island->GetTile(x, y);
      const VDATile& b = *again.GetTile(x, y);
      ASSERT_EQ(a.kind, b.kind) << x << "," << y;
      ASSERT_EQ(a.prime, b.prime) << x << "," << y;
      ASSERT_EQ(a.eco, b.eco) << x << "," << y;
      ASSERT_EQ(a.beach, b.beach) << x << "," << y;
    }
  EXPECT_EQ(again.GetTile(12, 12)->kind, kTileBlocked);
  EXPECT_TRUE(again.GetTile(13, 12)->beach);
  EXPECT_TRUE(again.GetTile(14, 12)->eco);
  ASSERT_EQ(again.Buildings().size(), 1u);
  for (const char* bad : {"", "/etc/x.lua", "../x.lua"}) EXPECT_EQ(editor::LevelSaveFile(bad), "") << bad;
}

// Every F9 of a session writes the level again under its content name, and the island keeps
// that name (the profile's record and the next F9 go by it); a save the scripts never carried
// out is told, not passed over.
TEST_F(LevelEditorTest, EveryF9SaveWritesTheLevelAndAFailedOneSaysSo) {
  Open();
  const std::string saved = editor::LevelSaveFile("maps/tiny.lua");
  editor->KeyDown(editor::FunctionKey(9));
  EXPECT_EQ(island->LevelName(), "maps/tiny.lua");
  editor->KeyDown(Letter('T'));
  editor->KeyDown(input::key::Up);
  editor->KeyDown(input::key::Up);  // Blocked
  PaintAt(12, 12);
  log().Clear();
  editor->KeyDown(editor::FunctionKey(9));
  EXPECT_EQ(island->LevelName(), "maps/tiny.lua");
  EXPECT_FALSE(log().Contains("not saved")) << log().All();
  VDAGlade again;
  ASSERT_TRUE(again.Load(saved));
  EXPECT_EQ(again.GetTile(12, 12)->kind, kTileBlocked) << "the second save was written";

  g_scriptsSave = false;
  log().Clear();
  editor->KeyDown(editor::FunctionKey(9));
  EXPECT_TRUE(log().Contains("maps/tiny.lua was not saved")) << log().All();
  g_scriptsSave = true;
  // The mark the failed save set does not rename the island at its next load.
  ASSERT_TRUE(island->Load("maps/tiny.lua"));
  EXPECT_EQ(island->LevelName(), "maps/tiny.lua");
}

TEST_F(LevelEditorTest, OnlyTheDeveloperSwitchOpensAnEditor) {
  editor::LevelEditorLink link(*island);
  EXPECT_FALSE(link.Open(false, true));
  EXPECT_FALSE(island->IsEditorOpen());
  EXPECT_TRUE(g_ran.empty());
  WriteFile("dev.lua", "DEV_DATA = { EnableEditor = true }\n");
  ASSERT_TRUE(link.Open(false, true));
  EXPECT_EQ(link.OpenKind(), editor::IslandEditorKind::kLevel);
  EXPECT_TRUE(island->IsEditorOpen());
  EXPECT_EQ(Ran("SaveGroveFile("), Files{"autosave_0.lua"});
  EXPECT_FALSE(link.Open(true, false));  // one editor at a time
  // A level loaded by F10 starts a new history.
  link.OnKeyDown(editor::FunctionKey(10));
  EXPECT_EQ(Ran("LoadGroveFile(").size(), 1u);
  EXPECT_EQ(Ran("SaveGroveFile("), (Files{"autosave_0.lua", "autosave_0.lua"}));
  link.Close();
  EXPECT_FALSE(island->IsEditorOpen());
  EXPECT_EQ(link.OpenKind(), editor::IslandEditorKind::kNone);
}

TEST_F(LevelEditorTest, TheIslandsF1OpensTheEditorsOnlyWithTheSwitchAndRoutesInputToThem) {
  editor::LevelEditorLink link(*island);
  island->InputLinks().editor = &link;
  island->OnKeyDown(editor::FunctionKey(1));
  EXPECT_FALSE(island->IsEditorOpen());
  EXPECT_TRUE(g_ran.empty());

  WriteFile("dev.lua", "DEV_DATA = { EnableEditor = true }\n");
  island->OnKeyDown(editor::FunctionKey(1));
  ASSERT_TRUE(island->IsEditorOpen());
  EXPECT_EQ(link.OpenKind(), editor::IslandEditorKind::kLevel);
  EXPECT_EQ(Ran("SaveGroveFile("), Files{"autosave_0.lua"});
  island->OnKeyDown(Letter('P'));
  ASSERT_TRUE(link.HasBrush());
  const math::Vec2 t = island->TileSize();
  const math::Vec2 p(33.5f * t.x, 7.5f * t.y);
  island->OnMouseMove(p, p);
  island->OnMouseDown(0, p);
  island->OnMouseUp(0, p);
  EXPECT_TRUE(island->GetTile(33, 7)->prime);
  EXPECT_EQ(LevelSnapshots().index, 1);
  // The island's road tool takes the editor's brush away.
  island->OnKeyDown(Letter('R'));
  EXPECT_FALSE(link.HasBrush());
  island->OnKeyDown(editor::FunctionKey(1));
  EXPECT_FALSE(island->IsEditorOpen());
  EXPECT_EQ(link.OpenKind(), editor::IslandEditorKind::kNone);
  EXPECT_EQ(g_ran.back(), "OnStopEditor()");

  input::KeyboardManager::Instance().OnKeyDown(input::key::Control);
  island->OnKeyDown(editor::FunctionKey(1));
  input::KeyboardManager::Instance().OnKeyUp(input::key::Control);
  EXPECT_EQ(link.OpenKind(), editor::IslandEditorKind::kBuilding);
  island->OnKeyDown(editor::FunctionKey(1));
  EXPECT_FALSE(island->IsEditorOpen());
  island->InputLinks().editor = nullptr;
}

TEST_F(LevelEditorTest, AnEditorReopenedBeforeTheLevelLoadsStartsItsHistoryWithTheLevel) {
  WriteFile("dev.lua", "DEV_DATA = { EnableEditor = true }\n");
  VDAGlade fresh;
  g_island = &fresh;
  editor::LevelEditorLink link(fresh);
  ASSERT_TRUE(link.Open(false, true));
  EXPECT_TRUE(Ran("SaveGroveFile(").empty()) << "no snapshot of the empty grid";
  ASSERT_TRUE(fresh.Load("maps/tiny.lua"));
  EXPECT_EQ(Ran("SaveGroveFile("), Files{"autosave_0.lua"});
  EXPECT_EQ(LevelSnapshots().index, 0);
  EXPECT_NE(ReadFile("dev/autosave/autosave_0.lua").find("Workshop"), std::string::npos);
  link.Close();
  // Closed, the editor no longer answers the island's loads.
  g_ran.clear();
  LevelSnapshots().resetHistory = true;
  ASSERT_TRUE(fresh.Load("maps/tiny.lua"));
  EXPECT_TRUE(g_ran.empty());
}

// The player's island, the editor's F9 and a new run of the game: the level is read back from the
// developer folder, which the game reads before its archive, and the player's saved island is
// restored onto it. The timed island's own three cabins and the player's two stand again.
TEST_F(LevelEditorTest, AnEditorSaveKeepsWhatTheLevelHadAfterARestart) {
  UseSampleContent();
  editor::Settings().devFolder = dir().string();
  auto store = std::make_unique<VDAGameRMS>("store.dat");
  store->Load();
  ASSERT_TRUE(store->AddProfile("Ann", "english", "Harbour"));
  store->SetProfile(0);
  GameRMS::SetScriptInstance(store.get());
  auto cabins = [](const VDAGlade& g) {
    int n = 0;
    for (const VDABuilding* b : g.Buildings()) n += b->name == "Cabin" && !b->removed;
    return n;
  };
  island = std::make_unique<VDAGlade>();
  g_island = island.get();
  island->AttachSaveBook(store.get());
  ASSERT_TRUE(island->Load("maps/level_3.lua"));
  island->LoadFromRMS();
  const int levelCabins = cabins(*island);
  // The player's two cabins inside the loop, as the building tool leaves them.
  for (int32_t x : {20, 24}) {
    VDABuilding* cabin = Place("Cabin", x, 20);
    ASSERT_NE(cabin, nullptr);
    cabin->RecordChange();
  }
  island->SaveToRMS();
  ASSERT_EQ(cabins(*island), levelCabins + 2);

  island->SetEditorOpen(true);
  Open();
  editor->KeyDown(editor::FunctionKey(9));
  editor->Exit();
  editor.reset();
  island->SetEditorOpen(false);
  island->SaveToRMS();
  ASSERT_TRUE(store->Save());

  store = std::make_unique<VDAGameRMS>("store.dat");
  store->Load();
  store->SetProfile(0);
  GameRMS::SetScriptInstance(store.get());
  island = std::make_unique<VDAGlade>();
  g_island = island.get();
  island->AttachSaveBook(store.get());
  ASSERT_TRUE(island->Load("maps/level_3.lua"));
  island->LoadFromRMS();
  EXPECT_EQ(cabins(*island), levelCabins + 2);
  island.reset();
  GameRMS::SetScriptInstance(nullptr);
}

}  // namespace
}  // namespace level_editor_test
