// Incidents: the table's loading, drawing and matching, and an incident's life at a building,
// reached from outside only through handles.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "engine/core/base/util/random.h"
#include "game/buildings/incident.h"
#include "game/buildings/incident_table.h"
#include "game/economy/economy_hooks.h"
#include "game/economy/resources.h"
#include "game/world/island_hooks.h"
#include "tests/game/sample_content.h"
#include "tests/game/world/island_fixture.h"
#include "tests/support/log_capture.h"

namespace island_test {
namespace {

// Passed to AdvanceResponse as the kind of the critter at work, so a test can play the car's part
// without one. ResponseProgressSavesAsAFraction passes 0 instead and is refused.
constexpr int32_t kCritterEventcarKind = 2;

// The order counts: tests index the loaded list, where "Dirty" is 2 and "dirty" is 5. The entry
// without a Name and the bare string load as nothing, so ten entries give seven records. The lua
// delimiter is needed because the text itself holds a bracket followed by a quote, as in
// "FireLost()", which would close a plain raw string early.
const char* kEvents = R"lua(Events = {
  { Name = "Fire", Desc = "FIRE_SLOT", Icon = "icon_fire", FailMsg = "FIRE_FAIL", SuccessMsg = "FIRE_OK",
    ResponseTeam = "kitchen", BuildingType = "all", Duration = 30, ResponseTime = 2, Efficiency = 0,
    IsDetrimental = true, DestroyOnFail = true, OnStartSound = "event_fire", OnFail = "FireLost()" },
  { Name = "Vip", BuildingID = "Cafe", AffectsUpgrade = true, Duration = 0, Weight = 0 },
  { Name = "Dirty", ResponseTeam = "kitchen", BuildingType = "eatery", Duration = 20, ResponseTime = 3,
    Efficiency = 0.5, IsDetrimental = true, MinLevel = 3 },
  { Name = "CafeOnly", BuildingID = "cafe" },
  { Name = "Nothing" },
  { Name = "dirty", ResponseTeam = "construction", BuildingType = "eatery", Weight = 5, MinLevel = 9 },
  { Desc = "NAMELESS" },
  "not a table",
  { Name = "Odd", ResponseTeam = "sec'urity\")", BuildingType = "ALL", Duration = 0/0, Weight = 1e30,
    ResponseTime = 1/0, Efficiency = -1/0 },
})lua";

// Filled by position in PostNotice. The fields are strings alike, so a change of order here would
// still compile and quietly mix up what the tests compare.
struct Notice {
  std::string kind, key, param, icon, click;
};

class NoticeRecorder : public NoticeSink {
 public:
  void PostNotice(const std::string& kind, const std::string& key, const std::string& param, const std::string& icon,
                  const std::string& click) override {
    notices.push_back({kind, key, param, icon, click});
  }
  bool TakeNoticeAt(const math::Vec2&, bool) override { return false; }
  // Counts by text key alone, so a test can look for an ending's message without minding the start
  // notice recorded before it.
  int Count(const std::string& key) const {
    int n = 0;
    for (const Notice& x : notices) n += x.key == key;
    return n;
  }
  std::vector<Notice> notices;
};

// Keeps the names of removed buildings only. That shows that a demolition by an incident also
// reaches the goals.
class GoalRecorder : public GoalHooks {
 public:
  void OnBuildingAdded(const std::string&, const std::string&) override {}
  void OnBuildingRemoved(const std::string& name, const std::string&) override { removed.push_back(name); }
  void OnConnectionsChanged() override {}
  void OnPlantAdded(const std::string&) override {}
  std::vector<std::string> removed;
};

// The display's slots: on every refresh it keeps the handles, as the real slots bind them to clicks.
class SlotRecorder : public IncidentSlots {
 public:
  explicit SlotRecorder(VDAGlade& islandIn) : island(islandIn) {}
  bool HasFreeSlot() const override { return free; }
  void RefreshIncidentSlots() override {
    ++refreshes;
    // The list is replaced, not added to, so an ended incident drops out of shown at the next
    // refresh. Tests take handles from here as a click on a slot would.
    shown = CollectIncidents(island);
  }
  VDAGlade& island;
  // Tests set this to false to play a display with no room left.
  bool free = true;
  int refreshes = 0;
  std::vector<IncidentHandle> shown;
};

