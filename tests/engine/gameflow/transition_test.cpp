// Screen transitions: the shapes each effect draws, the life of a pair, the switch beneath it,
// widgets that start one, and a completion script that starts another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/gameflow/transition.h"
#include "tests/engine/gameflow/flow_fixture.h"
#include "tests/support/synthetic_input.h"

namespace gameflow_test {
namespace {

using Journal = std::vector<std::string>;

class TransitionTest : public FlowTest {
 protected:
  // Draws the effect at main-counter progress p and returns its draws.
  std::vector<testing_support::RecordedDraw> DrawAt(const std::string& effect, bool in, float p) {
    gameflow::TransitionManager manager;
    manager.Start(effect, "", "");
    gameflow::GameTransition* t = in ? manager.In() : manager.Out();
    EXPECT_NE(t, nullptr);
    if (!t) return {};
    t->main.remaining = t->main.duration * (1.0f - p);
    gfx->ClearRecords();
    t->Render();
    return gfx->draws;
  }
};

TEST_F(TransitionTest, EachEffectCoversWhatItsProgressSays) {
  struct Case {
    const char* effect;
    bool in;
    float p;
    int quads;                       // over all draws
    float left, top, right, bottom;  // bounds in pixels of an 800 x 600 screen; left < 0: unchecked
    uint32_t alpha;
  } cases[] = {
      // i + j <= 50 over 60 x 40 cells: 40 columns of full height minus the triangle cut off.
      {"grid", false, 0.5f, 1260, -0.5f, -0.5f, 0.0f, 0.0f, 255},
      {"grid", false, 0.0f, 1, -0.5f, -0.5f, 800.0f / 60.0f + 0.5f, 600.0f / 40.0f + 0.5f, 255},
      {"grid", false, 1.0f, 2400, -0.5f, -0.5f, 800.5f, 600.5f, 255},
      {"grid", true, 0.975f, 3, -1, 0, 0, 0, 255},
      {"circle", false, 0.0f, 1, -1, 0, 0, 0, 255},
      {"circle", true, 1.0f, 1, -1, 0, 0, 0, 255},
      {"circle", false, 1.0f, 2400, -1, 0, 0, 0, 255},
      // T = 30: odd bands columns 0..30 (31), even bands x = 60 - i <= 30 for i 30..59 (30).
      {"xwipe", false, 0.5f, 20 * 31 + 20 * 30, -1, 0, 0, 0, 255},
      {"xwipe", true, 0.5f, 20 * 30 + 20 * 31, -1, 0, 0, 0, 255},
      {"roll", false, 0.25f, 1, -0.5f, -0.5f, 199.5f, 599.5f, 255},
      {"roll", true, 0.25f, 1, 199.5f, -0.5f, 999.5f, 599.5f, 255},
      {"iris", false, 0.5f, 32, -1, 0, 0, 0, 255},
      {"fade", false, 0.5f, 1, -0.5f, -0.5f, 799.5f, 599.5f, 127},
      {"fade", true, 0.25f, 1, -1, 0, 0, 0, 191},
      {"FADEWHITE", false, 1.0f, 1, -1, 0, 0, 0, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.effect) + (c.in ? " IN " : " OUT ") + std::to_string(c.p));
    const std::vector<testing_support::RecordedDraw> draws = DrawAt(c.effect, c.in, c.p);
    int vertices = 0;
    for (const auto& d : draws) {
      EXPECT_EQ(d.kind, kPrimTriangleList);
      EXPECT_EQ(d.texture, nullptr);
      vertices += static_cast<int>(d.vertices.size());
    }
    EXPECT_EQ(vertices, c.quads * 6);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].vertices[0].color >> 24, c.alpha);
    EXPECT_EQ(draws[0].vertices[0].color & 0xFFFFFFu, 0u) << "black";
    if (c.left >= -0.5f && c.right > 0.0f) {
      float l, t, r, b;
      draws[0].Bounds(l, t, r, b);
      EXPECT_NEAR(l, c.left, 0.01f);
      EXPECT_NEAR(t, c.top, 0.01f);
      EXPECT_NEAR(r, c.right, 0.01f);
      EXPECT_NEAR(b, c.bottom, 0.01f);
    }
  }
  // The iris closes to a full disc: at q = 1 its inner radius is 0, at q = 0 it is 0.85.
  for (float p : {0.0f, 1.0f}) {
    const auto draws = DrawAt("iris", false, p);
    ASSERT_EQ(draws.size(), 1u);
    float l, t, r, b;
    draws[0].Bounds(l, t, r, b);
    EXPECT_LT(l, -0.3f * 800.0f);  // the ring reaches 0.85 past the centre either way
  }
}

