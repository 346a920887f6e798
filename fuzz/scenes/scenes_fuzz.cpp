// Fuzz target: scene files read into a background scene, which is then updated, drawn on a
// recording Graphics, saved and read back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/anim/scenes/bg_scene.h"
#include "engine/core/base/log/log.h"
#include "engine/render/graphics.h"
#include "engine/script/scripthelper.h"
#include "fuzz/support/capped_state.h"
#include "fuzz/support/no_fsync.h"
#include "fuzz/support/quiet_log.h"
#include "lua.hpp"
#include "tests/support/recording_graphics.h"

namespace {

struct World {
  World() : gfx(1024, 768) {
    SetScreenGlobals(1024, 768);
    gfx.AddImageFile("tiles/sand.png", 64, 64);
    gfx.AddImageFile("decals/palm.png", 128, 64);
    gfx.AddImageFile("backgrounds/sky.png", 1024, 768);
    // In the folder the environment names (TMPDIR); none usable means no save.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (!error) file = (folder / ("velandra_scene_fuzz_" + std::to_string(::getpid()) + ".lua")).string();
  }
  testing_support::RecordingGraphics gfx;
  std::string file;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = [] {
    fuzz_support::SilenceLog();
    return new World();
  }();
  script::StatePtr state = script::CreateState();
  if (!state) return 0;
  lua_State* L = state->GetCState();
  fuzz_support::CapState(L, 2000);
  std::string error;
  state->RunString(
      "os = nil; io = nil; package = nil; require = nil; loadfile = nil; dofile = nil; debug = nil; "
      "module = nil; string.rep = nil",
      &error);
  state->RunBuffer(reinterpret_cast<const char*>(data), size, nullptr, &error);
  fuzz_support::StopCountingSteps(L);

  background::BGScene scene;
  scene.LoadFromScript(state.get());
  // The round trip through a file is checked on grids of up to 64 x 64 tiles: a grid of the
  // largest size writes some 65,000 tile lines, and reading them back took seconds a run while
  // telling no more than a small grid does.
  const std::string& file = world->file;
  const bool small = static_cast<int64_t>(scene.Width) * scene.Height <= 64 * 64;
  // The data state has no caps of its own: an input that ran out of steps or memory above
  // would hang or exhaust the fuzzer there.
  const bool bounded = error.find("step limit") == std::string::npos && error.find("memory") == std::string::npos;
  if (small && !file.empty() && bounded) {
    // The editors' own way in: snapshots, scenes and prefabs are read as data, where a file
    // reaches nothing outside its state (the seeds that try leave a mark when they get out).
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
      const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
      std::fclose(out);
      background::BGScene loaded;
      if (written) loaded.Load(file);
      std::error_code ignored;
      if (std::filesystem::exists("/tmp/velandra_scene_escape", ignored)) std::abort();
    }
  }
  for (int frame = 0; frame < 3; ++frame) {
    scene.SetCameraPos(scene.Camera + math::Vec2(0.3f, 0.2f));
    scene.Update(1.0f / 30.0f);
    scene.DrawBelow(1.0f);
    scene.DrawAbove(frame == 2 ? 0.5f : 1.0f);
  }
  world->gfx.ClearRecords();
  if (small && !file.empty() && scene.Save(file)) {
    background::BGScene again;
    if (!again.Load(file)) std::abort();  // what we write must read back
    if (again.Above.size() + again.Below.size() != scene.Above.size() + scene.Below.size()) std::abort();
  }
  if (!file.empty()) std::remove(file.c_str());
  return 0;
}
