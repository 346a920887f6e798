// The building-sprite editor: its number boxes, the form over a sprite table with fractions in
// its offsets, and the table saved into the developer folder and read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/services/input/input.h"
#include "engine/core/services/input/key_codes.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/sprites/sprite_set.h"
#include "engine/ui/widgets/ui_checkbox.h"
#include "engine/ui/widgets/ui_list.h"
#include "game/buildings/building.h"
#include "game/buildings/building_draw.h"
#include "game/economy/economy_hooks.h"
#include "tests/game/sample_content.h"
#include "tests/game/world/island_fixture.h"
#include "tools/editors/building_editor.h"
#include "tools/editors/editor_frame.h"
#include "tools/editors/editor_keys.h"

namespace building_editor_test {
namespace {

using editor::VDAEditorBuilding;

TEST(BuildingEditorBoxes, IntegersReadFromTheStartAndClamp) {
  struct Case {
    const char* text;
    int32_t want;
  };
  // Reading skips leading blanks, takes a sign and digits, and stops at the first other character,
  // so 12.7 is cut to 12 and not rounded. Text without digits gives 0, and numbers too large are
  // held at the ends of the 32-bit range.
  const Case cases[] = {{"12.7", 12},       {"-3x", -3},        {"  +5", 5},
                        {"", 0},            {"abc", 0},         {"-", 0},
                        {"\t42", 42},       {"99999999999", std::numeric_limits<int32_t>::max()},
                        {"-99999999999", std::numeric_limits<int32_t>::min()},
                        {"2147483647", 2147483647}, {"-2147483648", std::numeric_limits<int32_t>::min()}};
  for (const Case& c : cases) EXPECT_EQ(editor::ParseBoxInt(c.text), c.want) << '"' << c.text << '"';
}

TEST(BuildingEditorBoxes, OffsetsKeepTheirFractions) {
  struct Case {
    const char* text;
    float want;
  };
  // Only a point starts the fraction: "1,5" reads as 1. There is no exponent either, so "1e3" is 1
  // as well. Large values are held at a million.
  const Case cases[] = {{"12.75", 12.75f}, {"-3.5x", -3.5f}, {" +0.25", 0.25f}, {"7", 7.0f},  {"", 0.0f},
                        {".5", 0.5f},      {"1e3", 1.0f},    {"-", 0.0f},       {"1,5", 1.0f}, {"99999999999", 1.0e6f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(editor::ParseBoxNumber(c.text), c.want) << '"' << c.text << '"';
  // What the editor writes into a box must read back as the same number, or opening and updating a
  // record would shift its offsets.
  for (float v : {12.75f, -3.5f, 0.0f, 16.0f, -24.125f})
    EXPECT_FLOAT_EQ(editor::ParseBoxNumber(editor::FormatBoxNumber(v)), v) << v;
}

TEST(BuildingEditorPreview, StandsCentredAndOneTileBelowTheTop) {
  int32_t column = 0, row = 0;
  // The area runs from column 10 to 20 and row 5 to 12. A building 2 wide is centred at 10 + (10 -
  // 2) / 2 = 14, and its row is one below the top, 5 + 1 = 6.
  editor::PreviewPlacement(10, 5, 20, 12, 2, 4, column, row);  // three tiles taller than the building
  EXPECT_EQ(column, 14);
  EXPECT_EQ(row, 6);
  editor::PreviewPlacement(10, 5, 11, 6, 4, 4, column, row);  // area smaller than the building
  // Centring a width of 4 in a single column would start left of the area, so the column is held
  // at the area's edge.
  EXPECT_EQ(column, 10);
  EXPECT_EQ(row, 6);
}

// The middle record names no building, so the list leaves it out while it keeps its place in the
// table: Kitchen is row 1 of the list but record 2. Workshop carries the fractional offsets, one
// sprite attachment and one biped attachment.
constexpr const char* kSprites = R"(BuildingSprites = {
  { Name = "Workshop", BaseSprite = "workshop", Offset = { 16.5, -24.25 }, Width = 2, Height = 2,
    FGSprite = "workshop_fg", FGOffset = { 0.75, 3 },
    Attachments = { { Sprite = "smoke", Offset = { 1.5, -2.125 }, RenderPopulation = 1, Fade = 1 },
                    { Biped = "worker", Offset = { 4, 5 }, RenderWorking = 1 } } },
  { Name = "NotABuilding", BaseSprite = "ghost", Width = 1, Height = 1 },
  { Name = "Kitchen", BaseSprite = "kitchen", Width = 2, Height = 2 },
})";

// Kept outside the fixture because RecordScript is a plain function with no object to store the
// text in. SetUp empties it for each test.
std::vector<std::string> g_ran;
void RecordScript(const std::string& text) { g_ran.push_back(text); }

class BuildingEditorTest : public island_test::IslandTest {
 protected:
  void SetUp() override {
    // The base comes first, since the files below are written into the folder it provides.
    IslandTest::SetUp();
    input::KeyboardManager::Instance().Reset();
    WriteFile("info/building_sprites.lua", kSprites);
    WriteFile("ui/editor_building.ui", testing_support::SampleFile("ui/editor_building.ui"));
    // Saving is pointed into the test's own folder, and the info folder beneath it is made in
    // advance.
    editor::Settings().devFolder = (dir() / "dev").string();
    std::filesystem::create_directories(dir() / "dev" / "info");
    editor::BuildingSpritesUnsaved = false;
    g_ran.clear();
    econ::SetScriptSink(&RecordScript);
  }
  void TearDown() override {
    // The form was built on the fixture's island, so it must go while that island still exists.
    form.reset();
    // Sprites a case added hold images of the fixture's renderer, which goes next.
    ui::SpriteSet::Get().Clear();
    if (ui::UIManager* manager = ui::UIManager::Existing()) manager->Clear();
    econ::SetScriptSink(nullptr);
    // The settings, the unsaved flag and the keyboard are shared by the whole program, so they are
    // put back for the tests that follow.
    editor::Settings() = editor::EditorSettings();
    editor::BuildingSpritesUnsaved = false;
    input::KeyboardManager::Instance().Reset();
    IslandTest::TearDown();
  }
  VDAEditorBuilding& Open() {
    form = std::make_unique<VDAEditorBuilding>(*island);
    form->Enter();
    return *form;
  }
  std::string Box(VDAEditorBuilding::Box b) const {
    // A missing widget gives readable text, so a comparison fails with a message rather than
    // crashing on a null pointer.
    return form->BoxWidget(b) ? form->BoxWidget(b)->GetText() : "<missing>";
  }
  void Type(VDAEditorBuilding::Box b, const std::string& text) {
    ASSERT_NE(form->BoxWidget(b), nullptr);
    // This only fills the box. The record keeps its old value until an update reads the boxes.
    form->BoxWidget(b)->SetText(text);
  }

