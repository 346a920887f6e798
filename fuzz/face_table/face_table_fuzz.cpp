// Fuzz target: the face-name table "fonts/faces.lua" (FACES aliases and LINKS) read by a font
// manager starting up, which then makes fonts of the names the game asks for.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/render/font/font_manager.h"
#include "fuzz/support/sandbox.h"
#include "tests/support/recording_graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The table is found by its name relative to the working folder.
  static testing_support::RecordingGraphics* graphics = [] {
    fuzz_support::SandboxEveryState();
    if (!fuzz_support::ScratchFolder().empty()) std::filesystem::current_path(fuzz_support::ScratchFolder());
    return new testing_support::RecordingGraphics(800, 600);
  }();
  if (fuzz_support::WriteScratchFile("fonts/faces.lua", data, size).empty()) return 0;
  {
    FontManager fonts;
    fonts.Init("Arial", 0, 16);
    for (const char* face : {"Verdana", "times new roman", "Courier New", "DejaVu Sans", ""})
      fonts.CreateFont(std::string("f_") + face, face, 0, 12, 700, 0);
  }
  graphics->ClearRecords();
  return 0;
}
