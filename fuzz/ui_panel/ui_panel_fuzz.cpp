// Fuzz target: panel files built into widget trees, saved, loaded again, and driven with pointer input.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/core/services/input/input.h"
#include "engine/core/base/log/log.h"
#include "engine/script/scripthelper.h"
#include "engine/script/write_lua.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/widget_factory.h"
#include "fuzz/support/capped_state.h"
#include "fuzz/support/no_fsync.h"
#include "fuzz/support/panel_pointer.h"
#include "fuzz/support/quiet_log.h"
#include "lua.hpp"

namespace {

// A state that runs panel text without reaching files or processes.
script::StatePtr SandboxedRun(const char* data, size_t size) {
  script::StatePtr state = script::CreateState();
  if (!state) return state;
  lua_State* L = state->GetCState();
  // Set before any text runs, so the input is bounded from its first instruction: 5000 counts of
  // 100, about 500,000 instructions, with library work charged to the same limit.
  fuzz_support::CapState(L, 5000);
  std::string error;
  state->RunString(
      "os = nil; io = nil; package = nil; require = nil; loadfile = nil; dofile = nil; debug = nil; module = nil",
      &error);
  // A failed run does not stop here: Panel may have been set before the error, and the caller
  // still tries to build from it.
  state->RunBuffer(data, size, nullptr, &error);
  fuzz_support::StopCountingSteps(L);
  return state;
}

std::string TempPath() {
  // The process id keeps fuzzers running side by side off each other's file. An empty path makes
  // the caller skip the save and reload.
  static const std::string path = [] {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return std::string();
    return (folder / ("velandra_fuzz_ui_panel_" + std::to_string(getpid()) + ".ui")).string();
  }();
  return path;
}

size_t CountTree(const ui::UIWidget& w) {
  // The widget counts itself, so a leaf gives 1 and a parent of two leaves gives 3.
  size_t n = 1;
  for (size_t i = 0; i < w.ChildCount(); ++i) n += CountTree(*w.ChildAt(i));
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    fuzz_support::SilenceLog();
    return true;
  }();
  (void)quiet;
  ui::UIManager& manager = ui::GetUIMan();
  manager.EnableInput(false);
  std::unique_ptr<ui::UIWidget> panel;
  {
    // The state ends with this block, so the widgets must do without it while they are saved and
    // driven.
    script::StatePtr state = SandboxedRun(reinterpret_cast<const char*>(data), size);
    if (!state) return 0;
    panel = ui::CreateWidgetFromTable(state->GetGlobal("Panel"), nullptr);
  }
  if (!panel) return 0;
  const size_t count = CountTree(*panel);

  // What is saved loads back into a tree of the same size.
  if (!TempPath().empty()) {
    {
      // The inner block destroys the writer before the file is read back.
      WriteLua writer;
      if (writer.Open(TempPath())) {
        writer.BeginTable("Panel");
        panel->Save(writer);
        writer.EndTable(false);
      }
    }
    script::StatePtr again = script::CreateState();
    const bool loaded = again && script::LoadScriptFile(again.get(), TempPath());
    // Removed before the checks, since an abort would leave the file behind.
    std::remove(TempPath().c_str());
    if (!loaded) std::abort();
    std::unique_ptr<ui::UIWidget> copy = ui::CreateWidgetFromTable(again->GetGlobal("Panel"), nullptr);
    if (!copy || CountTree(*copy) != count) std::abort();
  }

  // Taken before the move, which leaves panel null.
  ui::UIWidget* raw = panel.get();
  manager.AddPanelToList(std::move(panel));
  raw->LinkTabOrder();
  fuzz_support::SweepPointer(manager);
  // The manager is shared between runs, so this input's panel must not stay for the next.
  manager.Clear();
  return 0;
}
