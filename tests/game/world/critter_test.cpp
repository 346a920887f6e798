// Critters: walking in walk cycles, animations at cycle ends, missing sprites, scripted moves,
// the critter table, and the work cars' trips and crews.
#include <gtest/gtest.h>

#include <string>

#include "game/buildings/building_kinds.h"
#include "game/buildings/incident.h"
#include "game/buildings/incident_table.h"
#include "game/world/critter.h"
#include "game/world/critter_car.h"
#include "game/world/island_input_links.h"
#include "game/world/path_graph.h"
#include "tests/game/world/island_fixture.h"
#include "tests/game/world/world_fixture.h"

namespace island_test {
namespace {

const char* kCritters = R"(Critters = {
  { Name = "tourist", BaseSprite = "tourist", Desc = "TOURIST", Portrait = "portrait_tourist", Variation = 4 },
  { Name = "workcar", BaseSprite = "workcar", Desc = "WORKCAR", WorkSpeed = 2.5 },
  { Name = "eventcar", BaseSprite = "eventcar", Desc = "EVENTCAR", Variation = 0 },
  { Name = "stone", BaseSprite = "stone", Desc = "STONE", Variation = 100000, Width = 0, Height = 99999 },
})";

// A body sprite whose cycle lasts a known time; the tests count cycles instead of frames.
class CycleWalker : public VDACritter {
 public:
  CycleWalker(VDAGlade* island, float cycle) : VDACritter(island), cycle_(cycle) {}
  float AnimLength() const override { return cycle_; }
  // The cycle runs on the sprite's own clock, which a walk's start sets to the cycle's end.
  bool AdvanceAnimation(float dt) override {
    const float t = sprite.GetAnimTime() + dt;
    if (t + 1e-5f < cycle_) {
      sprite.SetAnimTime(t);
      return false;
    }
    sprite.SetAnimTime(0.0f);
    ++cycles;
    return true;
  }
  void OnArrive() override { ++arrivals; }
  int32_t cycles = 0;
  int32_t arrivals = 0;

 private:
  float cycle_;
};

class CritterTest : public IslandTest {
 protected:
  void SetUp() override {
    IslandTest::SetUp();
    std::string buildings = kBuildings;
    buildings.replace(buildings.rfind('}'), 1,
                      "  { Name = 'Villa', Desc = 'VILLA', Type = 'cabin', BuildRes1 = 'Gold', BuildCount1 = 10, "
                      "BuildTime = 6, MaxWorkers = 3, Occupancy = 2 },\n}");
    WriteFile("info/buildings.lua", buildings);
    WriteFile("info/critters.lua", kCritters);
    SetGold(100000);
  }

  // A walker of that cycle on the island at (x, y).
  CycleWalker* AddWalker(float cycle, int32_t x, int32_t y, const std::string& prefix = "") {
    auto owned = std::make_unique<CycleWalker>(island.get(), cycle);
    CycleWalker* w = owned.get();
    island->AddCritter(std::move(owned));
    if (!prefix.empty()) w->SetSpritePrefix(prefix);
    w->PlaceAt(x, y);
    return w;
  }

  VDACritterWorkcar* MakeCar() {
    std::unique_ptr<VDACritter> c = VDACritterData::Instance().CreateCritter(kCritterWorkcar, island.get());
    auto* car = dynamic_cast<VDACritterWorkcar*>(c.get());
    EXPECT_NE(car, nullptr);
    island->AddCritter(std::move(c));
    return car;
  }

  void Run(float seconds, float dt = 0.05f) {
    for (float t = 0.0f; t < seconds; t += dt) {
      island->UpdateCritters(dt);
      island->UpdateObjects(dt);
    }
  }
};

