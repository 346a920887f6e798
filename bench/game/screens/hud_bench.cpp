// The HUD's cost per frame on the sample game screen: VDAUI::Update (counters, day and medal,
// lodging bars, dial) with the UI manager's tick and render and the HUD's own render, against the
// UI manager's tick and render of the same panel alone. Drawing goes to a Graphics that only
// counts, so the figures are the UI's own work; the ratio of the two is the HUD's share.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/support/ui_scratch_scene.h"
#include "engine/ui/manager/ui_manager.h"
#include "game/tables/building_data.h"
#include "game/tables/building_sprites.h"
#include "game/economy/blueprints.h"
#include "game/economy/level_data.h"
#include "game/screens/hud.h"
#include "tests/game/screens/empty_island_source.h"

namespace {

namespace fs = std::filesystem;

class BenchIsland : public EmptyIslandSource {
 public:
  const VDA_LEVEL_DATA* LevelRecord() const override { return &level; }
  int32_t DayCount() const override { return 3; }
  int32_t PollutionFigure() const override { return 20; }
  int32_t LodgingCapacity() const override { return 40; }
  int32_t Population() const override { return 27; }
  float TimeOfDay() const override { return time; }
  math::Vec2 PointerPosition() const override { return pointer; }
  bool BuildingNeedsBlueprint(const std::string& name) const override { return name == "Pool"; }
  VDA_LEVEL_DATA level;
  float time = 0.0f;
  math::Vec2 pointer{0.5f, 0.5f};
};

struct Scene : bench_support::UiScratchScene {
  ui::UIWidget* panel = nullptr;
  BenchIsland island;

