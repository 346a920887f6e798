// velandra-videogen: encodes the sample clip (Motion-JPEG in AVI) of the sample game.
//
// Usage: velandra-videogen <output.avi> [width height frames framesPerSecond]
// Defaults: 160 x 120, 40 frames at 25 per second (1.6 s). The pictures are those of
// sample_frames.h, so the output is the same on every build.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/video/avi_writer.h"
#include "tools/videogen/sample_frames.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6) {
    std::fprintf(stderr, "usage: %s <output.avi> [width height frames framesPerSecond]\n", argv[0]);
    return 2;
  }
  platform::video::AviWriterSettings settings;
  int frames = 40;
  if (argc == 6) {
    settings.width = std::atoi(argv[2]);
    settings.height = std::atoi(argv[3]);
    frames = std::atoi(argv[4]);
    settings.framesPerSecond = std::atoi(argv[5]);
  }
  if (settings.width <= 0 || settings.height <= 0 || frames <= 0 || settings.framesPerSecond <= 0 ||
      settings.width > 4096 || settings.height > 4096) {
    std::fprintf(stderr, "velandra-videogen: bad clip size\n");
    return 2;
  }
  platform::video::AviWriter writer;
  std::string error;
  if (!writer.Open(argv[1], settings, error)) {
    std::fprintf(stderr, "velandra-videogen: %s\n", error.c_str());
    return 1;
  }
  for (int i = 0; i < frames; ++i) {
    const auto px = videogen::SampleFrame(i, frames, settings.width, settings.height);
    if (!writer.WriteFrame(reinterpret_cast<const uint8_t*>(px.data()), settings.width * 4, error)) {
      std::fprintf(stderr, "velandra-videogen: %s\n", error.c_str());
      return 1;
    }
  }
  if (!writer.Finish(error)) {
    std::fprintf(stderr, "velandra-videogen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
