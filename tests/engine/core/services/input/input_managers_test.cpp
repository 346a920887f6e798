// Keyboard and mouse managers: what listeners get for scripted event sequences, frame by frame.
#include "engine/core/services/input/input.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/base/timer/frame_timer.h"
#include "tests/engine/core/services/input/recorder.h"

namespace {

using input::KeyboardManager;
using input::MouseManager;
using input_test::Recorder;
using Lines = std::vector<std::string>;

class InputManagers : public ::testing::Test {
 protected:
  void SetUp() override {
    util::FrameTimer::SetClock([this] { return clock; });
    KeyboardManager::Instance().Reset();
    MouseManager::Instance().Reset();
  }
  void TearDown() override { util::FrameTimer::SetClock(nullptr); }
  double clock = 0.0;
};

TEST_F(InputManagers, HeldKeySendsOneDownHeldEachFrameAndOneUp) {
  KeyboardManager& kb = KeyboardManager::Instance();
  Recorder r;
  util::FrameTimer::Instance().totalTime = 5.0f;
  kb.OnKeyDown('W');
  EXPECT_TRUE(kb.Key('W').changed);
  EXPECT_FLOAT_EQ(kb.Key('W').time, 5.0f);
  kb.OnKeyDown('W');  // the system's auto-repeat
  EXPECT_FALSE(kb.Key('W').changed);
  kb.Update();
  kb.OnKeyDown('W');
  kb.Update();
  kb.OnKeyUp('W');
  kb.Update();
  kb.OnKeyUp('W');  // up without down: nothing
  EXPECT_EQ(r.Take(), (Lines{"down 87 changed", "held 87", "held 87", "up 87 changed"}));
  EXPECT_FALSE(kb.Key('W').changed);
}

TEST_F(InputManagers, OutOfRangeKeysAndControlCharactersAreIgnored) {
  KeyboardManager& kb = KeyboardManager::Instance();
  Recorder r;
  for (int code : {-1, -1000, 512, 100000}) {
    kb.OnKeyDown(code);
    kb.OnKeyUp(code);
  }
  kb.OnChar(8);
  kb.OnChar(31);
  kb.OnChar(32);
  kb.OnChar(0x20AC);
  kb.OnKeyDown(511);
  EXPECT_EQ(r.Take(), (Lines{"char 32", "char 8364", "down 511 changed"}));
  EXPECT_FALSE(kb.Key(-1).down);
  EXPECT_FALSE(kb.Key(512).down);
}

TEST_F(InputManagers, DisabledAndDestroyedKeyboardListenersHearNothing) {
  KeyboardManager& kb = KeyboardManager::Instance();
  Recorder a("a");
  auto b = std::make_unique<Recorder>("b");
  Recorder c("c");
  c.input::KeyboardListener::enabled = false;
  kb.OnChar('x');
  b.reset();
  kb.OnChar('y');
  EXPECT_EQ(a.Take(), (Lines{"a: char 120", "a: char 121"}));
  EXPECT_TRUE(c.Take().empty());
}

TEST_F(InputManagers, KeyboardListenersMayComeAndGoDuringADispatch) {
  KeyboardManager& kb = KeyboardManager::Instance();
  const size_t before = kb.Listeners().size();
  auto first = std::make_unique<Recorder>("first");
  auto second = std::make_unique<Recorder>("second");
  auto third = std::make_unique<Recorder>("third");
  std::unique_ptr<Recorder> added;
  // The first listener's key closes a panel (the second) and opens another.
  first->onNextEvent = [&] {
    second.reset();
    added = std::make_unique<Recorder>("added");
  };
  kb.OnKeyDown(13);
  EXPECT_EQ(first->Take(), Lines{"first: down 13 changed"});
  EXPECT_EQ(third->Take(), Lines{"third: down 13 changed"});
  EXPECT_TRUE(added->Take().empty());  // hears from the next event on
  // A listener removing itself mid-dispatch.
  third->onNextEvent = [&] { third.reset(); };
  kb.OnKeyUp(13);
  EXPECT_EQ(added->Take(), Lines{"added: up 13 changed"});
  EXPECT_EQ(kb.Listeners().size(), before + 2);  // holes are gone once the dispatch ends
  kb.AddListener(first.get());                   // registering twice has no effect
  EXPECT_EQ(kb.Listeners().size(), before + 2);
}

TEST_F(InputManagers, MouseRestingHoversEveryFrameAfterTheDelay) {
  MouseManager& m = MouseManager::Instance();
  Recorder r;
  m.OnMove({0.5f, 0.5f});
  r.Take();
  Lines expected;
  for (int frame = 0; frame < 6; ++frame) m.Update(0.06f);  // at rest 0.06 .. 0.30 s
  // The first update sees the move (distance 0.707); rest counts from the second.
  EXPECT_EQ(r.Take(), (Lines{"hover 0.5000,0.5000", "hover 0.5000,0.5000"}));
  m.OnMove({0.5005f, 0.5f});  // less than 0.001: still resting
  m.Update(0.05f);
  EXPECT_EQ(r.Take().size(), 2u);  // the move and a hover
  m.OnMove({0.6f, 0.5f});
  m.Update(0.05f);
  EXPECT_FLOAT_EQ(m.hoverTime, 0.0f);
  EXPECT_EQ(r.Take().size(), 1u);  // only the move
}

// Each move of a pressed left button past the threshold drags, and the release drops, whether the
// frames' updates fall between the events or not (a slow machine's one frame holds them all).
TEST_F(InputManagers, DragStartsAtTheThresholdAndDropsOnRelease) {
  struct Case {
    const char* name;
    float moveBy;
    bool drops;
    bool updates;
  };
  const Case cases[] = {{"below threshold", 0.0005f, false, true},
                        {"just past threshold", 0.0011f, true, true},
                        {"far", 0.2f, true, true},
                        {"below threshold in one frame", 0.0005f, false, false},
                        {"far in one frame", 0.2f, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MouseManager& m = MouseManager::Instance();
    m.Reset();
    Recorder r;
    auto frame = [&] {
      if (c.updates) m.Update(0.016f);
    };
    m.OnMove({0.3f, 0.3f});
    frame();
    m.OnButtonDown(0);
    frame();
    m.OnMove({0.3f + c.moveBy, 0.3f});
    frame();
    m.OnMove({0.3f + 2 * c.moveBy, 0.3f});
    frame();
    m.OnButtonUp(0);
    m.Update(0.016f);
    Lines drags;
    int drops = 0;
    for (const std::string& line : r.Take()) {
      if (line.rfind("drag ", 0) == 0) drags.push_back(line);
      drops += line.rfind("drop ", 0) == 0 && line == "drop 0.3000,0.3000 " + input_test::Pos({0.3f + 2 * c.moveBy, 0.3f});
    }
    EXPECT_EQ(drops, c.drops ? 1 : 0);
    if (c.drops) {
      ASSERT_EQ(drags.size(), 2u);  // one for each move
      EXPECT_EQ(drags[1], "drag 0.3000,0.3000 " + input_test::Pos({0.3f + 2 * c.moveBy, 0.3f}));
    } else {
      EXPECT_TRUE(drags.empty());
    }
    EXPECT_FALSE(m.dragging);
    EXPECT_FALSE(m.dragPending);
  }
}

TEST_F(InputManagers, ButtonsWheelEnterLeave) {
  MouseManager& m = MouseManager::Instance();
  Recorder r;
  m.OnMove({0.25f, 0.75f});
  r.Take();
  m.OnButtonDown(1);
  m.OnButtonDown(1);  // a second down without an up
  m.Update(0.01f);
  m.OnButtonUp(1);
  m.OnButtonUp(1);
  m.OnWheel(120);
  m.OnWheel(-240);
  m.OnWheel(0);
  m.OnButtonDown(3);  // no such button
  m.OnButtonDown(-1);
  m.OnEnter();
  m.OnLeave();
  EXPECT_EQ(r.Take(),
            (Lines{"bdown 1 changed 0.2500,0.7500", "bdown 1 0.2500,0.7500", "bheld 1", "bup 1 changed 0.2500,0.7500",
                   "bup 1 0.2500,0.7500", "wheel 1", "wheel -1", "wheel 0", "enter", "leave"}));
}

TEST_F(InputManagers, MouseListenerLeavingMidDispatchLeavesAnEmptyPlace) {
  MouseManager& m = MouseManager::Instance();
  auto a = std::make_unique<Recorder>("a");
  auto b = std::make_unique<Recorder>("b");
  auto c = std::make_unique<Recorder>("c");
  const auto& list = m.Listeners();
  const auto placeOf = [&](const Recorder* r) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == static_cast<const input::MouseListener*>(r)) return static_cast<int>(i);
    return -1;
  };
  const int bPlace = placeOf(b.get());
  b->onNextEvent = [&] { b.reset(); };
  m.OnWheel(1);
  EXPECT_EQ(a->Take(), Lines{"a: wheel 1"});
  EXPECT_EQ(c->Take(), Lines{"c: wheel 1"});
  EXPECT_EQ(list[bPlace], nullptr);
  Recorder d("d");  // takes the empty place
  EXPECT_EQ(placeOf(&d), bPlace);
  m.OnWheel(-1);
  EXPECT_EQ(d.Take(), Lines{"d: wheel -1"});
}

}  // namespace