  Scene() : UiScratchScene("hud") {
    fs::copy_file(VELANDRA_SOURCE_DIR "/content/game/ui/game_screen.ui", dir / "ui" / "game_screen.ui",
                  fs::copy_options::overwrite_existing);
    fs::create_directories(dir / "info");
    std::ofstream(dir / "info" / "buildings.lua")
        << "Buildings = { { Name = 'Cabin', Desc = 'CABIN', Type = 'cabin', BuildRes1 = 'Gold', BuildCount1 = 50, BuildTime = 8 },"
           " { Name = 'Pool', Desc = 'POOL', Type = 'pool', BuildRes1 = 'Gold', BuildCount1 = 300, BuildTime = 8 } }";
    std::ofstream(dir / "info" / "building_sprites.lua")
        << "BuildingSprites = { { Name = 'Cabin', BaseSprite = 'cabin', Icon = 'icon_cabin' },"
           " { Name = 'Pool', BaseSprite = 'pool', Icon = 'icon_cabin' } }";
    std::ofstream(dir / "info" / "blueprints_data.lua")
        << "Blueprints = { { Name = 'Pool', Cost = 1200, MinLevel = 1, ResearchTime = 65 } }";
    for (const char* name : {"ui_img/sidebar_bg.png", "hud_box", "icon_day", "icon_daygoal_gold", "icon_daygoal_silver",
                             "icon_daygoal_bronze", "img/progress_empty.png", "img/progress_full.png", "btn_normal_up",
                             "btn_normal_over", "btn_normal_down", "ui_img/button_off.png", "ui_img/button_over.png",
                             "ui_img/button_click.png", "dial_face", "ui_img/help_bg.png", "img/path/arrow_left.png",
                             "img/path/arrow_right.png", "img/path/arrow_up.png", "img/path/arrow_down.png",
                             "btn_option_up", "btn_option_over", "btn_option_down", "btn_option_unavailable",
                             "icon_cabin", "icon_cabin_bp", "icon_cabin_bw"})
      graphics.AddImageFile(name, 32, 32);
  }
  ~Scene() {
    DestroyBlueprints();
    DestroyBuildingSprites();
    DestroyBuildingData();
  }
};

constexpr float kFrame = 1.0f / 60.0f;

void BM_HudUpdateAndRender(benchmark::State& state) {
  Scene scene;
  VDAUI hud(&scene.island);
  hud.Load();
  if (!hud.GameScreen()) {
    state.SkipWithError("game_screen did not load");
    return;
  }
  ui::UIManager& m = ui::GetUIMan();
  int32_t gold = 1000;
  scene.graphics.drawCalls = 0;
  for (auto _ : state) {
    // As the island does each frame: gold and wood, then the HUD, then the UI.
    gold += 7;
    hud.SetFunds(gold, false);
    hud.SetWood(250, false);
    scene.island.time += kFrame;
    hud.Update(kFrame);
    m.Tick(kFrame);
    m.Render();
    hud.Render();
  }
  state.counters["draw_calls_per_frame"] =
      static_cast<double>(scene.graphics.drawCalls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HudUpdateAndRender);

void BM_GameScreenPanelAlone(benchmark::State& state) {
  Scene scene;
  ui::UIManager& m = ui::GetUIMan();
  ui::UIWidget* panel = m.AddPanel("ui/game_screen.ui");
  if (!panel) {
    state.SkipWithError("game_screen did not load");
    return;
  }
  panel->SetIsVisible(true);
  scene.graphics.drawCalls = 0;
  for (auto _ : state) {
    m.Tick(kFrame);
    m.Render();
  }
  state.counters["draw_calls_per_frame"] =
      static_cast<double>(scene.graphics.drawCalls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GameScreenPanelAlone);

// The HUD frame with six build options, one of them offering a building whose blueprint is being
// researched (its countdown and bars move every frame), against the same frame with nothing
// researching; with hovering, the pointer rests on the researching option, so the info panel's
// preview is drawn again every frame.
void HudFrameWithOptions(benchmark::State& state, bool researching, bool hovering = false) {
  Scene scene;
  VDAUI hud(&scene.island);
  hud.Load();
  if (!hud.GameScreen()) {
    state.SkipWithError("game_screen did not load");
    return;
  }
  BLUEPRINT_DATA* pool = GetBlueprints().Find("Pool");
  if (!pool) {
    state.SkipWithError("no blueprint table");
    return;
  }
  pool->researching = researching;
  for (int32_t i = 0; i < VDAUI::kOptionCount; ++i) hud.SetOptionButton(i, i == 0 ? "Pool" : "Cabin");
  if (hovering) {
    const ui::UIWidget* option = hud.FindOptionButton("Pool");
    if (!option) {
      state.SkipWithError("no option offers the pool");
      return;
    }
    scene.island.pointer = option->GetPosition() + option->GetSize() * 0.5f;
  }
  ui::UIManager& m = ui::GetUIMan();
  int32_t gold = 1000;
  float progress = 0.0f;
  for (auto _ : state) {
    gold += 7;
    hud.SetFunds(gold, false);
    if (researching) {
      progress = progress >= 1.0f ? 0.0f : progress + 0.001f;
      pool->progress = progress * pool->ResearchTime;
      hud.SetOptionResearchProgress("Pool", progress);
    }
    scene.island.time += kFrame;
    hud.Update(kFrame);
    m.Tick(kFrame);
    m.Render();
    hud.Render();
  }
}

void BM_HudFrameResearchingOption(benchmark::State& state) { HudFrameWithOptions(state, true); }
BENCHMARK(BM_HudFrameResearchingOption);

void BM_HudFrameOptionsAtRest(benchmark::State& state) { HudFrameWithOptions(state, false); }
BENCHMARK(BM_HudFrameOptionsAtRest);

void BM_HudFrameHoveringResearchingOption(benchmark::State& state) { HudFrameWithOptions(state, true, true); }
BENCHMARK(BM_HudFrameHoveringResearchingOption);

// The six options re-priced for a new amount of gold, as SetFunds does on every change.
void BM_RefreshSixOptionsAfterFundsChange(benchmark::State& state) {
  Scene scene;
  VDAUI hud(&scene.island);
  hud.Load();
  for (int32_t i = 0; i < VDAUI::kOptionCount; ++i) hud.SetOptionButton(i, i == 0 ? "Pool" : "Cabin");
  int32_t gold = 0;
  for (auto _ : state) {
    // Across the cabin's price each time, so every option changes its look.
    gold = gold == 10 ? 100 : 10;
    hud.RefreshAllOptionButtons(gold);
  }
}
BENCHMARK(BM_RefreshSixOptionsAfterFundsChange);

// The preview alone: what the hovered researching option costs a frame, read from the records.
void BM_OptionPreviewAlone(benchmark::State& state) {
  Scene scene;
  VDAUI hud(&scene.island);
  hud.Load();
  BLUEPRINT_DATA* pool = GetBlueprints().Find("Pool");
  if (!pool || !hud.GameScreen() || !hud.GameScreen()->GetWidgetByName("info_building")) {
    state.SkipWithError("no blueprint table or info panel");
    return;
  }
  pool->researching = true;
  float progress = 0.0f;
  for (auto _ : state) {
    progress = progress >= 60.0f ? 0.0f : progress + 0.1f;
    pool->progress = progress;
    hud.ShowBlueprintInfo("Pool");
  }
}
BENCHMARK(BM_OptionPreviewAlone);

}  // namespace

BENCHMARK_MAIN();
