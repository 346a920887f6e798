// Tourists: needs, destination weights, memory, visits and departures.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/economy/goal_host.h"
#include "game/economy/profile_store.h"
#include "game/world/path_graph.h"
#include "game/world/tile.h"
#include "tests/game/world/living_fixture.h"
#include "tests/game/world/quiet_hud.h"

namespace island_test {
namespace {

TEST_F(LivingTest, DissatisfactionFollowsThePressingNeeds) {
  Paint({"=========="});
  struct Case {
    const char* what;
    float hunger, entertainment, fatigue;
    bool disgusted;
    float before, after;
  };
  // Thresholds 10, 10, 20; dissatisfaction rates 2 up and 1 down; half a second; the meters
  // themselves stand still (needs off) so the bounds are tested exactly.
  const Case cases[] = {
      {"hunger exactly at half: nothing presses", 5.0f, 0.0f, 0.0f, false, 2.0f, 1.5f},
      {"hunger above half: half rate", 5.01f, 0.0f, 0.0f, false, 2.0f, 2.5f},
      {"hungry and bored: full rate", 6.0f, 6.0f, 0.0f, false, 2.0f, 3.0f},
      {"fatigue at its threshold: half rate", 0.0f, 0.0f, 20.0f, false, 2.0f, 2.5f},
      {"half tired: recovers at half speed", 0.0f, 0.0f, 10.0f, false, 2.0f, 1.75f},
      {"disgusted just now: full disgust", 0.0f, 0.0f, 0.0f, true, 2.0f, 3.0f},
      {"recovery never goes below 0", 0.0f, 0.0f, 0.0f, false, 0.2f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VDACritterTourist* t = MakeTourist(1, 0);
    t->needsOn = t->wasteOn = false;
    t->hunger = c.hunger;
    t->entertainment = c.entertainment;
    t->fatigue = c.fatigue;
    t->disgusted = c.disgusted;
    t->dissatisfaction = c.before;
    t->UpdateNeeds(0.5f);
    EXPECT_NEAR(t->dissatisfaction, c.after, 1e-5f);
    EXPECT_TRUE(t->needsUpdated);
  }
}

TEST_F(LivingTest, MetersGrowUpToTheirThresholds) {
  Paint({"=====b===="});
  VDACritterTourist* t = MakeTourist(1, 0);
  t->UpdateNeeds(4.0f);
  EXPECT_FLOAT_EQ(t->hunger, 4.0f);
  EXPECT_FLOAT_EQ(t->waste, 4.0f);
  EXPECT_FALSE(t->tired);
  t->UpdateNeeds(12.0f);
  EXPECT_FLOAT_EQ(t->hunger, 10.0f);  // clamped at the threshold
  EXPECT_TRUE(t->tired);              // 16 > 0.75 x 20
  VDACritterTourist* onBeach = MakeTourist(5, 0);
  onBeach->UpdateNeeds(4.0f);
  EXPECT_FLOAT_EQ(onBeach->waste, 0.0f);  // no waste on the beach
  VDACritterTourist* calm = MakeTourist(2, 0);
  calm->needsOn = false;
  calm->UpdateNeeds(4.0f);
  EXPECT_FLOAT_EQ(calm->hunger, 0.0f);
  EXPECT_FLOAT_EQ(calm->fatigue, 0.0f);
}

TEST_F(LivingTest, CandidateWeights) {
  Paint({"==========", ".........."});
  VDABuilding* kiosk = Place("Kiosk", 3, 1);  // refreshment 3, no fun
  VDABuilding* bin = Place("Bin", 5, 1);
  VDABuilding* busy = Place("Busy", 7, 1);  // needs service staff it does not have
  VDACritterTourist* t = MakeTourist(0, 0);
  struct Case {
    const char* what;
    VDABuilding* b;
    int32_t d;
    float hunger, entertainment, waste;
    float weight;
  };
  // Walking range 4: up to 2 is near (4), up to 4 middle (1), beyond far (0.25).
  const Case cases[] = {
      {"near, neither need met", kiosk, 2, 8.0f, 2.0f, 0.0f, 4.0f},
      {"middle (R / 2 + 1)", kiosk, 3, 8.0f, 2.0f, 0.0f, 1.0f},
      {"middle (R)", kiosk, 4, 8.0f, 2.0f, 0.0f, 1.0f},
      {"far (R + 1)", kiosk, 5, 8.0f, 2.0f, 0.0f, 0.25f},
      {"both met", kiosk, 4, 0.0f, 0.0f, 0.0f, 15.0f},
      {"food met, hungrier than bored", kiosk, 4, 2.0f, 1.0f, 0.0f, 8.0f},
      {"food met, more bored than hungry", kiosk, 4, 2.0f, 8.0f, 0.0f, 4.0f},
      {"trash can by waste", bin, 2, 9.0f, 9.0f, 4.0f, 8.0f},
      {"unserved staff halves", busy, 4, 0.0f, 0.0f, 0.0f, 7.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t->hunger = c.hunger;
    t->entertainment = c.entertainment;
    t->waste = c.waste;
    EXPECT_FLOAT_EQ(t->CandidateWeight(*c.b, c.d), c.weight);
  }
  t->hunger = t->entertainment = 0.0f;
  t->SetTarget(kiosk);
  EXPECT_FLOAT_EQ(t->CandidateWeight(*kiosk, 4), 15.0f * 0.05f);  // remembered
}

TEST_F(LivingTest, MemoryLastsTwoMinutes) {
  Paint({"==========", ".........."});
  VDACritterTourist* t = MakeTourist(0, 0);
  t->SetMode(kCritterSwimming);  // stands still: only the memory runs
  VDABuilding* a = Place("Kiosk", 3, 1);
  t->SetTarget(a);
  auto age = [&](float seconds) {
    for (float s = 0.0f; s < seconds - 1e-4f; s += 0.5f) {
      VDACritterTourist::s_choicesThisFrame = VDACritterTourist::kMaxChoicesPerFrame;
      t->Update(0.5f);
    }
  };
  age(119.5f);
  EXPECT_TRUE(t->InMemory(a));
  age(1.0f);
  EXPECT_FALSE(t->InMemory(a));
  EXPECT_EQ(island->Resolve(t->lastVisited), a);  // the last visit is kept apart
  // Five visits in the same instant fill the memory; a sixth then finds no older entry.
  std::vector<VDABuilding*> six;
  for (int i = 0; i < 6; ++i) six.push_back(Place("Bin", i, 1));
  for (VDABuilding* b : six) t->SetTarget(b);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(t->InMemory(six[static_cast<size_t>(i)]));
  EXPECT_FALSE(t->InMemory(six[5]));
}

TEST_F(LivingTest, ChoicesGoToReachableCandidatesOnly) {
  Paint({"=====X....", "..........", ".........."});
  VDABuilding* show = Place("Show", 1, 1);
  VDABuilding* cut = Place("Diner", 7, 1);  // beyond the block: unreachable, weight 0
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::srand(seed);
    VDACritterTourist* t = MakeTourist(0, 0);
    t->hunger = t->entertainment = 5.0f;
    ASSERT_TRUE(t->ChooseDestination());
    EXPECT_EQ(t->Target(), show) << seed;
    t->removed = true;
  }
  island->UpdateCritters(0.0f);
  // The last visited building is never a candidate: a random walk instead.
  VDACritterTourist* t = MakeTourist(0, 0);
  t->hunger = t->entertainment = 5.0f;
  t->SetTarget(show);
  ASSERT_TRUE(t->ChooseDestination());
  EXPECT_EQ(t->Target(), nullptr);
  EXPECT_TRUE(t->HasNextTile());
  t->removed = true;
  island->UpdateCritters(0.0f);
  // What a choice reaches follows the ways and the tourist's tile as they are at that choice.
  const struct {
    const char* row;
    int32_t x;
    bool dinerReached;
  } ways[] = {{"==========", 0, true}, {"=====X====", 9, true}, {"=====X====", 0, false}, {"==========", 9, true}};
  for (const auto& w : ways) {
    Paint({w.row, "..........", ".........."});
    island->OnMapChanged(false, true);
    VDACritterTourist* u = MakeTourist(w.x, 0);
    u->hunger = u->entertainment = 5.0f;
    u->SetTarget(show);  // the show is the last visit: the diner is the one candidate left
    VDACritterTourist::s_choicesThisFrame = 0;
    ASSERT_TRUE(u->ChooseDestination()) << w.row << " from " << w.x;
    EXPECT_EQ(u->Target(), w.dinerReached ? cut : nullptr) << w.row << " from " << w.x;
    u->removed = true;
    island->UpdateCritters(0.0f);
  }
}

// A building's nearest entrance may lie on a stretch of road the tourist cannot reach: exits and
// visits are weighed by the nearest entrance the tourist can walk to. The first airport or show
// has its near entrance (2 tiles) on a road of its own and its reachable one 7 tiles away; the
// second has one 4 tiles away.
TEST_F(LivingTest, ExitsAndVisitsAreWeighedByTheEntranceTheTouristCanReach) {
  std::string sprites = kSprites;
  sprites.insert(sprites.rfind('}'), "  { Name = 'Show', BaseSprite = 'show', Width = 3, Height = 2 },\n");
  WriteFile("info/building_sprites.lua", sprites);
  DestroyBuildingSprites();
  struct Case {
    const char* record;
    int32_t state;
    int32_t leastNearPicks;  // of 40 choices
  };
  const Case cases[] = {
      {"Airport", kTouristLeaving, 40},  // the nearest exit is taken
      {"Show", kTouristVisiting, 24},    // weight 1 against 0.25: four picks in five
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    island.reset();
    island = std::make_unique<VDAGlade>();
    Paint({"=.=.......", "=.........", "=....=....", "=....=....", "======....", "..........", ".........."});
    VDABuilding* cut = Place(c.record, 2, 1);
    VDABuilding* near = Place(c.record, 0, 5);
    ASSERT_TRUE(cut && near);
    ASSERT_TRUE(cut->IsBorderTileConnected(0, 0)) << "the far side of the first is reachable";
    int32_t nearPicks = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
      std::srand(seed);
      VDACritterTourist* t = MakeTourist(0, 0);
      t->state = c.state;
      t->hunger = t->entertainment = 5.0f;
      VDACritterTourist::s_choicesThisFrame = 0;
      ASSERT_TRUE(t->ChooseDestination());
      ASSERT_TRUE(t->Target() == near || t->Target() == cut) << seed;
      if (t->Target() == near) ++nearPicks;
      t->removed = true;
    }
    EXPECT_GE(nearPicks, c.leastNearPicks);
  }
}

TEST_F(LivingTest, FiftyChoicesPerFrame) {
  Paint({"=========="});
  VDACritterTourist* t = MakeTourist(0, 0);
  VDACritterTourist::s_choicesThisFrame = 49;
  EXPECT_TRUE(t->ChooseDestination());
  EXPECT_FALSE(t->ChooseDestination());
  island->UpdateCritters(0.0f);
  EXPECT_LE(VDACritterTourist::s_choicesThisFrame, 1);
}

TEST_F(LivingTest, LeavingFreesTheTouristsOwnRoom) {
  Paint({"==========", ".........."});
  auto* a = PlaceAs<VDABuildingLodging>("Hut", 0, 1);
  auto* b = PlaceAs<VDABuildingLodging>("Hut", 4, 1);
  a->SetResidents(2);
  b->SetResidents(2);
  for (unsigned seed = 1; seed <= 6; ++seed) {
    std::srand(seed);
    VDACritterTourist* t = MakeTourist(3, 0);
    t->SetHome(b);
    const int32_t before = b->residents;
    t->LeaveIsland(nullptr);
    t->LeaveIsland(nullptr);  // a second call frees nothing more
    EXPECT_EQ(b->residents, before - 1);
    EXPECT_EQ(a->residents, 2);
    if (b->residents == 0) break;
  }
  // A tourist with no lodging frees a room somewhere: the island counted one for it.
  VDACritterTourist* stray = MakeTourist(3, 0);
  stray->LeaveIsland(nullptr);
  EXPECT_EQ(a->residents, 1);
  EXPECT_TRUE(stray->removed);
  EXPECT_EQ(stray->moveKind, kMoveFadeOut);
}

TEST_F(LivingTest, ALodgingPulledDownSendsItsOwnTouristsAway) {
  Paint({"==========", ".........."});
  auto* a = PlaceAs<VDABuildingLodging>("Hut", 0, 1);
  auto* b = PlaceAs<VDABuildingLodging>("Hut", 4, 1);
  a->SetResidents(2);
  b->SetResidents(1);
  VDACritterTourist* mine = MakeTourist(1, 0);
  mine->SetHome(a);
  VDACritterTourist* other = MakeTourist(5, 0);
  other->SetHome(b);
  a->stays.push_back(0.0f);  // one resident inside, one on the map
  ASSERT_TRUE(a->Destroy());
  EXPECT_EQ(a->residents, 0);
  EXPECT_TRUE(a->stays.empty());
  EXPECT_TRUE(mine->removed);  // sent away, fading where it stands
  EXPECT_EQ(mine->moveKind, kMoveFadeOut);
  EXPECT_FALSE(other->removed);
  mine->LeaveIsland(nullptr);
  EXPECT_EQ(b->residents, 1);  // no phantom: b keeps its resident
}

// The notices the island posts, as the display would show them.
class NoticeLog : public NoticeSink {
 public:
  void PostNotice(const std::string&, const std::string& textKey, const std::string&, const std::string&,
                  const std::string&) override {
    keys.push_back(textKey);
  }
  bool TakeNoticeAt(const math::Vec2&, bool) override { return false; }
  std::vector<std::string> keys;
};

TEST_F(LivingTest, OverpopulationEvictsFromTheFullLodging) {
  Paint({"==========", "..........", "==========", "..........", ".........."});
  NoticeLog notices;
  island->Hooks().notices = &notices;
  auto* a = PlaceAs<VDABuildingLodging>("Hut", 0, 1);  // occupancy 2
  auto* b = PlaceAs<VDABuildingLodging>("Hut", 4, 1);
  // An attraction holding more visitors than it has room for sends the surplus out first, onto
  // the roads the workshop reaches.
  Place("Workshop", 7, 3);
  auto* show = PlaceAs<VDABuildingAttractor>("Show", 7, 1);  // occupancy 3
  for (int i = 0; i < 4; ++i) {
    VDACritterTourist* inside = MakeTourist(8, 0);
    show->visitors.push_back({island->DetachCritter(inside), 30.0f});
  }
  a->SetResidents(4);
  b->SetResidents(1);
  a->stays.push_back(0.0f);
  VDACritterTourist* mine = MakeTourist(1, 0);
  mine->SetHome(a);
  VDACritterTourist* other = MakeTourist(5, 0);
  other->SetHome(b);
  island->RecountTotals(false);
  EXPECT_EQ(island->CheckOverpopulation(1), 1);  // the stay inside goes first
  EXPECT_EQ(show->visitors.size(), 3u);
  EXPECT_EQ(std::count(notices.keys.begin(), notices.keys.end(), "OVERPOPULATION_WARNING"), 1) << "one warning a check";
  EXPECT_EQ(a->residents, 3);
  EXPECT_TRUE(a->stays.empty());
  EXPECT_EQ(island->CheckOverpopulation(0), 1);  // then its own tourist; no other is left
  EXPECT_EQ(a->residents, 2);
  EXPECT_TRUE(mine->removed);
  EXPECT_FALSE(other->removed);
  EXPECT_EQ(b->residents, 1);
  island->Hooks().notices = nullptr;
}

TEST_F(LivingTest, VisitEffects) {
  Paint({"==========", ".........."});
  VDABuilding* hut = Place("Hut", 0, 1);
  VDABuilding* diner = Place("Diner", 3, 1);
  VDACritterTourist* t = MakeTourist(2, 0);
  t->hunger = 8.0f;
  t->entertainment = 3.0f;
  t->dissatisfaction = 4.0f;
  t->ApplyBuildingVisit(*diner);  // refreshment 6
  EXPECT_FLOAT_EQ(t->hunger, 2.0f);
  EXPECT_FLOAT_EQ(t->entertainment, 3.0f);
  EXPECT_FLOAT_EQ(t->fatigue, 3.0f);
  EXPECT_FLOAT_EQ(t->waste, 1.5f);
  EXPECT_FLOAT_EQ(t->dissatisfaction, 1.0f);
  hut->serviceLevel = 0;  // a lodging without staff coverage resets to half the thresholds
  t->ApplyBuildingVisit(*hut);
  EXPECT_FLOAT_EQ(t->hunger, 5.0f);
  EXPECT_FLOAT_EQ(t->fatigue, 10.0f);
  EXPECT_FLOAT_EQ(t->waste, 1.5f);
  t->needsOn = false;
  t->ApplyBuildingVisit(*diner);
  EXPECT_FLOAT_EQ(t->hunger, 5.0f);
}

}  // namespace
}  // namespace island_test

