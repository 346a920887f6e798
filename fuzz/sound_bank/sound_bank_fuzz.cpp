// Fuzz target: sound bank files ("SoundBank" tables) read by an Audio, whose events are then
// played by name.
#include <cstdint>
#include <string>

#include "fuzz/support/sandbox.h"
#include "tests/support/sound_recorder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (fuzz_support::SandboxEveryState(), true);
  (void)ready;
  const std::string path = fuzz_support::WriteScratchFile("soundbank.lua", data, size);
  if (path.empty()) return 0;
  testing_support::SoundRecorder audio;
  audio.Init(path);
  // The bank's own choosing, not the recorder's stand-in for it.
  for (const char* name : {"button_press", "BUTTON_OVER", "HINT_OPEN", "", "x"})
    audio.Audio::PlaySoundEvent(name, 0.5f);
  audio.Shutdown();
  return 0;
}
