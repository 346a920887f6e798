// The widget base: tree linking and deletion, geometry, lookups, hit tests, cloning and drawing.
#include <cmath>

#include "tests/engine/ui/widgets/ui_fixture.h"

namespace {

using math::Vec2;
using ui_test::UITest;

void ExpectVec(const Vec2& v, float x, float y) {
  EXPECT_NEAR(v.x, x, 1e-5f);
  EXPECT_NEAR(v.y, y, 1e-5f);
}

// Each box is given relative to its parent, while GetPosition answers in screen fractions summed
// down the chain: the child is at 0.2 + 0.1 = 0.3 across and 0.3 + 0.1 = 0.4 down, and the
// grandchild adds 0.05 across to that.
TEST_F(UITest, PositionsAreAbsoluteAndSetRelativeToTheParent) {
  ui::UIWidget* panel = Add(nullptr, "P", Vec2(0.2f, 0.3f), Vec2(0.5f, 0.5f));
  ui::UIWidget* child = Add(panel, "C", Vec2(0.1f, 0.1f), Vec2(0.1f, 0.1f));
  ui::UIWidget* grandchild = Add(child, "G", Vec2(0.05f, 0.0f), Vec2(0.01f, 0.01f));
  ExpectVec(child->GetPosition(), 0.3f, 0.4f);
  ExpectVec(child->GetRelativePosition(), 0.1f, 0.1f);
  ExpectVec(grandchild->GetPosition(), 0.35f, 0.4f);

  // Moving the panel shifts the whole subtree by the same (-0.2, -0.3), so the child goes from
  // (0.3, 0.4) to (0.1, 0.1) and the grandchild follows, two levels down.
  panel->SetPosition(Vec2(0.0f, 0.0f));
  ExpectVec(child->GetPosition(), 0.1f, 0.1f);
  ExpectVec(grandchild->GetPosition(), 0.15f, 0.1f);

  child->SetPositionRelativeToParent(Vec2(0.5f, 0.5f));
  ExpectVec(child->GetPosition(), 0.5f, 0.5f);
  ExpectVec(grandchild->GetPosition(), 0.55f, 0.5f);
  ExpectVec(panel->GetRelativePosition(), 0.0f, 0.0f);
}

TEST_F(UITest, LinkingRefusesBadChildrenAndFreesThemWithoutOrphans) {
  ui::UIWidget* panel = Add(nullptr, "P", Vec2(0, 0), Vec2(1, 1));
  Add(panel, "Button", Vec2(0, 0), Vec2(0.1f, 0.1f));

  struct Case {
    const char* what;
    std::unique_ptr<ui::UIWidget> child;
  };
  // Filled by push_back because a Case owns its widget through a unique_ptr, and an initializer
  // list would have to copy it.
  std::vector<Case> cases;
  cases.push_back({"null", nullptr});
  cases.push_back({"empty name", std::make_unique<ui::UIWidget>(panel, "")});
  cases.push_back({"name of a sibling in other case", std::make_unique<ui::UIWidget>(panel, "BUTTON")});
  for (Case& c : cases) {
    EXPECT_FALSE(panel->AddChild(std::move(c.child))) << c.what;
  }
  EXPECT_EQ(panel->ChildCount(), 1u);
  EXPECT_EQ(panel->GetChild("button")->GetName(), "Button");
  // The flush empties the manager's delete queue before the count. The vector of cases is still in
  // scope here, so the expected two, the panel and its Button, also show that no refused widget
  // stayed behind in its Case.
  ui::GetUIMan().FlushDeleted();
  EXPECT_EQ(ui::LiveWidgetCount(), baseline + 2);

  // Before a named sibling, at the front, and appended when the sibling is unknown.
  EXPECT_TRUE(panel->InsertChild(std::make_unique<ui::UIWidget>(panel, "Before"), false, "button"));
  EXPECT_TRUE(panel->InsertChild(std::make_unique<ui::UIWidget>(panel, "Front"), true));
  EXPECT_TRUE(panel->InsertChild(std::make_unique<ui::UIWidget>(panel, "Last"), false, "nobody"));
  // The order builds up from Button alone: Before goes in ahead of it, Front goes ahead of both,
  // and Last, whose named sibling does not exist, lands at the end.
  std::vector<ui::UIWidget*> order;
  panel->CollectChildren(order);
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0]->GetName(), "Front");
  EXPECT_EQ(order[1]->GetName(), "Before");
  EXPECT_EQ(order[2]->GetName(), "Button");
  EXPECT_EQ(order[3]->GetName(), "Last");
}

