// Skins: the skin file, size snapping to the cell grid, nine-slice drawing and references.
#include "engine/sprites/ui_skin.h"
#include "tests/engine/sprites/sprite_fixture.h"

namespace sprite_test {
namespace {

using ui::UISkinData;
using ui::UISkinElement;

// Loads a small skin file into the shared skin table and checks how its records measure, snap and
// draw. The fixture registers the images, writes the skin file and loads it; tests then find a
// record by name, or hold a UISkinElement that refers to one, and compare what reaches the
// recording Graphics. Recorded draws pile up until ClearRecords, so a test clears them before
// counting. Sizes are fractions of an 800 x 600 screen, so a 16-pixel slice is 16/800 wide and
// 16/600 high.
constexpr float kCellW = 16.0f / 800.0f, kCellH = 16.0f / 600.0f;

class SkinTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    // The names run row by row from the top left, the order of the slice indices in the tests: 0
    // is the top left, 4 the centre, 8 the bottom right.
    for (const char* slice : {"tl", "tc", "tr", "cl", "cc", "cr", "bl", "bc", "br"})
      gfx().AddImageFile(std::string("ui/frame_") + slice + ".png", 16, 16);
    gfx().AddImageFile("ui/over_tl.png", 16, 16);
    gfx().AddImageFile("ui/plate.png", 64, 32);
    // Five entries for five situations: a full nine-slice frame, one whole image, a skin with
    // clamping off, a name repeated in another case, and a first state without a top-left slice.
    WriteFile("ui/skins.skin", R"(
Skin = {
  { Name = "Frame",
    MouseOff = { TL = "ui/frame_tl.png", TC = "ui/frame_tc.png", TR = "ui/frame_tr.png",
                 CL = "ui/frame_cl.png", CC = "ui/frame_cc.png", CR = "ui/frame_cr.png",
                 BL = "ui/frame_bl.png", BC = "ui/frame_bc.png", BR = "ui/frame_br.png" } },
  { Name = "Plate", MouseOff = "ui/plate.png", MouseClick = "ui/plate.png", ClampSize = true },
  { Name = "Loose", MouseOff = { TL = "ui/frame_tl.png" }, ClampSize = false },
  { Name = "frame", MouseOff = "ui/plate.png" },
  { Name = "Holes", MouseOff = { CC = "ui/frame_cc.png" }, MouseOver = { TL = "ui/over_tl.png" } },
}
)");
    // A fatal failure here keeps the test body from running, so the bodies may count on a filled
    // table.
    ASSERT_TRUE(ui::LoadSkins("ui/skins.skin"));
  }
  // The record belongs to the table and dies when the skins are loaded again, so look it up anew
  // after a reload instead of keeping the pointer.
  UISkinData* Skin(const char* name) { return ui::GetSkinSet().Find(name); }
};

TEST_F(SkinTest, SkinFileStatesAndDuplicates) {
  UISkinData* frame = Skin("FRAME");
  ASSERT_NE(frame, nullptr);
  EXPECT_FALSE(frame->states[0].wholeImage);  // the first "frame" counts, not the later one
  EXPECT_TRUE(frame->states[0].slices[8].HasImage());
  // State 1 is "MouseOver", which this skin leaves out; its slices stay empty in the record, and
  // the fallback to state 0 happens at drawing.
  EXPECT_FALSE(frame->states[1].slices[0].HasImage());
  UISkinData* plate = Skin("Plate");
  ASSERT_NE(plate, nullptr);
  EXPECT_TRUE(plate->states[0].wholeImage);
  // A whole image counts as one cell: 64 of 800 pixels, or 0.08.
  EXPECT_FLOAT_EQ(plate->GetCellSize(0).x, 64.0f / 800.0f);
  EXPECT_FLOAT_EQ(frame->GetCellSize(0).y, kCellH);
  EXPECT_FALSE(Skin("Loose")->clampSize);
  // "Frame" and "frame" are one name, so five entries leave four records.
  EXPECT_EQ(ui::GetSkinSet().Count(), 4u);

  // A failed load empties the table too, so frame and plate, found earlier, must not be used past
  // this line.
  EXPECT_FALSE(ui::LoadSkins("ui/none.skin"));
  EXPECT_TRUE(log().Contains("Unable to load UI theme ui/none.skin!"));
  EXPECT_EQ(ui::GetSkinSet().Count(), 0u);
}

