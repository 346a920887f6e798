// The advisor: where queued messages go, the popup's slide with a fixed frame time, its own
// timers, and messages that end themselves from inside their own operations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "engine/core/base/strings/str_man.h"
#include "engine/ui/manager/ui_manager.h"
#include "game/economy/level_data.h"
#include "game/screens/advisor.h"
#include "game/world/glade.h"
#include "tests/game/sample_content.h"
#include "tests/game/screens/fake_advisor_host.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/log_capture.h"

namespace screens_test {
namespace {

// A message whose hooks the test sets.
class ScriptedMsg : public VDAAdvisorMsg {
 public:
  // The parameter hides the member of the same name: in the initializer list
  // persistent(persistent) sets the member from the parameter. Key belongs to the base class, so
  // it can only be assigned in the body.
  explicit ScriptedMsg(VDAAdvisor* a, const std::string& key, bool persistent = false)
      : VDAAdvisorMsg(a), persistent(persistent) {
    Key = key;
  }
  bool IsPersistent() override { return persistent; }
  bool CanFinish() override { return canFinish; }
  // The hook runs before the base tick, so a hook that dismisses this message returns into a call
  // that still uses the object. The advisor must therefore keep an ended message alive until its
  // operation has returned. Tick follows the same order.
  bool TickDelay(float dt) override {
    if (onTickDelay) onTickDelay();
    return VDAAdvisorMsg::TickDelay(dt);
  }
  bool Tick(float dt) override {
    if (onTick) onTick();
    return VDAAdvisorMsg::Tick(dt);
  }
  // Replaces the base hook instead of extending it, so what happens at the end of a scripted
  // message is whatever the test put in onFinished.
  void OnFinished() override {
    if (onFinished) onFinished();
  }
  bool persistent;
  bool canFinish = true;
  // An empty hook is skipped, so a test sets just those it needs. The lambdas capture test locals
  // by reference, which must outlive the message.
  std::function<void()> onTickDelay, onTick, onFinished;
};

class AdvisorTest : public ScreensTest {
 protected:
  // The advisor gets the sample game's real popup layout, so sizes and widget names come from
  // content. It has to be written before a test constructs its first advisor.
  void SetUp() override {
    ScreensTest::SetUp();
    Write("ui/advisor.ui", testing_support::SampleFile("ui/advisor.ui"));
    host.level.Name = "level_1";
    host.level.IntroText = "LEVEL_1_INTRO";
  }
  void TearDown() override {
    // The step factory is set through a static call and would outlast this test's advisors, so it
    // is cleared for the tests that follow.
    VDAAdvisor::SetStepFactory(nullptr);
    ScreensTest::TearDown();
  }
  // An advisor whose intro has gone: the queue starts empty and closed.
  std::unique_ptr<VDAAdvisor> Quiet() {
    auto a = std::make_unique<VDAAdvisor>(&host, true);
    // Constructing an advisor queues a greeting, which would otherwise stand at the head of each
    // queue a test builds. The update after the flush has a zero frame time, so the advisor
    // settles without its timers moving on.
    a->Flush(true);
    a->Update(0.0f);
    return a;
  }
  static std::vector<std::string> Keys(const VDAAdvisor& a) {
    std::vector<std::string> keys;
    // GetMessage returns null past the last entry, which ends the loop; an empty queue gives an
    // empty list.
    for (int i = 0; a.GetMessage(i); ++i) keys.push_back(a.GetMessage(i)->Key);
    return keys;
  }
  FakeAdvisorHost host;
};

TEST_F(AdvisorTest, ConstructionGreetsByLevelAndMode) {
  struct Case {
    bool newLevel, sandbox, introShown;
    const char* key;
  };
  // A resumed island whose intro the player never saw (saved at its start) is greeted with it.
  const Case cases[] = {{true, false, false, "LEVEL_1_INTRO"},
                        {true, false, true, "LEVEL_1_INTRO"},
                        {false, false, true, "WELCOME_BACK"},
                        {false, false, false, "LEVEL_1_INTRO"},
                        {true, true, false, "WELCOME_SANDBOX_MODE"},
                        {false, true, true, "WELCOME_SANDBOX_MODE"}};
  for (const Case& c : cases) {
    host.sandbox = c.sandbox;
    // The host is shared by all the cases, so a shown mark left by one would change the greeting
    // of the next.
    host.states.clear();
    if (c.introShown) host.states[VDAAdvisor::kIntroShownState] = 1;
    VDAAdvisor a(&host, c.newLevel);
    ASSERT_EQ(a.QueueSize(), 1u) << c.key;
    EXPECT_EQ(a.GetMessage(0)->Key, c.key);
    EXPECT_TRUE(a.GetMessage(0)->Important) << c.key;
    EXPECT_EQ(a.GetMessage(0)->Title, "ADVISOR_LEVEL_1");
    EXPECT_EQ(a.GetMessage(0)->Portrait, "advisor_level_1");
    // An index below zero answers null, just as one past the end does.
    EXPECT_EQ(a.GetMessage(-1), nullptr);
  }
  // The saved island keeps the intro as shown once it has stood in full view and gone: an island
  // left while the intro slid in, or while it stood, greets with it again.
  host.sandbox = false;
  // Both rounds bring the intro to full view. With closed false the check is made while it still
  // stands there, and no mark may exist yet; with closed true the popup is closed and played out
  // first, and the mark must be there.
  for (const bool closed : {false, true}) {
    host.states.clear();
    VDAAdvisor fresh(&host, true);
    fresh.Update(0.0f);
    ASSERT_EQ(fresh.State(), kAdvisorSlidingIn);
    // The bound of 100 frames, 5 s in all, turns a slide that never ends into a failed assertion
    // instead of a hang.
    for (int i = 0; i < 100 && fresh.State() == kAdvisorSlidingIn; ++i) fresh.Update(0.05f);
    ASSERT_EQ(fresh.State(), kAdvisorShown);
    if (closed) {
      fresh.OnCloseClicked();
      for (int i = 0; i < 100 && fresh.QueueSize() > 0; ++i) fresh.Update(0.05f);
    }
    EXPECT_EQ(host.states.count(VDAAdvisor::kIntroShownState), closed ? 1u : 0u) << closed;
  }
  // The same advisor is asked twice with the flag changed in between, so the sandbox flag must be
  // read from the host at each call, not kept from construction. The queued key is the level's
  // IntroText with _STAGE_2 appended.
  host.sandbox = true;
  auto a = Quiet();
  a->ShowStageIntro(2, nullptr);
  EXPECT_EQ(a->QueueSize(), 0u) << "no stage message in sandbox mode";
  host.sandbox = false;
  a->ShowStageIntro(2, nullptr);
  EXPECT_EQ(Keys(*a), std::vector<std::string>{"LEVEL_1_INTRO_STAGE_2"});
}

TEST_F(AdvisorTest, QueueMessageInsertion) {
  struct Entry {
    const char* key;
    bool important, persistent;
  };
  struct Case {
    const char* what;
    std::vector<Entry> queue;
    float headElapsed;
    bool priority, important;
    std::vector<std::string> order;
    int cut;  // index whose Elapsed becomes its Duration, or -1
  };
  // In "behind the head" the head has run 5 s, so it is cut short and the new message goes in at
  // index 1. In "passes important and persistent" i and p are left alone; b at index 2 is the
  // first that may be cut, and the new message lands at 3. An important newcomer yields just to
  // entries that are both important and persistent, so it cuts i in one case and p in the other.
  const Case cases[] = {
      {"empty queue", {}, 0.0f, true, false, {"new"}, -1},
      {"fresh head, priority", {{"a", false, false}, {"b", false, false}}, 1.0f, true, false, {"a", "b", "new"}, -1},
      {"no priority", {{"a", false, false}, {"b", false, false}}, 5.0f, false, false, {"a", "b", "new"}, -1},
      {"single ordinary head", {{"a", false, false}}, 5.0f, true, false, {"a", "new"}, 0},
      {"behind the head", {{"a", false, false}, {"b", false, false}}, 5.0f, true, false, {"a", "new", "b"}, 0},
      {"passes important and persistent",
       {{"i", true, false}, {"p", false, true}, {"b", false, false}, {"c", false, false}},
       5.0f, true, false, {"i", "p", "b", "new", "c"}, 2},
      {"nothing to pass", {{"i", true, false}, {"p", false, true}}, 5.0f, true, false, {"i", "p", "new"}, -1},
      {"important passes important persistent",
       {{"ip", true, true}, {"i", true, false}, {"b", false, false}}, 5.0f, true, true, {"ip", "i", "new", "b"}, 1},
      {"important cuts ordinary persistent", {{"p", false, true}, {"b", false, false}}, 5.0f, true, true,
       {"p", "new", "b"}, 0},
  };
  for (const Case& c : cases) {
    auto a = Quiet();
    for (const Entry& e : c.queue) {
      auto m = std::make_unique<ScriptedMsg>(a.get(), e.key, e.persistent);
      m->Important = e.important;
      // Each entry starts with 5 s elapsed, which is still short of the default Duration, or the
      // uncut entries would fail the check below. The head then gets the case's own value.
      m->Elapsed = 5.0f;
      // Queued without priority, so the entries stay in the order the case lists them.
      a->QueueMessage(std::move(m), false);
    }
    if (a->GetMessage(0)) a->GetMessage(0)->Elapsed = c.headElapsed;
    auto m = std::make_unique<ScriptedMsg>(a.get(), "new");
    m->Important = c.important;
    a->QueueMessage(std::move(m), c.priority);
    EXPECT_EQ(Keys(*a), c.order) << c.what;
    for (int i = 0; i < static_cast<int>(c.queue.size()); ++i) {
      // Finds where an original entry stands now. The new message sits right behind the cut one,
      // so later entries have moved by one: with cut 0, entry 1 is at index 2. With no cut the new
      // message is last and nothing has moved.
      VDAAdvisorMsg* e = a->GetMessage(i == 0 ? 0 : i + (c.cut >= 0 && i > c.cut ? 1 : 0));
      const bool cut = e->Elapsed >= e->Duration;
      EXPECT_EQ(cut, i == c.cut) << c.what << " entry " << e->Key;
    }
  }
}

TEST_F(AdvisorTest, PopupTimeline) {
  auto a = Quiet();
  ui::UIWidget* popup = a->Popup();
  ASSERT_NE(popup, nullptr);
  const float width = popup->GetSize().x;
  auto m = std::make_unique<ScriptedMsg>(a.get(), "HELLO");
  m->Duration = 2.0f;
  m->Delay = m->DelayTotal = 0.5f;
  a->QueueMessage(std::move(m), false);
  // A second message shows that the queue moves on: the loop stops once HELLO has left, and BEHIND
  // must then be the one remaining.
  a->QueueMessage(std::make_unique<ScriptedMsg>(a.get(), "BEHIND"), false);
  const float dt = 0.1f;
  std::vector<std::pair<int, AdvisorPopupState>> seen;  // frame of each change
  AdvisorPopupState last = a->State();
  for (int frame = 1; frame <= 80 && a->HasMessage("HELLO"); ++frame) {
    if (a->State() == kAdvisorSlidingIn) {
      // With no drag in progress, the sliding state alone must make the advisor ignore the click.
      host.dragging = false;
      a->OnCloseClicked();  // ignored while sliding
    }
    a->Update(dt);
    // The assignment inside the braces records the new state and also makes it the one to compare
    // with on the next frame.
    if (a->State() != last) seen.push_back({frame, last = a->State()});
  }
  // 0.5 s delay; sliding 1 screen/s over the popup's width; 2 s shown; out at 2.5 screens/s.
  ASSERT_GE(seen.size(), 3u);
  // Frame times add up in floats: a boundary may fall one frame late.
  EXPECT_NEAR(seen[0].first, 5, 1);
  EXPECT_EQ(seen[0].second, kAdvisorSlidingIn);
  // The slide covers the popup's width at one screen per second, so a width of 0.45 at 0.1 s a
  // frame takes 4 + 1 = 5 frames.
  const int inFrames = static_cast<int>(width / dt) + 1;
  EXPECT_NEAR(seen[1].first, seen[0].first + inFrames, 1);
  EXPECT_EQ(seen[1].second, kAdvisorShown);
  // The 2 s Duration divided by 0.1 s frames gives 20. It is counted from full view, so neither
  // the delay nor the slide uses it up.
  EXPECT_NEAR(seen[2].first, seen[1].first + 20, 1);
  EXPECT_EQ(seen[2].second, kAdvisorSlidingOut);
  EXPECT_EQ(Keys(*a), std::vector<std::string>{"BEHIND"});
  // Exactly one of each: the ignored clicks during the slide must not have added a closing sound.
  EXPECT_EQ(host.sounds, (std::vector<int>{kSoundAdvisorOpen, kSoundAdvisorClose}));
  EXPECT_FALSE(popup->GetIsVisible());

  // The close button works only while shown and not during a camera drag.
  while (a->State() != kAdvisorShown) a->Update(dt);
  host.dragging = true;
  a->OnCloseClicked();
  EXPECT_EQ(a->State(), kAdvisorShown);
  host.dragging = false;
  a->OnCloseClicked();
  EXPECT_EQ(a->State(), kAdvisorSlidingOut);
}

TEST_F(AdvisorTest, IdleHintAndLostGoalTimers) {
  auto a = Quiet();
  std::srand(7);
  host.goals = {"ADVISOR_BUILD_HOTEL"};
  // 299 frames make 29.9 s, just under the 30 s of quiet that bring a hint. The three further
  // frames reach 30.2 s, which leaves room for rounding in the summed floats.
  for (int i = 0; i < 299; ++i) a->Update(0.1f);
  EXPECT_EQ(a->QueueSize(), 0u);
  for (int i = 0; i < 3; ++i) a->Update(0.1f);
  EXPECT_EQ(Keys(*a), std::vector<std::string>{"ADVISOR_BUILD_HOTEL"});

  // Nothing to hint at: the timer starts again and nothing is queued.
  auto b = Quiet();
  host.goals.clear();
  // 65 s covers two full hint periods, so a timer that failed to restart properly after the first
  // empty pick has a chance to show itself.
  for (int i = 0; i < 650; ++i) b->Update(0.1f);
  EXPECT_EQ(b->QueueSize(), 0u);

  // The same seed picks the same hints.
  host.goals = {"G1", "G2", "G3", "G4"};
  host.teams = {"FIRE", "MEDIC"};
  std::vector<std::string> first, second;
  for (auto* out : {&first, &second}) {
    // Seeded before the advisor is built, so random numbers drawn during construction are the same
    // in both runs too.
    std::srand(42);
    auto c = Quiet();
    for (int i = 0; i < 6; ++i) c->PickRandomHint(false, -1.0f);
    *out = Keys(*c);
  }
  EXPECT_EQ(first, second);

  auto d = Quiet();
  // The two addresses merely serve as distinct goal identities. The second loss comes at once
  // after the first and adds no message, although it is another goal.
  int goalA = 0, goalB = 0;
  d->OnGoalLost(&goalA);
  d->OnGoalLost(&goalB);
  EXPECT_EQ(Keys(*d), std::vector<std::string>{"UNCOMPLETED_A_GOAL"});
  d->Flush(true);
  // 101 frames make 10.1 s: past the 10 s in which further losses stay silent, but well short of
  // the 30 s hint, which would add a second key since goals are still open.
  for (int i = 0; i < 101; ++i) d->Update(0.1f);
  d->OnGoalLost(&goalB);
  EXPECT_EQ(Keys(*d), std::vector<std::string>{"UNCOMPLETED_A_GOAL"}) << "a loss after 10 s is told again";
}

TEST_F(AdvisorTest, MessagesEndingThemselvesAreFreedAfterTheirCall) {
  auto a = Quiet();
  // Ends inside its own delay tick, and its OnFinished queues the next message.
  auto m = std::make_unique<ScriptedMsg>(a.get(), "SELF");
  ScriptedMsg* self = m.get();
  self->onTickDelay = [&] { a->Dismiss(true); };
  // Starts as true so that the check also fails if OnFinished never runs.
  bool busyWhileFinishing = true;
  self->onFinished = [&] {
    busyWhileFinishing = a->IsBusy();
    a->QueueMessage(std::make_unique<ScriptedMsg>(a.get(), "NEXT"), false);
  };
  a->QueueMessage(std::move(m), false);
  a->Update(0.1f);
  EXPECT_FALSE(busyWhileFinishing) << "the finishing message does not count as busy";
  EXPECT_EQ(Keys(*a), std::vector<std::string>{"NEXT"});

  // Ends inside its own shown tick.
  a->Flush(true);
  auto n = std::make_unique<ScriptedMsg>(a.get(), "SHOWN");
  n->onTick = [&] { a->FinishCurrent(true); };
  a->QueueMessage(std::move(n), false);
  // FinishCurrent is called from the first shown tick, so the popup has to slide in first; 20
  // frames give it 2 s to do that and empty the queue.
  for (int i = 0; i < 20 && a->QueueSize() > 0; ++i) a->Update(0.1f);
  EXPECT_EQ(a->QueueSize(), 0u);

  // Empties the whole queue, itself included, from its own OnFinished (a stage change).
  auto f = std::make_unique<ScriptedMsg>(a.get(), "FLUSHER");
  f->onFinished = [&] { a->Flush(true); };
  a->QueueMessage(std::move(f), false);
  a->QueueMessage(std::make_unique<ScriptedMsg>(a.get(), "BEHIND"), false);
  a->FinishCurrent(true);
  EXPECT_EQ(a->QueueSize(), 0u);
  // One more update on the emptied queue: the advisor must not reach for a message that is already
  // gone.
  a->Update(0.1f);
}

TEST_F(AdvisorTest, FlushHidesTheClickScreen) {
  for (bool all : {true, false}) {
    auto a = Quiet();
    ui::UIWidget* screen = ui::UIManager::Instance().GetWidget(kAdvisorClickScreen);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->GetIsVisible()) << "hidden from the start";
    a->QueueMessage(std::make_unique<ScriptedMsg>(a.get(), "PAUSE", true), false);
    // Puts the screen in the state a tutorial step would leave behind. A leftover script would
    // still end a tutorial on the next click, so both forms of Flush must clear it as well as hide
    // the screen.
    screen->SetIsVisible(true);
    screen->SetEventScript(ui::kEventLmbRelease, "GetGlade():EndTutorial()");
    a->Flush(all);
    EXPECT_FALSE(screen->GetIsVisible()) << all;
    EXPECT_EQ(screen->GetEventScript(ui::kEventLmbRelease), "") << all;
  }
}

TEST_F(AdvisorTest, WithoutThePopupMessagesFinishOnePerUpdate) {
  ui::UIManager::Instance().RemovePanel(ui::UIManager::Instance().GetPanel("advisor"));
  // With the loaded panel removed and its file emptied, the advisor can neither find nor load a
  // popup.
  Write("ui/advisor.ui", "");
  testing_support::LogCapture log;
  VDAAdvisor a(&host, true);
  EXPECT_EQ(a.Popup(), nullptr);
  auto stuck = std::make_unique<ScriptedMsg>(&a, "STUCK");
  // A message that refuses to finish must not block the queue when there is no popup to show it.
  // The first update ends the intro, the second ends this one regardless and logs its key.
  stuck->canFinish = false;
  a.QueueMessage(std::move(stuck), false);
  a.Update(0.1f);
  EXPECT_EQ(Keys(a), std::vector<std::string>{"STUCK"});
  a.Update(0.1f);
  EXPECT_EQ(a.QueueSize(), 0u);
  EXPECT_GE(log.Find("STUCK"), 0);
}

}  // namespace
}  // namespace screens_test