TEST_F(TransitionTest, ScriptAndCallbackRunOnceWhenTheHoldEndsThenTheFlowSwitches) {
  AddJournalState("A");
  AddJournalState("B");
  flow->GoState("A", 0.0f);
  flow->Update(0.01f);
  journal.clear();
  int called = 0;
  flow->transitions.Start("Fade", "B", "done_at = GetCurrentState()", [&](gameflow::GameTransition* t) {
    ++called;
    EXPECT_EQ(t, flow->transitions.Out());
  });
  // 0.8 s of cover, then 0.1 s of hold counted from the frame in which the cover is complete:
  // at 0.125 s a frame the seventh frame ends both.
  for (int i = 0; i < 6; ++i) flow->Update(0.125f);
  EXPECT_EQ(called, 0);
  flow->Update(0.125f);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(String("done_at"), "A");
  // The switch came at the end of that frame; IN uncovers B from the next one.
  EXPECT_EQ(flow->GetCurrentStateName(), "B");
  ASSERT_NE(flow->transitions.In(), nullptr);
  EXPECT_EQ(flow->transitions.Out(), nullptr);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "update A"), 0) << "covered frames only";
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "covered A"), 7);
  Frames(8, 0.125f);
  EXPECT_FALSE(flow->transitions.IsActive());
  EXPECT_EQ(called, 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "covered B"), 7);
  EXPECT_EQ(journal.back(), "update B");
}

TEST_F(TransitionTest, UnknownEffectsMakeNoPairAndNoSwitch) {
  AddJournalState("A");
  AddJournalState("B");
  flow->GoState("A", 0.0f);
  flow->Update(0.01f);
  Run("SetTransitionEffect('wobble', 'B', 'never = 1')");
  EXPECT_TRUE(log->Contains("Couldn't find transition wobble"));
  Frames(20, 0.1f);
  EXPECT_EQ(flow->GetCurrentStateName(), "A");
  EXPECT_TRUE(IsNil("never"));
  // A duplicate creator keeps the first.
  EXPECT_FALSE(flow->transitions.AddCreator("FADE", nullptr));
  EXPECT_TRUE(log->Contains("already created a transition FADE"));
  // An empty effect picks one of the seven; an empty next state uncovers the same state.
  std::srand(7);
  flow->transitions.Start("", "", "");
  EXPECT_TRUE(flow->transitions.IsActive());
  Frames(30, 0.1f);
  EXPECT_FALSE(flow->transitions.IsActive());
  EXPECT_EQ(flow->GetCurrentStateName(), "A");
}

TEST_F(TransitionTest, FadeWhiteTakesThreeTenthsAndATenth) {
  gameflow::TransitionManager manager;
  manager.Start("fadewhite", "", "");
  manager.Update(0.25f);
  ASSERT_NE(manager.Out(), nullptr);
  manager.Update(0.1f);
  EXPECT_NE(manager.Out(), nullptr) << "cover done, hold at exactly zero";
  manager.Update(0.01f);
  EXPECT_EQ(manager.Out(), nullptr);
  EXPECT_NE(manager.In(), nullptr);
}

TEST_F(TransitionTest, ACompletionScriptMayStartTheNextTransition) {
  AddJournalState("A");
  AddJournalState("B");
  AddJournalState("C");
  flow->GoState("A", 0.0f);
  flow->Update(0.01f);
  // Its own OUT is still running when the script replaces the pair.
  Run("SetTransitionEffect('grid', 'B', \"SetTransitionEffect('iris', 'C', 'chained = GetCurrentState()')\")");
  int callbacks = 0;
  Frames(60, 0.1f);
  EXPECT_EQ(String("chained"), "A") << "B was never reached: the second transition replaced the first";
  EXPECT_EQ(flow->GetCurrentStateName(), "C");
  EXPECT_FALSE(flow->transitions.IsActive());
  // And from a completion callback in code.
  flow->transitions.Start("roll", "A", "", [&](gameflow::GameTransition*) {
    ++callbacks;
    flow->transitions.Start("fade", "B", "");
  });
  Frames(40, 0.1f);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(flow->GetCurrentStateName(), "B");
}

