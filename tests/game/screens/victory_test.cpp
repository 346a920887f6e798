// The victory popup: the slide-in and the ignored early clicks, leaving, handing over to the level
// summary, the win text's layout and the falling decorations.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/base/strings/str_man.h"
#include "engine/core/base/util/random.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/sprites/sprite_set.h"
#include "game/screens/victory.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/game/screens/win_host_fixture.h"

namespace screens_test {
namespace {

// The tests' expected numbers come from this layout: the container rests at y 0.3 with height 0.3,
// the text is 0.1 high, and the button sits at y 0.2 inside the container.
const char* const kVictory = R"(Panel = { Name = 'victory', Pos = {0,0}, Size = {1,1}, Children = {
  { Name = 'victory_bg', Pos = {0,0}, Size = {1,1} },
  { Name = 'victorytextcontainer', Pos = {0.25,0.3}, Size = {0.5,0.3}, Children = {
    { Name = 'victory_text', Pos = {0.02,0.02}, Size = {0.46,0.1}, MultiLine = true },
    { Name = 'btn_close', Pos = {0.2,0.2}, Size = {0.1,0.05} } } } } })";

class VictoryTest : public ScreensTest {
 protected:
  // The level, its win text key and the background image must be in place before a popup is built.
  // The fixed seed makes the random decorations repeat from run to run.
  void SetUp() override {
    ScreensTest::SetUp();
    // The decorations are named sprites of the content's sprite table.
    for (int i = 1; i <= 8; ++i) {
      const std::string name = "victory_decor_00" + std::to_string(i);
      gfx->AddImageFile("ui/" + name + ".png", 40, 30);
      ui::SpriteSet::Get().AddSprite(name, "ui/" + name + ".png", 1, 0.1f, false, false, 0, 0, false);
    }
    gfx->AddImageFile("level_1_goal_bg", 8, 8);
    level.Name = "level_1";
    level.WinText = "LEVEL_1_WIN";
    island.level = &level;
    num::FixStartSeed(7);
  }
  // The popup goes first because its destructor still moves the container and needs the panel
  // alive.
  void TearDown() override {
    popup.reset();
    ui::SpriteSet::Get().Clear();
    lang::StrMan::Instance().Remove("LEVEL_1_WIN", true);
    num::UnfixStartSeed();
    ScreensTest::TearDown();
  }
  // Removing the old entry first lets one test set the text several times under the same key.
  void SetWinText(const std::u16string& text) {
    lang::StrMan::Instance().Remove("LEVEL_1_WIN", true);
    lang::StrMan::Instance().Add("LEVEL_1_WIN", new lang::StrEntry{text});
  }
  // A null panel leaves the panel file as it stands. A popup that is still held is destroyed only
  // after its successor has been constructed, so tests that reopen reset it first.
  VDAVictoryPopup& Open(const char* panel = kVictory) {
    if (panel) Write("ui/victory.ui", panel);
    popup = std::make_unique<VDAVictoryPopup>(&island, &host, &level);
    popup->Open();
    return *popup;
  }
  // Steps the widgets' animations before the popup in each frame. With the default step, 20 frames
  // make one second.
  void Frames(int n, float dt = 0.05f) {
    for (int i = 0; i < n; ++i) {
      ui::GetUIMan().Tick(dt);
      popup->Update(dt);
    }
  }
  ui::UIWidget* W(const char* name) { return FindInPanel(ui::GetUIMan().GetPanel("victory"), name); }
  void ClickClose() { W("btn_close")->FireEvent(ui::kEventLmbRelease); }

  VDA_LEVEL_DATA level;
  CountingIsland island{&journal, 1};
  RecordingWinHost host;
  // Declared last so that it is destroyed before the level, island and host it points to.
  std::unique_ptr<VDAVictoryPopup> popup;
};