TEST_F(UITest, TreesStopAtTheDepthLimit) {
  ui::UIWidget* panel = Add(nullptr, "P", Vec2(0, 0), Vec2(1, 1));
  ui::UIWidget* at = panel;
  // The panel has depth 0 and the loop hangs kMaxTreeDepth - 1 widgets below it, one under the
  // other, so the last sits at the deepest level allowed. Its name is spelled out as L63 in the
  // lookup below, which ties this test to a limit of 64.
  for (int i = 1; i < ui::UIWidget::kMaxTreeDepth; ++i) at = Add(at, "L" + std::to_string(i), Vec2(0, 0), Vec2(1, 1));
  EXPECT_EQ(at->Depth(), ui::UIWidget::kMaxTreeDepth - 1);
  EXPECT_EQ(panel->Height(), ui::UIWidget::kMaxTreeDepth);
  EXPECT_FALSE(at->AddChild(std::make_unique<ui::UIWidget>(at, "TooDeep")));
  EXPECT_TRUE(log->Contains("too deep"));
  // Every recursive walk is bounded by the limit.
  EXPECT_EQ(panel->GetWidgetByName("L63"), at);
  panel->SetPosition(Vec2(0.1f, 0.1f));
  // Every level was added at offset (0, 0), so the deepest widget must land exactly where the
  // panel was moved.
  ExpectVec(at->GetPosition(), 0.1f, 0.1f);
  ui::GetUIMan().Tick(0.01f);
  ui::GetUIMan().Render();
}

TEST_F(UITest, DeleteChildTakesOnlyThatWidgetAndEndsItsHandleAtOnce) {
  ui::UIWidget* a = Add(nullptr, "A", Vec2(0, 0), Vec2(1, 1));
  ui::UIWidget* b = Add(nullptr, "B", Vec2(0, 0), Vec2(1, 1));
  ui::UIWidget* inA = Add(a, "Same", Vec2(0, 0), Vec2(1, 1));
  ui::UIWidget* inB = Add(b, "Same", Vec2(0, 0), Vec2(1, 1));
  Add(inA, "Inner", Vec2(0, 0), Vec2(1, 1));
  // Both handles are taken while the widgets are still linked; the inner one shows later that
  // deleting a parent ends the handles of its descendants as well.
  const ui::WidgetHandle h = inA->GetHandle();
  const ui::WidgetHandle inner = a->GetWidgetByName("Inner")->GetHandle();

  EXPECT_FALSE(a->DeleteChild(inB));  // same name, other tree: nothing matched
  EXPECT_FALSE(a->DeleteChild(nullptr));
  EXPECT_EQ(b->GetChild("Same"), inB);
  EXPECT_EQ(a->GetChild("Same"), inA);

  EXPECT_TRUE(a->DeleteChild(inA));
  EXPECT_EQ(a->GetChild("Same"), nullptr);
  EXPECT_EQ(ui::ResolveWidget(h), nullptr);
  EXPECT_EQ(ui::ResolveWidget(inner), nullptr);
  // Reading through inA is valid here because the widget waits in the delete queue; after the Tick
  // below its memory is gone.
  EXPECT_TRUE(inA->IsDying());  // detached, not yet freed
  // One entry stands for the whole detached subtree: Inner goes with its parent and is not queued
  // separately.
  EXPECT_EQ(ui::GetUIMan().PendingDeletes(), 1u);
  ui::GetUIMan().Tick(0.01f);
  EXPECT_EQ(ui::GetUIMan().PendingDeletes(), 0u);
  // Five widgets were made; Same and Inner under A are freed, which leaves A, B and B's own Same.
  EXPECT_EQ(ui::LiveWidgetCount(), baseline + 3);
  EXPECT_FALSE(a->DeleteChild(inA));
}

