// Map objects: ids, the depth key on the island's real grid width, the draw order (a table of
// the deciding cases and a property test that it is a strict weak ordering), bounds that are
// not numbers, the on-screen test and the draw pass with its overlays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/util/random.h"
#include "game/world/map_object.h"
#include "tests/game/world/world_fixture.h"

namespace {

using world_test::FakeGlade;
using world_test::TestObject;

TEST(MapObject, UniqueIdsCountFromTheLevelStart) {
  FakeGlade glade(4, 4);
  VDAObject::ResetIdCounter();
  TestObject a(&glade, "a"), b(&glade, "b"), c(&glade, "c"), d(&glade, "d");
  a.SetUniqueId(0);
  b.SetUniqueId(0);
  EXPECT_EQ(a.id, 1u);
  EXPECT_EQ(b.id, 2u);
  c.SetUniqueId(40);
  d.SetUniqueId(0);
  EXPECT_EQ(c.id, 40u);
  EXPECT_EQ(d.id, 41u);
  // A restored id below the count leaves the count alone.
  c.SetUniqueId(7);
  EXPECT_EQ(VDAObject::NextId(), 42u);
  EXPECT_EQ(a.tooltipKey, "GENERIC_TOOLTIP");
  EXPECT_EQ(a.kind, kObjectOther);
}

// The grid is built from the screen size: 96 columns at 1024 x 768. The key must use it.
TEST(MapObject, DepthKeyUsesTheIslandsGridWidth) {
  struct Row {
    int32_t gridWidth, x, y, w, h;
    bool flat;
    int32_t key;
  };
  const Row rows[] = {
      {96, 10, 5, 2, 3, false, 96 * 8 - 2 - 10},
      {96, 10, 5, 2, 3, true, 96 * 6 - 2 - 10},
      {75, 10, 5, 2, 3, false, 75 * 8 - 2 - 10},
      {96, 0, 0, 1, 1, false, 96 - 1},
  };
  for (const Row& r : rows) {
    FakeGlade glade(r.gridWidth, 73);
    TestObject o(&glade, "o");
    o.tileX = r.x;
    o.tileY = r.y;
    o.width = r.w;
    o.height = r.h;
    o.flat = r.flat;
    EXPECT_EQ(o.GetDepthKey(), r.key) << r.gridWidth << " flat " << r.flat;
  }
}

struct Placement {
  int32_t x, y, w, h;
  bool flat, onTop;
  int32_t kind;
  float bottom, right;
};

std::unique_ptr<TestObject> Make(GladeView* glade, const Placement& s) {
  auto o = std::make_unique<TestObject>(glade, "o");
  o->tileX = s.x;
  o->tileY = s.y;
  o->width = s.w;
  o->height = s.h;
  o->flat = s.flat;
  o->onTop = s.onTop;
  o->kind = s.kind;
  o->boundsMin = math::Vec2(s.right - 0.1f, s.bottom - 0.1f);
  o->boundsMax = math::Vec2(s.right, s.bottom);
  return o;
}

TEST(MapObject, DrawOrderDecidingCases) {
  FakeGlade glade(96, 73);
  struct Row {
    const char* name;
    Placement a, b;
    bool aFirst, bFirst;
  };
  const Row rows[] = {
      {"same bottom row: reaching further right first", {2, 4, 1, 1, false, false, 2, 1, 1}, {3, 4, 1, 1, false, false, 2, 1, 1},
       false, true},
      {"lower bottom row later", {2, 5, 1, 1, false, false, 2, 1, 1}, {2, 3, 1, 2, false, false, 2, 1, 1}, false, true},
      {"flat before standing at an equal key, whatever the kinds", {2, 4, 1, 1, true, false, 4, 1, 1},
       {2, 4, 1, 1, false, false, 0, 1, 1}, true, false},
      {"on top goes last", {2, 4, 1, 1, false, true, 0, 1, 1}, {2, 4, 1, 1, false, false, 4, 1, 1}, false, true},
      {"smaller kind first", {2, 4, 1, 1, false, false, 1, 1, 1}, {2, 4, 1, 1, false, false, 4, 1, 1}, true, false},
      {"higher bottom edge first", {2, 4, 1, 1, false, false, 4, 0.5f, 1}, {2, 4, 1, 1, false, false, 4, 0.6f, 1}, true,
       false},
      {"equal bottoms: larger right edge first", {2, 4, 1, 1, false, false, 4, 0.5f, 0.3f},
       {2, 4, 1, 1, false, false, 4, 0.5f, 0.2f}, true, false},
      {"identical: neither", {2, 4, 1, 1, false, false, 4, 0.5f, 0.3f}, {2, 4, 1, 1, false, false, 4, 0.5f, 0.3f}, false,
       false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto a = Make(&glade, r.a);
    auto b = Make(&glade, r.b);
    EXPECT_EQ(a->DrawsBefore(*b), r.aFirst);
    EXPECT_EQ(b->DrawsBefore(*a), r.bFirst);
  }
}

// Random object sets, some with bounds that are not numbers: the order is irreflexive,
// asymmetric and transitive, incomparability is transitive, and the sort honours it.
TEST(MapObject, DrawOrderIsAStrictWeakOrderingAndTheSortHonoursIt) {
  FakeGlade glade(96, 73);
  num::Random random;
  random.Seed(4711);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  testing_support::LogCapture log;
  for (int32_t round = 0; round < 20; ++round) {
    std::vector<std::unique_ptr<TestObject>> owned;
    for (int32_t i = 0; i < 30; ++i) {
      // Few distinct values, so every rule gets ties to decide.
      Placement s{random.Int(0, 3), random.Int(0, 3), random.Int(1, 2), random.Int(1, 2), random.Int(0, 3) == 0,
             random.Int(0, 4) == 0, random.Int(0, 2) * 2, 0.1f * static_cast<float>(random.Int(0, 2)),
             0.1f * static_cast<float>(random.Int(0, 2))};
      owned.push_back(Make(&glade, s));
      if (random.Int(0, 9) == 0) owned.back()->boundsMax.y = nan;
      if (random.Int(0, 9) == 0) owned.back()->boundsMax.x = nan;
    }
    std::vector<VDAObject*> list;
    for (auto& o : owned) list.push_back(o.get());
    auto before = [](const VDAObject* a, const VDAObject* b) { return a->DrawsBefore(*b); };
    for (VDAObject* a : list) {
      ASSERT_FALSE(before(a, a));
      for (VDAObject* b : list) {
        if (before(a, b)) {
          ASSERT_FALSE(before(b, a));
        }
        for (VDAObject* c : list) {
          if (before(a, b) && before(b, c)) {
            ASSERT_TRUE(before(a, c));
          }
          const bool abEqual = !before(a, b) && !before(b, a);
          const bool bcEqual = !before(b, c) && !before(c, b);
          if (abEqual && bcEqual) {
            ASSERT_TRUE(!before(a, c) && !before(c, a));
          }
        }
      }
    }
    // The sort that hands the bounds back puts the objects in the same order, each beside the
    // bounds GetBounds gives it, not the ones the order replaced.
    std::vector<VDAObject*> withBounds = list;
    std::vector<DrawnBounds> bounds;
    SortDrawList(list);
    SortDrawList(withBounds, bounds);
    ASSERT_EQ(withBounds, list);
    ASSERT_EQ(bounds.size(), list.size());
    const auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    for (size_t i = 0; i < list.size(); ++i) {
      math::Vec2 min, max;
      list[i]->GetBounds(min, max, false);
      ASSERT_TRUE(same(bounds[i].min.x, min.x) && same(bounds[i].min.y, min.y) && same(bounds[i].max.x, max.x) &&
                  same(bounds[i].max.y, max.y))
          << i;
    }
    for (size_t i = 0; i < list.size(); ++i)
      for (size_t j = i + 1; j < list.size(); ++j) ASSERT_FALSE(before(list[j], list[i])) << i << " " << j;
  }
  EXPECT_GT(log.Count("not numbers"), 0);
}

// The list is sorted again most frames from last frame's order: objects that tie keep it whether
// a few moved (the usual frame) or the whole list is out of order (a level just loaded).
TEST(MapObject, TiesKeepTheirOrderWhetherAFewOrAllObjectsMoved) {
  FakeGlade glade(96, 73);
  num::Random random;
  random.Seed(11);
  std::vector<std::unique_ptr<TestObject>> owned;
  for (int32_t i = 0; i < 600; ++i)
    owned.push_back(Make(&glade, {random.Int(0, 9), random.Int(0, 9), 1, 1, false, false, 2, 0.5f, 0.5f}));
  const auto before = [](const VDAObject* a, const VDAObject* b) { return a->DrawsBefore(*b); };
  const auto expect = [&](std::vector<VDAObject*> list, const char* what) {
    std::vector<VDAObject*> want = list;
    std::stable_sort(want.begin(), want.end(), before);
    SortDrawList(list);
    EXPECT_EQ(list, want) << what;
  };
  std::vector<VDAObject*> list;
  for (auto& o : owned) list.push_back(o.get());
  expect(list, "shuffled");
  std::stable_sort(list.begin(), list.end(), before);
  for (int32_t i = 0; i < 12; ++i) {
    TestObject& o = *owned[static_cast<size_t>(random.Int(0, 599))];
    o.tileY = std::min(9, o.tileY + 1);
  }
  expect(list, "a few moved a row");
  std::reverse(list.begin(), list.end());
  expect(list, "reversed");
}

TEST(MapObject, NotANumberBoundsAreSortedByTheFootprintWithOneLogLine) {
  FakeGlade glade(96, 73);
  auto zero = Make(&glade, {2, 4, 1, 1, false, false, 2, 0.5f, 0.5f});
  zero->boundsMin = zero->boundsMax = math::Vec2(std::nanf(""), std::nanf(""));
  auto other = Make(&glade, {2, 4, 1, 1, false, false, 2, 0.5f, 0.5f});
  math::Vec2 min, max;
  EXPECT_TRUE(zero->GetSafeBounds(min, max, false));
  EXPECT_EQ(max.y, glade.TileToWorld(3, 5).y);
  EXPECT_FALSE(other->GetSafeBounds(min, max, false));
  std::vector<VDAObject*> list{zero.get(), other.get(), zero.get()};
  std::vector<VDAObject*> clean{other.get()};
  SortDrawList(clean);
  testing_support::LogCapture log;
  SortDrawList(list);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.Contains("2 map object(s)"));
  // Sorted again every frame, the same objects are not reported again.
  SortDrawList(list);
  EXPECT_EQ(log.lines().size(), 1u);
  log.Clear();
  SortDrawList(clean);
  EXPECT_TRUE(log.lines().empty());
}

TEST(MapObject, OnScreenOverTwoScreensAndContainsPointWithItsEdges) {
  FakeGlade glade(96, 73);
  glade.camera = math::Vec2(1.0f, 1.0f);
  TestObject o(&glade, "o");
  struct Row {
    math::Vec2 min, max;
    bool on;
  };
  const Row rows[] = {
      {{2.9f, 1.5f}, {3.2f, 1.7f}, true},   // starts 1.9 right of the camera
      {{3.0f, 1.5f}, {3.2f, 1.7f}, false},  // starts 2.0 right of it
      {{1.5f, 2.9f}, {1.7f, 3.2f}, true},   {{1.5f, 3.0f}, {1.7f, 3.2f}, false},
      {{0.5f, 1.5f}, {1.0f, 1.7f}, false},  // ends at the left edge
      {{0.5f, 1.5f}, {1.01f, 1.7f}, true},  {{1.5f, 0.5f}, {1.7f, 1.0f}, false},
  };
  for (const Row& r : rows) {
    o.boundsMin = r.min;
    o.boundsMax = r.max;
    EXPECT_EQ(o.IsOnScreen(), r.on) << r.min.x << "," << r.min.y;
  }
  o.boundsMin = math::Vec2(0.2f, 0.2f);
  o.boundsMax = math::Vec2(0.4f, 0.5f);
  EXPECT_TRUE(o.ContainsPoint(math::Vec2(0.2f, 0.5f)));
  EXPECT_TRUE(o.ContainsPoint(math::Vec2(0.3f, 0.3f)));
  EXPECT_FALSE(o.ContainsPoint(math::Vec2(0.41f, 0.3f)));
  EXPECT_EQ(o.GetLabelKey(), "");
  o.kind = kObjectTrash;
  EXPECT_EQ(o.GetLabelKey(), "TRASH_TXT");
}

// Overlays of a row are drawn once a lower row begins, and the last rows' at the end;
// objects off the doubled screen get neither.
TEST(MapObject, DrawPassFlushesOverlaysRowByRow) {
  FakeGlade glade(96, 73);
  std::vector<std::string> calls;
  TestObject a(&glade, "a", &calls), b(&glade, "b", &calls), c(&glade, "c", &calls), off(&glade, "off", &calls),
      d(&glade, "d", &calls);
  a.tileY = 2;
  b.tileY = 1;
  b.height = 2;  // bottom row 2, like a
  off.tileY = 3;
  off.boundsMin = math::Vec2(5.0f, 5.0f);
  off.boundsMax = math::Vec2(5.5f, 5.5f);
  c.tileY = 3;
  d.tileY = 5;
  const std::vector<VDAObject*> list{&a, &b, &off, &c, &d};
  const std::vector<std::string> expect = {"a:render",  "b:render", "a:overlay", "b:overlay", "c:render",
                                           "c:overlay", "d:render", "d:overlay"};
  RenderDrawList(list, glade.camera);
  EXPECT_EQ(calls, expect);
  // Given the bounds a sort read, the pass skips by them; given bounds that do not match the
  // list one to one, it reads each object's own.
  std::vector<DrawnBounds> bounds(list.size());
  for (size_t i = 0; i < list.size(); ++i) list[i]->GetBounds(bounds[i].min, bounds[i].max, false);
  struct Row {
    const char* name;
    std::vector<DrawnBounds> bounds;
    std::vector<std::string> calls;
  };
  std::vector<DrawnBounds> offMoved = bounds, aOff = bounds;
  offMoved[2] = DrawnBounds{math::Vec2(0.5f, 0.5f), math::Vec2(0.6f, 0.6f)};
  aOff[0] = DrawnBounds{math::Vec2(5.0f, 5.0f), math::Vec2(5.5f, 5.5f)};
  const Row rows[] = {
      {"as read", bounds, expect},
      {"off given as on screen",
       offMoved,
       {"a:render", "b:render", "a:overlay", "b:overlay", "off:render", "c:render", "off:overlay", "c:overlay",
        "d:render", "d:overlay"}},
      {"a given as off screen", aOff, {"b:render", "b:overlay", "c:render", "c:overlay", "d:render", "d:overlay"}},
      {"one short", std::vector<DrawnBounds>(aOff.begin(), aOff.end() - 1), expect},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    calls.clear();
    RenderDrawList(list, glade.camera, r.bounds);
    EXPECT_EQ(calls, r.calls);
  }
}

}  // namespace
