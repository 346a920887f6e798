// The buildings tourists use: lodging income and check-in, the airport's arrivals, admission
// to attractions, the stall's queue and the trash can.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <string>

#include "game/buildings/incident.h"
#include "game/buildings/incident_table.h"
#include "game/world/glade.h"
#include "game/world/path_graph.h"
#include "game/world/tile.h"
#include "tests/game/world/living_fixture.h"

namespace island_test {
namespace {

TEST_F(LivingTest, LodgingIncomePerTimeUnit) {
  Paint({"==========", ".........."});
  struct Case {
    int32_t residents;
    int64_t gold;
  };
  // Revenue 40 a resident a day of 24 time units: 3 residents pay 5, 1 pays 1.666 -> 1.
  for (const Case& c : {Case{3, 5}, Case{1, 1}, Case{0, 0}, Case{24, 40}}) {
    SCOPED_TRACE(c.residents);
    auto* hut = PlaceAs<VDABuildingLodging>("Hut", 0, 1);
    hut->SetResidents(c.residents);
    const int64_t before = Gold();
    hut->OnTimeUnit();
    EXPECT_EQ(Gold() - before, c.gold);
    island->RemoveBuilding(hut);
  }
}

TEST_F(LivingTest, VacancyAndCheckIn) {
  Paint({"==========", ".........."});
  auto* hut = PlaceAs<VDABuildingLodging>("Hut", 0, 1);
  auto* inn = PlaceAs<VDABuildingLodging>("Inn", 4, 1);
  Place("Workshop", 8, 1);  // exits are the border tiles the ways join to the staff
  EXPECT_TRUE(hut->HasVacancy());
  hut->SetResidents(2);
  EXPECT_FALSE(hut->HasVacancy());  // capacity 2, residents 2
  inn->served = false;
  EXPECT_FALSE(inn->HasVacancy());  // needs staff it does not have
  VDACritterTourist* t = MakeTourist(0, 0);
  ASSERT_TRUE(hut->Reserve(*t));
  EXPECT_TRUE(t->removed);
  EXPECT_EQ(hut->stays.size(), 1u);
  VDACritterTourist* u = MakeTourist(1, 0);
  ASSERT_TRUE(hut->Reserve(*u));
  VDACritterTourist* w = MakeTourist(1, 0);
  EXPECT_FALSE(hut->Reserve(*w));  // every resident is inside already
  // The stays end after VisitTime (5 s): the guests come out as new tourists, still residents.
  island->UpdateCritters(0.0f);
  for (int i = 0; i < 11; ++i) island->UpdateObjects(0.5f);
  EXPECT_TRUE(hut->stays.empty());
  EXPECT_EQ(hut->residents, 2);
  int32_t fresh = 0;
  for (VDACritter* c : island->Critters())
    if (auto* tourist = dynamic_cast<VDACritterTourist*>(c); tourist && tourist->HomeLodging() == hut) ++fresh;
  EXPECT_EQ(fresh, 2);
}

TEST_F(LivingTest, AirportArrivals) {
  Paint({"==========", ".........."});
  auto* airport = PlaceAs<VDABuildingAirport>("Field", 0, 1);
  auto* hut = PlaceAs<VDABuildingLodging>("Hut", 5, 1);
  hut->SetResidents(1);  // one room left
  island->RecountTotals(false);
  ASSERT_EQ(island->capacity - island->population, 1);
  airport->credit = 2.0f;
  airport->OnTimeUnit();
  EXPECT_EQ(hut->residents, 2);
  EXPECT_FLOAT_EQ(airport->credit, 1.0f);  // the list emptied: the second unit waits
  ASSERT_EQ(island->Critters().size(), 1u);
  auto* t = dynamic_cast<VDACritterTourist*>(island->Critters().front());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->state, kTouristArriving);
  EXPECT_EQ(t->HomeLodging(), hut);
  EXPECT_EQ(t->moveKind, kMoveComeOut);
  // A full island earns no credit, however long it runs.
  island->RecountTotals(false);
  for (int i = 0; i < 20; ++i) airport->Update(1.0f);
  EXPECT_FLOAT_EQ(airport->credit, 0.0f);
  struct Case {
    float before, after;
  };
  for (const Case& c : {Case{1.5f, 0.0f}, Case{3.0f, 1.0f}, Case{2.0f, 0.0f}}) {
    airport->credit = c.before;
    airport->OnTouristDeparting(*t);
    EXPECT_FLOAT_EQ(airport->credit, c.after) << c.before;
  }
}

// A batch of guests: each stands on one of the airport's free border tiles and walks to the
// entrance of its own lodging nearest that tile; a lodging no road joins to the airport gets
// nobody.
TEST_F(LivingTest, ArrivingGuestsWalkFromTheirGateToTheNearestEntranceOfTheirLodging) {
  Paint({"==========", "..........", "==========", "XXXXXXXXXX", "=====.....", ".........."});
  auto* airport = PlaceAs<VDABuildingAirport>("Field", 0, 1);
  std::vector<VDABuildingLodging*> joined = {PlaceAs<VDABuildingLodging>("Hut", 3, 1),
                                             PlaceAs<VDABuildingLodging>("Hut", 6, 1),
                                             PlaceAs<VDABuildingLodging>("Hut", 8, 1)};
  auto* apart = PlaceAs<VDABuildingLodging>("Hut", 2, 5);
  island->RecountTotals(false);
  ASSERT_EQ(island->capacity - island->population, 8);
  airport->credit = 5.0f;
  airport->OnTimeUnit();
  EXPECT_EQ(apart->residents, 0);
  int32_t residents = 0;
  for (const VDABuildingLodging* l : joined) residents += l->residents;
  EXPECT_EQ(residents, 5);
  ASSERT_EQ(island->Critters().size(), 5u);
  std::set<int32_t> gates;
  for (VDACritter* c : island->Critters()) {
    auto* t = dynamic_cast<VDACritterTourist*>(c);
    ASSERT_NE(t, nullptr);
    SCOPED_TRACE(std::to_string(t->tileX) + "," + std::to_string(t->tileY));
    // The airport's gates are the road tiles above and below it.
    EXPECT_EQ(t->tileX, 0);
    EXPECT_TRUE(t->tileY == 0 || t->tileY == 2);
    gates.insert(t->tileY);
    VDABuilding* home = t->HomeLodging();
    ASSERT_NE(home, nullptr);
    EXPECT_NE(std::find(joined.begin(), joined.end(), home), joined.end());
    EXPECT_EQ(t->Target(), home);
    // The entrance on the gate's own road, beside the lodging.
    ASSERT_NE(t->Path(), nullptr);
    const VDATile* goal = t->Path()->GoalTile();
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->x, home->tileX);
    EXPECT_EQ(goal->y, t->tileY);
    EXPECT_GT(t->Path()->NodeCount(), 1);
  }
  EXPECT_EQ(gates.size(), 2u);  // five draws of two gates with this seed use both
}

