// The progress bar: its value, the clipping and fading of the full image for each kind of bar,
// and its panel keys.
#include <cmath>
#include <limits>

#include "engine/ui/widgets/ui_progress.h"
#include "tests/engine/ui/controls/controls_fixture.h"

namespace {

using math::Vec2;
using ui::UIProgress;
using ui_test::ControlsTest;

// Loads bars from short panel texts and judges them by the draws the recording renderer received,
// by their fields, or by the text they save. Bar() supplies the common keys and a test adds its
// own; the two images have different textures, which is how a draw is matched to the full or the
// empty part. Tests that load one bar per case clear the UI manager first, because Draw() renders
// every panel still loaded.
class ProgressTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    graphics.AddImageFile("ui_img/bar_full.png", 64, 8);
    graphics.AddImageFile("ui_img/bar_empty.png", 64, 8);
  }
  // A bar covering pixels 200..600 by 150..450 of the 800x600 screen.
  UIProgress* Bar(const std::string& keys) {
    // The extra keys come last, after a comma; with none given the table just ends in a trailing
    // comma, which Lua accepts.
    ui::UIWidget* p = Panel("bar.ui",
                            "Panel = { Name = 'Bar', Type = 'progress', Pos = { 0.25, 0.25 }, "
                            "Size = { 0.5, 0.5 }, ProgressFull = 'ui_img/bar_full.png', "
                            "ProgressEmpty = 'ui_img/bar_empty.png', " +
                                keys + " }\n");
    // Null when the panel did not load or is of another type, so callers assert on the result
    // before using it.
    return dynamic_cast<UIProgress*>(p);
  }
};

TEST_F(ProgressTest, TheValueIsKeptBetweenZeroAndOne) {
  UIProgress* bar = Bar("");
  ASSERT_NE(bar, nullptr);
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    // NaN compares false with both bounds, so a clamp made of plain comparisons could let it
    // through; it must become 0. The infinities go to the nearer end.
    float in, out;
  } cases[] = {{0.4f, 0.4f}, {1.5f, 1.0f}, {-0.2f, 0.0f}, {inf, 1.0f}, {-inf, 0.0f}, {std::nanf(""), 0.0f}};
  for (const auto& c : cases) {
    bar->SetProgress(c.in);
    EXPECT_EQ(bar->GetProgress(), c.out) << c.in;
  }
  // A file's value goes through the same clamp, NaN included.
  Panel("nan.ui", "Panel = { Name = 'Nan', Type = 'progress', Progress = 0/0 }\n");
  auto* nan = dynamic_cast<UIProgress*>(ui::GetUIMan().GetPanel("Nan"));
  ASSERT_NE(nan, nullptr);
  EXPECT_EQ(nan->GetProgress(), 0.0f);
  nan->Render(false);  // and draws without trouble
}

