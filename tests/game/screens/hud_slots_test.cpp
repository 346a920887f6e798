// The HUD's event slots: taking and freeing slots, what a slot shows of its incident, where it
// stands over its building, and the trigger that asks the island for the incident at click time.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/render/graphics.h"
#include "engine/ui/widgets/ui_progress.h"
#include "game/screens/hud.h"
#include "game/world/glade.h"
#include "tests/game/screens/screens_fixture.h"

namespace screens_test {
namespace {

// "event_1".."event_<count>" with every part; a slot listed in `bare` has none of its parts.
std::string EventPanel(int count, int bare = 0) {
  std::string children;
  for (int n = 1; n <= count; ++n) {
    const std::string e = "event_" + std::to_string(n);
    std::string parts;
    if (n != bare)
      parts = "{ Name = '" + e + "_info', Pos = {0,0}, Size = {0.1,0.02}, Text = '' },\n" + "{ Name = '" + e +
              "_icon', Pos = {0,0}, Size = {0.03,0.03} },\n" + "{ Name = '" + e +
              "_trigger', Pos = {0,0.03}, Size = {0.03,0.02} },\n" + "{ Name = '" + e +
              "_timer', Pos = {0,0.03}, Size = {0.05,0.02}, Text = '' },\n" + "{ Name = '" + e +
              "_progress', Type = 'progress', Pos = {0,0.05}, Size = {0.1,0.01} },\n";
    children += "{ Name = '" + e + "', Pos = {0," + std::to_string(0.08 * (n - 1)) +
                "}, Size = {0.1,0.06}, Children = {\n" + parts + "} },\n";
  }
  return "Panel = { Name = 'event_building', Pos = {0.8,0.2}, Size = {0.1,0.4}, Children = {\n" + children + "} }";
}

// The island's incidents by building id, as the slots see them.
class IncidentIsland : public CountingIsland {
 public:
  using CountingIsland::CountingIsland;
  std::vector<uint32_t> IncidentBuildings() const override {
    std::vector<uint32_t> out;
    for (const auto& [id, incident] : incidents) out.push_back(id);
    return out;
  }
  bool ReadIncident(uint32_t building, IncidentView& out) const override {
    const auto it = incidents.find(building);
    if (it == incidents.end()) return false;
    out = it->second;
    return true;
  }
  void DispatchIncident(uint32_t building) override { dispatched.push_back(building); }
  math::Vec2 CameraPosition() const override { return camera; }

  std::map<uint32_t, IncidentView> incidents;
  std::vector<uint32_t> dispatched;
  math::Vec2 camera{0.0f, 0.0f};
};

HudSource::IncidentView Fire(float duration, float elapsed) {
  HudSource::IncidentView v;
  v.desc = "EVENT_FIRE";
  v.icon = "icon_fire";
  v.duration = duration;
  v.elapsed = elapsed;
  v.boundsMin = math::Vec2(0.4f, 0.5f);
  v.boundsMax = math::Vec2(0.6f, 0.7f);
  return v;
}

class HudSlotsTest : public ScreensTest {
 protected:
  void Start(const std::string& panel) {
    Write("ui/game_screen.ui", "Panel = { Name = 'game_screen', Pos = {0,0}, Size = {1,0.1} }");
    Write("ui/event_building.ui", panel);
    ui::GetUIMan().AddPanel("ui/event_building.ui");
    hud = std::make_unique<VDAUI>(&island);
    hud->Load();
  }
  void TearDown() override {
    hud.reset();
    ScreensTest::TearDown();
  }
  static float EdgeX() { return VDAGlade::kEdgeScrollPixels / static_cast<float>(GetGraphics()->ScreenWidth()); }
  static float EdgeY() { return VDAGlade::kEdgeScrollPixels / static_cast<float>(GetGraphics()->ScreenHeight()); }
  ui::UIWidget* Part(int n, const std::string& part) {
    return ui::GetUIMan().GetPanel("event_building")->GetWidgetByName("event_" + std::to_string(n) + part);
  }