TEST_F(LivingTest, Admission) {
  Paint({"==========", ".........."});
  auto* show = PlaceAs<VDABuildingAttractor>("Show", 0, 1);
  auto* diner = PlaceAs<VDABuildingAttractor>("Diner", 3, 1);
  auto* busy = PlaceAs<VDABuildingAttractor>("Busy", 6, 1);
  Place("Workshop", 8, 1);  // exits are the border tiles the ways join to the staff
  busy->served = false;
  const int64_t start = Gold();
  std::vector<VDACritterTourist*> in;
  for (int i = 0; i < 4; ++i) in.push_back(MakeTourist(0, 0));
  island->SelectObject(in[0]);
  struct Case {
    VDABuildingAttractor* b;
    VDACritterTourist* t;
    bool admitted;
  };
  const Case cases[] = {{show, in[0], true}, {show, in[1], true}, {show, in[2], true},
                        {show, in[3], false},  // capacity 3
                        {busy, in[3], false},  // staff missing
                        {diner, in[3], true}};
  for (const Case& c : cases) EXPECT_EQ(c.b->AdmitVisitor(*c.t, 1.0f), c.admitted) << c.b->name;
  EXPECT_EQ(Gold() - start, 4 * 12);  // Revenue 12.7 earns 12 a visitor
  EXPECT_TRUE(island->Critters().empty());
  EXPECT_TRUE(island->SelectionList().empty());
  for (VDAObject* o : island->DrawList()) EXPECT_NE(o->kind, kObjectCritter);
  // The visit ends after VisitTime; the tourists come out remembering the show.
  for (int i = 0; i < 10; ++i) island->UpdateObjects(0.5f);
  EXPECT_TRUE(show->visitors.empty());
  EXPECT_EQ(island->Critters().size(), 4u);
  EXPECT_EQ(island->Resolve(in[0]->lastVisited), show);
  EXPECT_FALSE(in[0]->removed);
}

