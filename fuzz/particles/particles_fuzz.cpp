// Fuzz target: particle files (".p2d") read into a system that then runs, draws, is cloned,
// saved and read back.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/anim/particles/part2d.h"
#include "engine/core/base/log/log.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "fuzz/support/capped_state.h"
#include "fuzz/support/no_fsync.h"
#include "fuzz/support/quiet_log.h"
#include "tests/support/recording_graphics.h"

namespace {

std::string TempPath() {
  static const std::string path = [] {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return std::string();
    return (folder / ("velandra_fuzz_p2d_" + std::to_string(getpid()) + ".p2d")).string();
  }();
  return path;
}

void Exercise(part2d::Part2D& system, int frames) {
  system.SetPosition(math::Vec2(0.5f, 0.5f));
  for (int frame = 0; frame < frames; ++frame) {
    system.Generate(0.05f, math::Vec2(0.4f, 0.4f), math::Vec2(0.2f, 0.2f));
    system.EmitAt(math::Vec2(0.5f, 0.5f));
    system.EmitWithDirection(math::Vec2(0.5f, 0.5f), math::Vec2(0.1f, -0.2f));
    system.Update(0.05f);
    system.Render(math::Vec2(), 1.0f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing_support::RecordingGraphics* graphics = [] {
    fuzz_support::SilenceLog();
    auto* g = new testing_support::RecordingGraphics(800, 600);
    g->AddImageFile("dot.png", 8, 8);
    return g;
  }();
  // The data state keeps its limits while the table is read and while it closes; it opens no
  // class bindings, which a particle file has no use for and which cost more than the rest of
  // a run.
  script::StatePtr state = script::CreateDataState(script::DataLimits{200'000, fuzz_support::kMemoryCap});
  if (!state) return 0;
  std::string error;
  state->RunBuffer(reinterpret_cast<const char*>(data), size, "fuzz.p2d", &error);
  part2d::Part2D system;
  system.LoadTable(script::GetGlobal(state.get(), "Part2D"));
  state.reset();
  Exercise(system, 8);
  std::unique_ptr<part2d::Part2D> copy = system.Clone();
  // The copies only have to run: a few frames tell whether they do.
  Exercise(*copy, 2);
  // What is written reads back as the same number of groups.
  if (!TempPath().empty() && system.Save(TempPath())) {
    part2d::Part2D back;
    if (!back.Load(TempPath()) || back.GroupC() != system.GroupC()) std::abort();
    Exercise(back, 2);
  }
  if (!TempPath().empty()) std::remove(TempPath().c_str());
  // Nothing of a run outlives it: memory kept from one run to the next makes libFuzzer look
  // for a leak after every run.
  graphics->ClearRecords();
  return 0;
}