// The least that makes a VDAObject concrete: it never moves or draws. It exists so that a handle
// has something to point at.
class Car : public VDAObject {
 public:
  using VDAObject::VDAObject;
  void Update(float) override {}
  void Render(const math::Vec2&) override {}
  void GetBounds(math::Vec2& a, math::Vec2& b, bool) const override { a = b = math::Vec2(0.0f, 0.0f); }
};

class CarRecorder : public EventCarDispatch {
 public:
  explicit CarRecorder(VDAGlade& islandIn) : island(islandIn) {}
  // The car is owned here in cars, while the island's handle table gets only a raw pointer. The
  // handle therefore has to be released before this recorder dies, which TearDown does. Releasing
  // a handle early makes a car look gone although its object still lives.
  util::Handle<VDAObject> SendEventCar(VDABuilding& source, VDABuilding& site) override {
    sent.emplace_back(source.name, site.name);
    cars.push_back(std::make_unique<Car>(&island));
    handles.push_back(island.ObjectHandles().Add(cars.back().get()));
    return handles.back();
  }
  VDAGlade& island;
  std::vector<std::pair<std::string, std::string>> sent;
  std::vector<std::unique_ptr<Car>> cars;
  std::vector<util::Handle<VDAObject>> handles;
};

// A function's static, so the sinks set in SetUp can reach it without capturing the fixture. It
// outlives each test, hence the clearing in SetUp. Sounds works the same way.
std::vector<std::string>& Scripts() {
  static std::vector<std::string> s;
  return s;
}
std::vector<std::string>& Sounds() {
  static std::vector<std::string> s;
  return s;
}

// SetUp writes the event file, then hangs the recorders on the island's hooks. Tests start
// incidents with Strike or StartRandomIncident, move time with UpdateIncident, and read the
// outcome from the recorders. Nothing here loads the table: the first GetBuildingEventData does,
// so a test can still replace the file or start a log capture first.
class IncidentTest : public IslandTest {
 protected:
  void SetUp() override {
    IslandTest::SetUp();
    WriteFile("info/event_data.lua", kEvents);
    Scripts().clear();
    Sounds().clear();
    econ::SetScriptSink([](const std::string& t) { Scripts().push_back(t); });
    SetIncidentSoundSink([](const std::string& n) { Sounds().push_back(n); });
    slots = std::make_unique<SlotRecorder>(*island);
    cars = std::make_unique<CarRecorder>(*island);
    island->Hooks().notices = &notices;
    island->Hooks().goals = &goals;
    island->Hooks().incidentSlots = slots.get();
    island->Hooks().eventCars = cars.get();
    // A road along the top with two free rows below it. Buildings placed at row 1 touch the road
    // and so count as connected.
    Paint({"==============================", "..............................", ".............................."});
  }
  void TearDown() override {
    // A test may have released one of these already, as the dispatch test does, so this relies on
    // Release accepting a spent handle. Handles, hooks and sinks are undone before the base class
    // takes its turn, while island and recorders both still exist.
    for (auto& h : cars->handles) island->ObjectHandles().Release(h);
    island->Hooks() = IslandHooks{};
    econ::SetScriptSink(nullptr);
    SetIncidentSoundSink(nullptr);
    DestroyBuildingEventData();
    IslandTest::TearDown();
  }
  // The reference points into the loaded table, so it must not be kept across
  // DestroyBuildingEventData.
  const BUILDING_EVENT& Record(const char* name) {
    const BUILDING_EVENT* r = GetBuildingEventData().Find(name);
    EXPECT_NE(r, nullptr) << name;
    return *r;
  }
  // Puts the incident on the building without asking Applies, so a test can use records that would
  // not be drawn for it. The building owns the result: the returned pointer dies once
  // UpdateIncident clears an ended incident or SetBuildingEvent replaces it. Keep the handle to
  // look at it later.
  VDABuildingEvent* Strike(VDABuilding* b, const BUILDING_EVENT& r) {
    b->SetBuildingEvent(VDABuildingEventData::CreateEvent(*b, r));
    return b->incident.get();
  }

  NoticeRecorder notices;
  GoalRecorder goals;
  std::unique_ptr<SlotRecorder> slots;
  std::unique_ptr<CarRecorder> cars;
};