TEST_F(CritterTest, KindAndFacingNames) {
  struct Case {
    int32_t kind;
    const char* name;
  };
  for (const Case& c : {Case{0, "tourist"}, Case{1, "workcar"}, Case{2, "eventcar"}, Case{3, "invalid"},
                        Case{-1, "invalid"}, Case{4, "invalid"}}) {
    EXPECT_STREQ(CritterKindName(c.kind), c.name);
    if (c.kind >= 0 && c.kind <= 2) {
      EXPECT_EQ(CritterKindFromName(c.name), c.kind);
    }
  }
  EXPECT_EQ(CritterKindFromName("WorkCar"), kCritterWorkcar);
  EXPECT_EQ(CritterKindFromName("car"), kCritterNone);
  EXPECT_EQ(CritterKindFromName(""), kCritterNone);
  EXPECT_STREQ(FacingName(3), "right");
  EXPECT_STREQ(FacingName(7), "down");
  EXPECT_STREQ(FacingName(-1), "down");
}

TEST_F(CritterTest, TableRowsAreBroughtIntoRange) {
  const VDACritterData& data = VDACritterData::Instance();
  const CritterRow* stone = data.Find("stone");
  ASSERT_NE(stone, nullptr);
  EXPECT_LE(stone->variation, 99);
  EXPECT_EQ(stone->width, 1);
  EXPECT_LE(stone->height, 8);
  // A row whose name is no kind makes no critter; a missing row is logged.
  EXPECT_EQ(data.CreateByName("stone", island.get()), nullptr);
  EXPECT_EQ(data.CreateByName("ghost", island.get()), nullptr);
  EXPECT_TRUE(log().Contains("Unable to load critter: Invalid table entry for ghost"));

  std::unique_ptr<VDACritter> car = data.CreateCritter(kCritterWorkcar, island.get());
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->SpritePrefix(), "workcar_");  // no variation: no digits
  EXPECT_EQ(car->PendingSpriteName(), "");     // emptied by its load
  EXPECT_FLOAT_EQ(car->workTimer.duration, 2.5f);
  EXPECT_EQ(car->tooltipKey, "TOOLTIP_WORKCAR");
  EXPECT_FALSE(car->IsClickable());  // only tourists are
  std::unique_ptr<VDACritter> event = data.CreateCritter(kCritterEventcar, island.get());
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->SpritePrefix(), "eventcar_");  // Variation 0: no digits either
}

TEST_F(CritterTest, WalkTakesOneCyclePerStep) {
  Paint({"==========", ".........."});
  CycleWalker* w = AddWalker(0.5f, 0, 0);
  ASSERT_TRUE(w->WalkTo(5, 0));
  float t = 0.0f;
  float lastX = w->worldPos.x;
  const float dt = 0.05f;
  while (w->arrivals == 0 && t < 10.0f) {
    island->UpdateCritters(dt);
    t += dt;
    EXPECT_GE(w->worldPos.x, lastX - 1e-6f);  // never steps back
    EXPECT_FLOAT_EQ(w->worldPos.y, 0.0f);
    lastX = w->worldPos.x;
  }
  EXPECT_EQ(w->arrivals, 1);
  EXPECT_EQ(w->tileX, 5);
  EXPECT_EQ(w->facing, kFacingRight);
  // Five steps of one cycle each, plus the frame that starts the walk.
  EXPECT_NEAR(t, 5 * 0.5f + dt, 2 * dt + 1e-4f);
  // Walking to its own tile arrives at once.
  EXPECT_TRUE(w->WalkTo(5, 0));
  EXPECT_EQ(w->arrivals, 2);
}

TEST_F(CritterTest, AnimationChangesWaitForTheCycleEnd) {
  Paint({"=========="});
  CycleWalker* w = AddWalker(1.0f, 2, 0, "probe_");
  w->SetMode(kCritterInside);  // standing idle would ask for the idle cycle again
  island->UpdateCritters(0.1f);
  w->SetAnimation(kAnimWalk, false);
  EXPECT_EQ(w->PendingSpriteName(), "probe_Walk_down");
  for (int i = 0; i < 5; ++i) island->UpdateCritters(0.1f);
  EXPECT_EQ(w->PendingSpriteName(), "probe_Walk_down");  // the idle cycle still runs
  for (int i = 0; i < 5; ++i) island->UpdateCritters(0.1f);
  EXPECT_EQ(w->PendingSpriteName(), "");  // loaded at the cycle end
}

