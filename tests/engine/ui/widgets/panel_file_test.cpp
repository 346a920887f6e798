// Panel files: the factory, the keys and their defaults, the loader's errors, and save → load round trips.
#include <cmath>

#include "engine/ui/widgets/widget_factory.h"
#include "tests/support/forbidden_probe.h"
#include "tests/engine/ui/widgets/ui_fixture.h"

namespace {

using math::Vec2;
using ui_test::UITest;

// Loads one panel whose children each exercise a few keys, then checks what the loader made of
// them, the defaults for missing keys included.
TEST_F(UITest, FactoryKeywordsAndKeyDefaults) {
  graphics.AddImageFile("ui_img/box.png", 80, 60);
  ui::UIWidget* p = Panel("keys.ui", R"(
Panel = { Name = "Keys", Pos = { 0.1, 0.1 }, Children = {
  { Name = "Plain" },
  { Name = "Sized", MouseOff = "ui_img/box.png" },
  { Name = "PS", Type = "partsys" },
  { Name = "Odd", Type = "NoSuchKind" },
  { Name = "Off0", Active = 0, CanDrag = 0 },
  { Name = "Off2", Active = 2, CanDrag = 3 },
  { Name = "Left", HJust = "LEFT", VJust = "Bottom" },
  { Name = "Centre", HJust = "middle" },
  { Name = "Wrong", Size = "big", Color = { 1, 2 }, Text = 5, BlockAll = "yes" },
  {}, {},
} }
)");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetName(), "Keys");
  EXPECT_EQ(p->GetSourceFile(), "ui/keys.ui");
  auto* plain = p->GetWidgetByName("Plain");
  // With neither a size nor an image the widget gets the default of 0.3 on both axes.
  EXPECT_NEAR(plain->GetSize().x, 0.3f, 1e-6f);
  EXPECT_NEAR(plain->GetSize().y, 0.3f, 1e-6f);
  EXPECT_NEAR(plain->GetPosition().x, 0.1f, 1e-6f);  // (0, 0) relative to the panel
  EXPECT_EQ(plain->GetFont(), "SmallFont");
  EXPECT_TRUE(plain->playSoundEvent);
  EXPECT_EQ(plain->GetColor(), 0xFFFFFFFFu);
  auto* sized = p->GetWidgetByName("Sized");
  // The size comes from the MouseOff image, measured against a screen of 800 x 600: 80 / 800 = 0.1
  // and 60 / 600 = 0.1.
  EXPECT_NEAR(sized->GetSize().x, 0.1f, 1e-6f);
  EXPECT_NEAR(sized->GetSize().y, 0.1f, 1e-6f);
  // The loader builds a plain widget for "partsys" just as it does for an unknown type, although
  // the keyword itself is known, as the TypeFromKeyword checks below show.
  EXPECT_EQ(p->GetWidgetByName("PS")->GetType(), "widget");
  EXPECT_EQ(p->GetWidgetByName("Odd")->GetType(), "widget");
  EXPECT_FALSE(p->GetWidgetByName("Off0")->active);
  EXPECT_FALSE(p->GetWidgetByName("Off0")->canDrag);
  // Numbers are not read alike for the two keys: 2 leaves Active false, while 3 makes CanDrag
  // true.
  EXPECT_FALSE(p->GetWidgetByName("Off2")->active);
  EXPECT_TRUE(p->GetWidgetByName("Off2")->canDrag);
  // The keywords are matched without regard to case: "LEFT" and "Bottom" both work.
  EXPECT_EQ(p->GetWidgetByName("Left")->text.hAlign, 1);
  EXPECT_EQ(p->GetWidgetByName("Left")->text.vAlign, 2);
  EXPECT_EQ(p->GetWidgetByName("Centre")->text.hAlign, 0);
  auto* wrong = p->GetWidgetByName("Wrong");  // mistyped keys take their defaults
  EXPECT_NEAR(wrong->GetSize().x, 0.3f, 1e-6f);
  EXPECT_EQ(wrong->GetColor(), 0xFFFFFFFFu);
  EXPECT_EQ(wrong->GetRawText(), "");
  EXPECT_FALSE(wrong->blockAll);
  // Unnamed widgets are numbered one after the other.
  ASSERT_EQ(p->ChildCount(), 11u);
  const std::string a = p->ChildAt(9)->GetName(), b = p->ChildAt(10)->GetName();
  // The prefix has 13 characters, which is where the number starts in the substr calls. It is
  // asserted first because stoi throws on text that is not a number.
  ASSERT_EQ(a.rfind("Noname_widget", 0), 0u);
  // Only the difference is compared, since the numbers themselves depend on how many unnamed
  // widgets were made before.
  EXPECT_EQ(std::stoi(b.substr(13)), std::stoi(a.substr(13)) + 1);

  EXPECT_EQ(ui::TypeFromKeyword("CheckBox"), ui::kTypeCheckBox);
  EXPECT_EQ(ui::TypeFromKeyword("partsys"), ui::kTypePartSys);
  EXPECT_EQ(ui::TypeFromKeyword("other"), -1);
  EXPECT_STREQ(ui::UIWidget::GetTypeName(17), "drag");
  EXPECT_STREQ(ui::UIWidget::GetTypeName(18), "widget");
  EXPECT_STREQ(ui::UIWidget::GetEventName(7), "hoover");
  EXPECT_STREQ(ui::UIWidget::GetEventName(28), "unknown");
}

// One bad child must not cost the panel its other children, and what comes after it still loads.
TEST_F(UITest, ChildrenThatCannotBeBuiltAreLoggedAndSkipped) {
  ui::UIWidget* p = Panel("kids.ui", R"(
Panel = { Name = "Kids", Children = {
  { Name = "A" },
  { Name = "a", on_load = "dupLoaded = (dupLoaded or 0) + 1" },
  "not a table",
  { Name = "B" },
} }
)");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->ChildCount(), 2u);
  EXPECT_EQ(p->ChildAt(0)->GetName(), "A");
  EXPECT_EQ(p->ChildAt(1)->GetName(), "B");
  // Only the string entry counts here; the child with a taken name was built and is refused later,
  // with a message of its own.
  EXPECT_EQ(log->Count("Unable to create child!"), 1);
  EXPECT_TRUE(log->Contains("Widget a not added to Kids: a sibling has that name"));
  EXPECT_EQ(Number("dupLoaded"), 1);  // built and loaded, then refused and freed: no orphan
  // A tick of no length, so that the manager can finish pending removals without moving time on.
  ui::GetUIMan().Tick(0.0f);
  // The panel, A and B.
  EXPECT_EQ(ui::LiveWidgetCount(), baseline + 3);
}

TEST_F(UITest, LoaderErrorsAndSpecialPanels) {
  ui::UIManager& m = ui::GetUIMan();
  EXPECT_EQ(m.AddPanel(""), nullptr);
  EXPECT_TRUE(log->Contains("Unable to load empty UI file!"));
  EXPECT_EQ(m.AddPanel("ui/missing.ui"), nullptr);
  EXPECT_TRUE(log->Contains("Unable to load UI panel ui/missing.ui!"));
  // The first of these two files does not parse, the second parses but gives a number instead of a
  // table; both end in the same message.
  EXPECT_EQ(Panel("broken.ui", "Panel = {"), nullptr);
  EXPECT_TRUE(log->Contains("Unable to load UI panel ui/broken.ui!"));
  EXPECT_EQ(Panel("notable.ui", "Panel = 5"), nullptr);
  EXPECT_TRUE(log->Contains("Unable to load UI panel ui/notable.ui!"));

  ui::UIWidget* first = Panel("one.ui", "Panel = { Name = 'Same', Text = 'first' }");
  ASSERT_NE(first, nullptr);
  // A second panel of the same name, ignoring case, is not added: the caller gets the panel
  // already there.
  EXPECT_EQ(Panel("two.ui", "Panel = { Name = 'SAME', Text = 'second' }"), first);
  EXPECT_EQ(m.PanelCount(), 1u);

  // The tips panel is kept apart from the ordinary ones: the load returns null although it worked,
  // the panel count stays at 1, and its children start hidden.
  EXPECT_EQ(Panel("tips.ui", "Panel = { Name = '_TipsPanel', Children = { { Name = 'T1' }, { Name = 'T2' } } }"),
            nullptr);
  ASSERT_NE(m.GetTipsPanel(), nullptr);
  EXPECT_FALSE(m.GetTipsPanel()->GetWidgetByName("T1")->GetIsVisible());
  EXPECT_FALSE(m.GetTipsPanel()->GetWidgetByName("T2")->GetIsVisible());
  EXPECT_TRUE(log->Contains("TIPS panel loaded from file ui/tips.ui"));
  EXPECT_EQ(m.PanelCount(), 1u);
  // Unlike the lookup of panel names, the test for the special name heeds case, so this one is an
  // ordinary panel.
  ui::UIWidget* ordinary = Panel("tips2.ui", "Panel = { Name = '_tipspanel' }");
  ASSERT_NE(ordinary, nullptr);
  EXPECT_EQ(m.PanelCount(), 2u);
}

// A panel file is data: its top level runs without the code's libraries and under the data
// files' limits, and its handlers run in the console's state, which has the game's interface
// and nothing that runs a command or reaches files outside the game folder.
TEST_F(UITest, PanelFilesLoadAsDataAndTheirHandlersReachNoCommand) {
  ui::UIManager& m = ui::GetUIMan();
  const std::string probe = testing_support::ForbiddenProbe("Found");
  // The same probe runs in three places: at the file's top level, in on_load and in a click
  // handler. The long brackets let its text hold quotes without escaping.
  ui::UIWidget* panel = Panel("probe.ui", probe + "\nPanel = { Name = 'Probe', Text = 'top:' .. Found, Size = { 1, 1 },\n" +
                                              "  on_load = [===[" + testing_support::ForbiddenProbe("OnLoad") + "]===],\n" +
                                              "  lmb_release = [===[" + testing_support::ForbiddenProbe("Clicked") +
                                              "]===] }\n");
  ASSERT_NE(panel, nullptr) << log->All();
  // The probe's result is appended to this text, so nothing after the colon means that the top
  // level found nothing.
  EXPECT_EQ(panel->GetText(), "top:");
  EXPECT_EQ(String("OnLoad"), "");
  const input::MouseButton left{0, true, true};
  // The panel covers the whole screen, so a press and release at its centre reaches its
  // lmb_release handler.
  m.OnButtonDown(left, math::Vec2(0.5f, 0.5f));
  m.OnButtonUp(left, math::Vec2(0.5f, 0.5f));
  // Checked first because an empty result proves something only if the handler has run.
  ASSERT_FALSE(IsNil("Clicked")) << "the handler did not run";
  EXPECT_EQ(String("Clicked"), "");

  // The command in the first case would create this file, so its absence at the end shows that the
  // command did not run.
  const std::string marker = (std::filesystem::current_path() / "ran").string();
  struct Case {
    const char* what;
    std::string text;
    const char* line;
  };
  // Each case names the one log line its limit must produce. In the memory case the string doubles
  // every round and all copies are kept: after 30 rounds it alone would be 2^30 bytes, one GiB.
  const Case cases[] = {
      {"a command at the top", "os.execute('touch " + marker + "') Panel = { Name = 'Command' }",
       "Unable to load UI panel ui/hostile.ui!"},
      {"an endless loop", "while true do end Panel = { Name = 'Loop' }", "it ran past its step budget"},
      {"the memory of the machine", "local t, s = {}, 'x' while true do s = s .. s t[#t + 1] = s end",
       "it asked for more than its memory cap"},
      // The fuzz run's first finding: strings alike where the hash looks, each compared with all.
      {"strings alike", "local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 1000) .. i end",
       "it ran past its step budget"},
      {"a flood of lines", "for i = 1, 1e5 do print(string.rep('p', 100)) end Panel = { Name = 'Chatty' }",
       "Dropped the further log lines of the data file ui/hostile.ui"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases use the same file name, so the log is emptied to keep one case's lines out of the
    // next one's count.
    log->Clear();
    Panel("hostile.ui", c.text);
    EXPECT_EQ(log->Count(c.line), 1) << log->All().substr(0, 2000);
    // The last case prints 1e5 lines of 100 characters, ten million in all, so this bound holds
    // only if the log drops most of them.
    EXPECT_LT(log->All().size(), 100000u);
  }
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// A panel's own scripts run while it is built; one that loads its own file,
// or another file of its name, still leaves one panel of that name.
TEST_F(UITest, APanelLoadedAgainFromItsOwnScriptsEndsAsOnePanel) {
  ui::UIManager& m = ui::GetUIMan();
  // The on_load script runs while the file is still being loaded, so the nested AddPanel is
  // refused; otherwise each load would start another without end.
  ui::UIWidget* self = Panel("self.ui", R"lua(
Panel = { Name = 'Self', on_load = "selfLoads = (selfLoads or 0) + 1; GetUIMan():AddPanel('ui/self.ui')" }
)lua");
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(m.PanelCount(), 1u);
  // A panel built a second time would have run on_load again and made this 2.
  EXPECT_EQ(Number("selfLoads"), 1);
  EXPECT_TRUE(log->Contains("UI panel file ui/self.ui not loaded again while it is being loaded")) << log->All();

  WriteFile("ui/twin.ui", "Panel = { Name = 'Twin', Text = 'inner' }");
  // The inner file is a different one, so it is allowed to load. It finishes first and takes the
  // name, and the outer panel then finds it taken, is dropped, and the caller gets the inner one.
  ui::UIWidget* outer = Panel("outer.ui", R"lua(
Panel = { Name = 'TWIN', Text = 'outer', on_load = "GetUIMan():AddPanel('ui/twin.ui')" }
)lua");
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer, m.GetPanel("Twin")) << "the panel loaded first stays";
  // Self and Twin.
  EXPECT_EQ(m.PanelCount(), 2u);
  EXPECT_TRUE(log->Contains("UI panel TWIN from file ui/outer.ui dropped")) << log->All();
  // The mark that a file is being loaded must be lifted even when its panel was dropped, or this
  // load would be refused.
  EXPECT_EQ(Panel("outer.ui", "Panel = { Name = 'Other' }")->GetName(), "Other") << "the file loads again afterwards";
  m.Tick(0.0f);
  // Self, Twin and Other; the dropped TWIN must have been freed.
  EXPECT_EQ(ui::LiveWidgetCount(), baseline + 3);
}

// Sibling names are looked up through an index: renames, removals and case
// must all reach it.
TEST_F(UITest, SiblingNamesStayUniqueThroughRenamesAndRemovals) {
  ui::UIWidget* p = Panel("names.ui", R"(
Panel = { Name = "Names", Children = { { Name = "Alpha" }, { Name = "Beta" }, { Name = "alpha" } } }
)");
  ASSERT_NE(p, nullptr);
  // The third child differs from the first only in case and is refused.
  EXPECT_EQ(p->ChildCount(), 2u);
  EXPECT_EQ(p->GetChild("ALPHA"), p->ChildAt(0));
  ui::UIWidget* beta = p->GetChild("beta");
  ASSERT_NE(beta, nullptr);
  EXPECT_FALSE(beta->RenameWidget("Alpha")) << "a sibling has that name";
  // A refused rename must leave the old name in the index.
  EXPECT_EQ(p->GetChild("Beta"), beta);
  ASSERT_TRUE(beta->RenameWidget("Gamma"));
  EXPECT_EQ(p->GetChild("beta"), nullptr);
  EXPECT_EQ(p->GetChild("GAMMA"), beta);
  // Works only if the rename to Gamma has released the old name.
  Add(p, "Beta", math::Vec2(0, 0), math::Vec2(0.1f, 0.1f));
  EXPECT_TRUE(p->DeleteChild(p->GetChild("alpha")));
  EXPECT_EQ(p->GetChild("Alpha"), nullptr);
  auto again = std::make_unique<ui::UIWidget>(p, "ALPHA");
  again->Create("ALPHA", math::Vec2(0, 0), math::Vec2(0.1f, 0.1f));
  EXPECT_TRUE(p->AddChild(std::move(again))) << "a removed child's name is free again";
  // Alpha and Beta were loaded, Beta became Gamma, a new Beta came, Alpha went and ALPHA replaced
  // it: Gamma, Beta and ALPHA.
  EXPECT_EQ(p->ChildCount(), 3u);
}

TEST_F(UITest, CyclicAndDeepTablesAreRefusedWithoutOverflow) {
  // The table lists itself as its child, so the panel loads without that child instead of
  // recursing for ever.
  EXPECT_EQ(Panel("cycle.ui", "Panel = { Name = 'Loop' }\nPanel.Children = { Panel }\n")->ChildCount(), 0u);
  EXPECT_TRUE(log->Contains("contains itself"));
  ui::UIWidget* inner = Panel("inner.ui",
                              "local t = { Name = 'X' }\nt.Children = { { Name = 'Y', Children = { t } } }\n"
                              "Panel = { Name = 'Inner', Children = { t } }\n");
  ASSERT_NE(inner, nullptr);
  EXPECT_NE(inner->GetWidgetByName("Y"), nullptr);
  // Here the cycle closes two levels down: X holds Y, and Y holds X again. The loader must compare
  // with all the tables it is inside, not just the parent, and it keeps Y while refusing the inner
  // X.
  EXPECT_EQ(inner->GetWidgetByName("Y")->ChildCount(), 0u);

  // 5000 levels: refused at the depth limit, the levels above it kept.
  Panel("deep.ui",
        "local t = { Name = 'L5000' }\nfor i = 4999, 1, -1 do t = { Name = 'L' .. i, Children = { t } } end\n"
        "Panel = { Name = 'Deep', Children = { t } }\n");
  ui::UIWidget* deep = ui::GetUIMan().GetPanel("Deep");
  ASSERT_NE(deep, nullptr);
  EXPECT_TRUE(log->Contains("nested deeper than 64 levels"));
  // The panel itself is level 1 and L1 is level 2, so L63 is level 64 and the last one kept.
  EXPECT_EQ(deep->Height(), ui::UIWidget::kMaxTreeDepth);
  EXPECT_NE(deep->GetWidgetByName("L63"), nullptr);
  EXPECT_EQ(deep->GetWidgetByName("L64"), nullptr);
}

// Everything the saver writes, compared field by field.
void ExpectSameTree(ui::UIWidget* a, ui::UIWidget* b) {
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The traces nest with the recursion, so a failure prints the names from the differing widget up
  // to the root.
  SCOPED_TRACE(a->GetName());
  EXPECT_EQ(a->GetName(), b->GetName());
  EXPECT_EQ(a->GetType(), b->GetType());
  // Positions and sizes pass through decimal text and parent offsets, so they may differ in the
  // last digits; the packed colours below must match exactly.
  EXPECT_NEAR(a->GetPosition().x, b->GetPosition().x, 1e-5f);
  EXPECT_NEAR(a->GetPosition().y, b->GetPosition().y, 1e-5f);
  EXPECT_NEAR(a->GetSize().x, b->GetSize().x, 1e-5f);
  EXPECT_NEAR(a->GetSize().y, b->GetSize().y, 1e-5f);
  EXPECT_EQ(a->GetColor(), b->GetColor());
  EXPECT_EQ(a->GetTextColor(), b->GetTextColor());
  EXPECT_EQ(a->GetRawText(), b->GetRawText());
  EXPECT_EQ(a->GetFont(), b->GetFont());
  EXPECT_EQ(a->tip, b->tip);
  EXPECT_EQ(a->next, b->next);
  EXPECT_EQ(a->active, b->active);
  EXPECT_EQ(a->canDrag, b->canDrag);
  EXPECT_EQ(a->blockAll, b->blockAll);
  EXPECT_EQ(a->useMask, b->useMask);
  EXPECT_EQ(a->isPassword, b->isPassword);
  EXPECT_EQ(a->playSoundEvent, b->playSoundEvent);
  EXPECT_EQ(a->disableOverSound, b->disableOverSound);
  EXPECT_EQ(a->disableClickSound, b->disableClickSound);
  EXPECT_EQ(a->text.underline, b->text.underline);
  EXPECT_EQ(a->text.editable, b->text.editable);
  EXPECT_EQ(a->text.multiLine, b->text.multiLine);
  EXPECT_EQ(a->text.maxLength, b->text.maxLength);
  EXPECT_EQ(a->text.hAlign, b->text.hAlign);
  EXPECT_EQ(a->text.vAlign, b->text.vAlign);
  EXPECT_EQ(a->GetAdditive(), b->GetAdditive());
  EXPECT_NEAR(a->rotation, b->rotation, 1e-5f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a->images[i].fileName, b->images[i].fileName);
  for (int i = 0; i < ui::kEventCount; ++i) EXPECT_EQ(a->GetEventScript(i), b->GetEventScript(i)) << i;
  // Asserted so that the loop below does not index past the end of the other tree. Children are
  // compared by place, so saving must also keep their order.
  ASSERT_EQ(a->ChildCount(), b->ChildCount());
  for (size_t i = 0; i < a->ChildCount(); ++i) ExpectSameTree(a->ChildAt(i), b->ChildAt(i));
}

TEST_F(UITest, SaveThenLoadGivesTheSameTree) {
  graphics.AddImageFile("ui_img/off.png", 40, 20);
  graphics.AddImageFile("ui_img/over.png", 40, 20);
  // A raw string, so the escapes reach Lua as written. The mouse_over script holds a comment mark,
  // long brackets, a carriage return and a zero byte, which a saver that pasted scripts in
  // unquoted would garble.
  const char* source = R"PANEL(
Panel = { Name = "Round", Pos = { 0.1, 0.2 }, Size = { 0.8, 0.6 }, Color = { 0.2, 0.4, 0.6, 0.8 },
  Text = "Say \"hi\"\\ back\nnext line", Tip = "TipOne", BlockAll = true, HJust = "left", VJust = "top",
  Children = {
    { Name = "Button", Pos = { 0.05, 0.05 }, MouseOff = "ui_img/off.png", MouseOver = "ui_img/over.png",
      Additive = true, Rotation = 12.5, Next = "Field", PlaySoundEvent = false, DisableClickSound = true,
      lmb_release = "x = \"a\\\\b\"\nif x then y = 'q' end", mouse_over = "-- ]] [[ \r\n\t\0 end",
      Children = { { Name = "Deep", CanDrag = 1, Active = 0, Underline = true, Font = "Other" } } },
    { Name = "Field", CanEdit = true, MaxInput = 20, IsPassword = true, TextColor = { 1, 0, 0, 0.5 },
      DisableOverSound = true, UseMask = true },
    { Name = "Multi", CanEditMultiline = true, Text = "ünïcödé ✓" },
  } }
)PANEL";
  ui::UIWidget* original = Panel("round.ui", source);
  ASSERT_NE(original, nullptr);
  ui::UIManager& m = ui::GetUIMan();
  m.SavePanel(original, "ui/saved.ui");
  const std::string saved = ReadFile("ui/saved.ui");
  EXPECT_NE(saved.find("-- Child entry = "), std::string::npos);
  EXPECT_NE(saved.find("MaxInput = 20"), std::string::npos);
  // The first and last place found are the same, so the key is written once and widgets with the
  // default limit leave it out.
  EXPECT_EQ(saved.find("MaxInput"), saved.rfind("MaxInput"));  // only the field that holds 20
  EXPECT_NE(saved.find("Tip = \"TipOne\""), std::string::npos);

  // Taking the panel out also hands its ownership to the test, which keeps the original alive for
  // the comparison. Left in the manager, it would be returned in place of the loaded copy.
  std::unique_ptr<ui::UIWidget> kept = m.TakePanel(original);  // so the copy's name is free
  ui::UIWidget* copy = m.AddPanel("ui/saved.ui");
  ASSERT_NE(copy, nullptr) << saved;
  ExpectSameTree(kept.get(), copy);
  EXPECT_EQ(copy->GetWidgetByName("Button")->GetEventScript(ui::kEventLmbRelease),
            "x = \"a\\\\b\"\nif x then y = 'q' end");
  EXPECT_EQ(copy->GetRawText(), "Say \"hi\"\\ back\nnext line");

  // A second round writes the same file.
  m.SavePanel(copy, "ui/saved2.ui");
  // Equal files show that loading what was saved loses nothing that the saver writes.
  EXPECT_EQ(ReadFile("ui/saved2.ui"), saved);
}

// Covers every value a colour channel can hold. Neighbouring values are only 1/255, about 0.0039,
// apart: with two decimals 128/255 = 0.50196 would be saved as 0.50, which is 127.5 and no longer
// surely 128.
TEST_F(UITest, EveryColourByteSurvivesSaving) {
  std::string text = "Panel = { Name = 'Colours', Children = {\n";
  for (int b = 0; b < 256; ++b) {
    // Written as a division that Lua works out on loading, so the input itself is not rounded to a
    // few decimals.
    const std::string f = std::to_string(b) + "/255";
    text += "{ Name = 'C" + std::to_string(b) + "', Color = { " + f + ", " + f + ", " + f + ", " + f +
            " }, TextColor = { 1, " + f + ", 0, " + f + " } },\n";
  }
  ui::UIWidget* panel = Panel("colours.ui", text + "} }\n");
  ASSERT_NE(panel, nullptr);
  ui::UIManager& m = ui::GetUIMan();
  m.SavePanel(panel, "ui/colours_saved.ui");
  std::unique_ptr<ui::UIWidget> original = m.TakePanel(panel);
  ui::UIWidget* copy = m.AddPanel("ui/colours_saved.ui");
  ASSERT_NE(copy, nullptr);
  // Asserted before the children of both panels are read by index.
  ASSERT_EQ(copy->ChildCount(), 256u);
  for (size_t i = 0; i < 256; ++i) {
    EXPECT_EQ(copy->ChildAt(i)->GetColor(), original->ChildAt(i)->GetColor()) << i;
    EXPECT_EQ(copy->ChildAt(i)->GetTextColor(), original->ChildAt(i)->GetTextColor()) << i;
  }
}

}  // namespace