  std::vector<std::string> journal2;
  IncidentIsland island{&journal2, 1};
  std::unique_ptr<VDAUI> hud;
};

TEST_F(HudSlotsTest, FiveSlotsAreTakenInOrderAndFreedTheFrameAfterTheirIncidentEnds) {
  Start(EventPanel(5));
  for (int n = 1; n <= 5; ++n) EXPECT_FALSE(Part(n, "")->GetIsVisible()) << "hidden at loading";
  EXPECT_FALSE(hud->AddEventSlot(0)) << "buildings report an ended incident with no building";
  for (uint32_t id = 11; id <= 16; ++id) island.incidents[id] = Fire(30.0f, 0.0f);
  for (uint32_t id = 11; id <= 15; ++id) {
    EXPECT_TRUE(hud->HasFreeEventSlot());
    EXPECT_TRUE(hud->AddEventSlot(id)) << id;
  }
  EXPECT_FALSE(hud->AddEventSlot(16)) << "a sixth incident finds no slot";
  EXPECT_FALSE(hud->HasFreeEventSlot());
  for (int i = 0; i < VDAUI::kEventSlotCount; ++i) EXPECT_EQ(hud->EventSlotBuilding(i), 11u + static_cast<uint32_t>(i));

  // The third incident ends: the slot holds on until the next frame, then frees and hides.
  island.incidents.erase(13);
  EXPECT_FALSE(hud->HasFreeEventSlot());
  hud->Update(0.02f);
  EXPECT_EQ(hud->EventSlotBuilding(2), 0u);
  EXPECT_FALSE(Part(3, "")->GetIsVisible());
  EXPECT_TRUE(Part(1, "")->GetIsVisible());
  // The island's refresh gives the waiting incident the freed slot, and no incident a second one.
  hud->RefreshEventSlots();
  EXPECT_EQ(hud->EventSlotBuilding(2), 16u);
  hud->RefreshEventSlots();
  EXPECT_FALSE(hud->HasFreeEventSlot());

  // A building without an incident keeps the slot for one frame and reports false.
  island.incidents.clear();
  hud->Update(0.02f);
  EXPECT_TRUE(hud->HasFreeEventSlot());
  EXPECT_FALSE(hud->AddEventSlot(20));
  EXPECT_EQ(hud->EventSlotBuilding(0), 20u);
  hud->Update(0.02f);
  EXPECT_EQ(hud->EventSlotBuilding(0), 0u);
}

TEST_F(HudSlotsTest, ASlotShowsItsIncidentAndCountsItsTimeDown) {
  Start(EventPanel(2));
  struct Row {
    float duration;
    float elapsed;
    bool timerShown;
    const char* timer;
  };
  const Row rows[] = {
      {65.0f, 0.0f, true, "1:05"},
      {65.0f, 0.5f, true, "1:04"},
      {65.0f, 64.5f, true, "0:00"},
      {0.0f, 3.0f, false, ""},  // no duration: the timer stays hidden
  };
  for (const Row& r : rows) {
    island.incidents[7] = Fire(r.duration, 0.0f);
    ASSERT_TRUE(hud->AddEventSlot(7));
    EXPECT_EQ(Part(1, "_info")->GetRawText(), "EVENT_FIRE");
    EXPECT_EQ(Part(1, "_icon")->images[0].fileName, "icon_fire");
    EXPECT_TRUE(Part(1, "_trigger")->GetIsVisible());
    island.incidents[7].elapsed = r.elapsed;
    island.incidents[7].responseProgress = 0.25f;
    hud->Update(0.02f);
    EXPECT_EQ(Part(1, "_timer")->GetIsVisible(), r.timerShown) << r.duration;
    if (r.timerShown) {
      EXPECT_EQ(Part(1, "_timer")->GetRawText(), r.timer) << r.elapsed;
    }
    EXPECT_FLOAT_EQ(static_cast<ui::UIProgress*>(Part(1, "_progress"))->GetProgress(), 0.25f);
    island.incidents.clear();
    hud->Update(0.02f);
  }
}

TEST_F(HudSlotsTest, ASlotStandsCentredOnTopOfItsBuildingAndFollowsTheCamera) {
  Start(EventPanel(1));
  island.incidents[3] = Fire(10.0f, 0.0f);
  ASSERT_TRUE(hud->AddEventSlot(3));
  hud->Update(0.02f);
  ui::UIWidget* slot = Part(1, "");
  // Building bounds x 0.4..0.6, top 0.5; slot 0.1 x 0.06.
  EXPECT_NEAR(slot->GetPosition().x, 0.45f, 1e-5f);
  EXPECT_NEAR(slot->GetPosition().y, 0.44f, 1e-5f);
  // The parts move with their slot.
  EXPECT_NEAR(Part(1, "_trigger")->GetPosition().y, 0.47f, 1e-5f);
  island.camera = math::Vec2(0.1f, -0.2f);
  hud->PlaceEventSlots();
  EXPECT_NEAR(slot->GetPosition().x, 0.35f, 1e-5f);
  EXPECT_NEAR(slot->GetPosition().y, 0.64f, 1e-5f);
}

TEST_F(HudSlotsTest, ASecondIncidentAtTheSameBuildingReplacesWhatItsSlotShows) {
  Start(EventPanel(2));
  island.incidents[6] = Fire(30.0f, 0.0f);
  island.incidents[6].desc = "EVT_DIRTY_SLOT";
  island.incidents[6].icon = "icon_dirty";
  island.incidents[6].serial = 1;
  hud->RefreshEventSlots();
  ASSERT_EQ(hud->EventSlotBuilding(0), 6u);
  // The dirt ends and another incident strikes the same building before its slot is freed.
  struct Step {
    bool byRefresh;  // the island's refresh as the incident starts, else the HUD's next frame
    const char* desc;
    const char* icon;
  };
  const Step steps[] = {{true, "EVENT_FIRE", "icon_fire"}, {false, "EVT_VIP_SLOT", "icon_vip"}};
  uint32_t serial = 2;
  for (const Step& step : steps) {
    island.incidents[6].desc = step.desc;
    island.incidents[6].icon = step.icon;
    island.incidents[6].serial = serial++;
    if (step.byRefresh)
      hud->RefreshEventSlots();
    else
      hud->Update(0.02f);
    EXPECT_EQ(hud->EventSlotBuilding(0), 6u);
    EXPECT_EQ(hud->EventSlotBuilding(1), 0u) << "one slot per building";
    EXPECT_EQ(Part(1, "_info")->GetRawText(), step.desc);
    EXPECT_EQ(Part(1, "_icon")->images[0].fileName, step.icon);
  }
}

TEST_F(HudSlotsTest, ASlotStaysInViewAndBesideAnOpenInfoPanel) {
  Write("ui/game_screen.ui",
        "Panel = { Name = 'game_screen', Pos = {0,0}, Size = {1,0.1}, Children = {\n"
        "{ Name = 'info_building', Pos = {0.7,0.3}, Size = {0.2,0.3} } } }");
  Write("ui/event_building.ui", EventPanel(1));
  ui::GetUIMan().AddPanel("ui/event_building.ui");
  hud = std::make_unique<VDAUI>(&island);
  hud->Load();
  ui::UIWidget* info = ui::GetUIMan().GetPanel("game_screen")->GetWidgetByName("info_building");
  ASSERT_NE(info, nullptr);
  island.incidents[3] = Fire(10.0f, 0.0f);
  ASSERT_TRUE(hud->AddEventSlot(3));
  hud->Update(0.02f);
  ui::UIWidget* slot = Part(1, "");
  struct Row {
    float minX, minY, maxX;  // the building's bounds (bottom unused)
    bool panelOpen;
    float x, y;
  };
  // Kept clear of the border where the island scrolls under the pointer.
  const float ex = EdgeX(), ey = EdgeY();
  const Row rows[] = {
      {0.4f, 0.5f, 0.6f, false, 0.45f, 0.44f},         // in the open: centred over the building
      {0.95f, 0.5f, 1.15f, false, 0.9f - ex, 0.44f},   // off the right edge: kept inside the border
      {-0.2f, 0.05f, 0.0f, false, ex, 0.1f},           // off the left and under the bar
      {0.4f, 1.2f, 0.6f, false, 0.45f, 0.94f - ey},    // below the screen
      {0.72f, 0.4f, 0.92f, true, 0.6f, 0.34f},    // under the open panel: beside it
      {0.72f, 0.4f, 0.92f, false, 0.77f, 0.34f},  // the same with the panel closed
  };
  for (const Row& r : rows) {
    island.incidents[3].boundsMin = math::Vec2(r.minX, r.minY);
    island.incidents[3].boundsMax = math::Vec2(r.maxX, r.minY + 0.1f);
    info->SetIsVisible(r.panelOpen);
    hud->PlaceEventSlots();
    EXPECT_NEAR(slot->GetPosition().x, r.x, 1e-5f) << r.minX << " " << r.panelOpen;
    EXPECT_NEAR(slot->GetPosition().y, r.y, 1e-5f) << r.minY << " " << r.panelOpen;
  }
}

// Below its bar the HUD lays portraits, tool buttons, goal lines and buttons over the map: a slot
// that would stand under one of them (where that piece takes the press meant for the trigger, or
// hides it) moves out from under it by the shortest way; a bare picture and the hover text, which
// come and go, do not move it.
TEST_F(HudSlotsTest, ASlotStandsClearOfTheHudsPiecesOverTheMap) {
  Write("ui/game_screen.ui",
        "Panel = { Name = 'game_screen', Pos = {0,0}, Size = {1,0.1}, Children = {\n"
        "{ Name = 'goal_1_txt', Pos = {0.03,0.13}, Size = {0.3,0.025}, Text = 'Build a kitchen' },\n"
        "{ Name = 'Slot_1', Pos = {0.0,0.35}, Size = {0.05,0.05}, Children = {\n"
        "  { Name = 'Portrait_1', Pos = {0,0}, Size = {0.05,0.05}, lmb_release = 'print(1)' } } },\n"
        "{ Name = 'BuildRoadBtn', Pos = {0.01,0.9}, Size = {0.05,0.06}, lmb_release = 'print(2)' },\n"
        "{ Name = 'scrollarrow_up', Pos = {0.45,0.5}, Size = {0.1,0.1} },\n"
        "{ Name = 'info_txt_bg', Pos = {0.3,0.6}, Size = {0.4,0.05}, Children = {\n"
        "  { Name = 'info_txt', Pos = {0,0}, Size = {0.4,0.05}, Text = 'Cabin' } } } } }");
  Write("ui/event_building.ui", EventPanel(1));
  ui::GetUIMan().AddPanel("ui/event_building.ui");
  hud = std::make_unique<VDAUI>(&island);
  hud->Load();
  ui::UIWidget* screen = ui::GetUIMan().GetPanel("game_screen");
  ASSERT_NE(screen, nullptr);
  ui::GetUIMan().GetWidget("info_txt_bg")->SetIsVisible(true);
  hud->SetPortraitSlot(0, "Ann", "", "FindCritter('Ann',true)");
  island.incidents[3] = Fire(10.0f, 0.0f);
  ASSERT_TRUE(hud->AddEventSlot(3));
  hud->Update(0.02f);
  ui::UIWidget* slot = Part(1, "");
  const math::Vec2 size = slot->GetSize();
  struct Row {
    float minX, minY;  // the building's top left; bounds 0.2 wide, 0.1 high
    float x, y;        // where the slot stands
  };
  const float ex = EdgeX();
  const Row rows[] = {
      {0.05f, 0.2f, 0.1f, 0.155f},            // under the goal line: below it
      {-0.07f, 0.42f, 0.05f, 0.36f},          // over the portrait: beside it
      {-0.05f, 0.96f, 0.06f, 0.94f - EdgeY()},  // over the road button, at the bottom: beside it
      {0.4f, 0.6f, 0.45f, 0.54f},     // on the scroll arrow: a picture, it stays
      {0.4f, 0.7f, 0.45f, 0.64f},     // on the hover text: it stays
  };
  for (const Row& r : rows) {
    island.incidents[3].boundsMin = math::Vec2(r.minX, r.minY);
    island.incidents[3].boundsMax = math::Vec2(r.minX + 0.2f, r.minY + 0.1f);
    hud->PlaceEventSlots();
    const math::Vec2 at = slot->GetPosition();
    EXPECT_NEAR(at.x, std::max(r.x, ex), 1e-5f) << r.minX << "," << r.minY;
    EXPECT_NEAR(at.y, r.y, 1e-5f) << r.minX << "," << r.minY;
    for (const char* name : {"goal_1_txt", "Slot_1", "BuildRoadBtn"}) {
      const ui::UIWidget* w = screen->GetWidgetByName(name);
      const math::Vec2 p = w->GetPosition(), s = w->GetSize();
      EXPECT_FALSE(at.x < p.x + s.x && at.x + size.x > p.x && at.y < p.y + s.y && at.y + size.y > p.y)
          << name << " covers the slot of the building at " << r.minX << "," << r.minY;
    }
  }
}

TEST_F(HudSlotsTest, TheTriggerHidesWhileATeamIsOnItsWay) {
  Start(EventPanel(1));
  struct Row {
    bool responders;
    bool finished;
    bool carsOut;
    float progress;
    bool shown;
  };
  const Row rows[] = {
      {false, false, false, 0.0f, true},  {true, false, false, 0.0f, false}, {false, true, false, 0.0f, false},
      {false, false, true, 0.0f, false},  {false, false, false, 0.3f, false},
  };
  island.incidents[4] = Fire(10.0f, 0.0f);
  ASSERT_TRUE(hud->AddEventSlot(4));
  for (const Row& r : rows) {
    HudSource::IncidentView& v = island.incidents[4];
    v.hasResponders = r.responders;
    v.finished = r.finished;
    v.carsOut = r.carsOut;
    v.responseProgress = r.progress;
    hud->Update(0.02f);
    EXPECT_EQ(Part(1, "_trigger")->GetIsVisible(), r.shown)
        << r.responders << r.finished << r.carsOut << r.progress;
  }
}

TEST_F(HudSlotsTest, TheTriggerAsksTheIslandForTheSlotsBuildingAtClickTime) {
  Start(EventPanel(2));
  island.incidents[9] = Fire(10.0f, 0.0f);
  island.incidents[5] = Fire(10.0f, 0.0f);
  hud->RefreshEventSlots();
  Part(2, "_trigger")->FireEvent(14);
  EXPECT_EQ(island.dispatched, std::vector<uint32_t>{9});
  // Once freed, a slot's trigger sends nothing.
  island.incidents.erase(9);
  hud->Update(0.02f);
  Part(2, "_trigger")->FireEvent(14);
  EXPECT_EQ(island.dispatched, std::vector<uint32_t>{9});
}

TEST_F(HudSlotsTest, MissingSlotsAndPartsAreSkipped) {
  // Slot 1 has no parts, slot 2's progress is a plain widget, slots 3..5 do not exist.
  std::string panel = EventPanel(2, 1);
  const std::string progress = "{ Name = 'event_2_progress', Type = 'progress'";
  panel.replace(panel.find(progress), progress.size(), "{ Name = 'event_2_progress'");
  Start(panel);
  EXPECT_TRUE(log->Contains("event_2_progress is a"));
  for (uint32_t id = 1; id <= 3; ++id) island.incidents[id] = Fire(10.0f, 0.0f);
  hud->RefreshEventSlots();
  EXPECT_EQ(hud->EventSlotBuilding(0), 1u);
  EXPECT_EQ(hud->EventSlotBuilding(1), 2u);
  EXPECT_FALSE(hud->HasFreeEventSlot()) << "slots without a widget are never free";
  for (int i = 0; i < 3; ++i) hud->Update(0.02f);
  EXPECT_TRUE(Part(1, "")->GetIsVisible());
}

}  // namespace
}  // namespace screens_test
