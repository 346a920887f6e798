// Tests of the weighted choice: distribution, zero weights, empty tables.
#include "engine/core/base/util/weighted_table.h"

#include <gtest/gtest.h>

#include "engine/core/base/util/random.h"

namespace {

TEST(WeightedTableTest, AllZeroWeightsPickZero) {
  num::Random r;
  r.Seed(1);
  num::WeightedTable t(3, &r);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(t.Pick(), 0);
}

TEST(WeightedTableTest, PicksInProportionAndNeverAZeroWeight) {
  num::Random r;
  r.Seed(2024);
  num::WeightedTable t(3, &r);
  t.SetWeight(0, 1.0f);
  t.SetWeight(1, 0.0f);
  t.SetWeight(2, 3.0f);
  EXPECT_EQ(t.Sum(), 4.0f);
  const int n = 100000;
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) {
    int32_t k = t.Pick();
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 3);
    ++counts[k];
  }
  EXPECT_EQ(counts[1], 0);
  // Chi-square with one degree of freedom; 10.83 is the 0.1% critical value.
  double e0 = n * 0.25, e2 = n * 0.75;
  double chi = (counts[0] - e0) * (counts[0] - e0) / e0 + (counts[2] - e2) * (counts[2] - e2) / e2;
  EXPECT_LT(chi, 10.83) << counts[0] << " / " << counts[2];
}

TEST(WeightedTableTest, ZeroWeightAtEitherEndIsNeverPicked) {
  num::Random r;
  r.Seed(77);
  num::WeightedTable t(4, &r);
  t.SetWeight(1, 2.0f);
  t.SetWeight(2, 0.5f);
  for (int i = 0; i < 20000; ++i) {
    int32_t k = t.Pick();
    ASSERT_TRUE(k == 1 || k == 2) << k;
  }
}

TEST(WeightedTableTest, DrawOfExactlyZeroSkipsLeadingZeroWeight) {
  // Seed 11601137 gives the word 0 as its 542nd output, so that pick draws
  // x = 0, which would satisfy "x <= 0" already at the zero weight of index 0.
  num::Random probe;
  probe.Seed(11601137);
  for (int i = 0; i < 541; ++i) probe.Next();
  ASSERT_EQ(probe.Next(), 0u);

  num::Random r;
  r.Seed(11601137);
  num::WeightedTable t(2, &r);
  t.SetWeight(1, 1.0f);
  for (int i = 0; i < 600; ++i) ASSERT_EQ(t.Pick(), 1) << "pick " << i;
}

TEST(WeightedTableTest, SetWeightClampsAndIgnoresBadIndex) {
  num::Random r;
  num::WeightedTable t(2, &r);
  t.SetWeight(0, -5.0f);
  EXPECT_EQ(t.Weight(0), 0.0f);
  t.SetWeight(1, 2.5f);
  t.SetWeight(7, 100.0f);
  EXPECT_EQ(t.Sum(), 2.5f);
  EXPECT_EQ(t.Count(), 2u);
}

TEST(WeightedTableTest, ResizeZeroesAndClearEmpties) {
  num::Random r;
  r.Seed(5);
  num::WeightedTable t(2, &r);
  t.SetWeight(1, 4.0f);
  t.Resize(3);
  EXPECT_EQ(t.Count(), 3u);
  EXPECT_EQ(t.Sum(), 0.0f);
  EXPECT_EQ(t.Weight(1), 0.0f);

  t.Clear();
  EXPECT_EQ(t.Pick(), 0);  // no weights at all
  t.SetWeight(0, 1.0f);    // no weights to set: ignored
  EXPECT_EQ(t.Sum(), 0.0f);

  t.Resize(0);
  EXPECT_EQ(t.Pick(), -1);  // weights exist but none to choose from
}

TEST(WeightedTableTest, DefaultGeneratorIsTheProgramOne) {
  num::WeightedTable t(1);
  t.SetWeight(0, 1.0f);
  EXPECT_EQ(t.Pick(), 0);
}

}  // namespace