// A walker whose waiting animation is not the walk it now wants (it turned, or its looks
// changed) asks again; one waiting for the right walk keeps it.
TEST_F(CritterTest, AWaitingWalkOfTheWrongNameIsAskedForAgain) {
  Paint({"=========="});
  CycleWalker* w = AddWalker(1.0f, 8, 0, "probe_");
  ASSERT_TRUE(w->WalkTo(0, 0));
  island->UpdateCritters(0.05f);
  ASSERT_EQ(w->facing, kFacingLeft);
  struct Case {
    const char* what;
    int32_t facing;
    const char* prefix;
    const char* want;
  } const cases[] = {
      {"turned", kFacingDown, "probe_", "probe_Walk_left"},
      {"new looks", kFacingLeft, "other_", "other_Walk_left"},
      {"the right walk", kFacingLeft, "probe_", "probe_Walk_left"},
  };
  for (const Case& c : cases) {
    w->facing = c.facing;
    w->SetAnimation(kAnimWalk, false);
    w->SetSpritePrefix(c.prefix);
    island->UpdateCritters(0.05f);
    EXPECT_EQ(w->PendingSpriteName(), c.want) << c.what;
  }
}

TEST_F(CritterTest, MissingSpritesAreLoggedOnceAndNeverStopTheWalk) {
  Paint({"=========="});
  // A plain critter with the car's looks: it has no trip to end, so it stays on the island.
  auto owned = std::make_unique<VDACritter>(island.get());
  owned->LoadData(*VDACritterData::Instance().Find("workcar"));
  VDACritter* car = island->AddCritter(std::move(owned));
  car->PlaceAt(0, 0);
  ASSERT_TRUE(car->WalkTo(3, 0));
  Run(6.0f);
  EXPECT_EQ(car->tileX, 3);  // a step lasts one second without an animation
  // Once per name: workcar_idle and workcar_Walk_right.
  EXPECT_EQ(log().Count("Invalid Critter Sprite for: WORKCAR"), 2);
  const int before = static_cast<int>(log().lines().size());
  Run(3.0f);
  EXPECT_EQ(static_cast<int>(log().lines().size()), before);
  EXPECT_TRUE(car->PendingSpriteName().empty());
}

// The bubble's sprite is looked up once per state of the sprite set: a set cleared, refilled or
// left without the bubble is what each new critter sees.
using CritterBubble = world_test::DrawingTest;

TEST_F(CritterBubble, EveryNewCritterTakesTheBubbleOfTheSpriteSetAsItIsThen) {
  ui::SpriteSet& sprites = ui::SpriteSet::Get();
  struct Step {
    const char* what;
    bool clear;
    int32_t addWidth;  // 0: no bubble added
  };
  const Step steps[] = {
      {"none yet", false, 0},   {"added", false, 32},        {"kept", false, 0},
      {"set cleared", true, 0}, {"set refilled", false, 64}, {"cleared and refilled at once", true, 16},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.clear) sprites.Clear();
    if (s.addWidth > 0) AddSprite("Thought_bubble", s.addWidth, 8);
    VDACritter critter(nullptr);
    ui::SpriteInstance* now = sprites.GetSprite("Thought_bubble");
    EXPECT_EQ(critter.bubble.GetSpriteInstance(), now);
    EXPECT_EQ(critter.bubble.HasImage(), now != nullptr);
    if (!now) continue;
    EXPECT_EQ(critter.bubble.fileName, "Thought_bubble");
    EXPECT_NEAR(critter.bubble.GetSize(1.0f).x, static_cast<float>(now->image->width) / 800.0f, 1e-6f);
  }
}

