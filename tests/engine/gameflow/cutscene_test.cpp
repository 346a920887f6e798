// Cut scenes: pages in order with their fades, pan and zoom timings, auto-advance, voice-overs,
// page texts, scenes reloaded only when they change, and the render target.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/gameflow/cutscene.h"
#include "tests/engine/gameflow/flow_fixture.h"

namespace gameflow_test {
namespace {

const char* const kStory =
    "Panel = { Name = 'story', Pos = {0,0}, Size = {1,1}, Children = {\n"
    "  { Name = 'story_title', Pos = {0,0}, Size = {1,0.1} },\n"
    "  { Name = 'story_text_container', Pos = {0,0.7}, Size = {1,0.3}, Children = {\n"
    "    { Name = 'story_text', Pos = {0,0.05}, Size = {1,0.2} } } },\n"
    "  { Name = 'story_controls', Pos = {0,0.9}, Size = {1,0.1}, Children = {\n"
    "    { Name = 'btn_left', Pos = {0,0}, Size = {0.1,0.1} } } } } }";

// Page one: no fades, no pan time given; two: fades in and out and advances by itself keeping the
// controls; three: same scene as two, advances with the controls off, ends the story.
const char* const kPages =
    "cutscene = {\n"
    "  { Name = 'one', BGScene = 'beach', Text = 'Hello %PARAM% and %PARAM%', Title = 'Dawn', Next = 'two',\n"
    "    FromX = 0, ToX = 400, ScaleFrom = 1.0, ScaleTo = 2.0, ScaleDuration = 0, Voiceover = 'vo_one' },\n"
    "  'not a page',\n"
    "  { Name = 'two', BGScene = 'sea.png', Prev = 'one', Next = 'three', EnterEffect = 'FadeIn',\n"
    "    ExitEffect = 'fadeout', AutoAdvance = 2, PanDuration = 0.5, ScaleDuration = 0.5 },\n"
    "  { Name = 'three', BGScene = 'sea.png', Prev = 'two', Next = 'end', AutoAdvance = 1, PanDuration = -3 },\n"
    "}\n";

class CutsceneTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    Write("ui/story.ui", kStory);
    Write("info/cutscene.lua", kPages);
    Write("cutscene/beach.lua",
          "BGScene = { Info = { Min = {0,0}, Max = {3,3}, Width = 2, Height = 2, TileSize = {1,1} },\n"
          "  BackgroundTiles = { { Img = 'beach.png', x = 0, y = 0 } } }");
    gfx->AddImageFile("beach.png", 64, 64);
    gfx->AddImageFile("sea.png", 64, 64);
    host.profile = "Mira";
    flow->host = &host;
  }
};

