// Fuzz target: level files loaded onto an island, which then runs a frame, saves itself and
// loads what it saved; bad tiles, names and places must be logged and skipped, never crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/render/graphics.h"
#include "fuzz/support/capped_state.h"
#include "fuzz/support/quiet_log.h"
#include "fuzz/support/sandbox.h"
#include "game/buildings/building.h"
#include "game/world/glade.h"
#include "game/world/level_file.h"
#include "tests/support/recording_graphics.h"

namespace {

const char* kBuildings = R"(Buildings = {
  { Name = "Workshop", Type = "workshop", BuildTime = 10, MaxWorkers = 2, Staffing = 4, StaffType = "construction" },
  { Name = "Hotel", Type = "hotel", BuildTime = 20, Occupancy = 10, Staffing = 6, StaffType = "housekeeping" },
  { Name = "Cabin", Type = "cabin", BuildTime = 8, Occupancy = 4, StaffType = "housekeeping" },
  { Name = "Cafe", Type = "eatery", BuildTime = 6, StaffType = "kitchen", Refreshment = 5 },
  { Name = "Bin", Type = "trashcan", BuildTime = 2 },
  { Name = "Statue", Type = "decor", IsDecor = 3, Eco = 3 },
  { Name = "Airport", Type = "airport", DemolishCost = -1 },
  { Name = "Pier", Type = "bridge", WalkOn = true, BuildOnWater = true },
})";
const char* kSprites = R"(BuildingSprites = {
  { Name = "Workshop", Width = 2, Height = 2 }, { Name = "Hotel", Width = 3, Height = 3 },
  { Name = "Cabin", Width = 2, Height = 2, ConstructSprite = "c", ConstructCount = 4 },
  { Name = "Cafe", Width = 2, Height = 2 }, { Name = "Airport", Width = 4, Height = 3 },
})";

void Write(const std::string& name, const void* data, size_t size) {
  std::ofstream(name, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

struct World {
  World() : gfx(800, 600) {
    SetScreenGlobals(800, 600);
    // The process's own scratch folder, removed at exit: the level writes relative names.
    if (fuzz_support::ScratchFolder().empty()) return;
    std::error_code error;
    const std::filesystem::path dir = fuzz_support::ScratchFolder();
    std::filesystem::create_directories(dir / "info", error);
    std::filesystem::create_directories(dir / "maps", error);
    std::filesystem::current_path(dir, error);
    if (error) return;
    Write("info/buildings.lua", kBuildings, std::char_traits<char>::length(kBuildings));
    Write("info/building_sprites.lua", kSprites, std::char_traits<char>::length(kSprites));
    ready = true;
  }
  testing_support::RecordingGraphics gfx;
  bool ready = false;
};

// The game's step budget for level files is sized for real levels: input that would not finish
// within the fuzzer's far smaller one is not handed on, so slow inputs cost no time.
bool FinishesWhenCapped(const uint8_t* data, size_t size) {
  script::StatePtr state = CreateLevelState();
  if (!state) return false;
  lua_State* L = state->GetCState();
  fuzz_support::CapState(L, 2000);
  std::string error;
  return state->RunBuffer(reinterpret_cast<const char*>(data), size, nullptr, &error) == luakit::RunResult::Ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = [] {
    fuzz_support::SilenceLog();
    return new World();
  }();
  if (!world->ready || size > 64 * 1024 || !FinishesWhenCapped(data, size)) return 0;
  Write("maps/fuzz.lua", data, size);
  vfs::FileSystem::Instance().ForgetDiskListings();

  VDAGlade island;
  if (!island.Load("maps/fuzz.lua")) return 0;
  island.Load("maps/fuzz.lua");  // a second load on the populated island
  island.RefreshBuildingStates(true);
  for (VDABuilding* b : island.Buildings()) {
    b->CanPlaceAt(b->tileX + 1, b->tileY, true);
    b->Interact(1.0f, nullptr);
  }
  island.UpdateServiceCoverage(true);
  island.AssignWorkers();
  island.UpdateObjects(0.1f);
  const size_t standing = island.Buildings().size();
  if (!island.Save("maps/out.lua")) return 0;
  vfs::FileSystem::Instance().ForgetDiskListings();
  VDAGlade again;
  if (!again.Load("maps/out.lua")) std::abort();  // what we write must read back
  if (again.Buildings().size() != standing) std::abort();
  world->gfx.ClearRecords();
  return 0;
}
