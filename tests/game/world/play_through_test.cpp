// The sample level played as a player would: a profile, level_1 started, a cabin placed with the
// mouse and built by the work cars, tourists who come, stay and pay; the island saved into the
// profile, the store read back from disk and the island restored just as it was. Played twice
// with the same seed and frame time, it ends the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/core/base/util/random.h"
#include "engine/core/services/input/input.h"
#include "game/buildings/building_kinds.h"
#include "game/buildings/incident.h"
#include "game/buildings/incident_table.h"
#include "game/economy/profile_store.h"
#include "game/economy/resources.h"
#include "game/world/critter.h"
#include "game/world/glade_living.h"
#include "game/world/glade_save.h"
#include "game/world/tools/brush.h"
#include "tests/game/sample_content.h"
#include "tests/game/world/island_fixture.h"
#include "tests/game/world/tools/input_forwarder.h"
#include "tests/support/synthetic_input.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;
constexpr const char* kStoreFile = "play.dat";

class PlayThroughTest : public island_test::IslandTest {
 protected:
  void SetUp() override {
    IslandTest::SetUp();
    UseSampleContent();
    island.reset();
    for (const char* f : {"info/critters.lua", "info/wildlife.lua", "info/event_data.lua"})
      WriteFile(f, testing_support::SampleFile(f));
    input::MouseManager::Instance().Reset();
  }
  void TearDown() override {
    CloseIsland();
    DestroyBuildingEventData();
    GameRMS::SetScriptInstance(nullptr);
    store.reset();
    input::MouseManager::Instance().Reset();
    IslandTest::TearDown();
  }