TEST_F(UITest, LookupsIgnoreCaseAndCheckTheType) {
  ui::UIWidget* panel = Add(nullptr, "Panel", Vec2(0, 0), Vec2(1, 1));
  ui::UIWidget* box = Add(panel, "Box", Vec2(0, 0), Vec2(0.5f, 0.5f));
  ui::UIWidget* front = Add(panel, "Front", Vec2(0.25f, 0.25f), Vec2(0.5f, 0.5f));
  // The type is set by hand on a plain widget, since the typed lookups below compare this field.
  box->type = ui::kTypeCheckBox;
  EXPECT_EQ(panel->GetWidgetByName("bOX"), box);
  // The arguments format to "Fro0", which no widget is called; a prefix of Front is not enough for
  // a match.
  EXPECT_EQ(panel->GetWidgetByNameF("%s%d", "Fro", 0), nullptr);
  EXPECT_EQ(panel->GetWidgetByNameF("%s", "front"), front);
  EXPECT_EQ(panel->GetWidgetOfType("box", ui::kTypeCheckBox), box);
  EXPECT_EQ(panel->GetWidgetOfType("box", ui::kTypeSlider), nullptr);
  EXPECT_EQ(ui::GetUIMan().GetWidget("FRONT"), front);
  EXPECT_EQ(ui::GetUIMan().GetPanel("panel"), panel);
  // Box covers 0 to 0.5 and Front 0.25 to 0.75 on both axes, so (0.3, 0.3) lies in both, (0.1,
  // 0.1) in Box alone, and (0.9, 0.1) in neither, which leaves the panel.
  EXPECT_EQ(panel->FindWidgetAt(Vec2(0.3f, 0.3f)), front);  // the later child is in front
  EXPECT_EQ(panel->FindWidgetAt(Vec2(0.1f, 0.1f)), box);
  EXPECT_EQ(panel->FindWidgetAt(Vec2(0.9f, 0.1f)), panel);

  panel->SetIsVisible(false);
  // Hiding the panel does not touch the child's own flag; GetIsActive and IsVisibleInTree take the
  // hidden parent into account, and so does the hit search.
  EXPECT_TRUE(box->GetIsVisible());
  EXPECT_FALSE(box->GetIsActive());
  EXPECT_FALSE(box->IsVisibleInTree());
  EXPECT_EQ(panel->FindWidgetAt(Vec2(0.1f, 0.1f)), nullptr);
}

TEST_F(UITest, FitToRectKeepsTheImageShapeAndNeverMakesNaN) {
  graphics.AddImageFile("ui_img/wide.png", 200, 100);
  graphics.AddImageFile("ui_img/empty.png", 0, 0);
  ui::UIWidget* w = Add(nullptr, "W", Vec2(0, 0), Vec2(0.1f, 0.1f));
  struct Case {
    const char* image;
    Vec2 box;
    Vec2 size;
  };
  // On the 800x600 screen the 200x100 image measures 0.25 by 0.1667. A 0.5 by 0.5 box allows a
  // scale of 2 across and 3 down; the smaller wins and gives 0.5 by 0.333. A 1.0 by 0.1 box allows
  // 4 and 0.6, which gives 0.15 by 0.1. A box or image with a zero side has no usable scale, and
  // the widget keeps its 0.1 by 0.1.
  const Case cases[] = {
      {"ui_img/wide.png", Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f * (100.0f / 600.0f) / (200.0f / 800.0f))},
      {"ui_img/wide.png", Vec2(1.0f, 0.1f), Vec2(0.1f * (200.0f / 800.0f) / (100.0f / 600.0f), 0.1f)},
      {"ui_img/wide.png", Vec2(0.0f, 0.0f), Vec2(0.1f, 0.1f)},
      {"ui_img/wide.png", Vec2(0.0f, 0.5f), Vec2(0.1f, 0.1f)},
      {"ui_img/empty.png", Vec2(0.5f, 0.5f), Vec2(0.1f, 0.1f)},
      {"", Vec2(0.5f, 0.5f), Vec2(0.1f, 0.1f)},
  };
  for (const Case& c : cases) {
    // One widget serves all the cases, so size and image are reset first; otherwise the size or
    // picture of an earlier case could pass for this one's result.
    w->SetSize(Vec2(0.1f, 0.1f));
    w->images[0] = ui::UISprite();
    if (*c.image) w->SetOffImage(c.image);
    w->FitToRect(c.box);
    EXPECT_FALSE(std::isnan(w->GetSize().x) || std::isnan(w->GetSize().y)) << c.image;
    EXPECT_NEAR(w->GetSize().x, c.size.x, 1e-4f) << c.image << " " << c.box.x << "," << c.box.y;
    EXPECT_NEAR(w->GetSize().y, c.size.y, 1e-4f) << c.image << " " << c.box.x << "," << c.box.y;
  }
}

