// The flow manager's frame: switches with delays, delayed scripts, the script globals, rendering
// through the host, and requests made from inside a frame.
#include <gtest/gtest.h>

#include "tests/engine/gameflow/flow_fixture.h"

namespace gameflow_test {
namespace {

using Journal = std::vector<std::string>;

class FlowManagerTest : public FlowTest {};

TEST_F(FlowManagerTest, SwitchesFollowTheDelayAndTheLatestRequest) {
  AddJournalState("A");
  AddJournalState("B");
  // No current state: only the pending countdown runs, so a delay-0 switch needs dt above 0.
  flow->GoState("a", 0.0f);
  flow->Update(0.0f);
  EXPECT_EQ(flow->GetCurrentState(), nullptr);
  flow->Update(0.01f);
  ASSERT_NE(flow->GetCurrentState(), nullptr);
  EXPECT_EQ(flow->GetCurrentStateName(), "A");
  EXPECT_EQ(flow->GetLastStateName(), "unknown");

  // The second request replaces the first; the switch waits for its delay.
  journal.clear();
  flow->GoState("A", 0.05f);
  flow->GoState("B", 0.25f);
  Frames(2, 0.1f);
  EXPECT_EQ(flow->GetCurrentStateName(), "A");
  flow->Update(0.1f);
  EXPECT_EQ(flow->GetCurrentStateName(), "B");
  EXPECT_EQ(journal, (Journal{"update A", "update A", "update A", "exit A", "enter B"}));

  // Going to the current state leaves it and enters it again.
  journal.clear();
  flow->GoState("B", 0.0f);
  flow->Update(0.01f);
  EXPECT_EQ(journal, (Journal{"update B", "exit B", "enter B"}));
  EXPECT_EQ(flow->GetLastState(), flow->GetCurrentState());

  // An unknown name is logged at fatal level and leaves the request as it was.
  flow->GoState("A", 5.0f);
  flow->GoState("Nowhere", 0.0f);
  EXPECT_TRUE(log->Contains("Unable to go to state Nowhere"));
  EXPECT_EQ(flow->GetPendingState()->name, "A");

  // A switch asked for by a state as it is left comes after the one under way.
  JournalState* b = static_cast<JournalState*>(flow->FindState("B"));
  b->onExit = [&] {
    b->onExit = nullptr;
    flow->GoState("A", 0.0f);
  };
  flow->GoState("B", 0.0f);
  journal.clear();
  Frames(2, 0.01f);
  EXPECT_EQ(journal, (Journal{"update B", "exit B", "enter B", "update B", "exit B", "enter A"}));
}

TEST_F(FlowManagerTest, OneDelayedScriptPerFrameAndItPostponesTheSwitch) {
  AddJournalState("A");
  AddJournalState("B");
  flow->DelayScript("first = 1", 0.05f);
  // No current state: delayed scripts do not count down.
  flow->GoState("A", 0.0f);
  flow->Update(0.01f);
  EXPECT_FLOAT_EQ(flow->DelayedScripts().front().delay, 0.05f);

  flow->DelayScript("second = 1", 0.05f);
  flow->DelayScript("", 0.3f);
  flow->GoState("B", 0.05f);
  // Both are due in this frame: only the first runs, the second is not counted down, and the
  // switch that would also fall due waits.
  flow->Update(0.1f);
  EXPECT_EQ(Number("first"), 1.0);
  EXPECT_TRUE(IsNil("second"));
  ASSERT_EQ(flow->DelayedScripts().size(), 2u);
  EXPECT_FLOAT_EQ(flow->DelayedScripts().front().delay, 0.05f);
  EXPECT_EQ(flow->GetCurrentStateName(), "A");
  EXPECT_FLOAT_EQ(flow->GetPendingDelay(), 0.05f);

  flow->Update(0.1f);
  EXPECT_EQ(Number("second"), 1.0);
  EXPECT_EQ(flow->GetCurrentStateName(), "A");
  // The empty script is removed when due without running anything and still ends its frame.
  flow->Update(0.35f);
  EXPECT_TRUE(flow->DelayedScripts().empty());
  EXPECT_EQ(flow->GetCurrentStateName(), "A");
  flow->Update(0.1f);
  EXPECT_EQ(flow->GetCurrentStateName(), "B");
}

TEST_F(FlowManagerTest, ScriptGlobalsDriveTheFlow) {
  Write("ui/menu.ui", "Panel = { Name = 'Menu', Pos = {0,0}, Size = {1,1} }");
  Write("ui/options.ui", "Panel = { Name = 'Options', Pos = {0,0}, Size = {1,1} }");
  Run("before = GetCurrentState()");
  EXPECT_EQ(String("before"), "unknown");
  Run("AddGameScreen('menu', 'ui/menu.ui', 'entered = (entered or 0) + 1', 'left = (left or 0) + 1')");
  Run("AddGameScreen('options', 'ui/options.ui', '', '')");
  // A taken name (any letter case): the error, the new screen deleted, and still the line.
  log->Clear();
  Run("AddGameScreen('MENU', 'ui/options.ui', '', '')");
  EXPECT_TRUE(log->Contains("Duplicating the same game name into the game flow manager: MENU"));
  EXPECT_TRUE(log->Contains("Adding screen MENU from file ui/options.ui"));
  EXPECT_EQ(flow->Count(), 2u);

  Run("JumpState('menu')");
  flow->Update(0.02f);
  EXPECT_EQ(Number("entered"), 1.0);
  Run("GoState('options', 0.1) DelayScript('late = GetCurrentState()', 0.3)");
  Frames(3, 0.05f);
  Run("now, before = GetCurrentState(), GetLastState()");
  EXPECT_EQ(String("now"), "options");
  EXPECT_EQ(String("before"), "menu");
  EXPECT_EQ(Number("left"), 1.0);
  Frames(4, 0.05f);
  EXPECT_EQ(String("late"), "options");
  // "IsActive" is the class's one method; no global hands the manager out.
  Run("has_class = GameFlowManager ~= nil and GameFlowManager ~= GetCurrentState");
  EXPECT_TRUE(console->GetState()->GetGlobal("has_class").GetBoolean());
}

TEST_F(FlowManagerTest, RequestsFromInsideAFrameTakeEffectAtItsEnd) {
  JournalState* a = AddJournalState("A");
  AddJournalState("B");
  flow->GoState("A", 0.0f);
  flow->Update(0.01f);
  journal.clear();
  // The state changes state, asks for a nested frame and clears the flow from its own update.
  a->onUpdate = [&] {
    flow->GoState("B", 0.0f);
    flow->Update(0.01f);
    flow->Shutdown();
    EXPECT_EQ(flow->GetCurrentState(), a) << "nothing may be deleted under the running update";
  };
  flow->Update(0.01f);
  EXPECT_EQ(journal, (Journal{"update A", "exit A", "enter B", "exit B"}));
  EXPECT_TRUE(log->Contains("called from inside a frame"));
  EXPECT_EQ(flow->GetCurrentState(), nullptr);
  EXPECT_EQ(flow->Count(), 0u);

  // A delayed script that adds another and switches state.
  AddJournalState("C");
  AddJournalState("D");
  flow->GoState("C", 0.0f);
  flow->Update(0.01f);
  flow->DelayScript("DelayScript('again = 1', 0) GoState('D', 0)", 0.0f);
  flow->Update(0.01f);
  flow->Update(0.01f);
  EXPECT_EQ(Number("again"), 1.0);
  EXPECT_EQ(flow->GetCurrentStateName(), "C");
  flow->Update(0.01f);
  EXPECT_EQ(flow->GetCurrentStateName(), "D");
}

TEST_F(FlowManagerTest, RendersOnlyWithAHostAndAsksForAResetAfterAFailedFrame) {
  JournalState* a = AddJournalState("A");
  flow->GoState("A", 0.0f);
  flow->Update(0.01f);
  journal.clear();
  flow->Update(0.01f);
  EXPECT_EQ(journal, (Journal{"update A"}));

  flow->host = &host;
  a->renders = false;
  struct Case {
    bool inactive, fullscreen, activeWindow, alt;
    int resets;
  } cases[] = {
      {false, false, true, false, 1},  // windowed: reset
      {true, false, true, false, 0},   // inactive window: no reset
      {false, true, true, false, 1},   // full screen, active, no Alt: reset
      {false, true, false, false, 0},  // full screen, not the active window
      {false, true, true, true, 0},    // full screen while Alt is held (switching away)
  };
  for (const Case& c : cases) {
    host.inactive = c.inactive;
    host.fullscreen = c.fullscreen;
    host.activeWindow = c.activeWindow;
    host.altDown = c.alt;
    host.resets = host.slept = 0;
    flow->Update(0.01f);
    EXPECT_EQ(host.slept, 100);
    EXPECT_EQ(host.resets, c.resets) << c.inactive << c.fullscreen << c.activeWindow << c.alt;
  }
  // An inactive state is not rendered.
  a->active = false;
  journal.clear();
  flow->Update(0.01f);
  EXPECT_EQ(journal, (Journal{"update A"}));
}

TEST_F(FlowManagerTest, ActivityWaitsAfterFocusAndFollowsTheWindow) {
  util::FrameTimer::Instance().totalTime = 10.0;
  flow->SetActivationTime(9.8f);
  EXPECT_FALSE(flow->IsActive());
  util::FrameTimer::Instance().totalTime = 10.2;
  EXPECT_TRUE(flow->IsActive());
  flow->host = &host;
  host.inactive = true;
  EXPECT_FALSE(flow->IsActive());
}

TEST_F(FlowManagerTest, EnterAndExitLogAndPlayTheLeavingSoundEachTime) {
  AddJournalState("A");
  AddJournalState("B");
  for (int round = 0; round < 2; ++round) {
    flow->GoState("A", 0.0f);
    flow->Update(0.01f);
    flow->GoState("B", 0.0f);
    flow->Update(0.01f);
  }
  EXPECT_EQ(log->Count("Entering game state A"), 2);
  EXPECT_EQ(log->Count("Exiting game state A"), 2);
  EXPECT_EQ(sound.Count("screen_transition"), 3);  // A, B, A left
  EXPECT_EQ(sound.gains.front(), 0.0f);
  JournalState loose(&journal);
  loose.Enter();
  EXPECT_TRUE(log->Contains("Entering game state Base State"));
}

}  // namespace
}  // namespace gameflow_test