TEST_F(IncidentTest, TableLoadsRecordsWithDefaultsAndLogsBadValues) {
  // The capture has to stand before the table is first asked for, because the warnings are logged
  // during loading.
  testing_support::LogCapture log;
  const VDABuildingEventData& table = GetBuildingEventData();
  std::vector<std::string> names;
  for (const auto& r : table.Records()) names.push_back(r->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Fire", "Vip", "Dirty", "CafeOnly", "Nothing", "dirty", "Odd"}));
  EXPECT_GE(log.Find("dirty is listed twice"), 0);
  // Look-ups by name ignore case and find the first of a pair.
  EXPECT_EQ(table.Find("DIRTY"), table.Records()[2].get());
  const BUILDING_EVENT& vip = Record("vip");
  // The file says 0, but a weight is held to at least 1, so the record can still be drawn.
  EXPECT_EQ(vip.Weight, 1);
  EXPECT_FLOAT_EQ(vip.ResponseTime, 2.0f);
  EXPECT_FLOAT_EQ(vip.Efficiency, 1.0f);
  EXPECT_EQ(vip.teamKind, kJobNone);
  EXPECT_EQ(Record("Fire").teamKind, kJobKitchen);
  // Non-finite numbers fall back to their defaults; a huge weight is capped, not converted blindly.
  const BUILDING_EVENT& odd = Record("Odd");
  EXPECT_FLOAT_EQ(odd.Duration, -1.0f);
  EXPECT_FLOAT_EQ(odd.ResponseTime, 2.0f);
  EXPECT_FLOAT_EQ(odd.Efficiency, 1.0f);
  EXPECT_EQ(odd.Weight, 1000000);
  EXPECT_EQ(odd.teamKind, kJobNone);
  EXPECT_GE(log.Find("Odd: ResponseTeam names no staff kind"), 0);
}

TEST_F(IncidentTest, SampleTableLoadsCleanlyAndItsTextsExist) {
  WriteFile("info/event_data.lua", testing_support::SampleFile("info/event_data.lua"));
  // The loaded table is kept between calls. Dropping it makes the next GetBuildingEventData read
  // the file just written.
  DestroyBuildingEventData();
  testing_support::LogCapture log;
  const VDABuildingEventData& table = GetBuildingEventData();
  ASSERT_EQ(table.Records().size(), 3u);
  EXPECT_EQ(log.Find("Incident"), -1);
  const std::string english = testing_support::SampleFile("../strings/english.lua");
  const std::string japanese = testing_support::SampleFile("../strings/japanese.lua");
  for (const auto& r : table.Records()) {
    SCOPED_TRACE(r->Name);
    // The start notice builds its key from Name plus _DESC, while Desc is a text key of its own,
    // so both must exist in each language.
    std::vector<std::string> keys = {r->Name + "_DESC", r->Desc};
    if (!r->SuccessMsg.empty()) keys.push_back(r->SuccessMsg);
    if (!r->FailMsg.empty()) keys.push_back(r->FailMsg);
    // The same key DispatchIncident builds for its prompt when no team can be reached, for example
    // NO_RESPONSE_TEAM_kitchen.
    if (r->teamKind != kJobNone) keys.push_back("NO_RESPONSE_TEAM_" + JobKindToString(r->teamKind));
    // A click on the slot of one that no team answers ends it at once: its notice tells the player.
    if (r->teamKind == kJobNone) {
      EXPECT_FALSE(r->SuccessMsg.empty());
    }
    for (const std::string& key : keys) {
      // The tab before and the equals sign after make this match a whole key. Without them a key
      // would also be found as the tail or the start of a longer one.
      EXPECT_NE(english.find("\t" + key + " = "), std::string::npos) << key;
      EXPECT_NE(japanese.find("\t" + key + " = "), std::string::npos) << key;
    }
  }
  EXPECT_EQ(table.Records()[0]->teamKind, kJobSecurity);
  EXPECT_EQ(table.Records()[2]->teamKind, kJobHousekeeping);
}

TEST_F(IncidentTest, BadFilesGiveAnEmptyTable) {
  // In turn: no Events at all, a syntax error, Events that is no table, and an empty file.
  for (const char* text : {"Other = {}", "Events = {", "Events = 5", ""}) {
    SCOPED_TRACE(text);
    WriteFile("info/event_data.lua", text);
    DestroyBuildingEventData();
    EXPECT_TRUE(GetBuildingEventData().Records().empty());
    // Level 10 with the sandbox on shuts out no record by level, so a null here means there was
    // nothing to draw from.
    EXPECT_EQ(GetBuildingEventData().PickRandom(1.0f, 10, true), nullptr);
  }
}

TEST_F(IncidentTest, PickRandomHonoursLevelsSandboxAndFactor) {
  struct Case {
    int32_t level;
    bool sandbox;
    float factor;
    // What may be drawn, not what must be: the test checks that nothing outside this set turns up.
    std::set<std::string> drawable;
  };
  // Level 3 lets in "Dirty" (MinLevel 3) but not "dirty" (MinLevel 9). The sandbox ignores levels,
  // so both are allowed at level 0. A factor of 0 shuts out the detrimental records: at level 9
  // "Fire" and "Dirty" go, while the harmless "dirty" stays.
  const Case cases[] = {
      {0, false, 1.0f, {"Fire", "Vip", "CafeOnly", "Nothing", "Odd"}},
      {3, false, 1.0f, {"Fire", "Vip", "Dirty", "CafeOnly", "Nothing", "Odd"}},
      {0, true, 1.0f, {"Fire", "Vip", "Dirty", "CafeOnly", "Nothing", "dirty", "Odd"}},
      {9, false, 0.0f, {"Vip", "CafeOnly", "Nothing", "dirty", "Odd"}},
  };
  const VDABuildingEventData& table = GetBuildingEventData();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    num::Random rng;
    // A fixed seed makes the draws the same on each run.
    rng.Seed(11);
    std::map<std::string, int> seen;
    for (int i = 0; i < 20000; ++i) {
      const BUILDING_EVENT* r = table.PickRandom(c.factor, c.level, c.sandbox, &rng);
      ASSERT_NE(r, nullptr);
      ++seen[r->Name];
    }
    std::set<std::string> drawn;
    for (auto& [name, n] : seen) drawn.insert(name);
    // "Odd" weighs a million and swamps the draw; everything drawn must be allowed.
    for (const std::string& n : drawn) EXPECT_TRUE(c.drawable.count(n)) << n;
    EXPECT_TRUE(drawn.count("Odd"));
  }
  // True asks for detrimental records only: at level 0 that is "Fire", as "Dirty" needs level 3.
  // With a null list the call just counts.
  EXPECT_EQ(table.CollectForLevel(true, nullptr, 0, false), 1);
  std::vector<const BUILDING_EVENT*> out;
  // False takes harmless and detrimental records alike. Of the seven, only "dirty" with its
  // MinLevel of 9 is missing at level 3.
  EXPECT_EQ(table.CollectForLevel(false, &out, 3, false), 6);
  EXPECT_EQ(out.size(), 6u);
}