TEST_F(LivingTest, AnAttractionWithoutAnExitFreesItsVisitors) {
  Paint({"..........", ".........."});  // no road: no exit tile
  auto* show = PlaceAs<VDABuildingAttractor>("Show", 0, 1);
  auto* hut = PlaceAs<VDABuildingLodging>("Hut", 5, 1);
  hut->SetResidents(2);
  for (int i = 0; i < 2; ++i) {
    VDACritterTourist* t = MakeTourist(2, 0);
    t->SetHome(hut);
    ASSERT_TRUE(show->AdmitVisitor(*t, 1.0f));
  }
  for (int i = 0; i < 20; ++i) island->UpdateObjects(0.5f);  // finished, but nowhere to go
  EXPECT_EQ(show->visitors.size(), 2u);
  ASSERT_TRUE(show->Destroy());
  EXPECT_TRUE(show->visitors.empty());
  EXPECT_EQ(hut->residents, 0);
  EXPECT_TRUE(island->Critters().empty());
  // Pulled off the island with a visitor inside: the visitor goes with it.
  auto* again = PlaceAs<VDABuildingAttractor>("Show", 0, 1);
  ASSERT_TRUE(again->AdmitVisitor(*MakeTourist(2, 0), 1.0f));
  island->RemoveBuilding(again);
  island->RemoveDeadObjects();
  island->UpdateCritters(0.1f);
  EXPECT_TRUE(island->Critters().empty());
}

std::deque<int32_t> g_draws;
std::vector<int32_t> g_limits;
int32_t ScriptedDraw(int32_t limit) {
  g_limits.push_back(limit);
  const int32_t r = g_draws.empty() ? limit : g_draws.front();
  if (!g_draws.empty()) g_draws.pop_front();
  return r;
}

