// Fuzz target: a critter table given to the table and to every kind of critter it makes, which
// then walk, animate and are deleted; odd variations, footprints and sprite names must be
// brought into range or logged, never crash or hang.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/render/graphics.h"
#include "engine/script/scripthelper.h"
#include "fuzz/support/capped_state.h"
#include "fuzz/support/quiet_log.h"
#include "fuzz/support/sandbox.h"
#include "game/world/critter.h"
#include "game/world/glade.h"
#include "game/world/tile.h"
#include "tests/support/recording_graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing_support::RecordingGraphics* gfx = [] {
    fuzz_support::SilenceLog();
    SetScreenGlobals(800, 600);
    return new testing_support::RecordingGraphics(800, 600);
  }();
  if (size > 64 * 1024 || !fuzz_support::EnterScratchFolder() || !fuzz_support::DataFinishesWhenCapped(data, size)) return 0;
  std::ofstream("info/critters.lua", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  vfs::FileSystem::Instance().ForgetDiskListings();

  VDACritterData table(VDACritterData::kFile);
  VDAGlade island;
  island.InitGrid();
  for (int32_t x = 0; x < 12; ++x)
    if (VDATile* t = island.GetTile(x, 3)) t->kind = kTileRoad;
  for (const CritterRow& row : table.Rows()) {
    std::unique_ptr<VDACritter> c = table.CreateByName(row.name, &island);
    if (!c) continue;
    VDACritter* critter = island.AddCritter(std::move(c));
    critter->PlaceAt(1, 3);
    critter->WalkTo(8, 3);
    critter->StartScriptedMove(kMoveFadeOut, critter->tileX, critter->tileY, 0.1f);
  }
  for (int frame = 0; frame < 40; ++frame) island.UpdateCritters(0.25f);
  for (VDACritter* c : island.Critters()) c->Render(math::Vec2(0.0f, 0.0f));
  gfx->ClearRecords();
  return 0;
}