TEST_F(IncidentTest, PickRandomWeightsWithoutTheHeavyRecord) {
  WriteFile("info/event_data.lua", R"(Events = {
    { Name = "A", Weight = 0 }, { Name = "B", Weight = 3 }, { Name = "C", MinLevel = 5, Weight = 50 } })");
  DestroyBuildingEventData();
  num::Random rng;
  rng.Seed(3);
  std::map<std::string, int> seen;
  for (int i = 0; i < 8000; ++i) ++seen[GetBuildingEventData().PickRandom(1.0f, 1, false, &rng)->Name];
  // Weight 0 is drawn as 1: about a quarter of the draws.
  EXPECT_NEAR(seen["A"] / 8000.0, 0.25, 0.03);
  EXPECT_EQ(seen["C"], 0);
}

TEST_F(IncidentTest, AppliesTable) {
  VDABuilding* kitchen = Place("Kitchen", 0, 1);
  VDABuilding* cafe = Place("Cafe", 3, 1);
  VDABuilding* cafe2 = Place("Cafe2", 6, 1);
  VDABuilding* cabin = Place("Cabin", 9, 1);
  VDABuilding* palm = Place("Palm", 12, 1);
  VDABuilding* workshop = Place("Workshop", 14, 1);
  struct Case {
    const char* record;
    VDABuilding* building;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*change)(VDABuilding&);
    bool applies;
  };
  auto none = [](VDABuilding&) {};
  // A record strikes by BuildingType or by BuildingID, and "Nothing" has neither. IDs ignore case:
  // "cafe" finds the Cafe. Only AffectsUpgrade carries an ID on to Cafe2, which is why "Vip"
  // strikes it and "CafeOnly" does not.
  const Case cases[] = {
      {"Fire", cafe, none, true},
      {"Fire", cafe2, none, true},
      {"Fire", cabin, none, true},
      {"Fire", workshop, none, true},
      {"Fire", kitchen, none, false},  // the kitchen team's own building
      {"Fire", palm, none, false},     // cannot have incidents
      {"Odd", kitchen, none, true},    // "ALL", and a team that names no kind strikes staff buildings
      {"Vip", cafe, none, true},
      {"Vip", cafe2, none, true},  // an upgrade built on the Cafe
      {"Vip", cabin, none, false},
      {"CafeOnly", cafe, none, true},
      {"CafeOnly", cafe2, none, false},
      {"Dirty", cafe, none, true},
      {"Dirty", cabin, none, false},
      {"Nothing", cafe, none, false},
      {"Fire", cafe, [](VDABuilding& b) { b.removed = true; }, false},
      {"Fire", cafe, [](VDABuilding& b) { b.demolitionOrdered = true; }, false},
      {"Fire", cafe, [](VDABuilding& b) { b.hasIncident = true; }, false},
      {"Fire", cafe, [](VDABuilding& b) { b.constructing = true; }, false},
      {"Fire", cafe, [](VDABuilding& b) { b.connectionCount = 0; }, false},
      {"Fire", cafe, [](VDABuilding& b) { b.staffKind = kJobNone; }, false},  // an attraction needing no staff
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.record) + " on " + c.building->name);
    VDABuilding& b = *c.building;
    // The cases share the buildings, so each changed field is put back after the check. A flag
    // left set would make later cases come out false for the wrong reason. A change that touches
    // another field needs a line here and below.
    const bool removed = b.removed, ordered = b.demolitionOrdered, inc = b.hasIncident, cons = b.constructing;
    const int32_t conn = b.connectionCount, staff = b.staffKind;
    c.change(b);
    EXPECT_EQ(VDABuildingEventData::Applies(Record(c.record), b), c.applies);
    b.removed = removed, b.demolitionOrdered = ordered, b.hasIncident = inc, b.constructing = cons;
    b.connectionCount = conn, b.staffKind = staff;
  }
}

