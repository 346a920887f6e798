// Thirty simulated minutes of wildlife and beach visitors at 60 frames a second, with the sample
// species (and one whose flocks never move) over a sample-sized grid: the time per frame and the
// animals and figures alive, the last minute against the first. Flat is the goal: a growing
// count or frame time means animals or figures that never end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/core/base/log/log.h"
#include "engine/core/base/util/random.h"
#include "engine/render/graphics.h"
#include "game/buildings/beach.h"
#include "game/world/glade_view.h"
#include "game/world/wildlife.h"
#include "tests/support/recording_graphics.h"

namespace {

// Simulates half an hour of animals and beach visitors in one benchmark iteration and compares its
// first minute with its last. Shore stands in for the island: it is both the grid that is looked
// at and the host that the wildlife manager asks for tiles and hands its marine bodies to. In each
// frame the wildlife moves, visitors arrive and leave, and the beaches update; every second frame
// is also drawn into a recording graphics object. Per-minute averages are kept for the first and
// last minute and become counters once the loop ends.
constexpr int32_t kWidth = 96, kHeight = 73;
constexpr int kFramesPerMinute = 60 * 60;
constexpr int kMinutes = 30;

// Land on the left, the sea on the right, the camera over the shore.
class Shore : public GladeView, public WildlifeHost {
 public:
  Shore() : tiles(static_cast<size_t>(kWidth * kHeight)) {
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) tiles[static_cast<size_t>(y * kWidth + x)].kind = x < 40 ? kTileWalk : kTileWater;
    // Four columns by three rows: x is 2, 11, 20 or 29 and y is 2, 11 or 20, so all twelve lie on
    // the land left of column 40.
    for (int32_t i = 0; i < 12; ++i) jungles.push_back(TilePos{2 + (i % 4) * 9, 2 + (i / 4) * 9});
  }
  int32_t GridWidth() const override { return kWidth; }
  int32_t GridHeight() const override { return kHeight; }
  VDATile* Tiles() override { return tiles.data(); }
  math::Vec2 TileSize() const override { return math::Vec2(32.0f / 1024.0f, 32.0f / 768.0f); }
  math::Vec2 CameraPosition() const override { return math::Vec2(0.5f, 0.0f); }
  const std::vector<VDAObject*>& HoverList() const override { return none; }
  const std::vector<VDAObject*>& SelectionList() const override { return none; }

  GladeView& View() override { return *this; }
  // Matches are appended and out is not cleared, so earlier entries stay.
  void CollectVisibleTiles(int32_t kind, std::vector<TilePos>& out) override {
    const math::Vec2 ts = TileSize(), cam = CameraPosition();
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const math::Vec2 p = TileToWorld(x, y) - cam;
        // The screen spans 0 to 1 on both axes. The lower limit is one tile below zero, so a tile
        // whose corner is just off the left or top edge but still reaches into view counts.
        if (tiles[static_cast<size_t>(y * kWidth + x)].kind == kind && p.x >= -ts.x && p.x < 1.0f && p.y >= -ts.y &&
            p.y < 1.0f)
          out.push_back(TilePos{x, y});
      }
  }
  void CollectJungles(std::vector<TilePos>& out) override { out.insert(out.end(), jungles.begin(), jungles.end()); }
  bool BuildingCovers(int32_t, int32_t) override { return false; }
  // The list holds plain pointers and owns nothing, so a body has to be hidden before it is
  // destroyed or the draw loop would use a dead pointer. Hiding a body that is not listed changes
  // nothing.
  void ShowInDepthOrder(VDAObject& body, bool shown) override {
    if (shown)
      drawn.push_back(&body);
    else
      drawn.erase(std::remove(drawn.begin(), drawn.end(), &body), drawn.end());
  }

  std::vector<VDATile> tiles;
  std::vector<TilePos> jungles;
  std::vector<VDAObject*> drawn;  // the marine bodies, which the island draws among its objects
  std::vector<VDAObject*> none;
};