namespace island_test {
namespace {

TEST_F(LivingTest, SavedTouristsComeBackAsTheyWere) {
  Paint({"==========", ".........."});
  VDABuilding* hut = Place("Hut", 0, 1);
  VDABuilding* kiosk = Place("Kiosk", 4, 1);
  VDACritterTourist* t = MakeTourist(3, 0);
  t->SetHome(hut);
  t->SetTarget(kiosk);
  t->state = kTouristResting;
  t->hunger = 1.5f;
  t->entertainment = 2.5f;
  t->fatigue = 3.5f;
  t->dissatisfaction = 4.5f;
  t->waste = 5.5f;
  int32_t data[VDACritter::kSaveValues];
  t->SaveState(data, VDACritter::kSaveValues);
  VDACritterTourist* back = MakeTourist(3, 0);
  back->LoadState(data, VDACritter::kSaveValues);
  back->OnRestore(kCritterSwimming, "KIOSK_NOT", 4, 1);  // a name that does not match: no target
  EXPECT_EQ(back->state, kTouristResting);
  EXPECT_EQ(island->Resolve(back->lastVisited), kiosk);
  EXPECT_EQ(back->HomeLodging(), hut);
  EXPECT_FLOAT_EQ(back->hunger, 1.5f);
  EXPECT_FLOAT_EQ(back->entertainment, 2.5f);
  EXPECT_FLOAT_EQ(back->fatigue, 3.5f);
  EXPECT_FLOAT_EQ(back->dissatisfaction, 4.5f);
  EXPECT_FLOAT_EQ(back->waste, 5.5f);
  EXPECT_EQ(back->mode, kCritterWalking);  // a swim is not restored
  EXPECT_EQ(back->Target(), nullptr);
  back->OnRestore(kCritterInside, "kiosk", 4, 1);  // names compare without case
  EXPECT_EQ(back->Target(), kiosk);
  // Values that are no numbers read back as 0; a state out of range as visiting.
  data[0] = 99;
  data[3] = 0x7FC00000;  // NaN
  back->LoadState(data, VDACritter::kSaveValues);
  EXPECT_EQ(back->state, kTouristVisiting);
  EXPECT_FLOAT_EQ(back->hunger, 0.0f);
}

// A level change reaches the tourists on the map through the island's goal host; each switch
// turns on exactly at its own minimum level.
TEST_F(LivingTest, NeedSwitchesFollowThePlayerLevel) {
  std::string constants = kLivingConstants;
  for (const auto& [key, level] : {std::pair{"NeedsMinLevel", '1'}, std::pair{"DissatisfactionMinLevel", '2'},
                                   std::pair{"WasteMinLevel", '3'}, std::pair{"PollutionMinLevel", '4'}}) {
    const std::string entry = std::string("\"") + key + "\", Value = 0";
    const size_t at = constants.find(entry);
    ASSERT_NE(at, std::string::npos) << key;
    constants[at + entry.size() - 1] = level;
  }
  WriteFile("info/constants.lua", constants);
  DestroyConstants();
  VDAGameRMS store("store.dat");
  store.Load();
  ASSERT_TRUE(store.AddProfile("Ann", "english", "Harbour"));
  store.SetProfile(0);
  GameRMS::SetScriptInstance(&store);
  Paint({"=========="});
  VDACritterTourist* t = MakeTourist(1, 0);
  struct Case {
    int32_t level;
    bool needs, dissatisfaction, waste, pollution;
  };
  for (const Case& c : {Case{0, false, false, false, false}, Case{1, true, false, false, false},
                        Case{2, true, true, false, false}, Case{3, true, true, true, false}, Case{4, true, true, true, true},
                        Case{1, true, false, false, false}}) {
    SCOPED_TRACE(c.level);
    store.SetInt(profile_value::kPlayerLevel, c.level);
    island->GoalHost().UpdateTouristUnlocks();
    EXPECT_EQ(t->needsOn, c.needs);
    EXPECT_EQ(t->dissatisfactionOn, c.dissatisfaction);
    EXPECT_EQ(t->wasteOn, c.waste);
    EXPECT_EQ(t->pollutionOn, c.pollution);
  }
  GameRMS::SetScriptInstance(nullptr);
}

// The display's figures are not what this checks: only the panels asked for.
class PanelHud : public QuietHud {
 public:
  void RefreshTouristInfo(const VDAObject* tourist) override { shown.push_back(tourist); }
  std::vector<const VDAObject*> shown;
};

// Only a tourist opens a panel when clicked; a car is not clickable and opens none.
TEST_F(LivingTest, AClickedTouristOpensItsPanel) {
  Paint({"=========="});
  PanelHud hud;
  VDACritterTourist* t = MakeTourist(1, 0);
  t->OnClick();  // no display yet: nothing to open, nothing breaks
  island->Hooks().hud = &hud;
  t->OnClick();
  std::unique_ptr<VDACritter> made = VDACritterData::Instance().CreateCritter(kCritterWorkcar, island.get());
  ASSERT_NE(made, nullptr);
  VDACritter* car = island->AddCritter(std::move(made));
  car->OnClick();
  ASSERT_EQ(hud.shown.size(), 1u);
  EXPECT_EQ(hud.shown[0], t);
  island->Hooks().hud = nullptr;
}

}  // namespace
}  // namespace island_test