// The icon is 32 pixels square, centred in the bubble, whatever the screen: on the game's own
// 1024 by 768 screen as on the 800 by 600 one the layout units were first written for.
TEST_F(CritterBubble, TheIconIs32PixelsSquareCentredInTheBubbleOnAnyScreen) {
  for (const auto& [w, h] : {std::pair{800, 600}, std::pair{1024, 768}}) {
    SCOPED_TRACE(w);
    SetScreenGlobals(w, h);
    // The old renderer goes first: each one puts back the renderer it found when it goes.
    graphics.reset();
    graphics = std::make_unique<testing_support::RecordingGraphics>(w, h);
    ui::SpriteSet::Get().Clear();
    AddSprite("Thought_bubble", 48, 40);
    graphics->AddImageFile("thought_icon.png", 16, 16);
    VDACritter critter(nullptr);
    critter.SetBubble(true, "thought_icon.png");
    critter.bubbleAlpha = 255.0f;
    critter.worldPos = math::Vec2(0.5f, 0.5f);
    critter.RenderOverlay(math::Vec2(0.0f, 0.0f));
    ASSERT_EQ(graphics->draws.size(), 2u);
    float bl, bt, br, bb, il, it, ir, ib;
    graphics->draws[0].Bounds(bl, bt, br, bb);
    graphics->draws[1].Bounds(il, it, ir, ib);
    EXPECT_NEAR(br - bl, 48.0f, 0.01f);
    EXPECT_NEAR(ir - il, 32.0f, 0.01f);
    EXPECT_NEAR(ib - it, 32.0f, 0.01f);
    EXPECT_NEAR((il + ir) / 2.0f, (bl + br) / 2.0f, 0.01f);
    EXPECT_NEAR((it + ib) / 2.0f, (bt + bb) / 2.0f, 0.01f);
  }
}

TEST_F(CritterTest, ScriptedMoves) {
  Paint({"=========="});
  CycleWalker* w = AddWalker(1.0f, 4, 0);
  w->StartScriptedMove(kMoveGoIn, 4, 0, -1.0f);  // "go in" to its own tile does nothing
  EXPECT_EQ(w->moveKind, kMoveNone);
  w->StartScriptedMove(kMoveFadeOut, 4, 0, -1.0f);
  EXPECT_EQ(w->moveKind, kMoveFadeOut);
  island->UpdateCritters(0.5f);
  EXPECT_NEAR(static_cast<float>(w->tint >> 24), 127.0f, 1.0f);
  island->UpdateCritters(0.6f);
  EXPECT_EQ(w->moveKind, kMoveNone);
  EXPECT_EQ(w->tint, 0xFFFFFFFFu);
  w->StartScriptedMove(kMoveComeOut, 5, 0, 0.25f);
  EXPECT_EQ(w->facing, kFacingLeft);  // from (5, 0) toward its own tile
  EXPECT_EQ(w->tint, 0x00FFFFFFu);
  island->UpdateCritters(0.2f);  // still waiting
  EXPECT_EQ(w->tint, 0x00FFFFFFu);
}

TEST_F(CritterTest, MoveOrderWaitsForTheStepToEnd) {
  Paint({"==========", "=========="});
  CycleWalker* w = AddWalker(1.0f, 0, 0);
  ASSERT_TRUE(w->WalkTo(8, 0));
  island->UpdateCritters(0.05f);
  island->UpdateCritters(0.5f);
  w->SendTo(w->TileWorld(0, 1));
  EXPECT_TRUE(w->sendPending);
  island->UpdateCritters(0.3f);
  EXPECT_EQ(w->tileX, 0);  // halfway: the order waits
  island->UpdateCritters(0.3f);
  EXPECT_EQ(w->tileX, 1);  // the step ended, the walk stopped there
  EXPECT_FALSE(w->HasNextTile());
  island->UpdateCritters(0.05f);
  EXPECT_FALSE(w->sendPending);
}

// The crew: nothing moves until the last car of a three-car crew stands at the site; then each
// car adds a third of its frame.
TEST_F(CritterTest, CrewBuildsOnlyWhenComplete) {
  Paint({"==========", "..........", ".........."});
  VDABuilding* shop = Place("Workshop", 0, 1);
  VDABuilding* site = Place("Villa", 6, 1);
  ASSERT_TRUE(site->StartConstruction(true));
  ASSERT_EQ(site->maxWorkers, 3);
  std::vector<VDACritterWorkcar*> cars;
  for (int i = 0; i < 3; ++i) {
    VDACritterWorkcar* car = MakeCar();
    car->SetRoute(shop, site);
    car->PlaceAt(6, 0);
    car->SetMode(kCritterInside);
    cars.push_back(car);
  }
  // Scaffolding takes the first bit of work; measure from after it stands.
  const float start = site->progress.remaining;
  cars[0]->UpdateInside(0.3f);
  cars[1]->UpdateInside(0.3f);
  EXPECT_EQ(site->WorkerCount(), 2);
  EXPECT_FLOAT_EQ(site->progress.remaining, start);
  cars[2]->UpdateInside(0.3f);
  EXPECT_EQ(site->WorkerCount(), 3);
  const float afterThird = site->progress.remaining;
  for (VDACritterWorkcar* car : cars) car->UpdateInside(0.3f);
  EXPECT_NEAR(afterThird - site->progress.remaining, 0.3f, 1e-4f);
}

