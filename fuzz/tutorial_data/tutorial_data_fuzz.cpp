// Fuzz target: any contents of "info/tutorial.lua" read as the tutorial, each step and its chain
// looked up, and each step built and taken through its life by an advisor without an island or
// widgets; the table must log and default, never crash or hang.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_system.h"
#include "fuzz/support/capped_state.h"
#include "fuzz/support/quiet_log.h"
#include "fuzz/support/sandbox.h"
#include "game/screens/tutorial_data.h"
#include "game/screens/tutorial_step.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    fuzz_support::SilenceLog();
    return true;
  }();
  (void)quiet;
  if (size > 64 * 1024 || !fuzz_support::EnterScratchFolder() || !fuzz_support::DataFinishesWhenCapped(data, size)) return 0;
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

  // The same file as the game's table: every kind with whatever parameters it was given.
  DestroyTutorialData();
  {
    VDAAdvisor advisor(nullptr, true);
    advisor.Flush(true);
    for (const char* id : {"LEVEL_1_INTRO", "a", "A", ""}) {
      int steps = 0;
      for (const TUTORIAL_DATA* r = tutorial.FindStep(id); r && steps <= static_cast<int>(tutorial.Count());
           r = r->Next.empty() ? nullptr : tutorial.FindStep(r->Next), ++steps) {
        std::unique_ptr<VDAAdvisorTutorial> step = CreateTutorialStepFor(r->TutorialID, &advisor);
        if (!step) continue;
        (void)step->CanStart();
        step->OnSlideIn();
        step->OnShow();
        (void)step->Tick(0.5f);
        step->OnHide();
        (void)step->IsComplete();
        step->RenderWidgetPointers();
        advisor.QueueMessage(std::move(step), true);
        for (int frame = 0; frame < 4; ++frame) advisor.Update(0.25f);
      }
    }
  }
  DestroyTutorialData();
  return 0;
}
