// Fuzz target: sound bank files ("SoundBank" tables) read by an Audio, whose events are then
// played by name.
#include <cstdint>
#include <string>

#include "fuzz/support/quiet_audio.h"
#include "fuzz/support/sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (fuzz_support::SandboxEveryState(), true);
  (void)ready;
  const std::string path = fuzz_support::WriteScratchFile("soundbank.lua", data, size);
  if (path.empty()) return 0;
  fuzz_support::QuietAudio audio;
  audio.Init(path);
  for (const char* name : {"button_press", "BUTTON_OVER", "HINT_OPEN", "", "x"}) audio.PlaySoundEvent(name, 0.5f);
  audio.Shutdown();
  return 0;
}