TEST_F(CritterTest, CarsLeavingTogetherComeOutOneAfterAnother) {
  Paint({"==========", "..........", ".........."});
  VDABuilding* shop = Place("Workshop", 0, 1);
  VDABuilding* site = Place("Villa", 6, 1);
  std::vector<VDACritterWorkcar*> cars;
  for (int i = 0; i < 3; ++i) {
    VDACritterWorkcar* car = MakeCar();
    car->SetRoute(shop, site);
    car->PlaceAt(6, 0);
    cars.push_back(car);
  }
  for (VDACritterWorkcar* car : cars) car->ReturnHome();
  const float delays[] = {0.0f, 0.25f, 0.5f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cars[i]->moveKind, kMoveComeOut) << i;
    EXPECT_FLOAT_EQ(cars[i]->moveDelay, delays[i]) << i;
    EXPECT_TRUE(cars[i]->returning);
  }
}

TEST_F(CritterTest, WorkshopSendsACrewThatBuildsAndComesHome) {
  Paint({"==========", "..........", ".........."});
  auto* shop = dynamic_cast<VDABuildingWorkshop*>(Place("Workshop", 0, 1));
  ASSERT_NE(shop, nullptr);
  VDABuilding* site = Place("Villa", 6, 1);
  ASSERT_TRUE(site->StartConstruction(true));
  island->AssignWorkers();
  EXPECT_EQ(island->Critters().size(), 3u);
  EXPECT_EQ(island->WorkCars().size(), 3u);
  EXPECT_EQ(shop->carsOut, 3);
  Run(40.0f);
  EXPECT_FALSE(site->constructing);
  EXPECT_EQ(site->WorkerCount(), 0);
  EXPECT_EQ(shop->carsOut, 0);
  EXPECT_TRUE(island->Critters().empty());
  EXPECT_TRUE(island->WorkCars().empty());
}

// A car holds its home by handle: a workshop pulled down and a new one at the same address is
// not the car's home.
TEST_F(CritterTest, CarNeverReturnsToANewBuildingAtItsOldHomesAddress) {
  Paint({"==========", "..........", ".........."});
  VDABuilding* shop = Place("Workshop", 0, 1);
  VDABuilding* site = Place("Villa", 6, 1);
  VDACritterWorkcar* car = MakeCar();
  car->SetRoute(shop, site);
  island->RemoveBuilding(shop);
  island->RemoveDeadObjects();
  auto* again = dynamic_cast<VDABuildingWorkshop*>(Place("Workshop", 0, 1));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(car->Home(), nullptr);
  car->ReturnHome();
  EXPECT_TRUE(car->removed);
  Run(1.0f);
  EXPECT_EQ(again->carsOut, 0);
  EXPECT_TRUE(island->Critters().empty());
}

TEST_F(CritterTest, ACarRestoredWithoutItsWorkshopHasNoHome) {
  Paint({"==========", "..........", ".........."});
  auto* shop = dynamic_cast<VDABuildingWorkshop*>(Place("Workshop", 0, 1));
  VDABuilding* site = Place("Villa", 6, 1);
  VDACritterWorkcar* car = MakeCar();
  car->SetRoute(shop, site);
  car->returning = true;
  int32_t data[VDACritter::kSaveValues];
  car->SaveState(data, VDACritter::kSaveValues);
  EXPECT_EQ(data[0], 1);
  EXPECT_EQ(data[1], 0);
  EXPECT_EQ(data[3], 6);
  VDACritterWorkcar* back = MakeCar();
  back->LoadState(data, VDACritter::kSaveValues);
  EXPECT_EQ(back->Home(), shop);
  EXPECT_EQ(shop->carsOut, 1);  // counted among the cars out again
  // The home tile holds a villa now: no home, and the trip home ends the car.
  data[1] = 6;
  data[2] = 1;
  VDACritterWorkcar* lost = MakeCar();
  lost->LoadState(data, VDACritter::kSaveValues);
  EXPECT_EQ(lost->Home(), nullptr);
  EXPECT_EQ(lost->Site(), site);
  lost->ReturnHome();
  EXPECT_TRUE(lost->removed);
}

