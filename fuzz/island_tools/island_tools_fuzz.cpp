// Fuzz target: random sequences of mouse and key events, tool choices and frames on the sample
// island: drags that leave the map, releases before anything was drawn, right clicks in the
// middle of a drag, the wheel on the first and last record. Nothing may crash or leak.
//
// The island is compact_level.lua beside this file, read as the sample's first level, on the
// 36 x 28 grid of a 384 x 288 screen (the game's 1024 x 768 has 96 x 73), with the sea of
// compact_environment.lua: it is put back after every input, and the sample's own level and grid
// made that reload and the building tool's check of the whole map cost nearly all of each run. It
// is the first level drawn small: a road loop with the airport, a hotel, a cabin and a trash can
// along its top edge, the workshop, an eatery, the laundry, the guards' lodge and a cash machine
// along its bottom edge, prime land between them, two jungle patches east of it and a lagoon with
// a beach and a parasol on its western shore.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>

#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/render/graphics.h"
#include "fuzz/support/quiet_log.h"
#include "fuzz/support/sandbox.h"
#include "game/buildings/building.h"
#include "game/tables/building_data.h"
#include "game/economy/resources.h"
#include "game/world/glade.h"
#include "game/world/tools/brush.h"
#include "tests/support/recording_graphics.h"

namespace {

const char* kFiles[] = {"info/buildings.lua",  "info/building_sprites.lua", "info/levels_data.lua", "info/constants.lua",
                        "info/resources.lua",  "info/popularity_data.lua"};

// The screen whose grid the island has (36 x 28 tiles; the game's own 1024 x 768 has 96 x 73).
constexpr int32_t kScreenWidth = 384, kScreenHeight = 288;

bool CopyFile(const std::string& from, const char* to) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(to).parent_path(), error);
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
  return in && out;
}

struct World {
  World() : gfx(kScreenWidth, kScreenHeight) {
    SetScreenGlobals(kScreenWidth, kScreenHeight);
    if (fuzz_support::ScratchFolder().empty()) return;
    std::error_code error;
    const std::filesystem::path dir = fuzz_support::ScratchFolder();
    std::filesystem::current_path(dir, error);
    if (error) return;
    for (const char* name : kFiles)
      if (!CopyFile(std::string(VELANDRA_SOURCE_DIR) + "/content/game/" + name, name)) return;
    const std::string own = std::string(VELANDRA_SOURCE_DIR) + "/fuzz/island_tools/";
    if (!CopyFile(own + "compact_level.lua", "maps/level_1.lua") ||
        !CopyFile(own + "compact_environment.lua", "maps/environment.lua"))
      return;
    vfs::FileSystem::Instance().ForgetDiskListings();
    island = std::make_unique<VDAGlade>();
    ready = island->Load("maps/level_1.lua");
  }
  testing_support::RecordingGraphics gfx;
  std::unique_ptr<VDAGlade> island;
  bool ready = false;
};

// A position from one byte per axis: most inside the game area, some well outside it.
math::Vec2 Position(uint8_t a, uint8_t b) {
  return math::Vec2(static_cast<float>(a) / 128.0f - 0.5f, static_cast<float>(b) / 128.0f - 0.5f);
}

void ChooseTool(VDAGlade& island, uint8_t which) {
  const auto& records = GetBuildingData().Records();
  switch (which % 10) {
    case 0:
    case 1:
      if (!records.empty()) {
        const std::string& name = records[which / 10 % records.size()]->Name;
        if (which & 1) island.PlantJungles(name); else island.BuildBuilding(name);
      }
      break;
    case 2: island.SetRoadBrush(); break;
    case 3: island.SetDestroyBrush(); break;
    case 4: island.SetClearRoadBrush(); break;
    case 5: island.StartTilling(); break;
    case 6: island.SetUprootBrush(); break;
    case 7: island.Plant("corn"); break;
    case 8: island.SetChopWoodBrush(); break;
    default: island.SetHarvestBrush(); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = [] {
    fuzz_support::SilenceLog();
    return new World();
  }();
  if (!world->ready || size > 4096) return 0;
  VDAGlade& island = *world->island;
  GetResource().SetResourceC("Gold", 100000);
  GetResource().SetResourceC("Wood", 1000);
  math::Vec2 pointer(0.5f, 0.5f);
  island.SetEditorOpen(false);
  for (size_t i = 0; i + 2 < size; i += 3) {
    const uint8_t op = data[i], a = data[i + 1], b = data[i + 2];
    switch (op % 12) {
      case 0: {
        const math::Vec2 next = Position(a, b);
        island.OnMouseMove(pointer, next);
        pointer = next;
        break;
      }
      case 1: island.OnMouseDown(a % 3, pointer); break;
      case 2: island.OnMouseUp(a % 3, pointer); break;
      case 3: island.OnMouseWheel(static_cast<int8_t>(a), b); break;
      case 4: island.OnKeyDown(a); break;
      case 5: island.OnKeyHeld(a); break;
      case 6: ChooseTool(island, a); break;
      case 7:
        island.UpdateBrush(static_cast<float>(a) / 255.0f * 0.1f);
        island.UpdateObjects(static_cast<float>(b) / 255.0f * 0.1f);
        break;
      case 8:
        if (VDABrush* brush = island.Brush()) brush->Render(island.CameraPosition());
        break;
      case 9: island.OnMouseHeld(a % 3, pointer); break;
      case 10: island.SetEditorOpen(a & 1); break;
      default: island.ResetMouseState(); break;
    }
  }
  island.SetEditorOpen(false);
  island.ClearBrush();
  island.ClearSelection(true);
  // The next input starts from the sample level again.
  island.Load("maps/level_1.lua");
  world->gfx.ClearRecords();
  return 0;
}
