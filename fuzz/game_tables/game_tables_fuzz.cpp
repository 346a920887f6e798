// Fuzz target: one data file given to every game table (constants, buildings, building sprites,
// levels, popularity, resources, recipes, goals, blueprints, upgrades, consultants, trophies) and their
// look-ups, and read for code into a code state; each must log and default, never crash or hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/script/data_copy.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "fuzz/support/capped_state.h"
#include "fuzz/support/quiet_log.h"
#include "fuzz/support/sandbox.h"
#include "game/tables/building_data.h"
#include "game/tables/building_sprites.h"
#include "game/economy/blueprints.h"
#include "game/economy/consultant_data.h"
#include "game/economy/consultants.h"
#include "game/economy/economy_hooks.h"
#include "game/economy/goals.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"
#include "game/economy/trophies.h"
#include "game/economy/upgrades.h"
#include "game/shell/constants.h"

namespace {

// Goals that complete run scripts and queue sounds: here they go nowhere.
class QuietHost : public VDADetachedGoalHost {
 public:
  // No upgrade chain is known to this host, so a building counts for a goal only under its exact
  // name.
  bool IsSameOrUpgradeOf(const std::string& name, const std::string& building) const override {
    return name == building;
  }
  void RunScript(const std::string&) override {}
  void QueueSound(int) override {}
};

}  // namespace

// Builds every table from the same file, so one input can fill several of them at once and their
// links get used: the recipes serve the store, and the store serves the consultants and trophies.
// Objects that take a pointer to another are declared after it, so they are destroyed before it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    fuzz_support::SilenceLog();
    // Nothing plays and no console runs here: requests go nowhere.
    econ::SetSoundSink([](int) {});
    econ::SetScriptSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  // The size test comes first, so an input over 65536 bytes is never run at all. The file is
  // loaded again for table after table below, so a slow script would cost its time at each load.
  if (size > 64 * 1024 || !fuzz_support::EnterScratchFolder() || !fuzz_support::DataFinishesWhenCapped(data, size)) return 0;
  std::FILE* f = std::fopen("info/table.lua", "wb");
  if (!f) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);  // an empty input has no bytes to point at
  std::fclose(f);
  // Every input reuses the same file name, so remembered folder listings are dropped before the
  // tables look for it.
  vfs::FileSystem::Instance().ForgetDiskListings();

  VDAConstants constants;
  constants.Load("info/table.lua");
  (void)constants.GetInt("HungerRate");

  const VDABuildingData buildings("info/table.lua");
  for (const auto& r : buildings.Records()) {
    (void)buildings.GetRootName(r->Name);
    (void)buildings.GetUpgradeDepth(r->Name);
    (void)buildings.IsSameOrUpgradeOf("x", r->Name);
    (void)buildings.IsRootBuildable(r->Name, 5);
    (void)buildings.GetUpgradeName(r->Name, 1);
    (void)buildings.GetNextName(r->Name);
    (void)buildings.GetPrevName(r->Name);
  }
  const VDABuildingSprites sprites("info/table.lua");
  (void)sprites.Save("saved.lua");

  const VDALevelData levels("info/table.lua");
  (void)levels.Find("level_1");
  VDAPopularityData popularity("info/table.lua");
  popularity.Select(50);
  (void)popularity.GetPrimeBonus(5);

  QuietHost host;
  VDAGoalManager goals(&host, "info/table.lua");
  // One manager serves both groups, so level_2 is set while it still holds what level_1 left
  // behind.
  for (const std::string group : {"level_1", "level_2"}) {
    goals.SetGroup(group, -1);
    goals.OnAddBuilding("hut", "lodging");
    goals.OnRemoveBuilding("hut", "lodging");
    goals.OnConnectionsChanged();
    goals.OnItemSale("Pie", 3);
    goals.OnConsultant("Chef", true);
    for (int frame = 0; frame < 3; ++frame) goals.Poll(0.1f);
    goals.StartNewGoals(0);
  }
  goals.RestoreProgress(goals.SaveProgress());

  const VDARecipes recipes("info/table.lua");
  VDAResource store(&recipes, "info/table.lua");
  // 2147483647 is the largest 32-bit signed integer: added to a stock of even 1 it passes that
  // range, which tries the store's limit handling.
  for (const std::string& name : recipes.Names()) {
    (void)recipes.GetRecipe(name);
    (void)store.IncreaseResource(name, 2147483647);
    (void)store.IncreaseResourceToMax(name, 5);
    (void)store.DecreaseResource(name, 1);
  }
  (void)store.HasProduceGoods("Cafe");
  store.ResetAll();
  recipes.ResetResources(store);
  store.RefreshCapacity();

  VDABlueprints blueprints("info/table.lua");
  for (const auto& b : blueprints.Records()) {
    blueprints.SetResearching(b->Name);
    (void)blueprints.IsOwned(b->Name, 3);
  }
  blueprints.UpdateResearch(0.5f, nullptr);
  // A finite step far beyond the range of a 64-bit integer, given after an ordinary one of half a
  // second.
  blueprints.UpdateResearch(1.0e30f, nullptr);
  blueprints.ResetFromLevel(2);

  VDAUpgrades upgrades("info/table.lua");
  const luakit::Object upgradeTable = upgrades.GetGlobal("Upgrades");
  // Lua lists start at 1. The input decides how long the table is, so the loop stops at 64
  // entries; if Upgrades is absent or not a table, nothing is added. An entry without a name is
  // tried as an empty string.
  for (int i = 1; upgradeTable.IsTable() && i <= upgradeTable.GetCount() && i <= 64; ++i)
    (void)upgrades.AddUpgrade(script::GetString(upgradeTable.GetByIndex(i), "Name", ""));

  VDAConsultantData consultants("info/table.lua");
  // The store was reset above, so it gets Gold before the manager that shares it hires and pays
  // upkeep.
  store.SetResourceC("Gold", 1000);
  VDAConsultantManager manager(nullptr, &consultants, &store);
  manager.PickOffered(false);
  // Each slot's button is pressed without asking whether PickOffered put anybody there.
  for (int slot = 0; slot < VDAConsultantManager::kSlotCount; ++slot) manager.OnHireButton(slot);
  manager.Update(3.0f);
  manager.PayUpkeep();
  float factor = 1.0f;
  // The same factor goes into all eleven calls and is not set back to 1 between them.
  for (int kind = 0; kind <= 10; ++kind) manager.GetMultiplier(kind, "all", factor);

  VDATrophies trophies("info/table.lua");
  trophies.SetResourceStore(&store);
  VDA_LEVEL_DATA level;
  level.Name = "level_1";
  (void)trophies.CheckLevelComplete(level);
  (void)trophies.CheckGameScore(1000);
  (void)trophies.CheckWinTrophies();
  (void)trophies.GetPendingTrophy(true);

  // As the scripts read a table: its data copied into a code state, whose own names stay.
  script::StatePtr code = script::CreateState();
  if (code && script::ReadDataFileInto(code->GetCState(), "info/table.lua")) {
    std::string error;
    // The input may itself define names such as os or ReadDataFile. After the copy, os.time and
    // ReadDataFile must still be functions and os.execute must be absent; otherwise the script
    // fails and the abort shows up as a crash.
    if (code->RunString(
            "assert(type(os.time) == 'function' and os.execute == nil and type(ReadDataFile) == 'function')",
            &error) != luakit::RunResult::Ok)
      std::abort();
  }
  return 0;
}