TEST_F(IncidentTest, TimelineDecidesSuccessOrFailure) {
  struct Case {
    float duration, responseTime, arrival;
    bool success;
    float endsAt;
  };
  // First row: the car works from 20 in steps of 0.5, reaches 2.0 on the fourth step, and the
  // clock then stands at 22. Second row: from 29 it manages only 1.0 before the duration of 30
  // runs out. A duration of 0 sets no limit, just like -1.
  const Case cases[] = {
      {30.0f, 2.0f, 20.0f, true, 22.0f},
      {30.0f, 2.0f, 29.0f, false, 30.0f},  // the car's later finish changes nothing
      {-1.0f, 2.0f, 100.0f, true, 102.0f},  // never times out
      {0.0f, 5.0f, 1.0f, true, 6.0f},
      {10.0f, 0.0f, 3.0f, true, 3.5f},  // done on the first working step
      {10.0f, 3.0f, 50.0f, false, 10.0f},
  };
  VDABuilding* cafe = Place("Cafe", 3, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arrival);
    // The incident keeps a pointer to its record, here a local, so it has to be over before this
    // pass of the loop ends. The latest case ends at 102.
    BUILDING_EVENT r;
    r.Name = "T";
    r.SuccessMsg = "OK";
    r.FailMsg = "FAIL";
    r.Duration = c.duration;
    r.ResponseTime = c.responseTime;
    notices.notices.clear();
    VDABuildingEvent* e = Strike(cafe, r);
    const IncidentHandle h = e->Handle();
    const float dt = 0.5f;
    float t = 0.0f, endedAt = -1.0f;
    while (t < 200.0f) {
      // Looked up anew on each step, as the incident may have been destroyed by the last
      // UpdateIncident.
      VDABuildingEvent* live = ResolveIncident(*island, h);
      if (live && t >= c.arrival && live->AdvanceResponse(dt, kCritterEventcarKind)) live->Finish();
      // Runs after the car's work, so an incident finished in this step is also cleared in this
      // step. The other order would put each success 0.5 later.
      cafe->UpdateIncident(dt);
      t += dt;
      if (!cafe->incident && endedAt < 0.0f) endedAt = t;
      // Time runs on past the end of the incident to 110, beyond the latest end of 102, so a
      // second notice or a late change would show in the checks below.
      if (t > 110.0f) break;
    }
    EXPECT_FLOAT_EQ(endedAt, c.endsAt);
    EXPECT_EQ(notices.Count("OK"), c.success ? 1 : 0);
    EXPECT_EQ(notices.Count("FAIL"), c.success ? 0 : 1);
    EXPECT_FALSE(cafe->hasIncident);
    EXPECT_EQ(ResolveIncident(*island, h), nullptr);
  }
}