struct SnapCase {
  const char* skin;
  math::Vec2 requested;
  math::Vec2 expected;
};

TEST_F(SkinTest, SnapSizeToTheCellGrid) {
  // Part cells round up: 2.5 cells become 3 and 4.2 become 5. The plate takes its image's size
  // when none is asked for but keeps any other size, though 0.3 is 3.75 plates wide.
  const SnapCase cases[] = {
      {"Frame", {0.0f, 0.0f}, {3 * kCellW, 3 * kCellH}},  // no size: three cells
      {"Frame", {2.5f * kCellW, 4.2f * kCellH}, {3 * kCellW, 5 * kCellH}},
      // Exactly two cells with a float error (here 1/200 pixel) stays two.
      {"Frame", {2 * kCellW + 0.005f / 800, 2 * kCellH + 0.005f / 600}, {2 * kCellW, 2 * kCellH}},
      {"Plate", {0.0f, 0.0f}, {64.0f / 800, 32.0f / 600}},
      {"Plate", {0.3f, 0.2f}, {0.3f, 0.2f}},
      {"Loose", {0.123f, 0.2f}, {0.123f, 0.2f}},
      // An empty top-left slice has no cell to count in: the size stays, no NaN.
      {"Holes", {0.3f, 0.2f}, {0.3f, 0.2f}},
  };
  for (const SnapCase& c : cases) {
    SCOPED_TRACE(c.skin);
    const math::Vec2 got = Skin(c.skin)->SnapSize(c.requested);
    // The tolerance must stay below the float error under test: 0.005 / 800 is about 6e-6, so a
    // size left unsnapped would still fail here.
    EXPECT_NEAR(got.x, c.expected.x, 1e-6);
    EXPECT_NEAR(got.y, c.expected.y, 1e-6);
  }
  // An element can be made for a name the table lacks; it then hands sizes back unchanged.
  auto missing = UISkinElement::Create("NoSuchSkin");
  EXPECT_FLOAT_EQ(missing->SnapSize({0.2f, 0.1f}).x, 0.2f);
}

struct DrawCase {
  const char* what;
  math::Vec2 size;  // in cells
  // Indices into the state's slices, in the order the draws are expected.
  std::vector<int> slices;
};

TEST_F(SkinTest, NineSliceDrawDropsColumnsAndRowsThatDoNotFit) {
  UISkinData* frame = Skin("Frame");
  // Drawing goes column by column, left to right. At 1.5 cells the middle column (1, 4, 7) goes;
  // at one cell the right one (2, 5, 8) goes as well, and one cell of height leaves just the top
  // row.
  const DrawCase cases[] = {
      {"three by three", {3, 3}, {0, 3, 6, 1, 4, 7, 2, 5, 8}},
      {"narrower than two cells", {1.5f, 3}, {0, 3, 6, 2, 5, 8}},
      {"one cell wide", {1, 3}, {0, 3, 6}},
      {"one cell square", {1, 1}, {0}},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.what);
    gfx().ClearRecords();
    frame->Draw(0, {0.1f, 0.1f}, {c.size.x * kCellW, c.size.y * kCellH}, 0xFF00FF00);
    ASSERT_EQ(gfx().draws.size(), c.slices.size());
    for (size_t i = 0; i < c.slices.size(); ++i) {
      const auto& slice = frame->states[0].slices[c.slices[i]];
      EXPECT_EQ(gfx().draws[i].texture, slice.GetImage()) << "draw " << i;
      EXPECT_EQ(gfx().draws[i].vertices[0].color, 0xFF00FF00u);
    }
  }
  // Three by two and a half cells: the right column and bottom row sit at the far edges and
  // the middle stretches between them.
  gfx().ClearRecords();
  // In pixels the frame starts at 80, 60 and is 48 wide and 40 high.
  frame->Draw(0, {0.1f, 0.1f}, {3 * kCellW, 2.5f * kCellH}, 0xFFFFFFFF);
  ASSERT_EQ(gfx().draws.size(), 9u);
  float l, t, r, b;
  gfx().draws[8].Bounds(l, t, r, b);  // bottom-right slice
  // Recorded corners lie half a pixel up and left of the screen rectangle, so half a pixel is
  // added back before comparing edges.
  EXPECT_NEAR(r + 0.5f, 80.0f + 48.0f, 1e-3);
  EXPECT_NEAR(b + 0.5f, 60.0f + 40.0f, 1e-3);
  gfx().draws[4].Bounds(l, t, r, b);  // centre
  // Of the 40 pixels, the top and bottom rows take 16 each and leave 8. The half-pixel shift
  // cancels out in a height.
  EXPECT_NEAR(b - t, 8.0f, 1e-3);
}

