// The hint manager and its popups: queueing and timing hints, popups that close once and stay
// closed, skipped and dropped hints, placement beside the target, the nine-slice panel sized to
// its text, and texts longer than a font can lay out.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/base/timer/frame_timer.h"
#include "engine/ui/help/help_manager.h"
#include "engine/ui/help/well_dynamic_help.h"
#include "tests/engine/ui/widgets/ui_fixture.h"

namespace {

using math::Vec2;
using well::AbstractHelp;
using well::WellDynamicHelp;

// The game's side: which hints may show, and which were shown.
class TestHelp : public well::HelpManager {
 public:
  // Asked more than once for a hint: a refused id is not even queued, and an id taken out of the
  // set while its hint waits is skipped when its turn comes.
  bool IsAllowed(int32_t id) override { return allowed.count(id) > 0; }
  void RecordShown(int32_t id) override { shown.push_back(id); }
  // The popup exists only after a hint has been accepted, so GetPopup() is null until then. The
  // area's top-left corner goes in as two numbers and its bottom-right corner as one Vec2.
  void CreatePopup() override {
    auto help = std::make_unique<WellDynamicHelp>(left, top, Vec2(right, bottom));
    help->Setup("ui_img/help_bg.png", "", "ui_img/tl.png", "ui_img/bl.png", "ui_img/tr.png", "ui_img/br.png");
    popup = std::move(help);
  }
  // The cast holds because CreatePopup above makes nothing but WellDynamicHelp. It passes a null
  // popup through as null.
  WellDynamicHelp* Popup() const { return static_cast<WellDynamicHelp*>(GetPopup()); }

  // Ids count from 0, while the text keys count from 1.
  std::set<int32_t> allowed{0, 1, 2, 3};
  std::vector<int32_t> shown;
};

// A popup of a fixed size, for placement.
class BoxHelp : public AbstractHelp {
 public:
  // The area runs from 0.05 to 0.99 vertically, so it is 0.94 high. The placement cases below
  // depend on these bounds.
  BoxHelp() : AbstractHelp(0.01f, 0.05f, Vec2(0.99f, 0.99f)) {}
  void SetFont(const std::string&) override {}
  void SetTextOffset(const Vec2&) override {}
  Vec2 GetSize() override { return size; }
  Vec2 size{0.2f, 0.1f};
};

class HelpTest : public ui_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    graphics.AddImageFile("ui_img/help_bg.png", 96, 96);  // cells of 32 pixels
    // At 16 pixels on the 800 x 600 screen a marker measures 0.02 x 0.0267 in screen units.
    for (const char* name : {"ui_img/tl.png", "ui_img/bl.png", "ui_img/tr.png", "ui_img/br.png"})
      graphics.AddImageFile(name, 16, 16);
    Clock() = 100.0;
  }
  // Returned by reference so that tests can set it. The timer is a singleton, so SetUp gives it a
  // fixed start and no time is carried over from an earlier test.
  static double& Clock() { return util::FrameTimer::Instance().totalTime; }
  // Time passes: the popup animates, the clock moves on.
  static void Pass(TestHelp& help, float seconds) {
    // Both clocks must move by the same amount: the total time decides when a hint has been up
    // long enough, the seconds passed on drive the animation. Update is left to the test, so it
    // can look at the state in between.
    Clock() += seconds;
    help.UpdatePopup(seconds);
  }
  // Counts from the played list, so clearing sound.played starts the count again.
  int Sounds(const char* name) const { return sound.Count(name); }
};