TEST_F(IncidentTest, StartPostsNoticeAndSoundAndStopsTheBuilding) {
  Place("Kitchen", 0, 1);
  VDABuilding* cafe = Place("Cafe", 3, 1);
  island->UpdateServiceCoverage(false);
  const float fun = cafe->GetStat(kStatRefreshment, true);
  // With a baseline of 0 the comparison with half of it at the end would hold whatever the
  // incident did.
  ASSERT_GT(fun, 0.0f);
  VDABuildingEvent* e = Strike(cafe, Record("Fire"));
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(notices.notices.size(), 1u);
  EXPECT_EQ(notices.notices[0].kind, "warning");
  // The notice's key comes from the record's Name; its Desc, FIRE_SLOT, is not used here.
  EXPECT_EQ(notices.notices[0].key, "Fire_DESC");
  EXPECT_EQ(notices.notices[0].param, cafe->descKey);
  EXPECT_EQ(notices.notices[0].click, "GetGlade():GoToBuildingPos(3,1,true)");
  EXPECT_EQ(Sounds(), std::vector<std::string>{"event_fire"});
  EXPECT_FALSE(cafe->IsOperational());  // detrimental with efficiency 0
  EXPECT_EQ(slots->shown.size(), 1u);
  cafe->SetBuildingEvent(nullptr);
  EXPECT_TRUE(cafe->IsOperational());
  EXPECT_TRUE(slots->shown.empty());
  // A milder one halves the statistics instead.
  Strike(cafe, Record("Dirty"));
  EXPECT_TRUE(cafe->IsOperational());
  // "Dirty" has an Efficiency of 0.5, so the figure is half the one measured before the fire.
  EXPECT_FLOAT_EQ(cafe->GetStat(kStatRefreshment, true), fun * 0.5f);
}

// The building panel offers an upgrade to a building that works, and its button must then do it:
// a harmless incident keeps neither construction nor an upgrade from starting.
TEST_F(IncidentTest, AnUpgradeGoesAheadUnderAHarmlessIncidentNotUnderOneThatStops) {
  Place("Kitchen", 0, 1);
  VDABuilding* dirty = Place("Cafe", 3, 1);
  VDABuilding* burning = Place("Cafe", 6, 1);
  SetGold(1000);
  GetResource().SetResourceC("Wood", 10);
  // "Dirty" is marked detrimental just as "Fire" is, but its Efficiency of 0.5 leaves the cafe
  // operational, while the fire's 0 stops it.
  ASSERT_NE(Strike(dirty, Record("Dirty")), nullptr);
  ASSERT_NE(Strike(burning, Record("Fire")), nullptr);
  ASSERT_TRUE(dirty->IsOperational());
  // The refusal is tried first, so that the untouched 1000 shows it cost nothing. The upgrade that
  // goes ahead then takes 70.
  EXPECT_FALSE(UpgradeBuilding(*burning, "Cafe2"));
  EXPECT_EQ(burning->name, "Cafe");
  EXPECT_EQ(GetResource().GetResourceC("Gold"), 1000);
  EXPECT_TRUE(UpgradeBuilding(*dirty, "Cafe2"));
  EXPECT_EQ(dirty->name, "Cafe2");
  EXPECT_TRUE(dirty->constructing && dirty->upgrading);
  EXPECT_EQ(GetResource().GetResourceC("Gold"), 930);
  dirty->SetBuildingEvent(nullptr);
  burning->SetBuildingEvent(nullptr);
}

