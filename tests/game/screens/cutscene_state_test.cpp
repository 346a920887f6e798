// The story screen: its script class, F8 rereading the story to the start page, and a fresh story
// on every visit.
#include <gtest/gtest.h>

#include "engine/core/services/input/key_codes.h"
#include "engine/ui/manager/ui_manager.h"
#include "game/screens/cutscene_state.h"
#include "tests/game/screens/screens_fixture.h"

namespace screens_test {
namespace {

// The text sits in a container and the button in the controls group, as the story finds its
// widgets by these names.
constexpr const char* kStoryPanel =
    "Panel = { Name = 'story', Pos = {0,0}, Size = {1,1}, Children = {\n"
    "  { Name = 'story_title', Pos = {0,0}, Size = {1,0.1} },\n"
    "  { Name = 'story_text_container', Pos = {0,0.7}, Size = {1,0.3}, Children = {\n"
    "    { Name = 'story_text', Pos = {0,0.05}, Size = {1,0.2} } } },\n"
    "  { Name = 'story_controls', Pos = {0,0.9}, Size = {1,0.1}, Children = {\n"
    "    { Name = 'btn_left', Pos = {0,0}, Size = {0.1,0.1} } } } } }";
// Pages are linked by name through Prev and Next. The first has no Prev and the last has END as
// its Next, so the tests have both ends and a middle page to move between.
constexpr const char* kPages =
    "cutscene = {\n"
    "  { Name = 'one', Title = 'One', Next = 'two' },\n"
    "  { Name = 'two', Title = 'Two', Prev = 'one', Next = 'three' },\n"
    "  { Name = 'three', Title = 'Three', Prev = 'two', Next = 'END' },\n"
    "}\n";

class CutSceneStateTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // The story functions are registered in the same script state that Run and Bool use. Without
    // this the scripts below would find no GetCutSceneState.
    RegisterCutSceneState(console->GetState()->GetCState());
    Write("ui/story.ui", kStoryPanel);
    Write("info/cutscene.lua", kPages);
  }
  VDACutSceneState* Add() {
    // The flow takes ownership of the state; the returned pointer is only borrowed and is used to
    // drive the screen directly.
    return static_cast<VDACutSceneState*>(flow->AddState(
        "story", std::make_unique<VDACutSceneState>(&camera, "ui/story.ui", "OnEnterStory()", "OnExitStory()")));
  }
  // The page shown once the requested change has played out.
  std::string Page(VDACutSceneState* s) {
    // A page change plays out over time, so 40 frames of 0.05 s, 2 s in all, are run before the
    // page is read. With no current page the result is an empty string.
    for (int i = 0; i < 40; ++i) s->Update(0.05f);
    return s->Story()->CurrentPage() ? s->Story()->CurrentPage()->Name : std::string();
  }
  bool Bool(const std::string& name) { return console->GetState()->GetGlobal(name).GetBoolean(); }
  void PressKey(VDACutSceneState* s, int code) {
    input::KeyInfo key;
    key.code = code;
    s->OnKeyDown(key);
  }
};

TEST_F(CutSceneStateTest, ScriptsTurnThePagesThroughTheScreen) {
  Run("none = GetCutSceneState() == nil");
  EXPECT_TRUE(Bool("none")) << "no story screen yet";
  VDACutSceneState* story = Add();
  Go("story");
  EXPECT_EQ(Page(story), "one");
  // Script results are left in globals, which Bool reads back afterwards.
  Run("s = GetCutSceneState() next = s:NextPage()");
  EXPECT_TRUE(Bool("next"));
  EXPECT_EQ(Page(story), "two");
  Run("known = GetCutSceneState():SetPage('three') unknown = GetCutSceneState():SetPage('nine')");
  EXPECT_TRUE(Bool("known"));
  // SetPage reports an unknown name by returning false and leaves the earlier request for page
  // three standing, as the next check shows.
  EXPECT_FALSE(Bool("unknown"));
  EXPECT_EQ(Page(story), "three");
  Run("GetCutSceneState():PrevPage()");
  EXPECT_EQ(Page(story), "two");
  Run("GetCutSceneState():EndScene() GetCutSceneState():Reset() editor = GetBGEditorFromCutScene() == nil");
  EXPECT_FALSE(story->Story()->Controls()->GetIsActive());
  EXPECT_TRUE(Bool("editor")) << "no background editor is open";
}

