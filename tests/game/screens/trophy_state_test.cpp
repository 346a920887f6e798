// The trophy screen: the buttons' looks by trophy value, the announce-wait-fly machine frame by
// frame, the hover text and zoom, and a panel without trophies.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/services/input/input.h"
#include "engine/ui/manager/ui_manager.h"
#include "game/economy/trophies.h"
#include "game/screens/trophy_state.h"
#include "tests/game/screens/screens_fixture.h"

namespace screens_test {
namespace {

// Runs the trophy screen against an in-memory value table, so a test sets a trophy's stage by
// number and reads back how far the screen has moved it. The fixture writes the trophy table and
// two small panels, puts a recording stub in place of the announcing script, and hands the screen
// to the flow. Tests then choose values, enter the screen or update it directly, and steer the
// popup and the pointer by hand. Values go by zero-based index while the script and the display
// queue use TrophyID, so index 0 is trophy 1. An index without a value reads as 0, not earned.
class FakeValues : public VDATrophyValues {
 public:
  int Get(int index) const override {
    auto it = values.find(index);
    return it == values.end() ? 0 : it->second;
  }
  void Set(int index, int value) override { values[index] = value; }
  std::map<int, int> values;
};

// Three trophies; the second is earned by having one other. The panel lacks "trophy_3".
constexpr const char* kTrophies =
    "Trophies = {\n"
    " { TrophyID = 1, Name = 'T1', Desc = 'T1_DESC', BaseImage = 'trophy_1', Type = 'levelcomplete', Param = 'level_1' },\n"
    " { TrophyID = 2, Name = 'T2', Desc = 'T2_DESC', BaseImage = 'trophy_2', Type = 'wintrophies', Param = '1' },\n"
    " { TrophyID = 3, Name = 'T3', Desc = 'T3_DESC', BaseImage = 'trophy_3', Type = 'gamescore', Param = '10' },\n"
    "}\n";
constexpr const char* kScreen =
    "Panel = { Name = 'trophy_screen', Pos = {0,0}, Size = {1,1}, Children = {\n"
    " { Name = 'selection_title', Pos = {0.1,0.8}, Size = {0.8,0.05} },\n"
    " { Name = 'selection_desc', Pos = {0.1,0.86}, Size = {0.8,0.05} },\n"
    " { Name = 'trophy_1', Pos = {0.1,0.1}, Size = {0.1,0.1} },\n"
    " { Name = 'trophy_2', Pos = {0.3,0.1}, Size = {0.1,0.1} } } }";
constexpr const char* kPopup = "Panel = { Name = 'trophy_popup', Pos = {0.3,0.3}, Size = {0.4,0.4} }";

class TrophyStateTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    Write("info/trophies_data.lua", kTrophies);
    Write("ui/trophy_screen.ui", kScreen);
    Write("ui/trophy_popup.ui", kPopup);
    // The stub only records the identifiers in order and leaves the popup alone, so a test has to
    // switch the popup's visibility itself.
    Run("announced = '' function ShowTrophyPopup(id) announced = announced .. id .. ',' end");
    trophies = std::make_unique<VDATrophies>();
    trophies->SetValues(&values);
    popup = ui::GetUIMan().AddPanel("ui/trophy_popup.ui");
    // A visible popup holds the display queue; hidden, it lets flights run until a test shows it.
    popup->SetIsVisible(false);
    // The flow owns the state; screen is a borrowed pointer that is good only until the flow is
    // reset.
    screen = static_cast<VDATrophyState*>(flow->AddState(
        "trophy", std::make_unique<VDATrophyState>(&camera, "ui/trophy_screen.ui", "", "", trophies.get())));
    // Outside both trophy buttons, so nothing is hovered until a test moves the pointer.
    Pointer(math::Vec2(0.9f, 0.9f));
  }
  // The state was given a raw pointer to the trophies, so the flow that owns it is destroyed
  // before them.
  void TearDown() override {
    screen = nullptr;
    flow.reset();
    trophies.reset();
    ScreensTest::TearDown();
  }
  void Pointer(const math::Vec2& at) { input::MouseManager::Instance().position = at; }
  std::string Announced() { return console->GetState()->GetGlobal("announced").GetString(); }
  // Runs the screen for that long in frames of dt.
  void Frames(float seconds, float dt = 0.05f) {
    // The small margin keeps rounding in the summed time from adding a frame: 0.95 s at 0.05 s is
    // 19 updates, not 20.
    for (float t = 0.0f; t < seconds - 1e-4f; t += dt) screen->Update(dt);
  }

  FakeValues values;
  std::unique_ptr<VDATrophies> trophies;
  ui::UIWidget* popup = nullptr;
  VDATrophyState* screen = nullptr;
};