TEST_F(ProgressTest, TheFullImageIsClippedByKindFlipAndValue) {
  // Pixel edges of the full image's draw (texture centre offset of half a pixel included), and the
  // texture's horizontal or vertical extent; none when nothing is drawn.
  struct Case {
    const char* keys;
    float progress;
    // When false, the edges and uvEnd below are unused zeros.
    bool drawn;
    float left, top, right, bottom;
    float uvEnd;  // u of the right edge (horizontal) or v of the top edge (vertical)
  };
  // The bar is 400 by 300 pixels. A 'horz' bar at 0.25 ends at 200 + 100 = 300, or 299.5 after the
  // half-pixel offset; flipped, it shows 1 - 0.25 and ends at 499.5. A 'vert' bar keeps its bottom
  // edge and moves its top down as the value grows: 150 + 75 = 225 gives 224.5, so it is whole at
  // 0 and gone at 1. A plain 'fade' is not clipped at all.
  const Case cases[] = {
      {"ProgressType = 'horz'", 0.25f, true, 199.5f, 149.5f, 299.5f, 449.5f, 0.25f},
      {"ProgressType = 'horz', Flipped = true", 0.25f, true, 199.5f, 149.5f, 499.5f, 449.5f, 0.75f},
      {"ProgressType = 'horz'", 0.0f, false, 0, 0, 0, 0, 0},
      {"ProgressType = 'horz'", 1.0f, true, 199.5f, 149.5f, 599.5f, 449.5f, 1.0f},
      {"ProgressType = 'vert'", 0.0f, true, 199.5f, 149.5f, 599.5f, 449.5f, 0.0f},
      {"ProgressType = 'vert'", 0.25f, true, 199.5f, 224.5f, 599.5f, 449.5f, 0.25f},
      {"ProgressType = 'vert'", 1.0f, false, 0, 0, 0, 0, 0},
      {"ProgressType = 'vert', Flipped = 1", 0.25f, true, 199.5f, 374.5f, 599.5f, 449.5f, 0.75f},
      {"ProgressType = 'fade_horz'", 0.5f, true, 199.5f, 149.5f, 399.5f, 449.5f, 0.5f},
      {"ProgressType = 'fade_vert'", 0.5f, true, 199.5f, 299.5f, 599.5f, 449.5f, 0.5f},
      {"ProgressType = 'fade'", 0.25f, true, 199.5f, 149.5f, 599.5f, 449.5f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " at " + std::to_string(c.progress));
    // A bar left from the previous case would add its own draws and upset the counts below.
    ui::GetUIMan().Clear();
    UIProgress* bar = Bar(c.keys);
    ASSERT_NE(bar, nullptr);
    bar->SetProgress(c.progress);
    Draw();
    // The empty image is always drawn whole, and first.
    const auto empty = DrawsOf(bar->images[UIProgress::kEmptyImage]);
    ASSERT_EQ(empty.size(), 1u);
    const auto full = DrawsOf(bar->images[UIProgress::kFullImage]);
    ASSERT_EQ(full.size(), c.drawn ? 1u : 0u);
    // There is no draw to measure, and full[0] would be out of range.
    if (!c.drawn) continue;
    float l, t, r, b;
    full[0].Bounds(l, t, r, b);
    EXPECT_NEAR(l, c.left, 0.01f);
    EXPECT_NEAR(t, c.top, 0.01f);
    EXPECT_NEAR(r, c.right, 0.01f);
    EXPECT_NEAR(b, c.bottom, 0.01f);
    const bool vertical = bar->progressType == UIProgress::kVert || bar->progressType == UIProgress::kFadeVert;
    // The search starts from the opposite end of the texture: the smallest v is the top edge, the
    // largest u the right edge. For 'vert' at 0.25 the v values run from 0.25 to 1, so the minimum
    // gives 0.25.
    float extent = vertical ? 1.0f : 0.0f;
    for (const ScreenVertex& v : full[0].vertices) extent = vertical ? std::min(extent, v.v) : std::max(extent, v.u);
    EXPECT_NEAR(extent, c.uvEnd, 1e-4f);
    // The full image lies over the empty one.
    EXPECT_EQ(graphics.draws.front().texture, bar->images[UIProgress::kEmptyImage].GetImage());
    EXPECT_EQ(graphics.draws.back().texture, bar->images[UIProgress::kFullImage].GetImage());
  }
}

TEST_F(ProgressTest, FadeBarsScaleTheFullImagesAlpha) {
  const struct {
    const char* keys;
    float progress;
    // As 0xAARRGGBB. Half of 255 is 127.5, cut to 127 = 0x7F; with the fade flipped, a value of 1
    // leaves alpha 0.
    uint32_t colour;
  } cases[] = {
      {"ProgressType = 'fade', Color = { 0, 1, 0, 1 }", 0.5f, 0x7F00FF00u},
      {"ProgressType = 'fade', Color = { 0, 1, 0, 1 }, FlipFade = true", 1.0f, 0x0000FF00u},
      // FlipFade left out follows Flipped.
      {"ProgressType = 'fade', Color = { 0, 1, 0, 1 }, Flipped = true", 1.0f, 0x0000FF00u},
      {"ProgressType = 'fade', Color = { 0, 1, 0, 1 }, Flipped = true, FlipFade = false", 1.0f, 0xFF00FF00u},
      // Bars that only clip keep the full colour.
      {"ProgressType = 'horz', Color = { 0, 1, 0, 1 }", 0.5f, 0xFF00FF00u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ui::GetUIMan().Clear();
    UIProgress* bar = Bar(c.keys);
    ASSERT_NE(bar, nullptr);
    bar->SetProgress(c.progress);
    Draw();
    const auto full = DrawsOf(bar->images[UIProgress::kFullImage]);
    // A fully faded image is still submitted, as one draw with alpha 0.
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].vertices[0].color, c.colour);
    const auto empty = DrawsOf(bar->images[UIProgress::kEmptyImage]);
    ASSERT_EQ(empty.size(), 1u);
    // Fading touches only the full image; the empty one keeps its opaque green.
    EXPECT_EQ(empty[0].vertices[0].color, 0xFF00FF00u);
  }
}

TEST_F(ProgressTest, SetColorResetsBothTints) {
  UIProgress* bar = Bar("Color = { 1, 0, 0, 1 }");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->fullColour, 0xFFFF0000u);
  // Makes the two tints differ, so the checks show that SetColor overwrites both.
  bar->emptyColour = 0x12345678u;
  bar->SetColor(0.0f, 0.0f, 1.0f, 1.0f);
  EXPECT_EQ(bar->fullColour, 0xFF0000FFu);
  EXPECT_EQ(bar->emptyColour, 0xFF0000FFu);
}