TEST_F(TransitionTest, BoundWidgetsStartTransitionsUntilTheyGo) {
  AddJournalState("A");
  AddJournalState("B");
  flow->GoState("A", 0.0f);
  flow->Update(0.01f);
  ui::UIWidget* panel = Add(nullptr, "Panel", math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
  ui::UIWidget* button = Add(panel, "Go", math::Vec2(0.1f, 0.1f), math::Vec2(0.2f, 0.2f));
  ui::UIWidget* clickedWith = nullptr;
  int completions = 0;
  ASSERT_TRUE(flow->transitions.AddWidgetTransition(
      button, "B", "roll", [&](int32_t, ui::UIWidget* w) { clickedWith = w; },
      [&](gameflow::GameTransition*) { ++completions; }));
  EXPECT_FALSE(flow->transitions.AddWidgetTransition(button, "A", "fade", nullptr, nullptr));
  EXPECT_TRUE(log->Contains("There's already a transition state registered for Go"));

  testing_support::Click(math::Vec2(0.2f, 0.2f));
  EXPECT_EQ(clickedWith, button);
  ASSERT_NE(flow->transitions.Out(), nullptr);
  Frames(20, 0.1f);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(flow->GetCurrentStateName(), "B") << "the first binding stayed";

  // The widget goes: its record goes with it, and clicks there start nothing.
  panel->DeleteChild(button);
  ui::GetUIMan().FlushDeleted();
  testing_support::Click(math::Vec2(0.2f, 0.2f));
  EXPECT_FALSE(flow->transitions.IsActive());
  EXPECT_EQ(flow->transitions.FindWidgetTransition(panel), nullptr);
}

TEST_F(TransitionTest, TheCoveredStateIsNotUpdatedAndInputIsNotTicked) {
  JournalState* a = AddJournalState("A");
  flow->GoState("A", 0.0f);
  flow->Update(0.01f);
  flow->host = &host;
  flow->transitions.Start("fade", "", "");
  journal.clear();
  input::KeyboardManager::Instance().OnKeyDown(65);
  struct HeldCounter : input::KeyboardListener {
    int held = 0;
    void OnKeyHeld(const input::KeyInfo&) override { ++held; }
  } listener;
  flow->Update(0.1f);
  EXPECT_EQ(journal, (Journal{"covered A", "render A"}));
  EXPECT_EQ(listener.held, 0);
  EXPECT_EQ(a->updateCount, 0);
  // The manager draws the cover after the state's frame.
  ASSERT_FALSE(gfx->draws.empty());
  EXPECT_EQ(gfx->draws.back().vertices.size(), 6u);
  input::KeyboardManager::Instance().OnKeyUp(65);
}

TEST_F(TransitionTest, ScriptsDriveAFadedSwitchFrameByFrame) {
  AddJournalState("A");
  AddJournalState("B");
  flow->host = &host;
  Run("JumpState('A')");
  flow->Update(0.2f);
  Run("SetTransitionEffect('FADE', 'B', '')");
  // Quarter-second frames: OUT covers in four (its hold ends in the fourth, at whose end B comes
  // in); IN uncovers over the next four.
  std::vector<uint32_t> alphas;
  for (int i = 0; i < 9; ++i) {
    gfx->ClearRecords();
    flow->Update(0.25f);
    alphas.push_back(gfx->draws.empty() ? 0u : gfx->draws.back().vertices[0].color >> 24);
  }
  EXPECT_EQ(journal,
            (Journal{"enter A",   "covered A", "render A", "covered A", "render A",  "covered A", "render A",
                     "covered A", "render A",  "exit A",   "enter B",   "covered B", "render B",  "covered B",
                     "render B",  "covered B", "render B", "covered B", "render B",  "update B",  "render B"}));
  // The cover darkens, is full in the frame of the switch, then lightens; then no cover.
  EXPECT_EQ(alphas, (std::vector<uint32_t>{79, 159, 239, 255, 175, 95, 15, 0, 0}));
}

}  // namespace
}  // namespace gameflow_test