TEST_F(HelpTest, HintsShowOneAtATimeForTheirMinimumTime) {
  TestHelp help;
  // The corners come in reverse order, and the popup sorts them: rectMin gets 0.1 and rectMax gets
  // 0.2.
  help.QueueHint(0, Vec2(0.2f, 0.2f), Vec2(0.1f, 0.1f));
  ASSERT_NE(help.Popup(), nullptr);
  EXPECT_EQ(help.Popup()->GetState(), AbstractHelp::kOpening);
  EXPECT_EQ(help.Popup()->textKey, "HINT_01");
  EXPECT_EQ(help.Popup()->rectMin.x, 0.1f);
  EXPECT_EQ(help.Popup()->rectMax.y, 0.2f);
  // The whole list is compared, so the order counts and an extra sound would fail too.
  EXPECT_EQ(sound.played, (std::vector<std::string>{"help_open", "button_press", "hint_up", "HINT_OPEN"}));
  help.QueueHint(1, Vec2(0.5f, 0.5f), Vec2(0.6f, 0.6f));
  EXPECT_EQ(help.GetQueue().size(), 1u);
  // A hint is recorded as shown when its popup opens, not when it is queued, so hint 1 is missing
  // here.
  EXPECT_EQ(help.shown, (std::vector<int32_t>{0}));
  Pass(help, 0.9f);
  EXPECT_EQ(help.Popup()->GetState(), AbstractHelp::kOpen);
  help.Update();
  EXPECT_EQ(help.Popup()->textKey, "HINT_01") << "not before its minimum time";
  // 0.9 + 0.2 = 1.1 seconds since the hint opened, which is past the minimum time; 0.9 alone was
  // not.
  Pass(help, 0.2f);
  sound.played.clear();
  help.Update();
  // With another hint waiting the first closes at once and the second opens.
  EXPECT_EQ(help.Popup()->textKey, "HINT_02");
  EXPECT_EQ(help.Popup()->GetState(), AbstractHelp::kOpening);
  EXPECT_EQ(help.shown, (std::vector<int32_t>{0, 1}));
  // Replacing one hint by the next skips the closing sound, which is heard only when the queue is
  // empty, as in the next test.
  EXPECT_EQ(Sounds("hint_close"), 0);
  EXPECT_TRUE(help.GetQueue().empty());
  EXPECT_TRUE(help.IsPopupOpen());
}

TEST_F(HelpTest, AClosedPopupStaysClosed) {
  TestHelp help;
  help.QueueHint(0, Vec2(0.1f, 0.1f), Vec2(0.2f, 0.2f));
  Pass(help, 1.5f);
  help.Update();
  EXPECT_EQ(help.Popup()->GetState(), AbstractHelp::kClosing);
  EXPECT_EQ(Sounds("hint_close"), 1);
  EXPECT_EQ(Sounds("help_close"), 1);
  Pass(help, 1.0f);
  EXPECT_EQ(help.Popup()->GetState(), AbstractHelp::kClosed);
  // The popup object is kept after closing; only its state tells that nothing is open.
  EXPECT_FALSE(help.IsPopupOpen());
  // Frames go on with nothing queued: no closing again, no sounds, nothing drawn.
  sound.played.clear();
  // Twenty frames of half a second go far beyond the minimum time, so a closed popup that was
  // timed again would show up here.
  for (int i = 0; i < 20; ++i) {
    Pass(help, 0.5f);
    help.Update();
    graphics.ClearRecords();
    help.RenderPopup(Vec2(0.0f, 0.0f));
    EXPECT_TRUE(graphics.draws.empty());
  }
  EXPECT_EQ(help.Popup()->GetState(), AbstractHelp::kClosed);
  EXPECT_TRUE(sound.played.empty());
  // The next hint still shows.
  help.QueueHint(1, Vec2(0.1f, 0.1f), Vec2(0.2f, 0.2f));
  EXPECT_EQ(help.Popup()->GetState(), AbstractHelp::kOpening);
}