TEST_F(SkinTest, MissingStatesFallBackToMouseOff) {
  gfx().ClearRecords();
  Skin("Plate")->Draw(1, {0.0f, 0.0f}, {0.2f, 0.2f}, 0xFFFFFFFF);  // no "MouseOver"
  ASSERT_EQ(gfx().draws.size(), 1u);
  EXPECT_EQ(gfx().draws[0].texture, Skin("Plate")->states[0].whole.GetImage());
  // The records are not cleared again below, so the expected counts add up: 0, then 1, then 2.
  gfx().ClearRecords();
  Skin("Holes")->Draw(2, {0.0f, 0.0f}, {0.2f, 0.2f}, 0xFFFFFFFF);  // state 0 has no top-left
  EXPECT_TRUE(gfx().draws.empty());
  Skin("Holes")->Draw(1, {0.0f, 0.0f}, {0.2f, 0.2f}, 0xFFFFFFFF);  // its own top-left only
  EXPECT_EQ(gfx().draws.size(), 1u);
  Skin("Plate")->Draw(7, {0.0f, 0.0f}, {0.2f, 0.2f}, 0xFFFFFFFF);  // unknown state: MouseOff
  EXPECT_EQ(gfx().draws.size(), 2u);
}

TEST_F(SkinTest, ReferencesSurviveReloadingTheSkinFile) {
  auto element = UISkinElement::Create("Frame");
  ASSERT_NE(element->GetSkin(), nullptr);
  ASSERT_TRUE(ui::LoadSkins("ui/skins.skin"));  // deletes every record the table had
  gfx().ClearRecords();
  element->Draw(0, {0.0f, 0.0f}, {3 * kCellW, 3 * kCellH}, 0xFFFFFFFF);
  EXPECT_EQ(gfx().draws.size(), 9u);
  // The element must give the record of the new table, not the deleted one it was created with.
  EXPECT_EQ(element->GetSkin(), Skin("Frame"));
  // An empty table is a valid file: the load succeeds, but the element's name no longer leads
  // anywhere and its draw does nothing.
  WriteFile("ui/skins.skin", "Skin = {}");
  ASSERT_TRUE(ui::LoadSkins("ui/skins.skin"));
  EXPECT_EQ(element->GetSkin(), nullptr);
  gfx().ClearRecords();
  element->Draw(0, {0.0f, 0.0f}, {0.1f, 0.1f}, 0xFFFFFFFF);
  EXPECT_TRUE(gfx().draws.empty());
}

TEST_F(SkinTest, SlicesMayBeSpriteSetNamesAndMissingOnesStayEmpty) {
  gfx().AddImageFile("ui/anim.png", 64, 16);
  ASSERT_NE(ui::SpriteSet::Get().AddSprite("glow", "ui/anim.png", 4, 0.1f, false, false, 0, 0, false), nullptr);
  UISkinData skin;
  skin.SetSlice("glow", 0, UISkinData::kWholeIndex);
  // The slice is one frame of the strip, not the whole sheet: 64 / 4 = 16 pixels.
  EXPECT_FLOAT_EQ(skin.states[0].whole.size.x, 16.0f / 800);
  log().Clear();
  skin.SetSlice("ui/gone.png", 0, 0);
  EXPECT_FALSE(skin.states[0].slices[0].HasImage());
  EXPECT_TRUE(log().Contains("Unable to load image ui/gone.png into the UI sprite"));
}

}  // namespace
}  // namespace sprite_test