TEST_F(CutsceneTest, PagesPlayWithTheirFadesTimingsAndVoiceOvers) {
  gameflow::Cutscene story;
  story.Load("info/cutscene.lua");
  ASSERT_EQ(story.Pages().size(), 3u) << "the string entry is skipped";
  story.Enter();
  EXPECT_EQ(story.Target(), nullptr) << "made when the story first draws";
  // The first page is applied by the first update, with its voice-over.
  story.Update(0.0f);
  ASSERT_NE(story.Target(), nullptr);
  EXPECT_EQ(story.Target()->width, 1024);
  EXPECT_EQ(story.CurrentPage()->Name, "one");
  EXPECT_EQ(sound.Count("vo_one"), 1);
  EXPECT_EQ(story.TextWidget()->GetText(), "Hello Mira and %PARAM%") << "only the first marker";
  EXPECT_EQ(story.TitleWidget()->GetText(), "Dawn");
  EXPECT_FALSE(story.BackButton()->GetIsVisible());
  EXPECT_TRUE(story.scene.HasGrid()) << "from cutscene/beach.lua";
  // The container grew around the measured text, keeping its margin.
  EXPECT_NEAR(story.TextContainer()->GetSize().y - story.TextWidget()->GetSize().y, 0.1f, 1e-4f);
  // No PanDuration: the pan takes one second; ScaleDuration 0 counts as one second too.
  story.Update(0.5f);
  EXPECT_NEAR(story.scene.Camera.x, 0.5f * 400.0f / 800.0f, 1e-4f);
  EXPECT_NEAR(story.Zoom(), 1.5f, 1e-4f);
  story.Update(0.6f);
  EXPECT_NEAR(story.Zoom(), 2.0f, 1e-4f);
  EXPECT_EQ(story.CurrentPage()->Name, "one") << "AutoAdvance 0 waits for the player";

  // One has no exit effect: two is applied by the next update, then fades in for 0.4 s.
  story.Next();
  EXPECT_TRUE(story.BackButton()->GetIsVisible());
  story.Update(0.01f);
  EXPECT_EQ(story.CurrentPage()->Name, "two");
  EXPECT_EQ(story.scene.BackgroundImg, "sea.png") << "no scene file: the image of that name";
  EXPECT_FALSE(story.TitleWidget()->GetIsVisible());
  EXPECT_FALSE(story.TextContainer()->GetIsVisible()) << "no text";
  EXPECT_TRUE(story.GoToPage("one")) << "ignored while a fade runs";
  EXPECT_EQ(story.NextPage(), nullptr);
  story.Update(0.2f);
  ASSERT_NE(story.EnterEffect(), nullptr);
  EXPECT_EQ(static_cast<gameflow::CutsceneTransitionFade*>(story.EnterEffect())->Alpha(), 127u);
  gfx->ClearRecords();
  story.Render();
  ASSERT_EQ(gfx->draws.size(), 2u) << "the target, then the fade";
  EXPECT_NEAR(gfx->draws[0].vertices[0].v, 0.75f, 1e-5f) << "the target's rows in use: 600 of 800";
  EXPECT_EQ(gfx->draws[1].vertices[0].color, 127u << 24);
  story.Update(0.25f);
  EXPECT_EQ(story.EnterEffect(), nullptr);
  EXPECT_TRUE(story.Controls()->GetIsActive());

  // AutoAdvance 2 advances once pan (0.5 s) and zoom are done, with two's fade-out first.
  story.Update(0.1f);
  EXPECT_EQ(story.NextPage()->Name, "three");
  ASSERT_NE(story.ExitEffect(), nullptr);
  EXPECT_FALSE(story.Controls()->GetIsActive()) << "inactive while leaving";
  story.Update(0.35f);
  EXPECT_EQ(story.ExitEffect(), nullptr);
  story.Update(0.01f);
  EXPECT_EQ(story.CurrentPage()->Name, "three") << "the page changes once its exit effect is over";
  EXPECT_EQ(story.scene.BackgroundImg, "sea.png");
  // Three: AutoAdvance 1 keeps the controls off; PanDuration -3 counts as one second; "end" ends.
  story.Update(0.5f);
  EXPECT_FALSE(story.Controls()->GetIsActive());
  EXPECT_NEAR(story.PageTime(), 0.5f, 1e-5f);
  story.Update(0.6f);
  EXPECT_EQ(story.CurrentPage()->Name, "three");
  EXPECT_EQ(story.NextPage(), nullptr);
  EXPECT_FALSE(story.Controls()->GetIsActive());
  story.Prev();
  story.Update(0.01f);
  EXPECT_EQ(story.CurrentPage()->Name, "two");
  // The scene went through the render target each update.
  EXPECT_GE(std::count(gfx->targetEvents.begin(), gfx->targetEvents.end(), "begin"), 10);
}

TEST_F(CutsceneTest, BadFilesLeaveThePagesAsTheyWere) {
  gameflow::Cutscene story;
  Write("info/bad.lua", "cutscene = 5");
  story.Load("info/bad.lua");
  EXPECT_TRUE(log->Contains("unable to load cutscene objects from info/bad.lua"));
  story.Load("info/cutscene.lua");
  Write("info/empty.lua", "cutscene = {}");
  story.Load("info/empty.lua");
  EXPECT_TRUE(log->Contains("cutscene object file empty (info/empty.lua"));
  EXPECT_TRUE(story.Pages().empty());
  EXPECT_EQ(story.CurrentPage(), nullptr);
  story.Enter();
  story.Update(0.1f);
  story.Render();
  story.Next();
  // The story panel deleted under the player leaves it without a panel, not dangling.
  ui::GetUIMan().RemovePanel(story.StoryPanel());
  ui::GetUIMan().FlushDeleted();
  story.Load("info/cutscene.lua");
  story.Update(0.1f);
  story.Update(0.1f);
  EXPECT_EQ(story.StoryPanel(), nullptr);
  EXPECT_EQ(story.CurrentPage()->Name, "one");
}

}  // namespace
}  // namespace gameflow_test
