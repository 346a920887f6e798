// UI screens and the credits screen: panels shown while entered, scripts on entry and exit, the
// scene's file name, panels reloaded under a screen, the frame's drawing order and the credit roll.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/gameflow/credit_state.h"
#include "engine/gameflow/ui_state.h"
#include "tests/engine/gameflow/flow_fixture.h"
#include "tests/support/synthetic_input.h"
#include "tests/support/uneven_frames.h"

namespace gameflow_test {
namespace {

class UIStateTest : public FlowTest {
 protected:
  gameflow::UIState* AddScreen(const std::string& name, const std::string& file, const std::string& enter = "",
                               const std::string& exit = "") {
    return static_cast<gameflow::UIState*>(
        flow->AddState(name, std::make_unique<gameflow::UIState>(&camera, file, enter, exit)));
  }
  void Go(const std::string& name) {
    flow->GoState(name, 0.0f);
    flow->Update(0.01f);
  }
  // The credits screen over a panel of its seventeen slots, rolling the lines of that file's text.
  gameflow::CreditState* AddCredits(const std::string& lines) {
    std::string panel = "Panel = { Name = 'Credits', Pos = {0,0}, Size = {1,1}, Children = {\n";
    for (int i = 0; i < 17; ++i)
      panel += "  { Name = 'Credits" + std::to_string(i) + "', Pos = {0.2,0}, Size = {0.6,0.05} },\n";
    panel += "} }";
    Write("ui/credits.ui", panel);
    Write("scripts/credits.lua", lines);
    return static_cast<gameflow::CreditState*>(
        flow->AddState("credits", std::make_unique<gameflow::CreditState>(&camera)));
  }
  gameflow::GraphicsCamera camera;
};

const char* const kMenu =
    "Panel = { Name = 'Menu', Pos = {0,0}, Size = {1,1}, MouseOff = 'menu.png',\n"
    "  Children = { { Name = 'Play', Pos = {0.1,0.1}, Size = {0.2,0.1}, MouseOff = 'button.png' } } }";

TEST_F(UIStateTest, SceneFileFollowsThePanelFile) {
  const struct {
    const char* panel;
    const char* scene;
  } cases[] = {
      {"ui/main_menu.ui", "ui/main_menu.lua"},
      {"UI/Main_Menu.UI", "ui/main_menu.lua"},
      {"ui\\Story.ui", "ui\\story.lua"},
      {"ui/noextension", ""},
      {"a.b/c", ""},
      {"a.b/c.d.ui", "a.b/c.d.lua"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(gameflow::SceneFileOf(c.panel), c.scene) << c.panel;
}

TEST_F(UIStateTest, EnteringAndLeavingShowsPanelsRunsScriptsAndGatesInput) {
  Write("ui/menu.ui", kMenu);
  gameflow::UIState* menu = AddScreen("menu", "ui/menu.ui", "entered = (entered or 0) + 1", "left = (left or 0) + 1");
  AddScreen("other", "");
  ui::UIWidget* panel = menu->PanelAt(0);
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->GetIsVisible());
  EXPECT_FALSE(menu->input::MouseListener::enabled);
  for (int round = 1; round <= 2; ++round) {
    Go("menu");
    EXPECT_TRUE(panel->GetIsVisible());
    EXPECT_TRUE(menu->input::MouseListener::enabled && menu->input::KeyboardListener::enabled);
    EXPECT_EQ(Number("entered"), round);
    Go("other");
    EXPECT_FALSE(panel->GetIsVisible());
    EXPECT_FALSE(menu->input::MouseListener::enabled || menu->input::KeyboardListener::enabled);
    EXPECT_EQ(Number("left"), round);
  }
  EXPECT_EQ(sound.Count("screen_transition"), 3);
  EXPECT_EQ(menu->GetType(), "ui_state");
}

TEST_F(UIStateTest, WidgetsAreFoundInPanelOrderAndScreensShareAPanelFile) {
  Write("ui/a.ui",
        "Panel = { Name = 'A', Pos = {0,0}, Size = {1,1}, Children = { { Name = 'Ok', Pos = {0,0}, Size = {0.1,0.1} } "
        "} }");
  Write("ui/b.ui",
        "Panel = { Name = 'B', Pos = {0,0}, Size = {1,1}, Children = { { Name = 'Ok', Pos = {0,0}, Size = {0.1,0.1} } "
        "} }");
  gameflow::UIState* screen = AddScreen("screen", "ui/a.ui");
  screen->LoadPanel("ui/b.ui");
  ASSERT_EQ(screen->PanelCount(), 2u);
  EXPECT_EQ(screen->GetWidget("OK")->GetRoot()->GetName(), "A");
  EXPECT_EQ(screen->GetWidget("Missing"), nullptr);
  EXPECT_TRUE(log->Contains("No ui Widget Missing exists in the panel/state screen"));
  // A second screen on the same file holds the one panel: leaving one hides it for both.
  gameflow::UIState* twin = AddScreen("twin", "ui/a.ui");
  EXPECT_EQ(twin->PanelAt(0), screen->PanelAt(0));
  Go("screen");
  Go("twin");
  Go("screen");
  EXPECT_TRUE(screen->PanelAt(0)->GetIsVisible());
  EXPECT_EQ(twin->AttachTransition("Nope", "screen", "fade", nullptr, nullptr), false);
}

TEST_F(UIStateTest, APanelReloadedUnderTheScreenIsFoundAgain) {
  Write("ui/menu.ui", kMenu);
  gameflow::UIState* menu = AddScreen("menu", "ui/menu.ui", "", "");
  AddScreen("other", "");
  Go("menu");
  ui::UIWidget* before = menu->PanelAt(0);
  const ui::WidgetHandle beforeHandle = before->GetHandle();
  // A widget script reloads every visible panel while the screen holds its panel.
  before->GetWidgetByName("Play")->SetEventScript(ui::kEventLmbRelease, "GetUIMan():RefreshActive()");
  testing_support::Click(math::Vec2(0.15f, 0.15f));
  Frames(2, 0.01f);
  ui::UIWidget* after = menu->PanelAt(0);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(ui::ResolveWidget(beforeHandle), nullptr) << "the old panel is gone";
  EXPECT_NE(after->GetHandle(), beforeHandle);
  ASSERT_NE(menu->GetWidget("Play"), nullptr);
  Go("other");
  EXPECT_FALSE(after->GetIsVisible()) << "the reloaded panel is the one hidden on leaving";
  // A panel deleted outright leaves the screen without it.
  ui::GetUIMan().RemovePanel(after);
  ui::GetUIMan().FlushDeleted();
  EXPECT_EQ(menu->PanelAt(0), nullptr);
  Go("menu");
  flow->host = &host;
  Frames(2, 0.01f);
}

// Entering a screen with a camera hands that camera to the application (which points the UI
// manager at the view behind it) and sets its view; a screen without one hands over nothing.
TEST_F(UIStateTest, EnteringAScreenHandsItsCameraToTheApplication) {
  Write("ui/menu.ui", kMenu);
  AddScreen("menu", "ui/menu.ui");
  flow->AddState("bare", std::make_unique<gameflow::UIState>(nullptr, "", "", ""));
  camera.SetView(math::Vec3(1.0f, 2.0f, 3.0f), math::Vec3(4.0f, 5.0f, 6.0f), math::Vec3(1.0f, 0.0f, 0.0f));
  Go("menu");
  EXPECT_TRUE(host.screenCameras.empty()) << "no host, no hand-over";
  flow->host = &host;
  Go("bare");
  EXPECT_TRUE(host.screenCameras.empty());
  Go("menu");
  EXPECT_EQ(host.screenCameras, std::vector<gameflow::ScreenCamera*>{&camera});
  EXPECT_FLOAT_EQ(camera.eye.z, -20.0f);
  EXPECT_FLOAT_EQ(camera.target.x, 0.0f);
  EXPECT_FLOAT_EQ(camera.up.y, 1.0f);
}

TEST_F(UIStateTest, AFrameDrawsSceneUIConsoleDebugAndTheCoverInOrder) {
  Write("ui/menu.ui", kMenu);
  gfx->AddImageFile("menu.png", 64, 64);
  gfx->AddImageFile("button.png", 32, 16);
  gfx->AddImageFile("backdrop.png", 64, 64);
  Write("ui/menu.lua", "BGScene = { Info = { BackgroundImg = 'backdrop.png' } }");
  AddScreen("menu", "ui/menu.ui");
  flow->host = &host;
  Go("menu");
  flow->transitions.Start("fade", "", "");
  gfx->ClearRecords();
  const int frames = gfx->frames, presents = gfx->presents;
  flow->Update(0.1f);
  EXPECT_EQ(gfx->frames, frames + 1);
  EXPECT_EQ(gfx->presents, presents + 1);
  EXPECT_EQ(host.debugDraws, 1);
  ASSERT_GE(gfx->draws.size(), 3u);
  // The panel and its button come before the cover; the cover (black, half-way) is drawn by the
  // screen before presenting and again by the manager after it.
  std::vector<std::string> order;
  for (const auto& d : gfx->draws) order.push_back(d.texture ? d.texture->name : std::string("cover"));
  const auto panelAt = std::find(order.begin(), order.end(), "menu.png");
  const auto coverAt = std::find(order.begin(), order.end(), "cover");
  ASSERT_NE(panelAt, order.end());
  ASSERT_NE(coverAt, order.end());
  EXPECT_LT(panelAt - order.begin(), coverAt - order.begin());
  EXPECT_EQ(order.back(), "cover");
  // A frame that cannot begin is a failed render: the host is asked for a reset.
  gfx->beginSucceeds = false;
  flow->Update(0.1f);
  EXPECT_EQ(host.resets, 1);
}

TEST_F(UIStateTest, CreditsRollTheLinesThroughTheSlots) {
  gameflow::CreditState* credits = AddCredits("CREDITS = { '*Team', 'Ana', 'Bo', 42, 'Cy' }");
  Go("credits");
  ASSERT_EQ(credits->lines.size(), 5u);
  EXPECT_TRUE(credits->lines[0].heading);
  EXPECT_EQ(credits->lines[0].text, "Team");
  EXPECT_EQ(credits->lines[3].text, "") << "a number is an empty line";
  ui::UIWidget* w0 = credits->GetWidget("Credits0");
  ui::UIWidget* w5 = credits->GetWidget("Credits5");
  ui::UIWidget* w16 = credits->GetWidget("Credits16");
  // Slots 0..4 took lines 1..5; slot 5 took line 1 again; slot 0 is due on the first update.
  EXPECT_EQ(w0->GetText(), "Team");
  EXPECT_EQ(w0->GetTextColor(), PackColor(1.0f, 1.0f, 0.5f, 1.0f));
  EXPECT_EQ(w5->GetText(), "Team");
  EXPECT_EQ(credits->GetWidget("Credits1")->GetTextColor(), PackColor(1.0f, 1.0f, 1.0f, 1.0f));
  flow->Update(0.01f);
  EXPECT_EQ(w0->GetText(), "Bo") << "slot 16 took line 2 before, so slot 0 takes line 3";
  EXPECT_NEAR(w0->GetPosition().y, 1.0f - 0.01f / 7.0f, 1e-4f) << "restarted at the bottom, as far on as the rest";
  EXPECT_NEAR(w16->GetPosition().y, 1.0f - (1.0f - 16.0f / 17.0f) - 0.01f / 7.0f, 1e-3f);
  // Leaving and entering again starts from the first line.
  flow->AddState("other", std::make_unique<JournalState>(&journal));
  Go("other");
  EXPECT_EQ(credits->nextLine, 0);
  Write("scripts/credits.lua", "CREDITS = {}");
  Go("credits");
  EXPECT_EQ(w0->GetText(), "");
  // A missing file is logged.
  std::filesystem::remove("scripts/credits.lua");
  vfs::FileSystem::Instance().ForgetDiskListings();
  Go("other");
  Go("credits");
  EXPECT_TRUE(log->Contains("Unable to load Credits !"));
}

// However long the frames are, and however unevenly they come, the lines keep the spacing they
// started with: a seventeenth of the way apart, as the slots are a seventeenth of a line's time.
TEST_F(UIStateTest, TheCreditLinesKeepTheirSpacingOverUnevenFrames) {
  gameflow::CreditState* credits = AddCredits("CREDITS = { 'Ana', 'Bo', 'Cy' }");
  AddScreen("other", "");
  for (const testing_support::FramePattern& pattern : testing_support::FramePatterns()) {
    Go("credits");
    testing_support::PlayFrames(pattern, 180.0f, [&](float dt) { flow->Update(dt); });
    std::vector<float> heights;
    for (int i = 0; i < 17; ++i) heights.push_back(credits->GetWidget("Credits" + std::to_string(i))->GetPosition().y);
    testing_support::ExpectEvenlySpaced(heights, 1.0f / 17.0f, 0.005f, pattern);
    Go("other");
  }
}

}  // namespace
}  // namespace gameflow_test
