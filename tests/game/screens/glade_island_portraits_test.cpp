// The running island fills the display's portrait slots with its tourists: a click on one finds
// that tourist on the map.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/core/services/console/console.h"
#include "game/economy/profile_store.h"
#include "game/screens/glade_island.h"
#include "game/world/critter.h"
#include "tests/game/sample_content.h"
#include "tests/game/screens/sample_island_fixture.h"

namespace screens_test {
namespace {

using GladeIslandPortraits = SampleIslandTest;

int ClickableCritters(VDAGlade& island) {
  int n = 0;
  for (const VDACritter* c : island.Critters()) n += (!c->removed && c->IsClickable()) ? 1 : 0;
  return n;
}

TEST_F(GladeIslandPortraits, TheStartingTouristsFillTheSlotsInOrderAndTheRestStayHidden) {
  for (const char* f : {"info/goals.lua", "info/trophies_data.lua", "info/critters.lua", "scripts/startup.lua",
                        "scripts/island.lua"})
    Write(f, testing_support::SampleFile(f));
  GameRMS::RegisterLua(console->GetState()->GetCState());
  Run(testing_support::SampleFile("scripts/startup.lua"));
  Run(testing_support::SampleFile("scripts/island.lua"));
  std::remove("store.dat");
  VDAGameRMS store("store.dat");
  store.Load();
  GameRMS::SetScriptInstance(&store);
  Run("StartLevel('level_1')");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  VDAGlade& island = Island()->Glade();
  ui::UIWidget* screen = Island()->Hud()->GameScreen();
  ASSERT_NE(screen, nullptr);

  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    const int tourists = ClickableCritters(island);
    std::vector<const VDACritter*> order;
    for (const VDACritter* c : island.Critters())
      if (!c->removed && c->IsClickable()) order.push_back(c);
    for (int i = 0; i < VDAGlade::kPortraitSlots; ++i) {
      const std::string n = std::to_string(i + 1);
      ui::UIWidget* slot = screen->GetWidgetByName("Slot_" + n);
      ui::UIWidget* portrait = screen->GetWidgetByName("Portrait_" + n);
      ASSERT_NE(slot, nullptr);
      ASSERT_NE(portrait, nullptr);
      EXPECT_EQ(slot->GetIsVisible(), i < tourists) << n;
      if (i >= tourists) continue;
      EXPECT_EQ(portrait->images[0].fileName, order[static_cast<size_t>(i)]->portrait) << n;
      const VDACritter& c = *order[static_cast<size_t>(i)];
      EXPECT_EQ(portrait->GetEventScript(14), "FindCritter(\"" + c.name + "\",true," + std::to_string(c.id) + ")") << n;
    }
  };
  ASSERT_GT(ClickableCritters(island), 0) << "the first level starts with tourists";
  EXPECT_EQ(island.Critters().front()->portrait, "portrait_tourist");
  check("at the start");

  // A click on a portrait selects its own tourist, the later ones as much as the first.
  std::vector<VDACritter*> tourists;
  for (VDACritter* c : island.Critters())
    if (!c->removed && c->IsClickable()) tourists.push_back(c);
  ASSERT_GE(tourists.size(), 2u) << "two tourists to tell apart";
  for (const size_t i : {tourists.size() - 1, size_t{1}, size_t{0}}) {
    SCOPED_TRACE(i);
    screen->GetWidgetByName("Portrait_" + std::to_string(i + 1))->FireEvent(14);
    for (size_t j = 0; j < tourists.size(); ++j) EXPECT_EQ(island.IsSelected(tourists[j]), j == i) << j;
  }
  // A portrait drawn for a tourist who has since gone finds nobody, not another tourist.
  island.ClearSelection(false);
  Run("FindCritter('tourist', true, 987654)");
  for (VDACritter* c : tourists) EXPECT_FALSE(island.IsSelected(c));

  // One leaves for good: the later ones move up and the last slot hides.
  VDACritter* first = nullptr;
  for (VDACritter* c : island.Critters())
    if (c->IsClickable()) first = first ? first : c;
  ASSERT_NE(first, nullptr);
  first->removed = true;
  first->moveKind = kMoveNone;
  island.RemoveDeadCritters();
  check("after one left");

  game->DropLevel();
  GameRMS::SetScriptInstance(nullptr);
}

}  // namespace
}  // namespace screens_test
