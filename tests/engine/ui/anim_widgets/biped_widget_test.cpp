// The biped widget: layout by fixed or fitted scale, on the bottom edge or centred; the lazy layout's
// triggers; pausing, hiding and offsets; images released with the widget.
#include <algorithm>
#include <map>

#include "engine/anim/bones/biped_instance.h"
#include "engine/render/graphics.h"
#include "tests/engine/anim/bones/bones_fixture.h"
#include "tests/engine/ui/anim_widgets/anim_widgets_fixture.h"
#include "tests/support/synthetic_input.h"

namespace anim_widgets_test {
namespace {

using math::Vec2;

constexpr float kFrame = 1.0f / 30.0f;

// A one-bone figure without an image: its extent is its animation box, 0.2 wide and 0.2 tall above
// its feet (in key units: x in screen heights).
const char* BoxFigure() {
  static const char* const kName = "ui_test_box_figure";
  bones::BipedAnimationSet& library = bones::GetBipedAnimations();
  if (!library.Find(kName))
    library.Add(kName,
                bones_test::MakeAnimation(kName, {{"body", "", 1, 1, {{0, 0, 0, true}, {0, 0, 0, true}}}}).release());
  return kName;
}

TEST_F(AnimWidgetsTest, LayoutByScaleSettingAndCentring) {
  const float wide = 0.2f * g_screenAspect;  // the box's width in screen widths
  const struct {
    const char* what;
    float setting;
    bool centred;
    Vec2 size;
    float scale;
    Vec2 pos;
  } cases[] = {
      {"fixed, on the bottom edge", 2.0f, false, Vec2(0.4f, 0.3f), 2.0f, Vec2(0.3f, 0.5f)},
      {"fitted by height", 0.0f, false, Vec2(0.8f, 0.1f), 0.5f, Vec2(0.5f, 0.3f)},
      {"fitted by width", -1.0f, false, Vec2(0.1f, 0.6f), 0.1f / wide, Vec2(0.15f, 0.8f)},
      {"fixed, centred", 1.0f, true, Vec2(0.4f, 0.4f), 1.0f, Vec2(0.3f, 0.2f + (0.2f + 0.4f) * 0.5f)},
      {"fixed 2, centred", 2.0f, true, Vec2(0.4f, 0.6f), 2.0f, Vec2(0.3f, 0.2f + (0.4f + 0.6f) * 0.5f)},
      {"fitted, centred", 0.0f, true, Vec2(0.8f, 0.1f), 0.5f, Vec2(0.5f, 0.2f + (0.1f + 0.1f) * 0.5f)},
  };
  for (const auto& c : cases) {
    ui::UIBipedWidget* w = AddBiped(std::string("B") + std::to_string(&c - cases), Vec2(0.1f, 0.2f), c.size);
    w->StartAnimation(BoxFigure());
    w->SetBipedScale(c.setting);
    w->SetIsCentered(c.centred);
    w->Render(false);
    EXPECT_FALSE(w->IsLayoutDirty()) << c.what;
    EXPECT_NEAR(w->GetBiped().Scale, c.scale, 1e-4f) << c.what;
    EXPECT_NEAR(w->GetBiped().Pos.x, c.pos.x, 1e-4f) << c.what;
    EXPECT_NEAR(w->GetBiped().Pos.y, c.pos.y, 1e-4f) << c.what;
  }
}

TEST_F(AnimWidgetsTest, FiguresWithoutExtentOrRectangleKeepAUsableLayout) {
  // No animation at all: the measured scale stays 1 instead of 0 or infinite.
  ui::UIBipedWidget* none = AddBiped("None", Vec2(0.1f, 0.2f), Vec2(0.4f, 0.3f));
  none->StartAnimation("no_such_figure");
  none->SetBipedScale(0.0f);
  none->Render(false);
  EXPECT_FLOAT_EQ(none->GetBiped().Scale, 1.0f);
  // A centred figure in a rectangle without area keeps its position.
  ui::UIBipedWidget* flat = AddBiped("Flat", Vec2(0.1f, 0.2f), Vec2(0.4f, 0.0f));
  flat->StartAnimation(BoxFigure());
  flat->SetIsCentered(true);
  const Vec2 before = flat->GetBiped().Pos;
  flat->SetBipedScale(0.0f);
  flat->Render(false);
  EXPECT_FLOAT_EQ(flat->GetBiped().Scale, 1.0f);
  EXPECT_FLOAT_EQ(flat->GetBiped().Pos.x, before.x);
  EXPECT_FLOAT_EQ(flat->GetBiped().Pos.y, before.y);
}

// Smallest and largest pixel coordinates over the draws with an islander image.
bool FigureBounds(const testing_support::RecordingGraphics& g, float& l, float& t, float& r, float& b) {
  l = t = 1e9f;
  r = b = -1e9f;
  bool any = false;
  for (const testing_support::RecordedDraw& d : g.draws) {
    if (!d.texture || d.texture->name.find("islander") == std::string::npos) continue;
    float dl, dt, dr, db;
    d.Bounds(dl, dt, dr, db);
    l = std::min(l, dl);
    t = std::min(t, dt);
    r = std::max(r, dr);
    b = std::max(b, db);
    any = true;
  }
  return any;
}

TEST_F(AnimWidgetsTest, TheSampleIslanderIsFittedIntoItsRectangle) {
  // 800 x 600: the rectangle is 160..320 by 120..360 pixels.
  ui::UIBipedWidget* w = AddBiped("Walker", Vec2(0.2f, 0.2f), Vec2(0.2f, 0.4f));
  w->StartAnimation("islander_walk");
  w->SetBipedScale(0.0f);
  ui::UIManager& m = ui::GetUIMan();
  for (int f = 0; f < 16; ++f) {
    m.Tick(kFrame);
    graphics.ClearRecords();
    m.Render();
    float l, t, r, b;
    ASSERT_TRUE(FigureBounds(graphics, l, t, r, b)) << "frame " << f;
    EXPECT_GE(l, 160.0f - 2.0f) << f;
    EXPECT_LE(r, 320.0f + 2.0f) << f;
    EXPECT_GE(t, 120.0f - 2.0f) << f;
    EXPECT_LE(b, 360.0f + 2.0f) << f;
    // Fitted, not merely inside: the figure takes most of the rectangle's height.
    EXPECT_GT(b - t, 0.6f * 240.0f) << f;
  }
}

TEST_F(AnimWidgetsTest, TheLayoutIsRedoneOnlyWhenShownMovedAndTicked) {
  ui::UIBipedWidget* w = AddBiped("W", Vec2(0.1f, 0.2f), Vec2(0.4f, 0.4f));
  w->StartAnimation(BoxFigure());
  w->Render(false);
  ASSERT_FALSE(w->IsLayoutDirty());
  EXPECT_FLOAT_EQ(w->GetBiped().Pos.y, 0.6f);

  w->SetBipedHidden(true);
  w->SetPosition(Vec2(0.3f, 0.3f));
  w->Tick(kFrame);
  w->Render(false);
  EXPECT_FALSE(w->IsLayoutDirty());
  EXPECT_FLOAT_EQ(w->GetBiped().Pos.y, 0.6f);  // not laid out while hidden

  w->SetBipedHidden(false);
  w->Render(false);
  EXPECT_FLOAT_EQ(w->GetBiped().Pos.y, 0.6f);  // shown, but no tick has seen the move yet
  w->Tick(kFrame);
  EXPECT_TRUE(w->IsLayoutDirty());
  w->Render(false);
  EXPECT_FLOAT_EQ(w->GetBiped().Pos.y, 0.7f);
  EXPECT_FLOAT_EQ(w->GetBiped().Pos.x, 0.5f);

  // Scale, centring and a new animation each ask for a new layout; the offset does not.
  const struct {
    const char* what;
    void (*change)(ui::UIBipedWidget*);
    bool dirty;
  } changes[] = {
      {"scale", [](ui::UIBipedWidget* b) { b->SetBipedScale(3.0f); }, true},
      {"centring", [](ui::UIBipedWidget* b) { b->SetIsCentered(false); }, true},
      {"animation", [](ui::UIBipedWidget* b) { b->StartAnimation("islander_idle"); }, true},
      {"offset", [](ui::UIBipedWidget* b) { b->SetBipedOffset(Vec2(0.1f, 0.1f)); }, false},
      {"pause", [](ui::UIBipedWidget* b) { b->SetBipedPaused(true); }, false},
  };
  for (const auto& c : changes) {
    w->Render(false);
    ASSERT_FALSE(w->IsLayoutDirty());
    c.change(w);
    EXPECT_EQ(w->IsLayoutDirty(), c.dirty) << c.what;
  }
}

TEST_F(AnimWidgetsTest, OffsetsPausingAndHidingTheFigure) {
  ui::UIBipedWidget* w = AddBiped("W", Vec2(0.2f, 0.2f), Vec2(0.2f, 0.4f));
  w->StartAnimation("islander_idle");
  ui::UIManager& m = ui::GetUIMan();
  m.Tick(kFrame);
  graphics.ClearRecords();
  m.Render();
  float l0, t0, r0, b0;
  ASSERT_TRUE(FigureBounds(graphics, l0, t0, r0, b0));

  // The offset is subtracted at the next draw: 0.05 of 800 left, 0.1 of 600 up.
  w->SetBipedPaused(true);
  w->SetBipedOffset(Vec2(0.05f, 0.1f));
  graphics.ClearRecords();
  m.Render();
  float l, t, r, b;
  ASSERT_TRUE(FigureBounds(graphics, l, t, r, b));
  EXPECT_NEAR(l, l0 - 40.0f, 0.01f);
  EXPECT_NEAR(b, b0 - 60.0f, 0.01f);

  // Paused: the pose stays, and the figure is still drawn.
  const float time = w->GetBiped().Time;
  for (int f = 0; f < 5; ++f) m.Tick(kFrame);
  EXPECT_FLOAT_EQ(w->GetBiped().Time, time);
  graphics.ClearRecords();
  m.Render();
  EXPECT_TRUE(FigureBounds(graphics, l, t, r, b));

  // Hidden by its own flag: not drawn; hidden as a widget: not advanced either.
  w->SetBipedPaused(false);
  w->SetBipedHidden(true);
  m.Tick(kFrame);
  EXPECT_GT(w->GetBiped().Time, time);
  graphics.ClearRecords();
  m.Render();
  EXPECT_FALSE(FigureBounds(graphics, l, t, r, b));
  const float shownTime = w->GetBiped().Time;
  w->SetIsVisible(false);
  m.Tick(kFrame);
  EXPECT_FLOAT_EQ(w->GetBiped().Time, shownTime);
}

// Images that count themselves, to see the figure's go.
class CountedImage : public Image {
 public:
  CountedImage() { ++live; }
  ~CountedImage() override { --live; }
  static int live;
};
int CountedImage::live = 0;

class CountingGraphics : public testing_support::RecordingGraphics {
 public:
  CountingGraphics() : RecordingGraphics(800, 600) {}
  std::unique_ptr<Image> LoadImage(const std::string& fileName) override {
    std::unique_ptr<Image> plain = RecordingGraphics::LoadImage(fileName);
    if (!plain) return nullptr;
    auto counted = std::make_unique<CountedImage>();
    counted->name = plain->name;
    counted->SetSurface(plain->GetSurface());
    counted->width = plain->width;
    counted->height = plain->height;
    return counted;
  }
};

TEST_F(AnimWidgetsTest, TheFiguresImagesGoWithTheWidget) {
  CountingGraphics counting;
  for (const char* part : {"arm", "leg", "head", "torso"})
    counting.AddImageFile(std::string("anim/img/islander_") + part + ".png", 16, 16);
  ui::UIBipedWidget* w = AddBiped("W", Vec2(0.2f, 0.2f), Vec2(0.2f, 0.4f));
  w->StartAnimation("islander_walk");
  ui::GetUIMan().Tick(kFrame);
  ui::GetUIMan().Render();
  EXPECT_EQ(CountedImage::live, 6);  // a sprite per bone
  ASSERT_TRUE(w->GetParent()->DeleteChild(w));
  EXPECT_EQ(CountedImage::live, 6);  // kept until the safe point
  ui::GetUIMan().Tick(kFrame);
  EXPECT_EQ(CountedImage::live, 0);
}

TEST_F(AnimWidgetsTest, ABipedWidgetWhoseClickScriptDeletesItsPanel) {
  ui::UIWidget* panel = Panel("walker.ui", R"PANEL(
Panel = { Name = "Walk", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {
  { Name = "Walker", Type = "biped", Pos = { 0.1, 0.1 }, Size = { 0.2, 0.4 }, Biped = "islander_walk", BipedScale = 0,
    lmb_release = "GetUIMan():RemovePanel(GetUIMan():GetPanel('Walk')); after = 'ran'" },
} }
)PANEL");
  ASSERT_NE(panel, nullptr);
  const ui::WidgetHandle walker = panel->GetWidgetByName("Walker")->GetHandle();
  ui::UIManager& m = ui::GetUIMan();
  for (int f = 0; f < 3; ++f) {
    m.Tick(kFrame);
    m.Render();
  }
  testing_support::Click(Vec2(0.2f, 0.3f));
  EXPECT_EQ(String("after"), "ran");
  EXPECT_EQ(ui::ResolveWidget(walker), nullptr);
  for (int f = 0; f < 3; ++f) {
    m.Tick(kFrame);
    m.Render();
  }
  EXPECT_EQ(m.PanelCount(), 0u);
  EXPECT_EQ(ui::LiveWidgetCount(), baseline);
}

TEST_F(AnimWidgetsTest, AClonedBipedWidgetPlaysTheSameAnimationWithTheSameSettings) {
  ui::UIBipedWidget* w = AddBiped("W", Vec2(0.2f, 0.2f), Vec2(0.2f, 0.4f));
  w->StartAnimation("islander_walk");
  w->SetBipedOffset(Vec2(0.01f, 0.02f));
  w->SetBipedScale(-1.0f);
  w->SetIsCentered(true);
  w->SetBipedHidden(true);
  w->SetBipedPaused(true);
  std::unique_ptr<ui::UIWidget> copy = w->Clone();
  auto* clone = dynamic_cast<ui::UIBipedWidget*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetTypeNumber(), ui::kTypeBiped);
  EXPECT_EQ(clone->GetBiped().AnimationName, "islander_walk");
  EXPECT_NE(clone->GetBiped().Animation, nullptr);
  EXPECT_FLOAT_EQ(clone->GetBipedOffset().y, 0.02f);
  EXPECT_FLOAT_EQ(clone->GetBipedScale(), -1.0f);
  EXPECT_TRUE(clone->GetIsCentered());
  EXPECT_TRUE(clone->GetBipedHidden());
  EXPECT_TRUE(clone->GetBipedPaused());
}

}  // namespace
}  // namespace anim_widgets_test