TEST_F(IncidentTest, DispatchSendsOneCarFromTheNearestTeamOrPrompts) {
  Place("Kitchen", 0, 1);
  VDABuilding* far = Place("Kitchen", 20, 1);
  // Renamed so that the recorded pair tells which kitchen sent the car. The cafe at 3 is 3 tiles
  // from one and 17 from the other.
  far->name = "FarKitchen";
  VDABuilding* cafe = Place("Cafe", 3, 1);
  VDABuildingEvent* e = Strike(cafe, Record("Dirty"));
  const IncidentHandle h = e->Handle();
  EXPECT_TRUE(DispatchIncident(*island, h));
  EXPECT_TRUE(DispatchIncident(*island, h));  // a car is on its way: nothing more
  ASSERT_EQ(cars->sent.size(), 1u);
  EXPECT_EQ(cars->sent[0], (std::pair<std::string, std::string>{"Kitchen", "Cafe"}));
  EXPECT_TRUE(e->HasResponders());
  // The car is gone before it finished: the next click sends another.
  island->ObjectHandles().Release(cars->handles[0]);
  EXPECT_FALSE(e->HasResponders());
  DispatchIncident(*island, h);
  EXPECT_EQ(cars->sent.size(), 2u);
  // Without a reachable team the player is prompted with a key made from the parsed team name.
  cafe->SetBuildingEvent(nullptr);
  // Kitchens under construction cannot send a car. The cafe is left out so that it stays a
  // finished building for the next incident.
  for (VDABuilding* b : island->Buildings())
    if (b->staffKind == kJobKitchen && b != cafe) b->constructing = true;
  e = Strike(cafe, Record("Dirty"));
  DispatchIncident(*island, e->Handle());
  EXPECT_EQ(Scripts(), std::vector<std::string>{"CreatePrompt(\"NO_RESPONSE_TEAM_kitchen\",'')"});
  // A prompt leaves the incident running, unlike the click on one that has no team at all, which
  // ends it.
  EXPECT_FALSE(e->finished);
}

TEST_F(IncidentTest, NoTeamEndsAtOnceAsSuccess) {
  VDABuilding* cafe = Place("Cafe", 3, 1);
  // "Vip" gives no team and "Odd" a text that names no staff kind. Both load as kJobNone and take
  // the same path.
  for (const char* name : {"Vip", "Odd"}) {
    SCOPED_TRACE(name);
    VDABuildingEvent* e = Strike(cafe, Record(name));
    const IncidentHandle h = e->Handle();
    testing_support::LogCapture log;
    DispatchIncident(*island, h);
    EXPECT_NE(log.Find("has no team to send; the click ends it"), -1);
    // Dispatch only marks the incident as finished. The object stays on the building until
    // UpdateIncident, so e may still be read here but not after that call.
    EXPECT_TRUE(e->finished);
    EXPECT_FALSE(e->TimedOut());
    EXPECT_TRUE(cars->sent.empty());
    EXPECT_TRUE(Scripts().empty());  // no prompt: quotes in the team's text never reach a script
    cafe->UpdateIncident(0.1f);
    EXPECT_EQ(cafe->incident, nullptr);
  }
}

TEST_F(IncidentTest, StaleHandlesDoNothing) {
  VDABuilding* cafe = Place("Cafe", 3, 1);
  Strike(cafe, Record("Vip"));
  const IncidentHandle first = slots->shown.at(0);
  // Ended in the same frame as the click: the slot's handle resolves to nothing.
  cafe->incident->Finish();
  EXPECT_FALSE(DispatchIncident(*island, first));
  // A step of no length is enough to clear a finished incident and refresh the slots.
  cafe->UpdateIncident(0.0f);
  EXPECT_TRUE(slots->shown.empty());
  // A new incident on the same building is not reached through the old handle.
  Strike(cafe, Record("Dirty"));
  EXPECT_EQ(ResolveIncident(*island, first), nullptr);
  const IncidentHandle second = slots->shown.at(0);
  EXPECT_NE(ResolveIncident(*island, second), nullptr);
  // The building goes: its slot's handle finds nothing (ASan would catch a read of the old one).
  island->RemoveBuilding(cafe);
  EXPECT_FALSE(DispatchIncident(*island, second));
  EXPECT_EQ(ResolveIncident(*island, IncidentHandle{}), nullptr);
}

