// The editor frame: the developer switch, undo snapshots, keys, grid, dialogs and side panels.
#include <algorithm>
#include <filesystem>

#include "engine/ui/widgets/ui_widget.h"
#include "game/shell/dev_settings.h"
#include "tests/tools/editors/editor_fixture.h"
#include "tools/editors/bg_brushes.h"
#include "tools/editors/editor_panels.h"

namespace editor_test {
namespace {

using editor::Digit;
using editor::FunctionKey;
using editor::Letter;

// ---- the developer switch ----

class DevSwitchTest : public EditorTest {
 protected:
  // The switch's developer folder lies in this test's folder, which goes with it.
  void TearDown() override {
    SetDeveloperFolder("");
    EditorTest::TearDown();
  }
};

// The switch is checked three ways: the return value, whether F2 gives a fresh scene an editor,
// and whether the autosave folder appears. A missing dev.lua, one that does not parse and one
// whose DEV_DATA is a string all have to count as off.
TEST_F(DevSwitchTest, OnlyTheSwitchLetTheEditorKeyOpenAnEditor) {
  struct Case {
    const char* devFile;  // null: no file
    bool opens;
  };
  // The opening case has to stay last. The appdata/dev/autosave folder it creates is not removed
  // between cases, so a closed case placed after it would still find the folder and fail the
  // is_directory check.
  const Case cases[] = {
      {nullptr, false},
      {"DEV_DATA = { EnableEditor = false }", false},
      {"DEV_DATA = { EnableEditor = ", false},  // broken
      {"DEV_DATA = 'on'", false},
      {"DEV_DATA = { EnableEditor = true }", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.devFile ? c.devFile : "(no dev.lua)");
    // The fixture's SetUp has already installed the editor. Without this reset F2 would open one
    // even with the switch off, and each case would also inherit the hook of the case before it.
    background::Hooks().createEditor = nullptr;
    std::filesystem::remove(dir() / "dev.lua");
    if (c.devFile) WriteFile("dev.lua", c.devFile);
    const std::string appData = (dir() / "appdata").string();
    EXPECT_EQ(editor::EnableBackgroundEditor(appData), c.opens);
    BGScene scene;
    Key(scene, FunctionKey(2));
    EXPECT_EQ(scene.Editor != nullptr, c.opens);
    EXPECT_EQ(std::filesystem::is_directory(dir() / "appdata/dev/autosave"), c.opens);
    if (c.opens) {
      EXPECT_EQ(vfs::FileSystem::Instance().MountedFolders().back(), appData + "/dev");
    }
    // A second F2 closes the editor that the first one opened. In the closed cases there was none,
    // and the pointer simply stays null.
    Key(scene, FunctionKey(2));
    EXPECT_EQ(scene.Editor, nullptr);
  }
}

// The app-data folder's developer folder is content only while its switch is on: its own
// dev.lua turns the switch on or off over the content's, and nothing else in it is read.
TEST_F(DevSwitchTest, TheDeveloperFolderIsMountedOnlyWithTheSwitchOn) {
  const std::filesystem::path appData = dir() / "appdata";
  const std::filesystem::path dev = appData / "dev";
  std::filesystem::create_directories(dev);
  // The content's own switch stays off for all the cases, so an "on" result can only come from the
  // dev.lua in the developer folder.
  WriteFile("dev.lua", "DEV_DATA = { EnableEditor = false }");
  // A probe file: the file system finds it as "info/dropped.lua" only while the developer folder
  // is mounted.
  WriteFile("appdata/dev/info/dropped.lua", "Dropped = true");
  // The mount list is read anew on each call, since every case may change it. The comparison is by
  // exact string, so the path must be spelled as the mounting code spells it.
  auto mounted = [&] {
    const auto& folders = vfs::FileSystem::Instance().MountedFolders();
    return std::find(folders.begin(), folders.end(), dev.string()) != folders.end();
  };
  struct Case {
    const char* ownFile;  // the developer folder's dev.lua; null: none
    bool on;
  };
  const Case cases[] = {
      {nullptr, false},
      {"DEV_DATA = { EnableEditor = false }", false},
      {"DEV_DATA = { EnableEditor = true }", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ownFile ? c.ownFile : "(no own dev.lua)");
    background::Hooks().createEditor = nullptr;
    std::filesystem::remove(dev / "dev.lua");
    if (c.ownFile) WriteFile("appdata/dev/dev.lua", c.ownFile);
    EXPECT_EQ(editor::EnableBackgroundEditor(appData.string()), c.on);
    EXPECT_EQ(mounted(), c.on);
    EXPECT_EQ(vfs::FileSystem::Instance().FileExists("info/dropped.lua"), c.on);
    EXPECT_EQ(LoadDevSettings().enableEditor, c.on) << "later reads agree with the first";
  }
}

// This reads the dev.lua of the real content folder, so leaving the switch on in the shipped
// content fails here.
TEST_F(DevSwitchTest, TheShippedSwitchIsOff) {
  CopySample("dev.lua");
  background::Hooks().createEditor = nullptr;
  EXPECT_FALSE(editor::EnableBackgroundEditor((dir() / "appdata").string()));
  EXPECT_FALSE(background::Hooks().createEditor);
}

// ---- snapshots ----

class SnapshotTest : public EditorTest {};

TEST_F(SnapshotTest, EachEditorUndoesOnlyItsOwnSceneAcrossTwoScenes) {
  BGScene& a = OpenScene("a");
  auto& editorA = EditorOf(a);
  // Opening the editor writes a snapshot at once, so the history starts with one file and an undo
  // index of 1, the number of files written.
  ASSERT_EQ(editorA.Snapshots().size(), 1u);
  const std::string firstName = std::filesystem::path(editorA.Snapshots()[0]).filename().string();
  EXPECT_EQ(firstName.rfind("auto_", 0), 0u);
  // The prefix "auto_" takes 5 characters, and 5 + 3 digits = 8.
  EXPECT_GE(firstName.size(), 8u);  // three digits at least
  EXPECT_TRUE(std::filesystem::exists(editorA.Snapshots()[0]));
  EXPECT_EQ(std::filesystem::path(editorA.Snapshots()[0]).parent_path(), dir() / "dev" / "autosave");

  // A right click writes the next snapshot even with nothing to delete.
  Click(a, math::Vec2(0.1f, 0.1f), 1);
  EXPECT_EQ(editorA.UndoIndex(), 2);
  EXPECT_EQ(editorA.UndoTop(), 2);

  // The fixture holds its scenes through unique_ptr, so the references to A stay valid when
  // opening B makes the vector grow.
  BGScene& b = OpenScene("b");
  auto& editorB = EditorOf(b);
  // The numbering goes on, so B writes over none of A's files.
  EXPECT_EQ(editorB.UndoIndex(), 1);
  EXPECT_NE(editorB.Snapshots()[0], editorA.Snapshots()[0]);
  EXPECT_NE(editorB.Snapshots()[0], editorA.Snapshots()[1]);

  // B gets a waypoint, then a right click elsewhere; undo on B loads B's state before that
  // click (with its waypoint), never A's.
  Key(b, Letter('W'));
  // Placing a waypoint takes no snapshot. File 0 is B as opened, without the waypoint, and the
  // right click below writes file 1, with it, which brings the index to 2.
  Click(b, math::Vec2(0.5f, 0.5f));
  ASSERT_EQ(b.Waypoints.size(), 1u);
  Click(b, math::Vec2(0.05f, 0.9f), 1);
  Key(b, Letter('W'));
  KeyWithCtrl(b, Letter('Z'));
  // Undo lowers the index and loads the file at the new position: 2 to 1 loads file 1 with the
  // waypoint, and the next undo, 1 to 0, loads file 0 without it. W is pressed before each undo
  // because undo works only with a brush in hand.
  EXPECT_EQ(editorB.UndoIndex(), 1);
  EXPECT_EQ(b.Waypoints.size(), 1u);
  // The state came from an autosave file, but the scene must keep its own name, or a later save
  // would go by the snapshot's.
  EXPECT_EQ(b.FileName, "scenes/b.lua");
  Key(b, Letter('W'));
  KeyWithCtrl(b, Letter('Z'));
  EXPECT_EQ(editorB.UndoIndex(), 0);
  EXPECT_TRUE(b.Waypoints.empty());
  EXPECT_EQ(b.Tiles.size(), 12u);
  EXPECT_TRUE(a.Waypoints.empty());
}

TEST_F(SnapshotTest, UndoNeedsABrushAndRedoOnlyReachesFilesBeforeAnUndo) {
  BGScene& scene = OpenScene();
  auto& editor = EditorOf(scene);
  Click(scene, math::Vec2(0.1f, 0.1f), 1);
  Click(scene, math::Vec2(0.1f, 0.1f), 1);
  ASSERT_EQ(editor.UndoIndex(), 3);
  // Without a brush, Ctrl+Z is only a key of the registry.
  KeyWithCtrl(scene, Letter('Z'));
  EXPECT_EQ(editor.UndoIndex(), 3);
  struct Step {
    int key;
    int index;
  };
  // Z is undo and X is redo. Three snapshots give files 0 to 2, so after the first undo to 2 a
  // redo has no file 3 to load and stays at 2. From 1 it can return to 2. Undo at 0 stays at 0.
  const Step steps[] = {{'Z', 2}, {'X', 2}, {'Z', 1}, {'X', 2}, {'Z', 1}, {'Z', 0}, {'Z', 0}, {'X', 1}};
  for (const Step& step : steps) {
    // A brush is taken up anew for every step, so no step depends on whether the previous undo or
    // redo left one in hand.
    Key(scene, Letter('W'));
    KeyWithCtrl(scene, Letter(static_cast<char>(step.key)));
    EXPECT_EQ(editor.UndoIndex(), step.index) << static_cast<char>(step.key);
  }
}

TEST_F(SnapshotTest, AFailedSnapshotIsLoggedAndLeavesTheCountersAlone) {
  BGScene& scene = OpenScene();
  auto& editor = EditorOf(scene);
  // "autosave" becomes a file: nothing can be written below it.
  std::filesystem::remove_all(dir() / "dev" / "autosave");
  // A plain file under the folder's name makes the write fail whatever rights the test runs with,
  // which a read-only folder would not do for an administrator.
  WriteFile("dev/autosave", "not a folder");
  log().Clear();
  Click(scene, math::Vec2(0.1f, 0.1f), 1);
  EXPECT_EQ(editor.UndoIndex(), 1);
  EXPECT_EQ(editor.UndoTop(), 1);
  // The list still names the opening snapshot although its file was deleted above. Only a
  // successful write adds an entry.
  EXPECT_EQ(editor.Snapshots().size(), 1u);
  EXPECT_NE(log().All().find("could not be written"), std::string::npos) << log().All();
}

TEST_F(SnapshotTest, ASnapshotKeepsTheBrushAndLeavesItsFloatingElementOut) {
  BGScene& scene = OpenScene();
  Key(scene, Digit(1));
  auto* brush = BrushOf<background::DecalBrush>(scene);
  ASSERT_NE(brush, nullptr);
  brush->Pick("decals/palm.png");
  ASSERT_TRUE(EditorOf(scene).TakeSnapshot());
  // The pointers are compared, so this has to be the same brush object and not a new one of the
  // same type.
  EXPECT_EQ(BrushOf<background::DecalBrush>(scene), brush);
  EXPECT_EQ(scene.Above.size(), 1u);  // back in the scene after the write
  const std::string text = ReadFile(std::filesystem::relative(EditorOf(scene).Snapshots().back(), dir()).string());
  // The scene's own tiles all use "a.png", so "palm" in the text could only come from the decal
  // floating on the brush.
  EXPECT_EQ(text.find("palm"), std::string::npos) << text;
}

// ---- keys, pointer, dialogs ----

class FrameTest : public EditorTest {};

TEST_F(FrameTest, SnapToGridTruncatesTowardTheGridOrigin) {
  BGScene& scene = OpenScene();
  auto& editor = EditorOf(scene);
  Key(scene, Letter('G'));
  ASSERT_TRUE(editor.snapToGrid);
  MoveTo(scene, math::Vec2(0.031f, 0.05f));
  EXPECT_NEAR(editor.pointer.x, 0.025f, 1e-6f);
  EXPECT_NEAR(editor.pointer.y, 3.0f / 60.0f, 1e-6f);
  Key(scene, Letter('G'));
  MoveTo(scene, math::Vec2(0.031f, 0.05f));
  EXPECT_FLOAT_EQ(editor.pointer.x, 0.031f);
}

TEST_F(FrameTest, TogglesAndSpace) {
  BGScene& scene = OpenScene();
  auto& editor = EditorOf(scene);
  Key(scene, Letter('D'));
  EXPECT_FALSE(editor.debugDraw);
  // With the debug drawing off the editor does not count as editing, yet the keys below still
  // reach it and W still takes up a brush.
  EXPECT_FALSE(editor.IsEditing());
  Key(scene, Letter('H'));
  EXPECT_FALSE(editor.showHelp);
  Key(scene, Letter('U'));
  EXPECT_FALSE(ui::GetUIMan().shown);
  Key(scene, Letter('W'));
  ASSERT_NE(editor.CurrentBrush(), nullptr);
  EXPECT_EQ(editor.CurrentBrush()->name, "Waypoint");
  Key(scene, input::key::Space);
  EXPECT_EQ(editor.CurrentBrush(), nullptr);
  // Closing the editor turns the interface back on.
  Key(scene, FunctionKey(2));
  // The shown flag belongs to the shared UI manager and outlives the editor, so a close that left
  // it off would leave the game without an interface. The editor reference is dead after F2 and
  // must not be read here.
  EXPECT_TRUE(ui::GetUIMan().shown);
}

TEST_F(FrameTest, SaveAndLoadWaitForTheDialogAndIgnoreCancels) {
  BGScene& scene = OpenScene();
  auto& editor = EditorOf(scene);
  // Cancelled and too-short answers do nothing.
  for (const char* cancelled : {"", "a.l"}) {
    // The fixture copies this answer into the dialog when the key opens it, so it has to be set
    // before F9. The dialog reports itself closed at once, but its result is taken only at the
    // next Update.
    answer = cancelled;
    Key(scene, FunctionKey(9));
    EXPECT_TRUE(editor.IsAsking());
    scene.Update(0.0f);
    EXPECT_FALSE(editor.IsAsking());
  }
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_TRUE(asked[0].save);
  EXPECT_EQ(asked[0].title, "Save level File");
  EXPECT_EQ(asked[0].extension, "lua");
  // The dialog opens where the scene's own file lies, inside the developer folder.
  EXPECT_EQ(std::filesystem::path(asked[0].folder), dir() / "dev" / "scenes");
  EXPECT_TRUE(std::filesystem::is_directory(dir() / "dev" / "scenes"));

  const std::string saved = (dir() / "dev" / "scenes" / "one.lua").string();
  answer = saved;
  Key(scene, FunctionKey(9));
  // While the dialog waits, the editor takes no input.
  Key(scene, Letter('W'));
  EXPECT_EQ(editor.CurrentBrush(), nullptr);
  scene.Update(0.0f);
  ASSERT_TRUE(std::filesystem::exists(saved));
  EXPECT_NE(ReadFile("dev/scenes/one.lua").find("a.png"), std::string::npos);

  // The saved copy, mounted before the archive, is what "scenes/one.lua" now reads.
  WriteFile("dev/scenes/one.lua", "BGScene = { Info = { BackgroundImg = 'b.png' } }");
  ASSERT_TRUE(vfs::FileSystem::Instance().MountFolder((dir() / "dev").string()));
  answer = "scenes/one.lua";
  Key(scene, FunctionKey(10));
  EXPECT_EQ(asked.back().title, "Load level File");
  EXPECT_FALSE(asked.back().save);
  scene.Update(0.0f);
  // The copy was overwritten with a scene that has a background and no tiles. Both checks together
  // show that the mounted file was read and that it replaced the old grid instead of adding to it.
  EXPECT_EQ(scene.BackgroundImg, "b.png");
  EXPECT_FALSE(scene.HasGrid());
}

// ---- side panels ----

class PanelTest : public EditorTest {
 protected:
  // Calls the release handler directly, without a pointer position. An empty handler is skipped,
  // which lets a test click a row whose panel is gone. A null widget ends only this helper: the
  // test is marked failed but runs on.
  static void Release(ui::UIWidget* widget) {
    ASSERT_NE(widget, nullptr);
    const ui::EventHandler& handler = widget->GetEventHandler(ui::kEventLmbRelease);
    if (handler) handler(ui::kEventLmbRelease, widget);
  }
};

TEST_F(PanelTest, ScrollingClampsToTheLastFullPage) {
  BGScene& scene = OpenScene();
  Key(scene, Digit(1));
  auto* sprites = dynamic_cast<editor::EditorSpritePanel*>(EditorOf(scene).Panel());
  ASSERT_NE(sprites, nullptr);
  ASSERT_NE(sprites->widget, nullptr) << log().All();
  // The entries are set by hand, so the scroll range does not depend on the files in the folder.
  // With 40 of them the first step down reaches 4 and the second is held there.
  sprites->entries.assign(40, "a.png");
  struct Step {
    const char* arrow;
    int scroll;
  };
  for (const Step& step : {Step{"ArrowDown", 4}, Step{"ArrowDown", 4}, Step{"ArrowUp", 0}}) {
    Release(sprites->widget->GetWidgetByName(step.arrow));
    EXPECT_EQ(sprites->scroll, step.scroll) << step.arrow;
  }
  Key(scene, Digit(3));
  auto* list = dynamic_cast<editor::EditorListPanel*>(EditorOf(scene).Panel());
  ASSERT_NE(list, nullptr);
  // Ten entries fit on one page, so the last full page is the first one and the arrow moves
  // nothing.
  list->entries.assign(10, "x");
  Release(list->widget->GetWidgetByName("ArrowDown"));
  EXPECT_EQ(list->scroll, 0);
}

TEST_F(PanelTest, APickReachesTheBrushHidesThePanelAndVShowsItAgain) {
  BGScene& scene = OpenScene();
  Key(scene, Digit(2));
  auto& editor = EditorOf(scene);
  auto* panel = dynamic_cast<editor::EditorSpritePanel*>(editor.Panel());
  ASSERT_NE(panel, nullptr);
  panel->entries = {"backgrounds/sky.png"};
  panel->Scroll(0);
  EXPECT_TRUE(editor.IsSidePanelVisible());
  EXPECT_FALSE(editor.IsEditing());
  Release(panel->rows[0]);
  // The pick changes the scene inside the click itself, before any update. The panel's hiding is
  // checked only after the update below.
  EXPECT_EQ(scene.BackgroundImg, "backgrounds/sky.png");
  scene.Update(0.0f);
  EXPECT_FALSE(editor.IsSidePanelVisible());
  Key(scene, Letter('V'));
  EXPECT_TRUE(editor.IsSidePanelVisible());
}

TEST_F(PanelTest, APanelClosesWithItsBrush) {
  BGScene& scene = OpenScene();
  Key(scene, Digit(1));
  auto& editor = EditorOf(scene);
  ASSERT_NE(editor.Panel(), nullptr);
  // The widget outlives the panel object and is still read after Panel() is null. Its row handlers
  // must therefore be emptied on closing, or a late click would call into a destroyed panel.
  ui::UIWidget* widget = editor.Panel()->widget;
  ASSERT_NE(widget, nullptr);
  ui::UIWidget* row = widget->GetWidgetByName("Entry1");
  // A brush that opens no panel takes the old panel away with the old brush.
  Key(scene, Letter('W'));
  EXPECT_EQ(editor.Panel(), nullptr);
  EXPECT_FALSE(widget->GetIsVisible());
  EXPECT_FALSE(row->GetEventHandler(ui::kEventLmbRelease));
  Release(row);  // reaches nothing
  EXPECT_NE(BrushOf<background::WayPointBrush>(scene), nullptr);
}

TEST_F(PanelTest, AnEmptyListRowEndsTheBrushAtTheNextUpdate) {
  BGScene& scene = OpenScene();
  Key(scene, Digit(4));
  auto& editor = EditorOf(scene);
  auto* list = dynamic_cast<editor::EditorListPanel*>(editor.Panel());
  ASSERT_NE(list, nullptr);
  // No file for this picker was written, so the first row is empty. The brush survives the click
  // and ends at the update: ending it here would destroy the panel while its own row handler is
  // running.
  Release(list->rows[0]);
  EXPECT_NE(editor.CurrentBrush(), nullptr);
  scene.Update(0.0f);
  EXPECT_EQ(editor.CurrentBrush(), nullptr);
  EXPECT_EQ(editor.Panel(), nullptr);
}

TEST_F(PanelTest, SpriteSetsAreReadAsDataAndBrokenOnesAreLogged) {
  // Written before the brush is taken up, because the panel reads this set when it opens. The
  // record without a Name is not dropped but becomes an empty entry, which keeps the later
  // positions in step with the file.
  WriteFile("decals/sprites2.lua", "Sprites = { { Name = 'a.png' }, { Name = 'b.png' }, { Nom = 1 } }");
  WriteFile("broken.lua", "Sprites = {");
  WriteFile("escape.lua", "os.execute('touch ran') Sprites = { { Name = 'x.png' } }");
  BGScene& scene = OpenScene();
  Key(scene, Digit(1));
  auto* panel = dynamic_cast<editor::EditorSpritePanel*>(EditorOf(scene).Panel());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->entries, (std::vector<std::string>{"a.png", "b.png", ""}));
  log().Clear();
  // With false the entries already listed survive a failed load, so there are still 3. With true,
  // as in the next call, the list is emptied even though the new set adds nothing.
  panel->LoadSpriteSet("broken.lua", false);
  EXPECT_EQ(panel->entries.size(), 3u);
  EXPECT_NE(log().All().find("Unable to load Script from broken.lua!"), std::string::npos);
  panel->LoadSpriteSet("escape.lua", true);
  EXPECT_TRUE(panel->entries.empty());
  EXPECT_FALSE(Exists("ran"));
}

TEST_F(PanelTest, PickersListDiskFilesByPatternIgnoringCase) {
  WriteFile("effects/Smoke.P2D", "");
  WriteFile("effects/fire.p2d", "");
  WriteFile("effects/notes.txt", "");
  WriteFile("bganim/crab.sbp", "");
  BGScene& scene = OpenScene();
  Key(scene, Digit(3));
  auto* list = dynamic_cast<editor::EditorListPanel*>(EditorOf(scene).Panel());
  ASSERT_NE(list, nullptr);
  std::vector<std::string> found = list->entries;
  // A folder listing has no promised order, so the result is sorted first. The comparison is by
  // byte, which puts the capital S of "Smoke" before the f of "fire".
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"effects/Smoke.P2D", "effects/fire.p2d"}));
  EXPECT_EQ(list->widget->GetText(), "Particles");
  Key(scene, Digit(4));
  // The new brush brings a new panel, so the pointer has to be fetched again. This picker lists
  // the bare name "crab", while the particle picker keeps folder and extension.
  list = dynamic_cast<editor::EditorListPanel*>(EditorOf(scene).Panel());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->entries, (std::vector<std::string>{"crab"}));
}

}  // namespace
}  // namespace editor_test
