// Tests of Ticker and AutoTicker stepping.
#include "engine/core/base/timer/ticker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Runs a ticker through a table of steps and checks its value and moving flag after each Tick,
// then checks what Set stores. Each step holds the time to pass in and the two results expected.
// Steps of one case build on each other, while each case starts with new tickers.
struct Step {
  float dt;
  float value;
  bool moving;
};

struct Case {
  const char* what;
  bool autoTicker;
  float value, target, rate, factor;
  std::vector<Step> steps;
};

TEST(TickerTest, Sequences) {
  // Reaching the target exactly still reports moving, and the next Tick reports false; an
  // overshoot snaps and reports false at once. Auto, far: 10 * 4 = 40 per second, so 0.01 s gives
  // 0.4. Auto, near: 0.2 * 4 = 0.8 is below rate 1, so the rate applies.
  const Case cases[] = {
      {"up, landing exactly", false, 0, 1, 2, 1, {{0.25f, 0.5f, true}, {0.25f, 1.0f, true}, {0.25f, 1.0f, false}}},
      {"up, overshoot snaps", false, 0, 1, 3, 1, {{0.25f, 0.75f, true}, {0.25f, 1.0f, false}}},
      {"down", false, 5, 4, 2, 1, {{0.25f, 4.5f, true}, {0.5f, 4.0f, false}}},
      {"on target", false, 3, 3, 2, 1, {{1.0f, 3.0f, false}}},
      {"rate 0 never moves", false, 0, 1, 0, 1, {{1.0f, 0.0f, true}}},
      {"auto, far: distance speed", true, 0, 10, 1, 4, {{0.01f, 0.4f, true}}},
      {"auto, near: plain rate", true, 0, 0.2f, 1, 4, {{0.1f, 0.1f, true}, {0.1f, 0.2f, true}, {0.1f, 0.2f, false}}},
      {"auto, down", true, 10, 0, 1, 4, {{0.01f, 9.6f, true}}},
      {"auto, rate 0 still arrives", true, 0, 10, 0, 4, {{0.01f, 0.4f, true}, {1.0f, 10.0f, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AutoTicker autoTicker;
    Ticker plain;
    Ticker& t = c.autoTicker ? static_cast<Ticker&>(autoTicker) : plain;
    autoTicker.distanceFactor = c.factor;
    t.value = c.value;
    t.target = c.target;
    t.rate = c.rate;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      bool moving = t.Tick(s.dt);
      EXPECT_FLOAT_EQ(t.value, s.value) << "step " << i;
      EXPECT_EQ(moving, s.moving) << "step " << i;
      EXPECT_FALSE(std::isnan(t.value));
    }
  }
}

TEST(TickerTest, SetStoresRateMagnitudeAndSnaps) {
  Ticker t;
  EXPECT_EQ(t.rate, 1.0f);
  t.Set(5.0f, -3.0f, false);
  EXPECT_EQ(t.rate, 3.0f);
  EXPECT_EQ(t.target, 5.0f);
  EXPECT_EQ(t.value, 0.0f);
  t.Set(7.0f, 1.0f, true);
  EXPECT_EQ(t.value, 7.0f);
  EXPECT_FALSE(t.Tick(1.0f));

  AutoTicker a;
  EXPECT_EQ(a.distanceFactor, 1.0f);
  a.Set(2.0f, -1.0f, true);  // inherited
  EXPECT_EQ(a.value, 2.0f);
}

}  // namespace
