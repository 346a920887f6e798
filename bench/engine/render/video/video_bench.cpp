// A 640 x 480 Motion-JPEG clip played as a video image (decode, BGRA conversion, texture upload
// per frame) against libavcodec's own decode of the same frames with neither conversion nor
// upload; CPU time per frame of the playing thread is what compares.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/gl_bench.h"
#include "engine/render/avi.h"
#include "engine/render/gl/gl_graphics.h"
#include "tests/support/gl/test_window.h"
#include "platform/video/avi_writer.h"
#include "platform/video/video_stream.h"
#include "tools/videogen/sample_frames.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kFrames = 50, kFps = 25;

struct Clip {
  std::string path;
  bool ok = false;
  Clip() {
    const char* tmp = std::getenv("TMPDIR");
    path = std::string(tmp && *tmp ? tmp : "/tmp") + "/velandra_video_bench.avi";
    platform::video::AviWriterSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.framesPerSecond = kFps;
    platform::video::AviWriter writer;
    std::string error;
    if (!writer.Open(path, settings, error)) return;
    for (int n = 0; n < kFrames; ++n) {
      const auto px = videogen::SampleFrame(n, kFrames, kWidth, kHeight);
      if (!writer.WriteFrame(reinterpret_cast<const uint8_t*>(px.data()), kWidth * 4, error)) return;
    }
    ok = writer.Finish(error);
  }
  ~Clip() { std::remove(path.c_str()); }
};

const Clip& TheClip() {
  static Clip clip;
  return clip;
}

struct Scene {
  testing_support::TestWindow window;
  GlGraphics* g = nullptr;
  bool ok = false;
  Scene() {
    bench_support::FixMallocThresholds();
    g = bench_support::OpenGlGraphics(window, kWidth, kHeight);
    ok = g != nullptr;
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// One frame step per iteration through the engine's video image, looping at the end.
void BM_VideoImageFrame(benchmark::State& state) {
  Scene& scene = TheScene();
  if (!TheClip().ok || !scene.ok) {
    state.SkipWithError("no clip or no GL device");
    return;
  }
  AVI* video = scene.g->CreateAVI(TheClip().path);
  if (!video->TextureReady()) {
    state.SkipWithError("clip did not load");
    return;
  }
  const float step = static_cast<float>(video->FrameDuration()) * 0.001f;
  for (auto _ : state) {
    video->Update(step);
    benchmark::DoNotOptimize(video->frameIndex);
  }
  scene.g->Device().Finish();
  if (video->paused) state.SkipWithError("playback paused");
  scene.g->DestroyAVI(video);
}
BENCHMARK(BM_VideoImageFrame)->Unit(benchmark::kMillisecond);

// The same frames decoded by libavcodec alone, looping the same way.
void BM_DecodeOnlyFrame(benchmark::State& state) {
  platform::video::VideoStream stream;
  std::string error;
  if (!TheClip().ok || !stream.OpenFile(TheClip().path, error) || !stream.OpenDecoder(error)) {
    state.SkipWithError("clip did not open");
    return;
  }
  for (auto _ : state) {
    if (!stream.DecodeNext(error)) stream.DecodeFrame(0, error);
    benchmark::DoNotOptimize(stream.CurrentIndex());
  }
}
BENCHMARK(BM_DecodeOnlyFrame)->Unit(benchmark::kMillisecond);

// Decode and conversion without the upload, to show where the difference goes.
void BM_DecodeAndConvertFrame(benchmark::State& state) {
  platform::video::VideoStream stream;
  std::string error;
  if (!TheClip().ok || !stream.OpenFile(TheClip().path, error) || !stream.OpenDecoder(error)) {
    state.SkipWithError("clip did not open");
    return;
  }
  std::vector<uint8_t> bitmap(static_cast<size_t>(kWidth) * kHeight * 4);
  for (auto _ : state) {
    if (!stream.DecodeNext(error)) stream.DecodeFrame(0, error);
    stream.ConvertFrame(bitmap.data(), kWidth * 4, true, error);
    benchmark::DoNotOptimize(bitmap.data());
  }
}
BENCHMARK(BM_DecodeAndConvertFrame)->Unit(benchmark::kMillisecond);

}  // namespace
