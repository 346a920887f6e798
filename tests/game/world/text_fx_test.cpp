// Floating texts: the money text, the pool of messages (full, reused, centred, rising and
// fading) and the tool's price tag.
#include <gtest/gtest.h>

#include <climits>

#include "engine/ui/widgets/ui_widget.h"
#include "game/world/text_fx.h"
#include "tests/game/world/world_fixture.h"

namespace {

using world_test::FakeGlade;

// The sign flag only decides whether a plus is written: a negative amount carries its minus either
// way, and zero counts as positive, giving +$0. INT_MIN is in the table because its magnitude,
// 2147483648, does not fit an int32_t, so negating it in that type would overflow.
TEST(MoneyText, SignsAndGroups) {
  struct Row {
    int32_t amount;
    bool withSign;
    const char* text;
  };
  const Row rows[] = {
      {1234, true, "+$1,234"},          {1234, false, "$1,234"},        {-1234, true, "-$1,234"},
      {-1234, false, "-$1,234"},        {0, false, "$0"},               {0, true, "+$0"},
      {999, true, "+$999"},             {1000, true, "+$1,000"},        {-999999, false, "-$999,999"},
      {INT_MAX, true, "+$2,147,483,647"}, {INT_MIN, true, "-$2,147,483,648"},
  };
  for (const Row& r : rows) EXPECT_EQ(MoneyText(r.amount, r.withSign), r.text) << r.amount;
}

class TextFx : public world_test::DrawingTest {
 protected:
  // Pools are given this object's address; as a fixture member it outlives the pools local to each
  // test.
  FakeGlade glade{8, 8};
  // The island's pool.
  VDATextFX MakePool() { return VDATextFX(&glade, "", "SmallFont", 2.0f, 50, -0.025f, true, true); }
};

// Spawn returns the number of active messages after the call, so a refused message shows as an
// unchanged 50 rather than as an error.
TEST_F(TextFx, FiftyFirstMessageIsDroppedUntilOneExpires) {
  VDATextFX pool = MakePool();
  EXPECT_EQ(pool.Spawn("first", math::Vec2(0.1f, 0.1f), math::Vec2(0.5f, 0.1f), 0xFF00FF00u, true), 1);
  // Ages the first message alone. After the later step of 1.05 it stands at 2.05 seconds, past its
  // two, while the other 49 are at 1.05 and stay.
  pool.Update(1.0f);
  for (int i = 2; i <= 50; ++i) pool.Spawn("more", math::Vec2(0.2f, 0.2f), math::Vec2(0.5f, 0.1f), 0xFFFFFFFFu, true);
  EXPECT_EQ(pool.ActiveCount(), 50);
  EXPECT_EQ(pool.Spawn("dropped", math::Vec2(), math::Vec2(0.5f, 0.1f), 0xFFFFFFFFu, true), 50);
  for (const auto& e : pool.Entries()) EXPECT_NE(e.widget->GetText(), "dropped");
  pool.Update(1.05f);  // the first one's two seconds are over
  EXPECT_EQ(pool.ActiveCount(), 49);
  // An expired entry keeps its index and is only marked inactive, which is how the next message
  // comes to land in entry 0.
  EXPECT_FALSE(pool.Entries()[0].active);
  EXPECT_EQ(pool.Spawn("next", math::Vec2(), math::Vec2(0.5f, 0.1f), 0xFFFFFFFFu, true), 50);
  EXPECT_TRUE(pool.Entries()[0].active);
  EXPECT_EQ(pool.Entries()[0].widget->GetText(), "next");
}

TEST_F(TextFx, MoneyOnAFullPoolIsDroppedAndLaterTakesTheFreedEntry) {
  VDATextFX pool(&glade, "", "SmallFont", 2.0f, 3, 0.0f, false, true);
  const math::Vec2 box(0.5f, 0.1f);
  pool.ShowMoneyAt(INT_MIN, math::Vec2(0.1f, 0.1f), 0xFF00FF00u);
  EXPECT_EQ(pool.Entries()[0].widget->GetText(), "-$2,147,483,648");
  pool.Update(1.0f);
  pool.ShowMoneyAt(1500, math::Vec2(0.2f, 0.2f), 0xFF00FF00u);
  pool.Spawn("third", math::Vec2(0.3f, 0.3f), box, 0xFFFFFFFFu, true);
  ASSERT_EQ(pool.ActiveCount(), 3);
  // The pool's speed is zero, so a change in this position could only come from the refused
  // message at 0.9 overwriting the entry.
  const math::Vec2 firstAt = pool.Entries()[0].widget->GetPosition();
  pool.ShowMoneyAt(7, math::Vec2(0.9f, 0.9f), 0xFF0000FFu);
  EXPECT_EQ(pool.ActiveCount(), 3);
  const char* const kept[] = {"-$2,147,483,648", "+$1,500", "third"};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(pool.Entries()[i].widget->GetText(), kept[i]) << i;
  EXPECT_EQ(pool.Entries()[0].widget->GetPosition().x, firstAt.x);

  pool.Update(1.05f);  // the first one's two seconds are over
  ASSERT_EQ(pool.ActiveCount(), 2);
  pool.ShowMoneyAt(1000000, math::Vec2(0.5f, 0.4f), 0xFF00FF00u);
  EXPECT_EQ(pool.ActiveCount(), 3);
  const VDATextFX::Entry& reused = pool.Entries()[0];
  EXPECT_TRUE(reused.active);
  EXPECT_EQ(reused.widget->GetText(), "+$1,000,000");
  // The entry held fifteen glyphs before, 0.3375 wide; the new text needs 110 / 800 + 0.15 =
  // 0.2875, so the size must be worked out again on reuse.
  EXPECT_NEAR(reused.widget->GetSize().x, 110.0f / 800.0f + 0.15f, 1e-5f);  // eleven glyphs
  EXPECT_NEAR(reused.widget->GetPosition().x, 0.5f - reused.widget->GetSize().x / 2, 1e-5f);
}

TEST_F(TextFx, MessageIsCentredThenRisesAndFades) {
  VDATextFX pool = MakePool();
  const math::Vec2 at(0.5f, 0.4f);
  pool.ShowMoneyAt(42, at, 0xFF00FF00u);
  ui::UIWidget& w = *pool.Entries()[0].widget;
  EXPECT_EQ(w.GetText(), "+$42");
  // Four 10-pixel glyphs by one 20-pixel line, plus the margin.
  const math::Vec2 size(40.0f / 800.0f + 0.15f, 20.0f / 600.0f + 0.06f);
  EXPECT_NEAR(w.GetSize().x, size.x, 1e-5f);
  EXPECT_NEAR(w.GetSize().y, size.y, 1e-5f);
  // The given point is the centre and the widget stores its top-left corner: a width of 0.2 around
  // 0.5 starts at 0.4.
  EXPECT_NEAR(w.GetPosition().x, at.x - size.x / 2, 1e-5f);
  EXPECT_NEAR(w.GetPosition().y, at.y - size.y / 2, 1e-5f);

  pool.Update(1.0f);
  // The speed is per second and y grows downwards, so -0.025 lifts the text.
  EXPECT_NEAR(w.GetPosition().y, at.y - size.y / 2 - 0.025f, 1e-5f);
  const uint32_t text = w.GetTextColor();
  // Half of the two seconds is gone, so alpha is 255 / 2; the tolerance admits rounding to 127 or
  // 128. The widget's own colour fades alongside the text.
  EXPECT_NEAR(static_cast<float>(text >> 24), 127.5f, 1.0f);
  EXPECT_EQ(text & 0x00FFFFFFu, 0x0000FF00u);  // green kept, the alpha byte of the colour ignored
  EXPECT_NEAR(static_cast<float>(w.GetColor() >> 24), 127.5f, 1.0f);

  // Drawn minus the camera, and left where it was.
  glade.camera = math::Vec2(0.25f, 0.0f);
  const math::Vec2 before = w.GetPosition();
  font->draws.clear();
  pool.Render();
  ASSERT_EQ(font->draws.size(), 1u);
  // Compared exactly, so a camera offset left in the widget, or undone with a rounding error,
  // would fail here.
  EXPECT_EQ(w.GetPosition().x, before.x);
}

TEST_F(TextFx, WithoutAutoSizeTheWidgetTakesTheBox) {
  VDATextFX pool(&glade, "", "SmallFont", 2.0f, 3, 0.0f, false, false);
  pool.Spawn("x", math::Vec2(0.3f, 0.3f), math::Vec2(0.4f, 0.2f), 0xFFFFFFFFu, true);
  const ui::UIWidget& w = *pool.Entries()[0].widget;
  EXPECT_EQ(w.GetSize().x, 0.4f);
  // Without auto size the position is used as the corner, not the centre: x stays 0.3 instead of
  // 0.3 - 0.4 / 2 = 0.1.
  EXPECT_EQ(w.GetPosition().x, 0.3f);
  pool.Update(0.5f);
  EXPECT_EQ(w.GetPosition().y, 0.3f);
  VDATextFX none(&glade, "", "SmallFont", 2.0f, 0, 0.0f, false, false);
  // A pool of no entries is full from the start, so Spawn must refuse before it touches an entry.
  EXPECT_EQ(none.Spawn("x", math::Vec2(), math::Vec2(), 0, false), 0);
}

TEST_F(TextFx, PriceTagShowsMoneyCentredOnItsPosition) {
  // The tools ask for "smallfont": the same font, since font names ignore case.
  ASSERT_EQ(FontManager::Instance().Find("smallfont"), font);
  VDAStaticTextFX tag("", "smallfont");
  tag.SetPosition(math::Vec2(0.6f, 0.6f), math::Vec2(0.5f, 0.1f));
  tag.ShowMoney(0, false);
  EXPECT_EQ(tag.Text(), "$0");
  tag.ShowMoney(0, true);
  EXPECT_EQ(tag.Text(), "+$0");
  tag.ShowMoney(-1500, false);
  EXPECT_EQ(tag.Text(), "-$1,500");
  ui::UIWidget& w = *tag.Widget();
  EXPECT_NEAR(w.GetSize().x, 70.0f / 800.0f + 0.15f, 1e-5f);
  tag.Render(math::Vec2(0.1f, 0.1f), 0x80FF0000u);
  // Unlike a pool message, the tag's widget is left at its on-screen place: 0.6 less the camera's
  // 0.1 gives the centre 0.5. The tag also honours the alpha byte passed to Render, which the pool
  // ignores in its colours.
  EXPECT_NEAR(w.GetPosition().x, 0.5f - w.GetSize().x / 2, 1e-5f);
  EXPECT_EQ(w.GetTextColor() >> 24, 0x80u);
  EXPECT_EQ((w.GetTextColor() >> 16) & 0xFF, 0xFFu);
}

}  // namespace