void BM_ThirtyMinutesOfWildlifeAndBeaches(benchmark::State& state) {
  SetScreenGlobals(1024, 768);
  for (int level = 0; level < util::Log::kLevelCount; ++level) util::Log::Instance().SetLevelMask(level, 0);
  testing_support::RecordingGraphics gfx(1024, 768);
  for (const char* n : {"bird.png", "boar.png", "fish.png", "dolphin.png", "t_idle.png"}) gfx.AddImageFile(n, 8, 8);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("velandra_bench_wildlife_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "info");
  // The file below is written by a relative path, so the move into the directory has to come
  // first.
  std::filesystem::current_path(dir);
  std::ofstream("info/wildlife.lua") << "wildlife = {"
      "{ Domain = 'air', Sprite = 'bird.png', Movement = 3, MaxFlock = 4, Speed = 0.15, MinTravelDist = 0.2, MaxTravelDist = 1.5 },"
      "{ Domain = 'land', Sprite = 'boar.png', Movement = 3, MaxFlock = 1, Speed = 0.05, MinTravelDist = 0.1, MaxTravelDist = 0.8 },"
      "{ Domain = 'water', Sprite = 'fish.png', Movement = 3, Speed = 0.05, MinTravelDist = 0.1, MaxTravelDist = 0.6 },"
      "{ Domain = 'water', Sprite = 'dolphin.png', ExitEffect = 'dolphin.png', Movement = 1 },"
      "{ Domain = 'land', Sprite = 'boar.png', Movement = 3, Speed = 0, MinTravelDist = 0.1, MaxTravelDist = 0.8 } }";

  double firstMs = 0.0, lastMs = 0.0, firstLive = 0.0, lastLive = 0.0, lastFigures = 0.0, firstFigures = 0.0;
  for (auto _ : state) {
    // Reseeding inside the loop makes each iteration start from the same random state; std::rand
    // picks the beaches and the lengths of stay below.
    num::FixStartSeed(30);
    num::Random::Instance().Seed(30);
    std::srand(30);
    // Declared before the wildlife and the beaches, which are both given it, so it is destroyed
    // after them.
    Shore shore;
    VDAWildlifeMan wildlife(&shore);
    // Ten beaches across the shore line; a visitor arrives at one every second and stays 20 to
    // 60 seconds, six at most per beach.
    std::vector<std::unique_ptr<BeachFigures>> beaches;
    for (int i = 0; i < 10; ++i) beaches.push_back(std::make_unique<BeachFigures>(shore, 36, 2 + i * 7, 8, 6));
    util::HandlePool<VDAObject> visitors;
    struct Stay {
      util::Handle<VDAObject> who;
      size_t beach;
      float left;
    };
    std::vector<Stay> stays;
    // Holds the number of entries in stays for each beach; arrivals and departures must change
    // both together or the limit of six drifts.
    std::vector<int> inside(beaches.size(), 0);
    int dummy = 0;
    float arrival = 0.0f;
    for (int minute = 0; minute < kMinutes; ++minute) {
      int64_t live = 0, figures = 0;
      const auto t0 = std::chrono::steady_clock::now();
      for (int f = 0; f < kFramesPerMinute; ++f) {
        const float dt = 1.0f / 60.0f;
        wildlife.Update(dt);
        arrival += dt;
        if (arrival >= 1.0f) {
          // Subtracting keeps the remainder, so the average stays at one arrival a second;
          // resetting to zero would lose a little each time.
          arrival -= 1.0f;
          const size_t b = static_cast<size_t>(std::rand()) % beaches.size();
          // A visitor who draws a full beach is dropped, not sent to another one, so at most 10 x
          // 6 = 60 are present.
          if (inside[b] < 6) {
            const util::Handle<VDAObject> who = visitors.Add(reinterpret_cast<VDAObject*>(&dummy));
            beaches[b]->OnVisitorAdded(who, "t_");
            // rand() % 41 gives 0 to 40, so stays are whole seconds from 20 to 60.
            stays.push_back({who, b, 20.0f + static_cast<float>(std::rand() % 41)});
            ++inside[b];
          }
        }
        // Walks backwards because erase shifts the later entries down, and those have already been
        // handled. The test before the decrement also ends the loop at once when the list is
        // empty.
        for (size_t i = stays.size(); i-- > 0;) {
          stays[i].left -= dt;
          if (stays[i].left > 0.0f) continue;
          // The beach is told while the handle is still held in the pool; the release follows.
          beaches[stays[i].beach]->OnVisitorRemoved(stays[i].who);
          --inside[stays[i].beach];
          visitors.Release(stays[i].who);
          stays.erase(stays.begin() + static_cast<std::ptrdiff_t>(i));
        }
        for (auto& b : beaches) {
          b->Update(dt);
          figures += static_cast<int64_t>(b->FigureCount());
        }
        // Drawing on even frames only gives 1800 draws per simulated minute. The records are
        // cleared after each draw, or they would pile up over the run and weigh on the later
        // minutes.
        if (f % 2 == 0) {
          wildlife.ForEachLand(shore.CameraPosition());
          for (VDAObject* body : shore.drawn) body->Render(shore.CameraPosition());
          for (auto& b : beaches) b->Render(shore.CameraPosition());
          gfx.ClearRecords();
        }
        live += static_cast<int64_t>(wildlife.LiveCount());
      }
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      // An average over all 3600 frames, drawn or not, with the arrivals and departures included:
      // 36 ms for a minute gives 0.01 ms, reported as 10 us.
      const double perFrame = ms / kFramesPerMinute;
      const double avgLive = static_cast<double>(live) / kFramesPerMinute;
      const double avgFigures = static_cast<double>(figures) / kFramesPerMinute;
      // The commas join three assignments into one statement, so all of them depend on the
      // condition.
      if (minute == 0) firstMs = perFrame, firstLive = avgLive, firstFigures = avgFigures;
      if (minute == kMinutes - 1) lastMs = perFrame, lastLive = avgLive, lastFigures = avgFigures;
    }
    benchmark::DoNotOptimize(wildlife.started);
  }
  state.counters["first_min_frame_us"] = firstMs * 1000.0;
  state.counters["last_min_frame_us"] = lastMs * 1000.0;
  // A first minute of 10 us per frame and a last of 12 us give 1.2. The beaches start empty, so
  // part of the first minute is spent filling them.
  state.counters["frame_ratio"] = firstMs > 0.0 ? lastMs / firstMs : 0.0;
  state.counters["animals_first_min"] = firstLive;
  state.counters["animals_last_min"] = lastLive;
  state.counters["figures_first_min"] = firstFigures;
  state.counters["figures_last_min"] = lastFigures;
  // Leaves the scratch directory before deleting it, so the process is not left in a directory
  // that no longer exists.
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(dir);
}
// One iteration is already the full 108000 frames. With more, the counters would show the last
// iteration only, since each overwrites the values.
BENCHMARK(BM_ThirtyMinutesOfWildlifeAndBeaches)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
