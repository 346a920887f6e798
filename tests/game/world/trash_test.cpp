// Litter and crops.
#include <gtest/gtest.h>

#include "game/economy/goal_host.h"
#include "game/economy/resources.h"
#include "game/world/island_hooks.h"
#include "game/world/tile.h"
#include "game/world/trash.h"
#include "tests/game/world/island_fixture.h"

namespace island_test {
namespace {

// Records what an object does with its particles; the particles live for a set time.
class FakeEffect : public ObjectEffect {
 public:
  struct Log {
    int emits = 0;
    int generates = 0;
    float life = 0.0f;
  };
  FakeEffect(Log* log, float lifetime) : log_(log), lifetime_(lifetime) {}
  void EmitAt(const math::Vec2&) override {
    ++log_->emits;
    log_->life = lifetime_;
  }
  void Generate(float, const math::Vec2&) override { ++log_->generates; }
  void Update(float dt) override { log_->life -= dt; }
  void Render(const math::Vec2&) override {}
  bool HasLiveParticles() const override { return log_->life > 0.0f; }

 private:
  Log* log_;
  float lifetime_;
};

TEST_F(IslandTest, TrashPickUpFadesAndWaitsForItsParticles) {
  Paint({"=========="});
  FakeEffect::Log fx;
  VDATrash* t = island->AddTrash(std::make_unique<VDATrash>(island.get(), std::make_unique<FakeEffect>(&fx, 1.0f)), 3, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(island->GetTileTrash(3, 0), t);
  EXPECT_EQ(island->trashCount, 1);
  EXPECT_FALSE(island->DropTrash(3, 0));  // one piece a tile
  EXPECT_TRUE(island->DropTrash(4, 0));
  EXPECT_EQ(t->GetDepthKey(), -1);
  ASSERT_TRUE(t->IsClickable());
  t->OnClick();
  t->OnClick();  // a second click on fading litter does nothing
  EXPECT_EQ(fx.emits, 10);
  EXPECT_FALSE(t->IsClickable());
  island->UpdateTrash(0.3f);
  EXPECT_NEAR(t->alpha, 0.4f, 1e-5f);
  island->UpdateTrash(0.3f);
  EXPECT_TRUE(t->removed);
  EXPECT_EQ(island->GetTileTrash(3, 0), t);  // its particles still fly
  island->UpdateTrash(0.5f);
  EXPECT_EQ(island->GetTileTrash(3, 0), nullptr);
  EXPECT_EQ(island->trashCount, 1);
  EXPECT_EQ(island->TrashList().size(), 1u);
}

// Litter makes the island's air worse once: the goals see the pollution figure the island counts,
// litter and all, not the litter again on top of it.
TEST_F(IslandTest, TheGoalsSeeLitterOnceInThePollution) {
  Paint({"=========="});
  ASSERT_TRUE(island->DropTrash(3, 0));
  ASSERT_TRUE(island->DropTrash(5, 0));
  island->RecountTotals(false);
  EXPECT_EQ(island->trashCount, 2);
  EXPECT_EQ(island->pollutionTotal, 2);
  EXPECT_EQ(island->GoalHost().Figures().pollution, 2);
}

// Litter falls on paths and on the sand of a beach, never on what stands on the sand; dropping
// it and picking it up each show in the island's pollution at once, without a recount asked for.
TEST_F(IslandTest, LitterFallsOnlyWhereWalkersStandAndCountsInThePollutionAtOnce) {
  Paint({"==bbb~~~~~"});
  VDATile* footprint = island->GetTile(3, 0);
  ASSERT_NE(footprint, nullptr);
  footprint->kind = kTileWalkOnFootprint;  // a parasol on the sand: still a beach tile
  island->GetTile(6, 0)->beach = 1;        // the surf along a beach
  struct Case {
    const char* what;
    int32_t x;
    bool dropped;
  };
  const Case cases[] = {
      {"road", 0, true},
      {"sand of a beach", 2, true},
      {"a beach building's footprint", 3, false},
      {"water flagged as beach", 6, false},
      {"off the grid", -1, false},
  };
  int32_t lying = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(island->DropTrash(c.x, 0), c.dropped);
    if (c.dropped) ++lying;
    EXPECT_EQ(island->trashCount, lying);
    EXPECT_EQ(island->pollutionTotal, lying) << "the dropped litter shows in the pollution";
  }
  VDATrash* picked = island->GetTileTrash(2, 0);
  ASSERT_NE(picked, nullptr);
  picked->OnClick();
  for (int i = 0; i < 20 && island->GetTileTrash(2, 0); ++i) island->UpdateTrash(0.25f);
  EXPECT_EQ(island->GetTileTrash(2, 0), nullptr);
  EXPECT_EQ(island->pollutionTotal, lying - 1) << "the picked-up litter left the pollution";
  EXPECT_EQ(island->GoalHost().Figures().pollution, lying - 1);
}

class GoalRecorder : public GoalHooks {
 public:
  void OnBuildingAdded(const std::string&, const std::string&) override {}
  void OnBuildingRemoved(const std::string&, const std::string&) override {}
  void OnConnectionsChanged() override {}
  void OnPlantAdded(const std::string& name) override { plants.push_back(name); }
  std::vector<std::string> plants;
};

TEST_F(IslandTest, PlantStages) {
  WriteFile("info/resources.lua",
            "Resources = { { Name = 'Gold' }, { Name = 'Corn', Desc = 'CORN', BaseSprite = 'corn', "
            "Stage1 = 4, Stage2 = 4, Stage3 = 4, Stage4 = 4, Stage5 = 2, Stage6 = 2 } }");
  DestroyResourceTables();  // read again with the crop
  GoalRecorder goals;
  island->Hooks().goals = &goals;
  EXPECT_EQ(VDAPlant::Create(island.get(), "Nothing"), nullptr);  // refused, logged
  EXPECT_TRUE(log().Contains("Nothing"));
  struct Case {
    const char* what;
    float growthDelay;
    bool marked;
    std::vector<float> lengths;  // seconds each stage lasted, from stage 0
  };
  // Stages 0..5 last Stage1..Stage6; after stage 5 the plant goes back to stage 2.
  const Case cases[] = {
      {"plain", 0.0f, false, {4, 4, 4, 4, 2, 2, 4}},
      // A fertile tile halves stages 0 to 3, not 4 and 5.
      {"fertile", 1.0f, false, {2, 2, 2, 2, 2, 2, 2}},
      {"marked for uprooting", 0.0f, true, {}},
  };
  const float dt = 0.125f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    goals.plants.clear();
    FakeEffect::Log fx;
    std::unique_ptr<VDAPlant> p = VDAPlant::Create(island.get(), "Corn", std::make_unique<FakeEffect>(&fx, 0.0f));
    ASSERT_NE(p, nullptr);
    p->tileX = 2;
    p->tileY = 2;
    VDATile* tile = island->GetTile(2, 2);
    tile->growthDelay = c.growthDelay;
    tile->marked = c.marked ? 1 : 0;
    std::vector<int32_t> order;
    std::vector<float> lengths;
    float since = 0.0f;
    for (int i = 0; i < 200 && lengths.size() < 7; ++i) {
      const int32_t before = p->stage;
      p->Update(dt);
      since += dt;
      if (p->stage != before) {
        lengths.push_back(since);
        order.push_back(p->stage);
        since = 0.0f;
      }
    }
    ASSERT_EQ(lengths.size(), c.lengths.size());
    for (size_t i = 0; i < lengths.size(); ++i) {
      // A stage ends on the first step past its length; the overshoot is dropped.
      EXPECT_GE(lengths[i], c.lengths[i]) << i;
      EXPECT_LE(lengths[i], c.lengths[i] + 1.5f * dt) << i;
    }
    if (!c.marked) {
      EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3, 4, 5, 2, 3}));
    }
    EXPECT_EQ(goals.plants.size(), c.marked ? 0u : 1u);  // once, when stage 1 ends
    EXPECT_EQ(fx.generates > 0, !c.marked);
    EXPECT_EQ(p->tooltipKey, "TOOLTIP_CORN");
    tile->growthDelay = 0.0f;
    tile->marked = 0;
  }
  std::unique_ptr<VDAPlant> seed = VDAPlant::Create(island.get(), "Corn");
  seed->Plant();
  EXPECT_TRUE(seed->seed);
  // Planted in play it lies as a seed through its first stage, then sprouts and grows on.
  for (int i = 0; i < 3; ++i) seed->Update(1.0f);
  EXPECT_TRUE(seed->seed);
  EXPECT_EQ(seed->stage, 0);
  for (int i = 0; i < 2; ++i) seed->Update(1.0f);
  EXPECT_FALSE(seed->seed);
  EXPECT_EQ(seed->stage, 1);
  island->SetEditorOpen(true);
  seed->Plant();
  EXPECT_EQ(seed->stage, 4);
  EXPECT_FALSE(seed->seed);
  island->SetEditorOpen(false);
  island->Hooks().goals = nullptr;
}

}  // namespace
}  // namespace island_test
