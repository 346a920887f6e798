// Both sliders: the value follows held, dragged and dropped pointers along the slider's axis,
// each change fires slider_change, the icon sits where the value says, and the panel keys.
#include <cmath>
#include <string>

#include "engine/ui/widgets/ui_verslider.h"
#include "tests/engine/ui/controls/controls_fixture.h"
#include "tests/support/synthetic_input.h"

namespace {

using math::Vec2;
using ui_test::ControlsTest;

// One slider kind: its keyword, and a point at a fraction along its axis (0 and 1 are the edges)
// and at a fraction across it.
struct Axis {
  const char* keyword;
  bool vertical;
  Vec2 At(float along, float across = 0.5f) const {
    // The slider covers 0.25..0.75 along its axis and 0.4..0.5 across it.
    const float a = 0.25f + 0.5f * along, c = 0.4f + 0.1f * across;
    return vertical ? Vec2(c, a) : Vec2(a, c);
  }
  std::string Size() const { return vertical ? "{ 0.1, 0.5 }" : "{ 0.5, 0.1 }"; }
  std::string Pos() const { return vertical ? "{ 0.4, 0.25 }" : "{ 0.25, 0.4 }"; }
};
const Axis kAxes[] = {{"slider", false}, {"verslider", true}};

class SliderTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    graphics.AddImageFile("ui_img/thumb.png", 16, 16);
  }
  ui::UISliderBase* Slider(const Axis& axis, const std::string& keys = "") {
    ui::GetUIMan().Clear();
    ui::UIWidget* panel = Panel("slider.ui",
                                "Panel = { Name = 'P', Size = { 1, 1 }, Children = {\n"
                                "  { Name = 'S', Type = '" +
                                    std::string(axis.keyword) + "', Pos = " + axis.Pos() + ", Size = " + axis.Size() +
                                    ", SliderIcon = 'ui_img/thumb.png', "
                                    "slider_change = \"log = (log or '') .. 'c'\", "
                                    "lmb_release = \"log = (log or '') .. 'r'\", " +
                                    keys + " },\n} }\n");
    EXPECT_NE(panel, nullptr);
    Run("log = nil");
    return panel ? dynamic_cast<ui::UISliderBase*>(panel->GetWidgetByName("S")) : nullptr;
  }
  std::string Log() { return IsNil("log") ? std::string() : String("log"); }
};

TEST_F(SliderTest, AHeldPressSetsTheValueFromThePointer) {
  for (const Axis& axis : kAxes) {
    SCOPED_TRACE(axis.keyword);
    ui::UISliderBase* s = Slider(axis);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetTypeNumber(), axis.vertical ? ui::kTypeVerSlider : ui::kTypeSlider);
    const struct { float along, value; } cases[] = {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.25f, 0.25f}, {0.6f, 0.6f}};
    for (const auto& c : cases) {
      MoveTo(axis.At(c.along));
      Press();
      Frame();
      EXPECT_NEAR(s->GetSlider(), c.value, 1e-6f) << c.along;
      Release();
      Frame();
    }
    // A change at the press and per held frame; the release over it fires its own event.
    EXPECT_EQ(Log(), "ccrccrccrccr");

    // A press released before the next frame moves it as a held one does.
    Run("log = nil");
    testing_support::Click(axis.At(0.9f));
    EXPECT_NEAR(s->GetSlider(), 0.9f, 1e-6f);
    EXPECT_EQ(Log(), "cr");
    testing_support::Click(axis.At(0.6f));

    // Held beside it: nothing.
    Run("log = nil");
    MoveTo(axis.At(0.5f, 3.0f));
    Press();
    Frame();
    Release();
    Frame();
    EXPECT_NEAR(s->GetSlider(), 0.6f, 1e-6f);
    EXPECT_EQ(Log(), "");

    // Inactive: nothing.
    s->SetIsActive(false);
    MoveTo(axis.At(0.1f));
    Press();
    Frame();
    Release();
    Frame();
    EXPECT_NEAR(s->GetSlider(), 0.6f, 1e-6f);
  }
}