TEST_F(UITest, MaskedHitTestFallsBackToTheNormalImage) {
  // 16x1 image: the left half opaque, the right half clear.
  graphics.AddImageFile("ui_img/half.png", 16, 1).SetAlpha({255, 255, 255, 255, 255, 255, 255, 255});
  // The 16 columns spread over a width of 0.4, so the clear half starts at x = 0.2: the masked
  // checks at 0.05 and 0.35 fall in column 2, opaque, and column 14, clear.
  ui::UIWidget* w = Add(nullptr, "W", Vec2(0.0f, 0.0f), Vec2(0.4f, 0.2f));
  EXPECT_TRUE(w->HitTest(Vec2(0.3f, 0.1f)));  // no mask: the rectangle, edges included
  EXPECT_TRUE(w->HitTest(Vec2(0.4f, 0.2f)));
  EXPECT_FALSE(w->HitTest(Vec2(0.41f, 0.1f)));
  w->useMask = true;
  EXPECT_TRUE(w->HitTest(Vec2(0.3f, 0.1f)));  // UseMask without masks: still the rectangle
  w->SetOffImage("ui_img/half.png");
  w->SetOverImage("ui_img/missing.png");
  w->state = 1;  // hovered, its image has no mask: image 0's mask decides
  EXPECT_TRUE(w->HitTest(Vec2(0.05f, 0.1f)));
  EXPECT_FALSE(w->HitTest(Vec2(0.35f, 0.1f)));
}

TEST_F(UITest, ACloneIsVisibleChildlessUnlinkedAndKeepsScripts) {
  ui::UIWidget* panel = Add(nullptr, "P", Vec2(0.1f, 0.1f), Vec2(1, 1));
  ui::UIWidget* w = Add(panel, "W", Vec2(0.1f, 0.2f), Vec2(0.3f, 0.1f));
  Add(w, "Kid", Vec2(0, 0), Vec2(0.1f, 0.1f));
  // The source is hidden so that the visible copy below proves a reset rather than a copied flag;
  // overMode is set to 2 for the same reason.
  w->SetIsVisible(false);
  w->SetEventScript(ui::kEventLmbRelease, "clicked = 1");
  w->tip = "TipA";
  w->overMode = 2;
  w->text.maxLength = 20;
  std::unique_ptr<ui::UIWidget> copy = w->Clone();
  // Searching backwards from position 0 can match only at the start, so this tests for the prefix.
  EXPECT_EQ(copy->GetName().rfind("Clone_", 0), 0u);
  EXPECT_TRUE(copy->GetIsVisible());
  EXPECT_EQ(copy->ChildCount(), 0u);
  EXPECT_FALSE(copy->IsLinked());
  EXPECT_EQ(panel->ChildCount(), 1u);
  EXPECT_EQ(copy->GetEventScript(ui::kEventLmbRelease), "clicked = 1");
  EXPECT_EQ(copy->tip, "TipA");
  EXPECT_EQ(copy->overMode, 0);
  EXPECT_EQ(copy->text.maxLength, 20);
  // The copy has no link to the panel but keeps the source's absolute place, 0.1 + 0.1 across and
  // 0.1 + 0.2 down.
  ExpectVec(copy->GetPosition(), 0.2f, 0.3f);
  EXPECT_NE(copy->GetHandle(), w->GetHandle());
  // The generated name differs from that of the source, W, which is still a child here, so the
  // panel does not refuse the copy as a duplicate.
  EXPECT_TRUE(panel->AddChild(std::move(copy)));
}

TEST_F(UITest, RenderSkipsTheDragWidgetUnlessForced) {
  graphics.AddImageFile("ui_img/a.png", 8, 8);
  ui::UIWidget* panel = Add(nullptr, "P", Vec2(0, 0), Vec2(1, 1));
  ui::UIWidget* w = Add(panel, "W", Vec2(0.1f, 0.1f), Vec2(0.1f, 0.1f));
  w->SetOffImage("ui_img/a.png");
  ui::UIManager& m = ui::GetUIMan();
  m.Render();
  // Two widgets are counted as drawn but only one image reaches the renderer, because the panel
  // has no picture.
  EXPECT_EQ(graphics.draws.size(), 1u);
  EXPECT_EQ(m.widgetsDrawn, 2);
  EXPECT_EQ(m.panelsDrawn, 1);
  m.SetDragTarget(w, w->GetPosition());
  graphics.ClearRecords();
  EXPECT_FALSE(w->Render(false));
  EXPECT_TRUE(graphics.draws.empty());
  EXPECT_TRUE(w->Render(true));
  EXPECT_EQ(graphics.draws.size(), 1u);
  graphics.ClearRecords();
  m.Render();  // drawn once, last, by the manager
  EXPECT_EQ(graphics.draws.size(), 1u);
  // The manager outlives the test; the fixture sets this flag back to true in TearDown and again
  // in SetUp.
  m.shown = false;
  graphics.ClearRecords();
  m.Render();
  EXPECT_TRUE(graphics.draws.empty());
}

}  // namespace