// Names match in any letter case and an unknown one falls back to 'horz'. HorizProgress counts
// only when ProgressType is absent, and with neither key the bar is vertical.
TEST_F(ProgressTest, TheKindComesFromItsNameOrFromHorizProgress) {
  const struct {
    const char* keys;
    int32_t kind;
  } cases[] = {
      {"ProgressType = 'VERT'", UIProgress::kVert},
      {"ProgressType = 'Fade_Horz'", UIProgress::kFadeHorz},
      {"ProgressType = 'diagonal'", UIProgress::kHorz},
      {"", UIProgress::kVert},
      {"HorizProgress = true", UIProgress::kHorz},
      {"HorizProgress = 1", UIProgress::kHorz},
      {"ProgressType = 'fade', HorizProgress = true", UIProgress::kFade},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ui::GetUIMan().Clear();
    UIProgress* bar = Bar(c.keys);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->progressType, c.kind);
  }
  EXPECT_STREQ(UIProgress::ProgressTypeName(4), "fade_vert");
  // Numbers outside the known kinds, negative ones included, give the name of the fallback kind.
  EXPECT_STREQ(UIProgress::ProgressTypeName(9), "horz");
  EXPECT_STREQ(UIProgress::ProgressTypeName(-1), "horz");
}

TEST_F(ProgressTest, KeysSurviveSavingAndLoading) {
  UIProgress* fade = Bar("ProgressType = 'fade', Progress = 0.375, Flipped = true, FlipFade = false");
  ASSERT_NE(fade, nullptr);
  const std::string text = SaveText(fade, "ui/fade.ui");
  // Flags are saved as 0 or 1 and the value with six decimals. HorizProgress is written beside
  // ProgressType, and is 0 here because the kind is not 'horz'.
  for (const char* line :
       {"ProgressEmpty = \"ui_img/bar_empty.png\"", "ProgressFull = \"ui_img/bar_full.png\"", "Progress = 0.375000",
        "HorizProgress = 0", "ProgressType = \"fade\"", "Flipped = 1", "FlipFade = 0"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // This removes the panel and loads a new one in its place, so the old pointer must not be used
  // afterwards and the bar is looked up again by name.
  ExpectRoundTrip(fade);
  auto* loaded = dynamic_cast<UIProgress*>(ui::GetUIMan().GetPanel("Bar"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->progressType, UIProgress::kFade);
  EXPECT_FLOAT_EQ(loaded->GetProgress(), 0.375f);
  EXPECT_TRUE(loaded->flipped);
  EXPECT_FALSE(loaded->flipFade);

  ui::GetUIMan().Clear();
  UIProgress* horz = Bar("ProgressType = 'horz', Flipped = true");
  ASSERT_NE(horz, nullptr);
  const std::string horzText = SaveText(horz, "ui/horz.ui");
  EXPECT_NE(horzText.find("HorizProgress = 1"), std::string::npos) << horzText;
  // A FlipFade that was never given is not written, so the reloaded bar still takes it from
  // Flipped.
  EXPECT_EQ(horzText.find("FlipFade"), std::string::npos) << horzText;
  ExpectRoundTrip(horz);

  // A bar without images writes no image keys.
  ui::GetUIMan().Clear();
  ui::UIWidget* bare = Panel("bare.ui", "Panel = { Name = 'Bare', Type = 'progress' }\n");
  const std::string bareText = SaveText(bare, "ui/bare_saved.ui");
  EXPECT_EQ(bareText.find("ProgressFull"), std::string::npos) << bareText;
  EXPECT_EQ(bareText.find("ProgressEmpty"), std::string::npos) << bareText;
}

TEST_F(ProgressTest, ACloneKeepsTheBarsSettings) {
  // Flipped and FlipFade differ on purpose: a clone that lost FlipFade and fell back to Flipped
  // would be noticed.
  UIProgress* bar = Bar("ProgressType = 'fade_vert', Progress = 0.5, Flipped = true, FlipFade = false");
  ASSERT_NE(bar, nullptr);
  // The copy belongs to this pointer, not to the UI manager, and goes away with the test.
  std::unique_ptr<ui::UIWidget> copy = bar->Clone();
  auto* clone = dynamic_cast<UIProgress*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->progressType, UIProgress::kFadeVert);
  EXPECT_EQ(clone->GetProgress(), 0.5f);
  EXPECT_TRUE(clone->flipped);
  EXPECT_FALSE(clone->flipFade);
  EXPECT_EQ(clone->fullColour, bar->fullColour);
  EXPECT_TRUE(clone->images[UIProgress::kFullImage].HasImage());
}

}  // namespace
