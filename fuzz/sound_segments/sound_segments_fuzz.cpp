// Fuzz target: music segment files ("AudioSegments" tables) read by an Audio, whose segments
// are then started by name.
#include <cstdint>
#include <string>

#include "fuzz/support/sandbox.h"
#include "tests/support/sound_recorder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (fuzz_support::SandboxEveryState(), true);
  (void)ready;
  const std::string path = fuzz_support::WriteScratchFile("segments.lua", data, size);
  if (path.empty()) return 0;
  testing_support::SoundRecorder audio;
  audio.Init("");
  audio.LoadSegments(path);
  for (const char* name : {"island_groove", "main_theme", "MAIN_THEME", "", "x"}) audio.PlaySegment(name);
  audio.Shutdown();
  return 0;
}
