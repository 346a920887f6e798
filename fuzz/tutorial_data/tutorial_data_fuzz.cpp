// Fuzz target: any contents of "info/tutorial.lua" read as the tutorial, each step and its chain
// looked up; the table must log and default, never crash or hang.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/script/scripthelper.h"
#include "fuzz/support/capped_state.h"
#include "fuzz/support/sandbox.h"
#include "game/screens/tutorial_data.h"

namespace {

// The table runs its file without a step limit: input that would not finish within a capped
// state (or that reaches outside) is not handed on.
bool FinishesWhenCapped(const uint8_t* data, size_t size) {
  script::StatePtr state = script::CreateState();
  if (!state) return false;
  lua_State* L = state->GetCState();
  fuzz_support::CapState(L, 2000);
  std::string error;
  state->RunString("os = nil; io = nil; package = nil; require = nil; loadfile = nil; dofile = nil; debug = nil", &error);
  const bool ok = state->RunBuffer(reinterpret_cast<const char*>(data), size, nullptr, &error) == luakit::RunResult::Ok;
  fuzz_support::StopCountingSteps(L);
  return ok;
}

bool EnterFolder() {
  static const bool entered = [] {
    const std::string& dir = fuzz_support::ScratchFolder();
    if (dir.empty()) return false;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(dir) / "info", error);
    if (error) return false;
    std::filesystem::current_path(dir, error);
    return !error;
  }();
  return entered;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    for (int level = 0; level < util::Log::kLevelCount; ++level) util::Log::Instance().SetLevelMask(level, 0);
    return true;
  }();
  (void)quiet;
  if (size > 64 * 1024 || !EnterFolder() || !FinishesWhenCapped(data, size)) return 0;
  std::FILE* f = std::fopen("info/tutorial.lua", "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  vfs::FileSystem::Instance().ForgetDiskListings();

  const VDATutorialData tutorial("info/tutorial.lua");
  for (const char* id : {"LEVEL_1_INTRO", "a", "A", ""}) {
    // Chains are cut where they loop, so following Next always ends.
    int steps = 0;
    for (const TUTORIAL_DATA* r = tutorial.FindStep(id); r && steps <= static_cast<int>(tutorial.Count());
         r = r->Next.empty() ? nullptr : tutorial.FindStep(r->Next), ++steps)
      (void)TutorialStepTypeFromString(r->Type);
    if (steps > static_cast<int>(tutorial.Count())) __builtin_trap();
  }
  return 0;
}
