// Tests of the ramp table: key spans, clamping, degenerate keys.
#include "engine/core/base/math/math_ramp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Ramps are built from keys of a value and a position, Recalc turns the keys into a table of 256
// entries, and GetValue and Entry read that table back. Keys may be added in any order, but Recalc
// has to run between adding them and reading.
TEST(RampTest, TwoKeysSpanTheTable) {
  math::Ramp r;
  r.AddValue(0.0f, 0.0f);
  r.AddValue(1.0f, 1.0f);
  r.Recalc();
  // The keys sit on entries 0 and 255, and 0.5 reads entry 128, hence 128/255 and not exactly 0.5.
  EXPECT_FLOAT_EQ(r.GetValue(0.5f), 128.0f / 255.0f);
  EXPECT_EQ(r.GetValue(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(r.GetValue(0.999f), 1.0f);
  EXPECT_EQ(r.GetValue(-1.0f), r.Entry(0));
  EXPECT_EQ(r.GetValue(2.0f), r.Entry(255));
  // NaN fails every ordered comparison and 1e30 does not fit an int, so neither may reach an index
  // conversion unchecked.
  EXPECT_EQ(r.GetValue(NAN), r.Entry(0));
  EXPECT_EQ(r.GetValue(1e30f), r.Entry(255));
  EXPECT_EQ(r.GetValue(-1e30f), r.Entry(0));
}

TEST(RampTest, KeysInsideTheRangeStillFillTheWholeTable) {
  math::Ramp r;
  r.AddValue(4.0f, 0.75f);
  r.AddValue(2.0f, 0.25f);  // added out of order
  r.Recalc();
  EXPECT_EQ(r.Keys().front().position, 0.25f);
  EXPECT_EQ(r.Entry(0), 2.0f);
  EXPECT_FLOAT_EQ(r.Entry(255), 4.0f);
  for (int i = 1; i < 256; ++i) EXPECT_GE(r.Entry(i), r.Entry(i - 1));
}

TEST(RampTest, ThreeKeysMakeTwoLinearPieces) {
  math::Ramp r;
  r.AddValue(10.0f, 1.0f);
  r.AddValue(0.0f, 0.0f);
  r.AddValue(20.0f, 0.5f);
  r.Recalc();
  EXPECT_EQ(r.Entry(0), 0.0f);
  // Halfway between the keys on entries 0 and 128: 20 * 64 / 128 = 10.
  EXPECT_FLOAT_EQ(r.Entry(64), 10.0f);
  EXPECT_EQ(r.Entry(128), 20.0f);  // second piece starts here
  EXPECT_FLOAT_EQ(r.Entry(255), 10.0f);
}

TEST(RampTest, PositionsAreClamped) {
  math::Ramp r;
  r.AddValue(1.0f, -3.0f);
  r.AddValue(2.0f, 7.0f);
  // Read without a Recalc, so the clamping cannot be left to that step.
  EXPECT_EQ(r.Keys()[0].position, 0.0f);
  EXPECT_EQ(r.Keys()[1].position, 1.0f);
}

TEST(RampTest, DegenerateKeysGiveFiniteTables) {
  math::Ramp none;
  none.Recalc();
  for (int i = 0; i < 256; ++i) EXPECT_EQ(none.Entry(i), 0.0f);

  math::Ramp one;
  one.AddValue(0.7f, 0.3f);
  one.Recalc();
  for (int i = 0; i < 256; ++i) ASSERT_EQ(one.Entry(i), 0.7f);

  math::Ramp same;
  same.AddValue(1.0f, 0.5f);
  same.AddValue(2.0f, 0.5f);
  same.Recalc();
  // Both keys share one position, so the piece between them has no width to divide by.
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(std::isfinite(same.Entry(i)));

  math::Ramp close;  // two keys on one entry, then a real piece
  close.AddValue(1.0f, 0.0f);
  close.AddValue(5.0f, 0.001f);
  close.AddValue(9.0f, 1.0f);
  close.Recalc();
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(std::isfinite(close.Entry(i)));
  // Where two keys fall on entry 0, the later one gives its value.
  EXPECT_EQ(close.Entry(0), 5.0f);
  EXPECT_FLOAT_EQ(close.Entry(255), 9.0f);
}

TEST(RampTest, TableIsZeroUntilTheFirstRecalc) {
  math::Ramp r;
  r.AddValue(3.0f, 0.0f);
  r.Recalc();
  EXPECT_EQ(r.GetValue(0.5f), 3.0f);
  math::Ramp fresh;
  EXPECT_EQ(fresh.GetValue(0.5f), 0.0f);  // zero before any Recalc
}

}  // namespace
