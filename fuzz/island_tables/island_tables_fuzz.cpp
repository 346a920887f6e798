// Fuzz target: one data file read as the incident table and as the wildlife table, then used on a
// small island: incidents drawn, matched, started, answered and run out; animals spawned and run
// for a minute. Each must log and default, never crash, hang or let the animals pile up.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "engine/core/base/log/log.h"
#include "engine/core/base/util/random.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/render/graphics.h"
#include "engine/script/scripthelper.h"
#include "fuzz/support/capped_state.h"
#include "fuzz/support/quiet_log.h"
#include "fuzz/support/sandbox.h"
#include "game/buildings/building.h"
#include "game/tables/building_data.h"
#include "game/tables/building_sprites.h"
#include "game/buildings/incident.h"
#include "game/buildings/incident_table.h"
#include "game/economy/economy_hooks.h"
#include "game/world/glade.h"
#include "game/world/wildlife.h"
#include "tests/support/recording_graphics.h"

namespace {

const char* kBuildings = R"(Buildings = {
  { Name = "Kitchen", Type = "housekeeping", StaffType = "kitchen", Staffing = 6, StaffArea = 10 },
  { Name = "Guards", Type = "housekeeping", StaffType = "security", Staffing = 4, StaffArea = 10 },
  { Name = "Cafe", Type = "eatery", StaffType = "kitchen", Refreshment = 5 },
  { Name = "Cabin", Type = "cabin", Occupancy = 4 },
  { Name = "Jungle1", Type = "jungle" },
})";
const char* kSprites = R"(BuildingSprites = {
  { Name = "Kitchen", Width = 2, Height = 2 }, { Name = "Cafe", Width = 2, Height = 2 },
  { Name = "Cabin", Width = 2, Height = 2 },
})";

void Write(const std::string& name, const void* data, size_t size) {
  std::ofstream(name, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

struct World {
  World() : gfx(800, 600) {
    SetScreenGlobals(800, 600);
    // Any sprite name the data gives shows a small still image, so flocks really travel.
    for (const char* n : {"bird.png", "fish.png", "boar.png", "dolphin.png"}) gfx.AddImageFile(n, 4, 4);
    if (fuzz_support::ScratchFolder().empty()) return;
    std::error_code error;
    const std::filesystem::path dir = fuzz_support::ScratchFolder();
    std::filesystem::create_directories(dir / "info", error);
    std::filesystem::current_path(dir, error);
    if (error) return;
    Write("info/buildings.lua", kBuildings, std::char_traits<char>::length(kBuildings));
    Write("info/building_sprites.lua", kSprites, std::char_traits<char>::length(kSprites));
    ready = true;
  }
  testing_support::RecordingGraphics gfx;
  bool ready = false;
};

// The game's step budget for tables is sized for real content: input that would not finish
// within the fuzzer's far smaller one is not handed on.
bool FinishesWhenCapped(const uint8_t* data, size_t size) {
  script::StatePtr state = script::CreateState();
  if (!state) return false;
  lua_State* L = state->GetCState();
  fuzz_support::SandboxNewState(L);
  std::string error;
  return state->RunBuffer(reinterpret_cast<const char*>(data), size, nullptr, &error) == luakit::RunResult::Ok;
}

VDABuilding* Place(VDAGlade& island, const char* name, int32_t x, int32_t y) {
  std::unique_ptr<VDABuilding> b = CreateBuilding(name, &island);
  if (!b) return nullptr;
  b->SetPosition(x, y);
  VDABuilding* placed = island.AddBuilding(std::move(b));
  placed->ApplyTileMarks();
  placed->RefreshConnectionCount();
  return placed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = [] {
    fuzz_support::SilenceLog();
    econ::SetSoundSink([](int) {});
    econ::SetScriptSink([](const std::string&) {});
    SetIncidentSoundSink([](const std::string&) {});
    return new World();
  }();
  if (!world->ready || size > 64 * 1024 || !FinishesWhenCapped(data, size)) return 0;
  Write("info/event_data.lua", data, size);
  Write("info/wildlife.lua", data, size);
  vfs::FileSystem::Instance().ForgetDiskListings();
  num::Random::Instance().Seed(5);
  std::srand(5);

  VDAGlade island;
  // A road along the top, land below it, the sea below that.
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 30; ++x)
      if (VDATile* t = island.GetTile(x, y)) t->kind = y == 0 ? kTileRoad : y < 8 ? kTileWalk : kTileWater;
  island.RoadNetwork().Invalidate(true, true);
  Place(island, "Kitchen", 0, 1);
  Place(island, "Guards", 8, 1);
  VDABuilding* cafe = Place(island, "Cafe", 3, 1);
  Place(island, "Cabin", 12, 1);
  for (int i = 0; i < 4; ++i) Place(island, "Jungle1", 2 + 6 * i, 5);

  DestroyBuildingEventData();
  const VDABuildingEventData& table = GetBuildingEventData();
  num::Random rng;
  rng.Seed(9);
  for (int i = 0; i < 16; ++i) (void)table.PickRandom(1.0f, i % 5, i % 2 == 0, &rng);
  (void)table.CollectForLevel(true, nullptr, 3, false);
  for (const auto& record : table.Records()) {
    for (VDABuilding* b : island.Buildings()) (void)VDABuildingEventData::Applies(*record, *b);
    if (!cafe || cafe->removed) continue;
    cafe->SetBuildingEvent(VDABuildingEventData::CreateEvent(*cafe, *record));
    const IncidentHandle h = cafe->incident->Handle();
    DispatchIncident(island, h);
    if (VDABuildingEvent* e = ResolveIncident(island, h)) {
      e->SetResponseProgress(0.5f);
      (void)e->GetResponseProgress();
      (void)e->AdvanceResponse(0.5f, 2);
    }
    for (int step = 0; step < 80 && cafe->incident; ++step) cafe->UpdateIncident(0.5f);
    cafe->SetBuildingEvent(nullptr);
  }
  DestroyBuildingEventData();

  const std::unique_ptr<WildlifeHost> host = MakeGladeWildlifeHost(island);
  VDAWildlifeMan wildlife(host.get());
  for (int frame = 0; frame < 1200; ++frame) {
    wildlife.Update(frame % 400 == 399 ? 5.0f : 1.0f / 60.0f);
    if (wildlife.LiveCount() > VDAWildlifeMan::kMaxLive) std::abort();
    if (frame % 100 == 0) {
      // Marine bodies are drawn among the island's objects, which this target does not draw.
      wildlife.ForEachLand(math::Vec2(0.0f, 0.0f));
    }
  }
  world->gfx.ClearRecords();
  return 0;
}