  std::unique_ptr<VDAEditorBuilding> form;
};

TEST_F(BuildingEditorTest, OpensOnTheFirstBuildingWithFractionsShown) {
  VDAEditorBuilding& e = Open();
  // Without a record the rest would follow a null pointer, so the test stops here and prints the
  // log to show why loading failed.
  ASSERT_NE(e.Record(), nullptr) << log().All();
  EXPECT_EQ(e.Record()->Name, "Workshop");
  EXPECT_EQ(e.AttachmentIndex(), 0);
  EXPECT_FALSE(e.IsEditing());
  EXPECT_EQ(Box(VDAEditorBuilding::kOffsetX), "16.5");
  EXPECT_EQ(Box(VDAEditorBuilding::kOffsetY), "-24.25");
  EXPECT_EQ(Box(VDAEditorBuilding::kFgOffsetX), "0.75");
  EXPECT_EQ(Box(VDAEditorBuilding::kAttOffsetY), "-2.125");
  EXPECT_EQ(Box(VDAEditorBuilding::kAttPopulation), "1");
  ASSERT_NE(e.CheckWidget(VDAEditorBuilding::kFade), nullptr);
  EXPECT_TRUE(e.CheckWidget(VDAEditorBuilding::kFade)->IsChecked());
  // A record with no building of that name is not listed.
  auto* list = dynamic_cast<ui::UIListWidget*>(ui::UIManager::Instance().GetPanel("editor_building")
                                                   ->GetWidgetByName("building_list"));
  ASSERT_NE(list, nullptr);
  // Two rows for three records, because NotABuilding is skipped.
  EXPECT_EQ(list->GetItemC(), 2);
  EXPECT_EQ(list->GetItemText(1, 0), "Kitchen");
  EXPECT_EQ(list->GetItemData(1, 0), 2u);  // the record's place in the table, not a pointer
  // Updating without a change keeps every fraction.
  e.UpdateBuilding();
  e.UpdateAttachment();
  // The update wrote the boxes back into the record, so a fraction lost on the way to the screen
  // or back would show here.
  EXPECT_FLOAT_EQ(e.Record()->Offset.x, 16.5f);
  EXPECT_FLOAT_EQ(e.Record()->FGOffset.x, 0.75f);
  EXPECT_FLOAT_EQ(e.Record()->Attachments[0].Offset.y, -2.125f);
  // An update marks the table unsaved even when no value differs.
  EXPECT_TRUE(editor::BuildingSpritesUnsaved);
}

TEST_F(BuildingEditorTest, EditedSpritesSaveIntoTheDeveloperFolderAndLoadBackEqual) {
  VDAEditorBuilding& e = Open();
  ASSERT_NE(e.Record(), nullptr) << log().All();
  Type(VDAEditorBuilding::kBaseSprite, "workshop2");
  Type(VDAEditorBuilding::kOffsetX, "12.7");
  Type(VDAEditorBuilding::kWidth, "-3x");
  Type(VDAEditorBuilding::kName, "Renamed");
  // The shortcut is Control held in the keyboard manager while the form gets the letter. Control
  // is released afterwards so it does not change the meaning of later keys.
  input::KeyboardManager::Instance().OnKeyDown(input::key::Control);
  e.KeyDown(editor::Letter('B'));
  input::KeyboardManager::Instance().OnKeyUp(input::key::Control);
  EXPECT_EQ(e.Record()->Name, "Workshop");  // the name cannot change here
  // The box must return to the real name too, or the form would go on showing one that the record
  // does not have.
  EXPECT_EQ(Box(VDAEditorBuilding::kName), "Workshop");
  EXPECT_FLOAT_EQ(e.Record()->Offset.x, 12.7f);
  EXPECT_EQ(e.Record()->Width, 1);  // -3 read, then held to what the table's reader accepts

  e.AddAttachment();
  ASSERT_EQ(e.Record()->Attachments.size(), 3u);
  EXPECT_EQ(e.AttachmentIndex(), 2);
  EXPECT_EQ(Box(VDAEditorBuilding::kAttSprite), "framework/Checkbox_Ticked.PNG");
  EXPECT_EQ(Box(VDAEditorBuilding::kAttPopulation), "-1");
  e.MoveAttachment(1);  // already last
  // A move past the end changes nothing, and the selection stays on the last attachment.
  EXPECT_EQ(e.AttachmentIndex(), 2);
  e.MoveAttachment(-1);
  // The selection travels with the moved attachment. It changes places with the worker, which is
  // now at index 2.
  EXPECT_EQ(e.AttachmentIndex(), 1);
  EXPECT_EQ(e.Record()->Attachments[1].Sprite, "framework/Checkbox_Ticked.PNG");
  EXPECT_EQ(e.Record()->Attachments[2].Biped, "worker");

  ASSERT_TRUE(e.Save());
  EXPECT_FALSE(editor::BuildingSpritesUnsaved);
  const std::string saved = VDAEditorBuilding::SavePath();
  ASSERT_TRUE(std::filesystem::exists(saved));
  // The saved file goes through the game's own table reader into a second table, so the edited one
  // stays untouched for comparison.
  VDABuildingSprites again(saved);
  const auto& a = GetBuildingSprites().Records();
  const auto& b = again.Records();
  // Both tables are indexed by the same number below, so different sizes must end the test before
  // the loop.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i]->Name, b[i]->Name);
    EXPECT_EQ(a[i]->BaseSprite, b[i]->BaseSprite);
    EXPECT_EQ(a[i]->FGSprite, b[i]->FGSprite);
    EXPECT_FLOAT_EQ(a[i]->Offset.x, b[i]->Offset.x);
    EXPECT_FLOAT_EQ(a[i]->Offset.y, b[i]->Offset.y);
    EXPECT_FLOAT_EQ(a[i]->FGOffset.x, b[i]->FGOffset.x);
    EXPECT_EQ(a[i]->Width, b[i]->Width);
    // The same holds for each record's attachments; the name tells which record differs.
    ASSERT_EQ(a[i]->Attachments.size(), b[i]->Attachments.size()) << a[i]->Name;
    for (size_t j = 0; j < a[i]->Attachments.size(); ++j) {
      const VDABuildingAttachment &x = a[i]->Attachments[j], &y = b[i]->Attachments[j];
      EXPECT_EQ(x.Sprite, y.Sprite);
      EXPECT_EQ(x.Biped, y.Biped);
      EXPECT_FLOAT_EQ(x.Offset.x, y.Offset.x);
      EXPECT_FLOAT_EQ(x.Offset.y, y.Offset.y);
      EXPECT_EQ(x.RenderPopulation, y.RenderPopulation);
      EXPECT_EQ(x.Fade, y.Fade);
      EXPECT_EQ(x.RenderWorking, y.RenderWorking);
    }
  }
  // Fixed values as well, since comparing the two tables would miss a fraction that both had lost.
  EXPECT_FLOAT_EQ(b[0]->Attachments[0].Offset.y, -2.125f);
  EXPECT_FLOAT_EQ(b[0]->FGOffset.x, 0.75f);
}

TEST_F(BuildingEditorTest, ClosingUnsavedWarnsWithAStringKey) {
  Open().DeleteAttachment();
  // Deleting the first of two leaves the selection at 0, now on the attachment that moved up.
  EXPECT_EQ(form->AttachmentIndex(), 0);
  EXPECT_EQ(form->Record()->Attachments.size(), 1u);
  form->ToggleWorking();
  EXPECT_TRUE(form->PreviewWorking());
  form->Exit();
  // The form is destroyed before the scripts are read, so the prompt must still be the last one
  // run after both closing and destruction.
  form.reset();
  ASSERT_FALSE(g_ran.empty());
  // The prompt gets the key of a text, not the words themselves.
  EXPECT_EQ(g_ran.back(), "CreatePrompt('EDITOR_UNSAVED_CHANGES','')");
  // The editor never runs the level editor's scripts.
  for (const std::string& s : g_ran) EXPECT_EQ(s.find("Editor()"), std::string::npos) << s;
}

TEST_F(BuildingEditorTest, ThePreviewCountsNowhereAndFollowsEveryChange) {
  VDAEditorBuilding& e = Open();
  ASSERT_NE(e.Record(), nullptr) << log().All();
  // The preview is asked for only after a draw. UpdateBuilding throws it away and the next draw
  // makes it again, as the end of the test shows.
  e.RenderInterface();
  VDABuilding* preview = e.PreviewBuilding();
  ASSERT_NE(preview, nullptr);
  EXPECT_FALSE(preview->countsForGoals);
  EXPECT_FALSE(island->HasBuilding(preview)) << "the preview never stands on the island";
  EXPECT_GE(preview->tileY, 1);
  e.ToggleWorking();
  // The working switch is set on the form and reaches the preview building with the next update.
  e.Update(0.1f);
  EXPECT_TRUE(preview->working);
  e.UpdateBuilding();
  // The old preview is gone from here on, so the pointer taken above must not be used again.
  EXPECT_EQ(e.PreviewBuilding(), nullptr);
  e.RenderInterface();
  EXPECT_NE(e.PreviewBuilding(), nullptr);
  EXPECT_TRUE(island->Buildings().empty());
}

// The preview plays its look: the workshop's own three frames run, and its smoke, shown for a
// partly full building, fades in over the frames the editor runs.
TEST_F(BuildingEditorTest, ThePreviewAnimatesItsLook) {
  // The sprite set is shared by the whole program. Clearing it first makes sure that "smoke" and
  // "workshop" are the images added here.
  ui::SpriteSet::Get().Clear();
  gfx().AddImageFile("smoke.png", 8, 8);
  ASSERT_NE(ui::SpriteSet::Get().AddSprite("smoke", "smoke.png", 1, 0.1f, false, false, 0.0f, 0.0f, false), nullptr);
  gfx().AddImageFile("workshop.png", 24, 8);
  ASSERT_NE(ui::SpriteSet::Get().AddSprite("workshop", "workshop.png", 3, 0.2f, false, false, 0.0f, 0.0f, false),
            nullptr);
  // The smoke shows on the idle building too.
  std::string sprites = kSprites;
  const std::string idleSmoke = "RenderPopulation = 1, Fade = 1";
  // The text is replaced in a copy, so the table shared by the other tests keeps its smoke as it
  // was.
  sprites.replace(sprites.find(idleSmoke), idleSmoke.size(), "RenderPopulation = 1, RenderBase = 1, Fade = 1");
  WriteFile("info/building_sprites.lua", sprites);
  // Any table already loaded is dropped after the file is rewritten and before the form opens, so
  // the form reads the new text.
  DestroyBuildingSprites();
  VDAEditorBuilding& e = Open();
  ASSERT_NE(e.Record(), nullptr);
  e.RenderInterface();
  ASSERT_NE(e.PreviewBuilding(), nullptr);
  ui::UIWidget* partial = ui::GetUIMan().GetWidget("btn_pop_partial");
  ASSERT_NE(partial, nullptr);
  // The release event is fired at the button directly, so the test does not depend on where the
  // button lies on the screen.
  partial->FireEvent(ui::kEventLmbRelease);
  // Occupancy 1 is the partly full state, the same number the smoke's RenderPopulation asks for.
  ASSERT_EQ(e.PreviewOccupancy(), 1);
  // Five updates of 0.1 make half a second, the time behind both numbers checked below.
  for (int i = 0; i < 5; ++i) e.Update(0.1f);
  const VDABuilding* preview = e.PreviewBuilding();
  ASSERT_NE(preview->look, nullptr);
  // front() on an empty list is undefined, so the test stops here if the look has no attachments.
  ASSERT_FALSE(preview->look->attachments.empty());
  const VDALiveAttachment& smoke = preview->look->attachments.front();
  EXPECT_EQ(smoke.record.Sprite, "smoke");
  // Half a second brings the fade halfway: 255 * 0.5 = 127.5, with one step allowed either way.
  EXPECT_NEAR(smoke.fade, 255.0f * 0.5f, 1.0f);
  ASSERT_TRUE(preview->look->base.HasImage()) << "the preview shows its base";
  // The base's animation clock has gone through the same five updates: 5 * 0.1 = 0.5.
  EXPECT_NEAR(preview->look->base.GetAnimTime(), 0.5f, 1e-4f) << "the base's frames run in the preview";
  EXPECT_TRUE(island->Buildings().empty()) << "animated, never run";
}

TEST_F(BuildingEditorTest, WithoutItsPanelTheFormDoesNothingButSave) {
  // SetUp wrote the panel's file, so it has to be removed before Open for the form to come up
  // without widgets.
  std::filesystem::remove(dir() / "ui" / "editor_building.ui");
  VDAEditorBuilding& e = Open();
  EXPECT_EQ(e.Record(), nullptr);
  // With no record and no boxes to read, both calls must return without touching the table, which
  // is why the flag below stays false.
  e.UpdateBuilding();
  e.AddAttachment();
  EXPECT_FALSE(editor::BuildingSpritesUnsaved);
  // Saving works from the sprite table and needs no widget, so it succeeds without the panel.
  EXPECT_TRUE(e.Save());
}

}  // namespace
}  // namespace building_editor_test