TEST_F(SliderTest, ADragFollowsThePointerOnlyWhenItBeganOnTheSlider) {
  for (const Axis& axis : kAxes) {
    SCOPED_TRACE(axis.keyword);
    ui::UISliderBase* s = Slider(axis, "SliderValue = 0.5");
    ASSERT_NE(s, nullptr);
    ui::UIManager& m = ui::GetUIMan();
    // Begun beside it and moved onto it: no change.
    m.OnDrag(axis.At(0.5f, 3.0f), axis.At(0.2f));
    EXPECT_EQ(s->GetSlider(), 0.5f);
    EXPECT_EQ(Log(), "");

    // Begun on it, through the mouse manager: follows, past the end too (clamped), and the drop
    // beside it sets the value once more, then fires the release.
    MoveTo(axis.At(0.5f));
    Press();
    Frame();
    MoveTo(axis.At(0.3f));
    Frame();
    MoveTo(axis.At(0.1f, 4.0f));
    Frame();
    EXPECT_NEAR(s->GetSlider(), 0.1f, 1e-5f);
    MoveTo(axis.At(-0.5f, 4.0f));
    Frame();
    EXPECT_EQ(s->GetSlider(), 0.0f);
    MoveTo(axis.At(0.8f, 4.0f));
    Frame();
    Run("log = nil");
    Release();
    Frame();
    EXPECT_NEAR(s->GetSlider(), 0.8f, 1e-5f);
    EXPECT_EQ(Log(), "cr");

    // A whole drag between two frames, as on a slow machine: the value follows each move and
    // ends where the pointer was released.
    Run("log = nil");
    MoveTo(axis.At(0.2f));
    Press();
    for (float along : {0.3f, 0.5f, 0.7f, 0.9f}) MoveTo(axis.At(along, 2.0f));
    Release();
    EXPECT_NEAR(s->GetSlider(), 0.9f, 1e-5f);
    EXPECT_EQ(Log(), "ccccccr");  // the press, four moves, the drop and its release
    Frame();
    EXPECT_NEAR(s->GetSlider(), 0.9f, 1e-5f);
  }
}

TEST_F(SliderTest, TheIconCentreSitsOnTheValuesPlace) {
  for (const Axis& axis : kAxes) {
    SCOPED_TRACE(axis.keyword);
    ui::UISliderBase* s = Slider(axis);
    ASSERT_NE(s, nullptr);
    // The icon image's own size: 16 pixels of the 800x600 screen.
    EXPECT_NEAR(s->iconSize.x, 16.0f / 800.0f, 1e-6f);
    EXPECT_NEAR(s->iconSize.y, 16.0f / 600.0f, 1e-6f);
    for (float value : {0.0f, 1.0f, 0.5f}) {
      s->SetSlider(value);
      Draw();
      const auto icon = DrawsOf(s->images[ui::UISliderBase::kIconImage]);
      ASSERT_EQ(icon.size(), 1u);
      float l, t, r, b;
      icon[0].Bounds(l, t, r, b);
      const Vec2 centre = axis.At(value);
      EXPECT_NEAR((l + r) / 2.0f, centre.x * 800.0f - 0.5f, 0.01f) << value;
      EXPECT_NEAR((t + b) / 2.0f, centre.y * 600.0f - 0.5f, 0.01f) << value;
      EXPECT_NEAR(r - l, 16.0f, 0.01f);
    }
    // Drawn over the slider's own image: the icon comes last.
    EXPECT_EQ(graphics.draws.back().texture, s->images[ui::UISliderBase::kIconImage].GetImage());
  }
}

TEST_F(SliderTest, ScriptsAndFilesCannotPushTheValueOutOfRange) {
  for (const Axis& axis : kAxes) {
    SCOPED_TRACE(axis.keyword);
    ui::UISliderBase* s = Slider(axis, "SliderValue = 0/0");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetSlider(), 0.0f);
    const struct {
      float in, out;
    } cases[] = {{1.5f, 1.0f}, {-1.0f, 0.0f}, {0.3f, 0.3f}, {std::nanf(""), 0.0f}, {INFINITY, 1.0f}};
    for (const auto& c : cases) {
      s->SetSlider(c.in);
      EXPECT_EQ(s->GetSlider(), c.out) << c.in;
    }
    EXPECT_EQ(Log(), "");  // setting the value fires nothing
    EXPECT_EQ(Slider(axis, "SliderValue = 1/0")->GetSlider(), 1.0f);
  }
}