// F8 rereads the file (a writer's change shows at once) and goes to the start page; an unknown or
// empty start page leaves the story on its first page.
TEST_F(CutSceneStateTest, F8RereadsTheStoryAndGoesToTheStartPage) {
  VDACutSceneState* story = Add();
  Go("story");
  Run("GetCutSceneState():SetStartPage('two')");
  // The new file differs in two ways that can be told apart from the old one: it has two pages,
  // not three, and page two has a new title.
  Write("info/cutscene.lua",
        "cutscene = { { Name = 'one', Next = 'two' }, { Name = 'two', Title = 'Rewritten', Prev = 'one' } }");
  PressKey(story, VDACutSceneState::kReloadKey);
  EXPECT_EQ(Page(story), "two");
  EXPECT_EQ(story->Story()->Pages().size(), 2u);
  EXPECT_TRUE(ui::GetUIMan().GetPanel("story")->GetIsVisible()) << "the panel stays up across the reload";
  for (const char* start : {"nine", ""}) {
    // Replaces the start page two set earlier, so falling back to page one cannot come from a
    // value left over.
    story->SetStartPage(start);
    PressKey(story, VDACutSceneState::kReloadKey);
    EXPECT_EQ(Page(story), "one") << start;
  }
}

TEST_F(CutSceneStateTest, EveryVisitStartsAtTheFirstPage) {
  VDACutSceneState* story = Add();
  AddJournalState("menu");
  Go("story");
  // Moves off the first page before leaving; otherwise a story that merely kept its place would
  // pass as well.
  story->NextPage();
  EXPECT_EQ(Page(story), "two");
  Go("menu");
  Go("story");
  EXPECT_EQ(Page(story), "one");
}

// The story's render target is a large texture: made and held only while the screen shows a story.
TEST_F(CutSceneStateTest, TheRenderTargetIsHeldOnlyWhileTheStoryIsShown) {
  VDACutSceneState* story = Add();
  AddJournalState("menu");
  EXPECT_EQ(story->Story()->Target(), nullptr) << "made with the screens, not shown";
  Go("story");
  EXPECT_EQ(Page(story), "one");
  ASSERT_NE(story->Story()->Target(), nullptr);
  EXPECT_EQ(story->Story()->Target()->width, 1024);
  Go("menu");
  // Leaving replaces the story, so a pointer taken from Story() before the change must not be used
  // after it; the test asks for it anew each time.
  EXPECT_EQ(story->Story()->Target(), nullptr) << "the fresh story for the next visit";
  Go("story");
  EXPECT_EQ(Page(story), "one");
  EXPECT_NE(story->Story()->Target(), nullptr);
}

TEST_F(CutSceneStateTest, ABrokenStoryFileIsLoggedAndTheScreenStillRuns) {
  // The file runs without error, but cutscene is a string where a table of pages is expected.
  Write("info/cutscene.lua", "cutscene = 'no pages'");
  VDACutSceneState* story = Add();
  Go("story");
  EXPECT_TRUE(log->Contains("unable to load cutscene objects"));
  EXPECT_EQ(Page(story), "");
  // With no pages, NextPage still answers true while SetPage answers false, so the result of
  // NextPage doesn't tell a caller that a page exists.
  EXPECT_TRUE(story->NextPage());
  EXPECT_FALSE(story->SetPage("one"));
}

}  // namespace
}  // namespace screens_test