namespace screens_test {
namespace {

TEST_F(AdvisorTest, PopupGrowsAndShrinksWithTheMessage) {
  std::unique_ptr<VDAAdvisor> a = Quiet();
  ui::UIWidget* panel = a->Panel();
  ASSERT_NE(panel, nullptr);
  ui::UIWidget* text = panel->GetWidgetByName("advisor_text");
  ui::UIWidget* box = panel->GetWidgetByName("advisor_text_box");
  ui::UIWidget* close = panel->GetWidgetByName("btn_close");
  ASSERT_NE(text->text.GetFont(), nullptr) << "measuring needs the text's font";
  // The gaps are measured before the first fill, so each message can be checked against the
  // layout's own distances, not against those left by the previous message.
  const float boxGap = box->GetSize().y - text->GetSize().y;
  const float closeGap = close->GetSize().y - text->GetSize().y;
  const float width = text->GetSize().x;
  std::u16string longText;
  for (int i = 0; i < 30; ++i) longText += u"Guests love a tidy island. ";
  lang::StrMan::Instance().Add("ADV_SHORT", new lang::StrEntry{u"Hello"});
  lang::StrMan::Instance().Add("ADV_LONG", new lang::StrEntry{longText});
  struct Case {
    // The long text comes first, so the short one after it proves that the popup shrinks again.
    // The last key has no entry and is shown as it is, on one line.
    const char* key;
    std::u16string shown;
  } cases[] = {{"ADV_LONG", longText}, {"ADV_SHORT", u"Hello"}, {"ADV_NO_SUCH_KEY", u"ADV_NO_SUCH_KEY"}};
  std::vector<float> heights;
  for (const Case& c : cases) {
    VDAAdvisorMsg msg(a.get());
    msg.Key = c.key;
    a->FillPopup(&msg);
    EXPECT_EQ(text->text.sourceText, c.shown) << c.key;
    EXPECT_FLOAT_EQ(text->GetSize().x, width) << c.key;
    EXPECT_NEAR(box->GetSize().y - text->GetSize().y, boxGap, 1e-5f) << c.key;
    EXPECT_NEAR(close->GetSize().y - text->GetSize().y, closeGap, 1e-5f) << c.key;
    heights.push_back(text->GetSize().y);
  }
  EXPECT_GT(heights[0], 2.0f * heights[1]) << "many lines against one";
  EXPECT_FLOAT_EQ(heights[1], heights[2]) << "one line either way";
  // The string table is a singleton and outlives the test, so the two entries must be taken out
  // again.
  lang::StrMan::Instance().Remove("ADV_SHORT", true);
  lang::StrMan::Instance().Remove("ADV_LONG", true);
}

// The player's pointer rests on the close mark as the popup goes: were the mark within the edge
// the island scrolls by, closing the advisor would send the island sliding away.
TEST_F(AdvisorTest, TheCloseMarkStandsClearOfTheEdgeThatScrollsTheIsland) {
  std::unique_ptr<VDAAdvisor> a = Quiet();
  ui::UIWidget* panel = a->Panel();
  ASSERT_NE(panel, nullptr);
  ui::UIWidget* mark = panel->GetWidgetByName("advisor_close_mark");
  ASSERT_NE(mark, nullptr);
  a->QueueMessage(std::make_unique<ScriptedMsg>(a.get(), "HELLO", true), false);
  for (int frame = 0; frame < 100 && a->State() != kAdvisorShown; ++frame) a->Update(0.1f);
  ASSERT_EQ(a->State(), kAdvisorShown);
  // Widget positions are fractions of the screen, so the pixel margin is divided by 1024 across
  // and 768 down; the same number of pixels is a larger fraction vertically.
  const float marginX = VDAGlade::kEdgeScrollPixels / 1024.0f, marginY = VDAGlade::kEdgeScrollPixels / 768.0f;
  const math::Vec2 at = mark->GetPosition(), size = mark->GetSize();
  EXPECT_GT(at.x, marginX);
  EXPECT_LT(at.x + size.x, 1.0f - marginX) << "right edge at " << (at.x + size.x) * 1024.0f << " px";
  EXPECT_GT(at.y, marginY);
  EXPECT_LT(at.y + size.y, 1.0f - marginY);
  // And it is where the player closes the popup: on the close button.
  ui::UIWidget* close = panel->GetWidgetByName("btn_close");
  ASSERT_NE(close, nullptr);
  EXPECT_GE(at.x, close->GetPosition().x);
  EXPECT_LE(at.x + size.x, close->GetPosition().x + close->GetSize().x);
}

}  // namespace
}  // namespace screens_test