TEST_F(TrophyStateTest, ButtonsShowTheirValueAndAMissingWidgetIsSkipped) {
  // Trophy 1 is not earned and trophy 2 is already in place, so neither value gives the machine
  // anything to announce or fly.
  values.values = {{0, 0}, {1, 3}};
  Go("trophy");
  ui::UIWidget* first = screen->TrophyWidget(0);
  ui::UIWidget* second = screen->TrophyWidget(1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(screen->TrophyWidget(2), nullptr);
  EXPECT_EQ(first->images[0].fileName, "trophy_1_disabled");
  EXPECT_FALSE(first->GetIsActive());
  EXPECT_EQ(second->images[0].fileName, "trophy_2_available");
  EXPECT_EQ(second->images[1].fileName, "trophy_2_selected");
  EXPECT_TRUE(second->GetIsActive());
  EXPECT_FLOAT_EQ(second->GetScale(), 0.5f);
  EXPECT_EQ(ui::GetUIMan().GetPanel("trophy_screen")->GetWidgetByName("selection_desc")->GetRawText(), "SELECT_TROPHY");
  EXPECT_TRUE(screen->DisplayQueue().empty());
  EXPECT_EQ(Announced(), "");
}

// Earned (1) -> announced through the script (2, hidden) -> held while the popup shows -> queued
// (on entry at once, later a second after the popup closes) -> 0.4 s fall, 1 s hold, 1 s flight ->
// in place (3); the win-count check then earns the second trophy, announced only after the flight.
TEST_F(TrophyStateTest, EarnedTrophiesAreAnnouncedOneAtATimeAndFlyIntoPlace) {
  values.values = {{0, 1}};
  popup->SetIsVisible(true);  // as the announcing script shows it
  Go("trophy");
  // Entering the screen is enough to announce: no update has run yet, and the value has already
  // gone from 1 to 2.
  EXPECT_EQ(Announced(), "1,");
  EXPECT_EQ(values.Get(0), VDATrophyState::kAnnounced);
  EXPECT_FALSE(screen->TrophyWidget(0)->GetIsVisible());
  ASSERT_EQ(screen->DisplayQueue().size(), 1u);
  Frames(3.0f);
  EXPECT_EQ(screen->DisplayQueue()[0].progress, 0.0f) << "nothing moves under the popup";
  popup->SetIsVisible(false);

  // In frames of 1/16 s (exact sums): a phase ends on the frame that passes its length, the 7th
  // of the fall, the 17th of the hold and of the flight.
  constexpr float kFrame = 0.0625f;
  // Six frames make 0.375 s, still inside the 0.4 s fall, and the seventh makes 0.4375 s. That
  // excess is dropped at the change of phase: carried over, it would end the hold on its 16th
  // frame instead of its 17th.
  const struct {
    int frames;
    int phase;
  } steps[] = {{6, 0}, {1, 1}, {16, 1}, {1, 2}, {16, 2}};
  int frame = 0;
  for (const auto& step : steps) {
    for (int i = 0; i < step.frames; ++i) screen->Update(kFrame);
    frame += step.frames;
    ASSERT_EQ(screen->DisplayQueue().size(), 1u) << frame;
    EXPECT_EQ(screen->DisplayQueue()[0].phase, step.phase) << frame;
  }
  EXPECT_EQ(Announced(), "1,") << "the second waits for the first's flight";
  // Frame 41 in all, the 17th of the flight. This one update empties the queue, sets the value to
  // 3, enables the button and lets the win count earn trophy 2.
  screen->Update(kFrame);
  EXPECT_TRUE(screen->DisplayQueue().empty());
  EXPECT_EQ(values.Get(0), VDATrophyState::kShown);
  EXPECT_TRUE(screen->TrophyWidget(0)->GetIsActive());
  EXPECT_EQ(screen->TrophyWidget(0)->images[0].fileName, "trophy_1_available");
  EXPECT_EQ(values.Get(1), 1) << "one trophy in place earns the win-count trophy";

  // The trophy earned in the last frame is announced in this one, now that the queue is empty.
  screen->Update(0.05f);
  EXPECT_EQ(Announced(), "1,2,");
  EXPECT_EQ(values.Get(1), VDATrophyState::kAnnounced);
  EXPECT_TRUE(screen->WaitingForPopup());
  popup->SetIsVisible(true);
  // Time under the popup doesn't count towards the one-second wait, so three seconds here queue
  // nothing.
  Frames(3.0f);
  EXPECT_TRUE(screen->DisplayQueue().empty());
  popup->SetIsVisible(false);
  // The wait is still 0.05 s short here; the two frames that follow bring it to 1.05 s and queue
  // the trophy.
  Frames(0.95f);
  EXPECT_TRUE(screen->DisplayQueue().empty());
  Frames(0.1f);
  ASSERT_EQ(screen->DisplayQueue().size(), 1u);
  // The queue entry carries the TrophyID, 2, although the trophy's value sits at index 1.
  EXPECT_EQ(screen->DisplayQueue()[0].id, 2);
  EXPECT_FALSE(screen->WaitingForPopup());
}

TEST_F(TrophyStateTest, LeavingDuringAFlightRestartsItOnTheNextVisit) {
  // A value of 2 means announced but not yet in place, so entering the screen queues the flight
  // straight away.
  values.values = {{0, 2}};
  AddJournalState("menu");
  Go("trophy");
  ASSERT_EQ(screen->DisplayQueue().size(), 1u);
  // One second covers the 0.4 s fall and a little over half of the hold, which leaves the flight
  // in phase 1.
  Frames(1.0f);
  EXPECT_EQ(screen->DisplayQueue()[0].phase, 1);
  Go("menu");
  Go("trophy");
  // The queue is rebuilt on entry rather than resumed: one entry, not two, and back in the fall.
  ASSERT_EQ(screen->DisplayQueue().size(), 1u);
  EXPECT_EQ(screen->DisplayQueue()[0].phase, 0);
}

TEST_F(TrophyStateTest, HoveringNamesATrophyAndZoomsOnlyOneInPlace) {
  values.values = {{0, 0}, {1, 3}};
  Go("trophy");
  ui::UIWidget* title = ui::GetUIMan().GetPanel("trophy_screen")->GetWidgetByName("selection_title");
  ui::UIWidget* description = ui::GetUIMan().GetPanel("trophy_screen")->GetWidgetByName("selection_desc");
  // The centre of trophy_1, which spans 0.1 to 0.2 both ways.
  Pointer(math::Vec2(0.15f, 0.15f));  // the disabled one: named, not zoomed
  screen->Update(0.05f);
  EXPECT_EQ(title->GetRawText(), "T1");
  EXPECT_EQ(description->GetRawText(), "T1_DESC");
  EXPECT_EQ(screen->Hovered(), nullptr);
  EXPECT_TRUE(screen->TrophyWidget(0)->GetIsVisible());

  Pointer(math::Vec2(0.35f, 0.15f));
  screen->Update(0.05f);
  EXPECT_EQ(title->GetRawText(), "T2");
  EXPECT_EQ(screen->Hovered(), screen->TrophyWidget(1));
  // The frame that starts a hover doesn't add its own time.
  EXPECT_FLOAT_EQ(screen->HoverTime(), 0.0f);
  EXPECT_FALSE(screen->TrophyWidget(1)->GetIsVisible()) << "the enlarged copy stands in for it";
  // Ten frames add up to 0.5 s, but the hover time stops at 0.2 s, where the zoom is complete.
  for (int i = 0; i < 10; ++i) screen->Update(0.05f);
  EXPECT_FLOAT_EQ(screen->HoverTime(), 0.2f);
  // Scale 1.5: the copy is half again the button's size.
  EXPECT_NEAR(screen->HoverSprite().size.x, 0.15f, 1e-5f);

  // Leaving the button has to undo both effects: the prompt returns in place of the texts, and the
  // hidden button shows again.
  Pointer(math::Vec2(0.9f, 0.5f));
  screen->Update(0.05f);
  EXPECT_EQ(title->GetRawText(), "");
  EXPECT_EQ(description->GetRawText(), "SELECT_TROPHY");
  EXPECT_EQ(screen->Hovered(), nullptr);
  EXPECT_TRUE(screen->TrophyWidget(1)->GetIsVisible());
}

TEST_F(TrophyStateTest, AScreenWithoutItsPanelLogsAndStillRuns) {
  // The screen looks its panel up by name, so the one loaded in SetUp has to go or the new screen
  // would find it.
  ui::GetUIMan().RemovePanel(ui::GetUIMan().GetPanel("trophy_screen"));
  auto without = std::make_unique<VDATrophyState>(&camera, "ui/none.ui", "", "", trophies.get());
  EXPECT_TRUE(log->Contains("no panel trophy_screen"));
  values.values = {{0, 1}};
  // This screen is never entered through the flow; updates alone drive it. Five seconds leave room
  // for the longest path: 1 s wait, 0.4 s fall, 1 s hold and 1 s flight, 3.4 s together.
  for (int i = 0; i < 100; ++i) without->Update(0.05f);
  EXPECT_EQ(values.Get(0), VDATrophyState::kShown) << "the machine runs without buttons";
  EXPECT_TRUE(without->RenderAfterUI());
}

}  // namespace
}  // namespace screens_test
