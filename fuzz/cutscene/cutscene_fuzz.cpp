// Fuzz target: cut-scene page files ("cutscene" tables) read into a cut scene, which then plays
// its pages forwards and back on a recording Graphics with the story panel in place.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/gameflow/cutscene.h"
#include "engine/ui/manager/ui_manager.h"
#include "fuzz/support/sandbox.h"
#include "tests/support/recording_graphics.h"

namespace {

const char kStory[] =
    "Panel = { Name = 'story', Pos = {0,0}, Size = {1,1}, Children = {\n"
    "  { Name = 'story_title', Pos = {0,0}, Size = {1,0.1} },\n"
    "  { Name = 'story_text_container', Pos = {0,0.7}, Size = {1,0.3}, Children = {\n"
    "    { Name = 'story_text', Pos = {0,0.05}, Size = {1,0.2} } } },\n"
    "  { Name = 'story_controls', Pos = {0,0.9}, Size = {1,0.1}, Children = {\n"
    "    { Name = 'btn_left', Pos = {0,0}, Size = {0.1,0.1} } } } } }";
const char kBeach[] =
    "BGScene = { Info = { Min = {0,0}, Max = {3,3}, Width = 2, Height = 2, TileSize = {1,1} },\n"
    "  BackgroundTiles = { { Img = 'beach.png', x = 0, y = 0 } } }";

void Write(const std::string& name, const char* text) {
  fuzz_support::WriteScratchFile(name, reinterpret_cast<const uint8_t*>(text), std::char_traits<char>::length(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The story panel and the pages' scenes are found by names relative to the working folder.
  static testing_support::RecordingGraphics* graphics = [] {
    fuzz_support::SandboxEveryState();
    if (!fuzz_support::ScratchFolder().empty()) std::filesystem::current_path(fuzz_support::ScratchFolder());
    Write("ui/story.ui", kStory);
    Write("cutscene/beach.lua", kBeach);
    auto* g = new testing_support::RecordingGraphics(800, 600);
    g->AddImageFile("beach.png", 64, 64);
    g->AddImageFile("sea.png", 64, 64);
    return g;
  }();
  if (fuzz_support::WriteScratchFile("info/cutscene.lua", data, size).empty()) return 0;
  {
    gameflow::Cutscene story;
    story.Load("info/cutscene.lua");
    story.Enter();
    for (int step = 0; step < 12; ++step) {
      story.Update(0.4f);
      story.Render();
      if (step % 3 == 1) story.Next();
      if (step == 7) story.Prev();
    }
    story.Finish();
  }
  ui::GetUIMan().Clear();
  graphics->ClearRecords();
  return 0;
}