TEST_F(HelpTest, HintsNoLongerAllowedAreSkippedSilently) {
  TestHelp help;
  help.allowed.erase(3);
  help.QueueHint(3, Vec2(0.1f, 0.1f), Vec2(0.2f, 0.2f));
  EXPECT_EQ(help.GetPopup(), nullptr) << "a hint not allowed is never stored";
  EXPECT_TRUE(sound.played.empty());
  help.QueueHint(0, Vec2(0.1f, 0.1f), Vec2(0.2f, 0.2f));
  help.QueueHint(1, Vec2(0.1f, 0.1f), Vec2(0.2f, 0.2f));
  help.QueueHint(2, Vec2(0.1f, 0.1f), Vec2(0.2f, 0.2f));
  // Hint 1 was allowed when queued and is refused only now. A single Update must pass over it and
  // open hint 2, with one hint_up sound for the two.
  help.allowed.erase(1);
  Pass(help, 1.5f);
  sound.played.clear();
  help.Update();
  EXPECT_EQ(help.shown, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(help.Popup()->textKey, "HINT_03");
  EXPECT_EQ(Sounds("hint_up"), 1);
}

TEST_F(HelpTest, AHintWhoseWidgetIsGoneIsDroppedWithALogLine) {
  ui::UIWidget* panel = Add(nullptr, "P", Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f));
  ui::UIWidget* button = Add(panel, "Button", Vec2(0.4f, 0.3f), Vec2(0.1f, 0.05f));
  ui::UIWidget* gone = Add(panel, "Gone", Vec2(0.1f, 0.1f), Vec2(0.1f, 0.1f));
  TestHelp help;
  help.QueueHint(0, button);
  EXPECT_FLOAT_EQ(help.Popup()->rectMin.x, 0.4f);
  EXPECT_FLOAT_EQ(help.Popup()->rectMax.y, 0.35f);
  help.QueueHint(1, gone);
  help.QueueHint(2, button);
  // Hint 1 stays allowed, so the loss of its widget is the only reason left to drop it.
  ASSERT_TRUE(panel->DeleteChild(gone));
  Pass(help, 1.5f);
  help.Update();
  EXPECT_TRUE(log->Contains("Hint 1 dropped"));
  EXPECT_EQ(help.shown, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(help.Popup()->textKey, "HINT_03");
}

TEST_F(HelpTest, PopupsArePlacedBesideTheirRectangleInsideTheArea) {
  struct Case {
    const char* what;
    // a and b are the target's corners, size is the popup's, and expected is the popup's top-left
    // corner.
    Vec2 a, b, size, expected;
  };
  // The gap to the target is 0.05. First case: x = 0.3 + 0.05 = 0.35, y = 0.45 - 0.1 / 2 = 0.4.
  // Second: the right side would end at 0.9 + 0.05 + 0.2 = 1.15, beyond 0.99, so x = 0.8 - 0.05 -
  // 0.2 = 0.55. In the last case y is -0.08: a popup too tall for the area sticks out equally at
  // both ends.
  const Case cases[] = {
      {"right of it, centred", Vec2(0.2f, 0.4f), Vec2(0.3f, 0.5f), Vec2(0.2f, 0.1f), Vec2(0.35f, 0.4f)},
      {"left near the right edge", Vec2(0.8f, 0.4f), Vec2(0.9f, 0.5f), Vec2(0.2f, 0.1f), Vec2(0.55f, 0.4f)},
      {"centred and above when neither side fits", Vec2(0.35f, 0.4f), Vec2(0.65f, 0.5f), Vec2(0.6f, 0.1f),
       Vec2(0.2f, 0.25f)},
      {"below near the top", Vec2(0.2f, 0.0f), Vec2(0.3f, 0.06f), Vec2(0.2f, 0.2f), Vec2(0.35f, 0.11f)},
      {"above near the bottom", Vec2(0.2f, 0.9f), Vec2(0.3f, 0.98f), Vec2(0.2f, 0.2f), Vec2(0.35f, 0.65f)},
      {"centred vertically when too tall", Vec2(0.2f, 0.4f), Vec2(0.3f, 0.5f), Vec2(0.2f, 1.2f),
       Vec2(0.35f, 0.05f + (0.94f - 1.2f) / 2.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoxHelp box;
    box.size = c.size;
    box.Open(c.a, c.b, "K");
    box.Place();
    EXPECT_NEAR(box.popupPosition.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(box.popupPosition.y, c.expected.y, 1e-5f);
  }
}

TEST_F(HelpTest, TheStateMachineAndTheFlyingMarkers) {
  BoxHelp box;
  box.SetCornerImages("ui_img/tl.png", "ui_img/bl.png", "ui_img/tr.png", "ui_img/br.png");
  const Vec2 marker(16.0f / 800.0f, 16.0f / 600.0f);
  EXPECT_FLOAT_EQ(box.markerSizes[0].x, marker.x);
  box.Open(Vec2(0.5f, 0.5f), Vec2(0.4f, 0.4f), "K");
  // Each marker is centred on its corner of the sorted rectangle, so half its size is taken off
  // the corner's position.
  EXPECT_FLOAT_EQ(box.markerPositions[AbstractHelp::kTopLeft].x, 0.4f - marker.x * 0.5f);
  EXPECT_FLOAT_EQ(box.markerPositions[AbstractHelp::kBottomRight].y, 0.5f - marker.y * 0.5f);
  EXPECT_FLOAT_EQ(box.markerPositions[AbstractHelp::kBottomLeft].x, 0.4f - marker.x * 0.5f);
  EXPECT_FLOAT_EQ(box.markerPositions[AbstractHelp::kTopRight].y, 0.4f - marker.y * 0.5f);
  // At the start the markers are five times their size, 0.3 out along the diagonals.
  graphics.ClearRecords();
  box.Render(Vec2(0.0f, 0.0f));
  ASSERT_EQ(graphics.draws.size(), 4u);
  float l, t, r, b;
  graphics.draws[0].Bounds(l, t, r, b);
  EXPECT_NEAR(r - l, 80.0f, 0.01f);
  // (0.4 - 0.01 - 0.3) * 800 - 0.5 = 71.5. The enlarged marker keeps the left edge of the normal
  // one and grows to the right; the quad is shifted by half a pixel.
  EXPECT_NEAR(l, (0.4f - marker.x * 0.5f - 0.3f) * 800.0f - 0.5f, 0.01f);
  box.Update(0.31f);
  EXPECT_EQ(box.GetState(), AbstractHelp::kOpen);
  graphics.ClearRecords();
  box.Render(Vec2(0.1f, 0.0f));
  graphics.draws[3].Bounds(l, t, r, b);
  EXPECT_NEAR(r - l, 16.0f, 0.01f);
  // Render subtracts its offset: (0.5 - 0.01 - 0.1) * 800 - 0.5 = 311.5.
  EXPECT_NEAR(l, (0.5f - marker.x * 0.5f - 0.1f) * 800.0f - 0.5f, 0.01f);
  // Opening again while open moves it without restarting the animation.
  box.Open(Vec2(0.1f, 0.1f), Vec2(0.2f, 0.2f), "K2");
  EXPECT_EQ(box.GetState(), AbstractHelp::kOpen);
  EXPECT_EQ(box.textKey, "K2");
  // Closing twice closes without the animation.
  box.Close();
  EXPECT_EQ(box.GetState(), AbstractHelp::kClosing);
  box.Close();
  EXPECT_EQ(box.GetState(), AbstractHelp::kClosed);
  // The second Close adds no sound of its own.
  EXPECT_EQ(Sounds("help_close"), 1);
}

TEST_F(HelpTest, ThePanelIsSizedToItsTextAndDrawnInNineSlices) {
  TestHelp help;
  help.QueueHint(0, Vec2(0.1f, 0.3f), Vec2(0.2f, 0.4f));
  WellDynamicHelp* popup = help.Popup();
  // No string-table entry: the key itself is shown, 7 characters of 10 pixels.
  EXPECT_EQ(popup->GetText().shownText, u"HINT_01");
  const Vec2 cell = popup->CellSize();
  EXPECT_FLOAT_EQ(cell.x, 32.0f / 800.0f);
  // The text needs 70 pixels plus a margin of 15 on each side, 100 in all. 100 / 32 = 3.125, and
  // adding 1 before cutting off the fraction gives 4 columns, enough to hold it.
  EXPECT_EQ(popup->GetColumns(), static_cast<int32_t>((2.0f * 0.01875f + 70.0f / 800.0f) / cell.x + 1.0f));
  EXPECT_EQ(popup->GetRows(), 2);
  Pass(help, 1.0f);
  graphics.ClearRecords();
  font->draws.clear();
  help.RenderPopup(Vec2(0.0f, 0.0f));
  std::vector<testing_support::RecordedDraw> panel;
  // The corner markers land in the same record, so the panel's draws are picked out by their
  // texture.
  for (const auto& d : graphics.draws)
    if (d.texture == popup->GetPanelImage()) panel.push_back(d);
  ASSERT_EQ(panel.size(), 1u);
  const auto& v = panel[0].vertices;
  // Two triangles, six vertices, for each cell: 4 columns by 2 rows give 48. The slices below rely
  // on the cells being stored in order, first cell first.
  ASSERT_EQ(v.size(), static_cast<size_t>(6 * popup->GetColumns() * popup->GetRows()));
  // The first cell takes the image's top-left ninth, the last its bottom-right one.
  float minU = 1.0f, minV = 1.0f, maxU = 0.0f, maxV = 0.0f;
  for (size_t i = 0; i < 6; ++i) {
    minU = std::min(minU, v[i].u);
    minV = std::min(minV, v[i].v);
    maxU = std::max(maxU, v[i].u);
    maxV = std::max(maxV, v[i].v);
  }
  EXPECT_FLOAT_EQ(minU, 0.0f);
  EXPECT_FLOAT_EQ(maxV, 1.0f / 3.0f);
  float lastMinU = 1.0f, lastMinV = 1.0f;
  for (size_t i = v.size() - 6; i < v.size(); ++i) {
    lastMinU = std::min(lastMinU, v[i].u);
    lastMinV = std::min(lastMinV, v[i].v);
  }
  EXPECT_FLOAT_EQ(lastMinU, 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(lastMinV, 2.0f / 3.0f);
  float l, t, r, b;
  panel[0].Bounds(l, t, r, b);
  // The tolerance leaves room for the half-pixel shift of drawn quads.
  EXPECT_NEAR(l, popup->popupPosition.x * 800.0f, 0.6f);
  EXPECT_NEAR(r - l, popup->GetColumns() * 32.0f, 0.01f);
  EXPECT_EQ(panel[0].vertices[0].color, 0xFFFFFFFFu);
  ASSERT_EQ(font->draws.size(), 1u);
  EXPECT_EQ(font->draws[0].text, u"HINT_01");
  EXPECT_EQ(font->draws[0].color, 0xFF000000u);
}

TEST_F(HelpTest, ALongTextIsCutOnceAndStillShown) {
  TestHelp help;
  help.QueueHint(0, Vec2(0.1f, 0.3f), Vec2(0.2f, 0.4f));
  // The first hint is opened, timed out and fully closed, so that the long text below opens from
  // the closed state.
  Pass(help, 1.5f);
  help.Update();
  Pass(help, 1.0f);
  log->Clear();
  // A key with no text is shown as it is: 5000 characters in 50 lines.
  std::string key;
  for (int line = 0; line < 50; ++line) key += std::string(99, 'x') + "\n";
  // Opened on the popup itself, because a queued hint's key is built from its id and could not
  // carry this text.
  help.GetPopup()->Open(Vec2(0.1f, 0.3f), Vec2(0.2f, 0.4f), key);
  WellDynamicHelp* popup = help.Popup();
  // One line for the whole text, not one for each line or each attempt to fit it.
  EXPECT_EQ(log->Count("cut to"), 1);
  EXPECT_FALSE(popup->GetText().shownText.empty());
  EXPECT_LE(popup->GetText().shownText.size(), static_cast<size_t>(Font::kMaxChars));
  EXPECT_LE(popup->GetRows(), WellDynamicHelp::kMaxCells);
  EXPECT_LE(popup->GetColumns(), WellDynamicHelp::kMaxCells);
  Pass(help, 1.0f);
  font->draws.clear();
  help.RenderPopup(Vec2(0.0f, 0.0f));
  ASSERT_EQ(font->draws.size(), 1u);
  EXPECT_FALSE(font->draws[0].text.empty());
}

TEST(HintKeys, NumberedFromOneWithTwoDigits) {
  TestHelp help;
  // The key is the id plus one, padded to two digits: 8 gives 09, and 9 gives 10 without a further
  // zero.
  EXPECT_EQ(help.GetHintKey(0), "HINT_01");
  EXPECT_EQ(help.GetHintKey(8), "HINT_09");
  EXPECT_EQ(help.GetHintKey(9), "HINT_10");
  EXPECT_EQ(help.GetHintKey(41), "HINT_42");
}

}  // namespace
