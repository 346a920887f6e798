// The particle widget: emission over fixed frame times, the effect lent by and returned to the
// particle cache, drawing in the normal and the overlay pass, and file swaps.
#include <cmath>

#include "engine/script/write_lua.h"
#include "engine/ui/widgets/widget_factory.h"
#include "tests/engine/ui/anim_widgets/anim_widgets_fixture.h"
#include "tests/support/synthetic_input.h"

namespace anim_widgets_test {
namespace {

using math::Vec2;

// Each test gives a widget an effect file, which makes SetPartFile borrow a Part2D system from the
// shared particle cache. Tick then emits into that system and moves it along with the widget, and
// Render or RenderOverlay turns its live particles into draws. The results are read from the
// borrowed system, the recorded draws and the captured log. A test that calls GetSystem itself has
// to pair it with ReleaseSystem, because the cache outlives a single widget. DeleteChild only
// queues a widget, so what its destruction gives back can be checked only after the manager's next
// Tick.
constexpr float kFrame = 1.0f / 30.0f;

// What a group's emission timer gives over frames of dt: the particles due, at most one per query.
int ExpectedEmissions(float rate, float dt, int frames) {
  float accumulator = 0.0f;
  int count = 0;
  for (int f = 0; f < frames; ++f) {
    // The frame's time counts only for the first query; later passes add zero and just drain what
    // is left. With rate 0.04 and dt 1/30, frame 1 reaches 0.033 and gives nothing, frame 2
    // reaches 0.067, gives one and carries 0.027 over.
    float step = dt;
    for (;;) {
      accumulator += step;
      step = 0.0f;
      // Strictly greater: time equal to the rate is not yet due. Dividing total time by rate would
      // not do instead, since 45 frames at 0.1 come to 15 intervals almost exactly and float
      // rounding decides the last one.
      if (!(accumulator > rate)) break;
      accumulator -= rate;
      ++count;
    }
  }
  return count;
}

TEST_F(AnimWidgetsTest, EveryGroupEmitsWhatItsRateAccumulatedInsideTheRectangle) {
  WriteParticles("fx.p2d", {{0.1f, 100, false}, {0.04f, 100, true}});
  ui::UIPart2DWidget* fx = AddParticles("Fx", Vec2(0.2f, 0.3f), Vec2(0.25f, 0.1f));
  fx->SetPartFile("fx.p2d");
  ASSERT_NE(fx->GetPartsys(), nullptr) << log->All();
  ui::UIManager& m = ui::GetUIMan();
  for (int f = 0; f < 45; ++f) m.Tick(kFrame);
  const part2d::Part2D* system = fx->GetPartsys();
  ASSERT_EQ(system->GroupC(), 2);
  // The secondary group emits here too: the widget emits in every group, whatever its kind.
  EXPECT_EQ(system->GetGroup(0)->GetLiveCount(), ExpectedEmissions(0.1f, kFrame, 45));
  EXPECT_EQ(system->GetGroup(1)->GetLiveCount(), ExpectedEmissions(0.04f, kFrame, 45));
  // At 0.04 over 1.5 seconds about 37 particles are due, well below the capacity of 100. The floor
  // keeps the equality above from passing on two tiny counts.
  EXPECT_GT(system->GetGroup(1)->GetLiveCount(), 30);
  for (const auto& group : system->Groups()) {
    const part2d::Particle* p = group->GetParticles();
    // Walks the whole capacity, not the live count, because dead slots are skipped by their flag
    // and may lie between live ones.
    for (int32_t i = 0; i < group->GetMaxC(); ++i) {
      if (!p[i].alive) continue;
      EXPECT_GE(p[i].position.x, 0.2f);
      // Particle positions are in screen fractions, not relative to the system: the right edge is
      // 0.2 + 0.25 and the bottom edge below is 0.3 + 0.1.
      EXPECT_LE(p[i].position.x, 0.45f);
      EXPECT_GE(p[i].position.y, 0.3f);
      EXPECT_LE(p[i].position.y, 0.4f);
    }
  }
  EXPECT_FLOAT_EQ(system->GetPosition().x, 0.2f);
}

TEST_F(AnimWidgetsTest, ATinyRateEmitsAtMostTheGroupsCapacityInOneTick) {
  // Without a bound this never ends: a billionth of a second no longer changes an accumulator of a
  // thirtieth in float, so the timer reports a particle due at every query.
  WriteParticles("flood.p2d", {{1e-9f, 5, false}});
  ui::UIPart2DWidget* fx = AddParticles("Fx", Vec2(0.2f, 0.3f), Vec2(0.1f, 0.1f));
  fx->SetPartFile("flood.p2d");
  ASSERT_NE(fx->GetPartsys(), nullptr);
  fx->Tick(kFrame);
  const part2d::PartGroup* group = fx->GetPartsys()->GetGroup(0);
  EXPECT_EQ(group->GetLiveCount(), 5);
  // The time left over is dropped once the group is full. Subtracting the rate cannot shrink it,
  // so it would otherwise carry almost the whole thirtieth into the next tick.
  EXPECT_EQ(group->GetAccumulator(), 0.0f);
}

TEST_F(AnimWidgetsTest, SettingTheFileAgainOtherFilesAndTheEmptyPath) {
  WriteParticles("a.p2d", {{0.05f, 100, false}});
  WriteParticles("b.p2d", {{0.05f, 100, false}});
  ui::UIPart2DWidget* fx = AddParticles("Fx", Vec2(0.2f, 0.3f), Vec2(0.1f, 0.1f));
  fx->SetPartFile("a.p2d");
  for (int f = 0; f < 10; ++f) fx->Tick(kFrame);
  // Kept as a raw pointer so that later checks can tell whether the cache lends this very object
  // again or another one.
  part2d::Part2D* first = fx->GetPartsys();
  const int32_t alive = Live(first);
  ASSERT_GT(alive, 0);

  // The same path: refused with the warning, the particles stay.
  fx->SetPartFile("a.p2d");
  EXPECT_EQ(log->Count("Trying to re-set the file. Reset instead?"), 1);
  EXPECT_EQ(fx->GetPartsys(), first);
  EXPECT_EQ(Live(first), alive);

  // Another path: the old effect goes back to the cache, cleared, and is lent again from there.
  fx->SetPartFile("b.p2d");
  ASSERT_NE(fx->GetPartsys(), nullptr);
  EXPECT_EQ(fx->GetPartsys()->GetName(), "b.p2d");
  EXPECT_EQ(Live(fx->GetPartsys()), 0);
  part2d::Part2D* again = part2d::Part2DCache::GetInstance().GetSystem("a.p2d");
  EXPECT_EQ(again, first);
  EXPECT_EQ(Live(again), 0);
  // A cleared system must also lose its timer; leftover time would make the next borrower emit too
  // early.
  EXPECT_EQ(again->GetGroup(0)->GetAccumulator(), 0.0f);
  part2d::Part2DCache::GetInstance().ReleaseSystem(again);

  // The empty path: no effect, nothing to save, the operations on it do nothing.
  fx->SetPartFile("");
  EXPECT_EQ(fx->GetPartsys(), nullptr);
  fx->TriggerParticles(3);
  fx->ClearParticles();
  fx->Tick(kFrame);
  EXPECT_FALSE(fx->SavePartFile("out.p2d"));
  // The keys go to a real file and are read back after Close, so the check sees what a saved panel
  // would contain.
  WriteLua w;
  ASSERT_TRUE(w.Open("keys.lua"));
  w.BeginTable("T");
  fx->SaveSpecific(w);
  w.EndTable(false);
  ASSERT_TRUE(w.Close());
  EXPECT_EQ(ReadFile("keys.lua").find("Partsys"), std::string::npos);
}

TEST_F(AnimWidgetsTest, TriggerEmitsInTheFirstGroupOnlyAndClearEmptiesAll) {
  // No tick runs in this test, so the emission timers add nothing and each live particle comes
  // from TriggerParticles.
  WriteParticles("fx.p2d", {{100.0f, 10, false}, {100.0f, 10, false}});
  ui::UIPart2DWidget* fx = AddParticles("Fx", Vec2(0.2f, 0.3f), Vec2(0.1f, 0.1f));
  fx->SetPartFile("fx.p2d");
  part2d::Part2D* system = fx->GetPartsys();
  ASSERT_NE(system, nullptr);
  const struct {
    int32_t count;
    int32_t first;
  } cases[] = {{0, 0}, {-4, 0}, {3, 3}, {20, 10}};
  for (const auto& c : cases) {
    fx->ClearParticles();
    fx->TriggerParticles(c.count);
    EXPECT_EQ(system->GetGroup(0)->GetLiveCount(), c.first) << c.count;
    EXPECT_EQ(system->GetGroup(1)->GetLiveCount(), 0) << c.count;
  }
  fx->ClearParticles();
  EXPECT_EQ(Live(system), 0);
}

TEST_F(AnimWidgetsTest, PausedWidgetsStopEmittingAndFollowingButTheirParticlesGoOn) {
  WriteParticles("fx.p2d", {{0.05f, 100, false, 0.5f}});
  ui::UIPart2DWidget* fx = AddParticles("Fx", Vec2(0.2f, 0.3f), Vec2(0.1f, 0.1f));
  fx->SetPartFile("fx.p2d");
  part2d::Part2D* system = fx->GetPartsys();
  for (int f = 0; f < 6; ++f) fx->Tick(kFrame);
  ASSERT_GT(Live(system), 0);
  fx->SetPaused(true);
  EXPECT_TRUE(fx->IsPaused());
  fx->SetPosition(Vec2(0.6f, 0.6f));
  fx->Tick(kFrame);
  EXPECT_FLOAT_EQ(system->GetPosition().x, 0.2f);  // where it was
  // With the tick above this makes 31 paused ticks, a little over a second, which outlasts the
  // particles emitted in the first 0.2 seconds.
  for (int f = 0; f < 30; ++f) fx->Tick(kFrame);
  EXPECT_EQ(Live(system), 0);  // nothing new, and the old ones died
  fx->SetPaused(false);
  fx->Tick(kFrame);
  // The new place is taken over by the first tick after the pause, not by SetPosition or
  // SetPaused.
  EXPECT_FLOAT_EQ(system->GetPosition().x, 0.6f);
}

TEST_F(AnimWidgetsTest, AWidgetHiddenByItsOwnFlagStillEmitsWhenItsParentTicks) {
  WriteParticles("fx.p2d", {{0.05f, 100, false}});
  ui::UIPart2DWidget* fx = AddParticles("Fx", Vec2(0.2f, 0.3f), Vec2(0.1f, 0.1f));
  fx->SetPartFile("fx.p2d");
  fx->SetIsVisible(false);
  // Ticks through the manager, because the point is that the parent passes the tick on to a hidden
  // child. Ten frames at 0.05 make 6 particles.
  for (int f = 0; f < 10; ++f) ui::GetUIMan().Tick(kFrame);
  EXPECT_EQ(Live(fx->GetPartsys()), ExpectedEmissions(0.05f, kFrame, 10));
  graphics.ClearRecords();
  ui::GetUIMan().Render();
  EXPECT_TRUE(graphics.draws.empty());
}

// Draws made with the particle image, and their bounds in pixels.
int ParticleDraws(const testing_support::RecordingGraphics& g, float* top = nullptr, float* left = nullptr) {
  int n = 0;
  for (const testing_support::RecordedDraw& d : g.draws) {
    if (!d.texture || d.texture->name.find("dot.png") == std::string::npos) continue;
    ++n;
    float l, t, r, b;
    d.Bounds(l, t, r, b);
    // The caller gets the corner of the last matching draw, not a union over them all. Without a
    // match the values stay as they were, which is why the caller starts them at -1.
    if (top) *top = t;
    if (left) *left = l;
  }
  return n;
}

TEST_F(AnimWidgetsTest, DrawingFollowsTheSwitchThePassAndTheWidgetsFlags) {
  WriteParticles("fx.p2d", {{100.0f, 10, false}});
  ui::UIPart2DWidget* fx = AddParticles("Fx", Vec2(0.5f, 0.5f), Vec2(0.1f, 0.1f));
  fx->SetPartFile("fx.p2d");
  // The particles are made once, and since the cases below only render, the same four are there
  // for every row.
  fx->TriggerParticles(4);
  ui::UIManager& m = ui::GetUIMan();
  const struct {
    const char* what;
    int32_t switchOn;
    bool onTop, visible, active;
    bool normal, overlay;
  } cases[] = {
      {"plain", 1, false, true, true, true, false},
      {"switch off", 0, false, true, true, false, false},
      {"on top", 1, true, true, true, false, true},
      {"on top, switch off", 0, true, true, true, false, false},
      {"hidden", 1, false, false, true, false, false},
      {"inactive", 1, false, true, false, false, false},
      {"on top, inactive", 1, true, true, false, false, false},
  };
  for (const auto& c : cases) {
    m.renderParticleWidgets = c.switchOn;
    fx->SetForceOnTop(c.onTop);
    fx->SetIsVisible(c.visible);
    fx->SetIsActive(c.active);
    graphics.ClearRecords();
    const int before = m.widgetsDrawn;
    fx->Render(false);
    EXPECT_EQ(ParticleDraws(graphics) > 0, c.normal) << c.what;
    // The counter runs on across cases, hence the difference. It follows only the visible and
    // active flags: a widget counts as drawn even when the switch is off or its particles wait for
    // the overlay pass.
    EXPECT_EQ(m.widgetsDrawn - before, c.visible && c.active ? 1 : 0) << c.what;
    graphics.ClearRecords();
    fx->RenderOverlay();
    EXPECT_EQ(ParticleDraws(graphics) > 0, c.overlay) << c.what;
  }
  // At the widget's place: the particles were emitted inside its rectangle (400..480, 300..360).
  m.renderParticleWidgets = 1;
  // The last case left the widget on top and inactive, so the flags are put back before the full
  // render.
  fx->SetForceOnTop(false);
  fx->SetIsVisible(true);
  fx->SetIsActive(true);
  graphics.ClearRecords();
  m.Render();
  float top = -1.0f, left = -1.0f;
  ASSERT_GT(ParticleDraws(graphics, &top, &left), 0);
  // The left and top edges of a sprite may lie a little before its particle's position, so only
  // the lower limits get 10 pixels of slack.
  EXPECT_GE(left, 400.0f - 10.0f);
  EXPECT_LE(left, 480.0f);
  EXPECT_GE(top, 300.0f - 10.0f);
  EXPECT_LE(top, 360.0f);
}

TEST_F(AnimWidgetsTest, AMissingFileLogsOneLineAndDrawsNothing) {
  ui::UIPart2DWidget* fx = AddParticles("Fx", Vec2(0.5f, 0.5f), Vec2(0.1f, 0.1f));
  fx->SetPartFile("effects/missing.p2d");
  EXPECT_EQ(log->lines().size(), 1u) << log->All();
  EXPECT_EQ(log->Count("[MSG_WARNING]"), 1);
  EXPECT_EQ(log->Count("effects/missing.p2d"), 1);
  EXPECT_EQ(fx->GetPartsys(), nullptr);
  // The path is kept although nothing could be loaded from it.
  EXPECT_EQ(fx->GetPartFile(), "effects/missing.p2d");
  fx->TriggerParticles(5);
  fx->Tick(kFrame);
  graphics.ClearRecords();
  ui::GetUIMan().Render();
  fx->RenderOverlay();
  EXPECT_TRUE(graphics.draws.empty());
  // A file that exists but does not run is the particle system's to report.
  WriteFile("broken.p2d", "Part2D = {");
  // The file was written behind the file system's back, so its remembered listings are dropped
  // before the path is looked up.
  vfs::FileSystem::Instance().ForgetDiskListings();
  fx->SetPartFile("broken.p2d");
  EXPECT_EQ(fx->GetPartsys(), nullptr);
  EXPECT_GE(log->Count("broken.p2d"), 1);
}

TEST_F(AnimWidgetsTest, DeletedWidgetsGiveTheirEffectBackToTheCache) {
  WriteParticles("fx.p2d", {{0.01f, 50, false}});
  ui::UIPart2DWidget* fx = AddParticles("Fx", Vec2(0.2f, 0.3f), Vec2(0.1f, 0.1f));
  fx->SetPartFile("fx.p2d");
  part2d::Part2D* lent = fx->GetPartsys();
  for (int f = 0; f < 5; ++f) fx->Tick(kFrame);
  ASSERT_GT(Live(lent), 0);
  ui::UIManager& m = ui::GetUIMan();
  ASSERT_TRUE(fx->GetParent()->DeleteChild(fx));
  m.Tick(kFrame);
  EXPECT_EQ(m.PendingDeletes(), 0u);
  // Getting the same pointer back, now without particles, shows that the widget's destruction
  // returned the effect and that it was cleared on the way.
  part2d::Part2D* again = part2d::Part2DCache::GetInstance().GetSystem("fx.p2d");
  EXPECT_EQ(again, lent);
  EXPECT_EQ(Live(again), 0);
  part2d::Part2DCache::GetInstance().ReleaseSystem(again);
}

TEST_F(AnimWidgetsTest, AParticleWidgetWhoseClickScriptDeletesItself) {
  WriteParticles("fx.p2d", {{0.01f, 50, false}});
  ui::UIWidget* panel = Panel("fx.ui", R"PANEL(
Panel = { Name = "P", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {
  { Name = "Fx", Type = "part2d", Pos = { 0.1, 0.1 }, Size = { 0.2, 0.2 }, Partsys = "fx.p2d", BlockAll = 1,
    lmb_release = "local me = GetUIMan():GetWidget('Fx'); me:GetParent():DeleteChild(me); after = me:GetName()" },
} }
)PANEL");
  ASSERT_NE(panel, nullptr);
  auto* fx = dynamic_cast<ui::UIPart2DWidget*>(panel->GetWidgetByName("Fx"));
  ASSERT_NE(fx, nullptr);
  // Taken before the click, so that the deletion can be checked without touching the fx pointer,
  // which dangles once the widget is destroyed.
  const ui::WidgetHandle handle = fx->GetHandle();
  part2d::Part2D* lent = fx->GetPartsys();
  ASSERT_NE(lent, nullptr);
  ui::UIManager& m = ui::GetUIMan();
  for (int f = 0; f < 5; ++f) {
    m.Tick(kFrame);
    m.Render();
  }
  testing_support::Click(Vec2(0.2f, 0.2f));
  // The handle stops resolving right after the click, before any tick has run.
  EXPECT_EQ(ui::ResolveWidget(handle), nullptr);
  // The script goes on after deleting its own widget; asking the dead widget for its name may stop
  // it or give an empty string, but must not give the old name.
  EXPECT_TRUE(IsNil("after") || String("after").empty());
  for (int f = 0; f < 3; ++f) {
    m.Tick(kFrame);
    m.Render();
  }
  EXPECT_EQ(panel->ChildCount(), 0u);
  part2d::Part2D* again = part2d::Part2DCache::GetInstance().GetSystem("fx.p2d");
  EXPECT_EQ(again, lent);
  part2d::Part2DCache::GetInstance().ReleaseSystem(again);
}

TEST_F(AnimWidgetsTest, AClonedParticleWidgetHasNoEffectOfItsOwn) {
  WriteParticles("fx.p2d", {{0.01f, 50, false}});
  ui::UIPart2DWidget* fx = AddParticles("Fx", Vec2(0.2f, 0.3f), Vec2(0.1f, 0.1f));
  fx->SetPartFile("fx.p2d");
  fx->SetPaused(true);
  fx->SetForceOnTop(true);
  std::unique_ptr<ui::UIWidget> copy = fx->Clone();
  auto* clone = dynamic_cast<ui::UIPart2DWidget*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetTypeNumber(), ui::kTypePart2D);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(clone->GetName().rfind("Clone_", 0), 0u);
  EXPECT_EQ(clone->GetPartsys(), nullptr);
  // Pause and on-top are left at their defaults, unlike the position, which is copied.
  EXPECT_FALSE(clone->IsPaused());
  EXPECT_FALSE(clone->GetForceOnTop());
  EXPECT_FLOAT_EQ(clone->GetPosition().y, 0.3f);
}

TEST_F(AnimWidgetsTest, SavedEffectsReadBackAsTheSameSystem) {
  ui::UIPart2DWidget* fx = AddParticles("Fx", Vec2(0.2f, 0.3f), Vec2(0.1f, 0.1f));
  fx->SetPartFile("effects/smoke.p2d");
  ASSERT_NE(fx->GetPartsys(), nullptr) << log->All();
  ASSERT_TRUE(fx->SavePartFile("copy.p2d"));
  vfs::FileSystem::Instance().ForgetDiskListings();
  // Loaded straight into a local system, not through the cache, so the values can come only from
  // the saved file.
  part2d::Part2D reread;
  ASSERT_TRUE(reread.Load("copy.p2d"));
  ASSERT_EQ(reread.GroupC(), fx->GetPartsys()->GroupC());
  EXPECT_FLOAT_EQ(reread.GetGroup(0)->GetGenRate(), fx->GetPartsys()->GetGroup(0)->GetGenRate());
  // A fixed number, not a comparison with the source system, so a capacity lost already in the
  // first load would show too.
  EXPECT_EQ(reread.GetGroup(0)->GetMaxC(), 60);
}

}  // namespace
}  // namespace anim_widgets_test
