// Deferred deletion: objects that ask for their own deletion, destructors that queue more, and handles that
// see the objects go at the flush.
#include "engine/core/base/lifetime/deferred_deleter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/base/lifetime/handle_pool.h"

namespace {

using util::DeferredDeleter;
using util::Handle;
using util::HandlePool;
using Lines = std::vector<std::string>;

// Records its own destruction by name.
struct Noted {
  Noted(Lines& l, std::string n) : log(l), name(std::move(n)) {}
  ~Noted() { log.push_back(name); }
  Lines& log;
  std::string name;
};

TEST(DeferredDeleter, QueuedObjectsLiveUntilTheFlushAndGoInOrder) {
  Lines log;
  DeferredDeleter deleter;
  deleter.DeleteLater(std::make_unique<Noted>(log, "a"));
  deleter.CallLater([&] { log.push_back("call"); });
  deleter.DeleteLater(std::make_unique<Noted>(log, "b"));
  EXPECT_EQ(deleter.Pending(), 3u);
  EXPECT_TRUE(log.empty()) << "nothing goes before the flush";
  EXPECT_EQ(deleter.Flush(), 3u);
  EXPECT_EQ(log, (Lines{"a", "call", "b"}));
  EXPECT_EQ(deleter.Flush(), 0u);
  EXPECT_EQ(log.size(), 3u);
}

TEST(DeferredDeleter, OwnershipTransferMakesDoubleDeletionImpossible) {
  Lines log;
  {
    DeferredDeleter deleter;
    auto object = std::make_unique<Noted>(log, "once");
    deleter.DeleteLater(std::move(object));
    deleter.DeleteLater(std::move(object));  // moved from: null, ignored
    deleter.DeleteLater(std::unique_ptr<Noted>());
    deleter.CallLater(std::function<void()>());
    EXPECT_EQ(deleter.Pending(), 1u);
    deleter.DeleteLater(std::make_unique<Noted>(log, "left at exit"));
    EXPECT_EQ(deleter.Flush(), 2u);
    deleter.DeleteLater(std::make_unique<Noted>(log, "never flushed"));
  }
  EXPECT_EQ(log, (Lines{"once", "left at exit", "never flushed"})) << "the deleter's end destroys what is left";
}

// A panel of buttons on a screen; a button's click removes its own panel while the click is still running.
struct Screen;
struct Panel;
struct Button {
  Button(Panel* p, std::string n) : panel(p), name(std::move(n)) {}
  void OnClick();
  Panel* panel;
  std::string name;
  int clicks = 0;
};
struct Panel {
  Panel(Screen& s, HandlePool<Panel>& pool, std::string n);
  ~Panel() { pool.Release(handle); }
  Screen& screen;
  HandlePool<Panel>& pool;
  Handle<Panel> handle;
  std::string name;
  std::vector<std::unique_ptr<Button>> buttons;
};
struct Screen {
  DeferredDeleter deleter;
  std::vector<std::unique_ptr<Panel>> panels;
  // Takes the panel out of the screen at once and destroys it at the flush.
  void Close(Panel* panel) {
    auto it = std::find_if(panels.begin(), panels.end(), [&](const auto& p) { return p.get() == panel; });
    if (it == panels.end()) return;
    deleter.DeleteLater(std::move(*it));
    panels.erase(it);
  }
};
Panel::Panel(Screen& s, HandlePool<Panel>& p, std::string n) : screen(s), pool(p), name(std::move(n)) {
  handle = pool.Add(this);
}
void Button::OnClick() {
  panel->screen.Close(panel);
  // Still inside the panel's button: its members and its panel must still be there.
  ++clicks;
  name += " clicked in " + panel->name;
}

TEST(DeferredDeleter, AButtonClosesItsOwnPanelAndHoldersSeeItGoAtTheFlush) {
  HandlePool<Panel> pool;
  Screen screen;
  screen.panels.push_back(std::make_unique<Panel>(screen, pool, "options"));
  screen.panels.push_back(std::make_unique<Panel>(screen, pool, "map"));
  Panel* options = screen.panels[0].get();
  options->buttons.push_back(std::make_unique<Button>(options, "close"));
  // What the UI keeps between frames: the focused and the hovered panel, by handle.
  const Handle<Panel> focus = options->handle;
  const Handle<Panel> hover = screen.panels[1]->handle;

  Button* close = options->buttons[0].get();
  close->OnClick();
  EXPECT_EQ(close->clicks, 1);
  EXPECT_EQ(close->name, "close clicked in options");
  EXPECT_EQ(screen.panels.size(), 1u);
  EXPECT_EQ(pool.Resolve(focus), options) << "the panel lives until the frame's safe point";

  EXPECT_EQ(screen.deleter.Flush(), 1u);
  EXPECT_EQ(pool.Resolve(focus), nullptr);
  EXPECT_EQ(pool.Resolve(hover), screen.panels[0].get());
  EXPECT_EQ(pool.Count(), 1u);
}

// Destroying it queues its children, as a panel handing its widgets to the same deleter.
struct Parent {
  Parent(DeferredDeleter& d, Lines& l, std::string n, int children) : deleter(d), log(l), name(std::move(n)) {
    for (int i = 0; i < children; ++i) kids.push_back(std::make_unique<Noted>(l, name + "." + std::to_string(i)));
  }
  ~Parent() {
    for (auto& k : kids) deleter.DeleteLater(std::move(k));
    deleter.CallLater([this_log = &log, n = name] { this_log->push_back(n + " children queued"); });
    log.push_back(name);
    // A flush asked for from inside a flush does nothing.
    log.push_back("inner flush " + std::to_string(deleter.Flush()));
  }
  DeferredDeleter& deleter;
  Lines& log;
  std::string name;
  std::vector<std::unique_ptr<Noted>> kids;
};

// Each link queues the next when destroyed.
struct Link {
  Link(DeferredDeleter& d, int& destroyed, int left) : deleter(d), count(destroyed), rest(left) {}
  ~Link() {
    ++count;
    if (rest > 0) deleter.DeleteLater(std::make_unique<Link>(deleter, count, rest - 1));
  }
  DeferredDeleter& deleter;
  int& count;
  int rest;
};

TEST(DeferredDeleter, WhatDestructorsQueueGoesInTheSameFlush) {
  Lines log;
  DeferredDeleter deleter;
  deleter.DeleteLater(std::make_unique<Parent>(deleter, log, "p", 2));
  deleter.DeleteLater(std::make_unique<Noted>(log, "q"));
  EXPECT_EQ(deleter.Flush(), 5u);
  EXPECT_EQ(log, (Lines{"p", "inner flush 0", "q", "p.0", "p.1", "p children queued"}));
  EXPECT_EQ(deleter.Pending(), 0u);

  // A chain longer than the rounds of one flush is finished by the next flush, not in one endless frame.
  int destroyed = 0;
  const int links = DeferredDeleter::kMaxRounds + 10;
  deleter.DeleteLater(std::make_unique<Link>(deleter, destroyed, links - 1));
  EXPECT_EQ(deleter.Flush(), static_cast<size_t>(DeferredDeleter::kMaxRounds));
  EXPECT_EQ(deleter.Pending(), 1u);
  EXPECT_EQ(deleter.Flush(), 10u);
  EXPECT_EQ(destroyed, links);
}

}  // namespace