  void OpenStore(bool fresh) {
    store = std::make_unique<VDAGameRMS>(kStoreFile);
    store->Load();
    if (fresh) {
      ASSERT_TRUE(store->AddProfile("Ann", "english", "Harbour"));
      store->SetProfile(0);
    }
    GameRMS::SetScriptInstance(store.get());
  }
  // The level loaded and wired as the running game wires it, then started or restored.
  void OpenIsland() {
    island = std::make_unique<VDAGlade>();
    ASSERT_TRUE(island->Load("maps/level_1.lua"));
    island->AttachSaveBook(store.get());
    living = std::make_unique<GladeLiving>(*island);
    island->SaveBook()->AddParticipant(living.get());
    island->LoadFromRMS();
  }
  void CloseIsland() {
    if (island) island->AttachSaveBook(nullptr);
    forward.reset();
    living.reset();
    island.reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      input::MouseManager::Instance().Update(kFrame);
      island->Update(kFrame);
    }
  }
  template <class Done>
  bool FramesUntil(int most, Done done) {
    for (int i = 0; i < most; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  math::Vec2 Pointer(int32_t x, int32_t y, int32_t w, int32_t h) const {
    const math::Vec2 tile = island->TileSize();
    return island->TileToWorld(x, y) +
           math::Vec2(tile.x * static_cast<float>(w), tile.y * static_cast<float>(h)) * 0.5f - island->CameraPosition();
  }
  // The first place in view, row by row, where the tool may put the building down.
  std::pair<int32_t, int32_t> PlaceInView(VDABuildingBrush& brush, int32_t w, int32_t h) {
    int32_t x0, y0, x1, y1;
    island->VisibleRange(x0, y0, x1, y1);
    for (int32_t y = y0; y < y1 - h; ++y)
      for (int32_t x = x0; x < x1 - w; ++x)
        if (brush.IsValidAt(x, y)) return {x, y};
    return {-1, -1};
  }
  VDABuilding* BuildingAt(const std::string& name, int32_t x, int32_t y) {
    for (VDABuilding* b : island->Buildings())
      if (b->name == name && b->tileX == x && b->tileY == y) return b;
    return nullptr;
  }
  // What a save must keep: the buildings and their progress, the critters, the resources and the clock.
  std::string State() {
    std::ostringstream out;
    // In tile order: a restore adds the buildings the player changed after the level's own.
    std::vector<std::string> buildings;
    for (const VDABuilding* b : island->Buildings()) {
      int32_t code = 0;
      float progress = 0.0f;
      b->GetProgress(code, progress);
      std::ostringstream one;
      one << b->tileY << ',' << b->tileX << ' ' << b->name << ':' << code;
      if (auto* l = dynamic_cast<const VDABuildingLodging*>(b)) one << " r" << l->residents << '/' << l->stays.size();
      if (auto* a = dynamic_cast<const VDABuildingAttractor*>(b)) one << " v" << a->visitors.size();
      buildings.push_back(one.str());
    }
    std::sort(buildings.begin(), buildings.end());
    for (const std::string& b : buildings) out << b << "; ";
    out << "| ";
    for (const VDACritter* c : island->Critters())
      if (!c->removed) out << c->critterKind << '@' << c->tileX << ',' << c->tileY << '/' << c->mode << ' ';
    out << "| pop " << island->population << " gold " << GetResource().GetResourceC("Gold") << " wood " << GetResource().GetResourceC("Wood");
    char unit[32];
    std::snprintf(unit, sizeof unit, "%.3f", static_cast<double>(island->UnitProgress()));
    out << " | day " << island->Day() << " units " << island->UnitsToday() << " unit " << unit;
    return out.str();
  }

  // A cabin, put down with the mouse on the first free place in view.
  VDABuilding* PlaceCabin() {
    island->BuildBuilding("Cabin");
    auto* brush = dynamic_cast<VDABuildingBrush*>(island->Brush());
    EXPECT_NE(brush, nullptr);
    if (!brush) return nullptr;
    const auto [cx, cy] = PlaceInView(*brush, 2, 2);
    EXPECT_GE(cx, 0) << "no place for a cabin in view";
    if (cx < 0) return nullptr;
    // As a player would, the click is tried again while a passing tourist stands in the way.
    input::MouseManager::Instance().OnMove(Pointer(cx, cy, 2, 2));
    VDABuilding* cabin = nullptr;
    for (int attempt = 0; attempt < 20 && !cabin; ++attempt) {
      Frames(20);
      testing_support::Click(Pointer(cx, cy, 2, 2));
      Frames(1);
      cabin = BuildingAt("Cabin", cx, cy);
    }
    EXPECT_NE(cabin, nullptr) << "the click put no cabin at " << cx << "," << cy;
    return cabin;
  }
  void StartSeeded(unsigned seed) {
    std::remove(kStoreFile);
    num::FixStartSeed(seed);
    num::Random::Instance().Seed(num::StartSeed());
    std::srand(seed);
    OpenStore(true);
    OpenIsland();
    forward = std::make_unique<tools_test::IslandInputForwarder>(*island);
    // The pointer rests mid-screen: at an edge it would scroll the view.
    input::MouseManager::Instance().OnMove(math::Vec2(0.5f, 0.5f));
  }

  struct Played {
    std::string saved, restored;
  };
  Played Play() {
    Played result;
    StartSeeded(21);
    EXPECT_TRUE(island->IsStarted());
    const int32_t startGold = GetResource().GetResourceC("Gold");
    EXPECT_GT(startGold, 0) << "the level start gives the level's resources";
    Frames(30);

    VDABuilding* cabin = PlaceCabin();
    if (!cabin) return result;
    EXPECT_TRUE(cabin->constructing);
    EXPECT_LT(GetResource().GetResourceC("Gold"), startGold) << "the cabin was paid for";
    const int32_t afterPurchase = GetResource().GetResourceC("Gold");
    island->ClearBrush();

    // The work cars drive out and build it.
    EXPECT_TRUE(FramesUntil(30 * 240, [&] { return !cabin->constructing; })) << "the cabin was never finished";
    EXPECT_TRUE(cabin->IsComplete());

    // Tourists arrive, stay and pay.
    Frames(30 * 300);
    int32_t tourists = 0;
    for (const VDACritter* c : island->Critters()) tourists += c->critterKind == kCritterTourist && !c->removed;
    EXPECT_GT(tourists, 0);
    EXPECT_GT(island->population, 0);
    EXPECT_GT(GetResource().GetResourceC("Gold"), afterPurchase) << "the guests paid nothing";

    // Saved into the profile and onto disk; the island dropped; the store read back; restored.
    result.saved = State();
    island->SaveToRMS();
    EXPECT_TRUE(store->Save());
    CloseIsland();
    GetResource().SetResourceC("Gold", 0);
    GameRMS::SetScriptInstance(nullptr);
    store.reset();
    OpenStore(false);
    EXPECT_TRUE(store->ProfileValid()) << "the profile came back from disk";
    OpenIsland();
    result.restored = State();
    // The restored island goes on living.
    Frames(30);
    return result;
  }

  std::unique_ptr<VDAGameRMS> store;
  std::unique_ptr<GladeLiving> living;
  std::unique_ptr<tools_test::IslandInputForwarder> forward;
};

TEST_F(PlayThroughTest, BuildEarnSaveAndRestoreTheSampleLevelTwiceAlike) {
  const Played first = Play();
  ASSERT_FALSE(first.saved.empty());
  EXPECT_EQ(first.restored, first.saved);
  CloseIsland();
  const Played second = Play();
  EXPECT_EQ(second.saved, first.saved);
  EXPECT_EQ(second.restored, first.restored);
}

// A site under its crew shows its construction frames in order, never its finished image before
// it is done, and its bar fills with the work; torn down, it shows the frames backwards while its
// bar empties. The island's own work cars do the work.
TEST_F(PlayThroughTest, ASiteShowsItsFramesUnderItsCrewAndItsBarFollowsTheWork) {
  StartSeeded(7);
  Frames(30);
  VDABuilding* cabin = PlaceCabin();
  ASSERT_NE(cabin, nullptr);
  island->ClearBrush();
  struct Phase {
    const char* name;
    bool build;
    std::vector<std::string> sprites;  // every image the site showed, in order
  };
  const Phase phases[] = {
      {"built", true, {"cabin_c_1", "cabin_c_2", "cabin_c_3", "cabin_c_4", "cabin"}},
      {"torn down", false, {"cabin", "cabin_c_4", "cabin_c_3", "cabin_c_2", "cabin_c_1"}},
  };
  for (const Phase& phase : phases) {
    SCOPED_TRACE(phase.name);
    if (!phase.build) {
      ASSERT_TRUE(cabin->IsComplete());
      cabin->SetDemolitionOrdered(true);
    }
    std::vector<std::string> seen{cabin->currentSprite};
    float last = phase.build ? 0.0f : 1.0f;
    int barMismatches = 0, barTurns = 0, workFrames = 0;
    const bool done = FramesUntil(30 * 240, [&] {
      if (seen.back() != cabin->currentSprite) seen.push_back(cabin->currentSprite);
      if (cabin->constructing || cabin->demolishing) {
        ++workFrames;
        const float bar = cabin->progressBar->GetFraction();
        const float work = cabin->ProgressFraction();
        barMismatches += std::fabs(bar - (phase.build ? work : 1.0f - work)) > 1e-4f;
        barTurns += phase.build ? bar < last : bar > last;
        last = bar;
      }
      return phase.build ? !cabin->constructing : cabin->removed;
    });
    ASSERT_TRUE(done) << "the crew never finished";
    EXPECT_GT(workFrames, 30);
    EXPECT_EQ(seen, phase.sprites);
    EXPECT_EQ(barMismatches, 0);
    EXPECT_EQ(barTurns, 0) << "the bar went back";
    EXPECT_NEAR(last, phase.build ? 1.0f : 0.0f, 0.05f);
  }
}

// An incident at a building of the level file survives the island's save and resume.
TEST_F(PlayThroughTest, AnIncidentAtALevelBuildingSurvivesASave) {
  StartSeeded(9);
  Frames(30);
  VDABuilding* hotel = nullptr;
  for (VDABuilding* b : island->Buildings())
    if (b->name == "Hotel") hotel = b;
  ASSERT_NE(hotel, nullptr);
  const BUILDING_EVENT* fire = GetBuildingEventData().Find("EVT_FIRE");
  ASSERT_NE(fire, nullptr);
  hotel->SetBuildingEvent(VDABuildingEventData::CreateEvent(*hotel, *fire));
  const int32_t x = hotel->tileX, y = hotel->tileY;
  Frames(30);
  island->SaveToRMS();
  CloseIsland();
  OpenIsland();
  VDABuilding* back = BuildingAt("Hotel", x, y);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->incident, nullptr) << "the fire was lost";
  ASSERT_NE(back->incident->record, nullptr);
  EXPECT_EQ(back->incident->record->Name, "EVT_FIRE");
  EXPECT_NEAR(back->incident->elapsed, 1.0f, 0.1f);
}

}  // namespace
