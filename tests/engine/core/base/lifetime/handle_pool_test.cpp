// Generational handles: stale handles after slot reuse, growth, retirement of worn-out slots, foreign pools.
#include "engine/core/base/lifetime/handle_pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using util::Handle;
using util::HandlePool;

struct Widget {
  int id = 0;
};

TEST(HandlePool, AHandleAnswersOnlyForItsOwnObject) {
  HandlePool<Widget> pool;
  Widget a{1}, b{2}, c{3};
  const Handle<Widget> ha = pool.Add(&a);
  const Handle<Widget> hb = pool.Add(&b);
  ASSERT_FALSE(ha.IsEmpty());
  EXPECT_NE(ha, hb);
  EXPECT_EQ(pool.Resolve(ha), &a);
  EXPECT_EQ(pool.Resolve(hb), &b);
  EXPECT_EQ(pool.Count(), 2u);

  const Handle<Widget> copy = ha;  // a second holder of the same object
  EXPECT_TRUE(pool.Release(ha));
  EXPECT_EQ(pool.Resolve(ha), nullptr);
  EXPECT_EQ(pool.Resolve(copy), nullptr) << "every copy sees the object gone";
  EXPECT_FALSE(pool.Release(copy)) << "a second release changes nothing";

  // The freed slot is reused for the next object; the old handle still resolves to nothing.
  const Handle<Widget> hc = pool.Add(&c);
  EXPECT_EQ(hc.Slot(), ha.Slot());
  EXPECT_NE(hc.Generation(), ha.Generation());
  EXPECT_EQ(pool.Resolve(hc), &c);
  EXPECT_EQ(pool.Resolve(ha), nullptr);
  EXPECT_FALSE(pool.Release(ha)) << "a stale handle cannot release the slot's new object";
  EXPECT_EQ(pool.Resolve(hc), &c);
  EXPECT_EQ(pool.Resolve(hb), &b);
  EXPECT_EQ(pool.Count(), 2u);

  // Nothing resolves the empty handle, and null is never registered.
  const Handle<Widget> none;
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(pool.Resolve(none), nullptr);
  EXPECT_FALSE(pool.Release(none));
  EXPECT_TRUE(pool.Add(nullptr).IsEmpty());
  EXPECT_EQ(pool.Count(), 2u);
}

TEST(HandlePool, GrowsWhenEverySlotIsInUseAndKeepsEarlierHandles) {
  HandlePool<Widget> pool;
  std::vector<std::unique_ptr<Widget>> widgets;
  std::vector<Handle<Widget>> handles;
  for (int i = 0; i < 5000; ++i) {
    widgets.push_back(std::make_unique<Widget>(Widget{i}));
    handles.push_back(pool.Add(widgets.back().get()));
  }
  EXPECT_EQ(pool.SlotCount(), 5000u);
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(pool.Resolve(handles[i]), widgets[i].get()) << i;

  // Freed slots are used before the pool grows again.
  for (int i = 0; i < 5000; i += 2) pool.Release(handles[i]);
  Widget extra[2500];
  for (Widget& w : extra) EXPECT_FALSE(pool.Add(&w).IsEmpty());
  EXPECT_EQ(pool.SlotCount(), 5000u);
  EXPECT_EQ(pool.Count(), 5000u);
  for (int i = 0; i < 5000; ++i) {
    if (i % 2 == 0)
      EXPECT_EQ(pool.Resolve(handles[i]), nullptr) << i;
    else
      EXPECT_EQ(pool.Resolve(handles[i]), widgets[i].get()) << i;
  }
}

TEST(HandlePool, AWornOutSlotIsRetiredInsteadOfWrapping) {
  // With the last generation at 3, one slot serves three objects and is then never handed out again.
  HandlePool<Widget> pool(3);
  Widget w[6];
  std::vector<Handle<Widget>> issued;
  std::set<std::pair<uint32_t, uint32_t>> seen;
  for (Widget& x : w) {
    const Handle<Widget> h = pool.Add(&x);
    ASSERT_FALSE(h.IsEmpty());
    EXPECT_TRUE(seen.insert({h.Slot(), h.Generation()}).second) << "slot and generation issued twice";
    issued.push_back(h);
    ASSERT_TRUE(pool.Release(h));
  }
  EXPECT_EQ(issued[0].Slot(), issued[2].Slot());
  EXPECT_EQ(issued[2].Generation(), 3u);
  EXPECT_NE(issued[3].Slot(), issued[0].Slot()) << "the worn-out slot was reused";
  EXPECT_EQ(pool.SlotCount(), 2u);

  // A live object in the newest slot answers to its own handle only.
  Widget last;
  const Handle<Widget> live = pool.Add(&last);
  for (const Handle<Widget>& old : issued) EXPECT_EQ(pool.Resolve(old), nullptr);
  EXPECT_EQ(pool.Resolve(live), &last);
}

TEST(HandlePool, AHandleOfAnotherPoolNeverResolves) {
  HandlePool<Widget> first, second;
  Widget a{1}, b{2};
  const Handle<Widget> ha = first.Add(&a);
  const Handle<Widget> hb = second.Add(&b);
  EXPECT_NE(first.Id(), second.Id());
  ASSERT_EQ(ha.Slot(), hb.Slot());
  ASSERT_EQ(ha.Generation(), hb.Generation());  // same slot, same generation: only the pool tells them apart
  EXPECT_EQ(second.Resolve(ha), nullptr);
  EXPECT_FALSE(second.Release(ha));
  EXPECT_EQ(second.Resolve(hb), &b);
  EXPECT_EQ(first.Resolve(ha), &a);
}

}  // namespace
