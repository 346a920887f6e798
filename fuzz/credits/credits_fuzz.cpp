// Fuzz target: credits files ("CREDITS" tables) read by the game's credits screen, which then
// rolls its lines for a while with its panel in place.
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/support/sandbox.h"
#include "game/screens/credits_state.h"
#include "tests/support/recording_graphics.h"

namespace {

std::string Panel() {
  std::string children;
  for (int i = 0; i < VDACreditsState::kSlots; ++i)
    children += "{ Name = 'Credits" + std::to_string(i) + "', Pos = {0, 1}, Size = {1, 0.05} },\n";
  return "Panel = { Name = 'Credits', Pos = {0,0}, Size = {1,1}, Children = {\n" + children + "} }";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One screen for the whole session, as the game keeps it: its panel is read once, and each
  // input is read again as the credits file before the screen is entered.
  static testing_support::RecordingGraphics* graphics = nullptr;
  static VDACreditsState* credits = [] {
    fuzz_support::SandboxEveryState();
    if (!fuzz_support::ScratchFolder().empty()) std::filesystem::current_path(fuzz_support::ScratchFolder());
    const std::string panel = Panel();
    fuzz_support::WriteScratchFile("ui/credits.ui", reinterpret_cast<const uint8_t*>(panel.data()), panel.size());
    graphics = new testing_support::RecordingGraphics(800, 600);
    return new VDACreditsState(nullptr, "ui/credits.ui", "", "");
  }();
  if (fuzz_support::WriteScratchFile("scripts/credits.lua", data, size).empty()) return 0;
  credits->ReadCredits("scripts/credits.lua");
  credits->Enter();
  for (int step = 0; step < 40; ++step) credits->Update(0.5f);
  credits->Exit();
  graphics->ClearRecords();
  return 0;
}