TEST_F(IncidentTest, DestroyOnFailDemolishesThroughTheUsualPath) {
  VDABuilding* cafe = Place("Cafe", 3, 1);
  Strike(cafe, Record("Fire"));
  // Drops the start notice, so that what follows was posted by the ending.
  notices.notices.clear();
  // The duration of 30 is used up after 60 steps of 0.5; the 61st leaves room for rounding at the
  // edge.
  for (int i = 0; i < 61; ++i) cafe->UpdateIncident(0.5f);
  EXPECT_TRUE(cafe->removed);
  EXPECT_EQ(goals.removed, std::vector<std::string>{"Cafe"});
  ASSERT_EQ(notices.Count("FIRE_FAIL"), 1);
  for (const Notice& n : notices.notices) {
    if (n.key == "FIRE_FAIL") { EXPECT_EQ(n.click, "GetGlade():GoToPos(4,2)"); }  // the footprint's centre
  }
  // The record's OnFail text is run as a script, exactly once even though updates go on after the
  // failure.
  EXPECT_EQ(Scripts(), std::vector<std::string>{"FireLost()"});
  EXPECT_EQ(cafe->incident, nullptr);
}

TEST_F(IncidentTest, DuplicateNameDrawnCreatesItsOwnRecord) {
  VDABuilding* cafe = Place("Cafe", 3, 1);
  // Position 5 of the loaded list, reached by index because Find would return "Dirty" at position
  // 2.
  const BUILDING_EVENT* second = GetBuildingEventData().Records()[5].get();
  ASSERT_EQ(second->Name, "dirty");
  VDABuildingEvent* e = Strike(cafe, *second);
  EXPECT_EQ(e->record, second);
  EXPECT_EQ(e->record->teamKind, kJobConstruction);
  // Restoring by name finds the first, which is all a name can say.
  EXPECT_EQ(GetBuildingEventData().CreateEvent(*cafe, "dirty")->record, &Record("Dirty"));
  testing_support::LogCapture log;
  EXPECT_EQ(GetBuildingEventData().CreateEvent(*cafe, "Unknown"), nullptr);
  EXPECT_GE(log.Find("No incident named Unknown"), 0);
}

TEST_F(IncidentTest, ResponseProgressSavesAsAFraction) {
  VDABuilding* cafe = Place("Cafe", 3, 1);
  VDABuildingEvent* e = Strike(cafe, Record("Fire"));
  e->AdvanceResponse(1.5f, kCritterEventcarKind);
  // Had this second counted, the progress would be 2.5 against a ResponseTime of 2 and the call
  // would have returned true.
  EXPECT_FALSE(e->AdvanceResponse(1.0f, 0));  // only an event car works at it
  // 1.5 of the 2 needed is 0.75.
  EXPECT_FLOAT_EQ(e->GetResponseProgress(), 0.75f);
  e->SetResponseProgress(0.0f);
  // The fraction is turned back into time: 0.75 * 2 = 1.5. The reset to 0 before it makes sure the
  // value really comes from this call.
  e->SetResponseProgress(0.75f);
  EXPECT_FLOAT_EQ(e->responseProgress, 1.5f);
  // A fraction above 1 is held at 1, which gives the full ResponseTime of 2. The value that is no
  // number, below, reads as 0.
  e->SetResponseProgress(7.0f);
  EXPECT_FLOAT_EQ(e->responseProgress, 2.0f);
  e->SetResponseProgress(std::nanf(""));
  EXPECT_FLOAT_EQ(e->responseProgress, 0.0f);
}

TEST_F(IncidentTest, RandomIncidentNeedsAFreeSlotAndATarget) {
  VDABuilding* cafe = Place("Cafe", 3, 1);
  // A full display keeps a random incident from starting, even though the cafe could take one.
  slots->free = false;
  EXPECT_EQ(StartRandomIncident(*island), nullptr);
  slots->free = true;
  VDABuildingEvent* e = StartRandomIncident(*island);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->building, cafe);
  // The only building has one already: nothing applies any more.
  EXPECT_EQ(StartRandomIncident(*island), nullptr);
}

}  // namespace
}  // namespace island_test
