// Widget events: handler then script, what each pointer operation takes, navigation keys and sounds.
#include "engine/core/services/input/key_codes.h"
#include "tests/engine/ui/widgets/ui_fixture.h"
#include "tests/support/synthetic_input.h"

namespace {

using math::Vec2;
using testing_support::Click;
using ui_test::UITest;

// A FireEvent call returns true when a handler or a script ran for that event, and the handler
// goes first. The order string records this: h for the handler, s for the script, so both together
// must give hs.
TEST_F(UITest, FireEventRunsTheHandlerThenTheScript) {
  ui::UIWidget* w = Add(nullptr, "W", Vec2(0.1f, 0.1f), Vec2(0.2f, 0.2f));
  Run("order = ''");
  struct Case {
    bool handler;
    const char* script;
    bool result;
    const char* order;
  };
  const Case cases[] = {
      {false, "", false, ""},
      {true, "", true, "h"},
      {false, "order = order .. 's'", true, "s"},
      {true, "order = order .. 's'", true, "hs"},
  };
  for (const Case& c : cases) {
    Run("order = ''");
    // The same widget serves all the cases, so an empty EventHandler is set where a case has none.
    // Without it the handler from the second case would still be there in the third and give hs
    // instead of s.
    w->SetEventHandler(ui::kEventLmbClick, c.handler ? ui::EventHandler([this](int32_t event, ui::UIWidget* who) {
                         EXPECT_EQ(event, ui::kEventLmbClick);
                         EXPECT_EQ(who->GetName(), "W");
                         Run("order = order .. 'h'");
                       })
                                                     : ui::EventHandler());
    w->SetEventScript(ui::kEventLmbClick, c.script);
    EXPECT_EQ(w->FireEvent(ui::kEventLmbClick), c.result) << c.order;
    EXPECT_EQ(String("order"), c.order);
  }
  // Event numbers run from 0 to kEventCount - 1. One step outside at either end is refused with
  // false.
  EXPECT_FALSE(w->FireEvent(-1));
  EXPECT_FALSE(w->FireEvent(ui::kEventCount));

  // Enter runs the release at the centre, not the text_enter script.
  w->SetEventHandler(ui::kEventLmbClick, nullptr);
  w->SetEventScript(ui::kEventLmbRelease, "released = 1");
  w->SetEventScript(ui::kEventTextEnter, "entered = 1");
  // The result is false although the release script did run, so it can't be used to tell whether
  // Enter pressed the button.
  EXPECT_FALSE(w->FireEvent(ui::kEventTextEnter));
  EXPECT_EQ(Number("released"), 1);
  EXPECT_TRUE(IsNil("entered"));
  // Comparing the whole list shows that the click events fired directly above made no sound, and
  // that Enter made exactly one.
  EXPECT_EQ(sound.played, std::vector<std::string>{"button_press"});
  EXPECT_EQ(sound.gains, std::vector<float>{0.0f});
}

TEST_F(UITest, ClicksGoToTheFrontmostTakerAndBlockAllSwallowsThem) {
  ui::UIWidget* panel = Add(nullptr, "P", Vec2(0, 0), Vec2(1, 1));
  ui::UIWidget* back = Add(panel, "Back", Vec2(0.1f, 0.1f), Vec2(0.4f, 0.4f));
  ui::UIWidget* front = Add(panel, "Front", Vec2(0.3f, 0.3f), Vec2(0.4f, 0.4f));
  back->SetEventScript(ui::kEventLmbRelease, "hits = (hits or '') .. 'B'");
  front->SetEventScript(ui::kEventLmbRelease, "hits = (hits or '') .. 'F'");
  // Back covers 0.1 to 0.5 and Front 0.3 to 0.7 on both axes, so 0.4 lies in both and 0.2 only in
  // Back.
  Click(Vec2(0.4f, 0.4f));  // overlap: the later child
  Click(Vec2(0.2f, 0.2f));  // back only
  EXPECT_EQ(String("hits"), "FB");

  // A blocker over both, with no scripts, takes presses and releases; a right release fires nothing.
  ui::UIWidget* blocker = Add(panel, "Blocker", Vec2(0.0f, 0.0f), Vec2(0.6f, 0.6f));
  // The blocker is added last, which puts it in front of its siblings, and it reaches from 0 to
  // 0.6, over both points clicked earlier.
  blocker->blockAll = true;
  // The script is set so that finding right still nil means the release fired nothing, not that
  // there was nothing to fire.
  blocker->SetEventScript(ui::kEventRmbRelease, "right = 1");
  EXPECT_TRUE(blocker->OnButtonDown(Vec2(0.2f, 0.2f), false));
  Click(Vec2(0.2f, 0.2f));
  Click(Vec2(0.2f, 0.2f), 1);
  EXPECT_EQ(String("hits"), "FB");
  EXPECT_TRUE(IsNil("right"));

  // Hidden or inactive: neither the widget nor its children see anything.
  blocker->SetIsVisible(false);
  Click(Vec2(0.2f, 0.2f));
  // With the blocker hidden the same click reaches Back again and adds one B.
  EXPECT_EQ(String("hits"), "FBB");
  panel->SetIsActive(false);
  Click(Vec2(0.2f, 0.2f));
  EXPECT_EQ(String("hits"), "FBB");
  // Called on the panel directly, so the refusal comes from the inactive widget itself and not
  // from the manager passing it by.
  EXPECT_FALSE(panel->OnButtonUp(Vec2(0.2f, 0.2f), false));
}

TEST_F(UITest, ClickAndHoverSoundsFollowTheirSwitches) {
  graphics.AddImageFile("ui_img/over.png", 8, 8);
  ui::UIWidget* panel = Add(nullptr, "P", Vec2(0, 0), Vec2(1, 1));
  ui::UIWidget* quiet = Add(panel, "Quiet", Vec2(0.0f, 0.0f), Vec2(0.2f, 0.2f));
  ui::UIWidget* button = Add(panel, "Button", Vec2(0.5f, 0.5f), Vec2(0.2f, 0.2f));
  button->SetOverImage("ui_img/over.png");
  button->SetEventScript(ui::kEventLmbRelease, "n = 1");

  Click(Vec2(0.1f, 0.1f));  // no release script: no click sound
  EXPECT_EQ(sound.Count("button_press"), 0);
  input::MouseManager::Instance().OnMove(Vec2(0.6f, 0.6f));
  input::MouseManager::Instance().OnMove(Vec2(0.61f, 0.6f));  // still inside: no second hover sound
  // The count runs from the start of the test, so it also shows that Quiet, which has no over
  // image, made no hover sound when it was clicked.
  EXPECT_EQ(sound.Count("BUTTON_OVER"), 1);
  Click(Vec2(0.6f, 0.6f));
  EXPECT_EQ(sound.Count("button_press"), 1);

  struct Case {
    bool play, noOver, noClick;
    int over, click;
  };
  // With playSoundEvent off both sounds are silent. With it on, each disable switch silences its
  // own sound and leaves the other one playing.
  const Case cases[] = {{false, false, false, 0, 0}, {true, true, false, 0, 1}, {true, false, true, 1, 0}};
  for (const Case& c : cases) {
    sound.played.clear();
    button->playSoundEvent = c.play;
    button->disableOverSound = c.noOver;
    button->disableClickSound = c.noClick;
    // The pointer has to leave the button first. The hover sound belongs to entering, and the
    // pointer still rests on the button from the previous click, so without this move the last
    // case would count 0 instead of 1.
    input::MouseManager::Instance().OnMove(Vec2(0.9f, 0.9f));
    Click(Vec2(0.6f, 0.6f));
    EXPECT_EQ(sound.Count("BUTTON_OVER"), c.over);
    EXPECT_EQ(sound.Count("button_press"), c.click);
  }
  (void)quiet;
}

TEST_F(UITest, MouseOverAndOffFireOnceOnEnteringAndLeaving) {
  ui::UIWidget* panel = Add(nullptr, "P", Vec2(0, 0), Vec2(1, 1));
  ui::UIWidget* w = Add(panel, "W", Vec2(0.2f, 0.2f), Vec2(0.2f, 0.2f));
  w->SetEventScript(ui::kEventMouseOver, "overs = (overs or 0) + 1");
  w->SetEventScript(ui::kEventMouseOff, "offs = (offs or 0) + 1");
  input::MouseManager& mouse = input::MouseManager::Instance();
  mouse.OnMove(Vec2(0.3f, 0.3f));
  mouse.OnMove(Vec2(0.31f, 0.3f));
  // A tick between two moves inside the widget must not count as a new entry. All three positions,
  // 0.3, 0.31 and 0.32, lie within its 0.2 to 0.4.
  ui::GetUIMan().Tick(0.01f);
  mouse.OnMove(Vec2(0.32f, 0.3f));
  EXPECT_EQ(Number("overs"), 1);
  EXPECT_TRUE(IsNil("offs"));
  EXPECT_EQ(w->state, 1);
  mouse.OnMove(Vec2(0.9f, 0.9f));
  EXPECT_EQ(Number("offs"), 1);
  EXPECT_EQ(w->state, 0);
}

TEST_F(UITest, TabMovesEditingToNextWithItsTextSelected) {
  // Second carries scripts for Tab and Left that must stay unused, because those keys move along
  // the tab order. Its Next names a widget that doesn't exist, to try the end of the chain.
  ui::UIWidget* panel = Panel("form.ui", R"(
Panel = { Name = "Form", Children = {
  { Name = "First", Pos = { 0.1, 0.1 }, Size = { 0.3, 0.05 }, CanEdit = true, Text = "one", Next = "Second" },
  { Name = "Second", Pos = { 0.1, 0.2 }, Size = { 0.3, 0.05 }, CanEdit = true, Text = "two", Next = "Nowhere",
    tab_key = "tabScript = 1", up_key = "ups = (ups or 0) + 1", left_key = "leftScript = 1" },
} }
)");
  ASSERT_NE(panel, nullptr);
  ui::UIManager& m = ui::GetUIMan();
  ui::UIWidget* first = panel->GetWidgetByName("First");
  ui::UIWidget* second = panel->GetWidgetByName("Second");
  // The file sets no previous link. It is derived from First naming Second as its Next.
  EXPECT_EQ(second->previous, "First");
  m.Tick(0.01f);
  EXPECT_EQ(m.GetActiveWidget(), first);  // the first tab stop

  Click(Vec2(0.2f, 0.12f));
  ASSERT_EQ(m.GetEditWidget(), first);
  EXPECT_EQ(m.GetFocus(), first);
  testing_support::PressKey(input::key::Tab);
  EXPECT_EQ(m.GetEditWidget(), second);
  EXPECT_EQ(m.GetEditText(), &second->text);
  EXPECT_EQ(m.GetActiveWidget(), second);
  EXPECT_EQ(second->text.selStart, 0);
  // The selection 0 to 3 spans all of "two", so typing next would replace the text.
  EXPECT_EQ(second->text.selEnd, 3);

  // Next names nobody: nothing changes, and the tab_key script never runs.
  testing_support::PressKey(input::key::Tab);
  EXPECT_EQ(m.GetEditWidget(), second);
  EXPECT_TRUE(IsNil("tabScript"));

  // Up and Down releases run the edit widget's scripts; other releases do nothing.
  testing_support::PressKey(input::key::Up);
  // The second key has no script here, and the count below must stay at 1.
  testing_support::PressKey(39);
  EXPECT_EQ(Number("ups"), 1);

  // Left goes back along the tab order without running the left_key script.
  EXPECT_TRUE(second->FireEvent(ui::kEventLeftKey));
  // FireEvent returned true for the move itself, which takes the event before its script is
  // considered.
  EXPECT_EQ(m.GetEditWidget(), first);
  EXPECT_EQ(m.GetActiveWidget(), first);
  EXPECT_TRUE(IsNil("leftScript"));
  EXPECT_TRUE(first->FireEvent(ui::kEventLeftKey));  // no previous: taken, nothing changes
  EXPECT_EQ(m.GetEditWidget(), first);
  testing_support::PressKey(input::key::Tab);
  ASSERT_EQ(m.GetEditWidget(), second);

  // Typing goes to the edit widget while its panel shows, and nowhere while it is hidden.
  testing_support::TypeText("x");
  // Tab selected the whole text again on the way back to Second, so the typed x replaces "two" and
  // doesn't extend it.
  EXPECT_EQ(second->GetText(), "x");
  panel->SetIsVisible(false);
  testing_support::TypeText("y");
  EXPECT_EQ(second->GetText(), "x");
}

}  // namespace
