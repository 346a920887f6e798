// The running island's input under its own HUD: open popups take the island's clicks and keep it
// from selecting and from starting tools; a click on the map closes the panels listed over the
// game; a clicked building's script reads the panel the HUD has just filled for it; the widgets
// over map objects follow a dragged camera at once; the HUD's tool buttons never move the camera.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/services/console/console.h"
#include "engine/core/services/input/input.h"
#include "engine/ui/manager/ui_manager.h"
#include "game/buildings/building.h"
#include "game/screens/glade_island.h"
#include "tests/game/screens/sample_island_fixture.h"

namespace screens_test {
namespace {

using GladeIslandInput = SampleIslandTest;

// A popup without a panel that writes down the clicks it is passed.
class ClickPopup : public VDAUIPopup {
 public:
  ClickPopup(HudSource* island, bool letsInput, std::vector<math::Vec2>* clicks)
      : VDAUIPopup(island, "no_such_popup"), letsInput_(letsInput), clicks_(clicks) {}
  void Open() override {}
  void Close() override {}
  void Click(const math::Vec2& point) override { clicks_->push_back(point); }
  bool LetsIslandInput() override { return letsInput_; }

 private:
  bool letsInput_;
  std::vector<math::Vec2>* clicks_;
};

// A spot of the first level's map that no HUD element covers.
const math::Vec2 kMap(0.5f, 0.5f);

class InputOnTheIsland : public GladeIslandInput {
 protected:
  void SetUp() override {
    GladeIslandInput::SetUp();
    Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
    flow->Update(0.02f);
    ASSERT_NE(Island(), nullptr);
    ASSERT_NE(Island()->Hud(), nullptr);
    MoveTo(kMap);
    flow->Update(0.02f);
    ASSERT_FALSE(Island()->IsPointerOverHud(kMap));
  }
  void TearDown() override {
    input::MouseManager::Instance().position = math::Vec2(0.0f, 0.0f);
    GladeIslandInput::TearDown();
  }
  // The pointer as the window's input reports it, which the island reads each frame.
  void MoveTo(const math::Vec2& at) {
    input::MouseManager::Instance().position = at;
    game->OnMove(at, at);
  }
  void Click(const math::Vec2& at) {
    input::MouseButton left;
    MoveTo(at);
    game->OnButtonDown(left, at);
    game->OnButtonUp(left, at);
  }
  VDAGlade& Glade() { return Island()->Glade(); }
  VDAUI& Hud() { return *Island()->Hud(); }
};

TEST_F(InputOnTheIsland, APopupTakesTheIslandsClicksAndABlockingOneKeepsItsToolsAndSelection) {
  std::vector<math::Vec2> clicks;
  auto open = std::make_unique<ClickPopup>(Island(), true, &clicks);
  ClickPopup* letting = open.get();
  Hud().PushPopup(std::move(open));
  // A popup that lets the island act sees the click on the map, and the island still takes it.
  Click(kMap);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_FLOAT_EQ(clicks[0].x, kMap.x);
  EXPECT_FLOAT_EQ(clicks[0].y, kMap.y);
  Run("GetGlade():StartTilling()");
  EXPECT_NE(Glade().Brush(), nullptr);
  Glade().ClearBrush();

  // A building is selected; then a popup that holds the island opens.
  VDABuilding* building = Glade().Buildings().front();
  ASSERT_TRUE(Glade().SelectObject(building));
  Hud().PushPopup(std::make_unique<ClickPopup>(Island(), false, &clicks));
  Run("GetGlade():StartTilling() GetGlade():Plant('Corn') GetGlade():SetUprootBrush()");
  EXPECT_EQ(Glade().Brush(), nullptr) << "no tool starts under it";
  // The level screen keeps the press from the island; should the island get one, both popups see
  // it and the selection is dropped rather than changed.
  clicks.clear();
  Glade().OnMouseDown(0, kMap);
  Glade().OnMouseUp(0, kMap);
  EXPECT_EQ(clicks.size(), 2u);
  EXPECT_FALSE(Glade().IsSelected(building));

  // Both gone: the island acts again.
  letting->closing = true;
  for (size_t i = 0; i < Hud().PopupCount(); ++i) Hud().Update(0.02f);
  EXPECT_EQ(Hud().PopupCount(), 1u);
  Run("GetGlade():StartTilling()");
  EXPECT_EQ(Glade().Brush(), nullptr) << "the letting one leaving changes nothing";
}

TEST_F(InputOnTheIsland, AClickOnTheMapClosesThePanelsListedOverTheGame) {
  Write("ui/probe.ui", "Panel = { Name = 'probe', Pos = {0.8,0.05}, Size = {0.1,0.1}, Children = {} }");
  ui::UIWidget* probe = ui::GetUIMan().AddPanel("ui/probe.ui");
  ASSERT_NE(probe, nullptr);
  probe->SetIsVisible(true);
  Run("probeClosed = false");
  Hud().AddVisiblePanel("probe", "probeClosed = true", false);
  ASSERT_EQ(Hud().VisiblePanelCount(), 1u);
  Click(kMap);
  EXPECT_EQ(Hud().VisiblePanelCount(), 0u);
  EXPECT_FALSE(probe->GetIsVisible());
  EXPECT_TRUE(console->GetState()->GetGlobal("probeClosed").GetBoolean()) << "its close script ran";
}

// A building clicked on the map: the HUD fills its panel first and only then does the content's
// "ShowBuildingInfo" run, so what the script reads (an upgrade button to explain, the name) is that
// building's, not the one selected before. The airport offers no upgrade and the cabin does, one
// after the other, so that a panel left over from the previous building shows.
TEST_F(InputOnTheIsland, AClickedBuildingsScriptReadsThePanelFilledForIt) {
  Run("function ShowBuildingInfo(name)"
      "  local screen = GetUIMan():GetPanel('game_screen')"
      "  SeenName = name"
      "  SeenTitle = screen:GetWidgetByName('info_name'):GetText()"
      "  SeenUpgrade = screen:GetWidgetByName('upgrade_btn'):GetIsVisible()"
      " end");
  auto* state = console->GetState();
  ui::UIWidget* title = Hud().GameScreen()->GetWidgetByName("info_name");
  ASSERT_NE(title, nullptr);
  const math::Vec2 tile = Glade().TileSize();
  struct Case {
    const char* building;
    bool offersUpgrade;
  };
  for (const Case& c : {Case{"Airport", false}, Case{"Cabin", true}, Case{"Airport", false}}) {
    SCOPED_TRACE(c.building);
    VDABuilding* building = nullptr;
    for (VDABuilding* b : Glade().Buildings())
      if (b->name == c.building) building = b;
    ASSERT_NE(building, nullptr);
    // The middle of its footprint on the screen, where no HUD element lies.
    const math::Vec2 at =
        math::Vec2((static_cast<float>(building->tileX) + static_cast<float>(building->width) * 0.5f) * tile.x,
                   (static_cast<float>(building->tileY) + static_cast<float>(building->height) * 0.5f) * tile.y) -
        Glade().CameraPosition();
    ASSERT_TRUE(at.x > 0.0f && at.x < 1.0f && at.y > 0.0f && at.y < 1.0f) << at.x << "," << at.y;
    ASSERT_FALSE(Island()->IsPointerOverHud(at));
    Run("SeenName = nil");
    Click(at);
    ASSERT_EQ(Glade().CurrentBuilding(), building);
    ASSERT_EQ(state->GetGlobal("SeenName").GetString(), c.building) << "the script ran for the click";
    EXPECT_EQ(state->GetGlobal("SeenTitle").GetString(), title->GetText());
    EXPECT_EQ(state->GetGlobal("SeenUpgrade").GetBoolean(), c.offersUpgrade);
    flow->Update(0.02f);
  }
}

// A drag of the map takes the selected building's info button along at once, not a frame later.
TEST_F(InputOnTheIsland, TheInfoButtonFollowsADraggedCameraAtOnce) {
  Glade().SetCameraTarget(math::Vec2(0.5f, 0.5f));
  for (int i = 0; i < 60; ++i) flow->Update(0.05f);
  VDABuilding* building = Glade().Buildings().front();
  ASSERT_TRUE(Glade().SelectObject(building));
  flow->Update(0.02f);
  ui::UIWidget* button = Hud().GameScreen()->GetWidgetByName("info_button_bg");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->GetIsVisible());
  const math::Vec2 before = button->GetPosition();
  const math::Vec2 camera = Glade().CameraPosition();
  Glade().OnMouseDown(0, kMap);
  Glade().OnMouseMove(kMap, kMap + math::Vec2(0.05f, 0.0f));
  const float moved = Glade().CameraPosition().x - camera.x;
  ASSERT_NE(moved, 0.0f);
  EXPECT_NEAR(button->GetPosition().x, before.x - moved, 1e-5f);
  Glade().OnMouseUp(0, kMap + math::Vec2(0.05f, 0.0f));
}

// The four tool buttons at the bottom left, pressed and released as a player would, the pointer
// then resting on them: the camera stays where it was.
TEST_F(InputOnTheIsland, TheToolButtonsLeaveTheCameraWhereItWas) {
  Glade().Resources().SetResourceC("Gold", 100000);
  // Away from the map's edges, so that a scroll either way would show.
  Glade().SetCameraTarget(math::Vec2(0.5f, 0.5f));
  for (int i = 0; i < 60; ++i) flow->Update(0.05f);
  ASSERT_GT(Glade().CameraPosition().x, 0.0f);
  ASSERT_GT(Glade().CameraPosition().y, 0.0f);
  // The pointer in the scroll margin over the map does scroll it.
  const math::Vec2 before = Glade().CameraPosition();
  MoveTo(math::Vec2(0.005f, 0.5f));
  for (int i = 0; i < 3; ++i) flow->Update(0.05f);
  ASSERT_LT(Glade().CameraPosition().x, before.x);
  MoveTo(kMap);
  for (int i = 0; i < 20; ++i) flow->Update(0.05f);
  for (const char* name : {"BuildRoadBtn", "DemolishBuildingBtn", "ConsultantsBtn", "tab_goals"}) {
    SCOPED_TRACE(name);
    ui::UIWidget* button = Hud().GameScreen()->GetWidgetByName(name);
    ASSERT_NE(button, nullptr);
    // At both ends of the button: its left end lies in the map's scroll margin.
    for (const float along : {0.1f, 0.5f, 0.9f}) {
      const math::Vec2 at = button->GetPosition() + math::Vec2(button->GetSize().x * along, button->GetSize().y * 0.5f);
      const math::Vec2 camera = Glade().CameraPosition();
      input::MouseButton left;
      MoveTo(at);
      game->OnButtonDown(left, at);
      for (int i = 0; i < 3; ++i) flow->Update(0.05f);
      button->FireEvent(ui::kEventLmbRelease);
      game->OnButtonUp(left, at);
      for (int i = 0; i < 20; ++i) flow->Update(0.05f);
      EXPECT_FLOAT_EQ(Glade().CameraPosition().x, camera.x) << along;
      EXPECT_FLOAT_EQ(Glade().CameraPosition().y, camera.y) << along;
      Glade().ClearBrush();
      Hud().ClearVisiblePanels(false);
    }
  }
}

}  // namespace
}  // namespace screens_test