TEST_F(LivingTest, StallQueue) {
  Paint({"==========", ".........."});
  auto* kiosk = PlaceAs<VDABuildingStall>("Kiosk", 2, 1);  // VisitTime 4, revenue 5, no staff
  VDABuildingStall::s_draw = &ScriptedDraw;
  struct Case {
    const char* what;
    std::vector<int32_t> draws;
    std::vector<float> waited;  // of the second and third in line when the first is served
    size_t left;                // entries after the service
  };
  // Threshold 10: a draw below the wait gives up. The new first in line is never tested.
  const Case cases[] = {
      {"draw 4 below a wait of 5: the third gives up", {4}, {5.0f, 5.0f}, 1},
      {"draw 5 is not below 5: stays", {5}, {5.0f, 5.0f}, 2},
      {"second never tested", {1}, {9.0f, 0.5f}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_draws.assign(c.draws.begin(), c.draws.end());
    g_limits.clear();
    kiosk->queue.clear();
    std::vector<VDACritterTourist*> line;
    for (int i = 0; i < 3; ++i) {
      line.push_back(MakeTourist(2, 0));
      line.back()->SetTargetBuilding(kiosk);
      EXPECT_TRUE(kiosk->Interact(0.1f, line.back()));  // first contact: joins
    }
    for (size_t i = 0; i < c.waited.size(); ++i) kiosk->queue[i + 1].waited = c.waited[i];
    const int64_t before = Gold();
    EXPECT_TRUE(kiosk->Interact(3.9f, line[0]));
    EXPECT_FALSE(kiosk->Interact(0.2f, line[0]));  // served after 4 s
    EXPECT_EQ(Gold() - before, 5);
    EXPECT_EQ(kiosk->queue.size(), c.left);
    for (int32_t limit : g_limits) EXPECT_EQ(limit, 10);
    EXPECT_EQ(island->Resolve(line[0]->lastVisited), kiosk);
    // One who gave up heads elsewhere and remembers the stall; one who stays still heads here.
    const bool gaveUp = c.left == 1;
    EXPECT_EQ(line[2]->Target(), gaveUp ? nullptr : kiosk);
    if (gaveUp) {
      EXPECT_EQ(island->Resolve(line[2]->lastVisited), kiosk);
    }
  }
  // Further back in line: waits and its needs run.
  VDACritterTourist* back = MakeTourist(2, 0);
  kiosk->Interact(0.1f, back);
  const float hunger = back->hunger;
  EXPECT_TRUE(kiosk->Interact(1.0f, back));
  EXPECT_GT(back->hunger, hunger);
  // A stall whose staff is missing drops its whole queue and earns nothing.
  kiosk->staffKind = kJobKitchen;
  kiosk->served = false;
  const int64_t before = Gold();
  EXPECT_FALSE(kiosk->Interact(0.1f, back));
  EXPECT_TRUE(kiosk->queue.empty());
  EXPECT_EQ(Gold(), before);
  VDABuildingStall::s_draw = &VDABuildingStall::DrawPatience;
}

TEST_F(LivingTest, TrashCanTakesTwoContacts) {
  Paint({"==========", ".........."});
  auto* bin = PlaceAs<VDABuildingTrashCan>("Bin", 2, 1);
  VDACritterTourist* t = MakeTourist(2, 0);
  t->waste = 7.0f;
  EXPECT_TRUE(bin->Interact(0.1f, t));
  EXPECT_FLOAT_EQ(t->waste, 7.0f);
  EXPECT_FALSE(bin->working) << "without an attachment to play, nothing would ever clear it";
  EXPECT_FALSE(bin->Interact(0.1f, t));
  EXPECT_FLOAT_EQ(t->waste, 0.0f);
  EXPECT_TRUE(bin->users.empty());
  // A tourist that turns away is dropped from the users.
  EXPECT_TRUE(bin->Interact(0.1f, t));
  t->SetTargetBuilding(bin);
  t->SetTargetBuilding(nullptr);
  EXPECT_TRUE(bin->users.empty());
}

}  // namespace
}  // namespace island_test