TEST_F(VictoryTest, TheTextSlidesInAndOnlyThenTheCloseButtonLeadsToTheSummary) {
  Open();
  ASSERT_EQ(host.stings, std::vector<int32_t>{VDAVictoryPopup::kStingLevelComplete});
  EXPECT_EQ(W("victory_bg")->images[0].fileName, "level_1_goal_bg");
  ui::UIWidget* container = W("victorytextcontainer");
  const math::Vec2 home = popup->HomePosition();
  EXPECT_FLOAT_EQ(home.y, 0.3f);
  // With no win text the container keeps its height of 0.3, so it starts at y -0.6, wholly above
  // the screen.
  EXPECT_FLOAT_EQ(container->GetRelativePosition().y, -2.0f * container->GetSize().y);
  Frames(20);  // one second: still waiting to slide
  ClickClose();
  EXPECT_FALSE(popup->Leaving());
  Frames(4);  // sliding
  ClickClose();
  EXPECT_FALSE(popup->Leaving());
  Frames(3);  // the slide has ended by 1.25 s
  EXPECT_FALSE(container->HasAnimation());
  EXPECT_FLOAT_EQ(container->GetRelativePosition().y, home.y);
  ClickClose();
  EXPECT_TRUE(popup->Leaving());
  // An unchanged mover count shows that the second click starts no second slide-out.
  const size_t movers = container->MoverCount();
  ClickClose();  // leaving already: ignored
  EXPECT_EQ(container->MoverCount(), movers);
  EXPECT_FALSE(popup->IsDone());
  // Gives the slide-out at most 40 frames, two seconds, and stops at the first frame that reports
  // done.
  for (int i = 0; i < 40 && !popup->IsDone(); ++i) Frames(1);
  ASSERT_TRUE(popup->IsDone());
  EXPECT_FALSE(container->GetIsVisible());
  EXPECT_TRUE(host.pushed.empty());
  // Being done pushes nothing by itself; the summary is handed to the host only in Close.
  popup->Close();
  ASSERT_EQ(host.pushed.size(), 1u);
  EXPECT_NE(dynamic_cast<VDAMapSummaryUI*>(host.pushed[0].get()), nullptr);
  popup.reset();
  // The destructor puts the container back where the panel file has it.
  EXPECT_FLOAT_EQ(container->GetRelativePosition().y, home.y);
}

TEST_F(VictoryTest, TheWinTextGrowsTextContainerAndButtonOffsetAlike) {
  struct Sizes {
    float text, container, close;
  };
  // Opens a popup on a fresh panel and reads the sizes it laid out. The panel is removed
  // afterwards, since it outlives the popup and the next measurement must start from the file's
  // sizes, not from grown ones.
  auto measure = [this](const std::u16string& text) {
    if (text.empty())
      lang::StrMan::Instance().Remove("LEVEL_1_WIN", true);
    else
      SetWinText(text);
    Open();
    Sizes s{W("victory_text")->GetSize().y, W("victorytextcontainer")->GetSize().y,
            W("btn_close")->GetRelativePosition().y};
    popup.reset();
    ui::GetUIMan().RemovePanel(ui::GetUIMan().GetPanel("victory"));
    ui::GetUIMan().Tick(0.0f);
    return s;
  };
  const Sizes empty = measure(u"");
  EXPECT_FLOAT_EQ(empty.text, 0.1f);
  EXPECT_FLOAT_EQ(empty.container, 0.3f);
  EXPECT_FLOAT_EQ(empty.close, 0.2f);
  const Sizes shortText = measure(u"Well done");
  std::u16string longText;
  // 40 copies of 20 characters give 800, enough to wrap over many lines in the multi-line text
  // widget.
  for (int i = 0; i < 40; ++i) longText += u"The island thrives. ";
  const Sizes longer = measure(longText);
  EXPECT_GT(longer.text, shortText.text);
  for (const Sizes* s : {&shortText, &longer}) {
    // Growth is counted from the empty text's layout. If the text went from 0.1 to 0.25, the
    // container would have to go from 0.3 to 0.45 and the button from 0.2 to 0.35.
    const float grown = s->text - empty.text;
    EXPECT_NEAR(s->container - empty.container, grown, 1e-5f);
    EXPECT_NEAR(s->close - empty.close, grown, 1e-5f);
  }
}