TEST_F(CritterTest, EventCarWorksTheIncidentAndEndsItOnce) {
  Paint({"==========", "..........", ".........."});
  VDABuilding* kitchen = Place("Kitchen", 0, 1);
  VDABuilding* site = Place("Villa", 6, 1);
  BUILDING_EVENT record;
  record.ResponseTime = 2.0f;
  auto event = std::make_unique<VDABuildingEvent>(*site, 30.0f);
  event->SetData(&record);
  site->SetBuildingEvent(std::move(event));
  ASSERT_NE(island->Hooks().eventCars, nullptr);
  const util::Handle<VDAObject> h = island->Hooks().eventCars->SendEventCar(*kitchen, *site);
  auto* car = dynamic_cast<VDACritterEventcar*>(island->ObjectHandles().Resolve(h));
  ASSERT_NE(car, nullptr);
  EXPECT_TRUE(site->incident->HasResponders());
  car->PlaceAt(6, 0);
  car->OnArrive();
  EXPECT_EQ(car->mode, kCritterInside);
  car->UpdateInside(1.5f);
  EXPECT_FALSE(site->incident->finished);
  car->UpdateInside(1.0f);
  EXPECT_TRUE(!site->incident || site->incident->finished);
  EXPECT_TRUE(car->returning);
  // A second car whose incident ended before it arrived turns home from its arrival tile.
  const util::Handle<VDAObject> h2 = island->Hooks().eventCars->SendEventCar(*kitchen, *site);
  auto* late = dynamic_cast<VDACritterEventcar*>(island->ObjectHandles().Resolve(h2));
  ASSERT_NE(late, nullptr);
  late->PlaceAt(6, 0);
  late->OnArrive();
  EXPECT_TRUE(late->returning);
  EXPECT_EQ(late->mode, kCritterWalking);
}

TEST_F(CritterTest, InputSeesTheCritters) {
  Paint({"=========="});
  CycleWalker* w = AddWalker(1.0f, 4, 0);
  IslandCritters* links = island->InputLinks().critters;
  ASSERT_NE(links, nullptr);
  EXPECT_TRUE(links->IsCritterNear(5, 0, 1));
  EXPECT_FALSE(links->IsCritterNear(7, 0, 1));
  ASSERT_TRUE(w->WalkTo(8, 0));
  island->UpdateCritters(0.05f);
  EXPECT_TRUE(links->IsCritterNear(5, 0, 0));  // about to step onto it
  EXPECT_TRUE(links->SendTo(*w, w->TileWorld(2, 0)));
  EXPECT_TRUE(w->sendPending);
  VDABuilding* b = Place("Villa", 2, 1);
  EXPECT_FALSE(links->SendTo(*b, w->TileWorld(2, 0)));
}

TEST_F(CritterTest, RedirectNeedsAWayToTheNewSite) {
  Paint({"=====X....", "..........", ".........."});
  VDABuilding* shop = Place("Workshop", 0, 1);
  VDABuilding* near = Place("Villa", 3, 1);
  VDABuilding* cut = Place("Villa", 8, 1);
  VDACritterWorkcar* car = MakeCar();
  car->SetRoute(shop, near);
  car->PlaceAt(3, 0);
  car->returning = true;
  EXPECT_TRUE(car->IsIdle());
  EXPECT_FALSE(car->AssignToSite(cut));  // beyond the block
  EXPECT_TRUE(car->returning);
  EXPECT_TRUE(car->AssignToSite(near));
  EXPECT_FALSE(car->returning);
  EXPECT_EQ(car->WorkSite(), near);
}

}  // namespace
}  // namespace island_test
