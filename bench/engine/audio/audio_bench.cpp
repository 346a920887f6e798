// Benchmarks: the audio manager's frame update under load, and loading the sample sound bank.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_manager.h"
#include "engine/audio/audio_set.h"
#include "engine/audio/bass_audio.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/core/base/log/log.h"
#include "platform/audio/sdl/mixer_device.h"

namespace {

namespace fs = std::filesystem;

// The sample content in a scratch folder that becomes the working directory.
struct ContentDir {
  // Construct this before any mixer device: SDL picks its audio driver from the environment when
  // audio starts. Logging is switched off here and stays off after destruction.
  ContentDir() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    util::Log::Instance().enabled = false;
    dir = fs::temp_directory_path() / ("velandra_audio_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sounds");
    const auto options = fs::copy_options::overwrite_existing | fs::copy_options::recursive;
    // Both sources land in the same folder. The second copy overwrites files of the same name, so
    // the order decides which version is used.
    fs::copy(fs::path(VELANDRA_SOURCE_DIR) / "content/game/sounds", dir / "sounds", options);
    fs::copy(fs::path(VELANDRA_SOUND_DIR), dir / "sounds", options);
    previous = fs::current_path();
    fs::current_path(dir);
  }
  ~ContentDir() {
    // Leaves the scratch folder before deleting it. The next ContentDir in this process reuses the
    // same path and needs a valid directory to return to.
    fs::current_path(previous);
    fs::remove_all(dir);
  }
  fs::path dir, previous;
};

const char* const kEvents[] = {
    "BUTTON_OVER", "button_press", "textbox_new_text", "HINT_OPEN",         "hint_up",
    "hint_close",  "help_open",    "help_close",       "screen_transition", "scene_change",
    "popup_open",  "popup_close",  "select_building",  "event_score_up",    "event_construction_loop"};
constexpr int kEventCount = sizeof(kEvents) / sizeof(kEvents[0]);

// A catalogue with more entries than names: indices wrap round the 15 events, so sound 15 is
// BUTTON_OVER again, and among 64 sounds the first four names occur five times, the others four.
class BenchCatalogue : public audio::AudioData {
 public:
  int GetThemeCount() const override { return 1; }
  int GetStingCount() const override { return 1; }
  int GetSoundCount() const override { return 64; }
  int GetLoopCount() const override { return 16; }
  bool IsThemeLooping(int) const override { return true; }
  std::string GetMusicName(int) const override { return "theme_main"; }
  std::string GetStingName(int) const override { return "sting_levelcomplete"; }
  std::string GetSoundName(int i) const override { return kEvents[i % kEventCount]; }
  std::string GetLoopName(int i) const override { return kEvents[i % kEventCount]; }
};

// One frame with 64 queued sound events and 16 held loops, on the real mixer.
void BM_ManagerUpdate(benchmark::State& state) {
  ContentDir content;
  audio::BassAudio backend(platform::sound::CreateMixerDevice());
  {
    // The manager holds a pointer to the backend, so this inner scope destroys it before Shutdown
    // runs.
    audio::AudioManager manager(&backend);
    manager.Init(new BenchCatalogue(), true);
    // Loops are started once, outside the timing. The 64 sounds are queued again on each pass, so
    // the result covers queueing as well as Update.
    for (int i = 0; i < 16; ++i) manager.PlayLoopIndex(i);
    for (auto _ : state) {
      for (int i = 0; i < 64; ++i) manager.QueueSound(i, false);
      manager.Update();
    }
  }
  backend.Shutdown();
}
BENCHMARK(BM_ManagerUpdate)->Unit(benchmark::kMicrosecond);

// Start-up: reading and decoding every file of the bank (the device is already open).
void BM_LoadSoundBank(benchmark::State& state) {
  ContentDir content;
  for (auto _ : state) {
    // A new backend per pass makes each load start from nothing. Creating and opening the device
    // is kept off the clock.
    state.PauseTiming();
    auto backend = std::make_unique<audio::BassAudio>(platform::sound::CreateMixerDevice());
    backend->Init("");
    state.ResumeTiming();
    // A relative path, found because ContentDir has changed the working directory.
    backend->LoadSoundBank("sounds/soundbank.lua");
    benchmark::DoNotOptimize(backend->GetSoundBank());
    state.PauseTiming();
    // Destroyed while the timer is paused, so freeing the bank is not counted as loading.
    backend.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadSoundBank)->Unit(benchmark::kMillisecond);

}  // namespace