TEST_F(VictoryTest, DecorationsFallInWavesAndGoAtTheBottomEdge) {
  Open();
  Frames(1);
  // The first wave is already there after a single frame.
  const size_t first = popup->Decorations().size();
  EXPECT_GE(first, 2u);
  EXPECT_LE(first, 8u);
  for (const auto& d : popup->Decorations()) {
    EXPECT_LT(d->position.y, 0.0f);  // just above the top edge
    EXPECT_GE(d->angle, 0.0f);
    EXPECT_LT(d->angle, 360.0f);
    // The spin may go either way, so only its size is checked.
    const float spin = std::fabs(d->spin);
    EXPECT_TRUE(spin >= 45.0f && spin <= 180.0f) << d->spin;
  }
  Frames(40);  // two seconds: more waves
  EXPECT_GT(popup->Decorations().size(), 0u);
  // Falling from rest at 0.2 screens/s^2 takes a bit over three seconds; none outlives the bottom.
  for (int i = 0; i < 200; ++i) {
    Frames(1);
    // Checked after every frame for ten seconds, so a decoration must leave the list in the same
    // update that takes it to the edge.
    for (const auto& d : popup->Decorations()) ASSERT_LT(d->position.y, 1.0f);
  }
}

TEST_F(VictoryTest, AMissingDecorationImageDropsThatDecorationAndIsTriedOncePerPopup) {
  // Drops the sprites registered in SetUp before the popup looks for them.
  ui::SpriteSet::Get().Clear();
  testing_support::LogCapture log;
  Open();
  Frames(100);  // many waves
  EXPECT_TRUE(popup->Decorations().empty());
  int lines = 0;
  for (const std::string& line : log.lines()) lines += line.find("victory_decor_00") != std::string::npos ? 1 : 0;
  EXPECT_GT(lines, 0);
  // Five seconds of waves would log far more lines if a failed image were tried again, so the
  // bound is one line per image.
  EXPECT_LE(lines, VDAVictoryPopup::kDecorImages);
}

TEST_F(VictoryTest, TheHelperDrawsTheDecorationsUntilThePopupGoes) {
  Open();
  // The panel file has no such widget; it is there only once the popup has opened.
  auto* helper = dynamic_cast<VDAVictoryUIHelper*>(W(VDAVictoryUIHelper::kName));
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->popup, popup.get());
  popup.reset();
  // The helper stays in the panel after the popup is gone, so its pointer back must be cleared.
  EXPECT_EQ(helper->popup, nullptr);
  // A second popup on the same panel takes the same helper.
  Open(nullptr);
  EXPECT_EQ(dynamic_cast<VDAVictoryUIHelper*>(W(VDAVictoryUIHelper::kName)), helper);
  EXPECT_EQ(helper->popup, popup.get());
}

TEST_F(VictoryTest, WithoutAPanelOrContainerItStillEndsInTheSummary) {
  // Built by hand because no panel file may exist here; the popup then counts as done at once.
  popup = std::make_unique<VDAVictoryPopup>(&island, &host, &level);
  popup->Open();
  EXPECT_TRUE(popup->IsDone());
  popup->Close();
  EXPECT_EQ(host.pushed.size(), 1u);
  popup.reset();
  // Without a container there is no slide to wait for, so a click before the first frame already
  // counts.
  Open(R"(Panel = { Name = 'victory', Pos = {0,0}, Size = {1,1}, Children = {
    { Name = 'btn_close', Pos = {0.2,0.2}, Size = {0.1,0.05} } } })");
  ClickClose();
  Frames(1);
  EXPECT_TRUE(popup->closing);
}

}  // namespace
}  // namespace screens_test