namespace island_test {
namespace {

TEST_F(LivingTest, VegetationGrowsDiagonallyNearAWay) {
  WriteFile("info/constants.lua", std::string(kLivingConstants).replace(
                                      std::string(kLivingConstants).rfind('}'), 1,
                                      "  { Name = 'JungleProximity', Value = 2 },\n}"));
  DestroyConstants();
  Paint({"..........", "..........", "..........", "..........", "..........", ".........."});
  std::unique_ptr<VDABuilding> palm = CreateBuilding("Palm", island.get());
  struct Case {
    const char* what;
    int32_t roadX, roadY;  // one road tile, or -1
    bool ok;
  };
  // The palm stands at (4, 2); proximity 2 spans columns 2..5 and rows 0..3... of which only
  // the corner blocks count.
  const Case cases[] = {
      {"no way near", -1, -1, false},
      {"road straight beside", 5, 2, false},
      {"road straight above", 4, 0, false},
      {"road in a corner block", 2, 0, true},
      {"road two off diagonally", 6, 4, true},
      {"road beyond the span", 7, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Paint({"..........", "..........", "..........", "..........", "..........", ".........."});
    if (c.roadX >= 0) island->GetTile(c.roadX, c.roadY)->kind = kTileRoad;
    EXPECT_EQ(palm->CanPlaceAt(4, 2, false), c.ok);
  }
  // Never on a beach tile.
  island->GetTile(4, 2)->beach = 1;
  EXPECT_FALSE(palm->CanBuildOnTile(4, 2, false));
}

// The notices the island posts, as the display would show them.
class NoticeLog : public NoticeSink {
 public:
  void PostNotice(const std::string&, const std::string& textKey, const std::string& parameter,
                  const std::string&, const std::string&) override {
    posted.push_back(textKey + "%" + parameter);
  }
  bool TakeNoticeAt(const math::Vec2&, bool) override { return false; }
  std::vector<std::string> posted;
};

// A finished or torn-down building is announced; vegetation, which grows and goes by itself,
// never is.
TEST_F(LivingTest, FinishedAndTornDownBuildingsAreAnnouncedButNotVegetation) {
  Paint({"==========", "..........", ".........."});
  NoticeLog notices;
  island->Hooks().notices = &notices;
  struct Case {
    const char* name;
    std::vector<std::string> posted;
  };
  const Case cases[] = {
      {"Hut", {"BUILDING_COMPLETE_P%HUT", "BUILDING_DESTROYED_P%HUT"}},
      {"Palm", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notices.posted.clear();
    VDABuilding* b = Place(c.name, 4, 1);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->StartConstruction(false));
    // The work without a crew: the palm grows by itself, the hut as if its crew were there.
    for (int i = 0; i < 100 && b->constructing; ++i) {
      b->Interact(1.0f, nullptr);
      b->Update(0.1f);
    }
    ASSERT_FALSE(b->constructing);
    ASSERT_TRUE(b->Destroy());
    for (int i = 0; i < 100 && !b->removed; ++i) b->Interact(1.0f, nullptr);
    ASSERT_TRUE(b->removed);
    EXPECT_EQ(notices.posted, c.posted);
    island->RemoveBuilding(b);
  }
  island->Hooks().notices = nullptr;
}

// Cash machines stamp their value around them, the larger where two reach; only while a way
// reaches them and no harmful incident stops them.
TEST_F(LivingTest, CashMachinesStampTheirArea) {
  WriteFile("info/buildings.lua",
            "Buildings = { { Name = 'Cash', Desc = 'CASH', Type = 'atm', CustomData1 = 2, CustomData2 = 0.1 },"
            " { Name = 'Cash3', Desc = 'CASH3', Type = 'atm', CustomData1 = 1, CustomData2 = 0.3 } }");
  WriteFile("info/event_data.lua",
            "Events = { { Name = 'EVT_STOP', Desc = 'S', Duration = 30, Efficiency = 0, IsDetrimental = true } }");
  DestroyBuildingData();
  DestroyBuildingEventData();
  Paint({"==========", "...=...=..", "...=...=..", "...=...=..", "..........", ".........."});
  VDABuilding* low = Place("Cash", 4, 2);
  VDABuilding* high = Place("Cash3", 6, 3);
  island->RefreshAtmCoverage();
  EXPECT_FLOAT_EQ(island->GetTile(2, 0)->atmValue, 0.1f);  // 4 - 2
  EXPECT_FLOAT_EQ(island->GetTile(1, 0)->atmValue, 0.0f);
  EXPECT_FLOAT_EQ(island->GetTile(5, 4)->atmValue, 0.3f);  // the larger of the two
  EXPECT_FLOAT_EQ(island->GetTile(7, 4)->atmValue, 0.3f);

  // A harmful incident that stops the machine takes its bonus until it is over.
  const BUILDING_EVENT* stop = GetBuildingEventData().Find("EVT_STOP");
  ASSERT_NE(stop, nullptr);
  high->SetBuildingEvent(VDABuildingEventData::CreateEvent(*high, *stop));
  EXPECT_FLOAT_EQ(island->GetTile(5, 4)->atmValue, 0.1f);
  EXPECT_FLOAT_EQ(island->GetTile(7, 4)->atmValue, 0.0f);
  high->incident->Finish();
  high->Update(0.01f);
  EXPECT_EQ(high->incident, nullptr);
  EXPECT_FLOAT_EQ(island->GetTile(7, 4)->atmValue, 0.3f);

  // Without a way to it the machine serves nobody.
  for (int32_t y = 1; y <= 3; ++y) island->SetTileKind(7, y, kTileWalk, true);
  island->OnMapChanged(false, true);
  EXPECT_FLOAT_EQ(island->GetTile(7, 4)->atmValue, 0.0f);
  EXPECT_FLOAT_EQ(island->GetTile(5, 4)->atmValue, 0.1f);

  island->RemoveBuilding(high);
  island->RefreshAtmCoverage();
  EXPECT_FLOAT_EQ(island->GetTile(5, 4)->atmValue, 0.1f);
  (void)low;
  DestroyBuildingEventData();
}

// Radii no grid could use, from a damaged record: held (a number that is none reads as 0); the
// stamp covers the grid and stops there.
TEST_F(LivingTest, RecordRadiiAreHeld) {
  WriteFile("info/buildings.lua",
            "Buildings = { { Name = 'Huge', Desc = 'HUGE', Type = 'atm', CustomData1 = 1e30, CustomData2 = 0.2 },"
            " { Name = 'NaN', Desc = 'NAN', Type = 'ecosite', CustomData1 = 0/0 },"
            " { Name = 'Deep', Desc = 'DEEP', Type = 'ecosite', CustomData1 = -1e30 } }");
  DestroyBuildingData();
  Paint({"==========", "..........", "..=......."});
  auto* huge = PlaceAs<VDABuildingATM>("Huge", 3, 2);
  auto* nan = PlaceAs<VDABuildingEcosite>("NaN", 6, 6);
  auto* deep = PlaceAs<VDABuildingEcosite>("Deep", 8, 8);
  ASSERT_TRUE(huge && nan && deep);
  EXPECT_EQ(huge->radius, 4096);
  EXPECT_EQ(nan->radius, 0);
  EXPECT_EQ(deep->radius, -4096);
  island->RefreshAtmCoverage();
  EXPECT_FLOAT_EQ(island->GetTile(0, 0)->atmValue, 0.2f);
  EXPECT_FLOAT_EQ(island->GetTile(island->GridWidth() - 1, island->GridHeight() - 1)->atmValue, 0.2f);
}

// The first workshop stands by any way; a later one only on the way the standing workshops
// reach (one being pulled down no longer counts).
TEST_F(LivingTest, AWorkshopJoinsTheWorkshopsRoads) {
  Paint({"====..====", "..........", "..........", ".........."});
  std::unique_ptr<VDABuilding> candidate = CreateBuilding("Workshop", island.get());
  ASSERT_NE(candidate, nullptr);
  EXPECT_TRUE(candidate->CanPlaceAt(6, 1, false)) << "the first workshop";
  VDABuilding* first = Place("Workshop", 0, 1);
  struct Case {
    int32_t x;
    bool ok;
  };
  for (const Case& c : {Case{6, false}, Case{2, true}, Case{4, false}}) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(candidate->CanPlaceAt(c.x, 1, false), c.ok);
    EXPECT_EQ(candidate->tileX, 0) << "the candidate's own position is kept";
  }
  first->removed = true;
  EXPECT_TRUE(candidate->CanPlaceAt(6, 1, false));
}

TEST_F(LivingTest, WorkshopSendsAtMostItsFreeWorkers) {
  Paint({"==========", "..........", ".........."});
  auto* shop = PlaceAs<VDABuildingWorkshop>("Workshop", 0, 1);  // staffing 4
  VDABuilding* site = Place("Cabin", 6, 1);
  site->maxWorkers = 6;
  EXPECT_EQ(shop->DispatchWorkers(site, 6), 4);
  EXPECT_EQ(shop->FreeSlots(), 0);
  EXPECT_EQ(shop->DispatchWorkers(site, 6), 0);
  EXPECT_FALSE(shop->IsServing(*site));  // a car takes the site as its target on arrival
  island->Critters().front()->SetTargetBuilding(site);
  EXPECT_TRUE(shop->IsServing(*site));
  // Cars removed on the way (their way was cut) free their places.
  for (VDACritter* c : island->Critters()) c->removed = true;
  for (int i = 0; i < 30; ++i) island->UpdateCritters(0.1f);
  EXPECT_TRUE(island->Critters().empty());
  EXPECT_EQ(shop->FreeSlots(), 4);
  site->maxWorkers = 0;
  EXPECT_EQ(shop->DispatchWorkers(site, -1), 1);  // a site that asks for none gets one car
}

}  // namespace
}  // namespace island_test
