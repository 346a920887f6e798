// The sample panel of particle and biped widgets: loaded from its file, saved and loaded again with
// the same keys, a missing effect and an unknown animation kept by name.
#include "tests/engine/ui/anim_widgets/anim_widgets_fixture.h"

namespace anim_widgets_test {
namespace {

using math::Vec2;

struct Expected {
  const char* particles[3][3];  // name, file, on top
  struct {
    const char* name;
    const char* animation;
    Vec2 offset;
    float scale;
    bool centred;
  } bipeds[3];
};

const Expected kSample = {
    {{"Smoke", "effects/smoke.p2d", "0"}, {"Splash", "effects/splash.p2d", "1"}, {"Lost", "effects/missing.p2d", "0"}},
    {{"Walker", "islander_walk", Vec2(0.01f, 0.02f), 0.0f, true},
     {"Idle", "islander_idle", Vec2(0.0f, 0.0f), 1.5f, false},
     {"Ghost", "no_such_walk", Vec2(0.0f, 0.0f), 1.0f, false}},
};

void ExpectSample(ui::UIWidget* panel, const char* pass) {
  ASSERT_NE(panel, nullptr) << pass;
  for (const auto& p : kSample.particles) {
    auto* fx = dynamic_cast<ui::UIPart2DWidget*>(panel->GetWidgetByName(p[0]));
    ASSERT_NE(fx, nullptr) << pass << " " << p[0];
    EXPECT_EQ(fx->GetTypeNumber(), ui::kTypePart2D);
    EXPECT_EQ(fx->GetPartFile(), p[1]) << pass;
    EXPECT_EQ(fx->GetForceOnTop(), p[2][0] == '1') << pass << " " << p[0];
    const bool missing = std::string(p[1]).find("missing") != std::string::npos;
    EXPECT_EQ(fx->GetPartsys() == nullptr, missing) << pass << " " << p[0];
  }
  for (const auto& b : kSample.bipeds) {
    auto* w = dynamic_cast<ui::UIBipedWidget*>(panel->GetWidgetByName(b.name));
    ASSERT_NE(w, nullptr) << pass << " " << b.name;
    EXPECT_EQ(w->GetType(), "biped");
    EXPECT_EQ(w->GetBiped().AnimationName, b.animation) << pass;
    EXPECT_FLOAT_EQ(w->GetBipedOffset().x, b.offset.x) << pass << " " << b.name;
    EXPECT_FLOAT_EQ(w->GetBipedOffset().y, b.offset.y) << pass << " " << b.name;
    EXPECT_FLOAT_EQ(w->GetBipedScale(), b.scale) << pass << " " << b.name;
    EXPECT_EQ(w->GetIsCentered(), b.centred) << pass << " " << b.name;
  }
}

TEST_F(AnimWidgetsTest, TheSamplePanelLoadsSavesAndLoadsAgain) {
  ui::UIManager& m = ui::GetUIMan();
  ui::UIWidget* panel = Panel("anim_sample.ui", ReadSource("tests/engine/ui/anim_widgets/fixtures/anim_sample.ui"));
  ExpectSample(panel, "first load");
  // The missing effect and the unknown animation: one line each, naming what is missing.
  EXPECT_EQ(log->Count("effects/missing.p2d"), 1) << log->All();
  EXPECT_EQ(log->Count("no_such_walk"), 1) << log->All();
  EXPECT_EQ(log->Count("[MSG_WARNING]") + log->Count("[MSG_ERROR]"), 2) << log->All();

  // Runs at fixed frame times and draws: smoke in the normal pass, the figures, nothing for the
  // missing effect or the unknown figure.
  for (int f = 0; f < 20; ++f) m.Tick(1.0f / 30.0f);
  graphics.ClearRecords();
  m.Render();
  int puffs = 0, islanders = 0;
  for (const testing_support::RecordedDraw& d : graphics.draws) {
    if (!d.texture) continue;
    puffs += d.texture->name.find("puff") != std::string::npos;
    islanders += d.texture->name.find("islander") != std::string::npos;
  }
  EXPECT_GT(puffs, 0);
  EXPECT_EQ(islanders, 12);  // six bones for each of the two figures

  m.SavePanel(panel, "ui/saved.ui");
  const std::string saved = ReadFile("ui/saved.ui");
  ASSERT_TRUE(m.RemovePanel(panel));
  m.Tick(0.0f);
  ui::UIWidget* again = m.AddPanel("ui/saved.ui");
  ExpectSample(again, "after save");
  m.SavePanel(again, "ui/saved_again.ui");
  EXPECT_EQ(ReadFile("ui/saved_again.ui"), saved);
}

}  // namespace
}  // namespace anim_widgets_test