TEST_F(SliderTest, ASliderWithoutExtentTakesZeroInsteadOfNaN) {
  ui::UIWidget* panel = Panel("flat.ui",
                              "Panel = { Name = 'Flat', Size = { 1, 1 }, Children = {\n"
                              "  { Name = 'H', Type = 'slider', Pos = { 0.25, 0.4 }, Size = { 0, 0.1 } },\n"
                              "  { Name = 'V', Type = 'verslider', Pos = { 0.6, 0.4 }, Size = { 0.1, 0 } },\n"
                              "} }\n");
  ASSERT_NE(panel, nullptr);
  auto* h = dynamic_cast<ui::UISliderBase*>(panel->GetWidgetByName("H"));
  auto* v = dynamic_cast<ui::UISliderBase*>(panel->GetWidgetByName("V"));
  ASSERT_NE(h, nullptr);
  ASSERT_NE(v, nullptr);
  h->SetSlider(0.5f);
  v->SetSlider(0.5f);
  EXPECT_FALSE(h->OnButtonHeld(Vec2(0.25f, 0.45f), false));
  EXPECT_FALSE(v->OnButtonHeld(Vec2(0.65f, 0.4f), false));
  EXPECT_EQ(h->GetSlider(), 0.0f);
  EXPECT_EQ(v->GetSlider(), 0.0f);
}

TEST_F(SliderTest, KeysSurviveSavingAndTheIconSizeComesFromTheImage) {
  for (const Axis& axis : kAxes) {
    SCOPED_TRACE(axis.keyword);
    ui::UISliderBase* s = Slider(axis, "SliderValue = 0.25");
    ASSERT_NE(s, nullptr);
    ui::UIWidget* panel = s->GetRoot();
    ExpectRoundTrip(panel);
    s = dynamic_cast<ui::UISliderBase*>(ui::GetUIMan().GetWidget("S"));
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->GetSlider(), 0.25f);
    EXPECT_EQ(s->GetTypeNumber(), axis.vertical ? ui::kTypeVerSlider : ui::kTypeSlider);

    // A changed icon size is saved but not read back.
    s->SetSliderSize(Vec2(0.2f, 0.2f));
    const std::string text = SaveText(s->GetRoot(), "ui/sized.ui");
    EXPECT_NE(text.find("SliderSize = { 0.200000, 0.200000 }"), std::string::npos) << text;
    EXPECT_NE(text.find("SliderIcon = \"ui_img/thumb.png\""), std::string::npos) << text;
    EXPECT_NE(text.find("SliderValue = 0.250000"), std::string::npos) << text;
    ui::GetUIMan().Clear();
    ui::UIWidget* reloaded = ui::GetUIMan().AddPanel("ui/sized.ui");
    ASSERT_NE(reloaded, nullptr);
    auto* again = dynamic_cast<ui::UISliderBase*>(reloaded->GetWidgetByName("S"));
    ASSERT_NE(again, nullptr);
    EXPECT_NEAR(again->iconSize.x, 16.0f / 800.0f, 1e-6f);
  }
  // Without an icon: no icon size, no icon key, nothing drawn for it.
  ui::GetUIMan().Clear();
  ui::UIWidget* bare = Panel("bare.ui", "Panel = { Name = 'Bare', Type = 'slider', SliderValue = 0.5 }\n");
  auto* s = dynamic_cast<ui::UISlider*>(bare);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->iconSize.x, 0.0f);
  EXPECT_EQ(s->iconSize.y, 0.0f);
  Draw();
  EXPECT_TRUE(graphics.draws.empty());
  EXPECT_EQ(SaveText(bare, "ui/bare_saved.ui").find("SliderIcon"), std::string::npos);
}

TEST_F(SliderTest, ClonesKeepTheirKindValueAndIconSize) {
  for (const Axis& axis : kAxes) {
    SCOPED_TRACE(axis.keyword);
    ui::UISliderBase* s = Slider(axis, "SliderValue = 0.75");
    ASSERT_NE(s, nullptr);
    s->SetSliderSize(Vec2(0.05f, 0.06f));
    std::unique_ptr<ui::UIWidget> copy = s->Clone();
    auto* clone = dynamic_cast<ui::UISliderBase*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetTypeNumber(), s->GetTypeNumber());
    EXPECT_EQ(clone->GetSlider(), 0.75f);
    EXPECT_EQ(clone->iconSize.y, 0.06f);
    EXPECT_EQ(dynamic_cast<ui::UIVerSlider*>(clone) != nullptr, axis.vertical);
  }
}

}  // namespace
